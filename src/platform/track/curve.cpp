#include "platform/track/curve.h"

#include <algorithm>
#include <cmath>

namespace sinkhole::track_detail {
namespace {
// Table samples are about this far apart (world units); each segment gets between the two counts.
constexpr float kSampleSpacing = 0.5f;
constexpr int kMinSamples = 8;
constexpr int kMaxSamples = 256;

// Centripetal parameterisation: knot intervals grow with the square root of the chord, which keeps
// the curve free of cusps and self-intersections inside a segment.
float KnotInterval(Vec3 a, Vec3 b) {
    return std::sqrt(glm::length(b - a));
}

// Arc length of a segment between two parameters: 3-point Gauss-Legendre quadrature of the speed,
// exact enough over one table interval that chords on tight bends do not shorten the track.
float ArcLength(const CubicSegment& s, float u0, float u1) {
    const float half = 0.5f * (u1 - u0), mid = 0.5f * (u0 + u1);
    constexpr float kNode = 0.7745966692f; // sqrt(3/5)
    return half * (5.0f / 9.0f * glm::length(s.Derivative(mid - half * kNode)) +
                   8.0f / 9.0f * glm::length(s.Derivative(mid)) +
                   5.0f / 9.0f * glm::length(s.Derivative(mid + half * kNode)));
}

Vec3 SafeNormalize(Vec3 v, Vec3 fallback) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : fallback;
}

// A left-handed orthonormal frame from a forward direction and a wished-for up.
void Orthonormalise(CurveFrame& f, Vec3 wishedUp) {
    Vec3 right = glm::cross(wishedUp, f.forward);
    if (glm::length(right) < 1e-6f) right = glm::cross(kUp, f.forward);
    if (glm::length(right) < 1e-6f) right = kRight; // forward is vertical: any horizontal right will do
    f.right = glm::normalize(right);
    f.up = glm::cross(f.forward, f.right);
}
} // namespace

void ArcLengthCurve::Build(const std::vector<Vec3>& points, const std::vector<Vec3>& ups, Vec3 up,
                           bool closed) {
    points_.clear();
    segments_.clear();
    const bool perPointUp = !ups.empty() && ups.size() == points.size();
    std::vector<Vec3> pointUps;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points_.empty() && points[i] == points_.back()) continue;
        points_.push_back(points[i]);
        pointUps.push_back(SafeNormalize(perPointUp ? ups[i] : up, kUp));
    }
    // A closed track written with its first point repeated at the end closes once, not twice.
    if (closed && points_.size() > 2 && points_.back() == points_.front()) {
        points_.pop_back();
        pointUps.pop_back();
    }
    singleUp_ = pointUps.empty() ? kUp : pointUps.front();
    closed_ = closed && points_.size() >= 2;

    const size_t n = points_.size();
    if (n >= 2) {
        const size_t count = closed_ ? n : n - 1;
        const std::vector<Vec3>& p = points_;
        for (size_t i = 0; i < count; ++i) {
            const size_t i2 = (i + 1) % n;
            const Vec3 p1 = p[i], p2 = p[i2];
            // Open ends get a mirrored neighbour, so the curve leaves its end points along the chord.
            const Vec3 p0 = (i > 0 || closed_) ? p[(i + n - 1) % n] : 2.0f * p1 - p2;
            const Vec3 p3 = closed_ ? p[(i + 2) % n] : (i + 2 < n ? p[i + 2] : 2.0f * p2 - p1);
            AddSegment(p0, p1, p2, p3, pointUps[i], pointUps[i2]);
        }
    }
    BuildTable();
}

void ArcLengthCurve::AddSegment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 up1, Vec3 up2) {
    const float dt1 = KnotInterval(p1, p2); // above 0: equal neighbours were merged
    float dt0 = KnotInterval(p0, p1);
    float dt2 = KnotInterval(p2, p3);
    if (dt0 < 1e-4f) dt0 = dt1;
    if (dt2 < 1e-4f) dt2 = dt1;
    // Tangents of the non-uniform Catmull-Rom curve at p1 and p2, scaled to the unit parameter range,
    // so that the segment is the cubic Hermite curve between them.
    const Vec3 m1 = ((p1 - p0) / dt0 - (p2 - p0) / (dt0 + dt1) + (p2 - p1) / dt1) * dt1;
    const Vec3 m2 = ((p2 - p1) / dt1 - (p3 - p1) / (dt1 + dt2) + (p3 - p2) / dt2) * dt1;
    CubicSegment s;
    s.a = p1;
    s.b = m1;
    s.c = -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2;
    s.d = 2.0f * p1 - 2.0f * p2 + m1 + m2;
    s.upStart = up1;
    s.upEnd = up2;
    segments_.push_back(s);
}

