#pragma once
/// Tracks and track followers.
///
/// A `Track` is a smooth curve through its control points (centripetal Catmull-Rom: it passes through
/// every point and never loops or cusps between two of them), measured by arc length, so that every
/// distance on it is in world units. A `TrackFollower` carries its object along a track at a speed in
/// world units per second of scaled time, placing it at the curve point plus a sideways and upward
/// offset and turning it to face along the curve.
///
/// Frame of a track point (left-handed, as the world is): forward is the tangent, right = up x forward,
/// up is the track's up made square to forward. A straight track along +z with up (0, 1, 0) has
/// forward +z, right +x, up +y: the identity rotation.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/track/curve.h"

namespace sinkhole {

template <class T> class TypeBuilder;
class TypeRegistry;

/// A point of a track in world space with its frame.
struct TrackSample {
    Vec3 position{0};
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    /// The rotation that turns +z into `forward` and +y into `up`.
    Quat rotation{1, 0, 0, 0};
};

/// A point of a track with its frame but without the rotation, which is a seventh of a sample's cost:
/// for callers that look at many distances a frame.
struct TrackFrame {
    Vec3 position{0};
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
};

class Track : public Component {
public:
    /// Control points, in world space, or in the track object's space when `local` is set. Consecutive
    /// equal points count once. The curve is rebuilt when these settings change: at once when the
    /// number of points or ups, `up`, `local`, `closed` or (for local points) the object's pose
    /// changes; a point moved in place is noticed from the next frame, or at once after
    /// `MarkChanged()`. `SetPoints` does both.
    std::vector<Vec3> points;
    bool local = false;
    /// The up direction of every point, unless `ups` holds one per point.
    Vec3 up{0, 1, 0};
    std::vector<Vec3> ups;
    /// Joins the last point back to the first; distances then wrap around instead of clamping.
    bool closed = false;

    /// Length in world units; 0 for fewer than two distinct points.
    float length() const;
    /// Distinct control points the curve passes through.
    size_t pointCount() const;
    /// The curve point at `distance` world units from the start (clamped to [0, length], or wrapped
    /// on a closed track). A track without points gives its object's position.
    Vec3 Evaluate(float distance) const;
    TrackSample Sample(float distance) const;
    /// `Sample(distance)` less the rotation: the same position and axes.
    TrackFrame Frame(float distance) const;
    Vec3 Forward(float distance) const { return Sample(distance).forward; }
    Vec3 Right(float distance) const { return Sample(distance).right; }
    Vec3 Up(float distance) const { return Sample(distance).up; }
    /// The distance of the curve point nearest to `worldPoint` (for placing things on the track).
    /// Costs a scan of the whole track: not for every frame.
    float NearestDistance(Vec3 worldPoint) const;
    /// Where a point beside the track stands on it: the nearest track point found by a local search
    /// from `nearDistance` (a few Newton steps, far cheaper than one `Frame`), with its distance and
    /// frame. None for a track without length, or when the search ends more than `reach` world units
    /// from `nearDistance` (a point that is not beside the track there, such as one beside another
    /// stretch of a winding road).
    struct Place {
        float distance = 0;
        TrackFrame frame;
    };
    std::optional<Place> PlaceNear(Vec3 worldPoint, float nearDistance, float reach) const;
    /// `percent` in 0..1 (clamped) to world units along the track, and back.
    float PercentToDistance(float percent) const;
    float DistanceToPercent(float distance) const;
    /// Counts rebuilds of the curve; followers compare it to know when to place their object again.
    uint64_t version() const;
    /// Replaces the points and rebuilds on the next query.
    void SetPoints(std::vector<Vec3> newPoints);
    /// Makes the next query compare every setting again (after moving points in place).
    void MarkChanged() { checkedFrame_ = -1; }
    /// `distance` clamped to [0, length], or wrapped into it on a closed track.
    float ClampDistance(float distance) const;

    static void Reflect(TypeBuilder<Track>& t);

private:
    friend class TrackFollower;
    /// The curve, rebuilt first if the settings changed. Followers check once per frame through this
    /// and then query the curve directly.
    const track_detail::ArcLengthCurve& Built() const;
    TrackFrame FrameOn(const track_detail::ArcLengthCurve& curve, float distance, size_t& interval) const;

    // The built curve and the settings it was built from.
    mutable track_detail::ArcLengthCurve curve_;
    mutable std::vector<Vec3> builtPoints_, builtUps_;
    mutable Vec3 builtUp_{0, 1, 0};
    mutable bool builtLocal_ = false, builtClosed_ = false, built_ = false;
    mutable uint64_t builtPoseStamp_ = 0;
    mutable uint64_t version_ = 0;
    mutable int64_t checkedFrame_ = -1;
};

/// Moves its object along `track`. Runs its Update at order -100, before the game's components
/// (the runner at -10, the follow camera at 0), so that they read this frame's position.
///
/// Each frame, while `follow` is set, the distance grows by `followSpeed` x scaled frame time; on an
/// open track it stops at the end (`follow` keeps its value, `atEnd()` turns true and `onEndReached`
/// runs once), on a closed one it wraps. The object is placed at the curve point plus `motionOffset`
/// (x along the track's right, y along its up) and, with `applyRotation`, faces along the track.
/// Placing happens whenever the distance, the offset or the track changed since the last placing:
/// also while `follow` is off, so steering sideways moves a stopped runner, but a follower that stands
/// still (follow off, or speed 0) leaves its object alone for other movers such as tweens.
class TrackFollower : public Component {
public:
    Ref<Track> track;
    bool follow = true;
    /// World units per second of scaled time; negative runs backwards (and clamps at the start).
    float followSpeed = 1;
    /// x: sideways along the track's right; y: up along the track's up. World units.
    Vec2 motionOffset{0, 0};
    /// World units from the start of the track. The scene sets the start position here, or through
    /// `startPercent`.
    float distance = 0;
    /// When above 0, the start position as a fraction (0..1) of the track's length, in place of
    /// `distance`; applied on the first frame.
    float startPercent = 0;
    bool applyRotation = true;

    /// Called once each time the follower reaches the end of an open track.
    std::vector<std::function<void(TrackFollower&)>> onEndReached;

    /// At (or past) the end of an open track.
    bool atEnd() const;
    /// Distance as a fraction (0..1) of the track's length; 0 without a track.
    float percent() const;
    void SetPercent(float percent);
    /// Moves to `distance` world units (clamped or wrapped as the track says) and places at once.
    void SetDistance(float distance);
    /// The curve point and frame at the current distance, without the offset.
    TrackSample sample() const;
    /// Places the object now, at the current distance and offset.
    void Place();

    void Start() override;
    void Update() override;

    static void Reflect(TypeBuilder<TrackFollower>& t);

private:
    Track* ResolveTrack();
    void PlaceOn(Track& t);
    /// The same on the curve the track built, for an update that asked for it already.
    void PlaceOn(Track& t, const track_detail::ArcLengthCurve& curve);
    bool AtEndOf(const track_detail::ArcLengthCurve& curve) const;

    float placedDistance_ = 0;
    Vec2 placedOffset_{0, 0};
    uint64_t placedVersion_ = 0;
    bool placed_ = false;
    bool placedRotation_ = false;
    bool endReported_ = false;
    bool warnedNoTrack_ = false;
    size_t interval_ = 0; ///< where the last placing found its distance in the track's table
};

void RegisterTrackTypes(TypeRegistry& registry);

} // namespace sinkhole
