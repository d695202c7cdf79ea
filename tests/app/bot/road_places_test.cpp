// Where the autopilot places things on the road: a projection onto the track, kept while a thing
// stands still.
#include <gtest/gtest.h>

#include "app/bot/road_places.h"
#include "platform/track/track.h"
#include "platform/track/track_scenes.h"
#include "support/test_world.h"

namespace sinkhole {
namespace {

using app::RoadPlaces;

TEST(RoadPlaces, PlacesBesideABendFromARoughGuessAndKeepsThePlaceUntilTheThingMoves) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, test::SerpentinePoints(10, 6, 5, 8));
    const TrackFrame at = track.Frame(23.7f);
    const Vec3 thing = at.position + at.right * 1.5f;
    RoadPlaces places;
    places.Use(track);
    const RoadPlaces::Place first = places.At(thing, 25.7f);
    EXPECT_NEAR(first.distance, 23.7f, 1e-3f);
    EXPECT_NEAR(first.side, 1.5f, 1e-3f);

    const RoadPlaces::Place again = places.At(thing, 22.9f);
    EXPECT_EQ(again.distance, first.distance) << "the place of a thing standing still is kept";
    EXPECT_EQ(again.side, first.side);
    EXPECT_EQ(places.placed(), 1u);
    EXPECT_EQ(places.kept(), 1u);

    const RoadPlaces::Place moved = places.At(thing + at.right * 0.25f, 23.7f);
    EXPECT_NEAR(moved.side, 1.75f, 1e-3f);
    EXPECT_EQ(places.placed(), 2u);

    track.SetPoints(test::SerpentinePoints(10, 6, 2, 8)); // a rebuilt track forgets every place
    places.Use(track);
    places.At(thing, 23.7f);
    EXPECT_EQ(places.placed(), 3u);
}

TEST(RoadPlaces, OnAWindingRoadAThingIsPlacedBesideTheStretchNearTheGuess) {
    // Up one leg along +z, round a bend and back down a leg 6 units to the right: a thing between
    // the straight middles of the legs is 2 units right of the first and 4 units right of the second
    // (which faces the other way), 15 units from either end.
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, {{0, 0, -10},
                                             {0, 0, 0},
                                             {0, 0, 10},
                                             {0, 0, 20},
                                             {3, 0, 26},
                                             {6, 0, 20},
                                             {6, 0, 10},
                                             {6, 0, 0},
                                             {6, 0, -10}});
    const Vec3 thing{2, 0, 5};
    RoadPlaces places;
    places.Use(track);
    const RoadPlaces::Place up = places.At(thing, 17);
    EXPECT_NEAR(up.distance, 15, 1e-3f);
    EXPECT_NEAR(up.side, 2, 1e-3f);
    // Seen again from the second leg, where the runner's guess lies far from the first place.
    const RoadPlaces::Place down = places.At(thing, track.length() - 17);
    EXPECT_NEAR(down.distance, track.length() - 15, 1e-3f);
    EXPECT_NEAR(down.side, 4, 1e-3f);
    EXPECT_EQ(places.placed(), 2u);
}

} // namespace
} // namespace sinkhole