void ArcLengthCurve::BuildTable() {
    distances_.clear();
    params_.clear();
    positions_.clear();
    segmentEnds_.clear();
    length_ = 0;
    if (segments_.empty()) return;
    distances_.push_back(0);
    params_.push_back({0, 0});
    positions_.push_back(segments_[0].Point(0));
    double total = 0; // summed in double so that long tracks keep their precision
    for (uint32_t si = 0; si < segments_.size(); ++si) {
        const CubicSegment& s = segments_[si];
        float rough = 0;
        for (int j = 0; j < 4; ++j)
            rough += glm::length(s.Point((j + 1) / 4.0f) - s.Point(j / 4.0f));
        const int samples =
            std::clamp(static_cast<int>(std::ceil(rough / kSampleSpacing)), kMinSamples, kMaxSamples);
        float previousU = 0;
        for (int j = 1; j <= samples; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(samples);
            total += ArcLength(s, previousU, u);
            distances_.push_back(static_cast<float>(total));
            params_.push_back({si, u});
            positions_.push_back(s.Point(u));
            previousU = u;
        }
        segmentEnds_.push_back(static_cast<uint32_t>(distances_.size() - 1));
    }
    length_ = static_cast<float>(total);
}

size_t ArcLengthCurve::Interval(float d, size_t hint) const {
    // Interval k holds d when distances_[k - 1] <= d < distances_[k]; the first one also takes what
    // lies below it and the last what lies beyond, as the clamped upper bound of d would.
    const size_t last = distances_.size() - 1;
    const auto holds = [&](size_t k) {
        return (k == 1 || distances_[k - 1] <= d) && (k == last || d < distances_[k]);
    };
    if (hint >= 1 && hint <= last) {
        if (holds(hint)) return hint;
        if (hint < last && holds(hint + 1)) return hint + 1;
        if (hint > 1 && holds(hint - 1)) return hint - 1;
    }
    const size_t k =
        static_cast<size_t>(std::upper_bound(distances_.begin(), distances_.end(), d) - distances_.begin());
    return std::clamp<size_t>(k, 1, last);
}

CurveParam ArcLengthCurve::Locate(float distance) const {
    size_t interval = 0;
    return Locate(distance, interval);
}

CurveParam ArcLengthCurve::Locate(float distance, size_t& interval) const {
    if (distances_.size() < 2) return {};
    const float d = std::clamp(distance, 0.0f, length_);
    const size_t k1 = interval = Interval(d, interval);
    const LinearGuess guess = GuessIn(k1, d);
    float u = guess.u;
    // The speed changes inside an interval on tight bends, so the linear guess is off by up to a few
    // per cent; Newton steps on the arc length bring it to the exact distance.
    const CubicSegment& s = segments_[guess.segment];
    for (int i = 0; i < 2; ++i) {
        const float speed = glm::length(s.Derivative(u));
        if (speed < 1e-6f) break;
        const float error = distances_[k1 - 1] + ArcLength(s, guess.startU, u) - d;
        u = std::clamp(u - error / speed, guess.startU, params_[k1].u);
    }
    return {guess.segment, u};
}

ArcLengthCurve::LinearGuess ArcLengthCurve::GuessIn(size_t k1, float d) const {
    const size_t k0 = k1 - 1;
    const float span = distances_[k1] - distances_[k0];
    const float t = span > 0 ? (d - distances_[k0]) / span : 0.0f;
    const CurveParam& b = params_[k1];
    // The sample before a segment's first one is the previous segment's end, u = 0 of this one.
    const float startU = params_[k0].segment == b.segment ? params_[k0].u : 0.0f;
    return {b.segment, startU, startU + (b.u - startU) * t};
}

Vec3 ArcLengthCurve::Position(float distance) const {
    if (segments_.empty()) return points_.empty() ? Vec3(0) : points_.front();
    const CurveParam p = Locate(distance);
    return segments_[p.segment].Point(p.u);
}

CurveFrame ArcLengthCurve::FrameAt(CurveParam p) const {
    CurveFrame f;
    const CubicSegment& s = segments_[p.segment];
    f.position = s.Point(p.u);
    Vec3 tangent = s.Derivative(p.u);
    float speed = glm::length(tangent);
    if (speed < 1e-6f) {
        tangent = s.Point(1) - s.Point(0);
        speed = glm::length(tangent);
    }
    f.forward = speed > 1e-6f ? tangent / speed : kForward;
    Orthonormalise(f, SafeNormalize(glm::mix(s.upStart, s.upEnd, p.u), kUp));
    return f;
}

