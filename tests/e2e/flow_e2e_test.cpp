// The round-and-level flow played whole, through the command line, as an outside check plays it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "run_game.h"
#include "source_paths.h"

using namespace sinkhole::e2e;
using nlohmann::json;

namespace {
// Plays the command-line program as a child process and judges it by its exit code, its printed
// text and the files it leaves: events, log, report and the stored keys. A test scripts timed
// clicks and taps, runs the program in a fresh temporary folder, then reduces the event stream to
// short lists that are compared whole, so an extra or misplaced event fails as surely as a lost
// one. Runs that share a data folder share the store, which is how resuming is tested: the second
// run must come after the first.
const std::string kFlowLevels = std::string(SINKHOLE_TEST_FIXTURES) + "/flow_levels";

// Keeps the order of loading and any repeats, so a replayed scene shows as the same index twice in
// a row.
std::vector<int> SceneIndexes(const std::vector<json>& events) {
    std::vector<int> out;
    for (const json& e : OfType(events, "scene"))
        out.push_back(e["index"]);
    return out;
}

// Joins status and name into one string per event, such as "start 1" or "fail 4", so that a whole
// history fits in one comparison.
std::vector<std::string> Progressions(const std::vector<json>& events) {
    std::vector<std::string> out;
    for (const json& e : OfType(events, "analytics"))
        out.push_back(e["status"].get<std::string>() + " " + e["name"].get<std::string>());
    return out;
}
} // namespace

