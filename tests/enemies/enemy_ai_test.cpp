// The crowd enemy: standing and sitting set-up, the fall into the hole, flee, flying mode, boss hit
// and leaving at the finish line.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/enemy_ai.h"
#include "flow/finish_line.h"
#include "pickups/leaf_fixture.h"
#include "platform/render/renderer.h"

using sinkhole::BoxCollider;
using sinkhole::Collider;
using sinkhole::Color;
using sinkhole::GameObject;
using sinkhole::MeshRenderer;
using sinkhole::Ref;
using sinkhole::Rigidbody;
using sinkhole::Vec3;
using Enemy = sinkhole::EnemyAI;

namespace {
// The two colours a test expects: white for an enemy that keeps the scene material's colour, red
// for one that has died.
const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};

// Compares red, green and blue within 1e-4 and leaves alpha out, so a change of transparency alone
// does not fail a test. `what` names the check in the failure text.
void ExpectColor(Color actual, Color expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
}
} // namespace

// Named after the suite; the component is `Enemy` in this file.
class EnemyAI : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so enemies and tweens do not carry over. The
    // two pointers below refer to objects in this world and are filled in by SetUp.
    sinkhole::test::LeafWorld t;
    sinkhole::PlayerMovement* player = nullptr;
    BoxCollider* ground = nullptr;

    // The player stands away from the scene's origin, so a body pulled to the player ends at (5,
    // 0, 10) and cannot be mistaken for one pulled to (0, 0, 0).
    void SetUp() override {
        player = &t.Player({5, 0, 10});
        ground = &t.Ground();
    }
    // Sets the fields before any frame has run; tests run frames before they read what the enemy's
    // set-up produced. With moveDuration at 0.5, a RunFor(0.6) outlasts the whole fall.
    Enemy& Make(Vec3 pos, bool sitting = false) {
        Enemy& e = t.Enemy("Enemy", pos);
        e.Sitting = sitting;
        e.moveDuration = 0.5f;
        e.force = 1;
        e.FreeFallTorque = {5, 5, 5};
        return e;
    }
    // Calls the method by name through the type registry, with no arguments, so the name must stay
    // registered under exactly this spelling.
    static void SetChaos(Enemy& e) { sinkhole::TypeOf<Enemy>().FindMethod("SetChaos")->invoke(e, {}); }
    static MeshRenderer& RendererOf(Enemy& e) { return *e.gameObject().GetComponent<MeshRenderer>(); }
    // True only if every box collider on the enemy and its children ignores the ground.
    bool IgnoresGround(Enemy& e) {
        bool all = true;
        for (BoxCollider* c : e.gameObject().GetComponentsInChildren<BoxCollider>())
            all = all && t.physics->IsIgnoringCollision(*ground, *c);
        return all;
    }
    // Not the negation of IgnoresGround: a single ignored collider is enough for false. If three
    // of four colliders ignored the ground, both helpers would return false, so a half-done switch
    // fails either expectation.
    bool TouchesGround(Enemy& e) {
        for (BoxCollider* c : e.gameObject().GetComponentsInChildren<BoxCollider>())
            if (t.physics->IsIgnoringCollision(*ground, *c)) return false;
        return true;
    }
    // True only if every bone is kinematic. An expectation of false is therefore met as soon as
    // one bone is dynamic.
    static bool BonesKinematic(Enemy& e) {
        bool all = true;
        for (const Ref<Rigidbody>& b : e.RigRigidbodies)
            all = all && b->isKinematic();
        return all;
    }
};

