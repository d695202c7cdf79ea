#pragma once
/// Game time as components read it.
#include <cstdint>

namespace sinkhole {

struct Time {
    /// Seconds of this frame: real time since the last frame capped at 1/3 s, times the time scale.
    /// Inside a fixed update it reads as the fixed step.
    float deltaTime = 0;
    /// The same without the time scale.
    float unscaledDeltaTime = 0;
    /// Scaled seconds since start.
    double time = 0;
    /// Unscaled seconds since start (what `--seconds` and the event files count).
    double unscaledTime = 0;
    /// Seconds per physics step.
    float fixedDeltaTime = 0.02f;
    /// Multiplies game time; 0 freezes it. Negative values are taken as 0.
    float timeScale = 1;
    /// Frames per second the loop aims for; headless runs advance one over it per frame.
    int targetFrameRate = 60;
    int64_t frameCount = 0;
    bool inFixedStep = false;

    static constexpr float kMaxFrameTime = 1.0f / 3.0f;
    /// The seconds a headless frame advances: one over the target rate (60 when it is not positive).
    float HeadlessFrameTime() const { return 1.0f / static_cast<float>(targetFrameRate > 0 ? targetFrameRate : 60); }
};

} // namespace sinkhole
