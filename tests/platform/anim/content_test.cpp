/*
 * Tests how broken animation content is reported, by the content check before a run and by the
 * animator in a running world. The check tests write small files under the temporary root,
 * register the animation checker, call CheckContent and compare the place and message of each
 * problem. The scene test also opens the same content and loads it, so that check and load can be
 * compared. The last tests bind animators to bad files, or to a world without the animation
 * module, and expect one log line and no playing state.
 */
#include <gtest/gtest.h>

#include "platform/anim/anim.h"
#include "platform/anim/anim_fixture.h"
#include "platform/scene/scene.h"
#include "source_paths.h"

using namespace sinkhole;

namespace {

// One broken file and the first problem expected for it. The place is compared as a prefix and the
// message as a substring, so a row may leave out the parts that do not matter to it.
struct BadFile {
    const char* what;
    const char* file; // under anim/
    const char* text;
    const char* place;
    const char* message; // a part of the message
};

// Only the first reported problem of each file is compared, so the fault a row is about must be
// the first one the checker finds. The file name matters too: its ending decides whether it is
// read as a controller or as a clip, and the last row fits neither.
const BadFile kBadFiles[] = {
    {"unknown key", "c.controller.json", R"({"states": [{"name": "A"}], "transitons": []})", "transitons",
     "unknown key"},
    {"transition to an unknown state", "c.controller.json",
     R"({"triggers": ["Run"], "states": [{"name": "Idle"}, {"name": "Run"}],
         "transitions": [{"from": "Idle", "to": "Rnu", "trigger": "Run"}]})",
     "transitions[0].to", "unknown state 'Rnu'"},
    {"transition from an unknown state", "c.controller.json",
     R"({"states": [{"name": "Idle"}], "transitions": [{"from": "Sit", "to": "Idle", "exitTime": 1}]})",
     "transitions[0].from", "unknown state 'Sit'"},
    {"undeclared trigger", "c.controller.json",
     R"({"states": [{"name": "Idle"}], "transitions": [{"from": "*", "to": "Idle", "trigger": "Dead"}]})",
     "transitions[0].trigger", "not declared"},
    {"any-state transition without trigger", "c.controller.json",
     R"({"states": [{"name": "Idle"}], "transitions": [{"from": "*", "to": "Idle", "exitTime": 1}]})",
     "transitions[0]", "needs a \"trigger\""},
    {"missing clip file", "c.controller.json",
     R"({"states": [{"name": "Run", "clip": "anim/nothere.clip.json"}]})", "states[0](Run).clip",
     "does not exist"},
    {"clip path leaving the root", "c.controller.json",
     R"({"states": [{"name": "Run", "clip": "../x.clip.json"}]})", "states[0](Run).clip",
     "relative to the content root"},
    {"broken JSON", "c.controller.json", "{\n  \"states\": [\n    {\"name\": \"A\",}\n  ]\n}", "line 3",
     "JSON"},
    {"key times going back", "k.clip.json",
     R"({"tracks": [{"position": [[0, [0,0,0]], [0.5, [1,0,0]], [0.4, [0,0,0]]]}]})", "tracks[0].position[2]",
     "bad key time 0.4"},
    {"negative key time", "k.clip.json", R"({"tracks": [{"active": [[-1, true]]}]})", "tracks[0].active[0]",
     "bad key time"},
    {"key after the clip's end", "k.clip.json",
     R"({"length": 1, "tracks": [{"rotation": {"keys": [[0, [0,0,0]], [1.5, [0,90,0]]]}}]})",
     "tracks[0].rotation.keys[1]", "bad key time 1.5"},
    {"bad key value", "k.clip.json", R"({"tracks": [{"position": [[0, [0, 0]]]}]})",
     "tracks[0].position[0][1]", "[x, y, z]"},
    {"unknown channel", "k.clip.json", R"({"tracks": [{"part": "Body", "positon": [[0, [0,0,0]]]}]})",
     "tracks[0].positon", "unknown key"},
    {"event without a method name", "k.clip.json",
     R"({"length": 1, "events": [{"time": 0.5, "method": "Play Foot"}]})", "events[0].method",
     "scene-callable method"},
    {"event with an object argument", "k.clip.json",
     R"({"length": 1, "events": [{"time": 0.5, "method": "Hit", "argument": {"x": 1}}]})",
     "events[0].argument", "a bool, an int, a float"},
    // Numbers that a double holds and a float does not: each would be infinity where it is kept.
    {"clip length beyond a float", "k.clip.json", R"({"length": 1e39, "tracks": [{"active": [[0, true]]}]})",
     "length", "-3.4e38 to 3.4e38, got 1e+39"},
    {"key time beyond a float", "k.clip.json", R"({"tracks": [{"active": [[0, true], [3.5e38, false]]}]})",
     "tracks[0].active[1]", "bad key time 3.5e+38; expected seconds from 0 to 3.4e38"},
    {"key value beyond a float", "k.clip.json", R"({"tracks": [{"position": [[0, [0, 1e39, 0]]]}]})",
     "tracks[0].position[0][1]", "[x, y, z]"},
    {"one scale beyond a float", "k.clip.json", R"({"tracks": [{"scale": [[0, -1e39]]}]})",
     "tracks[0].scale[0][1]", "one number"},
    {"event time beyond a float", "k.clip.json", R"({"events": [{"time": 1e39, "method": "Hit"}]})",
     "events[0].time", "from 0 to 3.4e38"},
    {"event argument beyond a float", "k.clip.json",
     R"({"length": 1, "events": [{"time": 0.5, "method": "Hit", "argument": 1e39}]})", "events[0].argument",
     "a float (-3.4e38 to 3.4e38)"},
    {"neither controller nor clip", "thing.json", "{}", "file", "controller"},
};

} // namespace

