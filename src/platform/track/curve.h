#pragma once
// The curve behind a track: centripetal Catmull-Rom segments through the points, each turned into a
// cubic polynomial, and a table from arc length to curve parameter so that distances are world units.
// Private to the track module.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace sinkhole::track_detail {

/// One piece of the curve: p(u) = a + b u + c u^2 + d u^3 for u in [0, 1], from one point to the next.
struct CubicSegment {
    Vec3 a{0}, b{0}, c{0}, d{0};
    Vec3 upStart{0, 1, 0}, upEnd{0, 1, 0};
    Vec3 Point(float u) const { return a + u * (b + u * (c + u * d)); }
    Vec3 Derivative(float u) const { return b + u * (2.0f * c + u * 3.0f * d); }
    Vec3 SecondDerivative(float u) const { return 2.0f * c + u * 6.0f * d; }
};

/// Where a distance falls: a segment and the parameter inside it.
struct CurveParam {
    uint32_t segment = 0;
    float u = 0;
};

/// A point of the curve with its orthonormal frame (left-handed: right = up x forward).
struct CurveFrame {
    Vec3 position{0};
    Vec3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
};

class ArcLengthCurve {
public:
    /// Rebuilds from world-space points. Consecutive equal points count once. `ups` holds one up per
    /// point or is empty, in which case `up` serves every point.
    void Build(const std::vector<Vec3>& points, const std::vector<Vec3>& ups, Vec3 up, bool closed);

    float length() const { return length_; }
    /// Distinct points the curve passes through.
    size_t pointCount() const { return points_.size(); }
    bool closed() const { return closed_; }

    /// The parameter at `distance`, already clamped to [0, length].
    CurveParam Locate(float distance) const;
    /// The same, starting the table search at `interval` (any value will do) and leaving there the
    /// interval `distance` fell in: a caller asking about nearby distances in turn keeps it between
    /// calls and skips most of the search. The answer is the same as without it.
    CurveParam Locate(float distance, size_t& interval) const;
    /// Point and frame at `distance` (clamped to [0, length]). An empty curve gives the origin.
    CurveFrame Frame(float distance) const;
    /// The same, with the search started at `interval` as `Locate` does.
    CurveFrame Frame(float distance, size_t& interval) const;
    Vec3 Position(float distance) const;
    /// The distance of the curve point nearest to `p`.
    float Nearest(Vec3 p) const;
    /// The curve point nearest to `p` among those about `from` (in [0, length]): a local search that
    /// starts there and follows the curve, for a point beside it. False when the search ends more
    /// than `reach` from `from`; else `distance` and `frame` hold the point found.
    bool ProjectNear(Vec3 p, float from, float reach, float& distance, CurveFrame& frame) const;

private:
    void AddSegment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 up1, Vec3 up2);
    void BuildTable();
    /// The table interval [k - 1, k] that `distance` (in [0, length]) falls in, found from `hint`.
    size_t Interval(float distance, size_t hint) const;
    /// A straight line through the table's samples at either end of interval `k1`, read at `distance`:
    /// the segment, its parameter where the interval starts, and the parameter the line gives.
    struct LinearGuess {
        uint32_t segment = 0;
        float startU = 0;
        float u = 0;
    };
    LinearGuess GuessIn(size_t k1, float distance) const;
    CurveFrame FrameAt(CurveParam p) const;

    std::vector<Vec3> points_;
    std::vector<CubicSegment> segments_;
    // The arc-length table: cumulative distance of each sample, its parameter and its position.
    std::vector<float> distances_;
    std::vector<CurveParam> params_;
    std::vector<Vec3> positions_;
    std::vector<uint32_t> segmentEnds_; ///< per segment, the index of its last table sample
    Vec3 singleUp_{0, 1, 0};
    float length_ = 0;
    bool closed_ = false;
};

} // namespace sinkhole::track_detail
