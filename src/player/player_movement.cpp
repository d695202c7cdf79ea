#include "player/player_movement.h"

#include "flow/finish_line.h"
#include "flow/hole_manager.h"
#include "platform/core/format.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/track/track.h"
#include "platform/tween/tween.h"
#include "player/input_extensions.h"

namespace sinkhole {

namespace {
constexpr Vec3 kRunnerGravity{0, -49, 0};
}

void PlayerMovement::Reflect(TypeBuilder<PlayerMovement>& t) {
    t.Name("PlayerMovement")
        .Order(-10)
        .Field("sf", &PlayerMovement::sf)
        .Required()
        .Field("swipespeed", &PlayerMovement::swipespeed)
        .Field("Clamp", &PlayerMovement::Clamp)
        .Field("isMoving", &PlayerMovement::isMoving)
        .Field("isFinish", &PlayerMovement::isFinish)
        .Field("movementDoll", &PlayerMovement::movementDoll)
        .Method("RoundStarted", &PlayerMovement::RoundStarted)
        .Method("FinishLineCrossed", &PlayerMovement::FinishLineCrossed)
        .Method("OnScaleChange", &PlayerMovement::OnScaleChange);
}

void PlayerMovement::Awake() {
    // Tweens left over from the previous level stop here, none of them completing.
    if (Tweens* tweens = world().Find<Tweens>()) tweens->KillAll();
    Instance = Ref<PlayerMovement>(this);
}

void PlayerMovement::OnEnable() {
    HoleManager::OnROundStart.Subscribe(this, &PlayerMovement::RoundStarted);
    FinishLine::OnFInishLineCrossed.Subscribe(this, &PlayerMovement::FinishLineCrossed);
}

void PlayerMovement::OnDisable() {
    HoleManager::OnROundStart.Unsubscribe(this, &PlayerMovement::RoundStarted);
    FinishLine::OnFInishLineCrossed.Unsubscribe(this, &PlayerMovement::FinishLineCrossed);
}

void PlayerMovement::Start() {
    if (Physics* physics = world().Find<Physics>()) physics->SetGravity(kRunnerGravity);
    DeliverPlayerInfo.Raise(*this);
}

void PlayerMovement::Update() {
    // The only place that switches the follower on: the runner's own press check, which ignores
    // on-screen controls and runs before the round controller (order -10) in the frame of the tap.
    if (isMoving) return;
    if (!world().Get<Input>().GetMouseButtonDown(0)) return;
    isMoving = true;
    sf->follow = true;
}

void PlayerMovement::FixedUpdate() {
    if (isFinish || !isMoving || movementDoll) return;
    if (!InputExtensions::GetFingerHeld()) return; // the offset keeps its value
    TrackFollower& follower = *sf;
    _Position = follower.motionOffset;
    const float delta = InputExtensions::GetInputDelta().x;
    const float step = world().time.deltaTime; // the fixed step inside a physics step
    float x = _Position.x + delta * (step * swipespeed);
    if (x < -Clamp)
        x = -Clamp;
    else if (x > Clamp)
        x = Clamp;
    _Position = Vec2(x, _Position.y);
    follower.motionOffset = _Position;
}

void PlayerMovement::RoundStarted() {
    isMoving = true;
}

void PlayerMovement::FinishLineCrossed() {
    isMoving = false;
    isFinish = true;
    sf->followSpeed = 0; // the follow flag stays: at speed 0 the character stands where it is
}

void PlayerMovement::OnScaleChange(float ScaleVal) {
    world().log.Write("scale val " + FloatToText(ScaleVal));
}

} // namespace sinkhole