CurveFrame ArcLengthCurve::Frame(float distance) const {
    size_t interval = 0;
    return Frame(distance, interval);
}

CurveFrame ArcLengthCurve::Frame(float distance, size_t& interval) const {
    if (segments_.empty()) {
        CurveFrame f;
        if (!points_.empty()) f.position = points_.front();
        Orthonormalise(f, singleUp_);
        return f;
    }
    return FrameAt(Locate(distance, interval));
}

bool ArcLengthCurve::ProjectNear(Vec3 p, float from, float reach, float& distance, CurveFrame& frame) const {
    if (distances_.size() < 2) return false;
    // Start at the table's linear guess of the parameter at `from`, then Newton steps on the segment
    // parameter towards the nearest point (where p - P(u) is square to the tangent), moving on to the
    // next or previous segment when the parameter runs out of this one.
    const float d0 = std::clamp(from, 0.0f, length_);
    const LinearGuess guess = GuessIn(Interval(d0, 0), d0);
    uint32_t seg = guess.segment;
    float u = guess.u;
    const uint32_t count = static_cast<uint32_t>(segments_.size());
    int heldAtEnd = 0;
    for (int i = 0; i < 12; ++i) {
        const CubicSegment& s = segments_[seg];
        const Vec3 r = p - s.Point(u), tangent = s.Derivative(u);
        const float speedSq = glm::dot(tangent, tangent);
        if (speedSq < 1e-12f) break;
        const float slope = glm::dot(r, tangent);
        const float curving = glm::dot(r, s.SecondDerivative(u)) - speedSq;
        // Away from a minimum (p beyond the centre of a tight bend) a plain step along the tangent.
        const float du = curving < 0 ? -slope / curving : slope / speedSq;
        u += du;
        if (u < 0 || u > 1) {
            const bool back = u < 0;
            const bool wraps = closed_ || (back ? seg > 0 : seg + 1 < count);
            if (!wraps) {
                u = back ? 0.0f : 1.0f;
                if (++heldAtEnd > 1) break;
                continue;
            }
            // The neighbour's parameter runs at about the same rate near the shared point.
            seg = back ? (seg + count - 1) % count : (seg + 1) % count;
            u = back ? std::max(u + 1, 0.0f) : std::min(u - 1, 1.0f);
            continue;
        }
        if (std::fabs(du) * std::sqrt(speedSq) < 1e-5f) break;
    }
    // The distance at the point: the table sample before it and the arc length from there.
    const uint32_t last = segmentEnds_[seg];
    const uint32_t first = seg == 0 ? 1 : segmentEnds_[seg - 1] + 1;
    const auto k =
        static_cast<size_t>(std::lower_bound(params_.begin() + first, params_.begin() + last, u,
                                             [](const CurveParam& q, float value) { return q.u < value; }) -
                            params_.begin());
    const float before = k == first ? 0.0f : params_[k - 1].u;
    distance = distances_[k - 1] + ArcLength(segments_[seg], before, u);
    if (!(std::fabs(distance - from) <= reach)) return false;
    frame = FrameAt({seg, u});
    return true;
}

float ArcLengthCurve::Nearest(Vec3 p) const {
    if (positions_.size() < 2) return 0;
    size_t best = 0;
    float bestSq = glm::dot(positions_[0] - p, positions_[0] - p);
    for (size_t k = 1; k < positions_.size(); ++k) {
        const Vec3 v = positions_[k] - p;
        const float sq = glm::dot(v, v);
        if (sq < bestSq) {
            bestSq = sq;
            best = k;
        }
    }
    // The nearest sample brackets the true nearest point between its neighbours; a golden-section
    // search over that stretch of distance refines it.
    float lo = distances_[best > 0 ? best - 1 : 0];
    float hi = distances_[std::min(best + 1, distances_.size() - 1)];
    const auto cost = [&](float d) {
        const Vec3 v = Position(d) - p;
        return glm::dot(v, v);
    };
    constexpr float kInvPhi = 0.6180339887f;
    float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
    float c1 = cost(x1), c2 = cost(x2);
    for (int i = 0; i < 40 && hi - lo > 1e-5f; ++i) {
        if (c1 < c2) {
            hi = x2;
            x2 = x1;
            c2 = c1;
            x1 = hi - kInvPhi * (hi - lo);
            c1 = cost(x1);
        } else {
            lo = x1;
            x1 = x2;
            c1 = c2;
            x2 = lo + kInvPhi * (hi - lo);
            c2 = cost(x2);
        }
    }
    return 0.5f * (lo + hi);
}

} // namespace sinkhole::track_detail