class AnimationContent : public test::AnimFixture {};

TEST_F(AnimationContent, CheckReportsEachBrokenFileWithItsPlace) {
    // The checker is registered before CheckContent runs; without it the animation files would
    // have nothing to judge their contents.
    RegisterAnimContentChecker(root);
    // An empty registry is enough here, because only controller and clip files are checked and no
    // scene components need looking up.
    TypeRegistry types;
    for (const BadFile& c : kBadFiles) {
        Write(std::string("anim/") + c.file, c.text);
        // The third argument limits the check to this row's file.
        const auto problems = CheckContent(root, types, {root / "anim" / c.file});
        // This has to be an assertion that stops the test, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(problems.empty()) << c.what;
        const ContentProblem& p = problems.front();
        EXPECT_EQ(p.file, std::string("anim/") + c.file) << c.what;
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test.
        EXPECT_EQ(p.place.rfind(c.place, 0), 0u) << c.what << ": " << p.Line();
        EXPECT_NE(p.message.find(c.message), std::string::npos) << c.what << ": " << p.Line();
        // Rows share file names, so each file is removed before the next row writes its own.
        std::filesystem::remove(root / "anim" / c.file);
    }
}

TEST_F(AnimationContent, CheckReportsEveryProblemOfAFileAtOnce) {
    RegisterAnimContentChecker(root);
    // Holds four separate faults: the misspelt key "sped", a clip file that does not exist, the
    // undeclared state B and the undeclared trigger Go. None of them may hide another.
    Write("anim/many.controller.json",
          R"({"states": [{"name": "A", "clip": "anim/gone.clip.json", "sped": 2}],
        "transitions": [{"from": "A", "to": "B", "trigger": "Go"}]})");
    const auto problems = CheckContent(root, TypeRegistry{}, {root / "anim/many.controller.json"});
    std::vector<std::string> places;
    for (const ContentProblem& p : problems)
        places.push_back(p.place);
    // The order is part of the expectation. The missing clip comes last although its state stands
    // first in the file, and its place carries the state's name where the unknown key's place has
    // only the index.
    EXPECT_EQ(places, (std::vector<std::string>{"states[0].sped", "transitions[0].to",
                                                "transitions[0].trigger", "states[0](A).clip"}));
}

// An animator calls its clips' events on its own object: an event no component of that object can take
// fails as it fires, so the scene's check names it first, and the load says so once.
TEST_F(AnimationContent, ClipEventsTheObjectCannotTakeAreReportedForTheAnimatorThatPlaysThem) {
    RegisterAnimContentChecker(root);
    // Two states play the same clip, yet the expected text holds each complaint once per animator,
    // so shared clips must not be reported twice.
    Write("anim/rig.controller.json", R"({"states": [{"name": "A", "clip": "anim/rig.clip.json"},
                                                     {"name": "B", "clip": "anim/rig.clip.json"}]})");
    // Each event stands for one outcome on the Rig: Hit is accepted, Jump names no method, and
    // Mark exists but takes an int, not a string.
    Write("anim/rig.clip.json", R"({"length": 1, "events": [{"time": 0.25, "method": "Hit"},
        {"time": 0.5, "method": "Jump"}, {"time": 0.75, "method": "Mark", "argument": "x"}]})");
    // CheckContent gets no file list in this test, so the scene is found through build.json.
    Write("build.json", R"({"scenes": ["scenes/s.json"]})");
    Write("scenes/s.json", R"({"objects": [
        {"name": "Rig", "components": {"Animator": {"controller": "anim/rig.controller.json"}, "EventRecorder": {}}},
        {"name": "Bare", "components": {"Animator": {"controller": "anim/rig.controller.json"}}}]})");
    TypeRegistry types;
    RegisterAnimTypes(types);
    // Events are matched against the methods a component type declares, so EventRecorder has to be
    // in the registry for Hit and Mark to be known.
    types.Add<test::EventRecorder>();
    std::string lines;
    for (const ContentProblem& p : CheckContent(root, types))
        lines += p.Line() + "\n";
    const std::string onRig =
        "scenes/s.json:objects[0](Rig).components.Animator.controller: anim/rig.clip.json "
        "(played by anim/rig.controller.json) at ";
    const std::string bare =
        "scenes/s.json:objects[1](Bare).components.Animator.controller: anim/rig.clip.json "
        "(played by anim/rig.controller.json) at ";
    // The whole text is compared, which fixes the number and order of the problems: two for Rig,
    // then three for Bare, where even Hit has no receiver. Within an object they follow the event
    // times.
    EXPECT_EQ(lines,
              onRig +
                  "0.5 s calls 'Jump', and no component on object 'Rig' declares a scene-callable "
                  "method of that name\n" +
                  onRig + "0.75 s calls 'Mark': EventRecorder.Mark takes an int, got a string\n" + bare +
                  "0.25 s calls 'Hit', and no component on object 'Bare' declares a scene-callable method "
                  "of that name\n" +
                  bare +
                  "0.5 s calls 'Jump', and no component on object 'Bare' declares a scene-callable "
                  "method of that name\n" +
                  bare +
                  "0.75 s calls 'Mark', and no component on object 'Bare' declares a "
                  "scene-callable method of that name\n");

    auto opened = Content::Open(root, types);
    ASSERT_TRUE(opened);
    // The world is given the address of a source reached through opened, so opened must stay alive
    // while the scene loads.
    t.world.SetSceneSource(&(*opened)->source());
    EXPECT_TRUE(t.world.LoadNow(0));
    // One line for Rig and one for Bare: the load, like the check, does not repeat itself for the
    // second state.
    EXPECT_EQ(t.log->CountContaining("calls 'Jump'"), 2u);
}

