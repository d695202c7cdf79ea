#include <gtest/gtest.h>

#include <vector>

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

// Colliders of one kind and size share one Bullet shape: an ignore must name the ground it was set
// for, not every ground of its size.
TEST(IgnoreCollision, InsideACompoundBodyOnlyForTheGroundNamed) {
    PhysicsWorld w;
    struct Stand {
        BoxCollider* ground;
        GameObject* body;
        BoxCollider* parts[2];
    };
    std::vector<Stand> stands;
    for (float x : {-20.0f, 20.0f}) {
        Stand s;
        s.ground = &w.Make("Ground", Vec3(x, -0.5f, 0), Kind::Static);
        s.ground->SetSize(Vec3(10, 1, 10));
        s.body = &w.world.CreateObject("Body");
        s.body->transform().SetPosition(Vec3(x, 0.5f, 0));
        s.body->AddComponent<Rigidbody>();
        s.parts[0] = &w.Make("Left", Vec3(x - 1, 0.5f, 0), Kind::Static, false, &s.body->transform());
        s.parts[1] = &w.Make("Right", Vec3(x + 1, 0.5f, 0), Kind::Static, false, &s.body->transform());
        stands.push_back(s);
    }
    w.Steps(60);
    const auto ignoreAll = [&](BoxCollider& ground, const Stand& s) {
        for (BoxCollider* part : s.parts)
            w.physics.IgnoreCollision(ground, *part);
    };
    ignoreAll(*stands[1].ground, stands[0]); // each against the other's ground: both still stand
    ignoreAll(*stands[0].ground, stands[1]);
    w.Steps(60);
    for (const Stand& s : stands)
        EXPECT_NEAR(s.body->transform().position().y, 0.5f, 0.05f) << s.body->transform().position().x;
    ignoreAll(*stands[0].ground, stands[0]); // each against its own: both fall
    ignoreAll(*stands[1].ground, stands[1]);
    w.Steps(60);
    for (const Stand& s : stands)
        EXPECT_LT(s.body->transform().position().y, -2.0f) << s.body->transform().position().x;
}
} // namespace
} // namespace sinkhole::test
