/*
 * Checks that ignoring a pair of colliders lets a body fall through the ground, that the setting
 * can be undone, and that it survives disabling a collider. Tests start from settled contact,
 * change the ignored pair, run physics steps and compare heights.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace sinkhole::test {
namespace {

struct Resting {
    // Must stay the first member: the ground and the box are created from it, and members
    // initialise in declaration order.
    PhysicsWorld w;
    BoxCollider& ground = w.Ground();
    BoxCollider& box = w.Make("Box", Vec3(0, 0.5f, 0), Kind::Dynamic);
    Resting() { w.Steps(150); } // settled and asleep: ignoring must still clean the touching pair
    float y() const { return box.transform().position().y; }
};

TEST(IgnoreCollision, BodyFallsThroughAndLandsAgainOnceRestored) {
    Resting s;
    ASSERT_NEAR(s.y(), 0.5f, 0.02f);
    ASSERT_TRUE(s.box.attachedRigidbody()->IsSleeping());
    s.w.physics.IgnoreCollision(s.ground, s.box);
    // Asked with the arguments swapped, since the pair has no order.
    EXPECT_TRUE(s.w.physics.IsIgnoringCollision(s.box, s.ground));
    s.w.Steps(4);
    EXPECT_LT(s.y(), 0.4f) << "the ground still holds the body";
    s.w.physics.IgnoreCollision(s.ground, s.box, false); // restored before it is below the ground
    s.w.Steps(100);
    EXPECT_NEAR(s.y(), 0.5f, 0.05f);

    s.w.physics.IgnoreCollision(s.box, s.ground);
    s.w.Steps(60);
    EXPECT_LT(s.y(), -5.0f);
}

TEST(IgnoreCollision, KeptWhileTheCollidersAreDisabledAndEnabled) {
    Resting s;
    s.w.physics.IgnoreCollision(s.ground, s.box);
    s.box.SetEnabled(false);
    // A step passes while the collider is disabled, so the simulation runs without it before it
    // returns.
    s.w.Steps(1);
    s.box.SetEnabled(true);
    s.w.Steps(30);
    EXPECT_LT(s.y(), -1.0f);
}

TEST(IgnoreCollision, PerColliderInsideACompoundBody) {
    PhysicsWorld w;
    auto& ground = w.Ground();
    GameObject& body = w.world.CreateObject("Body");
    body.transform().SetPosition(Vec3(0, 0.5f, 0));
    body.AddComponent<Rigidbody>();
    // The parts have no rigidbody of their own and move with their parent's.
    auto& left = w.Make("Left", Vec3(-1, 0.5f, 0), Kind::Static, false, &body.transform());
    auto& right = w.Make("Right", Vec3(1, 0.5f, 0), Kind::Static, false, &body.transform());
    w.Steps(60);
    w.physics.IgnoreCollision(ground, left); // the right part still stands on the ground: it tips over
    w.Steps(60);
    EXPECT_GT(right.transform().position().y, 0.0f);
    EXPECT_LT(left.transform().position().y, right.transform().position().y - 0.5f);
    w.physics.IgnoreCollision(ground, right);
    w.Steps(60);
    EXPECT_LT(body.transform().position().y, -2.0f);
}

} // namespace
} // namespace sinkhole::test
