// Value tweens: timing under the time scale, start values, loops, callbacks, killing and targets.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tween_fixture.h"

namespace sinkhole::test {
namespace {

using TweenTest = TweenWorld;

// Each row runs in its own world, so the clock starts at zero and completion times can be compared
// directly with the table.
TEST_F(TweenTest, CompletesAfterItsDurationOfScaledOrUnscaledTime) {
    struct Case {
        float timeScale;
        bool ignoreTimeScale;
        double realSecondsToComplete; // negative: never completes
    };
    const Case cases[] = {
        {1.0f, false, 1.0}, // game time is real time
        {0.5f, false, 2.0}, // half speed: twice as long
        {0.0f, false, -1},  // frozen
        {0.0f, true, 1.0},  // ignores the freeze
        {0.5f, true, 1.0},
    };
    for (const Case& c : cases) {
        TestWorld fresh;
        Tweens& tw = InstallTweens(fresh.world);
        fresh.world.time.timeScale = c.timeScale;
        float value = 0;
        double completedAt = -1;
        // The ease is left at its default because just the end value and the completion time are
        // checked.
        tw.To<float>([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
            .SetUpdate(c.ignoreTimeScale)
            .OnComplete([&] { completedAt = fresh.world.time.unscaledTime; });
        // Longer than the slowest row that completes, which takes 2 seconds at half speed, so a
        // row still at -1 afterwards is really frozen.
        fresh.RunFor(3);
        const std::string label =
            "scale " + std::to_string(c.timeScale) + (c.ignoreTimeScale ? " unscaled" : "");
        if (c.realSecondsToComplete < 0) {
            EXPECT_EQ(completedAt, -1) << label;
            EXPECT_EQ(value, 0) << label;
        } else {
            // Completion is noticed on a frame, so it may come up to one frame after the exact
            // time.
            EXPECT_NEAR(completedAt, c.realSecondsToComplete, kFrame + 1e-6) << label;
            EXPECT_EQ(value, 10) << label;
        }
    }
}

TEST_F(TweenTest, ReadsItsStartValueOnItsFirstUpdateAndStartsWithThatFrame) {
    float value = 0;
    int starts = 0;
    float valueAtStart = -1;
    Linear(value, 10, 1).OnStart([&] {
        ++starts;
        valueAtStart = value;
    });
    value = 5; // changed after creation, before the first update: the tween starts from here
    world.HeadlessFrame();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(valueAtStart, 5); // OnStart sees the start value, the frame's move comes after it
    // The first frame's time already counts: a sixtieth of the way from 5 to 10 is about 5.083,
    // not 5.
    EXPECT_NEAR(value, 5 + 5 * kFrame, 1e-4);
    // One frame has already run, so this brings the total to exactly 30 frames, half the duration:
    // 5 + 2.5 = 7.5.
    RunFor(0.5 - kFrame);
    EXPECT_NEAR(value, 7.5, 1e-3);
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, DelayPostponesTheStartAndTheStartValue) {
    float value = 0;
    double startedAt = -1;
    Linear(value, 1, 1).SetDelay(0.5f).OnStart([&] { startedAt = world.time.time; });
    RunFor(0.25);
    value = 0.5f; // still waiting: this is the value it will start from
    // The extra frame carries the tween past the end of its delay, so it has both started and
    // moved. Had it read its start value at creation, the value would now be close to 0 instead of
    // above 0.5.
    RunFor(0.25 + kFrame);
    EXPECT_NEAR(startedAt, 0.5, kFrame + 1e-6);
    EXPECT_GT(value, 0.5f);
    RunFor(1);
    EXPECT_EQ(value, 1);
}

TEST_F(TweenTest, FromSetsTheEndAtOnceAndTweensBackToTheValueItHad) {
    Vec3 scale(2, 3, 4);
    // The three components differ, so the final check shows that each axis returns to its own
    // value.
    tweens.To<Vec3>([&] { return scale; }, [&](Vec3 v) { scale = v; }, Vec3(0), 0.5f).From();
    // No frame has run yet: From itself writes the end value. Waiting for the first update would
    // leave the old scale visible until then.
    EXPECT_EQ(scale, Vec3(0));
    RunFor(0.25);
    EXPECT_GT(scale.x, 0);
    EXPECT_LT(scale.x, 2);
    RunFor(0.3);
    EXPECT_EQ(scale, Vec3(2, 3, 4));
}

TEST_F(TweenTest, EndlessYoyoSwingsBetweenMinusAndPlusR) {
    // A swing of 34 in 0.6 seconds takes 36 frames, so the turning points fall on frames and the
    // samples can come within 0.01 of them. One frame covers about 0.94, so a sample one frame off
    // would miss that margin.
    const float r = 17;
    float heading = -r;
    Tween sway = Linear(heading, r, 0.6f).SetLoops(-1, LoopType::Yoyo);
    float low = 0, high = 0;
    double firstHigh = -1, firstLowAfterHigh = -1;
    RunFor(5, [&] {
        low = std::min(low, heading);
        high = std::max(high, heading);
        if (firstHigh < 0 && heading > r - 0.01f) firstHigh = world.time.time;
        // The heading begins at -r, so a low counts only once the first high has been seen.
        // Otherwise the start could pass for the first return.
        if (firstHigh > 0 && firstLowAfterHigh < 0 && heading < -r + 0.01f)
            firstLowAfterHigh = world.time.time;
    });
    EXPECT_NEAR(high, r, 0.01f);
    EXPECT_NEAR(low, -r, 0.01f);
    EXPECT_NEAR(firstHigh, 0.6, kFrame + 1e-6);
    EXPECT_NEAR(firstLowAfterHigh, 1.2, kFrame + 1e-6);
    // With -1 loops the tween is still running after more than eight swings.
    EXPECT_TRUE(sway.IsPlaying());
}

TEST_F(TweenTest, LoopsPlayNTimesAndZeroPlaysOnce) {
    struct Case {
        int loops;
        int plays;
    };
    // Zero loops and one loop both mean a single pass, while three passes of half a second
    // complete at 1.5 seconds.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
        TestWorld fresh;
        Tweens& tw = InstallTweens(fresh.world);
        float value = 0;
        int steps = 0, completes = 0;
        double completedAt = 0;
        tw.To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f)
            .SetLoops(c.loops)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] {
                ++completes;
                completedAt = fresh.world.time.time;
            });
        fresh.RunFor(3);
        // The last pass also reports a step, so steps equal plays, while completion is reported
        // once however many passes there are.
        EXPECT_EQ(steps, c.plays) << c.loops;
        EXPECT_EQ(completes, 1) << c.loops;
        EXPECT_NEAR(completedAt, 0.5 * c.plays, kFrame + 1e-6) << c.loops;
    }
}

