// The ground's announcement, the kill zone's enemy announcement and the fall-off catch volume.
#include <gtest/gtest.h>

#include "enemies/enemy_ai.h"
#include "pickups/fx_close.h"
#include "pickups/ground.h"
#include "pickups/kill_zone.h"
#include "pickups/leaf_fixture.h"
#include "pickups/map_fall_off.h"

using sinkhole::BoxCollider;
using sinkhole::Collider;
using sinkhole::Component;
using sinkhole::GameObject;
using sinkhole::Ref;
using sinkhole::Transform;
using sinkhole::Vec3;
using GroundComponent = sinkhole::Ground;
using KillZoneComponent = sinkhole::KillZone;
using FallOffComponent = sinkhole::MapFallOff;

namespace {

/// Records what the ground and the kill zone announce.
class Announcements : public Component {
public:
    // Holds the announced objects by address and in order, so a test can check both how often an
    // event fired and which object it named.
    std::vector<Collider*> grounds;
    std::vector<Transform*> enemies;
    void Ground(Collider& c) { grounds.push_back(&c); }
    void Enemy(Transform& t) { enemies.push_back(&t); }
    // The events belong to the component classes, not to one instance, so a listener hears every
    // ground and kill zone from its enabling until OnDisable takes its handlers off again.
    void OnEnable() override {
        GroundComponent::OnGroundInfo.Subscribe(this, &Announcements::Ground);
        KillZoneComponent::OnEnemyDetected.Subscribe(this, &Announcements::Enemy);
    }
    void OnDisable() override {
        GroundComponent::OnGroundInfo.Unsubscribe(this, &Announcements::Ground);
        KillZoneComponent::OnEnemyDetected.Unsubscribe(this, &Announcements::Enemy);
    }
};

} // namespace

// The suite takes the name of the component it tests, so in this file plain `Ground` is the
// fixture and the component goes by the alias `GroundComponent`.
class Ground : public ::testing::Test {
protected:
    sinkhole::test::LeafWorld t;
};

TEST_F(Ground, AnnouncesItsColliderOnceOnItsFirstFrameToListenersAlreadyEnabled) {
    // Added before the ground exists, so its handler is already subscribed when the ground
    // announces itself.
    Announcements& early = t.world.CreateObject("Early").AddComponent<Announcements>();
    BoxCollider& collider = t.Ground();
    GroundComponent& ground = collider.gameObject().AddComponent<GroundComponent>();
    ground.GroundCOllider = Ref<Collider>(&collider);
    t.Frames(1);
    Announcements& late = t.world.CreateObject("Late").AddComponent<Announcements>();
    // Five more frames show two things at once: the ground does not announce again, and the late
    // listener gets no replay.
    t.Frames(5);
    // The count is asserted, not just expected, because the next line reads element 0.
    ASSERT_EQ(early.grounds.size(), 1u);
    EXPECT_EQ(early.grounds[0], &collider);
    EXPECT_TRUE(late.grounds.empty()) << "a listener enabled after the ground's first frame never hears it";
}

// No Announcements component exists here, so the event fires with no subscriber. A clean run shows
// as zero error lines in the log.
TEST_F(Ground, WithoutListenersAnnouncesNothingAndDoesNotFail) {
    BoxCollider& collider = t.Ground();
    collider.gameObject().AddComponent<GroundComponent>().GroundCOllider = Ref<Collider>(&collider);
    collider.gameObject().AddComponent<sinkhole::FxClose>();
    t.Frames(3);
    EXPECT_EQ(t.ErrorLines(), 0u);
}

class KillZone : public ::testing::Test {
protected:
    sinkhole::test::LeafWorld t;
};

