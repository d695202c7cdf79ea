#pragma once
/// Turns a camera into an overlay that draws on top of the cameras of lower depth.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Camera;

class DepthCam : public Component {
public:
    /// The camera to turn into an overlay; set in the scene.
    Ref<Camera> m_camera;

    void Start() override;
    static void Reflect(TypeBuilder<DepthCam>& t);
};

} // namespace sinkhole