TEST_F(EnemyAI, StandingEnemyStandsAtGroundOffsetAndSittingOneKeepsItsSceneHeight) {
    Enemy& standing = Make({1, 3, 2});
    Enemy& sitting = Make({-1, 0.7f, 2}, /*sitting=*/true);
    t.Frames(2);
    EXPECT_EQ(standing.StartPos, Vec3(1, 0.04f, 2));
    EXPECT_EQ(standing.transform().position(), Vec3(1, 0.04f, 2));
    EXPECT_EQ(standing.m_animator->currentStateName(), "Idle");
    EXPECT_EQ(sitting.StartPos, Vec3(-1, 0.7f, 2));
    EXPECT_EQ(sitting.m_animator->currentStateName(), "Sitting");
    ASSERT_EQ(standing.m_materials.size(), 1u);
    EXPECT_NE(standing.m_materials[0], RendererOf(standing).sharedMaterial(0))
        << "own copies, not the shared one";

    // Later collision switches put the sitting enemy back at its own height, not at GroundOffset.
    sitting.transform().SetPosition({-1, 4, 2});
    // The enemy was lifted to y = 4 first, so the return is visible: 0.7 is its own StartPos
    // height, while the ground offset would give 0.04.
    sitting.SetCollision(true);
    EXPECT_FLOAT_EQ(sitting.transform().position().y, 0.7f);
}

TEST_F(EnemyAI, DeadEnemyGoesLimpTurnsRedAloneAndIsPulledToThePlayersOrigin) {
    Enemy& dying = Make({0, 0, 0});
    Enemy& bystander = Make({-4, 0, 0}); // shares the scene material
    t.Frames(2);
    ASSERT_EQ(dying.Player.get(), &player->transform());

    dying.Dead(ground);
    EXPECT_TRUE(dying.IsDead);
    EXPECT_EQ(dying.transform().parent(), &player->transform());
    // With the player at x = 5, a world x of 0 means a local x of -5. Keeping the local position
    // instead would have moved the enemy to x = 5 at once.
    EXPECT_NEAR(dying.transform().position().x, 0, 1e-4f) << "re-parented keeping its world position";
    EXPECT_FALSE(dying.m_animator->enabled());
    EXPECT_FALSE(BonesKinematic(dying));
    EXPECT_TRUE(IgnoresGround(dying));

    t.Frames(2);
    // The torque is random, so no bone is checked for a particular spin; only the sum of all
    // angular speeds has to be above zero.
    float spin = 0;
    for (const Ref<Rigidbody>& b : dying.RigRigidbodies)
        spin += glm::length(b->angularVelocity());
    EXPECT_GT(spin, 0) << "the fall starts with a random torque on the bones";

    t.RunFor(0.6);
    // The 0.5 s pull has ended by now. A local position of zero under the player means the enemy
    // has arrived at the player's own position.
    EXPECT_LT(glm::length(dying.transform().localPosition()), 1e-4f);
    ExpectColor(RendererOf(dying).GetColor(), kRed, "the dead enemy takes its death colour");
    ExpectColor(RendererOf(bystander).GetColor(), kWhite, "enemies sharing the material keep theirs");
    ExpectColor(RendererOf(dying).sharedMaterial(0)->color, kWhite, "the shared material is untouched");
}

TEST_F(EnemyAI, SecondDeadOnlyReplacesTheStoredGroundCollider) {
    Enemy& e = Make({0, 0, 0});
    BoxCollider& other = t.Box("OtherGround", {0, -5, 0}, false).AddComponent<BoxCollider>();
    t.Frames(2);
    e.Dead(ground);
    t.Frames(1);
    // Counted after the first death has started its tweens, so any tween added by the second call
    // would raise the number.
    const int tweens = t.tweens->ActiveCount();
    // Detached by hand, so that a second re-parenting to the player would show up in the last
    // check.
    e.transform().SetParent(nullptr, true);
    e.Dead(Ref<Collider>(&other));
    EXPECT_EQ(e.GroundCollider.get(), &other);
    EXPECT_EQ(t.tweens->ActiveCount(), tweens) << "no new colour or fall tween";
    EXPECT_EQ(e.transform().parent(), nullptr) << "the parent is not set again";
}

