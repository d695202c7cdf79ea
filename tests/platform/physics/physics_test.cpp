#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/physics/raw_scene.h"
#include "platform/physics/scenario.h"

namespace sinkhole::test {
namespace {

TEST(Physics, BodyComesToRestOnTheGroundAndSleeps) {
    PhysicsWorld w;
    w.Ground();
    auto& box = w.Make("Box", Vec3(0, 3, 0), Kind::Dynamic);
    auto& ball = w.Make<SphereCollider>("Ball", Vec3(3, 3, 0), Kind::Dynamic);
    w.Steps(250);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    EXPECT_TRUE(box.attachedRigidbody()->IsSleeping());
    EXPECT_EQ(w.physics.stats().activeBodies, 0);
}

// Writing a body's own pose back (a game's "keep it where it is") does not move it, so it sleeps on.
TEST(Physics, WritingTheSamePoseKeepsABodyAsleep) {
    PhysicsWorld w;
    w.Ground();
    auto& box = w.Make("Box", Vec3(0, 1, 0), Kind::Dynamic);
    box.transform().SetEulerAngles(Vec3(0, 30, 0));
    w.Steps(250);
    ASSERT_TRUE(box.attachedRigidbody()->IsSleeping());
    Transform& t = box.transform();
    t.SetPositionAndRotation(t.position(), t.rotation());
    w.Steps(1);
    EXPECT_TRUE(box.attachedRigidbody()->IsSleeping());
}

// Impulses act at once: the velocity reads the change right after the call.
TEST(Physics, ImpulsesChangeTheVelocityAtOnce) {
    struct Case {
        const char* what;
        float mass;
        ForceMode mode;
        Vec3 push;
        Vec3 expected;
    };
    const Case cases[] = {
        {"impulse / mass", 2.5f, ForceMode::Impulse, Vec3(5, 0, -10), Vec3(2, 0, -4)},
        {"unit mass", 1, ForceMode::Impulse, Vec3(0, 3, 0), Vec3(0, 3, 0)},
        {"velocity change ignores mass", 4, ForceMode::VelocityChange, Vec3(1, 2, 3), Vec3(1, 2, 3)},
        {"a force waits for the step", 2, ForceMode::Force, Vec3(100, 0, 0), Vec3(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld w(Vec3(0));
        auto& box = w.Make("Box", Vec3(0, 5, 0), Kind::Dynamic);
        Rigidbody& rb = *box.gameObject().GetComponent<Rigidbody>();
        rb.SetMass(c.mass);
        rb.AddForce(c.push, c.mode);
        const Vec3 v = rb.velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
    }
}

TEST(Physics, TorqueImpulseTurnsBySpinOverInertia) {
    PhysicsWorld w(Vec3(0));
    auto& ball = w.Make<SphereCollider>("Ball", Vec3(0, 5, 0), Kind::Dynamic);
    Rigidbody& rb = *ball.gameObject().GetComponent<Rigidbody>();
    rb.SetMass(2);
    w.Steps(1); // the shape is in place from the first step on
    rb.AddTorque(Vec3(0, 0.4f, 0), ForceMode::Impulse);
    // A solid ball: I = 2/5 m r² = 0.2.
    EXPECT_NEAR(rb.angularVelocity().y, 2.0f, 1e-3f);
}

TEST(Physics, KinematicBodyIgnoresImpulsesAndFollowsItsTransform) {
    PhysicsWorld w;
    auto& box = w.Make("Box", Vec3(0, 5, 0), Kind::Kinematic);
    Rigidbody& rb = *box.gameObject().GetComponent<Rigidbody>();
    rb.AddForce(Vec3(0, 100, 0), ForceMode::Impulse);
    rb.AddTorque(Vec3(0, 100, 0), ForceMode::Impulse);
    EXPECT_EQ(rb.velocity(), Vec3(0));
    EXPECT_EQ(rb.angularVelocity(), Vec3(0));
    w.Steps(20);
    EXPECT_EQ(box.transform().position(), Vec3(0, 5, 0)); // no gravity, no impulse
}

TEST(Physics, TransformWriteTeleportsAndAncestorCarriesKeepingVelocity) {
    PhysicsWorld w(Vec3(0));
    GameObject& carrier = w.world.CreateObject("Carrier");
    auto& box = w.Make("Box", Vec3(0, 5, 0), Kind::Dynamic, false, &carrier.transform());
    Rigidbody& rb = *box.gameObject().GetComponent<Rigidbody>();
    w.Steps(1);
    rb.SetVelocity(Vec3(10, 0, 0));
    w.Steps(1);
    EXPECT_NEAR(box.transform().position().x, 0.2f, 1e-4f);

    carrier.transform().SetPosition(Vec3(0, 0, 50)); // carries the body along
    w.Steps(1);
    EXPECT_NEAR(box.transform().position().z, 50, 1e-4f);
    EXPECT_NEAR(box.transform().position().x, 0.4f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 10, 1e-4f);

    box.transform().SetPosition(Vec3(-20, 1, 0)); // a direct write teleports
    w.Steps(1);
    EXPECT_NEAR(box.transform().position().x, -19.8f, 1e-4f);
    EXPECT_NEAR(box.transform().position().y, 1, 1e-4f);
}

// Bodies below a moving body keep the world pose Bullet gives them: each is written after its parent
// has moved, against the parent's new pose, also when siblings share that parent.
TEST(Physics, BodiesBelowAMovingBodyKeepTheirOwnWorldMotion) {
    PhysicsWorld w(Vec3(0));
    auto& parent = w.Make("Parent", Vec3(0, 5, 0), Kind::Dynamic);
    auto& left = w.Make<SphereCollider>("Left", Vec3(-3, 5, 0), Kind::Dynamic, false, &parent.transform());
    auto& right = w.Make<SphereCollider>("Right", Vec3(3, 5, 0), Kind::Dynamic, false, &parent.transform());
    w.Steps(1);
    parent.attachedRigidbody()->SetVelocity(Vec3(10, 0, 0));
    left.attachedRigidbody()->SetVelocity(Vec3(0, 0, 5));
    right.attachedRigidbody()->SetVelocity(Vec3(0, -5, 0));
    w.Steps(10);
    const Vec3 p = parent.transform().position(), l = left.transform().position(),
               r = right.transform().position();
    EXPECT_NEAR(p.x, 2, 1e-3f);
    EXPECT_NEAR(l.x, -3, 1e-3f);
    EXPECT_NEAR(l.z, 1, 1e-3f);
    EXPECT_NEAR(r.x, 3, 1e-3f);
    EXPECT_NEAR(r.y, 4, 1e-3f);
}

// Bodies made where destroyed ones were start from their own transforms and move on their own.
TEST(Physics, BodiesMadeAfterOthersWereDestroyedMoveOnTheirOwn) {
    PhysicsWorld w;
    w.Ground();
    std::vector<BoxCollider*> first;
    for (int i = 0; i < 3; ++i)
        first.push_back(&w.Make("First", Vec3(3.0f * i, 0.5f, 0), Kind::Dynamic));
    w.Steps(5);
    w.world.Destroy(first[0]->gameObject());
    w.world.Destroy(first[2]->gameObject());
    w.Steps(1);
    auto& low = w.Make("Low", Vec3(0, 2, 5), Kind::Dynamic);
    auto& high = w.Make("High", Vec3(6, 8, 5), Kind::Dynamic);
    high.gameObject().GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 0, -2));
    w.Steps(1);
    EXPECT_NEAR(low.transform().position().z, 5, 1e-4f);
    EXPECT_LT(high.transform().position().z, 5);
    EXPECT_GT(high.transform().position().y, low.transform().position().y + 5);
    w.Steps(250);
    EXPECT_NEAR(low.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(high.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(first[1]->transform().position().x, 3, 1e-3f);
    EXPECT_NEAR(first[1]->transform().position().y, 0.5f, 0.05f);
}

// After a step the physics writes a body's pose and leaves its transform unread; game code may then
// write it without reading it first. Every such write must still reach the body.
struct UnreadWrite {
    const char* name;
    void (*write)(Transform& box, Transform& carrier);
    void (*check)(const Transform& box, const std::vector<std::string>& volumeHeard);
};

class PhysicsUnreadWrite : public ::testing::TestWithParam<UnreadWrite> {};

TEST_P(PhysicsUnreadWrite, ReachesTheBody) {
    PhysicsWorld w(Vec3(0));
    GameObject& carrier = w.world.CreateObject("Carrier");
    carrier.transform().SetPosition(Vec3(0, 0, 50));
    auto& volume = w.Make("Volume", Vec3(3, 5, 0), Kind::Static, true);
    auto& box = w.Make("Box", Vec3(0, 5, 0), Kind::Dynamic);
    box.gameObject().GetComponent<Rigidbody>()->SetVelocity(Vec3(1, 0, 0));
    w.Steps(3); // written back three times, read by nobody
    GetParam().write(box.transform(), carrier.transform());
    w.Steps(1);
    GetParam().check(box.transform(), PhysicsWorld::Heard(volume));
}

const UnreadWrite kUnreadWrites[] = {
    {"Position", [](Transform& box, Transform&) { box.SetPosition(Vec3(-20, 1, 0)); },
     [](const Transform& box, const auto&) {
         EXPECT_NEAR(box.position().x, -19.98f, 1e-4f);
         EXPECT_NEAR(box.position().y, 1, 1e-4f);
     }},
    {"LocalPosition", [](Transform& box, Transform&) { box.SetLocalPosition(Vec3(0, 9, 0)); },
     [](const Transform& box, const auto&) { EXPECT_NEAR(box.position().y, 9, 1e-4f); }},
    {"Rotation", [](Transform& box, Transform&) { box.SetEulerAngles(Vec3(0, 90, 0)); },
     [](const Transform& box, const auto&) {
         EXPECT_NEAR(std::abs(glm::dot(box.rotation(), QuatFromEuler(Vec3(0, 90, 0)))), 1, 1e-5f);
     }},
    // Grown to 5 units the box reaches the volume 3 units away.
    {"Scale", [](Transform& box, Transform&) { box.SetLocalScale(Vec3(5)); },
     [](const Transform&, const auto& heard) { EXPECT_EQ(heard, std::vector<std::string>{"enter:Box"}); }},
    {"Parent", [](Transform& box, Transform& carrier) { box.SetParent(&carrier, false); },
     [](const Transform& box, const auto&) { EXPECT_NEAR(box.position().z, 50, 1e-4f); }},
};

INSTANTIATE_TEST_SUITE_P(Writes, PhysicsUnreadWrite, ::testing::ValuesIn(kUnreadWrites),
                         [](const auto& param) { return std::string(param.param.name); });

// The hole and its magnet grow by scaling: a collider's size follows its object's scale.
TEST(Physics, ScaleChangesTakeEffect) {
    PhysicsWorld w;
    w.Ground();
    auto& ball = w.Make<SphereCollider>("Ball", Vec3(0, 1, 0), Kind::Dynamic);
    w.Steps(60);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    ball.transform().SetLocalScale(Vec3(3));
    w.Steps(60);
    EXPECT_NEAR(ball.transform().position().y, 1.5f, 0.05f);

    auto& volume = w.Make("Volume", Vec3(0, 1, 5), Kind::Static, true);
    w.Steps(2);
    EXPECT_TRUE(PhysicsWorld::Heard(volume).empty());
    volume.transform().SetLocalScale(Vec3(1, 1, 8)); // now reaches the ball
    w.Steps(1);
    EXPECT_EQ(PhysicsWorld::Heard(volume), std::vector<std::string>{"enter:Ball"});
}

// A body's colliders follow the scale of every ancestor, however deep the body sits below them.
TEST(Physics, AncestorScaleReachesBodiesAtAnyDepth) {
    for (const int depth : {3, 80}) {
        SCOPED_TRACE(depth);
        PhysicsWorld w(Vec3(0));
        Transform* top = nullptr;
        Transform* parent = nullptr;
        for (int i = 0; i < depth; ++i) {
            parent = &w.world.CreateObject("Link", parent).transform();
            if (!top) top = parent;
        }
        w.Make("Box", Vec3(0), Kind::Kinematic, false, parent);
        auto& volume = w.Make("Volume", Vec3(0, 0, 3), Kind::Static, true);
        w.Steps(2);
        EXPECT_TRUE(PhysicsWorld::Heard(volume).empty());
        top->SetLocalScale(Vec3(1, 1, -6)); // mirrored: the box now reaches 3 units either way along z
        w.Steps(1);
        EXPECT_EQ(PhysicsWorld::Heard(volume), std::vector<std::string>{"enter:Box"});
    }
}

TEST(Physics, RigidbodyAddedLaterTakesOverTheCollider) {
    PhysicsWorld w;
    w.Ground();
    auto& box = w.Make("Box", Vec3(0, 5, 0), Kind::Static);
    w.Steps(5);
    EXPECT_EQ(box.transform().position().y, 5); // static: stays
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    Rigidbody& rb = box.gameObject().AddComponent<Rigidbody>();
    w.Steps(100);
    EXPECT_EQ(box.attachedRigidbody(), &rb);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
    rb.SetEnabled(false); // static again where it is
    w.Steps(5);
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
}

// A body added to an ancestor owns the colliders below it; one added elsewhere takes none of them.
TEST(Physics, RigidbodyAddedToAnAncestorTakesOverColliderBelowIt) {
    PhysicsWorld w;
    w.Ground();
    GameObject& parent = w.world.CreateObject("Parent");
    parent.transform().SetPosition(Vec3(0, 5, 0));
    auto& child = w.Make("Child", Vec3(0, 5, 0), Kind::Static, false, &parent.transform());
    GameObject& elsewhere = w.world.CreateObject("Elsewhere");
    elsewhere.transform().SetPosition(Vec3(4, 5, 0));
    w.Steps(2);
    elsewhere.AddComponent<Rigidbody>();
    w.Steps(2);
    EXPECT_EQ(child.attachedRigidbody(), nullptr);
    EXPECT_EQ(child.transform().position().y, 5);
    Rigidbody& rb = parent.AddComponent<Rigidbody>();
    w.Steps(100);
    EXPECT_EQ(child.attachedRigidbody(), &rb);
    EXPECT_NEAR(child.transform().position().y, 0.5f, 0.05f);
}

// With `sleepAtRestFromStart` a body placed at rest sleeps within a few steps, not after Bullet's
// delay of 2 s; one that falls first sleeps only once it has landed and stands still.
TEST(Physics, BodiesPlacedAtRestSleepAtOnceWhenAsked) {
    for (const bool settle : {true, false}) {
        SCOPED_TRACE(settle ? "on" : "off");
        TestWorld tw;
        PhysicsSettings settings;
        settings.gravity = Vec3(0, -49, 0);
        settings.sleepAtRestFromStart = settle;
        Physics& physics = InstallPhysics(tw.world, settings);
        tw.world.time.targetFrameRate = 50;
        GameObject& ground = tw.world.CreateObject("Ground");
        ground.transform().SetPosition(Vec3(0, -0.5f, 0));
        ground.AddComponent<BoxCollider>().SetSize(Vec3(40, 1, 40));
        const auto make = [&](const char* name, Vec3 at) -> Rigidbody& {
            GameObject& o = tw.world.CreateObject(name);
            o.transform().SetPosition(at);
            o.AddComponent<BoxCollider>();
            return o.AddComponent<Rigidbody>();
        };
        Rigidbody& resting = make("Resting", Vec3(0, 0.5f, 0));
        Rigidbody& falling = make("Falling", Vec3(3, 6, 0));
        tw.Frames(20);
        EXPECT_EQ(resting.IsSleeping(), settle);
        EXPECT_FALSE(falling.IsSleeping()); // still on its way down
        tw.Frames(60);
        EXPECT_EQ(falling.IsSleeping(), settle);
        EXPECT_NEAR(falling.transform().position().y, 0.5f, 0.05f);
        tw.Frames(100); // past the delay both sleep either way
        EXPECT_TRUE(resting.IsSleeping());
        EXPECT_TRUE(falling.IsSleeping());
        EXPECT_EQ(physics.stats().activeBodies, 0);
    }
}

// A body placed where it lies at rest and told so enters the simulation asleep and stays exactly
// there, costing no step, until something wakes it: here a box dropped onto it.
TEST(Physics, BodiesThatSleepFromTheStartWakeWhenHit) {
    TestWorld tw;
    Physics& physics = InstallPhysics(tw.world);
    tw.world.time.targetFrameRate = 50;
    GameObject& ground = tw.world.CreateObject("Ground");
    ground.transform().SetPosition(Vec3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().SetSize(Vec3(40, 1, 40));
    GameObject& placed = tw.world.CreateObject("Placed");
    placed.transform().SetPosition(Vec3(0, 0.5f, 0));
    placed.AddComponent<BoxCollider>();
    Rigidbody& resting = placed.AddComponent<Rigidbody>();
    resting.SleepFromStart();
    tw.Frames(10);
    EXPECT_TRUE(resting.IsSleeping());
    EXPECT_EQ(physics.stats().activeBodies, 0);
    EXPECT_EQ(placed.transform().position(), Vec3(0, 0.5f, 0));

    GameObject& dropped = tw.world.CreateObject("Dropped");
    dropped.transform().SetPosition(Vec3(0.2f, 3, 0));
    dropped.AddComponent<BoxCollider>();
    dropped.AddComponent<Rigidbody>();
    bool woken = false;
    for (int frame = 0; frame < 60 && !woken; ++frame) {
        tw.Frames(1);
        woken = !resting.IsSleeping();
    }
    EXPECT_TRUE(woken);
}

// Two runs of the same scene give the same poses, bit for bit.
TEST(Physics, TwoRunsOfTheSameSceneAgreeAfter500Steps) {
    physics::ScenarioLayout layout;
    layout.bodies = 120;
    layout.triggers = 30;
    layout.holeSpeed = 6;
    std::vector<Vec3> poses[2];
    for (auto& out : poses) {
        PhysicsWorld w;
        physics::Scenario s = physics::BuildScenario(w.world, layout);
        for (int i = 0; i < 500; ++i) {
            s.MoveHole(i * 0.02);
            w.Steps(1);
        }
        for (Rigidbody* rb : s.bodies)
            out.push_back(rb->transform().position());
        EXPECT_GT(std::count_if(out.begin(), out.end(), [](Vec3 p) { return p.y < -2; }), 0)
            << "the hole swallowed nothing";
    }
    ASSERT_EQ(poses[0].size(), poses[1].size());
    for (size_t i = 0; i < poses[0].size(); ++i)
        ASSERT_EQ(poses[0][i], poses[1][i]) << "body " << i;
}

// The benchmark compares like with like: our layer and raw Bullet swallow the same bodies and see
// the same trigger contacts.
TEST(Physics, ScenarioThroughOurLayerMatchesRawBullet) {
    physics::ScenarioLayout layout;
    layout.bodies = 64;
    layout.triggers = 40;
    layout.holeSpeed = 4;
    PhysicsWorld w;
    physics::Scenario ours = physics::BuildScenario(w.world, layout);
    physics::RawScenario raw(layout);
    for (int i = 0; i < 200; ++i) {
        ours.MoveHole(i * 0.02);
        w.Steps(1);
        raw.Step(i * 0.02);
    }
    int fallen = 0;
    for (Rigidbody* rb : ours.bodies)
        fallen += rb->transform().position().y < -2;
    EXPECT_GT(fallen, 0);
    EXPECT_EQ(fallen, raw.BodiesBelow(-2));
    EXPECT_EQ(w.physics.stats().triggerContacts, raw.touching());
}

// A body whose last solid collider is switched off while it overlaps the ground (a swallowed bomb is
// put at ground height and loses its one collider as it is let go) touches nothing and falls, alone or
// as the child of a moving kinematic body.
TEST(Physics, BodyWithoutEnabledCollidersStillFalls) {
    for (bool carried : {false, true}) {
        SCOPED_TRACE(carried ? "child of a moving kinematic body" : "a root");
        PhysicsWorld w;
        BoxCollider& ground = w.Ground();
        auto& carrier = w.Make("Carrier", Vec3(0, 0, 0), Kind::Kinematic, /*trigger=*/true);
        auto& ball = w.Make<SphereCollider>("Ball", Vec3(0, 0.5f, 0), Kind::Kinematic);
        w.Steps(2);
        Rigidbody& rb = *ball.gameObject().GetComponent<Rigidbody>();
        rb.SetKinematic(false);
        rb.AddForce(Vec3(0, -1, 0), ForceMode::Impulse);
        w.physics.IgnoreCollision(ground, ball, true);
        ball.transform().SetPosition(Vec3(0, 0, 0)); // its middle on the ground's top
        ball.SetEnabled(false);
        if (carried) ball.transform().SetParent(&carrier.transform(), true);
        for (int i = 0; i < 25; ++i) {
            carrier.transform().SetPosition(Vec3(0, 0, 0.2f * static_cast<float>(i)));
            w.Steps(1);
        }
        EXPECT_LT(ball.transform().position().y, -5.0f);
    }
}

} // namespace
} // namespace sinkhole::test
