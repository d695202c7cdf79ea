/*
 * Maps linear progress to eased progress through a table of curves, and converts between eases and
 * their names. Out and InOut derive many curves by mirroring an in-curve, so one formula can serve
 * three eases. The table is indexed by the enum's value, an order checked at compile time.
 * EvaluateEase clamps the progress before calling a curve, so the table's functions can count on 0
 * to 1.
 */
#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>

namespace sinkhole {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness, each lifted so that neighbours meet at 1. At t = 1/2.75 the
// first gives 7.5625 / 7.5625 = 1 and the second gives 0.25 + 0.75 = 1, then dips to 0.75 at its
// middle.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The elastic curve shared by the three elastic eases: a sine of the given period under a decaying
// exponential, shifted so that it starts at its zero crossing.
float ElasticIn(float t, float amplitude, float period) {
    // The ends are returned exactly: at t = 0 the exponential is still 2^-10, so the formula alone
    // could leave a small jump at the start.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // asin(1 / a) below is defined only for a of at least 1.
    const float a = std::max(1.0f, amplitude);
    // This shift makes the curve arrive at exactly 1 when u is 0, since a * sin(asin(1 / a)) = 1.
    // With period 0.3, amplitude 1 gives a shift of 0.075 and amplitude 2 gives 0.025. The first
    // branch is the same formula with asin(1) = pi / 2 worked out.
    const float s = a == 1 ? period / 4 : period / (2 * kPi) * std::asin(1 / a);
    const float u = t - 1;
    return -(a * std::pow(2.0f, 10 * u) * std::sin((u - s) * (2 * kPi) / period));
}

float InOut(float (*in)(float), float t) {
    // The first half plays the in-curve at double speed and half height; the second is its point
    // mirror about (0.5, 0.5). With InQuad, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float InSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float InQuad(float t) {
    return t * t;
}
float InCubic(float t) {
    return t * t * t;
}
float InQuart(float t) {
    return t * t * t * t;
}
float InQuint(float t) {
    return t * t * t * t * t;
}
float InExpo(float t) {
    // The power alone would start at 2^-10 instead of 0.
    return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
float InCirc(float t) {
    // The max keeps the square root real should t slip past 1.
    return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
}
float InBounce(float t) {
    return 1 - OutBounce(1 - t);
}

// Runs the in-curve backwards and upside down, so a slow start becomes a slow end: InQuad at t =
// 0.25 turns into 1 - 0.75 * 0.75 = 0.4375.
float Out(float (*in)(float), float t) {
    return 1 - in(1 - t);
}

float InBack(float t, float s) {
    // Negative while t is below s / (s + 1), which is the pull back before the move; with s =
    // 1.70158 that lasts until about t = 0.63.
    return t * t * ((s + 1) * t - s);
}

float ElasticPeriod(const EaseShape& shape, float classic) {
    return shape.period > 0 ? shape.period : classic;
}

// Every ease in the order of the enum, with its usual name and its curve on a clamped `t`.
struct EaseEntry {
    Ease ease;
    const char* name;
    // A plain function pointer, so entries must be lambdas without captures; that also lets the
    // table be a compile-time constant.
    float (*curve)(float t, const EaseShape& shape);
};
constexpr EaseEntry kEases[] = {
    {Ease::Linear, "Linear", [](float t, const EaseShape&) { return t; }},
    {Ease::InSine, "InSine", [](float t, const EaseShape&) { return InSine(t); }},
    {Ease::OutSine, "OutSine", [](float t, const EaseShape&) { return std::sin(t * kPi / 2); }},
    {Ease::InOutSine, "InOutSine", [](float t, const EaseShape&) { return -(std::cos(kPi * t) - 1) / 2; }},
    {Ease::InQuad, "InQuad", [](float t, const EaseShape&) { return InQuad(t); }},
    {Ease::OutQuad, "OutQuad", [](float t, const EaseShape&) { return Out(InQuad, t); }},
    {Ease::InOutQuad, "InOutQuad", [](float t, const EaseShape&) { return InOut(InQuad, t); }},
    {Ease::InCubic, "InCubic", [](float t, const EaseShape&) { return InCubic(t); }},
    {Ease::OutCubic, "OutCubic", [](float t, const EaseShape&) { return Out(InCubic, t); }},
    {Ease::InOutCubic, "InOutCubic", [](float t, const EaseShape&) { return InOut(InCubic, t); }},
    {Ease::InQuart, "InQuart", [](float t, const EaseShape&) { return InQuart(t); }},
    {Ease::OutQuart, "OutQuart", [](float t, const EaseShape&) { return Out(InQuart, t); }},
    {Ease::InOutQuart, "InOutQuart", [](float t, const EaseShape&) { return InOut(InQuart, t); }},
    {Ease::InQuint, "InQuint", [](float t, const EaseShape&) { return InQuint(t); }},
    {Ease::OutQuint, "OutQuint", [](float t, const EaseShape&) { return Out(InQuint, t); }},
    {Ease::InOutQuint, "InOutQuint", [](float t, const EaseShape&) { return InOut(InQuint, t); }},
    {Ease::InExpo, "InExpo", [](float t, const EaseShape&) { return InExpo(t); }},
    {Ease::OutExpo, "OutExpo",
     [](float t, const EaseShape&) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }},
    {Ease::InOutExpo, "InOutExpo",
     [](float t, const EaseShape&) { return t <= 0 || t >= 1 ? t : InOut(InExpo, t); }},
    {Ease::InCirc, "InCirc", [](float t, const EaseShape&) { return InCirc(t); }},
    {Ease::OutCirc, "OutCirc", [](float t, const EaseShape&) { return Out(InCirc, t); }},
    {Ease::InOutCirc, "InOutCirc", [](float t, const EaseShape&) { return InOut(InCirc, t); }},
    {Ease::InElastic, "InElastic",
     [](float t, const EaseShape& shape) {
         return ElasticIn(t, shape.amplitude, ElasticPeriod(shape, 0.3f));
     }},
    {Ease::OutElastic, "OutElastic",
     [](float t, const EaseShape& shape) {
         return 1 - ElasticIn(1 - t, shape.amplitude, ElasticPeriod(shape, 0.3f));
     }},
    {Ease::InOutElastic, "InOutElastic",
     [](float t, const EaseShape& shape) {
         const float p = ElasticPeriod(shape, 0.45f);
         return t < 0.5f ? ElasticIn(2 * t, shape.amplitude, p) / 2
                         : 1 - ElasticIn(2 - 2 * t, shape.amplitude, p) / 2;
     }},
    {Ease::InBack, "InBack", [](float t, const EaseShape& shape) { return InBack(t, shape.overshoot); }},
    {Ease::OutBack, "OutBack",
     [](float t, const EaseShape& shape) { return 1 - InBack(1 - t, shape.overshoot); }},
    {Ease::InOutBack, "InOutBack",
     [](float t, const EaseShape& shape) {
         const float s = shape.overshoot * 1.525f;
         return t < 0.5f ? InBack(2 * t, s) / 2 : 1 - InBack(2 - 2 * t, s) / 2;
     }},
    {Ease::InBounce, "InBounce", [](float t, const EaseShape&) { return InBounce(t); }},
    {Ease::OutBounce, "OutBounce", [](float t, const EaseShape&) { return OutBounce(t); }},
    {Ease::InOutBounce, "InOutBounce", [](float t, const EaseShape&) { return InOut(InBounce, t); }},
};

// EvaluateEase and EaseName index the table directly, so a swapped entry would silently give
// another ease's curve or name.
constexpr bool InEnumOrder() {
    for (size_t i = 0; i < std::size(kEases); ++i)
        if (static_cast<size_t>(kEases[i].ease) != i) return false;
    return true;
}
// The order check alone cannot notice entries missing from the tail, hence the size check. An ease
// added after InOutBounce needs a table entry and the new last enumerator named here.
static_assert(InEnumOrder() && std::size(kEases) == static_cast<size_t>(Ease::InOutBounce) + 1,
              "kEases lists every ease once, in the order of the enum");

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only and does not depend on the locale; other characters must match
        // exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

float EvaluateEase(Ease ease, float t, const EaseShape& shape) {
    // A negative enum value becomes a huge index here, so the single upper bound check below
    // covers both sides. A value outside the table eases linearly.
    const auto index = static_cast<size_t>(ease);
    t = std::clamp(t, 0.0f, 1.0f);
    return index < std::size(kEases) ? kEases[index].curve(t, shape) : t;
}

bool TryEaseFromName(std::string_view name, Ease& out) {
    // A miss leaves out untouched, which EaseFromName relies on to keep its OutQuad default.
    for (const EaseEntry& n : kEases)
        if (SameIgnoringCase(n.name, name)) {
            out = n.ease;
            return true;
        }
    return false;
}

Ease EaseFromName(std::string_view name) {
    Ease e = Ease::OutQuad;
    TryEaseFromName(name, e);
    return e;
}

const char* EaseName(Ease ease) {
    const auto index = static_cast<size_t>(ease);
    // The fallback agrees with EaseFromName's default, although EvaluateEase treats such a value
    // as linear.
    return index < std::size(kEases) ? kEases[index].name : "OutQuad";
}

} // namespace sinkhole
