// The feedback's sounds: each announcement on its own source, none on the sound component's channels.
#include <gtest/gtest.h>

#include "flow/feedback_events.h"
#include "flow/game_events.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "presentation/feedback_sounds.h"
#include "support/sound_component.h"
#include "support/test_world.h"

using namespace sinkhole;

namespace {

// Members are built in the order written, and that order matters: the installers need `t`, and
// MakeFeedbackSounds asks the world for its Audio, so `audio` must come before `sounds`.
struct Feedback {
    test::TestWorld t;
    Input& input = InstallInput(t.world);
    Ui& ui = InstallUi(t.world);
    Audio& audio = InstallAudio(t.world);
    // No test reads it, but its sources live in the same world, so an announcement that played on
    // one of them would appear as an unexpected line in Sounds.
    AudioManager& manager = test::MakeSoundComponent(t.world);
    FeedbackSounds& sounds = test::MakeFeedbackSounds(t.world);
    // Gates and duel beats are both raised with a transform; this one object serves for either.
    Transform& gate = t.world.CreateObject("Gate").transform();
    Feedback() { t.Frames(1); }
};
using Lines = std::vector<std::string>;

TEST(FeedbackSounds, EachAnnouncementPlaysOnItsOwnSource) {
    struct Case {
        const char* what;
        std::function<void(Feedback&)> announce;
        // The whole of what Sounds returns, so an extra sound or a wrong source fails the case
        // too.
        Lines expected;
    };
    const Case cases[] = {
        {"a bomb", [](Feedback&) { game_events::Bombevent.Raise(); }, {"Hazards play Bomb"}},
        {"a saw", [](Feedback&) { feedback_events::OnSawHit.Raise(); }, {"Hazards play Saw"}},
        {"a gate that adds",
         [](Feedback& f) { feedback_events::OnGatePassed.Raise(20, f.gate); },
         {"Gates play GateUp"}},
        {"a gate of 0 counts as adding",
         [](Feedback& f) { feedback_events::OnGatePassed.Raise(0, f.gate); },
         {"Gates play GateUp"}},
        {"a gate that takes",
         [](Feedback& f) { feedback_events::OnGatePassed.Raise(-10, f.gate); },
         {"Gates play GateDown"}},
        {"a beat of the duel",
         [](Feedback& f) { feedback_events::OnDuelBeat.Raise(3, f.gate); },
         {"Fight play Beat"}},
        {"the win panel", [](Feedback&) { feedback_events::OnResultShown.Raise(true); }, {"Panels play Win"}},
        {"the lose panel",
         [](Feedback&) { feedback_events::OnResultShown.Raise(false); },
         {"Panels play Lose"}},
        {"the coin counter",
         [](Feedback&) { feedback_events::OnCoinsCounted.Raise(12); },
         {"Coins play Coin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world per case, because Sounds returns everything recorded since its world was
        // made.
        Feedback f;
        c.announce(f);
        EXPECT_EQ(f.t.Sounds(), c.expected);
    }
}

TEST(FeedbackSounds, AButtonClicksAsItFiresAndKindsDoNotCutEachOther) {
    Feedback f;
    GameObject& canvas = f.t.world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& b = f.t.world.CreateObject("Button", &canvas.transform());
    b.AddComponent<UIRect>().sizeDelta = Vec2(400, 400);
    b.AddComponent<Image>();
    b.AddComponent<Button>();
    f.t.Frames(1);
    // The blast starts first, so that it is still sounding when the click comes on another source.
    game_events::Bombevent.Raise();
    f.input.PointerDown({270, 480});
    f.t.Frames(1);
    EXPECT_EQ(f.t.Sounds(), Lines{"Hazards play Bomb"}) << "a press alone does not fire";
    f.input.PointerUp({270, 480}, 0);
    f.t.Frames(1);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(f.t.Sounds(), (Lines{"Hazards play Bomb", "Clicks play Click"}));
    EXPECT_TRUE(f.sounds.Hazards->isPlaying()) << "the click leaves the blast playing";
}

TEST(FeedbackSounds, ADisabledFeedbackHearsNothing) {
    Feedback f;
    // Switched off after the fixture's first frame, so a component that has already run must stop
    // reacting, to events from either header.
    f.sounds.SetEnabled(false);
    game_events::Bombevent.Raise();
    feedback_events::OnResultShown.Raise(true);
    EXPECT_TRUE(f.t.Sounds().empty());
}

} // namespace
