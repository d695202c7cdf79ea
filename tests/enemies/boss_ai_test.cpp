// The boss through its course: hidden, dropping, landed, walking, fighting, defeated; on the shipped
// boss controller, whose clips call Chase, PlayFootSteps, EquipWeapon and ActivateWeapon.
#include <gtest/gtest.h>

#include "enemies/boss_world.h"
#include "flow/finish_line.h"

using sinkhole::Animator;
using sinkhole::Component;
using sinkhole::Ref;
using sinkhole::TypeBuilder;
using sinkhole::Vec3;
using sinkhole::test::BossParts;

namespace {
/// Counts the swings a counting controller's clip reports.
class SwingCounter : public Component {
public:
    int swings = 0;
    void Swung() { ++swings; }
    static void Reflect(TypeBuilder<SwingCounter>& t) {
        t.Name("SwingCounter").Method("Swung", &SwingCounter::Swung);
    }
};

size_t Logged(const sinkhole::test::BossWorld& t, const std::string& text) {
    return t.log->CountContaining(text);
}
} // namespace

class BossAi : public ::testing::Test {
protected:
    sinkhole::test::BossWorld t;
    BossParts boss = t.Boss({0, 20, 30});

    /// Crosses the finish line and waits until the boss has landed and walked off (the landing clip
    /// calls Chase at its end).
    void CrossAndLand() {
        sinkhole::FinishLine::OnFInishLineCrossed.Raise();
        t.RunFor(2.1);
        ASSERT_TRUE(boss.ai->IsGrounded);
    }
    /// A "Finish" volume across the walk, `ahead` units in front of the boss's volume.
    void FinishAhead(float ahead) {
        const float front = boss.ai->transform().position().z - 2.5f;
        t.Volume("Finish", {0, 1.5f, front - ahead - 0.45f}, {12, 3, 0.9f}, "Finish");
    }
};

TEST_F(BossAi, StaysHiddenAndSilentUntilTheFinishLineIsCrossed) {
    t.RunFor(3);
    EXPECT_FALSE(boss.body->activeSelf());
    EXPECT_FALSE(boss.ai->Weapon->gameObject().activeSelf());
    EXPECT_TRUE(t.PlayedClips().empty());
    EXPECT_EQ(boss.ai->transform().position(), Vec3(0, 20, 30)) << "it waits where the scene put it";

    sinkhole::FinishLine::OnFInishLineCrossed.Raise();
    EXPECT_TRUE(boss.body->activeSelf());
    EXPECT_TRUE(boss.ai->Weapon->gameObject().activeSelf());
    EXPECT_EQ(t.PlayedClips(), std::vector<std::string>{"Enemy/Jump"});
}

// The first "Ground" met (here a raised block, met about 0.3 s before the drop ends) lands the boss;
// the drop still runs to its end, straight down, and the real ground below lands nothing more.
TEST_F(BossAi, LandsOnceAtTheFirstGroundContactAndTheDropRunsToItsEnd) {
    t.Volume("Block", {0, 2.5f, 30}, {6, 1, 6}, "Ground");
    sinkhole::FinishLine::OnFInishLineCrossed.Raise();
    t.RunFor(1.8);
    ASSERT_TRUE(boss.ai->IsGrounded);
    EXPECT_GT(boss.ai->transform().position().y, 1.5f) << "well above the ground";
    EXPECT_EQ(t.Count("Enemy/Land"), 1u);
    EXPECT_EQ(boss.landFx->enables, 1);
    EXPECT_EQ(boss.animator->currentStateName(), "Land");

    t.RunFor(0.5);
    const Vec3 p = boss.ai->transform().position();
    EXPECT_NEAR(p.y, boss.ai->GroundOffset, 1e-5);
    EXPECT_EQ(Vec3(p.x, 0, p.z), Vec3(0, 0, 30));
    EXPECT_EQ(t.Count("Enemy/Land"), 1u) << "landed once";
    EXPECT_EQ(boss.landFx->enables, 1);
}

