#include "player/depth_cam.h"

#include "platform/camera/camera.h"

namespace sinkhole {

void DepthCam::Reflect(TypeBuilder<DepthCam>& t) {
    t.Name("DepthCam").Field("m_camera", &DepthCam::m_camera).Required();
}

void DepthCam::Start() {
    Camera& camera = *m_camera;
    camera.clearFlags = CameraClear::Depth; // keeps the image drawn so far
    camera.depth = 1;                       // after every camera of a lower depth
}

} // namespace sinkhole
