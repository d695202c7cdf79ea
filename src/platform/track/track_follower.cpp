/*
 * Carries an object along a track by turning a distance into a position and rotation on its
 * transform. Update advances the distance, while the setters change it directly; both end in
 * PlaceOn, which clamps it, reads the curve and records what it placed. Update compares against
 * that record, so a follower for which nothing changed writes no transform. The end report comes
 * after placing, so callbacks see the object already at the end.
 */
#include <string>

#include "platform/core/fault.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"
#include "platform/track/track.h"
#include "platform/track/track_sample.h"

namespace sinkhole {

void TrackFollower::Reflect(TypeBuilder<TrackFollower>& t) {
    t.Name("TrackFollower")
        .Order(-100)
        .Field("track", &TrackFollower::track)
        .Required()
        .Field("follow", &TrackFollower::follow)
        .Field("followSpeed", &TrackFollower::followSpeed)
        .Field("motionOffset", &TrackFollower::motionOffset)
        .Field("distance", &TrackFollower::distance)
        .Field("startPercent", &TrackFollower::startPercent)
        .Field("applyRotation", &TrackFollower::applyRotation);
}

Track* TrackFollower::ResolveTrack() {
    Track* t = track.get();
    if (!t && !warnedNoTrack_) {
        // Once, not every frame: the scene is at fault, and `sinkhole check` names it too.
        warnedNoTrack_ = true;
        world().log.Warning("TrackFollower on '" + gameObject().name() +
                            "' has no track: set its 'track' field to a Track component");
    }
    return t;
}

// A `startPercent` above 0 wins over `distance`: 0.25 on a track of length 40 starts at 10. At 0
// the scene's `distance` stands.
void TrackFollower::Start() {
    Track* t = ResolveTrack();
    if (!t) return;
    if (startPercent > 0) distance = t->PercentToDistance(startPercent);
    PlaceOn(*t);
}

void TrackFollower::Update() {
    Track* t = ResolveTrack();
    if (!t) return;
    const auto& curve = t->Built();
    if (curve.pointCount() == 0) return;
    // Clamped even with `follow` off, since other code may write `distance`. At 9.9 with speed 6
    // and a 0.05 s frame the sum is 10.2: an open track of length 10 gives 10, a closed one 0.2.
    distance =
        track_detail::ClampOn(curve, distance + (follow ? followSpeed * world().time.deltaTime : 0.0f));
    if (!placed_ || distance != placedDistance_ || motionOffset != placedOffset_ ||
        t->version_ != placedVersion_ || applyRotation != placedRotation_)
        PlaceOn(*t, curve);

    if (!AtEndOf(curve)) {
        // Moving off the end arms the report again, so a follower sent back reports its next
        // arrival too.
        endReported_ = false;
    } else if (follow && !endReported_) {
        endReported_ = true;
        const auto callbacks = onEndReached; // a callback may add or remove callbacks
        for (const auto& cb : callbacks)
            if (cb) RunGuarded(this, "onEndReached", [&] { cb(*this); });
    }
}

void TrackFollower::PlaceOn(Track& t) {
    PlaceOn(t, t.Built());
}

void TrackFollower::PlaceOn(Track& t, const track_detail::ArcLengthCurve& curve) {
    if (curve.pointCount() == 0) return;
    distance = track_detail::ClampOn(curve, distance);
    const track_detail::CurveFrame f = curve.Frame(distance, interval_);
    const Vec3 position = f.position + f.right * motionOffset.x + f.up * motionOffset.y;
    if (applyRotation)
        transform().SetPositionAndRotation(position, track_detail::ToSample(f).rotation);
    else
        transform().SetPosition(position);
    placed_ = true;
    placedDistance_ = distance;
    placedOffset_ = motionOffset;
    // The version must be read after Built(), which may rebuild the curve; both ways into here
    // call it first.
    placedVersion_ = t.version_;
    placedRotation_ = applyRotation;
}

void TrackFollower::Place() {
    if (Track* t = ResolveTrack()) PlaceOn(*t);
}

bool TrackFollower::atEnd() const {
    const Track* t = track.get();
    return t && AtEndOf(t->Built());
}

bool TrackFollower::AtEndOf(const track_detail::ArcLengthCurve& curve) const {
    return curve.pointCount() > 0 && !curve.closed() && distance >= curve.length();
}

float TrackFollower::percent() const {
    const Track* t = track.get();
    return t ? t->DistanceToPercent(distance) : 0.0f;
}

void TrackFollower::SetPercent(float p) {
    if (Track* t = ResolveTrack()) SetDistance(t->PercentToDistance(p));
}

// Without a track the raw value stays in `distance` until a later placing or update clamps it.
void TrackFollower::SetDistance(float d) {
    distance = d;
    Place();
}

TrackSample TrackFollower::sample() const {
    const Track* t = track.get();
    return t ? t->Sample(distance) : TrackSample{};
}

} // namespace sinkhole
