/*
 * Checks how real frame time becomes game time: the cap on long frames, the time scale, the number
 * of fixed steps and the length of routine waits. The world tests set the rate or scale first,
 * then step frames and read the clock or what a component noted. The last test covers the ranges
 * and repeatability of Random.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"

using namespace sinkhole;

namespace {
struct StepCounter : Component {
    int steps = 0;
    float lastFixedDelta = 0;
    void FixedUpdate() override {
        ++steps;
        // During a fixed step deltaTime reads as the step length, not the frame's length, which is
        // what gets noted here.
        lastFixedDelta = world().time.deltaTime;
    }
};
} // namespace

TEST(Time, FrameTimeIsCappedAndScaledWhileUnscaledTimeIgnoresTheScale) {
    test::TestWorld t;
    t.world.time.timeScale = 0.5f;
    // The cap comes before the scale: 1 s is cut to 1/3 s, then halved to 1/6 s. Scaling first
    // would give 0.5 s, cut to 1/3 s.
    t.world.Frame(1.0f);
    EXPECT_FLOAT_EQ(t.world.time.unscaledDeltaTime, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(t.world.time.deltaTime, 1.0f / 6.0f);
    EXPECT_NEAR(t.world.time.unscaledTime, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(t.world.time.time, 1.0 / 6.0, 1e-6);
}

TEST(Time, FixedStepsFollowTheScaledTimeOwed) {
    struct Case {
        int targetRate;
        float timeScale;
        int frames;
        int expectedSteps;
    };
    // 0.02 s steps: one second of game time makes 50 steps whatever the frame rate.
    const Case cases[] = {
        {60, 1.0f, 60, 50},   // about five steps in six frames
        {120, 1.0f, 120, 50}, // a step every other frame or so
        {60, 0.5f, 60, 25},   // half speed, half the steps
        {60, 0.0f, 60, 0},    // frozen: no steps at all
        {30, 1.0f, 30, 50},   // more than one step in a frame
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so no time owed carries over from the one before.
        test::TestWorld t;
        t.world.time.targetFrameRate = c.targetRate;
        t.world.time.timeScale = c.timeScale;
        auto& counter = t.world.CreateObject("C").AddComponent<StepCounter>();
        t.Frames(c.frames);
        // One step of slack, because the last step may fall just before or just after the final
        // frame.
        EXPECT_NEAR(counter.steps, c.expectedSteps, 1) << "rate " << c.targetRate << " scale " << c.timeScale;
        if (c.expectedSteps > 0) {
            EXPECT_FLOAT_EQ(counter.lastFixedDelta, 0.02f);
        }
    }
}

TEST(Time, WaitsCountScaledTimeAndEndWithTheirObject) {
    test::TestWorld t;
    struct Waiter : Component {
        std::vector<double> woke;
        Routine Run(double seconds) {
            co_await WaitForSeconds(seconds);
            // Noted in unscaled time although the wait counts scaled time, so the stretch shows: 1
            // s at scale 0.5 ends near 2.0.
            woke.push_back(world().time.unscaledTime);
        }
    };
    t.world.time.timeScale = 0.5f;
    auto& w = t.world.CreateObject("W").AddComponent<Waiter>();
    w.StartRoutine(w.Run(1.0));
    t.RunFor(1.5);
    EXPECT_TRUE(w.woke.empty()) << "1 s of game time at half speed takes 2 s";
    // Brings the total to 2.1 s of real time, or 1.05 s of game time, just past the wait.
    t.RunFor(0.6);
    ASSERT_EQ(w.woke.size(), 1u);
    EXPECT_NEAR(w.woke[0], 2.0, 0.02);

    w.StartRoutine(w.Run(0.1));
    w.gameObject().SetActive(false);
    w.gameObject().SetActive(true);
    // The wait of 0.1 s would be over after 0.2 s of real time, so a routine that had survived
    // would have woken by now.
    t.RunFor(1.0);
    EXPECT_EQ(w.woke.size(), 1u) << "deactivating the object ends its routines";
}

TEST(Random, IntegerRangesExcludeTheTopAndFloatRangesIncludeBoth) {
    Random r(7);
    bool sawLow = false, sawTop = false;
    for (int i = 0; i < 5000; ++i) {
        const int v = r.Range(2, 6);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 6);
        sawLow |= v == 2;
        // 5 is the highest value that Range(2, 6) can give, so seeing both 2 and 5 shows that the
        // whole range is reached.
        sawTop |= v == 5;
        const float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawTop);
    EXPECT_EQ(r.Range(3, 3), 3) << "an empty range gives its lower bound";
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.NextBits(), b.NextBits()) << "same seed, same sequence";
}