TEST_F(TweenTest, OneLongFramePassingSeveralLoopsRunsEveryCallbackInOrder) {
    float value = 0;
    std::vector<std::string> calls;
    std::vector<float> valuesAtSteps;
    Linear(value, 1, 0.1f)
        .SetLoops(3, LoopType::Yoyo)
        .OnStepComplete([&] {
            calls.push_back("step");
            valuesAtSteps.push_back(value);
        })
        .OnUpdate([&] { calls.push_back("update"); })
        .OnComplete([&] { calls.push_back("complete"); });
    // The three passes need 0.3 seconds, so this one frame runs through them all with 0.03 to
    // spare.
    world.Frame(0.33f);
    // Steps run once per pass but the update once per frame. It comes after the earlier passes and
    // before the last step, which is followed by completion.
    EXPECT_EQ(calls, (std::vector<std::string>{"step", "step", "update", "step", "complete"}));
    // Each loop ends where a yoyo's loop ends: forth, back, forth.
    EXPECT_EQ(valuesAtSteps, (std::vector<float>{1, 0, 1}));
}

TEST_F(TweenTest, KillAllCompletesNothing) {
    float a = 0, b = 0;
    int completions = 0, calls = 0;
    Tween ta = Linear(a, 1, 1).OnComplete([&] { ++completions; });
    Sequence seq = tweens.NewSequence();
    // The inner callback belongs to the tween and the outer one to the sequence, since Append
    // returns the sequence. Either would raise the count if the kill completed anything.
    seq.Append(Linear(b, 1, 1).OnComplete([&] { ++completions; })).OnComplete([&] { ++completions; });
    Tween call = tweens.DelayedCall(0.5f, [&] { ++calls; }).OnComplete([&] { ++completions; });
    RunFor(0.25);
    const float aAtKill = a, bAtKill = b;
    // The count is of top-level entries: the tween, the sequence and the delayed call. The tween
    // held by the sequence is not counted separately.
    EXPECT_EQ(tweens.KillAll(), 3);
    // Runs well past the moments at which the call (0.5) and the tweens (1) would have finished.
    RunFor(2);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(a, aAtKill);
    EXPECT_EQ(b, bAtKill);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(call.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, KillStopsWhereItIsUnlessAskedToComplete) {
    float stopped = 0, completed = 0;
    int completions = 0;
    Tween s = Linear(stopped, 1, 1).OnComplete([&] { ++completions; });
    Tween c = Linear(completed, 1, 1).OnComplete([&] { ++completions; });
    RunFor(0.5);
    s.Kill();
    // Completing takes effect inside the call: the end value is written and OnComplete runs before
    // another frame passes.
    c.Kill(true);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(stopped, 0.5f, 1e-3);
    RunFor(1);
    EXPECT_NEAR(stopped, 0.5f, 1e-3);
    EXPECT_EQ(completions, 1);
    s.Kill(true); // a dead handle does nothing
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ATweenBoundToADestroyedObjectDiesQuietly) {
    GameObject& box = world.CreateObject("box");
    float external = 0;
    int completions = 0, updates = 0;
    // This tween is tied to the box through its transform, without SetTarget. The one below writes
    // a variable outside the box, so any later write can be seen after the box is gone.
    TweenLocalPosition(tweens, box.transform(), Vec3(0, 0, 10), 1).OnComplete([&] { ++completions; });
    Tween bound =
        Linear(external, 1, 1).SetTarget(box).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; });
    RunFor(0.5);
    world.Destroy(box);
    const float atDestroy = external;
    const int updatesAtDestroy = updates;
    // Waiting to be destroyed counts as gone: this frame already writes nothing more.
    RunFor(1);
    EXPECT_EQ(external, atDestroy);
    EXPECT_EQ(updates, updatesAtDestroy);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(bound.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
    // No fault means the tweens were dropped before they tried to reach the destroyed transform.
    EXPECT_EQ(world.faultCount(), 0);
}

