// A boss level played whole through the command line, with the shipped boss, its animations and the
// fight screen: the fixture levels of tests/fixtures/boss (their build list, scenes and stand-in
// robots) are put beside a copy of levels/prefabs and levels/anim. A scripted player starts the run,
// lets the boss walk up and presses the shoot control; the result is the run's own "result" event.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_game.h"
#include "source_paths.h"

using namespace sinkhole::e2e;
using nlohmann::json;

namespace {
const std::filesystem::path kShippedLevels = std::filesystem::path(SINKHOLE_TEST_FIXTURES) / "../../levels";
const std::filesystem::path kBossFixture = std::filesystem::path(SINKHOLE_TEST_FIXTURES) / "boss";
constexpr int kPlentyScene = 1; // twenty cubes; the boss has 120 health
constexpr int kFewScene = 2;    // five cubes; the boss has 140 health
// The finish is crossed at about 4.4 s; the boss lands about 2 s later and stands at the finish volume
// by about 11 s.
constexpr double kFirstShot = 12;
constexpr double kShotInterval = 0.4;

/// A content root of the shipped prefabs and animations with the fixture's files over them.
void AssembleLevels(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    fs::create_directories(root);
    for (const char* folder : {"prefabs", "anim"})
        fs::copy(kShippedLevels / folder, root / folder, fs::copy_options::recursive);
    fs::copy(kBossFixture, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

/// Starts the run with a tap, then presses the shoot control `shots` times.
std::string ShootingScript(int shots) {
    std::string script = "0.5 tap 0.5 0.6\n";
    for (int i = 0; i < shots; ++i)
        script += std::to_string(kFirstShot + kShotInterval * i) + " click ShootButton\n";
    return script;
}

struct BossRun {
    RunResult run;
    std::vector<json> events;
    json report;
};

BossRun PlayBoss(const TempFolder& tmp, int scene, int shots) {
    const std::string levels = (tmp / "levels").string();
    WriteText(tmp / "script.txt", ShootingScript(shots));
    BossRun r;
    r.run = RunSinkhole({"run", "--levels", levels, "--scene", std::to_string(scene), "--data-dir",
                         (tmp / "data").string(), "--input", (tmp / "script.txt").string(), "--events",
                         (tmp / "events.jsonl").string(), "--report", (tmp / "report.json").string(),
                         "--until", "result", "--seconds", "60", "--strict"});
    r.events = ReadJsonLines(tmp / "events.jsonl");
    if (!ReadText(tmp / "report.json").empty()) r.report = ReadJson(tmp / "report.json");
    return r;
}

int Plays(const std::vector<json>& events, const std::string& clip) {
    int n = 0;
    for (const json& e : OfType(events, "sound"))
        n += e.value("action", "") == "play" && e.value("clip", "") == clip;
    return n;
}

class BossEndToEnd : public ::testing::Test {
protected:
    TempFolder tmp{"sinkhole-boss-e2e"};
    void SetUp() override {
        AssembleLevels(tmp / "levels");
        // The finish line comes with the battery finale; until this binary knows it, the fixture
        // cannot load.
        const RunResult check = RunSinkhole({"check", "--levels", (tmp / "levels").string()});
        if (check.output.find("unknown component type 'FinishLine'") != std::string::npos)
            GTEST_SKIP() << "this build has no FinishLine component yet";
        ASSERT_EQ(check.exitCode, 0) << check.output;
    }
};
} // namespace

// Twenty things gathered, twelve shots of 10 on a boss of 120: the last shot kills it and the win
// panel shows; each shot was a hit with its sound.
TEST_F(BossEndToEnd, ShootingEnoughThingsWinsTheLevel) {
    const BossRun r = PlayBoss(tmp, kPlentyScene, 12);
    ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
    const std::vector<json> results = OfType(r.events, "result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["panel"], "win");
    EXPECT_EQ(r.report["result"], "win");
    EXPECT_EQ(r.report["collected"], 20);
    EXPECT_EQ(Plays(r.events, "Hit"), 12);
    EXPECT_EQ(Plays(r.events, "Jump"), 1);
    EXPECT_EQ(Plays(r.events, "Land"), 1);
    EXPECT_GT(Plays(r.events, "Footstep"), 0);
}

// Five things against a boss of 140: once they are shot the hammer's swings (20 each) take the
// player's 100 and the lose panel shows.
TEST_F(BossEndToEnd, RunningOutOfThingsToShootLosesToTheSwings) {
    const BossRun r = PlayBoss(tmp, kFewScene, 6);
    ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
    const std::vector<json> results = OfType(r.events, "result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["panel"], "lose");
    EXPECT_EQ(r.report["result"], "lose");
    EXPECT_EQ(Plays(r.events, "Hit"), 5) << "every thing shot hit the boss";
    const int swings = Plays(r.events, "Swing") + Plays(r.events, "SwingHeavy");
    EXPECT_GE(swings, 5) << "five swings of 20 take the player's 100";
}
