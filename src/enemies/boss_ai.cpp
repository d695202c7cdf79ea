/*
 * Runs the boss through the finale as a chain of steps, each started by an outside signal. The
 * finish-line event shows the body and starts the drop, the first ground contact lands it, an
 * animation call starts the walk, and the finish volume ends the walk and opens the fight. Timed
 * steps run as tweens; the walk's handle is kept because both the finish volume and the death must
 * stop it. Hits and death travel as events: trigger contacts go out through `OnShotHit`, and
 * `CheckDeadStatus` waits for the health component's announcement.
 */
#include "enemies/boss_ai.h"

#include <stdexcept>
#include <string>

#include "flow/finale_events.h"
#include "flow/finish_line.h"
#include "platform/anim/anim.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "presentation/audio_manager.h"

namespace sinkhole {

namespace {
constexpr float kWalkDistance = 50;
constexpr float kSwingSoundDelaySeconds = 0.2f;  // real time
constexpr float kFirstSwingDelaySeconds = 0.25f; // real time
// The attack loop draws 1 to 8: odd swings up, even swings low, each equally likely.
constexpr int kAttackDrawMin = 1;
// Excluded from the draw, so it gives 1 to 8: four odd and four even values. An end of 8 would
// leave 1 to 7 and favour uppercuts four to three.
constexpr int kAttackDrawEnd = 9;
constexpr int kJumpClip = 0;
constexpr int kLandClip = 1;
const std::string kEnemySound = "Enemy";

constexpr int kLand = Animator::StringToHash("Land");
constexpr int kIdle = Animator::StringToHash("Idle");
constexpr int kLowercut = Animator::StringToHash("Lowercut");
constexpr int kUppercut = Animator::StringToHash("Uppercut");
constexpr int kDead = Animator::StringToHash("Dead");

/// Clip `index` of a scene list, or a fault that says which list is too short.
const SoundClip& ClipAt(const std::vector<SoundClip>& clips, size_t index, const char* field) {
    // An empty list fails even for clip 0. With a single clip in `LandSFX`, asking for clip 1
    // throws "BossAi.LandSFX holds 1 clips; clip 1 is needed".
    if (index < clips.size()) return clips[index];
    throw std::out_of_range(std::string("BossAi.") + field + " holds " + std::to_string(clips.size()) +
                            " clips; clip " + std::to_string(index) + " is needed");
}
} // namespace

void BossAi::Reflect(TypeBuilder<BossAi>& t) {
    t.Name("BossAi")
        .Field("BossAnim", &BossAi::BossAnim)
        .Required()
        .Field("FallDuration", &BossAi::FallDuration)
        .Field("GroundOffset", &BossAi::GroundOffset)
        .Field("WalkDuration", &BossAi::WalkDuration)
        .Field("Weapon", &BossAi::Weapon)
        .Required()
        .Field("Weaponpos", &BossAi::Weaponpos)
        .Field("WeaponRot", &BossAi::WeaponRot)
        .Field("WeaponHand", &BossAi::WeaponHand)
        .Required()
        .Field("AttackRate", &BossAi::AttackRate)
        .Field("Weapons", &BossAi::Weapons)
        .Field("_colliders", &BossAi::_colliders)
        .Field("BossMesh", &BossAi::BossMesh)
        .CustomField("CombatSFX", &BossAi::CombatSFX, "a list of sound clip names", SoundClipListParser())
        .CustomField("LandSFX", &BossAi::LandSFX, "a list of sound clip names", SoundClipListParser())
        .Field("LandFX", &BossAi::LandFX)
        .Required()
        .CustomField("FootSteps", &BossAi::FootSteps, "a sound clip name", SoundClipParser())
        .Method("Chase", &BossAi::Chase)
        .Method("PlayFootSteps", &BossAi::PlayFootSteps)
        .Method("EquipWeapon", &BossAi::EquipWeapon)
        .Method("ActivateWeapon", &BossAi::ActivateWeapon);
}

void BossAi::Awake() {
    BossAi* registered = Instance.get();
    if (registered && registered != this)
        world().Destroy(*this); // the component only, not its object
    else
        Instance = Ref<BossAi>(this);
}

void BossAi::OnEnable() {
    FinishLine::OnFInishLineCrossed.Subscribe(this, &BossAi::ActivateBoss);
    game_events::OnDead.Subscribe(this, &BossAi::CheckDeadStatus);
}

void BossAi::OnDisable() {
    FinishLine::OnFInishLineCrossed.Unsubscribe(this, &BossAi::ActivateBoss);
    game_events::OnDead.Unsubscribe(this, &BossAi::CheckDeadStatus);
}

void BossAi::Start() {
    BakeBoss(false);
}

void BossAi::BakeBoss(bool Activestatus) {
    // Switches the listed parts, not this component, which has to stay subscribed to hear the
    // finish line.
    for (const Ref<GameObject>& part : BossMesh)
        part->SetActive(Activestatus);
}

void BossAi::ActivateBoss() {
    EmitFinale(world(), FinaleKind::Boss, FinalePhase::BossDrop);
    BakeBoss(true);
    JumpDown();
}

void BossAi::JumpDown() {
    // Looked up before the tween is made, so an empty `LandSFX` throws here and no drop starts.
    PlayEnemySound(ClipAt(LandSFX, kJumpClip, "LandSFX"));
    // Straight down: only the height changes.
    TweenPositionY(world().Get<Tweens>(), transform(), GroundOffset, FallDuration).SetEase(Ease::Linear);
}

void BossAi::OnTriggerEnter(Collider& other) {
    static const TagId groundTag = InternTag("Ground");
    static const TagId finishTag = InternTag("Finish");
    static const TagId enemyTag = InternTag("Enemy");
    static const TagId collectibleTag = InternTag("Collectible");
    const GameObject& entering = other.gameObject();
    // The landing follows the contact, not the end of the drop tween. Later ground contacts fail
    // this test and drop out at the tag check below.
    if (entering.CompareTag(groundTag) && !IsGrounded) {
        IsGrounded = true;
        Land();
        return;
    }
    if (entering.CompareTag(finishTag)) {
        CombatMode();
        Walktween.Kill(); // it stops where it is; a missing walk is skipped
        return;
    }
    if (!entering.CompareTag(enemyTag) && !entering.CompareTag(collectibleTag)) return;
    // The tag is read from the collider that entered, but the root is what gets announced:
    // `Projectile::BossHit` compares it with its own transform, so a hit by one bone counts for
    // the whole body.
    Transform& hit = other.transform().root();
    hit.gameObject().SetTag(kUntagged); // its colliders on the root are not announced again
    OnShotHit.Raise(hit);
}

void BossAi::Land() {
    BossAnim->SetTrigger(kLand);
    PlayEnemySound(ClipAt(LandSFX, kLandClip, "LandSFX"));
    LandFX->SetActive(true);
}

void BossAi::Chase() {
    world().log.Write("Chasing");
    // Measured from where the boss stands at the call: from z = 120 it walks to z = 70, at 6.25
    // units per second with the default `WalkDuration` of 8.
    const float end = transform().position().z - kWalkDistance;
    Walktween = TweenPositionZ(world().Get<Tweens>(), transform(), end, WalkDuration).SetEase(Ease::Linear);
}

void BossAi::PlayFootSteps() {
    PlayEnemySound(FootSteps);
}

void BossAi::EquipWeapon() {
    Transform& weapon = *Weapon;
    weapon.SetParent(WeaponHand.get(), true);
    // Local values are relative to the parent, so the pose must be set after the weapon has moved
    // under the hand.
    weapon.SetLocalPosition(Weaponpos);
    weapon.SetLocalEulerAngles(WeaponRot);
}

void BossAi::ActivateWeapon() {
    for (const Ref<Collider>& weapon : Weapons)
        weapon->SetEnabled(true);
    // The index is drawn now and captured by value, but the clip is looked up only when the delay
    // ends. Three clips give 0, 1 or 2.
    const int r = world().random.Range(0, static_cast<int>(CombatSFX.size()));
    world()
        .Get<Tweens>()
        .DelayedCall(kSwingSoundDelaySeconds,
                     [this, r] { PlayEnemySound(ClipAt(CombatSFX, static_cast<size_t>(r), "CombatSFX")); })
        .SetTarget(*this);
}

// With the default `AttackRate` of 3, the loop opens 0.25 s after the finish contact and its first
// random swing follows 3 s later.
void BossAi::CombatMode() {
    BossAnim->SetTrigger(kIdle);
    // Does nothing of its own: it swings low as it starts and opens the attack loop as it ends.
    world()
        .Get<Tweens>()
        .DelayedCall(kFirstSwingDelaySeconds, [] {})
        .OnStart([this] { BossAnim->SetTrigger(kLowercut); })
        .OnComplete([this] { StartAttackLoop(); })
        .SetTarget(*this);
}

void BossAi::StartAttackLoop() {
    // Never stopped, not even by the death (the dead state ignores the swings); it ends with the
    // boss's scene.
    world()
        .Get<Tweens>()
        .DelayedCall(AttackRate,
                     [this] {
                         // Drawn inside the callback, so each pass picks anew: a 5 swings up, a 6
                         // swings low.
                         const int attack = world().random.Range(kAttackDrawMin, kAttackDrawEnd);
                         BossAnim->SetTrigger(attack % 2 == 1 ? kUppercut : kLowercut);
                     })
        .SetLoops(-1)
        .SetTarget(*this);
}

void BossAi::CheckDeadStatus(Transform& deadguy) {
    // The player's death arrives through the same event. It names the root of the dead fighter's
    // hierarchy, so this component must sit on the boss's root for the addresses to match.
    if (&deadguy != &transform()) return; // another fighter died
    for (const Ref<Collider>& own : _colliders)
        own->SetEnabled(false); // a disabled volume reports no more hits
    BossAnim->SetTrigger(kDead);
    Walktween.Kill();
}

void BossAi::PlayEnemySound(const SoundClip& clip) {
    AudioManager::Instance->PlaySound(kEnemySound, clip);
}

} // namespace sinkhole
