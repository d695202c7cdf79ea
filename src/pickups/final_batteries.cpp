// The collector's final battery sequence: the gathered things jump into the final car's sockets, the
// car opens and the robot duel begins.
#include "flow/finale_events.h"
#include "flow/hole_manager.h"
#include "pickups/battery_jump.h"
#include "pickups/collector.h"
#include "platform/anim/anim.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"

namespace sinkhole {

namespace {
constexpr float kStepIntervalSeconds = 0.1f;
constexpr float kBatteryJumpHeight = 10;

// The car opening, in seconds of game time.
constexpr float kBeforeDoorSeconds = 0.5f;
constexpr Vec3 kDoorRaised{0, 0.13f, 0};
constexpr float kDoorRaiseSeconds = 1;
constexpr float kBeforeFrameSlideSeconds = 0.5f;
constexpr float kFrameSlideSeconds = 0.5f;
constexpr float kShortPauseSeconds = 0.3f;
constexpr Vec3 kFrameTurned{0, 180, 0};
constexpr float kFrameTurnSeconds = 0.5f;
constexpr float kFramePushBack = 10;
constexpr float kFramePushSeconds = 0.5f;
constexpr float kBeforeFightersSeconds = 1;
constexpr float kEnemyWalkSeconds = 1;
} // namespace

void Collector::OnFinalBatteriesDue() {
    // Every collector that has woken hears the announcement, enabled or not, as a direct call on the
    // registered one would reach it; only the registered one answers.
    if (instance.get() == this) FinalBatteriesMoveSeq();
}

void Collector::FinalBatteriesMoveSeq() {
    LastBattriesCount = static_cast<int>(CollectedItems.size());
    const int sockets = static_cast<int>(HoleManager::Instance->finalBatteriesList.size());
    Sequence seq = world().Get<Tweens>().NewSequence();
    seq.AppendCallback([this] { FinalBatteryStep(); }).AppendInterval(kStepIntervalSeconds);
    // One step per thing and one more that opens the car.
    if (i < sockets + 2) seq.SetLoops(LastBattriesCount + 1);
    seq.SetTarget(*this);
}

void Collector::FinalBatteryStep() {
    HoleManager& round = *HoleManager::Instance;
    const std::vector<Ref<GameObject>>& sockets = round.finalBatteriesList;
    if (!CollectedItems.empty() && i < static_cast<int>(sockets.size())) {
        Transform& battery = *CollectedItems.front();
        battery.SetPosition(round.emptyobjectPosi->transform().position());
        BatteryMoveFun(battery.gameObject(), *sockets[static_cast<size_t>(i)]);
        CollectedItems.erase(CollectedItems.begin());
    } else if (!carOpening_) {
        // The first step that finds the sockets full or the things gone opens the car; the steps
        // left over (more things than sockets) only count, so that the duel starts once.
        carOpening_ = true;
        FinalCarOpen();
    }
    ++i;
}

void Collector::BatteryMoveFun(GameObject& battery, GameObject& batteryPos) {
    Ref<Rigidbody>(battery.GetComponent<Rigidbody>())->SetKinematic(true);
    PlaceForJump(battery, batteryPos);
    PlayPlayerSound(ShootSFX);
    ShootFX->SetActive(false);
    ShootFX->SetActive(true);
    JumpIntoSocket(battery, batteryPos, kBatteryJumpHeight);
}

void Collector::FinalCarOpen() {
    if (!BatteryDoor) return;
    Transform& door = BatteryDoor->transform();
    Transform* frame = door.parent();
    if (!frame) return;
    EmitFinale(world(), FinaleKind::Duel, FinalePhase::CarOpen);
    Tweens& tweens = world().Get<Tweens>();
    const float frameWorldZ = frame->position().z;
    Sequence seq = tweens.NewSequence();
    seq.AppendInterval(kBeforeDoorSeconds)
        .Append(TweenLocalPosition(tweens, door, kDoorRaised, kDoorRaiseSeconds))
        .AppendInterval(kBeforeFrameSlideSeconds)
        .Append(TweenLocalPosition(tweens, *frame, DoorBattery, kFrameSlideSeconds))
        .AppendInterval(kShortPauseSeconds)
        .Append(TweenLocalRotation(tweens, *frame, kFrameTurned, kFrameTurnSeconds))
        .AppendInterval(kShortPauseSeconds)
        .Append(TweenLocalPositionZ(tweens, *frame, frameWorldZ + kFramePushBack, kFramePushSeconds))
        .AppendInterval(kShortPauseSeconds)
        .AppendCallback([frame = Ref<Transform>(frame)] { frame->gameObject().SetActive(false); })
        .AppendInterval(kShortPauseSeconds)
        .AppendCallback([this] { DuelBegins(); })
        .AppendInterval(kBeforeFightersSeconds)
        .AppendCallback([this] { DuelFightersIn(); });
    seq.SetTarget(*this);
}

void Collector::DuelBegins() {
    EmitFinale(world(), FinaleKind::Duel, FinalePhase::DuelStart);
    HoleManager& round = *HoleManager::Instance;
    round.startCam->SetEnabled(false);
    round.endCam->SetEnabled(true);
    RobotTransformation();
    round.FightCanvas->SetActive(true);
    round.TapToFight->SetActive(true);
}

void Collector::DuelFightersIn() {
    Transform& enemyRobot = EnemyToBot->transform();
    TweenPosition(world().Get<Tweens>(), enemyRobot, EnemyMove, kEnemyWalkSeconds);
    // The duel components live in a folder above this one; they are reached by their scene names.
    Ref<Component>(FightPlayer->GetComponentByTypeName("TransformerFight"))->SetEnabled(true);
    Ref<Component>(enemyRobot.gameObject().GetComponentByTypeName("EnemyFight"))->SetEnabled(true);
}

} // namespace sinkhole
