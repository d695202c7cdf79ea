#pragma once
// A world with the tween module installed, and helpers to watch values frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"
#include "support/test_world.h"

namespace sinkhole::test {

class TweenWorld : public ::testing::Test {
protected:
    TestWorld host;
    World& world = host.world;
    Tweens& tweens = InstallTweens(world);

    /// Runs headless frames for `seconds` of real time, calling `watch` after each.
    void RunFor(double seconds, const std::function<void()>& watch = {}) {
        const double end = world.time.unscaledTime + seconds - 1e-9;
        while (world.time.unscaledTime < end) {
            world.HeadlessFrame();
            if (watch) watch();
        }
    }
    /// Log lines that contain `text`.
    size_t LogLines(std::string_view text) const { return host.log->CountContaining(text); }
    /// A float tween on `value` with a linear ease.
    Tween Linear(float& value, float end, float duration) {
        return tweens.To<float>([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
            .SetEase(Ease::Linear);
    }
};

/// Frame time: one headless frame, the tolerance of every timing check.
inline constexpr double kFrame = 1.0 / 60.0;

} // namespace sinkhole::test
