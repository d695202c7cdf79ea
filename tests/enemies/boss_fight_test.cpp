// The fight's pieces around the boss: health (Damage), the projectiles' hit path, the weapon and the
// hit effect.
#include <gtest/gtest.h>

#include "enemies/boss_world.h"
#include "enemies/hit_fx.h"
#include "enemies/projectile.h"
#include "platform/ui/ui.h"

using sinkhole::BoxCollider;
using sinkhole::Collider;
using sinkhole::GameObject;
using sinkhole::Ref;
using sinkhole::Rigidbody;
using sinkhole::Transform;
using sinkhole::Vec3;
using sinkhole::test::BossParts;
using sinkhole::test::BossWorld;
using sinkhole::test::FunctionScenes;
using sinkhole::test::TestWorld;

namespace {
/// Records the death announcements.
class DeathWatch : public sinkhole::Component {
public:
    // Roots announced as dead, in order; the size shows whether a death was announced more than
    // once.
    std::vector<Transform*> dead;
    void Heard(Transform& t) { dead.push_back(&t); }
    void OnEnable() override { sinkhole::Damage::OnDead.Subscribe(this, &DeathWatch::Heard); }
    void OnDisable() override { sinkhole::Damage::OnDead.Unsubscribe(this, &DeathWatch::Heard); }
};
} // namespace

// Health at build index 3: the boss gets 100 + 20 × 3; the player's does not grow.
TEST(Damage, BossHealthGrowsWithTheBuildIndexAndSixteenHitsOfTenKillIt) {
    // With 160 health, 15 hits of 10 leave the boss 10 and the 16th kills it; the player's 100
    // lasts 9 hits and ends on the 10th.
    struct Case {
        const char* tag;
        int hits;
        bool dead;
        float left;
    };
    for (const Case c : {Case{"Boss", 15, false, 10}, Case{"Boss", 16, true, 0}, Case{"Player", 9, false, 10},
                         Case{"Player", 10, true, 0}}) {
        TestWorld t;
        FunctionScenes scenes;
        sinkhole::Damage* health = nullptr;
        DeathWatch* watch = nullptr;
        // Four identical scenes are listed only so that build index 3 exists. The builder runs
        // inside LoadNow and fills `health` and `watch`, which stay null until then.
        for (int i = 0; i < 4; ++i)
            scenes.scenes.push_back([&](sinkhole::World& w) {
                GameObject& rig = w.CreateObject("CamRig");
                rig.AddComponent<sinkhole::CameraFollow>().ChildCamera =
                    Ref<Transform>(&w.CreateObject("RigCam", &rig.transform()).transform());
                GameObject& root = w.CreateObject("Fighter");
                // The fighter sits below a separate root, so an announcement naming the fighter
                // itself would fail the root check further down.
                GameObject& fighter = w.CreateObject("Hull", &root.transform());
                fighter.SetTag(c.tag);
                health = &fighter.AddComponent<sinkhole::Damage>();
                watch = &w.CreateObject("Watch").AddComponent<DeathWatch>();
            });
        sinkhole::InstallTweens(t.world);
        t.world.SetSceneSource(&scenes);
        ASSERT_TRUE(t.world.LoadNow(3));
        t.Frames(1);
        EXPECT_FLOAT_EQ(health->MaxHealth, std::string(c.tag) == "Boss" ? 160 : 100) << c.tag;
        // No frame passes between the hits, so DamageIt has to update health and the dead flag at
        // once.
        for (int i = 0; i < c.hits; ++i)
            health->DamageIt(10);
        EXPECT_EQ(health->IsDead, c.dead) << c.tag << " after " << c.hits;
        EXPECT_FLOAT_EQ(health->currenthealth, c.left) << c.tag << " after " << c.hits;
        ASSERT_EQ(watch->dead.size(), c.dead ? 1u : 0u);
        if (c.dead) {
            EXPECT_EQ(watch->dead[0], &health->transform().root()) << "the root is named";
        }
    }
}

