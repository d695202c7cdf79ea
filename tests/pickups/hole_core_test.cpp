// The hole's mouth: what it releases into the ground, what a bomb and a saw cost, the scale punch of
// the visible hole, and the mouth closing at the finish line.
#include <gtest/gtest.h>

#include "flow/finish_line.h"
#include "flow/hole_manager.h"
#include "hole_fixture.h"
#include "pickups/collectibles.h"
#include "pickups/collector.h"
#include "pickups/destroyer.h"
#include "pickups/ground.h"
#include "pickups/hole_core.h"
#include "platform/fx/fx.h"
#include "presentation/feedback_sounds.h"
#include "support/sound_component.h"

namespace sinkhole::test {
namespace {

struct CoreWorld : HoleWorld {
    CoreWorld() {
        scaler = &Scaler();
        runner = &Runner();
        Sound({"Collect"});

        GameObject& g = Object("Ground", "Ground");
        g.transform().SetPosition(Vec3(0, -0.5f, 0));
        ground = &Collide<BoxCollider>(g, Vec3(20, 1, 40));
        g.AddComponent<Ground>().GroundCOllider = Ref<Collider>(ground);

        GameObject& c = Object("Collector");
        c.transform().SetPosition(Vec3(0, -5, 0));
        collector = &c.AddComponent<Collector>();
        collector->_collider = Ref<Collider>(&Collide<BoxCollider>(c, Vec3(6, 2, 6), true));
        collector->ScoreText = Ref<GameObject>(&Object("CollectorScore"));
        collector->Fillbar = Ref<GameObject>(&Object("Fillbar"));
        collector->SuckFX = Ref<GameObject>(&Object("SuckFX"));
        collector->CollectSFX = {"Collect"};

        GameObject& managerObject = Object("HoleManager");
        manager = &managerObject.AddComponent<HoleManager>();
        manager->Lose_Panel = Ref<GameObject>(&Object("LosePanel"));
        manager->Lose_Panel->SetActive(false);

        hole = &Object("Hole");
        hole->transform().SetLocalScale(Vec3(2, 1, 3));
        // The mouth reaches below the ground's underside, so what drops leaves it only once through.
        GameObject& mouth = Object("Mouth");
        mouth.transform().SetPosition(Vec3(0, -0.25f, 0));
        mouth.AddComponent<Rigidbody>().SetKinematic(true); // carried by the player
        core = &mouth.AddComponent<Core>();
        core->CoreCollider = Ref<Collider>(&Collide<BoxCollider>(mouth, Vec3(2, 2.5f, 2), true));
        core->Hole = Ref<GameObject>(hole);
        core->IntoHole = Ref<ParticleEffect>(&Effect("IntoHole"));
        core->BombEffect = Ref<ParticleEffect>(&Effect("BombEffect"));
        Frames(1);
    }
    ParticleEffect& Effect(const char* name) {
        GameObject& o = Object(name);
        o.SetActive(false); // so that it wakes up with the scene's setting
        ParticleEffect& fx = o.AddComponent<ParticleEffect>();
        fx.playOnAwake = false;
        o.SetActive(true);
        return fx;
    }
    /// A free item resting on the ground at `at` that can be gathered.
    Collectibles& Item(Vec3 at) {
        GameObject& o = Object("Item", "Collectible");
        o.transform().SetPosition(at);
        o.AddComponent<Rigidbody>();
        Collectibles& c = o.AddComponent<Collectibles>();
        c.Colliders = {Ref<Collider>(&Collide<BoxCollider>(o, Vec3(0.5f)))};
        o.AddComponent<Destroyer>();
        return c;
    }
    Collider& ColliderOf(Component& c) { return *c.gameObject().GetComponent<Collider>(); }

