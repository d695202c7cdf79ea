// A level's whole ending played by the binary with the collecting autopilot: the finish line, the final
// battery sequence into the final car's five sockets, the car opening, the robot duel tap by tap and the
// panel; then the panel's button: `NextLevel` from the win panel, `Restart` from the lose panel.
#include <gtest/gtest.h>

#include "run_game.h"
#include "source_paths.h"

using namespace sinkhole::e2e;
using nlohmann::json;

namespace {

const std::string kFinaleLevels = std::string(SINKHOLE_TEST_FIXTURES) + "/finale";
constexpr int kFiveThings = 1, kFourThings = 2; // build indexes; the final car has five sockets

struct Played {
    RunResult run;
    std::vector<json> events;
    json report;
};

Played Play(const TempFolder& tmp, int scene, const std::string& until) {
    Played p;
    p.run = RunSinkhole({"run", "--levels", kFinaleLevels, "--scene", std::to_string(scene), "--data-dir",
                         (tmp / "data").string(), "--autopilot", "--until", until, "--seconds", "120",
                         "--events", (tmp / "events.jsonl").string(), "--report",
                         (tmp / "report.json").string(), "--strict"});
    p.events = ReadJsonLines(tmp / "events.jsonl");
    if (!ReadText(tmp / "report.json").empty()) p.report = ReadJson(tmp / "report.json");
    return p;
}

} // namespace

// Exactly as many batteries as sockets wins the duel; one fewer loses it.
TEST(FinaleEndToEnd, TheBatteriesBroughtDecideTheDuel) {
    struct Case {
        int scene;
        int batteries;
        const char* result;
    };
    for (const Case c : {Case{kFiveThings, 5, "win"}, Case{kFourThings, 4, "lose"}}) {
        SCOPED_TRACE(c.scene);
        TempFolder tmp;
        const Played p = Play(tmp, c.scene, "result");
        ASSERT_EQ(p.run.exitCode, 0) << p.run.output;
        const auto results = OfType(p.events, "result");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]["panel"], c.result);
        EXPECT_EQ(p.report["result"], c.result);
        EXPECT_EQ(p.report["batteries"], c.batteries);
        EXPECT_EQ(p.report["levels"][0]["coins_earned"], 0) << "the panel's button has not been pressed";
    }
}

// The win panel converts the score into coins, keeps the level's best score, and its button goes on:
// "Level" advances, "Coins" grows by a third of the score and the next scene loads.
TEST(FinaleEndToEnd, NextLevelFromTheWinPanelEarnsCoinsAndAdvances) {
    TempFolder tmp;
    const Played p = Play(tmp, kFiveThings, "loads=1");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.output;
    const json& won = p.report["levels"][0];
    ASSERT_EQ(won["result"], "win");
    const float score = won["score"].get<float>();
    ASSERT_GT(score, 0);
    EXPECT_NEAR(won["coins_earned"].get<float>(), score / 3, 1e-3);
    EXPECT_NEAR(p.report["coins"].get<float>(), score / 3, 1e-3);
    EXPECT_EQ(p.report["level"], 2);
    EXPECT_EQ(p.report["scene"], 2);
    // The level's first win is its best score, kept under its build index.
    const RunResult best = RunSinkhole({"store", "get", "BestScore1", "--data-dir", (tmp / "data").string()});
    EXPECT_EQ(best.exitCode, 0) << best.output;
    EXPECT_NEAR(std::stof(best.output), score, 1e-3);
    const auto analytics = OfType(p.events, "analytics");
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics.back()["status"], "complete");
}

// The lose panel's button plays the same level again, with no coins and the stored level unchanged.
TEST(FinaleEndToEnd, RestartFromTheLosePanelReplaysTheLevel) {
    TempFolder tmp;
    const Played p = Play(tmp, kFourThings, "loads=1");
    ASSERT_EQ(p.run.exitCode, 0) << p.run.output;
    const auto scenes = OfType(p.events, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["index"], kFourThings);
    EXPECT_EQ(p.report["levels"][0]["result"], "lose");
    EXPECT_EQ(p.report["levels"][0]["coins_earned"], 0);
    EXPECT_NE(p.report["level"], 2);
    bool failed = false;
    for (const json& e : OfType(p.events, "analytics"))
        failed |= e["status"] == "fail";
    EXPECT_TRUE(failed);
}
