/*
 * Drives an animator through small controllers and clips written to a temporary folder and checks
 * its states, triggers, fades and clip events. Most tests build the A, B, C, Dead chain with
 * `Chain`, set a trigger or call Play, run frames and read the result from the animator or from
 * the x position of Body. Clip events arrive at the fixture's recorder on the rig, which keeps
 * their names and times. A trigger is only acted on by a later frame, whereas Play changes the
 * state at once. Frames last 1/60 s, so the frame counts stand for exact times.
 */
#include <gtest/gtest.h>

#include "platform/anim/anim.h"
#include "platform/anim/anim_fixture.h"

using sinkhole::GameObject;
using sinkhole::Ref;
using sinkhole::test::AnimFixture;
using Anim = sinkhole::Animator;

namespace {

// A → B → C on "Go"; any state → Dead on "Dead". A moves Body along x; B holds it at 10.
constexpr const char* kChain = R"({
  "triggers": ["Go", "Dead"],
  "states": [ { "name": "A", "clip": "anim/a.clip.json" }, { "name": "B", "clip": "anim/b.clip.json" },
              { "name": "C" }, { "name": "Dead" } ],
  "transitions": [ { "from": "A", "to": "B", "trigger": "Go", "duration": 0 },
                   { "from": "B", "to": "C", "trigger": "Go", "duration": 0 },
                   { "from": "*", "to": "Dead", "trigger": "Dead", "duration": 0 } ] })";
// Body's x equals the time in seconds during the first pass, and because the length is 1 it also
// equals the normalized time. The event at 0.5 serves the test of a disabled animator.
constexpr const char* kClipA = R"({ "length": 1, "loop": true,
  "tracks": [ { "part": "Body", "position": [[0, [0, 0, 0]], [1, [1, 0, 0]]] } ],
  "events": [ { "time": 0.5, "method": "Step" } ] })";
// A single key holds its value for the whole clip, so x = 10 shows that B alone sets the pose.
constexpr const char* kClipB =
    R"({ "length": 1, "tracks": [ { "part": "Body", "position": [[0, [10, 0, 0]]] } ] })";

} // namespace

// Named after the suite; the component is `Anim` in this file.
class Animator : public AnimFixture {
protected:
    // The files are written before the animator is made, so they are on disk whenever it first
    // loads them.
    Anim& Chain() {
        Write("anim/chain.controller.json", kChain);
        Write("anim/a.clip.json", kClipA);
        Write("anim/b.clip.json", kClipB);
        return MakeAnimator("anim/chain.controller.json");
    }
    float BodyX() const { return body->transform().localPosition().x; }
};

// Ids are signed, so the unsigned vectors are cast. A value such as 0xe40c292c has its top bit set
// and becomes negative with the same 32 bits.
TEST_F(Animator, StringToHashIsFnv1a32) {
    // Published FNV-1a test vectors; game code stores these ids, so they must never change.
    EXPECT_EQ(Anim::StringToHash(""), static_cast<int>(0x811c9dc5u));
    EXPECT_EQ(Anim::StringToHash("a"), static_cast<int>(0xe40c292cu));
    EXPECT_EQ(Anim::StringToHash("foobar"), static_cast<int>(0xbf9cf968u));
}

TEST_F(Animator, ASetTriggerFiresExactlyOneTransitionAndIsGone) {
    Anim& a = Chain();
    // The first frame puts the animator in A, the first state of the list.
    t.Frames(1);
    EXPECT_EQ(a.currentStateName(), "A");
    a.SetTrigger("Go");
    t.Frames(1);
    EXPECT_EQ(a.currentStateName(), "B");
    EXPECT_FALSE(a.IsTriggerSet(Anim::StringToHash("Go")));
    // B also leaves on "Go", so a trigger that was not used up would move on to C within these
    // frames.
    t.Frames(10);
    EXPECT_EQ(a.currentStateName(), "B") << "one trigger must not carry through B to C";
}

