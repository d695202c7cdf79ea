/*
 * Builds small tracks from control points and checks what they answer: length, position, direction
 * and the frame of axes at a distance along the curve. Distances are in world units, so most
 * expectations are lengths and points that can be worked out by hand. Several tests edit a track
 * between queries, because a track keeps built data and has to notice when its points, its flags
 * or its object's transform change. The last tests compare the different ways of asking for the
 * same place with each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/track/track.h"
#include "platform/track/track_scenes.h"
#include "support/expect_near.h"
#include "support/test_world.h"

using namespace sinkhole;

namespace {

using test::ExpectNear;
} // namespace

TEST(Track, PassesThroughEveryControlPointFromStartToEnd) {
    test::TestWorld t;
    const auto points = test::SerpentinePoints(12, 7, 6, 9);
    Track& track = test::MakeTrack(t.world, points);
    ExpectNear(track.Evaluate(0), points.front(), 1e-4f);
    ExpectNear(track.Evaluate(track.length()), points.back(), 1e-3f);
    // Below any distance on the track, so the first point, at distance 0, also passes the strict
    // comparison.
    float previous = -1;
    for (const Vec3& p : points) {
        // Goes from point to distance and back to a point, so both directions of the lookup have
        // to agree.
        const float d = track.NearestDistance(p);
        ExpectNear(track.Evaluate(d), p, 2e-3f);
        EXPECT_GT(d, previous) << "points must be met in order";
        previous = d;
    }
}

TEST(Track, LengthIsMeasuredInWorldUnits) {
    test::TestWorld t;
    // A straight track between unevenly spaced points, and a quarter circle of radius 20 through 9 points.
    Track& straight = test::MakeTrack(t.world, {{0, 0, 0}, {0, 0, 1}, {0, 0, 30}, {0, 0, 31}});
    // The gaps are 1, 29 and 1. Uneven spacing must not change the sum.
    EXPECT_NEAR(straight.length(), 31.0f, 1e-3f);
    std::vector<Vec3> arc;
    for (int i = 0; i <= 8; ++i) {
        const float a = static_cast<float>(i) / 8 * 1.5707963f;
        // The arc starts at the origin heading along +z and turns around the centre (20, 0, 0), in
        // eight steps of 11.25 degrees.
        arc.emplace_back(20 - 20 * std::cos(a), 0, 20 * std::sin(a));
    }
    Track& quarter = test::MakeTrack(t.world, arc);
    // A quarter circle is 20 * pi / 2 = 31.4159. Straight lines between the nine points add up to
    // only about 31.3655, just outside the tolerance, so the length must be that of the curve.
    EXPECT_NEAR(quarter.length(), 31.4159f, 0.05f);
}

TEST(Track, EqualStepsOfDistanceAreEqualStepsInSpace) {
    test::TestWorld t;
    // Points 2 and 30 units apart: a parameter-based curve would crawl through the short segments.
    Track& track = test::MakeTrack(t.world, {{0, 0, 0}, {2, 0, 2}, {2, 0, 32}, {-20, 0, 40}, {-21, 0, 42}});
    const float step = 0.25f;
    Vec3 previous = track.Evaluate(0);
    // The loop takes whole steps only; a remainder shorter than 0.25 at the end of the track is
    // not compared.
    for (float d = step; d <= track.length(); d += step) {
        const Vec3 p = track.Evaluate(d);
        EXPECT_NEAR(glm::length(p - previous), step, step * 0.002f) << "at distance " << d;
        previous = p;
    }
}

TEST(Track, FrameFollowsTheTangentWithRightEqualToUpCrossForward) {
    test::TestWorld t;
    struct Case {
        Vec3 direction;
        Vec3 right;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, "along +z the frame is the world's: identity rotation"},
        {{1, 0, 0}, {0, 0, -1}, "turned right to +x, right points to -z (left-handed)"},
        {{0, 0, -1}, {-1, 0, 0}, "backwards along -z, right is -x"},
        {{0, 1, 1}, {1, 0, 0}, "climbing: right stays horizontal, up tilts back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The direction is not always a unit vector: (0, 1, 1) gives a track about 14.1 long.
        // Distance 3 lies inside every case.
        Track& track = test::MakeTrack(t.world, {Vec3(0), c.direction * 10.0f});
        const TrackSample s = track.Sample(3);
        const Vec3 forward = glm::normalize(c.direction);
        ExpectNear(s.forward, forward, 1e-4f);
        ExpectNear(s.right, c.right, 1e-4f);
        // With forward (0, 0, 1) and right (1, 0, 0) this gives up (0, 1, 0). Swapping the
        // operands would turn it upside down.
        ExpectNear(s.up, glm::cross(forward, c.right), 1e-4f);
        // The rotation must carry the world's axes onto the track's, since an object placed with
        // it is expected to face along the road.
        ExpectNear(s.rotation * kForward, s.forward, 1e-4f);
        ExpectNear(s.rotation * kUp, s.up, 1e-4f);
    }
}

TEST(Track, PerPointUpsBankTheTrack) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
    track.ups = {{0, 1, 0}, {1, 1, 0}, {0, 1, 0}};
    // The middle point lies at distance 10 and has its own up, tilted 45 degrees to the side. It
    // is already at right angles to the track, so only its length changes.
    ExpectNear(track.Up(10), glm::normalize(Vec3(1, 1, 0)), 1e-3f);
    ExpectNear(track.Up(0), kUp, 1e-4f);
    // Ups of the wrong count fall back to the single up.
    track.ups = {{1, 0, 0}};
    // One up for three points is a mismatch, so the sideways vector must be ignored and not
    // applied to the whole track.
    ExpectNear(track.Up(10), kUp, 1e-4f);
}

TEST(Track, ClosedTrackWrapsAroundWithoutAJump) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, {{0, 0, 0}, {10, 0, 10}, {0, 0, 20}, {-10, 0, 10}});
    track.closed = true;
    const float len = track.length();
    // The four sides of the closed loop measure 56.6 as straight lines, but only 42.4 without the
    // closing one, so this guards against a loop that was left open.
    ASSERT_GT(len, 50);
    ExpectNear(track.Evaluate(len + 3), track.Evaluate(3), 1e-3f);
    ExpectNear(track.Evaluate(-3), track.Evaluate(len - 3), 1e-3f);
    // The two places are 0.01 apart along the road across the join, so a gap there would show as a
    // larger distance.
    EXPECT_LT(glm::length(track.Evaluate(len - 0.01f) - track.Evaluate(0)), 0.02f);
    ExpectNear(track.Forward(len - 0.001f), track.Forward(0), 1e-2f);
}

TEST(Track, RebuildsWhenPointsOrTheLocalFrameChange) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, {{0, 0, 0}, {0, 0, 10}});
    track.local = true;
    track.transform().SetPosition({5, 0, 0});
    ExpectNear(track.Evaluate(0), {5, 0, 0}, 1e-5f);
    // Remembered to tell a rebuild from a query: the version grows with the first and must stand
    // still for the second.
    const uint64_t v = track.version();

    track.transform().SetEulerAngles({0, 90, 0}); // the track now runs along +x
    // Turned by 90 degrees, the local point (0, 0, 10) lands 10 units along +x from the object at
    // x = 5.
    ExpectNear(track.Evaluate(10), {15, 0, 0}, 1e-4f);
    EXPECT_GT(track.version(), v);

    track.points.push_back({0, 0, 20}); // a new point is noticed by the next query
    EXPECT_NEAR(track.length(), 20, 1e-3f);
    const uint64_t settled = track.version();
    track.Evaluate(3);
    EXPECT_EQ(track.version(), settled) << "queries alone do not rebuild";

    track.points[2] = {0, 0, 30}; // moved in place: noticed on the next frame
    // The number of points is unchanged here, unlike after the push_back, so the edit is picked up
    // by the frame.
    t.Frames(1);
    EXPECT_NEAR(track.length(), 30, 1e-3f);
    track.points[2] = {0, 0, 40};
    // Makes an edit in place count at once, without waiting for a frame.
    track.MarkChanged();
    EXPECT_NEAR(track.length(), 40, 1e-3f);
}

TEST(Track, DegenerateTracksGiveSafeAnswers) {
    test::TestWorld t;
    Track& empty = test::MakeTrack(t.world, {}, "Empty");
    empty.transform().SetPosition({1, 2, 3});
    EXPECT_EQ(empty.length(), 0);
    // With no points at all, every distance answers with the object's own position.
    ExpectNear(empty.Evaluate(5), {1, 2, 3}, 0);

    Track& single = test::MakeTrack(t.world, {{4, 0, 4}, {4, 0, 4}}, "Single");
    EXPECT_EQ(single.length(), 0);
    // The two equal points count as one, which leaves no length to walk along.
    EXPECT_EQ(single.pointCount(), 1u);
    ExpectNear(single.Evaluate(2), {4, 0, 4}, 0);
    // The length is 0, so the percentage cannot come from a division; it has to be a plain 0.
    EXPECT_EQ(single.DistanceToPercent(1), 0);
    single.Sample(1);
    EXPECT_EQ((*t.log).CountContaining("has 1 distinct point"), 1u) << "warned once, not on every query";
}

TEST(Track, PercentAndNearestDistance) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, test::SerpentinePoints(8));
    const float len = track.length();
    EXPECT_NEAR(track.PercentToDistance(0.25f), 0.25f * len, 1e-4f);
    // Percentages above 1 stop at the end of an open track.
    EXPECT_NEAR(track.PercentToDistance(1.5f), len, 1e-4f);
    EXPECT_NEAR(track.DistanceToPercent(len * 0.6f), 0.6f, 1e-5f);
    // A point 1.5 units beside the track is nearest to the track point it stands beside.
    const TrackSample s = track.Sample(23.7f);
    // Stepping 1.5 units along the right axis leaves the track at a right angle, so the nearest
    // distance should still be 23.7.
    EXPECT_NEAR(track.NearestDistance(s.position + s.right * 1.5f), 23.7f, 0.01f);
}

TEST(Track, FramesAreTheSamplesAxesToTheBitAndFollowersStandThereInAnyOrder) {
    test::TestWorld t;
    Track& open = test::MakeTrack(t.world, test::SerpentinePoints(10, 6, 5, 8), "Open");
    Track& closed = test::MakeTrack(t.world, {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, "Closed");
    closed.closed = true;
    Track& empty = test::MakeTrack(t.world, {}, "Empty");
    empty.transform().SetPosition({1, 2, 3});
    // Repeats, steps to the next and the previous stretches of the arc-length table and jumps across
    // it (a follower's table search starts where its last one ended), both ends and beyond them, a
    // wrap of the closed track.
    const std::vector<float> distances = {-4,   0,    0,    3.25f, 3.25f, 3.25f, 3.6f, 4.05f,
                                          3.7f, 3.2f, 2.8f, 17.5f, 1e4f,  51.3f, 0.3f, -0.0f};
    for (Track* track : {&open, &closed, &empty}) {
        // One follower visits all distances in the listed order, so each placement begins from the
        // state left by the one before, while Sample and Frame are asked for the distance
        // directly.
        TrackFollower& follower = test::MakeFollower(t.world, *track, 0);
        for (const float d : distances) {
            SCOPED_TRACE(track->gameObject().name() + " at " + std::to_string(d));
            const TrackSample s = track->Sample(d);
            const TrackFrame f = track->Frame(d);
            follower.SetDistance(d);
            const Vec3 placed = follower.transform().position();
            for (int axis = 0; axis < 3; ++axis) {
                // Compared per axis with exact equality, because a tolerance would hide a small
                // difference between the two calculations.
                EXPECT_EQ(f.position[axis], s.position[axis]);
                EXPECT_EQ(f.forward[axis], s.forward[axis]);
                EXPECT_EQ(f.right[axis], s.right[axis]);
                EXPECT_EQ(f.up[axis], s.up[axis]);
                // On the track without points only Sample and Frame are compared, not where the
                // follower stands.
                if (track != &empty) {
                    EXPECT_EQ(placed[axis], s.position[axis]);
                }
            }
        }
    }
}

TEST(Track, PlaceNearFindsThePointBesideTheTrackFromARoughDistance) {
    test::TestWorld t;
    Track& track = test::MakeTrack(t.world, test::SerpentinePoints(10, 6, 5, 8));
    // Beside tight bends and straighter stretches, on either side, from guesses a few units off and
    // across the joins of the curve's pieces.
    struct Case {
        // The true distance, the signed offset along the right axis (negative is left), and the
        // rough distance that the search starts from.
        float distance, side, guess;
    };
    for (const Case c : {Case{23.7f, 1.5f, 26.7f}, Case{23.7f, -2.0f, 21.0f}, Case{5.0f, 0.8f, 9.5f},
                         Case{40.25f, -3.0f, 40.25f}, Case{12.0f, 2.5f, 8.0f}}) {
        SCOPED_TRACE(std::to_string(c.distance) + " " + std::to_string(c.side));
        const TrackFrame at = track.Frame(c.distance);
        // The guesses are up to 4.5 units off, within the reach of 8. The sideways offset must not
        // shift the answer along the road.
        const auto place = track.PlaceNear(at.position + at.right * c.side, c.guess, 8);
        ASSERT_TRUE(place);
        EXPECT_NEAR(place->distance, c.distance, 2e-3f);
        ExpectNear(place->frame.position, at.position, 2e-3f);
        ExpectNear(place->frame.right, at.right, 1e-3f);
    }
    // Past the end the end itself; a point whose nearest stretch lies beyond the reach has no place.
    const TrackFrame end = track.Frame(track.length());
    // The point lies 2 units beyond the end, and the answer is held at the end instead of running
    // past it.
    const auto beyond = track.PlaceNear(end.position + end.forward * 2.0f, track.length() - 1, 8);
    ASSERT_TRUE(beyond);
    EXPECT_NEAR(beyond->distance, track.length(), 1e-3f);
    const TrackFrame far = track.Frame(30);
    // The point is only 0.5 units off the road, but its place at 30 is 20 away from the guess of
    // 10, well beyond the reach of 8.
    EXPECT_FALSE(track.PlaceNear(far.position + far.right * 0.5f, 10, 8));
    EXPECT_FALSE(test::MakeTrack(t.world, {}, "Empty").PlaceNear({0, 0, 0}, 0, 8));
}
