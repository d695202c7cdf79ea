// Collectibles: release over the hole, ground contact switched off and back, the magnetic pull.
#include <gtest/gtest.h>

#include <cmath>

#include "pickups/collectibles.h"
#include "pickups/leaf_fixture.h"
#include "pickups/magnet.h"

using sinkhole::BoxCollider;
using sinkhole::GameObject;
using sinkhole::Rigidbody;
using sinkhole::Vec3;
using Item = sinkhole::Collectibles;

// Named after the suite; the component is `Item` in this file.
class Collectibles : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test gets its own world and no item,
    // player or magnet state carries over.
    sinkhole::test::LeafWorld t;
    // Owned by the world; the tests hand it to CollectedItem as the collider to ignore or touch
    // again.
    BoxCollider* ground = nullptr;

    void SetUp() override { ground = &t.Ground(); }
    /// A unit box at `pos` (resting on the ground at height 0.5).
    Item& MakeItem(Vec3 pos, bool collectable = true, bool kinematic = false) {
        GameObject& o = t.Box("Item", pos, true, kinematic);
        Item& c = o.AddComponent<Item>();
        c.Collectable = collectable;
        c.Colliders.emplace_back(o.GetComponent<BoxCollider>());
        return c;
    }
    static float Height(const Item& c) { return c.transform().position().y; }
    static bool Kinematic(const Item& c) { return c.gameObject().GetComponent<Rigidbody>()->isKinematic(); }
};

TEST_F(Collectibles, ItemOverTheHoleFallsThroughAndOneDrawnBackOutLandsAgain) {
    Item& falls = MakeItem({-3, 0.5f, 0});
    Item& drawnBack = MakeItem({3, 0.5f, 0});
    // Both items settle first, six units apart so that they cannot touch each other.
    t.RunFor(0.5);
    ASSERT_NEAR(Height(falls), 0.5f, 0.05f) << "a collectable item rests on the ground first";

    falls.CollectedItem(false, ground);
    drawnBack.CollectedItem(false, ground);
    t.Frames(2);                           // the second one sinks a little into the ground...
    drawnBack.CollectedItem(true, ground); // ...and leaves the mouth before it has dropped
    t.RunFor(1);

    // The ground box spans y = -1 to 0, so a unit box centred below -2 has left its underside
    // completely.
    EXPECT_LT(Height(falls), -2.0f) << "released item must drop through the ground";
    EXPECT_NEAR(Height(drawnBack), 0.5f, 0.1f) << "an item drawn back out must collide with the ground again";
}

