#include <algorithm>
#include <cmath>

#include "platform/anim/anim_data.h"

namespace sinkhole::anim_detail {

Vec4 Track::Sample(float t) const {
    uint32_t segment = 0;
    return Sample(t, segment);
}

Vec4 Track::Sample(float t, uint32_t& segment) const {
    // Written so that a time that is not a number lands on the first key: past these two tests the
    // time lies strictly inside the keys, so the segment found below is always within them.
    if (!(t > times.front())) return values.front();
    if (t >= times.back()) return values.back();
    // The segment [i - 1, i] holds t: i is the first key after t. The keys strictly increase, so the
    // segment that holds t is the one the search would find.
    const size_t n = times.size();
    const auto holds = [&](size_t i) { return i > 0 && i < n && times[i - 1] <= t && t < times[i]; };
    size_t i = segment;
    if (!holds(i)) {
        i = holds(i + 1)
                ? i + 1
                : static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
        segment = static_cast<uint32_t>(i);
    }
    const float t0 = times[i - 1], t1 = times[i];
    const float span = t1 - t0;
    const float u = (t - t0) / span;
    const Vec4& a = values[i - 1];
    const Vec4& b = values[i];
    if (channel == Channel::Active) return a;
    if (curve == Curve::Linear) {
        if (channel != Channel::Rotation) return a + (b - a) * u;
        const Quat q = glm::slerp(Quat(a.w, a.x, a.y, a.z), Quat(b.w, b.x, b.y, b.z), u);
        return Vec4(q.x, q.y, q.z, q.w);
    }
    // Cubic Hermite; the tangents are per second, so they scale with the segment's length.
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    Vec4 v = h00 * a + h10 * span * tangents[i - 1] + h01 * b + h11 * span * tangents[i];
    if (channel == Channel::Rotation) {
        const float len = glm::length(v);
        v = len > 1e-6f ? v / len : a;
    }
    return v;
}

double WrapTime(double t, double length) {
    // Elsewhere (negative, not finite, or too many loops for the count to be exact) the library does it.
    constexpr double kMaxLoops = 0x1p40;
    if (!(t >= 0 && length > 0 && t < length * kMaxLoops)) return std::fmod(t, length);
    // The quotient is rounded to nearest and a whole count is a double, so the count is never too low,
    // and one too high only when the quotient rounds up onto a whole number.
    const double loops = std::floor(t / length);
    const double rest = std::fma(-loops, length, t);
    return rest < 0 ? std::fma(-(loops - 1), length, t) : rest;
}

} // namespace sinkhole::anim_detail
