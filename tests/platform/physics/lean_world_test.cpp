// Our lean dynamics world leaves out work whose outcome is never read; stepping on it must give
// what Bullet's own world gives, bit for bit: with bodies awake, asleep, and moving fast enough
// for continuous collision, which the lean world must then still do. Its listener hears every body
// the step moves, once, with the pose the step leaves it.
#include "platform/physics/lean_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/physics/raw_scene.h"

namespace sinkhole::physics {
namespace {

bool SameBits(const btTransform& a, const btTransform& b) {
    btTransformFloatData x, y;
    a.serializeFloat(x);
    b.serializeFloat(y);
    return std::memcmp(&x, &y, sizeof x) == 0;
}

struct Layout {
    const char* name;
    bool awake;
};

class PhysicsLeanWorld : public ::testing::TestWithParam<Layout> {};

// Hears the bodies a step integrates and the pose each had when it was heard.
struct HeardBodies : IntegrationListener {
    explicit HeardBodies(btDiscreteDynamicsWorld& w) : world(static_cast<LeanDynamicsWorld&>(w)) {
        world.setIntegrationListener(this);
        for (const btRigidBody* body : Bodies())
            last.push_back(body->getWorldTransform());
    }
    ~HeardBodies() override { world.setIntegrationListener(nullptr); }
    void Integrated(int index) override {
        heard.push_back(index);
        last[index] = world.getNonStaticRigidBodies()[index]->getWorldTransform();
    }
    std::vector<const btRigidBody*> Bodies() const {
        const auto& all = world.getNonStaticRigidBodies();
        return {&all[0], &all[0] + all.size()};
    }
    /// Every awake dynamic body was heard once, in the order of the world's bodies, and every body
    /// has the pose it was last heard with (also one that fell asleep in this step).
    void ExpectEachAwakeBodyOnceWithItsFinalPose() {
        const auto bodies = Bodies();
        ASSERT_EQ(bodies.size(), last.size());
        size_t next = 0;
        for (size_t i = 0; i < bodies.size(); ++i) {
            if (bodies[i]->isStaticOrKinematicObject()) continue; // moved by the scene, not the step
            ASSERT_TRUE(SameBits(last[i], bodies[i]->getWorldTransform()))
                << "body " << i << " moved unheard";
            if (!bodies[i]->isActive()) continue;
            ASSERT_LT(next, heard.size()) << "body " << i << " not heard";
            ASSERT_EQ(heard[next], static_cast<int>(i));
            ++next;
        }
        EXPECT_EQ(next, heard.size()) << "bodies heard that the step did not move";
        heard.clear();
    }
    LeanDynamicsWorld& world;
    std::vector<int> heard;
    std::vector<btTransform> last; ///< each body's pose when it was last heard
};

TEST_P(PhysicsLeanWorld, StepsTheScenarioAsBulletsOwnWorldDoes) {
    ScenarioLayout layout;
    layout.bodies = 96;
    layout.triggers = 20;
    layout.holeSpeed = 6;
    layout.awake = GetParam().awake;
    RawScenario plain(layout), lean(layout, true);
    HeardBodies listener(lean.world());
    for (int i = 0; i < 300; ++i) {
        plain.Step(i * 0.02);
        lean.Step(i * 0.02);
        ASSERT_NO_FATAL_FAILURE(listener.ExpectEachAwakeBodyOnceWithItsFinalPose()) << "step " << i;
    }
    EXPECT_GT(plain.BodiesBelow(-2), 0) << "the hole swallowed nothing";
    const auto a = plain.bodies(), b = lean.bodies();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(SameBits(a[i]->getWorldTransform(), b[i]->getWorldTransform())) << "body " << i;
        ASSERT_EQ(a[i]->getActivationState(), b[i]->getActivationState()) << "body " << i;
    }
    EXPECT_EQ(plain.enters(), lean.enters());
    EXPECT_EQ(plain.exits(), lean.exits());
}

INSTANTIATE_TEST_SUITE_P(Scenes, PhysicsLeanWorld,
                         ::testing::Values(Layout{"asleep", false}, // most bodies sleep after a second
                                           Layout{"awake", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// A ball fired at a thin wall passes through it unless continuous collision catches it.
struct Shot {
    explicit Shot(bool leanWorld) {
        if (leanWorld)
            world = std::make_unique<LeanDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        else
            world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        world->setGravity(btVector3(0, 0, 0));
        wall.setCollisionShape(&wallShape);
        wall.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 5)));
        world->addCollisionObject(&wall);
        btVector3 inertia;
        ballShape.calculateLocalInertia(1, inertia);
        ball = std::make_unique<btRigidBody>(1, nullptr, &ballShape, inertia);
        ball->setLinearVelocity(btVector3(0, 0, 400)); // 8 units per step, the wall is 0.1 thick
        ball->setCcdMotionThreshold(0.1f);
        ball->setCcdSweptSphereRadius(0.2f);
        world->addRigidBody(ball.get());
    }
    ~Shot() {
        world->removeRigidBody(ball.get());
        world->removeCollisionObject(&wall);
    }
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape wallShape{btVector3(5, 5, 0.05f)};
    btSphereShape ballShape{0.25f};
    btCollisionObject wall;
    std::unique_ptr<btRigidBody> ball;
};

TEST(PhysicsLeanWorld, KeepsContinuousCollisionForBodiesThatAskForIt) {
    Shot plain(false), lean(true);
    HeardBodies listener(*lean.world);
    for (int i = 0; i < 10; ++i) {
        plain.world->stepSimulation(0.02f, 0, 0.02f);
        lean.world->stepSimulation(0.02f, 0, 0.02f);
        ASSERT_NO_FATAL_FAILURE(listener.ExpectEachAwakeBodyOnceWithItsFinalPose()) << "step " << i;
        // Its predictive contact slows the ball in the very step it reaches the wall.
        ASSERT_EQ(plain.ball->getLinearVelocity(), lean.ball->getLinearVelocity()) << "step " << i;
        ASSERT_TRUE(SameBits(plain.ball->getWorldTransform(), lean.ball->getWorldTransform()))
            << "step " << i;
    }
    EXPECT_LT(lean.ball->getWorldTransform().getOrigin().z(), 5) << "the ball went through the wall";
}

// The lean world clears a body's forces in its integration's walk when one step is all the call
// takes; a force must still act for every step of a call with substeps, and once only.
TEST(PhysicsLeanWorld, AppliesAForceForTheStepsOfOneCallAndThenClearsIt) {
    Shot plain(false), lean(true);
    HeardBodies listener(*lean.world); // the lean integration runs for a world with a listener
    for (Shot* s : {&plain, &lean}) {
        s->ball->setCcdMotionThreshold(0); // the lean integration, not Bullet's sweeps
        s->ball->setLinearVelocity(btVector3(0, 0, 1));
    }
    const auto push = [&] {
        for (Shot* s : {&plain, &lean})
            s->ball->applyCentralForce(btVector3(3, 0, 0));
    };
    struct Call {
        bool push;
        float seconds;
        int substeps;
    };
    const Call calls[] = {
        {true, 0.02f, 0}, {false, 0.02f, 0}, {true, 0.06f, 3}, {false, 0.02f, 0}, {false, 0, 0}};
    for (size_t i = 0; i < std::size(calls); ++i) {
        if (calls[i].push) push();
        for (Shot* s : {&plain, &lean})
            s->world->stepSimulation(calls[i].seconds, calls[i].substeps, 0.02f);
        ASSERT_EQ(plain.ball->getLinearVelocity(), lean.ball->getLinearVelocity()) << "call " << i;
        ASSERT_EQ(plain.ball->getTotalForce(), lean.ball->getTotalForce()) << "call " << i;
        ASSERT_EQ(plain.ball->getActivationState(), lean.ball->getActivationState()) << "call " << i;
        ASSERT_EQ(plain.ball->getDeactivationTime(), lean.ball->getDeactivationTime()) << "call " << i;
        ASSERT_TRUE(SameBits(plain.ball->getWorldTransform(), lean.ball->getWorldTransform()))
            << "call " << i;
    }
    EXPECT_GT(lean.ball->getLinearVelocity().x(), 0) << "the force acted";
}

TEST(PhysicsLeanWorld, KeepsMotionStatesOfBodiesThatHaveThem) {
    Shot lean(true);
    btDefaultMotionState state;
    btRigidBody follower(1, &state, &lean.ballShape, btVector3(1, 1, 1));
    follower.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(20, 0, 0)));
    follower.setLinearVelocity(btVector3(0, 1, 0));
    lean.world->addRigidBody(&follower);
    lean.world->stepSimulation(0.02f, 0, 0.02f);
    btTransform seen;
    state.getWorldTransform(seen);
    EXPECT_TRUE(SameBits(seen, follower.getWorldTransform()));
    EXPECT_GT(seen.getOrigin().y(), 0);
    lean.world->removeRigidBody(&follower);
}

} // namespace
} // namespace sinkhole::physics
