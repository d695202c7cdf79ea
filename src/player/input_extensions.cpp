/*
 * Answers each question by polling the current world's input module, with nothing cached between
 * calls. The mode flag picks the source: touch answers go through one phase test on touch 0, mouse
 * answers through button 0. The position and delta queries ask the held or down queries first, so
 * touch 0 is read only once it is known to exist.
 */
#include "player/input_extensions.h"

#include "platform/core/world.h"
#include "platform/input/input.h"

namespace sinkhole {
namespace {
const Input& CurrentInput() { return World::Current()->Get<Input>(); }

bool FirstTouchIn(std::initializer_list<TouchPhase> phases) {
    const Input& in = CurrentInput();
    if (in.touchCount() == 0) return false;
    const TouchPhase p = in.GetTouch(0).phase;
    for (TouchPhase q : phases)
        if (p == q) return true;
    return false;
}

Vec2 ScreenSize() {
    const Input& in = CurrentInput();
    return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}
} // namespace

bool InputExtensions::GetFingerDown() {
    if (IsUsingTouch) return FirstTouchIn({TouchPhase::Began});
    return CurrentInput().GetMouseButtonDown(0);
}

bool InputExtensions::GetFingerHeld() {
    if (IsUsingTouch) return FirstTouchIn({TouchPhase::Moved, TouchPhase::Stationary});
    return CurrentInput().GetMouseButton(0);
}

bool InputExtensions::GetFingerUp() {
    if (IsUsingTouch) return FirstTouchIn({TouchPhase::Ended, TouchPhase::Canceled});
    return CurrentInput().GetMouseButtonUp(0);
}

Vec2 InputExtensions::GetInputPosition() {
    // In touch mode held leaves out the Began phase, so down is asked too; without it the first
    // frame of a touch would read (0, 0).
    if (!GetFingerHeld() && !GetFingerDown()) return {0, 0};
    const Input& in = CurrentInput();
    return IsUsingTouch ? in.GetTouch(0).position : in.mousePosition();
}

Vec2 InputExtensions::GetInputViewportPosition() {
    if (!GetFingerHeld() && !GetFingerDown()) return {0, 0};
    return GetInputPosition() / ScreenSize();
}

Vec2 InputExtensions::GetInputDelta() {
    if (!GetFingerHeld()) return {0, 0};
    const Input& in = CurrentInput();
    if (IsUsingTouch) return in.GetTouch(0).deltaPosition / TouchInputDivisor;
    return in.mouseAxes();
}

Vec3 InputExtensions::GetCenterOfScreen(float percentageOnY) {
    // Out of range falls back to the middle and is not clamped: on a screen 800 high, 2 gives y =
    // 400, while -0.5 passes and gives -400.
    const float p = percentageOnY >= -1.0f && percentageOnY <= 1.0f ? percentageOnY : 0.5f;
    const Vec2 size = ScreenSize();
    return {size.x * 0.5f, p * size.y, 0.0f};
}

int InputExtensions::GetPointerId() {
    if (!IsUsingTouch) return -1;
    const Input& in = CurrentInput();
    // Callers ask only while a finger is down; without a touch there is no finger to name.
    return in.touchCount() > 0 ? in.GetTouch(0).fingerId : -1;
}

} // namespace sinkhole
