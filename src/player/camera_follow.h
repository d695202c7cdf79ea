#pragma once
/// The follow camera: the single-instance component on the camera rig of the running part of a
/// level. The rig follows the player's height and depth and stays at world x = 0; its child camera can
/// orbit a point (the cinematic mode), glide back to its rest pose and shake when the player is hurt.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class CameraFollow : public Component {
public:
    /// The first follow camera created; a later one removes its own component.
    static inline Ref<CameraFollow> Instance;

    /// The rig follows `Target` every frame while set.
    bool follow = false;
    /// What the rig follows: the player.
    Ref<Transform> Target;
    /// Subtracted from the target's world position; only y and z are used.
    Vec3 NormalOffsetFromtransform{0};
    /// The camera under the rig; it orbits, returns and shakes.
    Ref<Transform> ChildCamera;
    /// The orbit runs every frame while set.
    bool CinematicCamera = false;
    /// The point the orbit turns around.
    Ref<Transform> CinematicPoint;
    /// Orbit speed in degrees per second of game time, before `RotateSpeed`.
    float Rotate_inDegrees = 60;
    /// Orbit speed multiplier.
    float RotateSpeed = 2;
    /// World yaw of the child camera (degrees, [0, 360)) at which the orbit ends.
    float RotateLimit = 60;
    /// The rig position computed in the last frame.
    Vec3 CamPos{0};

    /// Shakes the child camera's local position for 1 second (the player's health took damage).
    void CameraShake();
    /// true: puts the child camera at the rig's pose and starts the orbit; false: glides it back to
    /// its rest pose over 1 second (without stopping an orbit that still runs).
    void PlayCinematicMode(bool Status);

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(TypeBuilder<CameraFollow>& t);
};

} // namespace sinkhole
