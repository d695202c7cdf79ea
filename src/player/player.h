#pragma once
/// The player and camera: pointer input, the runner, growth and score, the follow camera and the
/// auxiliary cameras.
namespace sinkhole {
class TypeRegistry;
/// PlayerMovement, PlayerScaler, CameraFollow, CamSplinefollow, CineMachineLockCamera and DepthCam.
void RegisterPlayerTypes(TypeRegistry& registry);
} // namespace sinkhole
