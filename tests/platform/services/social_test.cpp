/*
 * Drives the recording and the local social SDK through a test world, one frame at a time. Init
 * only queues a completion, which the SDK's hook runs in a later frame or stage, and calls that
 * depend on it are made from that callback. What the game asks for goes out as "social" run
 * events; the SDK's own list of calls and the local social.jsonl also hold the completion. The
 * tests compare these records to pin the order, and that one failing callback leaves the next
 * unharmed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/run_event.h"
#include "platform/core/world.h"
#include "platform/services/services.h"
#include "platform/services/temp_dir.h"
#include "support/test_world.h"

namespace sinkhole {
namespace {

using test::TempDir;
using test::TestWorld;

TEST(Social, InitCompletesOnALaterFrameAndActivationFollowsFromTheCallback) {
    TestWorld tw;
    // Declared before the hook that captures it by reference and filled in further down. It must
    // be set before frame 2 runs, as the hook dereferences it there.
    std::shared_ptr<RecordingSocialSdk> sdk;
    // Stays -1 until the completion runs, so "not yet" cannot be mistaken for a frame number.
    int64_t completedOnFrame = -1;
    bool initializedInCallback = false;
    // Asked from a button press, in the input stage of frame 2 and before the SDK's own hook there.
    tw.world.AddHook(Stage::Input, [&] {
        // The hook runs every frame; this guard leaves a single Init.
        if (tw.world.time.frameCount != 2) return;
        sdk->Init(
            [&] {
                completedOnFrame = tw.world.time.frameCount;
                initializedInCallback = sdk->IsInitialized();
                sdk->ActivateApp();
            },
            [](bool) {});
    });
    // Installed after the hook above, so in frame 2 the SDK's own hook still runs after Init was
    // asked. Completion has to wait for frame 3 all the same.
    sdk = InstallRecordingSocialSdk(tw.world);
    EXPECT_EQ(tw.world.Find<SocialSdk>(), sdk.get());

    tw.Frames(2);
    EXPECT_FALSE(sdk->IsInitialized());
    EXPECT_EQ(completedOnFrame, -1);
    tw.Frames(1);
    EXPECT_EQ(completedOnFrame, 3);
    EXPECT_TRUE(initializedInCallback);

    std::vector<std::string> actions;
    for (const RunEvent& e : tw.events.OfType("social"))
        actions.push_back(e.fields["action"]);
    EXPECT_EQ(actions, (std::vector<std::string>{"init", "activate"}));
    // Three calls against two run events: the completion is recorded as a call only, and ahead of
    // the activation made inside its callback.
    ASSERT_EQ(sdk->calls().size(), 3u);
    EXPECT_EQ(sdk->calls()[1].kind, SocialCall::Kind::InitComplete);
}

TEST(Social, EachPendingCompletionRunsBehindItsOwnBarrier) {
    TestWorld tw;
    std::shared_ptr<RecordingSocialSdk> sdk = InstallRecordingSocialSdk(tw.world);
    int completed = 0;
    // Both Inits are asked before any frame, so both completions are pending together. The first
    // throws, and the second must still run.
    sdk->Init([] { throw std::runtime_error("listener gone"); }, nullptr);
    sdk->Init([&] { ++completed; }, nullptr);
    tw.Frames(2);
    EXPECT_EQ(completed, 1);
    // The exception is caught and counted once, and its text reaches the log once.
    EXPECT_EQ(tw.world.faultCount(), 1);
    EXPECT_EQ((*tw.log).CountContaining("listener gone"), 1u);
}

TEST(Social, AppEventsCarryTheirParamsToRunEventsAndTheLocalFile) {
    TestWorld tw;
    TempDir dir;
    Settings settings;
    settings.services.socialAppId = "app-from-settings";
    std::shared_ptr<SocialSdk> sdk = InstallLocalSocialSdk(tw.world, settings, dir.path());
    sdk->Init(nullptr, nullptr);
    tw.Frames(1);
    ASSERT_TRUE(sdk->IsInitialized());

    // Without a value to sum, the run event leaves the key out, while the file line writes it as
    // null.
    sdk->LogAppEvent("LevelCompleted", std::nullopt, {{"LevelName", Value{std::string("7")}}});
    // 0.1f widened directly to a double is about 0.100000001, so the checks against 0.1 pass only
    // if the float goes through its short decimal form.
    sdk->LogAppEvent("Purchase", 0.1f, {{"count", Value{3}}, {"big", Value{true}}, {"ratio", Value{0.1f}}});

    const auto events = tw.events.OfType("social");
    // The init and the two app events; init_complete appears in the file only, which is why it has
    // four lines.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].fields,
              nlohmann::json::parse(
                  R"({"action": "event", "name": "LevelCompleted", "params": {"LevelName": "7"}})"));
    EXPECT_EQ(events[2].fields["params"],
              nlohmann::json::parse(R"({"count": 3, "big": true, "ratio": 0.1})"));
    EXPECT_EQ(events[2].fields["value_to_sum"], 0.1);

    const std::vector<std::string> lines = dir.Lines("social.jsonl");
    ASSERT_EQ(lines.size(), 4u); // init, init_complete, two events
    EXPECT_EQ(nlohmann::json::parse(lines[0])["app_id"], "app-from-settings");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["action"], "init_complete");
    const auto completed = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(completed["name"], "LevelCompleted");
    EXPECT_EQ(completed["params"]["LevelName"], "7");
    EXPECT_TRUE(completed["value_to_sum"].is_null());
    // Looks at the raw line: the closing brace right after 0.1 rules out trailing digits and makes
    // this the last key.
    EXPECT_NE(lines[3].find("\"value_to_sum\":0.1}"), std::string::npos)
        << "written as the float reads: " << lines[3];
}

} // namespace
} // namespace sinkhole
