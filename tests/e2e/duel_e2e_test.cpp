// The robot duel played whole by the binary, with the shipped duel prefabs and clips: a scripted tap per
// beat plays the won duel (exactly enough batteries) to the win panel and the lost duel (one battery
// short) to the lose panel. The clips alone re-arm both sides after every beat, so a duel that reaches
// its panel has had all ten beats accepted by both sides.
#include <gtest/gtest.h>

#include "run_game.h"
#include "source_paths.h"

using namespace sinkhole::e2e;
using nlohmann::json;

namespace {

const std::string kDuelLevels = std::string(SINKHOLE_TEST_FIXTURES) + "/duel";
constexpr double kLastBeatTap = 29.5; // the tenth beat of both input scripts

struct DuelCase {
    const char* scene;
    const char* script;
    const char* until;
    const char* panel;
    const char* firstTapLine;
    double earliest; ///< the panel's earliest time: the ending's real-time delays after the last beat
};

TEST(DuelEndToEnd, ScriptedTapsPlayTheWholeDuelToItsPanel) {
    const DuelCase cases[] = {
        // EnemyPieces, then 6.5 real seconds and the car's 3 s drive (at time scale 1 by then).
        {"1", "won.input", "win", "win", "More", kLastBeatTap + 9.5},
        // Player_Pieces, then the lose panel 3 real seconds later.
        {"2", "lost.input", "lose", "lose", "Less", kLastBeatTap + 3},
    };
    for (const DuelCase& c : cases) {
        SCOPED_TRACE(c.script);
        TempFolder tmp;
        const RunResult r = RunSinkhole({"run",
                                         "--levels",
                                         kDuelLevels,
                                         "--scene",
                                         c.scene,
                                         "--data-dir",
                                         (tmp / "data").string(),
                                         "--input",
                                         kDuelLevels + "/" + c.script,
                                         "--until",
                                         c.until,
                                         "--seconds",
                                         "60",
                                         "--strict",
                                         "--events",
                                         (tmp / "events.jsonl").string(),
                                         "--log",
                                         (tmp / "log.txt").string(),
                                         "--report",
                                         (tmp / "report.json").string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto results = OfType(ReadJsonLines(tmp / "events.jsonl"), "result");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]["panel"], c.panel);
        EXPECT_GE(results[0]["t"].get<double>(), c.earliest);
        EXPECT_LT(results[0]["t"].get<double>(), c.earliest + 1.5);
        const std::string log = ReadText(tmp / "log.txt");
        EXPECT_NE(log.find(std::string("\t") + c.firstTapLine + "\n"), std::string::npos) << log;
        const json report = ReadJson(tmp / "report.json");
        EXPECT_EQ(report["errors"], 0);
        EXPECT_EQ(report["result"], c.panel);
    }
}

TEST(DuelEndToEnd, TheDuelFixtureAndThePrefabsPassTheCheck) {
    const RunResult r = RunSinkhole({"check", "--levels", kDuelLevels});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

} // namespace