TEST_F(Animator, ATriggerNoTransitionUsesStaysSetUntilOneDoes) {
    Anim& a = Chain();
    // Neither C nor the any-state transition listens to "Go", so nothing can use it here.
    a.Play("C");
    a.SetTrigger("Go");
    t.Frames(30);
    EXPECT_EQ(a.currentStateName(), "C");
    EXPECT_TRUE(a.IsTriggerSet(Anim::StringToHash("Go")));
    // Play leaves the waiting trigger set, so the next frame takes A straight on to B and uses it
    // up.
    a.Play("A");
    t.Frames(1);
    EXPECT_EQ(a.currentStateName(), "B");
    EXPECT_FALSE(a.IsTriggerSet(Anim::StringToHash("Go")));
}

TEST_F(Animator, AnyStateTransitionLeavesEveryStateButDoesNotRestartItsOwn) {
    Anim& a = Chain();
    // Play also takes the animator out of Dead again between rounds, so each round starts in the
    // named state.
    for (const char* start : {"A", "B", "C"}) {
        a.Play(start);
        a.SetTrigger("Dead");
        t.Frames(1);
        EXPECT_EQ(a.currentStateName(), "Dead") << "from " << start;
    }
    // Dead has no clip, yet its time still runs. A restart would set it back to zero and leave it
    // below a value taken earlier only if fewer frames followed, so the trigger that stays set is
    // the second proof.
    const float before = a.normalizedTime();
    a.SetTrigger("Dead");
    t.Frames(5);
    EXPECT_GT(a.normalizedTime(), before) << "the dead state was restarted";
    EXPECT_TRUE(a.IsTriggerSet(Anim::StringToHash("Dead")));
}

TEST_F(Animator, TriggerAndStateByIdEqualByName) {
    Anim& byName = Chain();
    // This object has no Body child, so only the states are compared, not the poses.
    GameObject& other = t.world.CreateObject("Other");
    Anim& byId = other.AddComponent<Anim>();
    byId.controller = "anim/chain.controller.json";
    t.Frames(1);
    byName.SetTrigger("Go");
    byId.SetTrigger(Anim::StringToHash("Go"));
    t.Frames(1);
    EXPECT_EQ(byName.currentStateHash(), byId.currentStateHash());
    EXPECT_EQ(byId.currentStateHash(), Anim::StringToHash("B"));
    byName.Play("Dead");
    byId.Play(Anim::StringToHash("Dead"));
    EXPECT_EQ(byName.currentStateName(), byId.currentStateName());
    // Set by name and reset by id with no frame between them, so no transition had a chance to use
    // the trigger.
    byName.SetTrigger("Go");
    byName.ResetTrigger(Anim::StringToHash("Go"));
    EXPECT_FALSE(byName.IsTriggerSet(Anim::StringToHash("Go")));
}

// Three rounds of the same mistakes must leave one log line for each unknown name, and neither
// counts as a fault.
TEST_F(Animator, UnknownTriggerOrStateWarnsOnceAndChangesNothing) {
    Anim& a = Chain();
    for (int i = 0; i < 3; ++i) {
        a.SetTrigger("Jump");
        a.Play("Nowhere");
    }
    t.Frames(1);
    EXPECT_EQ(a.currentStateName(), "A");
    EXPECT_EQ((*t.log).CountContaining("has no trigger 'Jump'"), 1u);
    EXPECT_EQ((*t.log).CountContaining("has no state 'Nowhere'"), 1u);
    EXPECT_EQ(t.world.faultCount(), 0);
}

TEST_F(Animator, ExitTimeTransitionFiresWhenTheClipEnds) {
    // Comments are allowed in animation files as in every content file.
    Write("anim/once.controller.json", R"(// lands, then idles
        { "states": [ { "name": "Land", "clip": "anim/land.clip.json" },
        { "name": "Idle", "clip": "anim/b.clip.json" } ],
        "transitions": [ { "from": "Land", "to": "Idle", "exitTime": 1, "duration": 0 } ] })");
    // No length is given, so the clip ends at its last key: 0.5 s, or 30 frames.
    Write("anim/land.clip.json",
          R"({ /* one move */ "tracks": [ { "part": "Body", "position": [[0, [0,0,0]], [0.5, [2,0,0]]] } ] })");
    Write("anim/b.clip.json", kClipB);
    Anim& a = MakeAnimator("anim/once.controller.json");
    // 29 frames are about 0.483 s, one frame short of the end.
    t.Frames(29);
    EXPECT_EQ(a.currentStateName(), "Land");
    EXPECT_LT(a.normalizedTime(), 1.0f);
    // Frame 30 reaches the end. The pose must show the last key, x = 2, before Idle puts Body at
    // 10.
    t.Frames(1);
    EXPECT_NEAR(BodyX(), 2.0f, 1e-4f) << "the clip plays to its last key before leaving";
    t.Frames(2);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(BodyX(), 10.0f);
}

