/*
 * Hands the player and camera component types to the type registry, together with the scene rule
 * that checks runner tracks against the finish lines.
 */
#include "player/player.h"

#include "player/approach_call.h"
#include "player/cam_spline_follow.h"
#include "player/camera_follow.h"
#include "player/cine_machine_lock_camera.h"
#include "player/depth_cam.h"
#include "player/finish_reach.h"
#include "player/player_movement.h"
#include "player/player_scaler.h"
#include "player/road_progress.h"

namespace sinkhole {

void RegisterPlayerTypes(TypeRegistry& registry) {
    registry.Add<PlayerMovement>();
    registry.Add<PlayerScaler>();
    registry.Add<CameraFollow>();
    registry.Add<CamSplinefollow>();
    registry.Add<CineMachineLockCamera>();
    registry.Add<DepthCam>();
    registry.Add<RoadProgress>();
    registry.Add<ApproachCall>();
    // Only the function is stored here; a Plan and a ProblemSink reach it when the rule is run.
    registry.AddSceneRule(CheckFinishReach);
}

} // namespace sinkhole
