// The run played whole through the command line: the autopilot on the shipped demo level, and
// scripted runs on the small levels of tests/fixtures/run. What a label shows is read through the
// fixtures' probe buttons, which hand the label's text to the social bridge, so it lands in the
// run's events as a "LevelStarted" app event.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "app/run/session.h"
#include "platform/core/object.h"
#include "platform/core/tag.h"
#include "run_game.h"
#include "source_paths.h"

using namespace sinkhole::e2e;
using nlohmann::json;

namespace {
const std::string kShippedLevels = std::string(SINKHOLE_TEST_FIXTURES) + "/../../levels";
const std::string kRunLevels = std::string(SINKHOLE_TEST_FIXTURES) + "/run";
constexpr int kDemoLevel = 1;
constexpr int kSawScene = 1, kBombScene = 2, kMagnetScene = 3, kGateScene = 4, kShopScene = 5;

/// How many objects of build index `index` bear one of `tags`, as the game's own loader builds it.
int CountTagged(const std::string& levels, int index, const std::vector<std::string>& tags) {
    TempFolder data;
    const sinkhole::Result<std::unique_ptr<sinkhole::app::Session>> opened =
        sinkhole::app::Session::Open({.dataDir = data.path(), .contentRoot = levels});
    if (!opened) {
        ADD_FAILURE() << "the content does not open: " << opened.error();
        return 0;
    }
    sinkhole::app::Session& session = **opened;
    if (const sinkhole::Result<sinkhole::Done> begun = session.Begin(index); !begun) {
        ADD_FAILURE() << "level " << index << " does not load: " << begun.error();
        return 0;
    }
    std::vector<sinkhole::TagId> wanted;
    for (const std::string& tag : tags)
        wanted.push_back(sinkhole::InternTag(tag));
    int n = 0;
    std::vector<const sinkhole::GameObject*> walk(session.world().roots().begin(),
                                                  session.world().roots().end());
    while (!walk.empty()) {
        const sinkhole::GameObject* o = walk.back();
        walk.pop_back();
        n += static_cast<int>(std::count(wanted.begin(), wanted.end(), o->tagId()));
        for (const sinkhole::Transform* child : o->transform().children())
            walk.push_back(&child->gameObject());
    }
    return n;
}

struct Played {
    RunResult run;
    std::vector<json> events;
    json report;
    std::string log;
};

/// `sinkhole run --strict` on `levels` with the given extra arguments, reading back what it wrote.
Played Play(const TempFolder& tmp, const std::string& levels, std::vector<std::string> args,
            const std::string& script = "") {
    std::vector<std::string> all = {"run",
                                    "--levels",
                                    levels,
                                    "--data-dir",
                                    (tmp / "data").string(),
                                    "--events",
                                    (tmp / "events.jsonl").string(),
                                    "--report",
                                    (tmp / "report.json").string(),
                                    "--log",
                                    (tmp / "log.txt").string(),
                                    "--strict"};
    if (!script.empty()) {
        WriteText(tmp / "script.txt", script);
        all.insert(all.end(), {"--input", (tmp / "script.txt").string()});
    }
    all.insert(all.end(), args.begin(), args.end());
    Played p;
    p.run = RunSinkhole(all);
    p.events = ReadJsonLines(tmp / "events.jsonl");
    // A run that crashed leaves no report; the caller's check of the exit status says so.
    if (!ReadText(tmp / "report.json").empty()) p.report = ReadJson(tmp / "report.json");
    p.log = ReadText(tmp / "log.txt");
    return p;
}

/// What the probe buttons read, in order.
std::vector<std::string> ProbeReadings(const std::vector<json>& events) {
    std::vector<std::string> out;
    for (const json& e : OfType(events, "social"))
        if (e.value("name", "") == "LevelStarted") out.push_back(e["params"]["LevelName"]);
    return out;
}

/// The times at which `clip` was played.
std::vector<double> PlayTimes(const std::vector<json>& events, const std::string& clip) {
    std::vector<double> out;
    for (const json& e : OfType(events, "sound"))
        if (e.value("action", "") == "play" && e.value("clip", "") == clip) out.push_back(e["t"]);
    return out;
}

/// The sum of the growth steps the runner logged ("scale val X"): how much wider the hole got.
float Growth(const std::string& log) {
    float sum = 0;
    const std::string key = "\tscale val ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        sum += std::stof(log.substr(at + key.size()));
    return sum;
}
} // namespace

