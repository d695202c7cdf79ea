/*
 * Turns gathered things into batteries for a toy and settles whether the run goes on. Entering the
 * trigger halts the runner and starts a tween sequence whose passes each move one thing from the
 * collector's list into the next socket. ComeToLife is started alongside and does not wait for the
 * batteries to arrive. The last pass runs SplineFollowActivate, which releases the runner or loses
 * the round, depending on whether the list still holds anything.
 */
#include "pickups/doll.h"

#include <algorithm>

#include "flow/finale_events.h"
#include "flow/hole_manager.h"
#include "pickups/battery_jump.h"
#include "pickups/collector.h"
#include "platform/anim/anim.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/track/track.h"
#include "platform/tween/tween.h"
#include "player/player_movement.h"

namespace sinkhole {

namespace {
constexpr float kStepIntervalSeconds = 0.1f;
constexpr float kBatteryJumpHeight = 1;
constexpr float kRiseDelaySeconds = 2; // real time
constexpr float kRiseHeight = 30;
constexpr float kRiseSeconds = 2;
constexpr float kGoOnDelaySeconds = 2; // real time
} // namespace

void Doll::Reflect(TypeBuilder<Doll>& t) {
    t.Name("Doll")
        .Field("batteriesPos", &Doll::batteriesPos)
        .Field("rocket", &Doll::rocket)
        .Field("Robo", &Doll::Robo)
        .Field("DanceChar", &Doll::DanceChar)
        .Field("helicopter", &Doll::helicopter)
        .Field("RocketFire", &Doll::RocketFire)
        .Field("roboAnim", &Doll::roboAnim)
        .Field("DanceAnim", &Doll::DanceAnim)
        .Field("helicopterAnim", &Doll::helicopterAnim)
        .Method("BatteiesMoveSeq", &Doll::BatteiesMoveSeq)
        .Method("SplineFollowActivate", &Doll::SplineFollowActivate);
}

void Doll::Start() {
    collectorScript = Collector::instance;
}

void Doll::OnTriggerEnter(Collider& /*other*/) {
    EmitFinale(world(), FinaleKind::Toy, FinalePhase::ToyStop);
    PlayerMovement& runner = *PlayerMovement::Instance;
    // This flag and follow change together here and are turned back together in
    // SplineFollowActivate, but only if things are left.
    runner.movementDoll = true;
    runner.sf->follow = false;
    // Switched off on the first entry, so that a further collider does not start a second sequence
    // and a second rise.
    Ref<Collider>(gameObject().GetComponent<Collider>())->SetEnabled(false);
    BatteiesMoveSeq();
}

void Doll::BatteiesMoveSeq() {
    Sequence seq = world().Get<Tweens>().NewSequence();
    seq.AppendCallback([this] { BatteryStep(); }).AppendInterval(kStepIntervalSeconds).SetTarget(*this);
    const int n = static_cast<int>(collectorScript->CollectedItems.size());
    if (n == 0) return; // one step, and the toy stays lifeless
    // One pass for each battery that fits, plus one that ends the sequence. With 5 things and 3
    // sockets that makes 4 passes: three move a battery, and the fourth finds i at 3 with 2 things
    // left, so the runner goes on. With 3 things and 3 sockets the fourth finds the list empty,
    // and the round is lost.
    seq.SetLoops(std::min(n, static_cast<int>(batteriesPos.size())) + 1);
    ComeToLife();
}

void Doll::ComeToLife() {
    // Each kind on its own: a toy of two kinds rises twice, the same way.
    if (rocket) {
        for (const Ref<GameObject>& flame : RocketFire)
            flame->SetActive(true);
        RiseLater();
    }
    if (DanceChar) {
        static const int kDance = Animator::StringToHash("Dance");
        DanceAnim->SetTrigger(kDance);
        RiseLater();
    }
    if (Robo) {
        roboAnim->SetEnabled(true);
        RiseLater();
    }
    if (helicopter) {
        helicopterAnim->SetEnabled(true);
        RiseLater();
    }
}

void Doll::RiseLater() {
    world()
        .Get<Tweens>()
        .DelayedCall(
            kRiseDelaySeconds,
            [this] { TweenPositionY(world().Get<Tweens>(), transform(), kRiseHeight, kRiseSeconds); })
        .SetTarget(*this);
}

void Doll::BatteryStep() {
    std::vector<Ref<Transform>>& items = collectorScript->CollectedItems;
    if (i >= static_cast<int>(batteriesPos.size()) || items.empty()) {
        SplineFollowActivate();
        return;
    }
    Transform& battery = *items.front();
    // PlaceForJump keeps the world position, so the jump starts from the point set here and not
    // from where the thing was hidden.
    battery.SetPosition(HoleManager::Instance->emptyobjectPosi->transform().position());
    BatteriesMoveDoll(battery.gameObject(), *batteriesPos[static_cast<size_t>(i)]);
    items.erase(items.begin());
    ++i;
    if (!OnRedusepoints.empty()) OnRedusepoints.Raise();
}

void Doll::BatteriesMoveDoll(GameObject& battery, GameObject& batteryPos) {
    // Both are set before JumpIntoSocket shows the battery: a free body would fall and an enabled
    // collider could hit things while the tween drives its position.
    Ref<Rigidbody>(battery.GetComponent<Rigidbody>())->SetKinematic(true);
    Ref<Collider>(battery.GetComponent<Collider>())->SetEnabled(false);
    PlaceForJump(battery, batteryPos);
    JumpIntoSocket(battery, batteryPos, kBatteryJumpHeight);
}

void Doll::SplineFollowActivate() {
    EmitFinale(world(), FinaleKind::Toy, FinalePhase::End);
    Tweens& tweens = world().Get<Tweens>();
    if (collectorScript->CollectedItems.empty()) {
        // Nothing left to go on with: the runner would stand here for ever, so the round is lost.
        ShowLosePanelLater(*this);
        return;
    }
    tweens
        .DelayedCall(kGoOnDelaySeconds,
                     [] {
                         PlayerMovement& runner = *PlayerMovement::Instance;
                         runner.sf->follow = true;
                         runner.movementDoll = false;
                     })
        .SetTarget(*this);
}

} // namespace sinkhole
