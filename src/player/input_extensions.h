#pragma once
/// The questions the game asks of the player's single pointer. Mouse mode (the default, used on every
/// platform) reads the primary button, the mouse position and the two mouse axes; touch mode reads the
/// first touch. All answers are about the current frame of the running world.
#include "platform/core/math.h"

namespace sinkhole {

class InputExtensions {
public:
    /// Touch mode when true. Nothing in the game sets it.
    static inline bool IsUsingTouch = false;
    /// In touch mode the first touch's frame movement in pixels is divided by this.
    static inline float TouchInputDivisor = 0;

    static bool GetFingerDown();
    static bool GetFingerHeld();
    static bool GetFingerUp();
    /// Screen pixels while held or down, else (0, 0).
    static Vec2 GetInputPosition();
    /// Fractions of the screen while held or down, else (0, 0).
    static Vec2 GetInputViewportPosition();
    /// The frame movement while held, else (0, 0).
    static Vec2 GetInputDelta();
    /// (width / 2, p * height, 0) with p = percentageOnY within [-1, 1], else 0.5.
    static Vec3 GetCenterOfScreen(float percentageOnY);
    /// -1 in mouse mode; the first touch's finger id in touch mode.
    static int GetPointerId();
};

} // namespace sinkhole