// The killing hit still shakes the camera and ends with the bar empty; hits on the dead change nothing.
TEST(Damage, AHitBelowZeroKillsOnceAndLaterHitsAreIgnored) {
    // The player starts with 100: the hit of 30 leaves 70 and a bar at 0.7, and the hit of 75
    // would reach -5 but is held at 0.
    BossWorld t;
    sinkhole::Damage& player = t.PlayerBody({0, 0, 0});
    GameObject& bar = t.world.CreateObject("Bar");
    sinkhole::Image& fill = bar.AddComponent<sinkhole::Image>();
    player.FillBar = Ref<sinkhole::Image>(&fill);
    DeathWatch& watch = t.world.CreateObject("Watch").AddComponent<DeathWatch>();
    t.Frames(1);
    EXPECT_FLOAT_EQ(fill.fillAmount, 1) << "the first frame leaves the bar alone";

    player.DamageIt(30);
    EXPECT_FLOAT_EQ(fill.fillAmount, 0.7f);
    t.Frames(3);
    EXPECT_NE(t.rigCam->localPosition(), Vec3(0)) << "a hurt player shakes the camera";
    // Lets the first shake die out; otherwise its remains could pass for the shake of the killing
    // hit.
    t.RunFor(1.5);
    player.DamageIt(75);
    EXPECT_TRUE(player.IsDead);
    EXPECT_FLOAT_EQ(player.currenthealth, 0);
    EXPECT_FLOAT_EQ(fill.fillAmount, 0);
    t.Frames(3);
    EXPECT_NE(t.rigCam->localPosition(), Vec3(0)) << "the killing hit shakes it too";
    // The camera must be back at rest before the hit on the dead player, because the check after
    // it expects an offset of exactly zero.
    t.RunFor(1.5);
    player.DamageIt(10);
    t.Frames(3);
    EXPECT_EQ(t.rigCam->localPosition(), Vec3(0)) << "no shake for the dead";
    EXPECT_EQ(watch.dead.size(), 1u);
    EXPECT_EQ(watch.dead[0], &player.transform().root());
}

// The hit path: whatever the projectile, one hit takes HitDamage once; only an enemy is "Boss HItted".
// An item with a second collider on a child keeps announcing its root, and still hits once.
TEST(ProjectileBossHit, EachProjectileTakesHealthOnceAndOnlyAnEnemyIsLogged) {
    // `announcements` counts OnShotHit events and `logged` counts "Boss HItted" lines. They vary
    // by case, while the health taken is one HitDamage in all three.
    struct Case {
        const char* what;
        bool enemy;
        bool childCollider;
        size_t announcements;
        size_t logged;
    };
    for (const Case c : {Case{"item", false, false, 1, 0}, Case{"enemy", true, false, 1, 1},
                         Case{"item with two colliders", false, true, 2, 0}}) {
        BossWorld t;
        BossParts boss = t.Boss({0, 0.05f, 30});
        int announced = 0;
        struct Listener : sinkhole::Component {
            int* n = nullptr;
            void Heard(Transform&) { ++*n; }
        };
        Listener& listener = t.world.CreateObject("Listener").AddComponent<Listener>();
        // AddComponent takes no arguments here, so the counter is handed over afterwards, before
        // anything can be hit.
        listener.n = &announced;
        sinkhole::BossAi::OnShotHit.Subscribe(&listener, &Listener::Heard);
        t.Frames(1);
        // Read after the first frame, so that the later comparison starts from the health the boss
        // really has in this scene.
        const float full = boss.health->currenthealth;

        sinkhole::Projectile* shot = nullptr;
        if (c.enemy) {
            // Like the item below, the enemy starts at y = -5, away from the boss's volume, so no
            // contact is counted before the launch.
            sinkhole::EnemyAI& enemy = t.Enemy("Enemy", {0, -5, 0});
            shot = &enemy.gameObject().AddComponent<sinkhole::Projectile>();
            shot->Enemy = true;
            shot->_enemyAI = Ref<sinkhole::EnemyAI>(&enemy);
        } else {
            GameObject& item = t.Box("Item", {0, -5, 0}, true, false);
            item.SetTag("Collectible");
            if (c.childCollider) {
                // The child carries the same tag and its own collider, so the boss's volume meets
                // two colliders of one projectile: two announcements, but health is taken once.
                GameObject& part = t.world.CreateObject("Part", &item.transform());
                part.SetTag("Collectible");
                part.AddComponent<BoxCollider>();
            }
            shot = &item.AddComponent<sinkhole::Projectile>();
            shot->RB = Ref<Rigidbody>(item.GetComponent<Rigidbody>());
        }
        shot->gameObject().SetActive(false); // taken in by the collector
        GameObject& shootPoint = t.world.CreateObject("ShootPoint");
        shootPoint.transform().SetPosition({0, 2.2f, 28.5f}); // inside the boss's volume
        t.Frames(1);
        // The projectile is inactive at this point, so Launch has to bring it back as well as
        // place it at the shoot point; the contact must follow within three frames.
        shot->Launch(shootPoint.transform());
        t.Frames(3);
        EXPECT_EQ(static_cast<size_t>(announced), c.announcements) << c.what;
        EXPECT_FLOAT_EQ(boss.health->currenthealth, full - shot->HitDamage) << c.what;
        EXPECT_TRUE(shot->FinalHit) << c.what;
        EXPECT_EQ(t.log->CountContaining("Boss HItted"), c.logged) << c.what;
        EXPECT_EQ(shot->gameObject().tag(), "Untagged") << c.what;
        EXPECT_EQ(t.ErrorLines(), 0u) << c.what;
        if (c.enemy) {
            EXPECT_FALSE(shot->_enemyAI->enabled()) << c.what;
        }
    }
}

