// Eases against published reference values, not against their own formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/ease.h"

namespace sinkhole {
namespace {

constexpr Ease kAll[] = {
    Ease::Linear,       Ease::InSine,  Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart,   Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,    Ease::InCirc,  Ease::OutCirc,  Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,  Ease::OutBack,  Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : kAll) {
        EXPECT_NEAR(EvaluateEase(e, 0), 0, 1e-6) << EaseName(e);
        EXPECT_NEAR(EvaluateEase(e, 1), 1, 1e-6) << EaseName(e);
        // Outside 0 to 1 the progress is clamped, never extrapolated.
        EXPECT_NEAR(EvaluateEase(e, -0.5f), 0, 1e-6) << EaseName(e);
        EXPECT_NEAR(EvaluateEase(e, 1.5f), 1, 1e-6) << EaseName(e);
    }
}

TEST(Ease, PublishedValuesAtTheMiddle) {
    struct Case {
        Ease ease;
        float expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},        {Ease::OutQuad, 0.75f},        {Ease::InQuad, 0.25f},
        {Ease::InCubic, 0.125f},     {Ease::OutCubic, 0.875f},      {Ease::InQuart, 0.0625f},
        {Ease::InQuint, 0.03125f},   {Ease::InOutQuad, 0.5f},       {Ease::InOutSine, 0.5f},
        {Ease::InSine, 0.29289322f},                              // 1 − cos(π/4)
        {Ease::InExpo, 0.03125f},                                 // 2^−5
        {Ease::OutExpo, 0.96875f},   {Ease::InCirc, 0.13397460f}, // 1 − √0.75
        {Ease::OutBack, 1.0876975f}, {Ease::InBack, -0.0876975f},   {Ease::OutBounce, 0.765625f},
        {Ease::InBounce, 0.234375f}, {Ease::OutElastic, 1.015625f}, // the decayed wave is half a crest above
                                                                    // 1 here
        {Ease::InOutElastic, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.expected, 1e-5) << EaseName(c.ease);
}

float Extreme(Ease e, bool highest) {
    float best = highest ? -10.0f : 10.0f;
    for (int i = 0; i <= 100000; ++i) {
        const float v = EvaluateEase(e, static_cast<float>(i) / 100000.0f);
        best = highest ? std::max(best, v) : std::min(best, v);
    }
    return best;
}

TEST(Ease, BackOvershootsByTenPercentAndElasticPeaksAtItsFirstCrest) {
    // The classic overshoot 1.70158 is the one that overshoots by a tenth; in-out scales it by 1.525
    // to keep a tenth on each side.
    EXPECT_NEAR(Extreme(Ease::OutBack, true), 1.1f, 1e-3);
    EXPECT_NEAR(Extreme(Ease::InBack, false), -0.1f, 1e-3);
    EXPECT_NEAR(Extreme(Ease::InOutBack, true), 1.1f, 2e-3);
    EXPECT_NEAR(Extreme(Ease::InOutBack, false), -0.1f, 2e-3);
    // Period 0.3: the first crest sits half a period in, at t = 0.15, 2^−1.5 above 1.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.15f), 1 + std::pow(2.0f, -1.5f), 1e-4);
    // A bounce touches the ground (1) at 1 / 2.75 and bounces back below it.
    EXPECT_NEAR(EvaluateEase(Ease::OutBounce, 1 / 2.75f), 1, 1e-5);
    EXPECT_LT(EvaluateEase(Ease::OutBounce, 1.5f / 2.75f), 1);
}

TEST(Ease, AGivenOvershootAndPeriodChangeTheCurve) {
    EXPECT_NEAR(EvaluateEase(Ease::OutBack, 0.5f, {.overshoot = 0}), 0.875f, 1e-5); // no overshoot: out-cubic
    // A longer period moves the first crest later.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.5f, {.period = 1}), 1 + std::pow(2.0f, -5.0f), 1e-4);
}

TEST(Ease, NamesResolveIgnoringCaseAndUnknownNamesFallBackToOutQuad) {
    for (Ease e : kAll)
        EXPECT_EQ(EaseFromName(EaseName(e)), e) << EaseName(e);
    EXPECT_EQ(EaseFromName("outback"), Ease::OutBack);
    EXPECT_EQ(EaseFromName("INOUTSINE"), Ease::InOutSine);
    EXPECT_EQ(EaseFromName("Wobble"), Ease::OutQuad);
    EXPECT_EQ(EaseFromName(""), Ease::OutQuad);
    Ease e = Ease::Linear;
    EXPECT_FALSE(TryEaseFromName("OutBackk", e));
    EXPECT_EQ(e, Ease::Linear);
}

} // namespace
} // namespace sinkhole