// Both bots play the demo level to the end of its track from the same seed: collect must swallow
// most of what is there and come out bigger and richer than avoid, and neither may fault.
TEST(RunEndToEnd, CollectOutplaysAvoidOnTheDemoLevel) {
    const int swallowable = CountTagged(kShippedLevels, kDemoLevel, {"Collectible", "Enemy"});
    ASSERT_GT(swallowable, 100) << "the demo level is meant to be full of things";

    // Collect runs on; avoid, which gathers nothing, may be stopped for good by a battery toy and
    // lose (its run then ends on that panel).
    std::map<std::string, Played> played;
    for (const std::string mode : {"collect", "avoid"}) {
        TempFolder tmp;
        played[mode] = Play(tmp, kShippedLevels,
                            {"--scene", std::to_string(kDemoLevel), "--autopilot=" + mode, "--seconds", "28",
                             "--until", "result"});
        const Played& p = played[mode];
        EXPECT_EQ(OfType(p.events, "fault").size(), 0u) << mode;
        ASSERT_GE(p.report["levels"].size(), 1u) << mode;
    }
    EXPECT_EQ(played["collect"].run.exitCode, 3)
        << "collect runs 28 s without a panel: " << played["collect"].run.output;
    EXPECT_EQ(OfType(played["collect"].events, "result").size(), 0u) << "collect ran into a saw or a toy";
    for (const json& r : OfType(played["avoid"].events, "result"))
        EXPECT_EQ(r["panel"], "lose");
    const json& collect = played["collect"].report;
    const json& avoid = played["avoid"].report["levels"][0];
    EXPECT_GT(collect["collected"].get<int>() * 2, swallowable) << "collect swallows most of the level";
    EXPECT_GT(collect["collected"].get<int>(), avoid["collected"].get<int>());
    EXPECT_GT(collect["score"].get<float>(), avoid["score"].get<float>());
    EXPECT_GT(Growth(played["collect"].log), Growth(played["avoid"].log))
        << "collect ends with the bigger hole";
}

// The bot must behave the same on every run: no clock and no unseeded randomness in its choices.
TEST(RunEndToEnd, TheAutopilotPlaysTheSameRunTwice) {
    std::vector<json> reports;
    for (int i = 0; i < 2; ++i) {
        TempFolder tmp;
        const Played p = Play(tmp, kShippedLevels,
                              {"--scene", std::to_string(kDemoLevel), "--autopilot", "--seconds", "12"});
        ASSERT_EQ(p.run.exitCode, 0) << p.run.output;
        reports.push_back(p.report);
    }
    EXPECT_EQ(reports[0]["levels"], reports[1]["levels"]);
}

// The rough player's hand is drawn from the seed: one seed plays one run again and again, and other
// seeds play other runs (the game's own randomness is the same for all three bots of a seed).
TEST(RunEndToEnd, TheRoughAutopilotPlaysOneRunForEachSeed) {
    const auto play = [](const std::string& mode, const std::string& seed) {
        TempFolder tmp;
        const Played p = Play(tmp, kShippedLevels,
                              {"--scene", std::to_string(kDemoLevel), "--autopilot=" + mode, "--seed", seed,
                               "--seconds", "12", "--strict"});
        EXPECT_EQ(p.run.exitCode, 0) << p.run.output;
        return p.report["levels"];
    };
    const json first = play("rough", "1");
    EXPECT_EQ(play("rough", "1"), first);
    EXPECT_NE(play("collect", "1"), first) << "rough is not the collecting bot";
    int others = 0;
    for (const std::string seed : {"2", "3", "4"})
        others += play("rough", seed) != first;
    EXPECT_GE(others, 2) << "other seeds, other hands";
}

