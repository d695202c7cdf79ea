// The feedback's effects: one "+N" per moment of gathering, a gate's flash in its colour, a shake of
// the view and a punch of a bar that always come back to rest.
#include <gtest/gtest.h>

#include "flow/feedback_events.h"
#include "flow/game_events.h"
#include "platform/tween/tween.h"
#include "platform/ui/components.h"
#include "presentation/feedback_fx.h"
#include "support/test_world.h"

namespace sinkhole::test {
namespace {

// Wires a FeedbackFx to everything it moves or shows, then runs one frame once every reference is
// set. The look point rests at z 7 and the bar at width 2, not at 0 and 1, so an effect that ended
// on a default value instead of the object's own rest would fail.
struct FxWorld : TestWorld {
    FxWorld() {
        InstallTweens(world);
        fx = &world.CreateObject("Feedback").AddComponent<FeedbackFx>();
        GameObject& player = world.CreateObject("Player");
        player.transform().SetPosition(Vec3(1, 0, 40));
        fx->GainAnchor = Ref<Transform>(&player.transform());
        GameObject& gain = world.CreateObject("Gain");
        label = &gain.AddComponent<Text>();
        label->worldSpace = true;
        gain.SetActive(false);
        fx->GainLabel = Ref<Text>(label);
        GameObject& flashObject = world.CreateObject("Flash");
        flash = &flashObject.AddComponent<Image>();
        flashObject.SetActive(false);
        fx->Flash = Ref<Image>(flash);
        look = &world.CreateObject("LookPoint").transform();
        look->SetLocalPosition(Vec3(0, 0, 7));
        fx->ShakeTarget = Ref<Transform>(look);
        bar = &world.CreateObject("Bar").transform();
        bar->SetLocalScale(Vec3(2, 1, 1));
        fx->BossBar = Ref<Transform>(bar);
        Frames(1);
    }
    FeedbackFx* fx = nullptr;
    Text* label = nullptr;
    Image* flash = nullptr;
    Transform* look = nullptr;
    Transform* bar = nullptr;
};

TEST(FeedbackFx, ThingsOfOneMomentAddUpOnOneRisingLabel) {
    FxWorld w;
    // All three raises land before a frame runs, so they count as one moment: 1 + 2 + 3.5 = 6.5,
    // shown as +6.
    for (float points : {1.0f, 2.0f, 3.5f})
        feedback_events::OnItemGathered.Raise(points);
    w.Frames(1);
    EXPECT_TRUE(w.label->gameObject().activeSelf());
    EXPECT_EQ(w.label->text, "+6") << "whole points, cut toward zero";
    const Vec3 start = w.label->transform().position();
    EXPECT_NEAR(start.z, 40 + w.fx->GainOffset.z, 0.3f) << "it starts over the player";
    w.RunFor(0.2);
    // Only about 0.2 s have passed, so the count goes on from 6.5 to 8.5 and reads +8. `start` is
    // a copy and still holds the earlier height.
    feedback_events::OnItemGathered.Raise(2);
    w.Frames(1);
    EXPECT_EQ(w.label->text, "+8") << "still the same moment";
    EXPECT_GT(w.label->transform().position().y, start.y);

    w.RunFor(1);
    EXPECT_FALSE(w.label->gameObject().activeSelf()) << "faded out and hidden";
    // Hiding must also end the count: this reads +5, where a kept sum would read +13.
    feedback_events::OnItemGathered.Raise(5);
    w.Frames(1);
    EXPECT_EQ(w.label->text, "+5") << "a new moment, a new count";
    EXPECT_TRUE(w.label->gameObject().activeSelf());
}

TEST(FeedbackFx, AGateFlashesInItsColourAndTheFlashGoes) {
    struct Case {
        float points;
        // A pointer to member lets each case name the field it expects; it is read below from that
        // case's own component.
        Color FeedbackFx::*colour;
    };
    for (const Case c : {Case{20, &FeedbackFx::AddFlash}, Case{-10, &FeedbackFx::TakeFlash}}) {
        SCOPED_TRACE(c.points);
        FxWorld w;
        Transform& gate = w.world.CreateObject("Gate").transform();
        // No frame runs between the raise and the checks, so the flash must already show, at the
        // full alpha of its colour.
        feedback_events::OnGatePassed.Raise(c.points, gate);
        EXPECT_TRUE(w.flash->gameObject().activeSelf());
        const Color expected = w.fx->*c.colour;
        EXPECT_EQ(Vec3(w.flash->color.r, w.flash->color.g, w.flash->color.b),
                  Vec3(expected.r, expected.g, expected.b));
        EXPECT_FLOAT_EQ(w.flash->color.a, expected.a);
        w.RunFor(0.5);
        EXPECT_FALSE(w.flash->gameObject().activeSelf());
    }
}

TEST(FeedbackFx, ShakesAndPunchesComeBackToRestEvenWhenTheyOverlap) {
    FxWorld w;
    game_events::Bombevent.Raise();
    // Gathered over five frames, since a shake may pass through its rest position in a single one.
    bool moved = false;
    for (int i = 0; i < 5; ++i) {
        w.Frames(1);
        moved = moved || w.look->localPosition() != Vec3(0, 0, 7);
    }
    EXPECT_TRUE(moved) << "the view shakes";
    feedback_events::OnSawHit.Raise(); // before the first shake is over
    Transform& duelBar = w.world.CreateObject("EnemyBar").transform();
    feedback_events::OnDuelBeat.Raise(1, duelBar);
    w.Frames(2);
    // Comes two frames after the first beat, when the bar may still be scaled; taking that scale
    // as the rest would leave the bar off 1 at the end.
    feedback_events::OnDuelBeat.Raise(2, duelBar);
    game_events::OnShotHit.Raise(duelBar); // a hit on the boss punches the boss's bar
    w.Frames(2);
    EXPECT_NE(w.bar->localScale(), Vec3(2, 1, 1));
    EXPECT_NE(duelBar.localScale(), Vec3(1));
    w.RunFor(1);
    EXPECT_EQ(w.look->localPosition(), Vec3(0, 0, 7));
    EXPECT_EQ(w.bar->localScale(), Vec3(2, 1, 1));
    EXPECT_EQ(duelBar.localScale(), Vec3(1));
    EXPECT_EQ(w.world.faultCount(), 0);
}

} // namespace
} // namespace sinkhole::test
