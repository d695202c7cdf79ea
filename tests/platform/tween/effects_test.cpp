// Punch, shake and jump tweens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tween_fixture.h"

namespace sinkhole::test {
namespace {

using TweenPunch = TweenWorld;

TEST_F(TweenPunch, TweenPunchSwingsPastItsStartAndReturnsToIt) {
    struct Case {
        float duration;
        int vibrato;
        float elasticity;
        float lowest; // of x: the deepest swing past the start (the first backward swing)
    };
    const Case cases[] = {
        {0.25f, 10, 1, 1.0f},  // 2 segments: out and straight back, never past the start
        {1.0f, 10, 1, 0.775f}, // 10 segments: the first backward swing reaches −0.9 × punch
        {1.0f, 10, 0, 1.0f},   // no elasticity: no swing past the start
    };
    for (const Case& c : cases) {
        TestWorld fresh;
        Tweens& tw = InstallTweens(fresh.world);
        GameObject& hole = fresh.world.CreateObject("hole");
        float low = 1, high = 1;
        bool completed = false;
        PunchScale(tw, hole.transform(), Vec3(0.25f, 0, 0.25f), c.duration, c.vibrato, c.elasticity)
            .SetEase(Ease::Linear)
            .OnComplete([&] { completed = true; });
        // Sample finely so that the short first segments are seen.
        for (int i = 0; i < 1000 && !completed; ++i) {
            fresh.world.Frame(0.002f);
            low = std::min(low, hole.transform().localScale().x);
            high = std::max(high, hole.transform().localScale().x);
        }
        EXPECT_TRUE(completed);
        EXPECT_EQ(hole.transform().localScale(), Vec3(1)) << c.duration;
        EXPECT_NEAR(high, 1.25f, 0.01f) << c.duration;
        EXPECT_NEAR(low, c.lowest, 0.01f) << c.duration;
    }
}

TEST_F(TweenPunch, RotationPunchAddsDegreesAndComesBack) {
    GameObject& o = world.CreateObject("o");
    o.transform().SetLocalEulerAngles(Vec3(0, 90, 0));
    float highest = 90;
    PunchRotation(tweens, o.transform(), Vec3(0, 30, 0), 0.5f, 4, 0.5f);
    RunFor(0.6, [&] { highest = std::max(highest, o.transform().localEulerAngles().y); });
    EXPECT_GT(highest, 110);
    EXPECT_LE(highest, 120.01f);
    EXPECT_NEAR(o.transform().localEulerAngles().y, 90, 1e-3);
}

using TweenShake = TweenWorld;

TEST_F(TweenShake, StaysWithinItsStrengthAndEndsAtItsStart) {
    GameObject& cam = world.CreateObject("camera");
    cam.transform().SetLocalPosition(Vec3(1, 2, 3));
    const Vec3 strength(2, 2, 2);
    float farthest = 0;
    bool outside = false;
    ShakePosition(tweens, cam.transform(), 1, strength, 3, 4, false, true);
    RunFor(1.2, [&] {
        const Vec3 off = cam.transform().localPosition() - Vec3(1, 2, 3);
        for (int a = 0; a < 3; ++a)
            outside |= std::abs(off[a]) > strength[a] + 1e-4f;
        farthest = std::max(farthest, glm::length(off));
    });
    EXPECT_FALSE(outside);
    EXPECT_GT(farthest, 1.0f); // it did shake
    EXPECT_EQ(cam.transform().localPosition(), Vec3(1, 2, 3));
}

TEST_F(TweenShake, DrawsFromTheWorldsSeededRandomNumbers) {
    auto samples = [](uint64_t seed) {
        TestWorld w;
        w.world.random.Seed(seed);
        Tweens& tw = InstallTweens(w.world);
        GameObject& o = w.world.CreateObject("o");
        ShakePosition(tw, o.transform(), 1, 1.0f, 10);
        std::vector<Vec3> out;
        for (int i = 0; i < 30; ++i) {
            w.world.HeadlessFrame();
            out.push_back(o.transform().localPosition());
        }
        return out;
    };
    EXPECT_EQ(samples(7), samples(7));
    EXPECT_NE(samples(7), samples(8));
}

TEST_F(TweenShake, TwoOverlappingShakesBothWriteUntilTheyEnd) {
    GameObject& cam = world.CreateObject("camera");
    int completions = 0;
    ShakePosition(tweens, cam.transform(), 1, 2.0f, 3, 4).OnComplete([&] { ++completions; });
    RunFor(0.3);
    ShakePosition(tweens, cam.transform(), 1, 2.0f, 3, 4).OnComplete([&] { ++completions; });
    RunFor(1.1);
    EXPECT_EQ(completions, 2);
    // Each restores the value it started from: the second started mid-shake of the first.
    EXPECT_LT(glm::length(cam.transform().localPosition()), 2.0f * std::sqrt(3.0f));
}

using TweenJump = TweenWorld;

TEST_F(TweenJump, EndsAtItsEndAfterReachingItsApexOncePerJump) {
    struct Case {
        Vec3 end;
        float height;
        int jumps;
        float apex; // the highest y reached
    };
    const Case cases[] = {
        // The rise of 2 keeps adding while the arc turns, so the top lies just past half time:
        // at 0.525 of the way, 2 × 0.525 + 10 × (1 − 0.05²).
        {Vec3(4, 2, -6), 10, 1, 11.025f},
        {Vec3(4, 0, 0), 1, 2, 1}, // two arcs of height 1
    };
    for (const Case& c : cases) {
        TestWorld fresh;
        Tweens& tw = InstallTweens(fresh.world);
        GameObject& battery = fresh.world.CreateObject("battery");
        float apex = -100;
        int peaks = 0;
        float previous = 0, slope = 0;
        JumpLocalPosition(tw, battery.transform(), c.end, c.height, c.jumps, 1).SetEase(Ease::Linear);
        for (int i = 0; i < 70; ++i) {
            fresh.world.HeadlessFrame();
            const Vec3 p = battery.transform().localPosition();
            apex = std::max(apex, p.y);
            const float s = p.y - previous;
            if (slope > 0 && s <= 0) ++peaks;
            if (i == 29) {
                EXPECT_NEAR(p.x, c.end.x / 2, 1e-3) << "x moves in a straight line";
            }
            previous = p.y;
            slope = s;
        }
        EXPECT_EQ(battery.transform().localPosition(), c.end);
        EXPECT_NEAR(apex, c.apex, 0.01f);
        EXPECT_EQ(peaks, c.jumps);
    }
}

TEST_F(TweenJump, ItsEaseWarpsTheWholeJump) {
    GameObject& o = world.CreateObject("o");
    JumpLocalPosition(tweens, o.transform(), Vec3(10, 0, 0), 5, 1, 1); // out-quad by default
    RunFor(0.5);
    // Out-quad at half time is three quarters of the way; the arc is past its apex, coming down.
    EXPECT_NEAR(o.transform().localPosition().x, 7.5f, 0.01f);
    EXPECT_NEAR(o.transform().localPosition().y, 5 * 0.75f, 0.01f);
}

} // namespace
} // namespace sinkhole::test
