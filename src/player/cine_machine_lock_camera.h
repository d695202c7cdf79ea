#pragma once
/// A virtual-camera extension that pins the x coordinate of the camera's position to a fixed value
/// after the body stage has placed it. (The field keeps its scene name, `m_ZPosition`, although the
/// pinned coordinate is x.)
#include "platform/camera/camera.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class CineMachineLockCamera : public CameraExtension {
public:
    /// World units the x coordinate of the camera's position is pinned to.
    float m_ZPosition = 10;

    void PostPipelineStageCallback(VirtualCamera& vcam, Stage stage, CameraState& state,
                                   float deltaTime) override;
    static void Reflect(TypeBuilder<CineMachineLockCamera>& t);
};

} // namespace sinkhole