// The rough player knows only what the screen shows. On the straight run into a saw, a camera that looks
// down the road shows it the saw in time to steer round it; a camera that looks back, or none, leaves
// it running into the blade, which the collecting bot, seeing all, steers round whatever the camera.
TEST(RunEndToEnd, TheRoughAutopilotSteersRoundOnlyTheSawThatTheCameraShows) {
    struct Case {
        const char* name;
        const char* camera; ///< the scene's camera object, or none
        const char* mode;
        bool hitsTheSaw;
    };
    const char* ahead =
        R"({ "name": "Cam", "tag": "MainCamera", "position": [0, 9.5, -9], "rotation": [38, 0, 0],
                             "components": { "Camera": {} } },)";
    const char* back =
        R"({ "name": "Cam", "tag": "MainCamera", "position": [0, 9.5, -9], "rotation": [38, 180, 0],
                            "components": { "Camera": {} } },)";
    const Case cases[] = {
        {"looking down the road", ahead, "rough", false},
        {"looking back", back, "rough", true},
        {"no camera", "", "rough", true},
        {"looking back, collect", back, "collect", false},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        const std::filesystem::path levels = tmp / "levels";
        std::filesystem::copy(kRunLevels, levels, std::filesystem::copy_options::recursive);
        std::string scene = ReadText(levels / "scenes/saw.json");
        const std::string saw = R"({ "prefab": "prefabs/saw.json")";
        ASSERT_NE(scene.find(saw), std::string::npos);
        scene.insert(scene.find(saw), c.camera);
        WriteText(levels / "scenes/saw.json", scene);
        const Played p = Play(tmp, levels.string(),
                              {"--scene", std::to_string(kSawScene), "--autopilot=" + std::string(c.mode),
                               "--seconds", "6", "--until", "lose"});
        // Met `--until lose` (0) or ran the 6 s out (3).
        EXPECT_EQ(p.run.exitCode, c.hitsTheSaw ? 0 : 3) << c.name << "\n" << p.run.output;
        EXPECT_EQ(OfType(p.events, "result").size(), c.hitsTheSaw ? 1u : 0u) << c.name;
    }
}

