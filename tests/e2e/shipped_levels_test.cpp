// The shipped levels keep their intended results, played by the binary as a player would: the
// collecting autopilot wins every level within 120 s of game time, the avoiding autopilot (which
// gathers next to nothing) loses every one, since every finale depends on what was gathered; and a
// boot run from an empty store plays all eight in order and then the endless phase. A content change
// that breaks a level fails here. The rough autopilot, a player with human limits, meets a difficulty
// that rises from level to level.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <sstream>
#include <thread>

#include "run_game.h"
#include "source_paths.h"

using namespace sinkhole::e2e;
using nlohmann::json;

namespace {

const std::string kShippedLevels = std::string(SINKHOLE_TEST_FIXTURES) + "/../../levels";
constexpr int kLevels = 8;

struct Outcome {
    RunResult run;
    json report;
};

Outcome PlayShipped(const std::vector<std::string>& extra) {
    TempFolder tmp;
    std::vector<std::string> args = {
        "run",        "--levels",          kShippedLevels, "--strict",
        "--data-dir", tmp.path().string(), "--report",     (tmp.path() / "report.json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    Outcome o;
    o.run = RunSinkhole(args);
    o.report = ReadJson(tmp.path() / "report.json");
    return o;
}

class ShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevel, CollectWinsWithin120SecondsAndAvoidLoses) {
    const std::string scene = std::to_string(GetParam());
    const Outcome collect =
        PlayShipped({"--scene", scene, "--autopilot=collect", "--until", "result", "--seconds", "120"});
    ASSERT_EQ(collect.run.exitCode, 0) << collect.run.output;
    EXPECT_EQ(collect.report["result"], "win");
    EXPECT_EQ(collect.report["errors"], 0);

    const Outcome avoid =
        PlayShipped({"--scene", scene, "--autopilot=avoid", "--until", "result", "--seconds", "150"});
    ASSERT_EQ(avoid.run.exitCode, 0) << avoid.run.output;
    EXPECT_EQ(avoid.report["result"], "lose");
    EXPECT_LT(avoid.report["collected"].get<int>(), collect.report["collected"].get<int>());
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedLevel, ::testing::Range(1, kLevels + 1));

// From an empty store: the boot scene, levels 1 to 8 in order, then three levels drawn at random, all
// won; the stored level number counts each win.
TEST(ShippedLevels, ABootRunWinsAllEightInOrderThenThreeEndlessLevels) {
    // Stops as the fourth endless level loads: twelve loads after the boot scene's.
    const Outcome o = PlayShipped({"--autopilot", "--until", "loads=12", "--seconds", "1200"});
    ASSERT_EQ(o.run.exitCode, 0) << o.run.output;
    const json& levels = o.report["levels"];
    ASSERT_EQ(levels.size(), 12u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(levels[i]["result"], "win") << "level entry " << i;
        if (i < kLevels)
            EXPECT_EQ(levels[i]["index"], i + 1);
        else
            EXPECT_GE(levels[i]["index"].get<int>(), 2) << "the endless phase never draws index 1";
    }
    EXPECT_EQ(o.report["level"], 12);
}

// Every level played by the rough autopilot with seeds 1 to 20: it wins at least 90 % of level 1, from
// 40 to 80 % of level 8, and never more than 10 points more of a level than of the one before. Two
// plays at a time, since the suite itself runs several tests at once.
TEST(ShippedLevels, TheRoughPlayersWinsFallFromLevelOneToLevelEight) {
    constexpr int kSeeds = 20;
    std::array<std::atomic<int>, kLevels + 1> wins{};
    std::atomic<int> next{0}, broken{0};
    const auto play = [&] {
        for (int job; (job = next++) < kLevels * kSeeds;) {
            const int level = job / kSeeds + 1, seed = job % kSeeds + 1;
            try {
                const Outcome o =
                    PlayShipped({"--scene", std::to_string(level), "--autopilot=rough", "--seed",
                                 std::to_string(seed), "--until", "result", "--seconds", "150"});
                if (o.run.exitCode != 0) ++broken;
                if (o.report["result"] == "win") ++wins[level];
            } catch (const std::exception&) {
                ++broken; // no report to read
            }
        }
    };
    std::thread other(play);
    play();
    other.join();
    EXPECT_EQ(broken, 0) << "plays that faulted or did not reach a panel";

    std::ostringstream table;
    for (int level = 1; level <= kLevels; ++level)
        table << " " << level << ": " << wins[level] << "/" << kSeeds;
    const auto percent = [&](int level) { return 100 * wins[level] / kSeeds; };
    EXPECT_GE(percent(1), 90) << table.str();
    EXPECT_GE(percent(kLevels), 40) << table.str();
    EXPECT_LE(percent(kLevels), 80) << table.str();
    for (int level = 2; level <= kLevels; ++level)
        EXPECT_LE(percent(level) - percent(level - 1), 10) << "level " << level << ";" << table.str();
}

// The finale events of a shipped level as the collecting autopilot plays it: each phase once where it
// happens once, in the order the ending plays it. A duel level opens its car exactly once.
TEST(ShippedLevels, FinaleEventsFollowTheEndingOnce) {
    struct Case {
        const char* scene;
        std::vector<std::string> once; ///< phases seen exactly once, in this order
        const char* repeated;          ///< a phase seen at least `times` times between them
        int times;
    };
    const Case cases[] = {
        {"1", {"car_open", "duel_start", "end"}, "beat", 10}, // a duel level (with one toy on its road)
        {"3", {"boss_drop", "end"}, "boss_hit", 1},           // a boss level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        TempFolder tmp;
        const Outcome o =
            PlayShipped({"--scene", c.scene, "--autopilot=collect", "--until", "result", "--seconds", "120",
                         "--events", (tmp.path() / "events.jsonl").string()});
        ASSERT_EQ(o.run.exitCode, 0) << o.run.output;
        std::vector<std::string> once;
        int repeated = 0;
        for (const json& e : OfType(ReadJsonLines(tmp.path() / "events.jsonl"), "finale")) {
            ASSERT_EQ(e.size(), 5u) << e.dump(); // frame, t, type, kind, phase
            if (e["kind"] == "toy") continue;
            EXPECT_EQ(e["kind"], std::string(c.scene) == "1" ? "duel" : "boss") << e.dump();
            if (e["phase"] == c.repeated)
                ++repeated;
            else
                once.push_back(e["phase"]);
        }
        EXPECT_EQ(once, c.once);
        EXPECT_GE(repeated, c.times);
    }
}

} // namespace
