/*
 * Plays one fixed series of analytics calls against the local backend and the recording one, and
 * expects the same run events from both. The local backend also appends JSON lines to
 * analytics.jsonl, while the recording one keeps the calls in memory. Each is installed in a
 * world, which can then find it as its Analytics.
 */
#include <gtest/gtest.h>

#include "platform/core/run_event.h"
#include "platform/core/world.h"
#include "platform/services/services.h"
#include "platform/services/temp_dir.h"
#include "support/test_world.h"

namespace sinkhole {
namespace {

using test::TempDir;
using test::TestWorld;

// The round controller's calls over two levels: start, fail (restart), start, complete.
void PlayTwoLevels(Analytics& analytics) {
    // Gives four calls in all, one initialization and three progressions; the counts in the tests
    // below rest on that.
    analytics.Initialize();
    analytics.ProgressionEvent(ProgressionStatus::Start, "1");
    analytics.ProgressionEvent(ProgressionStatus::Fail, "1");
    analytics.ProgressionEvent(ProgressionStatus::Complete, "12");
}

// Type and fields are joined as compact JSON, so the expected strings must match character for
// character, without spaces.
std::vector<std::string> RunEventsOf(const TestWorld& tw) {
    std::vector<std::string> out;
    for (const RunEvent& e : tw.events.events)
        out.push_back(e.type + " " + e.fields.dump());
    return out;
}

const std::vector<std::string> kExpectedRunEvents = {
    "analytics_init {}",
    R"(analytics {"name":"1","status":"start"})",
    R"(analytics {"name":"1","status":"fail"})",
    R"(analytics {"name":"12","status":"complete"})",
};

TEST(Analytics, LocalBackendAppendsLinesAndEmitsRunEventsWithoutTheSecret) {
    TestWorld tw;
    TempDir dir;
    // Content from before the installation shows whether the backend appends or starts the file
    // anew.
    dir.Write("analytics.jsonl", "{\"event\":\"from an earlier run\"}\n");
    Settings settings;
    settings.services.analyticsGameKey = "game-key-from-settings";
    settings.services.analyticsSecretKey = "very-secret";
    std::shared_ptr<Analytics> analytics = InstallLocalAnalytics(tw.world, settings, dir.path());
    EXPECT_EQ(tw.world.Find<Analytics>(), analytics.get());

    // Run before the calls so that the init line has a frame number other than zero to report.
    tw.Frames(3);
    PlayTwoLevels(*analytics);

    EXPECT_EQ(RunEventsOf(tw), kExpectedRunEvents);
    const std::vector<std::string> lines = dir.Lines("analytics.jsonl");
    // One line from the earlier run, one for init and three for the progressions, which makes
    // index 4 the completed level.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "{\"event\":\"from an earlier run\"}") << "appended, not truncated";
    const auto init = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(init["event"], "init");
    EXPECT_EQ(init["game_key"], "game-key-from-settings");
    EXPECT_EQ(init["frame"], 3);
    const auto complete = nlohmann::json::parse(lines[4]);
    EXPECT_EQ(complete["event"], "progression");
    EXPECT_EQ(complete["status"], "complete");
    EXPECT_EQ(complete["progression01"], "12");
    // The calls pass a single name, and the second level of the progression is still written, as
    // empty text.
    EXPECT_EQ(complete["progression02"], "");

    // The game key does belong in the file, but the secret key may appear neither there nor in the
    // run events.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("very-secret"), std::string::npos) << line;
    for (const std::string& e : RunEventsOf(tw))
        EXPECT_EQ(e.find("very-secret"), std::string::npos) << e;
}

TEST(Analytics, AnUnwritableFileIsReportedOnceAndTheCallsGoOn) {
    TestWorld tw;
    TempDir dir;
    std::shared_ptr<Analytics> analytics =
        InstallLocalAnalytics(tw.world, Settings{}, dir.path() / "missing");
    // Played twice, so that eight calls meet the folder that does not exist.
    PlayTwoLevels(*analytics);
    PlayTwoLevels(*analytics);

    // Two rounds of three progressions. The init events have a type of their own and are not
    // counted here.
    EXPECT_EQ(tw.events.OfType("analytics").size(), 6u);
    EXPECT_EQ((*tw.log).CountContaining("analytics.jsonl"), 1u);
}

TEST(Analytics, RecordingBackendKeepsTheCallsAndEmitsTheSameRunEvents) {
    TestWorld tw;
    TempDir dir;
    const ServiceBackends services = InstallServices(tw.world, Settings{}, dir.path(), /*recording=*/true);
    ASSERT_TRUE(services.recordedAnalytics);
    EXPECT_EQ(tw.world.Find<Analytics>(), services.recordedAnalytics.get());
    PlayTwoLevels(*tw.world.Find<Analytics>());

    EXPECT_EQ(RunEventsOf(tw), kExpectedRunEvents);
    const auto& calls = services.recordedAnalytics->calls();
    // The calls keep their order: index 0 is the initialization, 2 the failed level "1" and 3 the
    // completed "12".
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, AnalyticsCall::Kind::Initialize);
    EXPECT_EQ(calls[2].kind, AnalyticsCall::Kind::Progression);
    EXPECT_EQ(calls[2].status, ProgressionStatus::Fail);
    EXPECT_EQ(calls[3].progression01, "12");
    EXPECT_TRUE(dir.Names().empty()) << "the recording backends write no files";
}

} // namespace
} // namespace sinkhole