TEST_F(TweenTest, TweensCreatedInsideACallbackFirstUpdateOnTheNextFrame) {
    float a = 0, b = 0;
    int64_t completedFrame = -1, startedFrame = -1;
    Linear(a, 1, 0.1f).OnComplete([&] {
        completedFrame = world.time.frameCount;
        // The inner tween keeps references to b and startedFrame after this callback returns, so
        // both must live in the test body, not in the callback.
        Linear(b, 1, 1).OnStart([&] { startedFrame = world.time.frameCount; });
    });
    RunFor(0.5);
    ASSERT_GT(completedFrame, 0);
    // A tween added while tweens are being updated waits for the next pass, so it gets no part of
    // the frame that created it.
    EXPECT_EQ(startedFrame, completedFrame + 1);
}

TEST_F(TweenTest, EachCallbackFaultsOnItsOwnAndAThrowingSetterEndsOnlyItsTween) {
    float good = 0;
    int completions = 0, goodUpdates = 0;
    host.log->lines.clear();
    Linear(good, 1, 0.5f).OnUpdate([] { throw std::runtime_error("bad update"); }).OnComplete([&] {
        ++completions;
    });
    // The getter works and the setter throws, so the failure comes at the tween's first write.
    tweens.To<float>([] { return 0.0f; }, [](float) { throw MissingReference("material is gone"); }, 1.0f,
                     0.5f);
    float other = 0;
    // Created after both failing tweens, this one shows that their exceptions do not cut the
    // update short for the tweens behind them.
    Linear(other, 1, 0.5f).OnUpdate([&] { ++goodUpdates; });
    RunFor(1);
    EXPECT_EQ(completions, 1); // its failing updates did not stop the tween
    EXPECT_EQ(good, 1);
    EXPECT_EQ(other, 1);
    // Half a second is 30 frames, and the completing frame still gets its update. The throwing
    // callback above is therefore logged 30 times too.
    EXPECT_EQ(goodUpdates, 30);
    EXPECT_EQ(LogLines("material is gone"), 1u); // reported once, then the tween ended
    EXPECT_EQ(LogLines("bad update"), 30u);
}