TEST_F(Collectibles, KinematicFlagAndGroundContactPerCase) {
    // `status` is the first argument of CollectedItem: false when the item is released over the
    // hole, true when it leaves the mouth again.
    struct Case {
        const char* what;
        bool collectable;
        bool kinematicAtStart;
        bool status;
        bool kinematicAfter;
        bool ignoresGround;
    };
    const Case cases[] = {
        {"collectable item is free from its first frame and stops touching the ground", true, true, false,
         false, true},
        {"collectable item leaving the mouth touches the ground again, stays free", true, true, true, false,
         false},
        {"non-collectable kinematic item becomes free but keeps the ground", false, true, false, false,
         false},
        {"non-collectable kinematic item told true stays kinematic", false, true, true, true, false},
        {"non-collectable free item is never made kinematic", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At height 3 the item is well clear of the ground, so the case reads the flags alone and
        // not the result of a collision.
        Item& item = MakeItem({0, 3, 0}, c.collectable, c.kinematicAtStart);
        t.Frames(1); // first frame
        item.CollectedItem(c.status, ground);
        EXPECT_EQ(Kinematic(item), c.kinematicAfter);
        EXPECT_EQ(t.physics->IsIgnoringCollision(*ground, *item.gameObject().GetComponent<BoxCollider>()),
                  c.ignoresGround);
        // Every case spawns at the same spot, so the old item has to go before the next one
        // appears.
        t.world.Destroy(item.gameObject());
        t.Frames(1);
    }
}

TEST_F(Collectibles, NonCollectableItemReleasedOverTheHoleLandsOnTheGround) {
    Item& item = MakeItem({0, 2, 0}, /*collectable=*/false, /*kinematic=*/true);
    // A free body would cover the 1.5 units to its resting height in about 0.25 s at gravity 49,
    // so 0.3 s is long enough to show that it is held.
    t.RunFor(0.3);
    EXPECT_FLOAT_EQ(Height(item), 2) << "kinematic until released";
    item.CollectedItem(false, ground);
    t.RunFor(1.5);
    EXPECT_NEAR(Height(item), 0.5f, 0.1f);
}

TEST_F(Collectibles, MagnetVolumeStartsAHorizontalPullThatClosesATenthOfTheGapPerStep) {
    sinkhole::PlayerMovement& player = t.Player({10, 0, 20});
    // Kinematic and non-collectable, so gravity leaves its height alone and only the pull moves it.
    Item& item = MakeItem({0, 2, 0}, false, true);
    GameObject& volume = t.Volume("Pull", {0, 2, 0}, {3, 3, 3}, "Magnet");
    t.Frames(1);
    ASSERT_EQ(item.Player.get(), &player.transform()) << "the item learns the player from its announcement";
    // Contact is only reported by a physics step, so the wait is bounded by frames instead of
    // assuming that the first one contains a step.
    for (int i = 0; i < 10 && !item.Magnetism; ++i)
        t.Frames(1);
    ASSERT_TRUE(item.Magnetism);
    // The pull outlives the contact: Magnetism stays set with the volume gone, and the movement
    // measured below happens without it.
    volume.SetActive(false);

    const Vec3 start = item.transform().position();
    // Steps are counted because a frame need not contain exactly one. Each leaves 0.9 of the gap,
    // so ten steps from x = 0 towards 10 would leave 10 * 0.349 and end near 6.51.
    const int64_t steps0 = t.physics->stats().steps;
    t.Frames(12);
    const int pulls = static_cast<int>(t.physics->stats().steps - steps0);
    const float remaining = std::pow(0.9f, static_cast<float>(pulls));
    const Vec3 p = item.transform().position();
    EXPECT_NEAR(p.x, 10 - (10 - start.x) * remaining, 1e-3f);
    EXPECT_NEAR(p.z, 20 - (20 - start.z) * remaining, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, 2) << "the pull is horizontal only";
}

TEST_F(Collectibles, MagnetEndingStopsEveryPullAndALaterContactStartsItAgain) {
    t.Player({10, 0, 0});
    Item& a = MakeItem({0, 2, 0}, false, true);
    Item& b = MakeItem({0, 2, 5}, false, true);
    GameObject& volume = t.Volume("Pull", {0, 2, 0}, {2, 2, 2}, "Magnet");
    t.Frames(3);
    ASSERT_TRUE(a.Magnetism);
    ASSERT_FALSE(b.Magnetism) << "only contact with the magnet's volume starts the pull";
    // Switched off before the event, so that a contact cannot start the pull again while the item
    // should stand still.
    volume.SetActive(false);

    sinkhole::Magnet::OnMagnetActive.Raise(false);
    EXPECT_FALSE(a.Magnetism);
    const Vec3 stopped = a.transform().position();
    t.Frames(5);
    EXPECT_EQ(a.transform().position(), stopped);

    // The volume still spans x = -1 to 1, so `a` must have stopped short of 1.5 to touch it again.
    // One pull step takes it from 0 to 1, a second would take it to 1.9.
    volume.SetActive(true);
    t.Frames(3);
    EXPECT_TRUE(a.Magnetism) << "a later magnet pulls again";
    EXPECT_NE(a.transform().position(), stopped) << "an item that sat the steps out moves again";
}

TEST_F(Collectibles, PullWaitsForThePlayerAndOtherVolumesAreIgnored) {
    Item& item = MakeItem({0, 2, 0}, false, true);
    // Same place and size as a working magnet volume; only the tag differs.
    t.Volume("Other", {0, 2, 0}, {2, 2, 2}, "Collectible");
    t.Frames(3);
    EXPECT_FALSE(item.Magnetism);
    item.OnMagnetActive(true); // magnetised, but no player has announced itself
    t.Frames(3);
    EXPECT_EQ(item.transform().position(), Vec3(0, 2, 0));
    // Waiting without a player must also be silent, not an error logged on each step.
    EXPECT_EQ(t.ErrorLines(), 0u);
}
