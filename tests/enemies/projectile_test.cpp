// Projectiles: the launch from the collector's shoot point and the filtering of the boss's hit
// announcements. (The hit itself, which takes health from the boss, is tested with the boss.)
#include <gtest/gtest.h>

#include "enemies/boss_ai.h"
#include "enemies/enemy_ai.h"
#include "enemies/projectile.h"
#include "pickups/ground.h"
#include "pickups/leaf_fixture.h"

using sinkhole::BoxCollider;
using sinkhole::Collider;
using sinkhole::GameObject;
using sinkhole::Ref;
using sinkhole::Rigidbody;
using sinkhole::Transform;
using sinkhole::Vec3;
using Shot = sinkhole::Projectile;

// Named after the suite; the component is `Shot` in this file.
class Projectile : public ::testing::Test {
protected:
    sinkhole::test::LeafWorld t;
    BoxCollider* ground = nullptr;
    Transform* shootPoint = nullptr;
    Transform* collector = nullptr;

    // The ground object gets a Ground component that knows its collider; shots receive that
    // collider from its announcement once a frame has run. The shoot point and the collector lie
    // apart on every axis, so a launch visibly moves the item.
    void SetUp() override {
        ground = &t.Ground();
        ground->gameObject().AddComponent<sinkhole::Ground>().GroundCOllider = Ref<Collider>(ground);
        shootPoint = &t.world.CreateObject("ShootPoint").transform();
        shootPoint->SetPosition({0, 5, -3});
        collector = &t.world.CreateObject("Collector").transform();
        collector->SetPosition({7, -4, 0});
    }
    /// A gathered item waiting hidden below the collector.
    Shot& Item(Vec3 force, Vec3 torque) {
        // The item hangs under the collector and is turned by 30 degrees, so that a launch which
        // reset the parent or the rotation could be told from one that keeps the rotation. RB and
        // _collider are assigned by hand.
        GameObject& o = t.Box("Item", {7, -4, 0}, true, false);
        o.SetTag("Collectible");
        o.transform().SetParent(collector, true);
        o.transform().SetEulerAngles({0, 30, 0});
        Shot& s = o.AddComponent<Shot>();
        s.RB = Ref<Rigidbody>(o.GetComponent<Rigidbody>());
        s._collider = Ref<Collider>(o.GetComponent<BoxCollider>());
        s.Force = force;
        s.FreeFallTorque = torque;
        return s;
    }
};

TEST_F(Projectile, ItemLeavesTheShootPointWithTheSameImpulseEveryTimeAndOnlyARandomSpin) {
    Shot& spinning = Item({0, 4, 8}, {3, 3, 3});
    Shot& straight = Item({0, 4, 8}, {0, 0, 0});
    // This frame has to come before the items are hidden: they pick up the ground collider while
    // active, and Launch needs it to switch that collision off.
    t.Frames(1); // the ground announces itself
    ASSERT_EQ(spinning.GroundCOllider.get(), ground);
    spinning.gameObject().SetActive(false);
    straight.gameObject().SetActive(false);

    for (Shot* s : {&spinning, &straight}) {
        // The world rotation is recorded before Launch, because Launch also takes the item out of
        // its parent.
        const sinkhole::Quat rotation = s->transform().rotation();
        s->Launch(*shootPoint);
        EXPECT_EQ(s->transform().parent(), nullptr) << "a root of the scene from now on";
        EXPECT_EQ(s->transform().position(), shootPoint->position());
        EXPECT_EQ(s->transform().rotation(), rotation) << "the rotation is kept";
        EXPECT_TRUE(s->gameObject().activeSelf());
        // No frame runs between the launch and this check, so gravity has not changed the velocity
        // yet: (0, 4, 8) divided by mass 1 is (0, 4, 8).
        EXPECT_EQ(s->RB->velocity(), Vec3(0, 4, 8)) << "impulse of Force on a body of mass 1";
        EXPECT_TRUE(t.physics->IsIgnoringCollision(*ground, *s->_collider)) << "it passes through the ground";
    }
    // The spin is random within FreeFallTorque, so only its presence is checked; a bound of zero
    // leaves no range and gives exactly zero.
    EXPECT_GT(glm::length(spinning.RB->angularVelocity()), 0);
    EXPECT_EQ(straight.RB->angularVelocity(), Vec3(0)) << "no spin with a zero bound";
}

TEST_F(Projectile, EnemyProjectileIsOnlyPutAtTheShootPointAndFalls) {
    sinkhole::EnemyAI& enemy = t.Enemy("Enemy", {7, -4, 0});
    Shot& s = enemy.gameObject().AddComponent<Shot>();
    s.Enemy = true;
    s._enemyAI = Ref<sinkhole::EnemyAI>(&enemy);
    s._collider = Ref<Collider>(enemy.gameObject().GetComponent<BoxCollider>());
    // A large force on purpose: if Launch applied it to an enemy, the bones' velocities would
    // clearly differ from zero.
    s.Force = {0, 50, 50};
    t.Frames(2);
    // Dead comes before the deactivation, so the enemy is launched as a limp body, as after being
    // swallowed.
    enemy.Dead(ground);
    enemy.gameObject().SetActive(false); // taken in by the collector

    s.Launch(*shootPoint);
    EXPECT_TRUE(enemy.gameObject().activeSelf());
    EXPECT_EQ(enemy.transform().position(), shootPoint->position());
    for (const Ref<Rigidbody>& bone : enemy.RigRigidbodies)
        EXPECT_EQ(bone->velocity(), Vec3(0)) << "no impulse";
}

TEST_F(Projectile, LaunchWithoutAGroundColliderSkipsOnlyTheGroundStep) {
    // Disabled before the first frame, so the ground does not announce itself and the shot never
    // learns its collider. The assertion below confirms this before the launch.
    ground->gameObject().GetComponent<sinkhole::Ground>()->SetEnabled(false);
    Shot& s = Item({0, 0, 5}, {0, 0, 0});
    t.Frames(2);
    ASSERT_FALSE(s.GroundCOllider);
    s.gameObject().SetActive(false);
    s.Launch(*shootPoint);
    // The impulse is still applied in full, (0, 0, 5) on mass 1, which shows that Launch carries
    // on past the ground step.
    EXPECT_EQ(s.RB->velocity(), Vec3(0, 0, 5));
    EXPECT_EQ(t.ErrorLines(), 0u);
}

TEST_F(Projectile, AnnouncementForAnotherObjectLeavesItUntouched) {
    // One shot still waits under the collector and one is in flight, so the filter is checked in
    // both states.
    Shot& waiting = Item({0, 0, 5}, {0, 0, 0});
    Shot& launched = Item({0, 0, 5}, {0, 0, 0});
    t.Frames(1);
    launched.Launch(*shootPoint);
    GameObject& stranger = t.world.CreateObject("Stranger");
    // The announcement carries the transform of the object that was hit. Neither shot owns this
    // one, so neither may set FinalHit.
    sinkhole::BossAi::OnShotHit.Raise(stranger.transform());
    EXPECT_FALSE(waiting.FinalHit);
    EXPECT_FALSE(launched.FinalHit);
    EXPECT_EQ(t.ErrorLines(), 0u) << "no boss is needed for announcements about others";
}
