/*
 * Builds the zoom from a getter and a setter that each hold their own `Ref` to the camera, so
 * neither depends on this function's locals after it returns.
 */
#include "finales/duel_zoom.h"

#include "platform/camera/camera.h"
#include "platform/core/object.h"

namespace sinkhole {

Tween ZoomDuelCamera(Tweens& tweens, GameObject& cameraObject, float end, float seconds) {
    Ref<VirtualCamera> cam(cameraObject.GetComponent<VirtualCamera>());
    VirtualCamera& lens = *cam;
    return TweenFieldOfView(
               tweens, [cam] { return cam->FieldOfView; }, [cam](float v) { cam->FieldOfView = v; }, end,
               seconds)
        .SetTarget(lens);
}

} // namespace sinkhole