// Into a saw at about 3.4 s: the runner stops (the cubes behind the saw are never reached), the label
// reads "0" at once while the score stays, and the lose panel follows 3 s after the hit.
TEST(RunEndToEnd, ASawStopsTheRunnerZeroesTheLabelAndLosesTheRound) {
    TempFolder tmp;
    const Played p =
        Play(tmp, kRunLevels, {"--scene", std::to_string(kSawScene), "--seconds", "10", "--until", "lose"},
             "0.5 tap 0.5 0.3\n"
             "2.5 click ScoreProbe\n"   // three cubes in
             "4.0 click ScoreProbe\n"); // just after the saw
    ASSERT_EQ(p.run.exitCode, 0) << p.run.output;
    EXPECT_EQ(ProbeReadings(p.events), (std::vector<std::string>{"3", "0"}));
    const auto results = OfType(p.events, "result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["panel"], "lose");
    // The mouth meets the saw 2.9 world units after the start at 10 units per second.
    EXPECT_NEAR(results[0]["t"].get<double>(), 0.5 + 2.9 + 3.0, 0.1);
    EXPECT_EQ(PlayTimes(p.events, "Collect").size(), 3u) << "nothing past the saw is swallowed";
    EXPECT_EQ(p.report["score"], 3.0) << "the label reads 0, the score itself is kept";
    EXPECT_EQ(p.report["collected"], 3);
}

// Four cubes of 10 points, then a bomb: it takes exactly the last gathered cube and one point. What
// the collector holds shows when it is shot empty: the robots follow 1.5 s after the last shot, and
// only the third shot empties it.
TEST(RunEndToEnd, ABombCostsTheLastItemAndOnePoint) {
    TempFolder tmp;
    const Played p = Play(tmp, kRunLevels, {"--scene", std::to_string(kBombScene), "--seconds", "9"},
                          "0.5 tap 0.5 0.3\n"
                          "2.4 click ScoreProbe\n" // four cubes in
                          "4.0 click ScoreProbe\n" // the bomb went down at about 3 s
                          "4.5 click ShootButton\n"
                          "5.0 click ShootButton\n"
                          "6.0 click ShootButton\n"
                          "6.5 click ShootButton\n");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.output;
    const std::vector<std::string> readings = ProbeReadings(p.events);
    EXPECT_EQ(readings, (std::vector<std::string>{"40", "39", "robot"}));
    const auto social = OfType(p.events, "social");
    ASSERT_FALSE(social.empty());
    EXPECT_NEAR(social.back()["t"].get<double>(), 6.0 + 1.5 + 0.1, 0.05) << "emptied by the third shot";
    EXPECT_EQ(PlayTimes(p.events, "Collect").size(), 4u) << "the bomb itself never reaches the collector";
    EXPECT_EQ(p.report["collected"], 4) << "taken in: the four cubes";
    EXPECT_EQ(p.report["score"], 39.0);
}

// The pickup switches the magnet on; balls beside the road, out of the hole's reach, are pulled in
// for 3 s and no longer after, though the rows go on.
TEST(RunEndToEnd, AMagnetPullsNearbyItemsForThreeSeconds) {
    TempFolder tmp;
    const Played p = Play(tmp, kRunLevels, {"--scene", std::to_string(kMagnetScene), "--seconds", "10"},
                          "0.5 tap 0.5 0.3\n");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.output;
    const std::vector<double> magnet = PlayTimes(p.events, "Magnet");
    ASSERT_EQ(magnet.size(), 1u);
    const std::vector<double> collects = PlayTimes(p.events, "Collect");
    ASSERT_GE(collects.size(), 20u) << "the pull brings in the balls it touches";
    EXPECT_GE(collects.front(), magnet[0]);
    EXPECT_GT(collects.back(), magnet[0] + 2.7) << "still pulling near the end of the 3 s";
    EXPECT_LT(collects.back(), magnet[0] + 3.5) << "the pull ends after 3 s";
    EXPECT_LT(p.report["collected"].get<int>(), 60) << "the balls further on stay where they are";
}

// Each gate meets the runner's two "Player" volumes, and gives its points once: 25 and then 7.
TEST(RunEndToEnd, AGateGivesItsPointsOnce) {
    TempFolder tmp;
    const Played p = Play(tmp, kRunLevels, {"--scene", std::to_string(kGateScene), "--seconds", "5"},
                          "0.5 tap 0.5 0.3\n"
                          "2.4 click ScoreProbe\n" // past the first gate
                          "4.5 click ScoreProbe\n");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.output;
    EXPECT_EQ(ProbeReadings(p.events), (std::vector<std::string>{"25", "32"}));
    EXPECT_EQ(p.report["score"], 32.0);
}

// With 200 stored coins the offer (150, "Testing" cleared) is bought before the round: the coins go
// down by the cost, the hole grows by two steps, and the tap on the offer starts nothing. A second
// start of the program finds the 50 left, and 50 no longer buys the offer.
TEST(RunEndToEnd, ABoughtPowerUpGrowsTheHoleAndTheCoinsSurviveARestart) {
    TempFolder tmp;
    ASSERT_EQ(RunSinkhole({"store", "set", "Coins", "float", "200", "--data-dir", (tmp / "data").string()})
                  .exitCode,
              0);
    const std::string script = "0.5 click HoleOffer\n"
                               "1.0 tap 0.5 0.3\n";
    const Played first =
        Play(tmp, kRunLevels, {"--scene", std::to_string(kShopScene), "--seconds", "2"}, script);
    ASSERT_EQ(first.run.exitCode, 0) << first.run.output;
    EXPECT_NE(first.log.find("\tsetting 200\n"), std::string::npos) << first.log;
    EXPECT_NE(first.log.find("\t150 Deducted from 200 Remains : 50\n"), std::string::npos);
    EXPECT_FLOAT_EQ(Growth(first.log), 0.5f) << "two growth steps of 0.25";
    EXPECT_EQ(PlayTimes(first.events, "Grow").size(), 2u) << "the growth step and the power-up each sound";
    const auto rounds = OfType(first.events, "round_start");
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_GE(rounds[0]["t"].get<double>(), 1.0) << "the click on the offer did not start the round";
    EXPECT_EQ(first.report["coins"], 50.0);
    EXPECT_EQ(RunSinkhole({"store", "get", "Coins", "--data-dir", (tmp / "data").string()}).output, "50\n");

    const Played second =
        Play(tmp, kRunLevels, {"--scene", std::to_string(kShopScene), "--seconds", "2"}, script);
    ASSERT_EQ(second.run.exitCode, 0) << second.run.output;
    EXPECT_NE(second.log.find("\tsetting 50\n"), std::string::npos) << second.log;
    EXPECT_EQ(second.log.find("Deducted"), std::string::npos);
    EXPECT_FLOAT_EQ(Growth(second.log), 0.0f);
    EXPECT_EQ(second.report["coins"], 50.0);
}