TEST_F(Animator, PlayJumpsAtOnceWithoutFade) {
    Anim& a = Chain();
    t.Frames(20);
    a.Play(Anim::StringToHash("B"));
    EXPECT_EQ(a.currentStateName(), "B");
    t.Frames(1);
    EXPECT_FLOAT_EQ(BodyX(), 10.0f);
    EXPECT_FALSE(a.isInTransition());
    // B's time starts at zero and has advanced by one frame; the 20 frames spent in A are not
    // carried over.
    EXPECT_NEAR(a.normalizedTime(), 1.0f / 60, 1e-5f);
}

TEST_F(Animator, CrossFadeBlendsFromThePoseHeldToTheNewState) {
    Write("anim/fade.controller.json", R"({ "triggers": ["Go"],
        "states": [ { "name": "A", "clip": "anim/zero.clip.json" }, { "name": "B", "clip": "anim/b.clip.json" } ],
        "transitions": [ { "from": "A", "to": "B", "trigger": "Go", "duration": 0.5 } ] })");
    Write("anim/zero.clip.json",
          R"({ "length": 1, "tracks": [ { "part": "Body", "position": [[0, [0,0,0]]] } ] })");
    Write("anim/b.clip.json", kClipB);
    Anim& a = MakeAnimator("anim/fade.controller.json");
    t.Frames(2);
    a.SetTrigger("Go");
    t.Frames(15); // a quarter second of the half-second fade
    EXPECT_TRUE(a.isInTransition());
    // Half of the fade is done, so the pose is halfway between the 0 held by A and the 10 of B.
    EXPECT_NEAR(BodyX(), 5.0f, 0.01f);
    // With these, 31 frames have passed since the trigger, one more than the 30 that the fade
    // takes.
    t.Frames(16);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_FLOAT_EQ(BodyX(), 10.0f);
}

TEST_F(Animator, DisabledAnimatorHoldsPoseAndTimeAndResumes) {
    Anim& a = Chain();
    // A quarter of a second in, so the event at 0.5 s is still to come.
    t.Frames(15);
    const float x = BodyX();
    const float time = a.normalizedTime();
    a.SetEnabled(false);
    // A whole second, enough to pass the event if time were still running.
    t.Frames(60);
    EXPECT_FLOAT_EQ(BodyX(), x);
    EXPECT_FLOAT_EQ(a.normalizedTime(), time);
    EXPECT_TRUE(recorder->calls.empty()) << "the event at 0.5 s fired while disabled";
    // The object is switched off before the component is switched on, so only the inactive object
    // holds the animation back now.
    rig->SetActive(false);
    a.SetEnabled(true);
    t.Frames(10);
    EXPECT_FLOAT_EQ(BodyX(), x) << "an inactive object does not animate either";
    rig->SetActive(true);
    // Time goes on from the held value by exactly one frame; the 70 frames spent waiting are not
    // made up.
    t.Frames(1);
    EXPECT_NEAR(a.normalizedTime(), time + 1.0f / 60, 1e-5f);
}