TEST_F(TweenTest, ACallbackMayKillItsOwnTweenAndEveryOther) {
    float a = 0, b = 0;
    int bUpdates = 0;
    Tween ta;
    ta = Linear(a, 1, 1).OnUpdate([&] {
        // Kills every tween from inside the update that is running them, including the one whose
        // callback this is.
        if (a > 0.2f) tweens.KillAll();
    });
    Linear(b, 1, 1).OnUpdate([&] { ++bUpdates; });
    RunFor(1);
    EXPECT_FALSE(ta.IsActive());
    // Both tweens advance at the same pace, so b stops near 0.2 as well. Left alone it would have
    // reached 1.
    EXPECT_LT(b, 0.3f);
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_EQ(world.faultCount(), 0);
}

TEST_F(TweenTest, RotationsTurnTheShortestWay) {
    GameObject& o = world.CreateObject("turner");
    o.transform().SetLocalEulerAngles(Vec3(0, 350, 0));
    TweenLocalRotation(tweens, o.transform(), Vec3(0, 10, 0), 1).SetEase(Ease::Linear);
    RunFor(0.5);
    // Halfway from 350 to 10 across 0, not back through 180.
    const Vec3 mid = o.transform().localEulerAngles();
    // The angle may read just above 0 or just below 360, so this measures its distance from 0 on
    // either side. Turning the long way would give 180.
    EXPECT_NEAR(std::min(mid.y, 360 - mid.y), 0, 0.5f);
    RunFor(0.6);
    EXPECT_NEAR(o.transform().localEulerAngles().y, 10, 1e-3);
}

TEST_F(TweenTest, AxisTweensOfOneVectorRunSideBySide) {
    GameObject& o = world.CreateObject("gate");
    o.transform().SetLocalScale(Vec3(1, 0.7f, 1));
    TweenLocalScaleX(tweens, o.transform(), 1.5f, 0.5f).SetEase(Ease::Linear);
    // Each tween must write its own axis alone. If one wrote back a whole vector remembered from
    // its start, it would undo the other's progress.
    TweenLocalScaleZ(tweens, o.transform(), 1.5f, 0.5f).SetEase(Ease::Linear);
    RunFor(0.25);
    EXPECT_NEAR(o.transform().localScale().x, 1.25f, 1e-3);
    EXPECT_NEAR(o.transform().localScale().z, 1.25f, 1e-3);
    RunFor(0.3);
    // The untouched y keeps 0.7 exactly.
    EXPECT_EQ(o.transform().localScale(), Vec3(1.5f, 0.7f, 1.5f));
}

TEST_F(TweenTest, WorldPositionTweensMoveThroughTheParent) {
    GameObject& parent = world.CreateObject("parent");
    parent.transform().SetPosition(Vec3(100, 0, 0));
    GameObject& child = world.CreateObject("child", &parent.transform());
    // The target is a world coordinate: x stays at the 100 inherited from the parent. The parent's
    // z is 0, so world and local z both end at 950.
    TweenPositionZ(tweens, child.transform(), 950, 1);
    RunFor(1.1);
    EXPECT_EQ(child.transform().position(), Vec3(100, 0, 950));
    EXPECT_EQ(child.transform().localPosition(), Vec3(0, 0, 950));
}

} // namespace
} // namespace sinkhole::test