TEST_F(EnemyAI, DeadWithoutAKnownPlayerIsPulledToTheSceneOrigin) {
    // The player is destroyed, and a frame run, before the enemy exists, so the enemy has no
    // player to find during its set-up.
    t.world.Destroy(player->gameObject());
    t.Frames(1);
    Enemy& e = Make({3, 0, 4});
    t.Frames(2);
    e.Dead(ground);
    EXPECT_EQ(e.transform().parent(), nullptr);
    t.RunFor(0.6);
    EXPECT_LT(glm::length(e.transform().position()), 1e-4f);
    EXPECT_EQ(t.ErrorLines(), 0u);
}

TEST_F(EnemyAI, FleeTurnsAwaySwaysBetweenMinusAndPlusRAndRunsForward) {
    Enemy& e = Make({0, 2, 0});
    t.Frames(2);
    // A heading of 45 degrees and a height of 3 are set so that the resets to 0 degrees and to
    // GroundOffset can be seen.
    e.transform().SetEulerAngles({0, 45, 0});
    e.transform().SetPosition({0, 3, 0});
    SetChaos(e);
    ASSERT_TRUE(e.Flee);
    // The sway starts at minus R, hence the sign change. R is random, so the later checks are
    // relative to it: with R = 20 the heading goes from -20 to 20 in 0.6 s and is back at -20
    // after 1.2 s.
    const float r = -e.ChaosRotation;
    EXPECT_GE(r, 10);
    EXPECT_LE(r, 29);
    EXPECT_EQ(r, std::floor(r)) << "a whole number of degrees";
    EXPECT_FLOAT_EQ(e.transform().position().y, e.GroundOffset);
    EXPECT_NEAR(e.transform().eulerAngles().y, 0, 1e-3f) << "heading reset before the sway";

    const int tweens = t.tweens->ActiveCount();
    SetChaos(e);
    EXPECT_EQ(t.tweens->ActiveCount(), tweens) << "a second flee does nothing";
    EXPECT_EQ(-e.ChaosRotation, r) << "the heading drawn first stays";

    t.Frames(1);
    EXPECT_EQ(e.m_animator->currentStateName(), "Run");
    // The single frame run above already belongs to the first 0.6 s leg, so its time is taken off.
    t.RunFor(0.6 - t.world.time.deltaTime);
    EXPECT_NEAR(e.ChaosRotation, r, 0.5f) << "one side to the other in 0.6 s";
    t.RunFor(0.6);
    EXPECT_NEAR(e.ChaosRotation, -r, 0.5f) << "and back, in yoyo";
    // Three more legs, five in all; an odd number of legs ends on the plus side.
    t.RunFor(1.8);
    EXPECT_NEAR(e.ChaosRotation, r, 0.5f) << "forever";

    // The run follows the swaying heading.
    const Vec3 before = e.transform().position();
    // A frame need not hold exactly one physics step, so the steps are counted. Each one should
    // move the enemy 13 * 0.02 = 0.26 units.
    const int64_t steps0 = t.physics->stats().steps;
    t.Frames(1);
    const float travelled = glm::length(e.transform().position() - before);
    EXPECT_NEAR(travelled, 13 * 0.02f * static_cast<float>(t.physics->stats().steps - steps0), 1e-3f);
}

TEST_F(EnemyAI, DeathDuringFleeStopsTheSwayAndTheRun) {
    Enemy& e = Make({0, 0, 0});
    t.Frames(2);
    SetChaos(e);
    // Halfway through a 0.6 s leg, so a sway that survived the death would change the yaw during
    // the wait below.
    t.RunFor(0.3);
    e.Dead(ground);
    EXPECT_FALSE(e.Flee);
    const float yaw = e.ChaosRotation;
    t.RunFor(0.5);
    EXPECT_EQ(e.ChaosRotation, yaw) << "the sway is killed where it is";
}