TEST_F(Animator, ClipEventsFireOncePerPassAtTheirTimeAlsoWhenAFrameJumpsOverThem) {
    Write("anim/ev.controller.json", R"({ "states": [ { "name": "E", "clip": "anim/ev.clip.json" } ] })");
    Write("anim/ev.clip.json", R"({ "length": 1, "events": [
        { "time": 0, "method": "Step" }, { "time": 0.25, "method": "Hit" },
        { "time": 0.5, "method": "Mark", "argument": 2 }, { "time": 1, "method": "Say", "argument": "end" } ] })");
    Anim& a = MakeAnimator("anim/ev.controller.json");
    // 1.5 s run past the end of a clip that does not loop, so a repeated event would show up as an
    // extra call.
    t.Frames(90);
    const std::vector<std::string> all{"Step", "Hit", "Mark:2", "Say:end"};
    EXPECT_EQ(recorder->calls, all);
    const double at[] = {0, 0.25, 0.5, 1};
    for (size_t i = 0; i < 4; ++i) {
        // An event may come at its time or up to one frame later, never before. The small margin
        // absorbs rounding in the summed frame times.
        EXPECT_GE(recorder->times[i] + 1e-6, at[i]) << recorder->calls[i] << " fired early";
        EXPECT_LT(recorder->times[i], at[i] + 1.0 / 60 + 1e-6) << recorder->calls[i] << " fired late";
    }
    // One frame of a whole second passes every event of the restarted pass, in order.
    recorder->calls.clear();
    a.Play("E");
    // A frame of 1/3 s at triple speed moves the clip by its whole length, from the event at 0 to
    // the one at 1.
    t.world.time.timeScale = 3;
    t.world.Frame(1.0f / 3);
    EXPECT_EQ(recorder->calls, all);
    t.Frames(5);
    EXPECT_EQ(recorder->calls.size(), 4u);
}

TEST_F(Animator, LoopingClipFiresItsEventsOncePerLoopInOrderInALongFrame) {
    Write("anim/loop.controller.json", R"({ "states": [ { "name": "L", "clip": "anim/loop.clip.json" } ] })");
    Write("anim/loop.clip.json", R"({ "length": 0.1, "loop": true,
        "events": [ { "time": 0.02, "method": "Step" }, { "time": 0.07, "method": "Hit" } ] })");
    MakeAnimator("anim/loop.controller.json");
    t.world.time.timeScale = 1.05f; // frames of 0.35 s: 3.5 loops each
    t.world.Frame(1.0f / 3);
    // Between 0 and 0.35 s, Step falls at 0.02, 0.12, 0.22 and 0.32 and Hit at 0.07, 0.17 and
    // 0.27, seven calls in all.
    const std::vector<std::string> first{"Step", "Hit", "Step", "Hit", "Step", "Hit", "Step"};
    EXPECT_EQ(recorder->calls, first);
    recorder->calls.clear();
    t.world.Frame(1.0f / 3); // 0.35 to 0.70: 0.37 Hit first, nothing repeated
    const std::vector<std::string> second{"Hit", "Step", "Hit", "Step", "Hit", "Step", "Hit"};
    EXPECT_EQ(recorder->calls, second);
}

TEST_F(Animator, AnEventThatJumpsStateEndsThePassOfTheOldState) {
    Write("anim/jump.controller.json", R"({ "states": [ { "name": "A", "clip": "anim/j.clip.json" },
        { "name": "B", "clip": "anim/b.clip.json" } ] })");
    Write("anim/j.clip.json", R"({ "length": 1, "events": [ { "time": 0.1, "method": "Hit" },
        { "time": 0.2, "method": "Step" } ] })");
    Write("anim/b.clip.json", kClipB);
    Anim& a = MakeAnimator("anim/jump.controller.json");
    recorder->jumpOnHit = Ref<Anim>(a);
    // The frame of 1/3 s reaches past both events. Hit at 0.1 makes the animator play B, so Step
    // at 0.2 belongs to a pass that is over and must not fire.
    t.world.Frame(1.0f / 3);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"Hit"});
    EXPECT_EQ(a.currentStateName(), "B");
}

TEST_F(Animator, AnimatesOnScaledTime) {
    Anim& a = Chain();
    t.world.time.timeScale = 0.5f;
    // 60 frames are one real second and half a second of clip time, where clip A has Body at x =
    // 0.5.
    t.Frames(60);
    EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-4f);
    EXPECT_NEAR(BodyX(), 0.5f, 1e-4f);
}
