/*
 * Answers questions about distances along a track from a cached arc-length curve in world space.
 * The queries obtain the curve through Built, which compares the track's fields with copies kept
 * from the last build and rebuilds when they differ. Requested distances pass through ClampOn
 * before they reach the curve. A track without points falls back to the object's own position when
 * asked for a place or frame.
 */
#include "platform/track/track.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"
#include "platform/track/track_sample.h"

namespace sinkhole {

void Track::Reflect(TypeBuilder<Track>& t) {
    t.Name("Track")
        .Field("points", &Track::points)
        .Required()
        .Field("local", &Track::local)
        .Field("up", &Track::up)
        .Field("ups", &Track::ups)
        .Field("closed", &Track::closed);
}

namespace {
// The same points, asked of every track every frame: the same bits settle it at memory speed, and
// only lists that differ in their bits are compared as numbers (where +0 and -0 are one point).
bool SamePoints(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    static_assert(sizeof(Vec3) == 3 * sizeof(float), "points are compared as packed floats");
    if (a.size() != b.size()) return false;
    // The empty test comes first because data() of an empty vector may be null, which memcmp must
    // not be given. Matching bits also settle lists holding NaN, which would compare unequal to
    // themselves below and force a rebuild at each check.
    if (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0) return true;
    return a == b;
}
} // namespace

// Returns a reference to the single cached curve, which a later call may rebuild in place, so
// callers use it at once rather than keep it.
const track_detail::ArcLengthCurve& Track::Built() const {
    // Cheap checks on every query; comparing every point (kilobytes on a long track, asked for by
    // every follower) only once per frame.
    const bool sameShape = built_ && local == builtLocal_ && closed == builtClosed_ && up == builtUp_ &&
                           points.size() == builtPoints_.size() && ups.size() == builtUps_.size() &&
                           (!local || transform().changeStamp() == builtPoseStamp_);
    const int64_t frame = world().time.frameCount;
    // A change of size, flag, `up` or, for a local track, pose gets past this line at once. A
    // point overwritten in place after this frame's check keeps the shape the same, so this test
    // does not notice it until the frame count moves on.
    if (sameShape && checkedFrame_ == frame) return curve_;
    checkedFrame_ = frame;
    if (sameShape && SamePoints(points, builtPoints_) && SamePoints(ups, builtUps_)) return curve_;
    builtPoints_ = points;
    builtUps_ = ups;
    builtUp_ = up;
    builtLocal_ = local;
    builtClosed_ = closed;
    built_ = true;
    if (local) {
        const Transform& tr = transform();
        // The stamp matters only for local points, so moving the object of a non-local track
        // causes no rebuild.
        builtPoseStamp_ = tr.changeStamp();
        std::vector<Vec3> worldPoints, worldUps;
        worldPoints.reserve(points.size());
        for (const Vec3& p : points)
            worldPoints.push_back(tr.TransformPoint(p));
        // Ups are directions, not places, hence TransformDirection where the points use
        // TransformPoint.
        for (const Vec3& u : ups)
            worldUps.push_back(tr.TransformDirection(u));
        curve_.Build(worldPoints, worldUps, tr.TransformDirection(up), closed);
    } else {
        curve_.Build(points, ups, up, closed);
    }
    // Goes up once per rebuild, so a caller that remembers the number can tell that the curve was
    // rebuilt.
    ++version_;
    // Reached only after a rebuild, so the warning does not repeat on each query. Three identical
    // points merge into one and trigger it; an empty list stays silent.
    if (!points.empty() && curve_.pointCount() < 2)
        world().log.Warning("Track on '" + gameObject().name() + "' has " +
                            std::to_string(curve_.pointCount()) +
                            " distinct point; a track needs two or more to have a length");
    return curve_;
}

void Track::SetPoints(std::vector<Vec3> newPoints) {
    points = std::move(newPoints);
    MarkChanged();
}

float Track::length() const {
    return Built().length();
}
size_t Track::pointCount() const {
    return Built().pointCount();
}
uint64_t Track::version() const {
    // Brings the curve up to date first, so that an edit not yet built is counted in the number
    // returned.
    Built();
    return version_;
}

float Track::ClampDistance(float distance) const {
    return track_detail::ClampOn(Built(), distance);
}

Vec3 Track::Evaluate(float distance) const {
    const auto& c = Built();
    if (c.pointCount() == 0) return transform().position();
    return c.Position(track_detail::ClampOn(c, distance));
}

TrackSample Track::Sample(float distance) const {
    const auto& c = Built();
    if (c.pointCount() == 0) {
        TrackSample s;
        s.position = transform().position();
        return s;
    }
    return track_detail::ToSample(c.Frame(track_detail::ClampOn(c, distance)));
}

// Takes a curve already obtained from Built, and `interval` carries the table position between
// calls, so a run of nearby distances needs little searching.
TrackFrame Track::FrameOn(const track_detail::ArcLengthCurve& c, float distance, size_t& interval) const {
    TrackFrame f;
    if (c.pointCount() == 0) {
        f.position = transform().position();
        return f;
    }
    const track_detail::CurveFrame cf = c.Frame(track_detail::ClampOn(c, distance), interval);
    return {cf.position, cf.forward, cf.right, cf.up};
}

TrackFrame Track::Frame(float distance) const {
    size_t interval = 0;
    return FrameOn(Built(), distance, interval);
}

float Track::NearestDistance(Vec3 worldPoint) const {
    return Built().Nearest(worldPoint);
}

std::optional<Track::Place> Track::PlaceNear(Vec3 worldPoint, float nearDistance, float reach) const {
    const auto& c = Built();
    // Zero length means there is no segment to search; written as a negated test, it also turns
    // away NaN.
    if (!(c.length() > 0)) return std::nullopt;
    Place place;
    track_detail::CurveFrame f;
    if (!c.ProjectNear(worldPoint, track_detail::ClampOn(c, nearDistance), reach, place.distance, f))
        return std::nullopt;
    place.frame = {f.position, f.forward, f.right, f.up};
    return place;
}

float Track::PercentToDistance(float percent) const {
    // `percent` is a fraction from 0 to 1: on a track 80 long, 0.25 gives 20 and 25 is clamped to
    // the end.
    return std::clamp(percent, 0.0f, 1.0f) * length();
}

float Track::DistanceToPercent(float distance) const {
    const auto& c = Built();
    // A track without length gives 0 instead of dividing by zero.
    return c.length() > 0 ? track_detail::ClampOn(c, distance) / c.length() : 0.0f;
}

void RegisterTrackTypes(TypeRegistry& registry) {
    registry.Add<Track>();
    registry.Add<TrackFollower>();
}

} // namespace sinkhole
