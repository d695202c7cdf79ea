/*
 * Gathers what enters a trigger volume and spends it as ammunition. While Collectable is set,
 * OnTriggerEnter lets each thing's Destroyer give its score and appends the thing to
 * CollectedItems; Shootable ends the gathering and changes the display. Shoot and Autoshootfun
 * both take things from the front of that list, and both end in TransformAndStartBot after a
 * delay, the automatic burst by way of a camera change. The static instance is set on waking, so
 * other components can use it from their Start.
 */
#include "pickups/collector.h"

#include "enemies/projectile.h"
#include "flow/finish_line.h"
#include "pickups/destroyer.h"
#include "pickups/ground.h"
#include "platform/anim/anim.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/tween/scene_tween.h"
#include "platform/tween/tween.h"
#include "presentation/audio_manager.h"

namespace sinkhole {

namespace {
constexpr float kTransformDelaySeconds = 1.5f; // real time
constexpr float kAutoShotIntervalSeconds = 0.1f;
constexpr int kRunningCameraPriority = 1;
// Higher than the running camera's 1, so that setting both priorities together hands the view to
// the final camera.
constexpr int kFinalCameraPriority = 10;
const std::string kPlayerSound = "Player";
} // namespace

void Collector::Reflect(TypeBuilder<Collector>& t) {
    t.Name("Collector")
        .Field("CollectedItems", &Collector::CollectedItems)
        .Field("Collectable", &Collector::Collectable)
        .Field("_collider", &Collector::_collider)
        .Required()
        .Field("ShootPoint", &Collector::ShootPoint)
        .Field("ShootFX", &Collector::ShootFX)
        .Field("CollectFX", &Collector::CollectFX)
        .Field("SuckFX", &Collector::SuckFX)
        .Required()
        .Field("ScoreText", &Collector::ScoreText)
        .Required()
        .Field("Fillbar", &Collector::Fillbar)
        .Required()
        .CustomField("CollectSFX", &Collector::CollectSFX, "a sound clip name", SoundClipParser())
        .CustomField("ShootSFX", &Collector::ShootSFX, "a sound clip name", SoundClipParser())
        .Field("Car", &Collector::Car)
        .Field("Bot", &Collector::Bot)
        .Field("EnemyCar", &Collector::EnemyCar)
        .Field("EnemyBot", &Collector::EnemyBot)
        .Field("TransformToBot", &Collector::TransformToBot)
        .Field("EnemyToBot", &Collector::EnemyToBot)
        .Field("PlayerBot", &Collector::PlayerBot)
        .Field("PlayerCam", &Collector::PlayerCam)
        .Field("FinalCam", &Collector::FinalCam)
        .Field("BatteryDoor", &Collector::BatteryDoor)
        .Field("DoorBattery", &Collector::DoorBattery)
        .Field("EnemyMove", &Collector::EnemyMove)
        .Field("FightPlayer", &Collector::FightPlayer)
        .Field("LastBattriesCount", &Collector::LastBattriesCount)
        .Field("i", &Collector::i)
        .Method("Shoot", &Collector::Shoot)
        .Method("Autoshootfun", &Collector::Autoshootfun)
        .Method("RobotTransformation", &Collector::RobotTransformation)
        .Method("FinalBatteriesMoveSeq", &Collector::FinalBatteriesMoveSeq)
        .Method("FinalCarOpen", &Collector::FinalCarOpen);
}

void Collector::Awake() {
    // Set here rather than in Start, because Doll::Start copies it.
    instance = Ref<Collector>(this);
    // From waking to destruction, not only while enabled: the finish line starts the registered
    // collector's battery sequence whether or not the collector is enabled.
    game_events::FinalBatteriesDue.Subscribe(this, &Collector::OnFinalBatteriesDue);
}

void Collector::OnDestroy() {
    game_events::FinalBatteriesDue.Unsubscribe(this, &Collector::OnFinalBatteriesDue);
}

void Collector::OnEnable() {
    // Each subscription here has its match in OnDisable. Change them in pairs, or a disabled
    // collector would go on receiving the event.
    FinishLine::OnFInishLineCrossed.Subscribe(this, &Collector::Shootable);
    Ground::OnGroundInfo.Subscribe(this, &Collector::RecieveGround);
}

void Collector::OnDisable() {
    FinishLine::OnFInishLineCrossed.Unsubscribe(this, &Collector::Shootable);
    Ground::OnGroundInfo.Unsubscribe(this, &Collector::RecieveGround);
}

void Collector::Start() {
    ScoreText->SetActive(true);
    Fillbar->SetActive(false);
}

void Collector::OnTriggerEnter(Collider& other) {
    if (!Collectable) return;
    // The collider may sit on a child, so the Destroyer is looked for up the hierarchy, and its
    // transform, not the collider's, goes into the list.
    if (Destroyer* destroyer = other.gameObject().GetComponentInParent<Destroyer>()) {
        destroyer->DestroyIt();
        // Kept also when the thing had given its score already: the list is ammunition, not score.
        CollectedItems.emplace_back(&destroyer->transform());
        ++TakenIn;
        for (const Ref<GameObject>& fx : CollectFX) {
            // An effect still active from the previous thing would not restart on SetActive(true)
            // alone, so it is switched off first.
            fx->SetActive(false);
            fx->SetActive(true);
        }
    }
    PlayPlayerSound(CollectSFX);
}

void Collector::Shootable() {
    Collectable = false;
    _collider->SetEnabled(false);
    ScoreText->SetActive(false);
    Fillbar->SetActive(true);
    SuckFX->SetActive(false);
}

void Collector::RecieveGround(Collider& /*ground*/) {}

void Collector::Shoot() {
    if (CollectedItems.empty()) return;
    // The Projectile must sit on the same object as the Destroyer, since the list holds the
    // Destroyer's transform. The launch comes before the erase, which removes the entry it is read
    // from.
    Ref<Projectile>(CollectedItems.front()->gameObject().GetComponent<Projectile>())->Launch(*ShootPoint);
    CollectedItems.erase(CollectedItems.begin());
    // An empty list has returned above, so this holds only for the shot that has just used up the
    // last thing.
    if (CollectedItems.empty())
        world()
            .Get<Tweens>()
            .DelayedCall(kTransformDelaySeconds, [this] { TransformAndStartBot(); })
            .SetTarget(*this);
}

// Queues one pass for each thing held at the call; the count is not revised afterwards. With 3
// things the first two passes fire and leave one, and the third finds a size of 1 and schedules
// the final camera instead of firing.
void Collector::Autoshootfun() {
    Sequence burst = world().Get<Tweens>().NewSequence();
    // The callback stands before the interval, so the first shot does not wait 0.1 s.
    burst.AppendCallback([this] { AutoShootStep(); }).AppendInterval(kAutoShotIntervalSeconds);
    // Zero loops still play one pass, so an empty list gives one (idle) step.
    burst.SetLoops(static_cast<int>(CollectedItems.size())).SetTarget(*this);
}

void Collector::AutoShootStep() {
    // This branch leaves the list as it is, so it is the loop count that keeps an undisturbed
    // burst from coming here twice.
    if (CollectedItems.size() == 1) {
        // The last thing is kept back; the final camera and the robots follow.
        world()
            .Get<Tweens>()
            .DelayedCall(kTransformDelaySeconds, [this] { FinalCameraAndTransform(); })
            .SetTarget(*this);
        return;
    }
    // Shoot can empty the list while a burst is still running, and front() on an empty vector is
    // undefined.
    if (CollectedItems.empty()) return;
    ShootFX->SetActive(false);
    ShootFX->SetActive(true);
    Ref<Projectile>(CollectedItems.front()->gameObject().GetComponent<Projectile>())->Launch(*ShootPoint);
    PlayPlayerSound(ShootSFX);
    CollectedItems.erase(CollectedItems.begin());
}

void Collector::FinalCameraAndTransform() {
    Ref<VirtualCamera>(PlayerCam->GetComponent<VirtualCamera>())->Priority = kRunningCameraPriority;
    Ref<VirtualCamera>(FinalCam->GetComponent<VirtualCamera>())->Priority = kFinalCameraPriority;
    TransformAndStartBot();
}

// Common end of both ways of shooting: Shoot schedules it directly, the burst through
// FinalCameraAndTransform, so only the burst changes cameras.
void Collector::TransformAndStartBot() {
    RobotTransformation();
    PlayerBot->Play();
}

void Collector::RobotTransformation() {
    static const int kTransformTrigger = Animator::StringToHash("Transform");
    // The car and robot renderers are swapped within one call, so no frame shows both or neither.
    // The enemy's animator starts by being enabled, the player's by the trigger.
    EnemyBot->SetEnabled(true);
    EnemyCar->SetEnabled(false);
    EnemyToBot->SetEnabled(true);
    Bot->SetEnabled(true);
    Car->SetEnabled(false);
    TransformToBot->SetTrigger(kTransformTrigger);
}

void Collector::PlayPlayerSound(const SoundClip& clip) {
    AudioManager::Instance->PlaySound(kPlayerSound, clip);
}

} // namespace sinkhole