// Four next-level clicks and one restart follow the boot: scenes 0 and 1 load by themselves, then
// one scene per click, 2 + 5 = 7 loads. The level number rises with the next-level clicks alone, 1
// + 4 = 5, while the scenes past the third level are drawn again from the list.
TEST(FlowEndToEnd, BootThroughEveryLevelIntoTheEndlessPhaseAndARestart) {
    TempFolder tmp;
    WriteText(tmp / "script.txt",
              "# a tap on the offer, then a tap on the level, then through every level\n"
              "0.5 click PowerUpOffer\n"
              "1.0 tap 0.5 0.5\n"
              "1.5 click NextButton\n" // level 1 won: scene 2
              "2.0 tap 0.5 0.5\n"
              "2.5 click NextButton\n" // level 2 won: scene 3, the last of the list
              "3.0 click NextButton\n" // level 3 won: the endless phase begins
              "3.5 click RestartButton\n"
              "4.0 click NextButton\n");
    const RunResult r = RunSinkhole({"run", "--levels", kFlowLevels, "--data-dir", (tmp / "data").string(),
                                     "--input", (tmp / "script.txt").string(), "--seconds", "5", "--events",
                                     (tmp / "events.jsonl").string(), "--log", (tmp / "log.txt").string(),
                                     "--report", (tmp / "report.json").string(), "--strict"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto events = ReadJsonLines(tmp / "events.jsonl");

    const std::vector<int> scenes = SceneIndexes(events);
    // The assertion must stop the test here on a wrong count, because the lines below index up to
    // the seventh entry.
    ASSERT_EQ(scenes.size(), 7u) << r.output;
    EXPECT_EQ(std::vector<int>(scenes.begin(), scenes.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
    // Entries 4, 5 and 6 come from the clicks at 3.0, 3.5 and 4.0 s. Which of the two scenes is
    // drawn is left open; scene 1 must not come back.
    for (size_t i = 4; i < scenes.size(); ++i)
        EXPECT_TRUE(scenes[i] == 2 || scenes[i] == 3) << scenes[i];
    EXPECT_EQ(scenes[5], scenes[4]) << "a restart replays the drawn scene";

    // A restart fails the current number and starts it again, hence "fail 4", "start 4"; a
    // next-level click completes the number and starts the one after it.
    EXPECT_EQ(
        Progressions(events),
        (std::vector<std::string>{"start 1", "complete 1", "start 2", "complete 2", "start 3", "complete 3",
                                  "start 4", "fail 4", "start 4", "complete 4", "start 5"}));
    // The tap on the offer logged "UI" and started nothing; the taps on the level started rounds.
    const auto rounds = OfType(events, "round_start");
    // Levels 3 and later are finished by clicking the button with no tap on the level, so they add
    // no round to the two tapped ones.
    ASSERT_EQ(rounds.size(), 2u);
    // The lower bound rules out the offer tap at 0.5 s as the cause; the upper one asks that the
    // tap at 1.0 s act almost at once.
    EXPECT_GE(rounds[0]["t"].get<double>(), 1.0);
    EXPECT_LT(rounds[0]["t"].get<double>(), 1.2);
    const std::string log = ReadText(tmp / "log.txt");
    EXPECT_NE(log.find("\tUI\n"), std::string::npos);
    // A log line carries its time ahead of its message, so the text before the first "UI" includes
    // the time of that same line.
    const size_t firstUi = log.find("\tUI\n");
    EXPECT_NE(log.substr(0, firstUi).find("\t0.5"), std::string::npos) << "the offer tap logs UI at 0.5 s";
    EXPECT_EQ(OfType(events, "ad").size(), 5u) << "one advert request per next level and restart";
    EXPECT_EQ(OfType(events, "fault").size(), 0u);

    const json report = ReadJson(tmp / "report.json");
    EXPECT_EQ(report["level"], 5);
    // This count includes the boot scene, while "levels" below has one entry for each of the six
    // "start" events, the restarted level 4 counting twice.
    EXPECT_EQ(report["scene_loads"], 7);
    EXPECT_EQ(report["errors"], 0);
    // No seed was passed on the command line, so this is the default.
    EXPECT_EQ(report["seed"], 1);
    EXPECT_TRUE(report["coins"].is_null());
    EXPECT_EQ(report["levels"].size(), 6u);

    // The stored keys, through the store tool.
    const RunResult level = RunSinkhole({"store", "get", "Level", "--data-dir", (tmp / "data").string()});
    EXPECT_EQ(level.output, "5\n");
    const RunResult drawn = RunSinkhole({"store", "get", "ThisLevel", "--data-dir", (tmp / "data").string()});
    // "Level" is now 5, past the three levels of the list, so it cannot name a scene by itself;
    // the drawn index is kept under a key of its own.
    EXPECT_EQ(drawn.output, std::to_string(scenes.back()) + "\n");

    // A new start resumes the scene drawn last, with the same level number.
    const RunResult again =
        RunSinkhole({"run", "--levels", kFlowLevels, "--data-dir", (tmp / "data").string(), "--seconds", "1",
                     "--events", (tmp / "events2.jsonl").string(), "--strict"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    const auto events2 = ReadJsonLines(tmp / "events2.jsonl");
    // This run has no input script, so the second load comes from the store alone.
    EXPECT_EQ(SceneIndexes(events2), (std::vector<int>{0, scenes.back()}));
    EXPECT_EQ(Progressions(events2), (std::vector<std::string>{"start 5"}));
}

// The last scene opened directly from an empty store and won: the next start resumes at the scene
// drawn to follow it, not at the stored level's place in the list.
TEST(FlowEndToEnd, WinningTheLastSceneOpenedDirectlyResumesAtTheDrawnScene) {
    // With --scene the run opens scene 3 without the boot scene, so the list of loads begins with
    // 3. The opening load is not counted by "loads=1": the run ends at the next one, the drawn
    // scene.
    TempFolder tmp;
    WriteText(tmp / "script.txt", "0.5 tap 0.5 0.5\n1.0 click NextButton\n");
    const RunResult r =
        RunSinkhole({"run", "--levels", kFlowLevels, "--scene", "3", "--data-dir", (tmp / "data").string(),
                     "--input", (tmp / "script.txt").string(), "--until", "loads=1", "--seconds", "5",
                     "--events", (tmp / "events.jsonl").string(), "--strict"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<int> scenes = SceneIndexes(ReadJsonLines(tmp / "events.jsonl"));
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0], 3);

    const RunResult again =
        RunSinkhole({"run", "--levels", kFlowLevels, "--data-dir", (tmp / "data").string(), "--seconds", "1",
                     "--events", (tmp / "events2.jsonl").string(), "--strict"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(SceneIndexes(ReadJsonLines(tmp / "events2.jsonl")), (std::vector<int>{0, scenes[1]}));
}

// Without --levels the program plays its shipped content. The condition "loads=1" is met by the
// load that follows the boot scene, and --seconds is the limit for reaching it.
TEST(CommandLine, ShippedContentBootsIntoLevelOneAndStopsWhenAsked) {
    TempFolder tmp;
    const RunResult r =
        RunSinkhole({"run", "--data-dir", (tmp / "data").string(), "--seconds", "2", "--events",
                     (tmp / "e.jsonl").string(), "--until", "loads=1", "--strict"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto events = ReadJsonLines(tmp / "e.jsonl");
    EXPECT_EQ(SceneIndexes(events), (std::vector<int>{0, 1}));
    EXPECT_EQ(events.front()["frame"], 0);
    // Running out of time before the --until condition holds has its own exit code, 3, distinct
    // from the 2 of bad arguments.
    const RunResult notMet =
        RunSinkhole({"run", "--data-dir", (tmp / "data").string(), "--seconds", "1", "--until", "scene=3"});
    EXPECT_EQ(notMet.exitCode, 3) << notMet.output;
}

TEST(CommandLine, PlayWithoutADisplaySaysItsSecondsOrPlaysToTheResultPanel) {
    // The variables are this process's own, restored at the end; the game inherits them.
    struct NoDisplay {
        // Holds just the variables that were set, so one that was absent stays absent afterwards.
        // The value is copied into a string before unsetenv, which may invalidate the pointer from
        // getenv.
        std::vector<std::pair<const char*, std::string>> kept;
        NoDisplay() {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
                if (const char* v = std::getenv(name)) {
                    kept.emplace_back(name, v);
                    unsetenv(name);
                }
        }
        // Runs on leaving the test, also when an ASSERT returns early, so later tests see the
        // environment as it was.
        ~NoDisplay() {
            for (const auto& [name, value] : kept)
                setenv(name, value.c_str(), 1);
        }
    } noDisplay;
    TempFolder tmp;
    const RunResult timed = RunSinkhole({"play", "--scene", "1", "--data-dir", (tmp / "a").string(),
                                         "--seconds", "2.5", "--report", (tmp / "a.json").string()});
    ASSERT_EQ(timed.exitCode, 0) << timed.output;
    EXPECT_NE(timed.output.find("for 2.5 s of game time"), std::string::npos) << timed.output;
    EXPECT_NEAR(ReadJson(tmp / "a.json")["game_seconds"].get<double>(), 2.5, 0.05);

    // Neither --seconds nor --until is given here, which selects the play-to-the-panel mode.
    const RunResult whole = RunSinkhole(
        {"play", "--scene", "1", "--data-dir", (tmp / "b").string(), "--report", (tmp / "b.json").string()});
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    EXPECT_NE(whole.output.find("until the result panel"), std::string::npos) << whole.output;
    const nlohmann::json report = ReadJson(tmp / "b.json");
    EXPECT_EQ(report["result"], "win") << "level 1 ends on its panel, well after 60 s of game time";
    EXPECT_GT(report["game_seconds"].get<double>(), 60);
}

// Unlike a click on RestartButton, the R key records no "fail" and requests no advert: level 1
// just starts a second time.
TEST(CommandLine, ReloadKeyReplaysTheShippedLevelWithoutAReport) {
    TempFolder tmp;
    WriteText(tmp / "script.txt", "1.0 key R\n");
    const RunResult r =
        RunSinkhole({"run", "--data-dir", (tmp / "data").string(), "--input", (tmp / "script.txt").string(),
                     "--seconds", "2", "--events", (tmp / "e.jsonl").string(), "--strict"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto events = ReadJsonLines(tmp / "e.jsonl");
    EXPECT_EQ(SceneIndexes(events), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(Progressions(events), (std::vector<std::string>{"start 1", "start 1"}));
    EXPECT_TRUE(OfType(events, "ad").empty());
}

TEST(CommandLine, BadArgumentsScriptsAndContentExitTwoWithALocatedMessage) {
    TempFolder tmp;
    // The tap lacks its second coordinate, so the line itself is malformed. The script below is
    // well formed but names a button that does not exist; both must be reported with script name
    // and line.
    WriteText(tmp / "bad.txt", "0.5 tap 0.5\n");
    WriteText(tmp / "missing.txt", "0.5 click NoSuchButton\n");
    std::filesystem::create_directories(tmp / "broken");
    // The build list points at a scene file that was not written, and the message must name the
    // list that holds the bad entry.
    WriteText(tmp / "broken/build.json", "{ \"scenes\": [\"scenes/nope.json\"] }");
    struct Case {
        std::vector<std::string> args;
        std::string message; // a fragment the one-line message must hold
    };
    const std::string data = (tmp / "data").string();
    const Case cases[] = {
        {{"run", "--size", "big"}, "--size"},
        {{"run", "--until", "victory"}, "victory"},
        {{"run", "--autopilot=dance"}, "dance"},
        {{"run", "--no-such-option"}, "no-such-option"},
        {{"run", "--data-dir", data, "--input", (tmp / "bad.txt").string()}, "bad.txt:1:"},
        {{"run", "--data-dir", data, "--input", (tmp / "missing.txt").string(), "--seconds", "2"},
         "missing.txt:1:"},
        {{"run", "--data-dir", data, "--levels", (tmp / "broken").string()}, "build.json"},
        {{"run", "--data-dir", data, "--scene", "9", "--seconds", "1"}, "9"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunSinkhole(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.back() << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST(CommandLine, CheckPassesOnShippedContentAndLocatesProblemsInBrokenFiles) {
    TempFolder tmp;
    const RunResult clean = RunSinkhole({"check"});
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    // These zeros matter: sscanf leaves a variable untouched when the text stops matching. %n
    // stores the characters consumed once the format has matched to its end, so `read` equal to
    // the output's size proves that nothing else was printed. The count of 8 scenes is fixed in
    // the format and must change with the shipped list.
    int prefabs = 0, clips = 0, read = 0;
    std::sscanf(clean.output.c_str(), "levels/: 8 scenes, %d prefabs, %d clips: no problems\n%n", &prefabs,
                &clips, &read);
    EXPECT_TRUE(prefabs > 0 && clips > 0 && read == static_cast<int>(clean.output.size())) << clean.output;
    const std::string bomb = std::string(SINKHOLE_TEST_FIXTURES) + "/../../levels/prefabs/bomb.json";
    EXPECT_EQ(RunSinkhole({"check", bomb}).output, "1 file: no problems\n");
    // Two faults in one file, a reference to no object and an unknown component; a single check
    // must report both, not stop at the first.
    WriteText(
        tmp / "broken.json",
        "{ \"name\": \"Broken\", \"objects\": [ { \"name\": \"Round\", \"components\": "
        "{ \"HoleManager\": { \"Win_Panel\": { \"ref\": \"nowhere\" } }, \"NoSuchComponent\": {} } } ] }");
    const RunResult broken = RunSinkhole({"check", (tmp / "broken.json").string()});
    // Problems found by a check give exit code 1, while the bad arguments and content of a run
    // give 2.
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.output.find("nowhere"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("NoSuchComponent"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("broken.json:objects[0]"), std::string::npos) << broken.output;
}

TEST(CommandLine, TheAutopilotClosesAHouseAdvertOnceItCanAndTheGameGoesOn) {
    TempFolder tmp;
    std::filesystem::create_directories(tmp / "data");
    WriteText(tmp / "data/settings.json",
              R"({ "adverts": { "enabled": true, "interval_seconds": 0, "house_interstitial": true } })");
    // The script never closes the advert, so a "closed" event has to come from the autopilot.
    WriteText(tmp / "script.txt", "1.0 click NextButton\n");
    const RunResult r = RunSinkhole({"run", "--levels", kFlowLevels, "--data-dir", (tmp / "data").string(),
                                     "--input", (tmp / "script.txt").string(), "--autopilot", "--seconds",
                                     "6", "--events", (tmp / "events.jsonl").string(), "--strict"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto events = ReadJsonLines(tmp / "events.jsonl");
    std::vector<std::string> actions;
    // If either event is missing, -1 stays in the difference and one of the two bounds below
    // fails.
    double shownAt = -1, closedAt = -1;
    for (const json& e : OfType(events, "ad")) {
        actions.push_back(e["action"]);
        if (e["action"] == "shown") shownAt = e["t"];
        if (e["action"] == "closed") closedAt = e["t"];
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"request", "shown", "closed"}));
    EXPECT_GE(closedAt - shownAt, 2.0) << "the card can be closed after 2 s, not before";
    // The autopilot must close the card promptly. Shown at about 1 s, it is gone by about 3.2 s,
    // which leaves the rest of the 6 s for the next round to start.
    EXPECT_LT(closedAt - shownAt, 2.2);
    // The next level's round starts after the card is gone.
    const auto rounds = OfType(events, "round_start");
    ASSERT_FALSE(rounds.empty());
    EXPECT_GT(rounds.back()["t"].get<double>(), closedAt);
}
