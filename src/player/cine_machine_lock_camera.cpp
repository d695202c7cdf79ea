/*
 * Overwrites x alone, so y and z stay as the body stage left them: with the default 10, (3, 5, -8)
 * becomes (10, 5, -8).
 */
#include "player/cine_machine_lock_camera.h"

namespace sinkhole {

void CineMachineLockCamera::Reflect(TypeBuilder<CineMachineLockCamera>& t) {
    t.Name("CineMachineLockCamera").Field("m_ZPosition", &CineMachineLockCamera::m_ZPosition);
}

void CineMachineLockCamera::PostPipelineStageCallback(VirtualCamera& /*vcam*/, Stage stage,
                                                      CameraState& state, float /*deltaTime*/) {
    if (stage == Stage::Body) state.position.x = m_ZPosition;
}

} // namespace sinkhole
