#include <algorithm>

#include "platform/camera/camera.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace sinkhole {

void CameraBrain::Reflect(TypeBuilder<CameraBrain>& t) {
    t.Name("CameraBrain").Field("blendTime", &CameraBrain::blendTime);
}

void CameraBrain::OnEnable() {
    InstallCameras(world()).Add(*this);
}
void CameraBrain::OnDisable() {
    CamerasOf(world()).Remove(*this);
}

float CameraBrain::blendProgress() const {
    return blending_ && blendTime > 0 ? std::clamp(elapsed_ / blendTime, 0.0f, 1.0f) : 1.0f;
}

void CameraBrain::Tick(float deltaTime) {
    VirtualCamera* best = CamerasOf(world()).Best();
    if (!best) return; // nothing to show: the camera keeps the last pose
    const CameraState target = best->UpdatePipeline(deltaTime);

    if (best != active_.get()) {
        active_ = best;
        // The first choice is a cut; every later change blends from what the camera showed last,
        // which also takes over smoothly from a blend that was still running.
        blending_ = hasOutput_ && blendTime > 0;
        from_ = output_;
        elapsed_ = 0;
    }

    if (blending_) {
        elapsed_ += std::max(deltaTime, 0.0f);
        // A small tolerance, so that a blend summed from frame times ends on the frame it is due.
        const float u = elapsed_ >= blendTime - 1e-5f ? 1.0f : elapsed_ / blendTime;
        const float w = u * u * (3.0f - 2.0f * u);
        output_.position = glm::mix(from_.position, target.position, w);
        output_.rotation = glm::normalize(glm::slerp(from_.rotation, target.rotation, w));
        output_.fieldOfView = from_.fieldOfView + (target.fieldOfView - from_.fieldOfView) * w;
        if (u >= 1.0f) blending_ = false;
    } else {
        output_ = target;
    }
    hasOutput_ = true;

    transform().SetPositionAndRotation(output_.position, output_.rotation);
    if (Camera* camera = gameObject().GetComponent<Camera>()) camera->fieldOfView = output_.fieldOfView;
}

} // namespace sinkhole