TEST_F(KillZone, AnnouncesTheEnemyAboveTheEnteringColliderAndNothingElse) {
    Announcements& heard = t.world.CreateObject("Listener").AddComponent<Announcements>();
    GameObject& zone = t.Volume("Zone", {0, 1, 0}, {4, 4, 4});
    zone.AddComponent<KillZoneComponent>();
    // Enemy and crate start about 30 units away along z, so the first two frames pass with nothing
    // in the zone and the later moves count as entering.
    sinkhole::EnemyAI& enemy = t.Enemy("Enemy", {0, 0, 30});
    GameObject& crate = t.Box("Crate", {5, 1, 30}, true, true);
    t.Frames(2);

    enemy.transform().SetPosition({0, 0, 0}); // its own collider and its bones' colliders enter
    // The crate ends up inside the zone as well. It has colliders but is no enemy, so an
    // announcement naming it would fail the loop below.
    crate.transform().SetPosition({1, 1, 0});
    t.Frames(3);
    // Without this check the loop would pass on an empty list.
    ASSERT_FALSE(heard.enemies.empty());
    // Whichever collider enters, its own or a bone's, the event must name the transform of the
    // enemy object itself.
    for (Transform* announced : heard.enemies)
        EXPECT_EQ(announced, &enemy.transform());
    EXPECT_EQ(heard.enemies.size(), 3u) << "one announcement per entering collider of the enemy";
    EXPECT_EQ(t.ErrorLines(), 0u) << "the enemies' own handler takes no action";
}

class MapFallOff : public ::testing::Test {
protected:
    sinkhole::test::LeafWorld t;
};

// Two passes through the same volume: boxes that are inside while its collider is still off must
// survive, and boxes placed there after it switches on must be caught.
TEST_F(MapFallOff, CatchesNothingForTwoSecondsOfGameTimeThenDeactivatesEnemiesAndDestroysTheRest) {
    t.world.time.timeScale = 0.5f; // the closed span follows the time scale: 4 s of real time
    GameObject& volume = t.Volume("FallOff", {0, -10, 0}, {50, 2, 50});
    FallOffComponent& fallOff = volume.AddComponent<FallOffComponent>();
    fallOff.Collu = Ref<Collider>(volume.GetComponent<BoxCollider>());
    t.Frames(1);
    ASSERT_FALSE(fallOff.Collu->enabled());

    // A Ref tests false once its object is destroyed, so it can be checked where a plain pointer
    // would dangle.
    std::vector<Ref<GameObject>> passing;
    for (const char* tag : {"Enemy", "Collectible"}) {
        // Boxes stand three units apart at the volume's own height of -10: the first at x = 0, the
        // second at x = 3.
        GameObject& o = t.Box(std::string("Early") + tag, {passing.size() * 3.0f, -10, 0}, true, true);
        o.SetTag(tag);
        passing.emplace_back(&o);
    }
    // At half speed 3.8 s of real time are 1.9 s of game time, just short of the two seconds.
    t.RunFor(3.8);
    for (const Ref<GameObject>& o : passing) {
        ASSERT_TRUE(o);
        EXPECT_TRUE(o->activeSelf()) << o->name() << " passed while the volume was closed";
        // A box still inside when the collider switches on could be caught, which would blur the
        // two halves of the test.
        o->transform().SetPosition({o->transform().position().x, 20, 0}); // leave it
    }
    // Now 4.2 s of real time have passed, which is 2.1 s of game time, so the volume must be open.
    t.RunFor(0.4);
    ASSERT_TRUE(fallOff.Collu->enabled());

    // One row for each tag tried. Of these only the enemy is kept and deactivated; the player is
    // destroyed like an item.
    struct Faller {
        const char* name;
        const char* tag;
        bool deactivated; // else destroyed
    };
    const Faller late[] = {{"Enemy", "Enemy", true},
                           {"Item", "Collectible", false},
                           {"Bomb", "Bomb", false},
                           {"Player", "Player", false}};
    std::vector<Ref<GameObject>> caught;
    for (const Faller& f : late) {
        GameObject& o = t.Box(f.name, {caught.size() * 3.0f, -10, 0}, true, true);
        o.SetTag(f.tag);
        caught.emplace_back(&o);
    }
    t.Frames(3);
    // `caught` was filled in the order of `late`, so one index serves both.
    for (size_t i = 0; i < caught.size(); ++i) {
        SCOPED_TRACE(late[i].name);
        if (late[i].deactivated) {
            ASSERT_TRUE(caught[i]) << "an enemy stays in the scene";
            EXPECT_FALSE(caught[i]->activeSelf());
        } else {
            EXPECT_FALSE(caught[i]) << "anything else is destroyed";
        }
    }
}
