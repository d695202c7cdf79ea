// What the autopilot reads the road by: the things kept between walks of the scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_view/game_view.h"
#include "pickups/prop_rotation.h"
#include "platform/core/world.h"
#include "platform/track/track.h"

namespace sinkhole {
namespace {

using game_view::Sight;
using game_view::Thing;

// One `Sight` lasts through each test, so what it keeps from one look carries over to the next,
// while the list it fills is new each time.
class SightFixture : public ::testing::Test {
protected:
    GameObject& Item(Vec3 at) {
        GameObject& o = world.CreateObject("item");
        o.SetTag("Collectible");
        o.transform().SetPosition(at);
        return o;
    }
    std::vector<Thing> Look() {
        std::vector<Thing> out;
        sight.Look(world, runner, window, out);
        return out;
    }
    World world;
    // Declared after `world`, because members are initialised in declaration order and this one is
    // created in it.
    GameObject* runner = &world.CreateObject("runner");
    Sight sight;
    Sight::Window window{Vec3(0), Vec3(0, 0, 1), -5, 30};
};

TEST_F(SightFixture, WhatLeavesTheRoadDropsOutAtOnceWhatComesIsSeenByTheNextWalk) {
    GameObject& gone = Item({0, 0, 5});
    GameObject& hidden = Item({1, 0, 6});
    GameObject& swallowed = Item({2, 0, 7});
    Item({0, 0, 8});
    Item({0, 0, 80}); // beyond the window
    EXPECT_EQ(Look().size(), 4u);
    // The second look must neither lose nor double what the first one found.
    EXPECT_EQ(Look().size(), 4u);

    // Three of the four things leave in different ways: destroyed, deactivated, and parented to
    // the runner. Only the one at z = 8 remains.
    world.Destroy(gone);
    world.HeadlessFrame();
    hidden.SetActive(false);
    swallowed.transform().SetParent(&runner->transform());
    const std::vector<Thing> now = Look();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].position.z, 8);

    Item({0, 0, 9});
    // Counts the looks up to and including the first that shows the new thing; it is 1 if the very
    // next look does.
    int looks = 1;
    while (Look().size() == 1)
        ++looks;
    EXPECT_LE(looks, Sight::kRefreshLooks) << "a new thing waits at most for the next walk";
}

TEST_F(SightFixture, MagnetPickupsAreSeenUntilTakenAndOtherComponentsAreNot) {
    GameObject& magnet = world.CreateObject("magnet");
    magnet.transform().SetPosition({0, 0, 4});
    PropRotation& pickup = magnet.AddComponent<PropRotation>();
    world.CreateObject("plain").AddComponent<Track>(); // untagged, with a component that is no pickup
    const std::vector<Thing> seen = Look();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, Thing::Kind::MagnetPickup);

    pickup.Used = true;
    EXPECT_TRUE(Look().empty()) << "a taken pickup drops out between walks";
    // This many looks in a row are enough to include a fresh walk, by the bound the test above
    // checks.
    for (int i = 0; i < Sight::kRefreshLooks; ++i)
        EXPECT_TRUE(Look().empty()) << "and no walk finds it again";
}

// The first look finds an empty road. The item comes after it, so the second look can count on
// showing it only if the changed runner forces a walk at once.
TEST_F(SightFixture, ALoadOrAnotherRunnerWalksTheSceneAgain) {
    Look();
    Item({0, 0, 3});
    GameObject& other = world.CreateObject("other runner");
    runner = &other;
    EXPECT_EQ(Look().size(), 1u);
}

} // namespace
} // namespace sinkhole