TEST_F(EnemyAI, KillTweensStopsTheFallWhereItIs) {
    Enemy& e = Make({0, 0, 0});
    t.Frames(2);
    e.Dead(ground);
    t.RunFor(0.2);
    e.KillTWeens();
    const Vec3 stopped = e.transform().localPosition();
    // The pull began at local (-5, 0, -10), about 11 units out. Being still more than 0.5 away
    // proves it was cut short, not finished.
    EXPECT_GT(glm::length(stopped), 0.5f);
    t.RunFor(0.5);
    EXPECT_EQ(e.transform().localPosition(), stopped);
    e.KillTWeens(); // no tween left: nothing happens
    EXPECT_EQ(t.ErrorLines(), 0u);
}

TEST_F(EnemyAI, FinishVolumeRemovesAWalkingEnemyButNotAFlyingOne) {
    // Both enemies are set up at z = 30, clear of the volume around z = 0, so neither can be
    // removed before the flying one is in its mode.
    Enemy& walking = Make({0, 0, 30});
    Enemy& flying = Make({3, 0, 30});
    GameObject& finish = t.Volume("Finish", {0, 1, 0}, {20, 4, 2}, "Finish");
    (void)finish;
    t.Frames(2);
    flying.Dead(ground);
    // Fly takes back what Dead did to the body: the animator runs again, the bones are kinematic
    // and the ground collides.
    flying.Fly();
    EXPECT_TRUE(flying.m_animator->enabled());
    EXPECT_TRUE(BonesKinematic(flying));
    EXPECT_TRUE(TouchesGround(flying));
    flying.transform().SetParent(nullptr, true);

    walking.transform().SetPosition({0, 0, 0});
    flying.transform().SetPosition({3, 0, 0});
    t.Frames(3);
    EXPECT_FALSE(walking.gameObject().activeSelf());
    EXPECT_TRUE(flying.gameObject().activeSelf());

    // The event, unlike the volume, also removes the flying enemy.
    sinkhole::FinishLine::OnFInishLineCrossed.Raise();
    EXPECT_FALSE(flying.gameObject().activeSelf()) << "the finish line removes every enemy";
}

TEST_F(EnemyAI, FinishLineRemovesEveryEnemyAndTheyStopHearingUntilActivated) {
    Enemy& a = Make({0, 0, 0});
    Enemy& b = Make({2, 0, 0});
    t.Frames(2);
    sinkhole::FinishLine::OnFInishLineCrossed.Raise();
    EXPECT_FALSE(a.gameObject().activeSelf());
    EXPECT_FALSE(b.gameObject().activeSelf()) << "one enemy leaving during the raise skips no other";
    // Only b is switched on again, so the second raise must remove b and leave a as it was.
    b.gameObject().SetActive(true);
    sinkhole::FinishLine::OnFInishLineCrossed.Raise();
    EXPECT_FALSE(b.gameObject().activeSelf()) << "reactivated, it hears the event again";
    EXPECT_FALSE(a.gameObject().activeSelf());
}

TEST_F(EnemyAI, BossHitAfterDeathMakesTheLimpBodyLandOnTheGroundInsteadOfFallingThrough) {
    Enemy& hit = Make({-3, 0, 0});
    Enemy& swallowed = Make({3, 0, 0});
    t.Frames(2);
    hit.Dead(ground);
    swallowed.Dead(ground);
    t.Frames(1);
    // Both enemies died in the same way; this call is the only difference between them, and
    // `swallowed` serves as the comparison.
    hit.BossHitted();
    EXPECT_TRUE(hit.BossHit);
    EXPECT_TRUE(TouchesGround(hit));
    EXPECT_FALSE(BonesKinematic(hit));
    EXPECT_FLOAT_EQ(hit.transform().position().y, hit.StartPos.y);
    t.RunFor(1.5);
    // The margin of 0.3 lets a bone's origin settle a little below the ground's surface, while a
    // body falling through is more than 5 below it after the same time.
    for (const Ref<Rigidbody>& b : hit.RigRigidbodies)
        EXPECT_GT(b->transform().position().y, -0.3f) << "the limp body lands on the ground";
    for (const Ref<Rigidbody>& b : swallowed.RigRigidbodies)
        EXPECT_LT(b->transform().position().y, -5) << "without the boss hit it falls through";
}