// The landing clip puts the hammer in the grip and calls Chase at its end; the walk clip steps.
TEST_F(BossAi, WalksFiftyUnitsTowardMinusZWhenItsAnimationCallsChase) {
    CrossAndLand();
    t.RunFor(1.2);
    EXPECT_EQ(boss.ai->Weapon->parent(), boss.grip) << "EquipWeapon from the landing clip";
    EXPECT_EQ(boss.ai->Weapon->localPosition(), boss.ai->Weaponpos);
    ASSERT_EQ(Logged(t, "Chasing"), 1u);
    t.RunFor(8.5);
    EXPECT_NEAR(boss.ai->transform().position().z, 30 - 50, 1e-3);
    EXPECT_GT(t.Count("Enemy/Footstep"), 8u);
}

TEST_F(BossAi, DeathDuringTheWalkStopsItWhereItStandsAndItCanNoLongerBeHit) {
    CrossAndLand();
    t.RunFor(3);
    ASSERT_TRUE(boss.ai->Walktween.IsActive());
    boss.health->DamageIt(boss.health->MaxHealth);
    const float z = boss.ai->transform().position().z;
    t.RunFor(2);
    EXPECT_FLOAT_EQ(boss.ai->transform().position().z, z);
    EXPECT_FALSE(boss.volume->enabled());
    EXPECT_EQ(boss.animator->currentStateName(), "Dead");
}

// After the death the attack loop goes on setting "Uppercut" and "Lowercut"; the dead state leaves on
// neither, so no swing is armed or heard any more.
TEST_F(BossAi, TheDeadStateIgnoresTheSwingsOfTheLoop) {
    CrossAndLand();
    FinishAhead(2);
    t.RunFor(4.5);
    ASSERT_FALSE(boss.ai->Walktween.IsActive()) << "stopped at the finish volume";
    boss.health->DamageIt(boss.health->MaxHealth);
    const size_t swings = t.Count("Enemy/Swing") + t.Count("Enemy/SwingHeavy");
    t.RunFor(12);
    EXPECT_EQ(boss.animator->currentStateName(), "Dead");
    EXPECT_EQ(t.Count("Enemy/Swing") + t.Count("Enemy/SwingHeavy"), swings);
    EXPECT_GE(t.tweens->ActiveCount(), 1) << "the loop itself still runs";
}

TEST_F(BossAi, ThePlayersDeathChangesNothingInTheBoss) {
    sinkhole::Damage& player = t.PlayerBody({0, 0, 0});
    CrossAndLand();
    t.RunFor(2);
    player.DamageIt(player.MaxHealth);
    ASSERT_TRUE(player.IsDead);
    const float z = boss.ai->transform().position().z;
    t.RunFor(0.5);
    EXPECT_LT(boss.ai->transform().position().z, z) << "still walking";
    EXPECT_TRUE(boss.volume->enabled());
    EXPECT_NE(boss.animator->currentStateName(), "Dead");
}

// With the defaults the boss swings at once on reaching the finish volume, then every 3 s from 3.25 s
// on; a second "Finish" contact starts a second loop beside the first.
TEST(BossAiAttackLoop, ASecondFinishContactStartsASecondLoop) {
    struct Case {
        const char* what;
        int finishContacts;
        int swingsIn10s;
    };
    for (const Case c : {Case{"one contact", 1, 1 + 3}, Case{"two contacts", 2, 2 * (1 + 3)}}) {
        sinkhole::test::BossWorld t;
        BossParts boss = t.Boss({0, 0.05f, 30}, "anim/swing_counter.controller.json");
        SwingCounter& counter = boss.ai->gameObject().AddComponent<SwingCounter>();
        t.Frames(1);
        for (int i = 0; i < c.finishContacts; ++i) {
            // Each contact a second apart, so that the two loops never set a trigger in one frame.
            if (i > 0) t.RunFor(1);
            t.Volume("Finish", {0, 1, 29}, {4, 2, 2}, "Finish");
        }
        t.RunFor(10); // 0.25, 3.25, 6.25 and 9.25 s after the last contact, and as many for the first
        EXPECT_EQ(counter.swings, c.swingsIn10s) << c.what;
    }
}
