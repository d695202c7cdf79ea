/*
 * Turns the progress of one tween loop into a value for a setter, by plain or spherical blending,
 * along a list of offsets, or over jump arcs. Both drivers here work from start_, so ReadStart has
 * to run before Apply. SegmentEnds supplies end fractions in the rising form that PathDriver
 * searches.
 */
#include "platform/tween/drivers.h"

#include <algorithm>
#include <cmath>

namespace sinkhole::tween_detail {

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec2 Mix(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}
Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
Color Mix(Color a, Color b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

Quat Mix(Quat a, Quat b, float t) {
    float cosAngle = glm::dot(a, b);
    if (cosAngle < 0) { // the same rotation the other way round: take the short way
        b = -b;
        cosAngle = -cosAngle;
    }
    // Nearly equal rotations make sin(angle) approach zero, and the division below would lose its
    // precision, so these are blended linearly and normalized.
    if (cosAngle > 0.9995f)
        return glm::normalize(
            Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
    const float angle = std::acos(std::min(1.0f, cosAngle));
    const float s = std::sin(angle);
    const float wa = std::sin((1 - t) * angle) / s, wb = std::sin(t * angle) / s;
    return glm::normalize(
        Quat(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z));
}

PathDriver::PathDriver(std::function<Vec3()> get, std::function<void(Vec3)> set, std::vector<Vec3> offsets,
                       std::vector<float> ends, bool snapping)
    : FromStartDriver(std::move(get), std::move(set)), offsets_(std::move(offsets)), ends_(std::move(ends)),
      snapping_(snapping) {}

// Needs at least one offset and an end for each. With ends 0.25 and 1, a fraction of 0.4 falls in
// segment 1 at local (0.4 - 0.25) / 0.75 = 0.2.
void PathDriver::Apply(float fraction, const EaseSpec& e) {
    const size_t n = offsets_.size();
    size_t i = 0;
    while (i + 1 < n && fraction > ends_[i])
        ++i;
    const float begin = i == 0 ? 0.0f : ends_[i - 1];
    const float length = ends_[i] - begin;
    // A segment of no length counts as finished, which also avoids dividing by zero.
    const float local = length > 0 ? (fraction - begin) / length : 1.0f;
    const Vec3 from = i == 0 ? Vec3(0) : offsets_[i - 1];
    Vec3 v = start_ + Mix(from, offsets_[i], EvaluateEase(e.ease, local, e.shape));
    if (snapping_) v = glm::round(v);
    set_(v);
}

void JumpDriver::Apply(float fraction, const EaseSpec& e) {
    const float u = EvaluateEase(e.ease, fraction, e.shape);
    // Each jump is a rise and a fall: 2 × jumps legs, rising with out-quad, falling the same curve reversed.
    const int legs = 2 * jumps_;
    const float scaled = u * static_cast<float>(legs);
    // The cap keeps u = 1 on the last leg: two jumps give 4 legs, scaled 4 becomes leg 3 with
    // local 1, and the falling arc ends at 0.
    const int leg = std::min(legs - 1, static_cast<int>(std::floor(scaled)));
    const float local = std::clamp(scaled - static_cast<float>(leg), 0.0f, 1.0f);
    const float arc = EvaluateEase(Ease::OutQuad, leg % 2 == 0 ? local : 1 - local);
    Vec3 v = Mix(start_, end_, u);
    v.y = start_.y + (end_.y - start_.y) * u + height_ * arc;
    set_(v);
}

std::vector<float> SegmentEnds(int segments, bool growing) {
    std::vector<float> ends(static_cast<size_t>(segments));
    float sum = 0;
    // Growing lengths for three segments sum to 6, giving ends at 1/6, 1/2 and 1.
    for (int i = 0; i < segments; ++i)
        sum += growing ? static_cast<float>(i + 1) : 1.0f;
    float at = 0;
    for (int i = 0; i < segments; ++i) {
        at += (growing ? static_cast<float>(i + 1) : 1.0f) / sum;
        ends[static_cast<size_t>(i)] = at;
    }
    // Removes the rounding error of the running sum; it also requires at least one segment.
    ends.back() = 1;
    return ends;
}

int SegmentCount(int vibrato, float duration) {
    return std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
}

} // namespace sinkhole::tween_detail
