/*
 * Runs followers along tracks in a small test world and checks where they stand after a known
 * number of frames. A test builds a track and a follower from the shared helpers, sets fields on
 * them, and steps time with Frames. One frame is a sixtieth of a second, so the expected distance
 * is speed times frames divided by 60, times the time scale. Positions are compared with points
 * worked out by hand or with the track's own sample at the same distance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/track/track.h"
#include "platform/track/track_scenes.h"
#include "support/test_world.h"
#include "support/expect_near.h"

using namespace sinkhole;

namespace {

using test::ExpectNear;

// Reads where an object stands during Update at the default order, as the game's components do.
class PositionReader : public Component {
public:
    Ref<Transform> target;
    std::vector<Vec3> seen;
    // Records once per frame, so seen[i] is the target's position as it was during frame i,
    // whether or not the target had moved yet.
    void Update() override { seen.push_back(target->position()); }
};
} // namespace

TEST(TrackFollower, MovesAtConstantWorldSpeedAlongACurvedTrack) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, test::SerpentinePoints(30));
    TrackFollower& f = test::MakeFollower(t.world, track, 12);
    // The first frame puts the object on the track; measuring from before it would count the jump
    // from the object's original position as a step.
    t.Frames(1);
    Vec3 previous = f.transform().position();
    const float perFrame = 12.0f / 60.0f;
    for (int i = 0; i < 240; ++i) {
        t.Frames(1);
        const Vec3 p = f.transform().position();
        // Chord against arc on these bends differs by far less than the tolerance.
        ASSERT_NEAR(glm::length(p - previous), perFrame, perFrame * 0.01f) << "frame " << i;
        previous = p;
    }
    // One frame before the loop and 240 inside it: 241 * 0.2 = 48.2 units.
    EXPECT_NEAR(f.distance, 241 * perFrame, 1e-2f);
}

TEST(TrackFollower, SpeedCountsScaledTime) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, {{0, 0, 0}, {0, 0, 100}});
    TrackFollower& f = test::MakeFollower(t.world, track, 6);
    t.world.time.timeScale = 0.5f;
    t.Frames(60);
    // 60 frames are one second of real time, half a second at scale 0.5, and 6 * 0.5 = 3 units.
    EXPECT_NEAR(f.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(f.transform().position().z, 3.0f, 1e-3f);
}

TEST(TrackFollower, PlacesAtTheOffsetAlongRightAndUpFacingAlongTheTrack) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, test::SerpentinePoints(10));
    // Speed 0 keeps the distance at the value set below while the frame still places the object.
    TrackFollower& f = test::MakeFollower(t.world, track, 0);
    f.distance = 31.5f; // on a bend
    f.motionOffset = {1.5f, 0.75f};
    t.Frames(1);
    const TrackSample s = track.Sample(31.5f);
    // On a straight stretch along z the right and up axes would match the world's, and a follower
    // that ignored the track's frame could pass.
    ASSERT_GT(std::fabs(s.forward.x), 0.1f) << "the sample point should be on a bend";
    ExpectNear(f.transform().position(), s.position + 1.5f * s.right + 0.75f * s.up, 1e-4f);
    ExpectNear(f.transform().forward(), s.forward, 1e-4f);
    ExpectNear(f.transform().up(), s.up, 1e-4f);

    f.applyRotation = false;
    f.transform().SetRotation(Quat(1, 0, 0, 0));
    // SetDistance places the object at once, without a frame. The road bends here, so a forward
    // still equal to kForward shows that the rotation was left alone.
    f.SetDistance(10);
    ExpectNear(f.transform().forward(), kForward, 1e-6f);
}

TEST(TrackFollower, StopsAtTheEndAndReportsItOnce) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, {{0, 0, 0}, {0, 0, 5}, {3, 0, 10}});
    TrackFollower& f = test::MakeFollower(t.world, track, 10);
    int reached = 0;
    f.onEndReached.push_back([&](TrackFollower&) { ++reached; });
    // The straight lines between the points measure about 10.8 units and two seconds at speed 10
    // allow 20, so many frames pass at the end while the callback may run only once.
    t.Frames(120);
    EXPECT_TRUE(f.atEnd());
    EXPECT_TRUE(f.follow) << "the flag stays as the scene or the game left it";
    EXPECT_FLOAT_EQ(f.distance, track.length());
    EXPECT_FLOAT_EQ(f.percent(), 1);
    ExpectNear(f.transform().position(), {3, 0, 10}, 1e-3f);
    EXPECT_EQ(reached, 1);

    f.SetDistance(1); // sent back, it may reach the end again
    t.Frames(60);
    EXPECT_EQ(reached, 2);
}

TEST(TrackFollower, WithFollowOffStandsStillButStillAppliesItsOffset) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, {{0, 0, 0}, {0, 0, 100}});
    TrackFollower& f = test::MakeFollower(t.world, track, 10);
    f.follow = false;
    f.distance = 4;
    // Ten frames at speed 10 would add 1.67 units if follow were on; the object must stay at the
    // distance set by hand.
    t.Frames(10);
    ExpectNear(f.transform().position(), {0, 0, 4}, 1e-5f);

    // Steering while stopped (after a saw) moves the runner sideways on the spot.
    f.motionOffset.x = -2;
    t.Frames(1);
    ExpectNear(f.transform().position(), {-2, 0, 4}, 1e-5f);

    // Nothing changed: the follower leaves its object to other movers (a finale's tween).
    f.transform().SetPosition({7, 7, 7});
    t.Frames(5);
    // A tolerance of 0: the follower must not write the position at all while neither its distance
    // nor its offset changes.
    ExpectNear(f.transform().position(), {7, 7, 7}, 0);

    f.follow = true; // switched on again, it carries on from where it stood
    // Six frames at speed 10 add one unit, from 4 to 5. The offset of -2 applies again and
    // replaces the position set from outside.
    t.Frames(6);
    EXPECT_NEAR(f.distance, 5, 1e-4f);
    ExpectNear(f.transform().position(), {-2, 0, 5}, 1e-4f);
}

TEST(TrackFollower, StartPercentClosedTracksAndAMissingTrack) {
    test::TestWorld t;
    Track& loop = test::MakeTrack(t.world, {{0, 0, 0}, {10, 0, 10}, {0, 0, 20}, {-10, 0, 10}});
    loop.closed = true;
    TrackFollower& f = test::MakeFollower(t.world, loop, 0);
    f.startPercent = 0.5f;
    // The start percent takes effect with the first frame: half the loop's length, with speed 0
    // adding nothing.
    t.Frames(1);
    EXPECT_NEAR(f.distance, loop.length() / 2, 1e-3f);

    f.followSpeed = loop.length(); // one lap a second
    // Starting at half a lap and adding a whole one gives 1.5 laps, which must wrap back to half a
    // lap and not stop at the end.
    t.Frames(60);
    EXPECT_FALSE(f.atEnd()) << "a closed track has no end";
    EXPECT_NEAR(f.distance, loop.length() / 2, 1e-2f) << "one lap brings it back to where it started";

    TrackFollower& lost = t.world.CreateObject("Lost").AddComponent<TrackFollower>();
    lost.transform().SetPosition({1, 1, 1});
    t.Frames(3);
    ExpectNear(lost.transform().position(), {1, 1, 1}, 0);
    // Three frames passed without a track, but the message may appear only once, and it does not
    // count as a fault.
    EXPECT_EQ((*t.log).CountContaining("has no track"), 1u);
    EXPECT_EQ(t.world.faultCount(), 0);
}

TEST(TrackFollower, RunsBeforeDefaultOrderComponentsInTheSameFrame) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, {{0, 0, 0}, {0, 0, 100}});
    // The reader is created first, so only the execution order can put the follower ahead of it.
    PositionReader& reader = t.world.CreateObject("Reader").AddComponent<PositionReader>();
    TrackFollower& f = test::MakeFollower(t.world, track, 6);
    reader.target = f.transform();
    t.Frames(3);
    ASSERT_EQ(reader.seen.size(), 3u);
    // At 0.1 units per frame the third frame ends at 0.3. A reader that ran before the follower
    // would still see 0.2.
    EXPECT_NEAR(reader.seen[2].z, 0.3f, 1e-4f);
    EXPECT_LT(TypeOf<TrackFollower>().order, 0);
}
