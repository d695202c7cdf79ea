#pragma once
/// The duel camera's zoom: a tween of the lens field of view of the virtual camera on an object.
#include "platform/tween/tween.h"

namespace sinkhole {

class GameObject;

/// Tweens the field of view of the virtual camera on `cameraObject` from its value when the tween
/// starts to `end` degrees, in game time, bound to the camera (it dies with it). An object without a
/// virtual camera is a fault of the scene.
Tween ZoomDuelCamera(Tweens& tweens, GameObject& cameraObject, float end, float seconds);

} // namespace sinkhole