// Neither item is launched: both simply start inside the volume, one unit to each side. The
// once-only rule belongs to each projectile, not to the boss, so both hits of 10 count and 20
// health is gone.
TEST(ProjectileBossHit, TwoProjectilesInTheVolumeAtOnceEachTakeTheirHit) {
    BossWorld t;
    BossParts boss = t.Boss({0, 0.05f, 30});
    t.Frames(1);
    const float full = boss.health->currenthealth;
    for (float x : {-1.0f, 1.0f}) {
        GameObject& item = t.Box("Item", {x, 2, 28.5f}, true, false);
        item.SetTag("Collectible");
        item.AddComponent<sinkhole::Projectile>();
    }
    t.Frames(2);
    EXPECT_FLOAT_EQ(boss.health->currenthealth, full - 20);
}

// Armed, the hammer takes health once from what it touches, then waits to be armed again; a volume
// without health on its way does not disarm it.
TEST(Weapon, HitsOncePerArmingAndPassesThingsWithoutHealth) {
    BossWorld t;
    sinkhole::Damage& player = t.PlayerBody({0, 0, 0});
    GameObject& hammer = t.Volume("Hammer", {0, 0.75f, 6}, {2, 1, 1});
    // The head's enabled state doubles as the armed state: it starts enabled, a hit that takes
    // health disables it, and SetCanDamage arms it again.
    BoxCollider& head = *hammer.GetComponent<BoxCollider>();
    sinkhole::Weapon& weapon = hammer.AddComponent<sinkhole::Weapon>();
    weapon._collider = Ref<Collider>(&head);
    weapon.DamageValue = 20;
    t.Volume("Crate", {0, 0.75f, 3}, {1, 1, 1});
    t.Frames(2);

    hammer.transform().SetPosition({0, 0.75f, 3}); // through the crate first
    t.Frames(2);
    EXPECT_TRUE(head.enabled()) << "still armed";
    hammer.transform().SetPosition({0, 0.75f, 0}); // into the player, and it stays there
    // A whole second of overlap must cost only one hit, 100 - 20 = 80.
    t.RunFor(1);
    EXPECT_FLOAT_EQ(player.currenthealth, 80);
    EXPECT_FALSE(head.enabled());

    // The hammer has not moved, so arming it must count as a new contact with the player already
    // inside; the second hit then leaves 60.
    weapon.SetCanDamage();
    t.RunFor(1);
    EXPECT_FLOAT_EQ(player.currenthealth, 60) << "armed again while inside: one more hit";
}

// One effect serves every hit: it jumps to the latest, starts over and sounds each time, also for an
// object whose projectile had hit before.
TEST(HITFx, TheEffectJumpsToTheLatestHitAndEveryHitSounds) {
    BossWorld t;
    sinkhole::test::EnableCounter& burst = t.Effect("Burst");
    burst.gameObject().SetActive(false);
    sinkhole::HITFx& fx = t.world.CreateObject("HitFx").AddComponent<sinkhole::HITFx>();
    fx.FX = Ref<GameObject>(&burst.gameObject());
    // Two sounds are listed, yet the first is expected for every hit.
    fx.HItSfx = {{"Hit"}, {"Other"}};
    GameObject& first = t.world.CreateObject("First");
    first.transform().SetPosition({1, 2, 3});
    GameObject& second = t.world.CreateObject("Second");
    second.transform().SetPosition({-1, 3, 5});
    t.Frames(1);
    // Setting up the effect may already have counted an enable, so the check below compares
    // against this figure.
    const int enables = burst.enables;

    // The second object comes twice in a row: a repeated hit at the same place must restart the
    // effect too. No frame runs in the loop, so the handler has to move the effect during Raise
    // itself.
    for (GameObject* hit : {&first, &second, &second}) {
        sinkhole::BossAi::OnShotHit.Raise(hit->transform());
        EXPECT_EQ(burst.transform().position(), hit->transform().position());
    }
    // The effect is still active from the hit before, so the count can rise by 3 only if it is
    // switched off and on again each time.
    EXPECT_EQ(burst.enables - enables, 3) << "restarted for every hit";
    EXPECT_TRUE(burst.gameObject().activeSelf());
    EXPECT_EQ(t.PlayedClips(), (std::vector<std::string>{"Prop/Hit", "Prop/Hit", "Prop/Hit"}));
}