    PlayerScaler* scaler = nullptr;
    PlayerMovement* runner = nullptr;
    BoxCollider* ground = nullptr;
    Collector* collector = nullptr;
    HoleManager* manager = nullptr;
    GameObject* hole = nullptr;
    Core* core = nullptr;
};

TEST(Core, LearnsTheGroundFromItsAnnouncement) {
    CoreWorld w;
    EXPECT_EQ(w.core->GroundCollider.get(), w.ground);
}

TEST(Core, ItemOverTheMouthFallsThroughTheGroundIntoTheCollector) {
    CoreWorld w;
    Collectibles& swallowed = w.Item(Vec3(0, 0.25f, 0));
    Collectibles& aside = w.Item(Vec3(5, 0.25f, 0));
    w.RunFor(1);

    ASSERT_EQ(w.collector->CollectedItems.size(), 1u);
    EXPECT_EQ(w.collector->CollectedItems[0].get(), &swallowed.transform());
    EXPECT_FALSE(swallowed.gameObject().activeSelf());
    EXPECT_FLOAT_EQ(w.scaler->TotalScore, 10);
    EXPECT_NEAR(aside.transform().position().y, 0.25f, 0.05f); // still resting on the ground
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(Core, ItemLeavingTheMouthCollidesWithTheGroundAgain) {
    CoreWorld w;
    Collectibles& item = w.Item(Vec3(5, 0.25f, 0));
    w.Frames(1);
    Collider& c = w.ColliderOf(item);
    w.core->OnTriggerEnter(c);
    EXPECT_TRUE(w.physics->IsIgnoringCollision(*w.ground, c));
    w.core->OnTriggerExit(c);
    EXPECT_FALSE(w.physics->IsIgnoringCollision(*w.ground, c));
    w.RunFor(0.5);
    EXPECT_NEAR(item.transform().position().y, 0.25f, 0.05f);
}

TEST(Core, EnemyDropsIntoTheHoleAndPunchesTheHoleAsItLeaves) {
    CoreWorld w;
    EnemyAI& enemy = w.Enemy("Enemy", Vec3(10, 0, 0));
    w.Frames(1);
    Collider& c = w.ColliderOf(enemy);

    w.core->OnTriggerEnter(c);
    EXPECT_TRUE(w.core->IntoHole->isPlaying());
    EXPECT_FALSE(w.core->BombEffect->isPlaying());
    EXPECT_TRUE(enemy.IsDead);
    EXPECT_EQ(enemy.GroundCollider.get(), w.ground);
    EXPECT_FALSE(w.core->canScale);

    w.core->OnTriggerExit(c);
    EXPECT_TRUE(w.core->canScale);
    // Snapped to unit scale, then x and z swing by a quarter of (2, 1, 3) and come back; y stays.
    float widest = 0, deepest = 0;
    for (int i = 0; i < 40; ++i) {
        w.Frames(1);
        const Vec3 s = w.hole->transform().localScale();
        EXPECT_FLOAT_EQ(s.y, 1);
        widest = std::max(widest, std::fabs(s.x - 1));
        deepest = std::max(deepest, std::fabs(s.z - 1));
    }
    EXPECT_GT(widest, 0.3f);
    EXPECT_LE(widest, 0.5f + 1e-4f);
    EXPECT_LE(deepest, 0.75f + 1e-4f);
    EXPECT_GT(deepest, 0.45f);
    EXPECT_EQ(w.hole->transform().localScale(), Vec3(1));
}

TEST(Core, ScalePunchWaitsForAnEnemyToLeave) {
    CoreWorld w;
    w.core->canScale = false;
    w.core->StartPunchScale(*w.hole);
    w.RunFor(0.3);
    EXPECT_EQ(w.hole->transform().localScale(), Vec3(2, 1, 3));
}

TEST(Core, BombCostsTheLastGatheredThingAndRaisesTheBombListOnce) {
    struct Case {
        int gathered;
    };
    for (const Case k : {Case{3}, Case{0}}) {
        SCOPED_TRACE(k.gathered);
        CoreWorld w;
        std::vector<Transform*> things;
        for (int i = 0; i < k.gathered; ++i) {
            things.push_back(&w.Object("Thing" + std::to_string(i)).transform());
            w.collector->CollectedItems.emplace_back(things.back());
        }
        w.scaler->TotalScore = 5;
        EnemyAI& bomb = w.Enemy("Bomb", Vec3(10, 0, 0));
        w.Frames(1);
        Collider& first = w.ColliderOf(bomb);

        w.core->OnTriggerEnter(first);
        EXPECT_TRUE(w.core->BombEffect->isPlaying());
        EXPECT_TRUE(bomb.IsDead);
        EXPECT_FALSE(first.enabled()); // left off although the fall switched the colliders on
        if (k.gathered > 0) {
            ASSERT_EQ(w.collector->CollectedItems.size(), 2u);
            EXPECT_EQ(w.collector->CollectedItems.back().get(), things[1]);
        } else {
            EXPECT_TRUE(w.collector->CollectedItems.empty());
        }
        EXPECT_FLOAT_EQ(w.scaler->TotalScore, 4); // the growth's bomb handler ran once
        EXPECT_EQ(w.scoreLabel->text, "4");
    }
}

// A swallowed bomb is built like the shipped one: its one collider on a kinematic body that is its
// whole ragdoll. Once the mouth has switched that collider off, the bomb still drops out of sight below
// the ground instead of riding along in the hole's mouth.
TEST(Core, SwallowedBombGoesDownTheHole) {
    CoreWorld w;
    EnemyAI& bomb = w.Enemy("Bomb", Vec3(0, 0, 0));
    Rigidbody& body = bomb.gameObject().AddComponent<Rigidbody>();
    body.SetKinematic(true);
    bomb.RigRigidbodies = {Ref<Rigidbody>(&body)};
    bomb.GroundOffset = 0;
    bomb.moveDuration = 0.3f;
    bomb.Player = Ref<Transform>(&w.runner->transform());
    w.Frames(1);

    w.core->OnTriggerEnter(w.ColliderOf(bomb));
    for (int i = 0; i < 60; ++i) {
        w.runner->transform().SetPosition(Vec3(0, 0, 0.2f * static_cast<float>(i)));
        w.Frames(1);
    }
    EXPECT_LT(bomb.transform().position().y, -3.0f);
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(Core, SawStopsThePlayerAtOnceAndShowsTheLosePanelThreeRealSecondsLater) {
    CoreWorld w;
    w.scaler->AddScore(25, 0);
    GameObject& saw = w.Object("Saw", "Saw");
    Collider& blade = w.Collide<BoxCollider>(saw);
    w.world.time.timeScale = 0; // a stopped game still shows the panel

    w.core->OnTriggerEnter(blade);
    EXPECT_FALSE(w.runner->sf->follow);
    EXPECT_TRUE(w.core->BombEffect->isPlaying());
    EXPECT_EQ(w.scoreLabel->text, "0");
    EXPECT_FLOAT_EQ(w.scaler->TotalScore, 25);

    w.RunFor(2.9);
    EXPECT_FALSE(w.manager->Lose_Panel->activeSelf());
    w.RunFor(0.2);
    EXPECT_TRUE(w.manager->Lose_Panel->activeSelf());
    EXPECT_EQ(w.world.faultCount(), 0);
}

// Hazards are heard from the feedback's own source, never on the sound component's channels, and a
// lost round keeps its music until the scene is left.
struct HazardWorld : CoreWorld {
    HazardWorld() {
        feedback = &MakeFeedbackSounds(world);
        music = AudioManager::Instance->AudioSources.back().get();
        music->clip = "Collect";
        music->loop = true;
        music->Play(); // the music of a running round
        Frames(1);
    }
    FeedbackSounds* feedback = nullptr;
    AudioSource* music = nullptr;
};

TEST(HazardWorld, ABombTakenThroughThePhysicsStepIsHeard) {
    // The mouth's rule switches the bomb's one collider off while the step's reports are handed out,
    // so nothing on the bomb itself would hear that contact.
    HazardWorld w;
    EnemyAI& bomb = w.Enemy("Bomb", Vec3(6, 0, 0));
    Rigidbody& body = bomb.gameObject().AddComponent<Rigidbody>();
    body.SetKinematic(true);
    bomb.RigRigidbodies = {Ref<Rigidbody>(&body)};
    bomb.GroundOffset = 0;
    bomb.Player = Ref<Transform>(&w.runner->transform());
    w.Frames(1);
    bomb.transform().SetPosition(Vec3(0, 0, 0));
    w.RunFor(0.5);
    ASSERT_TRUE(bomb.IsDead);
    EXPECT_EQ(w.Played("Hazards"), std::vector<std::string>{"Bomb"});
    EXPECT_TRUE(w.Played("Prop").empty());
    EXPECT_TRUE(w.music->isPlaying());
}

TEST(HazardWorld, ASawScreechesAndTheMusicPlaysOn) {
    HazardWorld w;
    GameObject& saw = w.Object("Saw", "Saw");
    saw.AddComponent<Rigidbody>().SetKinematic(true);
    w.Collide<BoxCollider>(saw, Vec3(0.5f));
    w.RunFor(0.3);
    EXPECT_FALSE(w.runner->sf->follow) << "the round is lost on it";
    EXPECT_EQ(w.Played("Hazards"), std::vector<std::string>{"Saw"});
    EXPECT_TRUE(w.Played("Prop").empty());
    w.RunFor(3.5);
    EXPECT_TRUE(w.manager->Lose_Panel->activeSelf());
    EXPECT_TRUE(w.music->isPlaying()) << "the music goes on until the scene is left";
    for (const std::string& sound : w.Sounds())
        EXPECT_EQ(sound.find("stop"), std::string::npos) << sound;
}

TEST(Core, OtherTagsAreIgnored) {
    CoreWorld w;
    for (const char* tag : {"Player", "Ground", "Magnet", "Untagged"}) {
        GameObject& o = w.Object(tag, tag);
        w.core->OnTriggerEnter(w.Collide<BoxCollider>(o));
        w.core->OnTriggerExit(*o.GetComponent<Collider>());
    }
    w.RunFor(0.3);
    EXPECT_FALSE(w.core->IntoHole->isPlaying());
    EXPECT_FALSE(w.core->BombEffect->isPlaying());
    EXPECT_TRUE(w.runner->sf->follow);
    EXPECT_EQ(w.hole->transform().localScale(), Vec3(2, 1, 3));
    EXPECT_EQ(w.world.faultCount(), 0);
}

TEST(Core, AfterTheFinishLineNothingReachesTheHole) {
    CoreWorld w;
    FinishLine::OnFInishLineCrossed.Raise();
    EXPECT_FALSE(w.core->CoreCollider->enabled());

    // All three right in the mouth, apart from each other.
    EnemyAI& enemy = w.Enemy("Enemy", Vec3(0.5f, 0, 0.5f));
    GameObject& saw = w.Object("Saw", "Saw");
    saw.transform().SetPosition(Vec3(0.6f, 0.5f, -0.6f));
    w.Collide<BoxCollider>(saw, Vec3(0.5f));
    Collectibles& item = w.Item(Vec3(-0.6f, 0.25f, -0.6f));
    w.RunFor(0.5);
    EXPECT_FALSE(enemy.IsDead);
    EXPECT_TRUE(w.runner->sf->follow);
    EXPECT_NEAR(item.transform().position().y, 0.25f, 0.05f);
}

} // namespace
} // namespace sinkhole::test