TEST_F(AnimationContent, ShippedExamplesCheckClean) {
    const std::filesystem::path levels =
        std::filesystem::path(SINKHOLE_TEST_FIXTURES) / ".." / ".." / "levels";
    RegisterAnimContentChecker(levels);
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(levels / "anim"))
        files.push_back(e.path());
    // Without this, an empty folder would pass the test with nothing checked.
    ASSERT_FALSE(files.empty());
    for (const ContentProblem& p : CheckContent(levels, TypeRegistry{}, files))
        ADD_FAILURE() << p.Line();
}

TEST_F(AnimationContent, AnimatorWithABrokenFileLogsOneErrorWithItsPlaceAndStaysInert) {
    // Idle itself is valid in this file and only the transition is wrong. The empty state name
    // expected below therefore shows that one fault rejects the whole controller, not just the
    // part that contains it.
    Write("anim/bad.controller.json", R"({"triggers": ["Run"], "states": [{"name": "Idle"}],
        "transitions": [{"from": "Idle", "to": "Runn", "trigger": "Run"}]})");
    Write("anim/badclip.controller.json", R"({"states": [{"name": "Idle", "clip": "anim/bad.clip.json"}]})");
    Write("anim/bad.clip.json", R"({"tracks": [{"position": [[1, [0,0,0]], [0.5, [1,0,0]]]}]})");
    // Each row expects a different log line, so the counts stay separate although all rows share
    // one world and one log.
    const struct {
        const char* controller;
        const char* line;
    } cases[] = {
        {"anim/bad.controller.json", "anim/bad.controller.json:transitions[0].to: unknown state 'Runn'"},
        {"anim/badclip.controller.json", "anim/bad.clip.json:tracks[0].position[1]: bad key time"},
        {"anim/absent.controller.json", "anim/absent.controller.json:file: cannot be read"},
        {"../outside.controller.json",
         "../outside.controller.json:file: expected a controller path relative"},
        {"", "no controller set"},
    };
    for (const auto& c : cases) {
        GameObject& o = t.world.CreateObject("Broken");
        Animator& a = o.AddComponent<Animator>();
        a.controller = c.controller;
        // Both calls come before the first frame, as game code might make them, and must be
        // harmless on an animator that cannot bind.
        a.SetTrigger("Run");
        a.Play("Idle");
        t.Frames(3);
        EXPECT_EQ(a.currentStateName(), "") << c.controller;
        EXPECT_FALSE(a.isBound());
        // Exactly one line, although the trigger, the play request and three frames could each
        // have run into the same bad file.
        EXPECT_EQ((*t.log).CountContaining(c.line), 1u) << c.controller;
        // Removes the animator so that it takes no part in the frames of the next row.
        t.world.Destroy(o);
    }
    // Bad content is logged but must not count as a fault of the world, for any of the rows.
    EXPECT_EQ(t.world.faultCount(), 0);
}

TEST_F(AnimationContent, AnimatorInAWorldWithoutTheModuleSaysHowToFixIt) {
    // The fixture has already installed the module in its own world, so this test needs a second,
    // plain one.
    test::TestWorld bare;
    Animator& a = bare.world.CreateObject("Lonely").AddComponent<Animator>();
    a.controller = "anim/x.controller.json";
    a.SetTrigger("Go");
    bare.Frames(2);
    EXPECT_EQ((*bare.log).CountContaining("call InstallAnimation"), 1u);
}
