#include "player/camera_follow.h"

#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace sinkhole {

namespace {
constexpr float kReturnSeconds = 1;
constexpr float kShakeSeconds = 1;
constexpr Vec3 kShakeStrength{2, 2, 2};
constexpr int kShakeVibrato = 3;
constexpr float kShakeRandomness = 4; // degrees between successive shake directions
} // namespace

void CameraFollow::Reflect(TypeBuilder<CameraFollow>& t) {
    t.Name("CameraFollow")
        .Field("follow", &CameraFollow::follow)
        .Field("Target", &CameraFollow::Target)
        .Field("NormalOffsetFromtransform", &CameraFollow::NormalOffsetFromtransform)
        .Field("ChildCamera", &CameraFollow::ChildCamera)
        .Required()
        .Field("CinematicCamera", &CameraFollow::CinematicCamera)
        .Field("CinematicPoint", &CameraFollow::CinematicPoint)
        .Field("Rotate_inDegrees", &CameraFollow::Rotate_inDegrees)
        .Field("RotateSpeed", &CameraFollow::RotateSpeed)
        .Field("RotateLimit", &CameraFollow::RotateLimit)
        .Method("CameraShake", &CameraFollow::CameraShake)
        .Method("PlayCinematicMode", &CameraFollow::PlayCinematicMode);
}

void CameraFollow::Awake() {
    CameraFollow* registered = Instance.get();
    if (registered && registered != this)
        world().Destroy(*this); // the component only, not its object
    else
        Instance = Ref<CameraFollow>(this);
}

void CameraFollow::Start() {
    transform().SetEulerAngles(Vec3(0));
}

void CameraFollow::Update() {
    if (follow) {
        const Vec3 target = Target->position();
        // x stays 0: the camera does not swing with the player's sideways steering.
        CamPos = Vec3(0, target.y - NormalOffsetFromtransform.y, target.z - NormalOffsetFromtransform.z);
        transform().SetPosition(CamPos);
    }
    if (!CinematicCamera) return;
    Transform& child = *ChildCamera;
    if (child.eulerAngles().y >= RotateLimit) {
        CinematicCamera = false;
        return;
    }
    // Orbit about the world up axis through the cinematic point, turning position and orientation.
    const float degrees = Rotate_inDegrees * world().time.deltaTime * RotateSpeed;
    const Quat turn = AngleAxis(degrees, kUp);
    const Vec3 pivot = CinematicPoint->position();
    child.SetPositionAndRotation(pivot + turn * (child.position() - pivot), turn * child.rotation());
}

void CameraFollow::PlayCinematicMode(bool Status) {
    Transform& child = *ChildCamera;
    if (Status) {
        child.SetLocalRotation(Quat(1, 0, 0, 0));
        child.SetLocalPosition(Vec3(0));
        CinematicCamera = true;
        return;
    }
    // The orbit is not stopped here: one still running goes on against these tweens.
    Tweens& tweens = world().Get<Tweens>();
    TweenLocalPosition(tweens, child, Vec3(0), kReturnSeconds);
    TweenLocalRotation(tweens, child, Vec3(0), kReturnSeconds);
}

void CameraFollow::CameraShake() {
    // Linear swings (the shake's own default) that fade out; overlapping shakes both write.
    ShakePosition(world().Get<Tweens>(), *ChildCamera, kShakeSeconds, kShakeStrength, kShakeVibrato,
                  kShakeRandomness,
                  /*snapping=*/false, /*fadeOut=*/true);
}

} // namespace sinkhole
