#include "platform/physics/shape_overlap.h"

#include <algorithm>
#include <cmath>

namespace sinkhole::physics {
namespace {

struct Segment {
    btVector3 a, b;
    float radius;
};

// A sphere is a capsule whose core segment is a point.
Segment CoreOf(const WorldShape& s, const btTransform& pose) {
    const btVector3 c = pose.getOrigin();
    if (s.kind == ShapeKind::Sphere) return {c, c, s.radius};
    const btVector3 dir = pose.getBasis().getColumn(s.axis) * s.halfHeight;
    return {c - dir, c + dir, s.radius};
}

// Squared distance between two segments (closest points after Ericson, Real-Time Collision Detection).
float SegmentSegmentDistance2(const Segment& p, const Segment& q) {
    const btVector3 d1 = p.b - p.a, d2 = q.b - q.a, r = p.a - q.a;
    const float a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    constexpr float kEps = 1e-12f;
    float s = 0, t = 0;
    if (a <= kEps && e <= kEps) return r.length2();
    if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = d1.dot(r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = d1.dot(d2), denom = a * e - b * b;
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((p.a + d1 * s) - (q.a + d2 * t)).length2();
}

float PointBoxDistance2(const btVector3& local, const btVector3& half) {
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const float excess = std::fabs(local[i]) - half[i];
        if (excess > 0) d2 += excess * excess;
    }
    return d2;
}

// The distance from a point moving along a segment to a convex box is convex in the segment
// parameter, so a golden-section search finds its minimum.
bool SegmentTouchesBox(const Segment& seg, const WorldShape& box, const btTransform& boxPose) {
    const btTransform inv = boxPose.inverse();
    const btVector3 a = inv * seg.a, b = inv * seg.b;
    const float r2 = seg.radius * seg.radius;
    const auto dist2 = [&](float t) { return PointBoxDistance2(a + (b - a) * t, box.halfExtents); };
    if (dist2(0) <= r2 || dist2(1) <= r2) return true;
    if ((b - a).length2() < 1e-12f) return false;
    constexpr float kGolden = 0.6180340f;
    float lo = 0, hi = 1;
    float x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    float f1 = dist2(x1), f2 = dist2(x2);
    for (int i = 0; i < 40 && std::min(f1, f2) > r2; ++i) {
        if (f1 < f2) {
            hi = x2, x2 = x1, f2 = f1;
            x1 = hi - kGolden * (hi - lo), f1 = dist2(x1);
        } else {
            lo = x1, x1 = x2, f1 = f2;
            x2 = lo + kGolden * (hi - lo), f2 = dist2(x2);
        }
    }
    return std::min(f1, f2) <= r2 * (1 + 1e-5f) + 1e-10f;
}

// Separating axis test over the 15 candidate axes of two oriented boxes.
bool BoxesOverlap(const WorldShape& p, const btTransform& pp, const WorldShape& q, const btTransform& qp) {
    const btMatrix3x3& A = pp.getBasis();
    const btMatrix3x3& B = qp.getBasis();
    const btVector3& ea = p.halfExtents;
    const btVector3& eb = q.halfExtents;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = A.getColumn(i).dot(B.getColumn(j));
            AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    const btVector3 d = qp.getOrigin() - pp.getOrigin();
    const float t[3] = {d.dot(A.getColumn(0)), d.dot(A.getColumn(1)), d.dot(A.getColumn(2))};
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            const float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// Half the size of the shape's world-axis bounding box around its pose's origin.
btVector3 HalfBoundsOf(const WorldShape& s, const btMatrix3x3& basis) {
    if (s.kind == ShapeKind::Sphere) return {s.radius, s.radius, s.radius};
    if (s.kind == ShapeKind::Capsule) {
        const btVector3 core = basis.getColumn(s.axis).absolute() * s.halfHeight;
        return core + btVector3(s.radius, s.radius, s.radius);
    }
    return basis.absolute() * s.halfExtents;
}

// True when the shapes' world-axis bounding boxes lie apart by more than a millimetre and a
// thousandth of their size: far beyond the exact tests' own tolerances, so those would say apart
// too. Most candidate pairs are near misses that this settles without the exact test.
bool BoundsApart(const WorldShape& a, const btTransform& poseA, const WorldShape& b,
                 const btTransform& poseB) {
    const btVector3 reach = HalfBoundsOf(a, poseA.getBasis()) + HalfBoundsOf(b, poseB.getBasis());
    const btVector3 gap = (poseA.getOrigin() - poseB.getOrigin()).absolute() - reach;
    for (int i = 0; i < 3; ++i)
        if (gap[i] > 1e-3f + 1e-3f * reach[i]) return true;
    return false;
}

// True when the point lies inside the shape by more than a millimetre and a thousandth of its
// size. A shape's pose origin is a point of it, so a pair where one holds the other's origin this
// deep touches for the exact tests too (their tolerances only ever widen a shape).
bool HoldsDeep(const WorldShape& s, const btTransform& pose, const btVector3& point) {
    if (s.kind == ShapeKind::Box) {
        const btVector3 local = pose.invXform(point).absolute();
        for (int i = 0; i < 3; ++i)
            if (local[i] >= s.halfExtents[i] - 1e-3f - 1e-3f * s.halfExtents[i]) return false;
        return true;
    }
    const Segment core = CoreOf(s, pose);
    const float depth = s.radius - 1e-3f - 1e-3f * (s.radius + s.halfHeight);
    if (depth <= 0) return false;
    return SegmentSegmentDistance2(core, {point, point, 0}) < depth * depth;
}

// True when the shape holds a point of the other deep: its pose origin, or for a box or capsule
// the two ends of its longest axis (the middles of the end faces, the ends of the core). A limb
// reaching into a volume mostly has one of them inside.
bool HoldsPointOf(const WorldShape& s, const btTransform& pose, const WorldShape& other,
                  const btTransform& otherPose) {
    const btVector3& at = otherPose.getOrigin();
    if (HoldsDeep(s, pose, at)) return true;
    if (other.kind == ShapeKind::Sphere) return false;
    const int axis = other.kind == ShapeKind::Box ? other.halfExtents.maxAxis() : other.axis;
    const float reach = other.kind == ShapeKind::Box ? other.halfExtents[axis] : other.halfHeight;
    const btVector3 end = otherPose.getBasis().getColumn(axis) * reach;
    return HoldsDeep(s, pose, at + end) || HoldsDeep(s, pose, at - end);
}

} // namespace

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    return ShapesOverlap(a, a.pose, b, b.pose);
}

bool ShapesOverlap(const WorldShape& a, const btTransform& poseA, const WorldShape& b,
                   const btTransform& poseB) {
    // Most pairs asked are near misses or one shape holding the other: settled cheaply, the cheaper
    // test first. The two cannot both hold: a point held deep lies inside both bounding boxes, which
    // then overlap by more than the margin that BoundsApart asks of a gap.
    if (BoundsApart(a, poseA, b, poseB)) return false;
    if (HoldsPointOf(a, poseA, b, poseB) || HoldsPointOf(b, poseB, a, poseA)) return true;
    const bool boxA = a.kind == ShapeKind::Box, boxB = b.kind == ShapeKind::Box;
    if (boxA && boxB) return BoxesOverlap(a, poseA, b, poseB);
    if (boxA) return SegmentTouchesBox(CoreOf(b, poseB), a, poseA);
    if (boxB) return SegmentTouchesBox(CoreOf(a, poseA), b, poseB);
    const Segment p = CoreOf(a, poseA), q = CoreOf(b, poseB);
    const float reach = p.radius + q.radius;
    return SegmentSegmentDistance2(p, q) <= reach * reach;
}

} // namespace sinkhole::physics
