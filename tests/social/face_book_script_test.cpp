/*
 * Checks the bridge between the game and the social SDK through the ordered list of calls a
 * recording SDK receives. Creating a bridge initialises the SDK if it is not ready, and activation
 * follows from the completion callback; if it is ready, activation happens at once. Level events
 * then carry the level name as their one parameter. A failing SDK and a world with no SDK at all
 * cover the cases in which the game must simply go on.
 */
#include <gtest/gtest.h>

#include "platform/services/services.h"
#include "social/face_book_script.h"
#include "support/test_world.h"

using namespace sinkhole;

namespace {

using Kind = SocialCall::Kind;

struct Social {
    test::TestWorld t;
    std::shared_ptr<RecordingSocialSdk> sdk = InstallRecordingSocialSdk(t.world);
    // Reduces the calls to their kinds, in the order they were made, so a test can compare the
    // whole sequence and notice an extra or early activation.
    std::vector<Kind> Kinds() const {
        std::vector<Kind> out;
        for (const SocialCall& c : sdk->calls())
            out.push_back(c.kind);
        return out;
    }
};

/// An SDK whose initialisation completes without success.
class FailingSdk : public SocialSdk {
public:
    // Stays false even after the completion callback has run, which is how the bridge can tell
    // that initialisation failed.
    bool IsInitialized() const override { return false; }
    void Init(std::function<void()> onInitComplete, std::function<void(bool)>) override {
        // Keeps the callback instead of running it, so the test chooses the moment at which the
        // SDK answers.
        pending = std::move(onInitComplete);
    }
    void ActivateApp() override { ++activations; }
    void LogAppEvent(const std::string&, std::optional<float>, const std::map<std::string, Value>&) override {
    }
    std::function<void()> pending;
    int activations = 0;
};

TEST(FaceBookScript, FirstBridgeInitialisesAndActivatesFromTheCallback) {
    Social s;
    s.t.world.CreateObject("Facebook").AddComponent<FaceBookScript>();
    EXPECT_EQ(s.Kinds(), std::vector<Kind>{Kind::Init}) << "no activation at creation";
    s.t.Frames(1);
    EXPECT_EQ(s.Kinds(), (std::vector<Kind>{Kind::Init, Kind::InitComplete, Kind::Activate}));

    // A later bridge (another scene, or the same one) finds the SDK ready.
    s.t.world.CreateObject("Facebook2").AddComponent<FaceBookScript>();
    // No frame runs in between: with the SDK ready, the second bridge activates while it is being
    // added and does not call Init again.
    EXPECT_EQ(s.Kinds(), (std::vector<Kind>{Kind::Init, Kind::InitComplete, Kind::Activate, Kind::Activate}));
    EXPECT_FALSE(s.t.log->Contains("Failed to Initialize the Facebook SDK"));
}

TEST(FaceBookScript, ActivationStillReportedWhenTheBridgeLeftBeforeTheSdkAnswered) {
    Social s;
    GameObject& holder = s.t.world.CreateObject("Facebook");
    holder.AddComponent<FaceBookScript>();
    // Destroyed before any frame has run, so the SDK's answer is still to come. The callback must
    // not rely on the bridge that asked for it.
    s.t.world.Destroy(holder);
    s.t.Frames(2);
    EXPECT_EQ(s.Kinds(), (std::vector<Kind>{Kind::Init, Kind::InitComplete, Kind::Activate}));
}

TEST(FaceBookScript, FailedInitialisationIsLoggedAndTheGameGoesOn) {
    test::TestWorld t;
    auto sdk = std::make_shared<FailingSdk>();
    // The world and the test share ownership, which lets the test fire the callback and read the
    // activation count.
    t.world.Provide<SocialSdk>(sdk);
    FaceBookScript& bridge = t.world.CreateObject("Facebook").AddComponent<FaceBookScript>();
    // Calling an empty std::function throws, so the test stops here if Init was never reached.
    ASSERT_TRUE(sdk->pending);
    sdk->pending();
    EXPECT_EQ(t.log->Count("Failed to Initialize the Facebook SDK"), 1u);
    EXPECT_EQ(sdk->activations, 0);
    bridge.LevelStarted("3"); // still safe to call
    EXPECT_EQ(t.world.faultCount(), 0);
}

TEST(FaceBookScript, LevelEventsCarryTheLevelName) {
    Social s;
    FaceBookScript& bridge = s.t.world.CreateObject("Facebook").AddComponent<FaceBookScript>();
    s.t.Frames(1);
    bridge.LevelStarted("1");
    bridge.LevelFailed("12");
    bridge.LevelCompleted("7");
    std::vector<std::pair<std::string, std::string>> events;
    for (const SocialCall& c : s.sdk->calls()) {
        // Initialisation and activation calls are in the same list and carry no level name.
        if (c.kind != Kind::Event) continue;
        EXPECT_FALSE(c.valueToSum.has_value());
        // Exactly one parameter, checked before it is read. The name is held as a string, even
        // when it looks like a number such as "12".
        ASSERT_EQ(c.params.size(), 1u);
        events.emplace_back(c.name, std::get<std::string>(c.params.at("LevelName")));
    }
    EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{
                          {"LevelStarted", "1"}, {"LevelFailed", "12"}, {"LevelCompleted", "7"}}));
}

// With no SDK provided, both creation and a level event pass silently: unlike a failed
// initialisation, this leaves no line in the log.
TEST(FaceBookScript, WithoutASocialServiceNothingHappens) {
    test::TestWorld t;
    FaceBookScript& bridge = t.world.CreateObject("Facebook").AddComponent<FaceBookScript>();
    bridge.LevelCompleted("2");
    t.Frames(1);
    EXPECT_EQ(t.world.faultCount(), 0);
    EXPECT_TRUE(t.log->lines.empty());
}

} // namespace
