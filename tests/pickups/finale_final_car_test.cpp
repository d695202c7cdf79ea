// The final battery sequence: gathered things jumping into the final car's sockets one every 0.1 s,
// the car opening on its timetable and the duel components enabled by their scene names.
#include <gtest/gtest.h>

#include <map>

#include "finale_fixture.h"

namespace sinkhole::test {
namespace {

constexpr double kFrameSlack = 0.04; // the sequences start on a frame boundary

TEST(FinalBatteries, ThingsJumpIntoTheSocketsAndTheCarOpens) {
    struct Case {
        int things;
        int inSockets;
        std::vector<double> openingsAt; // steps that start the car opening, in seconds after the start
    };
    const Case cases[] = {
        {3, 3, {0.3}}, // fewer than the five sockets: the car opens once, on the fourth step
        {7, 5, {0.5}}, // more: the first step past the sockets opens it, the others only count
        {0, 0, {0.0}}, // nothing gathered: the single step opens the car at once
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.things);
        FinaleWorld w;
        std::vector<GameObject*> things = w.Gathered(k.things);
        std::map<GameObject*, double> shownAt;
        const double start = w.world.time.unscaledTime;
        game_events::FinalBatteriesDue.Raise();
        EXPECT_EQ(w.collector->LastBattriesCount, k.things);
        w.RunUntil(start, 8, [&] {
            for (GameObject* t : things)
                if (t->activeSelf() && !shownAt.count(t)) shownAt[t] = w.world.time.unscaledTime - start;
            // Switched off again at once, so that every opening's last step shows as an enable.
            if (w.playerFight->enabled()) w.playerFight->SetEnabled(false);
        });

        ASSERT_EQ(shownAt.size(), static_cast<size_t>(k.inSockets));
        for (int n = 0; n < k.inSockets; ++n) {
            GameObject& t = *things[static_cast<size_t>(n)];
            const Transform& socket = w.round->finalBatteriesList[static_cast<size_t>(n)]->transform();
            EXPECT_NEAR(shownAt[&t], 0.1 * n, kFrameSlack) << n;
            EXPECT_EQ(t.transform().parent(), &w.car->transform());
            EXPECT_NEAR(glm::distance(t.transform().localPosition(), socket.localPosition()), 0, 1e-4f);
            EXPECT_EQ(t.transform().localScale(), socket.localScale());
            EXPECT_TRUE(t.GetComponent<Rigidbody>()->isKinematic());
        }
        EXPECT_EQ(w.collector->CollectedItems.size(), static_cast<size_t>(k.things - k.inSockets));
        EXPECT_EQ(w.collector->i, k.things + 1);
        ASSERT_EQ(w.playerFight->enabledAt.size(), k.openingsAt.size());
        for (size_t n = 0; n < k.openingsAt.size(); ++n)
            EXPECT_NEAR(w.playerFight->enabledAt[n] - start, k.openingsAt[n] + 5.7, kFrameSlack) << n;
        EXPECT_EQ(w.world.faultCount(), 0);
    }
}

TEST(FinalBatteries, TheCarOpensOnItsTimetable) {
    FinaleWorld w;
    Transform& door = w.collector->BatteryDoor->transform();
    Transform& frame = w.frame->transform();
    const Collector& c = *w.collector;
    const double start = w.world.time.unscaledTime;
    w.collector->FinalCarOpen();
    auto at = [&](double t) { w.RunUntil(start, t, [] {}); };

    at(0.45);
    EXPECT_EQ(door.localPosition(), Vec3(0));
    at(1.55);
    EXPECT_NEAR(glm::distance(door.localPosition(), Vec3(0, 0.13f, 0)), 0, 1e-4f);
    EXPECT_EQ(frame.localPosition(), Vec3(0, 1, -2));
    at(2.55);
    EXPECT_NEAR(glm::distance(frame.localPosition(), c.DoorBattery), 0, 1e-4f);
    at(3.35);
    EXPECT_NEAR(frame.localEulerAngles().y, 180, 0.01f);
    at(4.15);
    EXPECT_NEAR(frame.localPosition().z, 28 + 10, 1e-3f); // its world z when the opening began, + 10
    EXPECT_TRUE(w.frame->activeSelf());
    at(4.45);
    EXPECT_FALSE(w.frame->activeSelf());
    EXPECT_FALSE(w.round->FightCanvas->activeSelf());

    at(4.75); // the duel begins
    EXPECT_FALSE(w.round->startCam->enabled());
    EXPECT_TRUE(w.round->endCam->enabled());
    EXPECT_TRUE(w.round->FightCanvas->activeSelf());
    EXPECT_TRUE(w.round->TapToFight->activeSelf());
    EXPECT_TRUE(c.Bot->enabled() && !c.Car->enabled() && c.EnemyBot->enabled() && !c.EnemyCar->enabled());
    EXPECT_TRUE(c.EnemyToBot->enabled());
    EXPECT_TRUE(c.TransformToBot->IsTriggerSet(Animator::StringToHash("Transform")));
    at(5.65);
    EXPECT_FALSE(w.playerFight->enabled());
    EXPECT_FALSE(w.enemyFight->enabled());
    at(5.75); // the fighters come in
    EXPECT_TRUE(w.playerFight->enabled());
    EXPECT_TRUE(w.enemyFight->enabled());
    at(6.8);
    EXPECT_NEAR(glm::distance(c.EnemyToBot->transform().position(), c.EnemyMove), 0, 1e-3f);
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(FinalBatteries, ALevelWithoutACarKeepsTheThingsAsAmmunition) {
    FinaleWorld w(0); // no sockets, no door: a boss level
    w.collector->BatteryDoor.Reset();
    w.Gathered(3);
    const double start = w.world.time.unscaledTime;
    game_events::FinalBatteriesDue.Raise();
    w.RunUntil(start, 7, [] {});
    EXPECT_EQ(w.collector->LastBattriesCount, 3);
    EXPECT_EQ(w.collector->CollectedItems.size(), 3u);
    EXPECT_FALSE(w.round->FightCanvas->activeSelf());
    EXPECT_TRUE(w.playerFight->enabledAt.empty());
    EXPECT_EQ(w.world.faultCount(), 0);
}

// The finish line reaches the registered collector as a direct call would, enabled or not; only the
// registered one answers.
TEST(FinalBatteries, TheRegisteredCollectorAnswersAlsoWhileDisabled) {
    FinaleWorld w;
    w.Gathered(2);
    w.collector->SetEnabled(false);
    game_events::FinalBatteriesDue.Raise();
    EXPECT_EQ(w.collector->LastBattriesCount, 2);
    w.RunUntil(w.world.time.unscaledTime, 1, [] {});
    EXPECT_EQ(w.collector->i, 3);
    EXPECT_TRUE(w.collector->CollectedItems.empty());
}

TEST(FinalBatteries, OnlyTheRegisteredCollectorAnswers) {
    FinaleWorld w;
    w.Gathered(2);
    Collector& later = w.Object("LaterCollector").AddComponent<Collector>(); // now the registered one
    game_events::FinalBatteriesDue.Raise();
    w.RunUntil(w.world.time.unscaledTime, 1, [] {});
    EXPECT_EQ(w.collector->CollectedItems.size(), 2u);
    EXPECT_EQ(w.collector->i, 0);
    EXPECT_EQ(later.i, 1); // its single step found no car to open
}

} // namespace
} // namespace sinkhole::test
