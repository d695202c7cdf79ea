#pragma once
/// The boss of the boss finale: the single instance on the root of the boss's hierarchy, which also
/// carries the boss's `Damage` and the tag "Boss". It waits hidden above the end of the track; when the
/// finish line is crossed it shows itself and drops, lands on its first "Ground" contact, walks 50 units
/// toward −z when its animation calls `Chase`, and fights at the "Finish" volume with an endless loop
/// of random uppercuts and lowercuts. Every "Enemy" or "Collectible" that enters its trigger volume is
/// announced through `OnShotHit` (the projectiles take the health, the hit effect plays). At its death
/// its own colliders go off and it plays "Dead". Its animations call `Chase`, `PlayFootSteps`,
/// `EquipWeapon` and `ActivateWeapon`; every sound goes to the "Enemy" channel.
#include <vector>

#include "flow/game_events.h"
#include "platform/audio/audio.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/tween/tween.h"

namespace sinkhole {

class Animator;
class Collider;

class BossAi : public Component {
public:
    using OnHit = Event<Transform&>;
    /// Raised when a collider tagged "Enemy" or "Collectible" enters the boss's volume, with the
    /// transform of that collider's root object (whose tag the boss has just set to "Untagged").
    static inline OnHit& OnShotHit = game_events::OnShotHit;
    /// The registered boss; the first live one stays.
    static inline Ref<BossAi> Instance;

    /// Needs the triggers "Land", "Idle", "Lowercut", "Uppercut" and "Dead"; its dead state must leave
    /// on none of them (the attack loop goes on after the death).
    Ref<Animator> BossAnim;
    /// Seconds of the drop.
    float FallDuration = 2;
    /// World height of the origin at the end of the drop.
    float GroundOffset = 0.05f;
    /// Seconds of the walk.
    float WalkDuration = 8;
    /// The weapon object taken in hand by `EquipWeapon`.
    Ref<Transform> Weapon;
    /// Local position and Euler angles (degrees) of the weapon in the hand.
    Vec3 Weaponpos{0};
    Vec3 WeaponRot{0};
    Ref<Transform> WeaponHand;
    /// Seconds between two attacks of the loop.
    float AttackRate = 3;
    /// The weapons' trigger volumes, enabled by `ActivateWeapon`.
    std::vector<Ref<Collider>> Weapons;
    /// The boss's own colliders, all disabled at its death.
    std::vector<Ref<Collider>> _colliders;
    /// The visible parts, inactive until the finish line.
    std::vector<Ref<GameObject>> BossMesh;
    /// Swing sounds; one at random each time the weapons are armed. At least one.
    std::vector<SoundClip> CombatSFX;
    /// The jump sound, then the landing sound. At least two.
    std::vector<SoundClip> LandSFX;
    /// Activated on landing.
    Ref<GameObject> LandFX;
    SoundClip FootSteps;
    /// The walk, kept so that the finish volume and the death can stop it; dead when none runs.
    Tween Walktween;
    /// The boss has landed; the landing happens once.
    bool IsGrounded = false;

    /// Handler of the finish event: the boss shows itself and drops.
    void ActivateBoss();
    /// Handler of the death event: acts only when `deadguy` is the boss's own transform.
    void CheckDeadStatus(Transform& deadguy);

    // Called by the boss's animations.
    /// Logs "Chasing" and walks 50 units toward −z over `WalkDuration`.
    void Chase();
    void PlayFootSteps();
    /// Puts the weapon into the hand at `Weaponpos`, `WeaponRot`.
    void EquipWeapon();
    /// Arms every weapon and plays a random swing sound 0.2 s of real time later.
    void ActivateWeapon();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<BossAi>& t);

private:
    void BakeBoss(bool Activestatus);
    void JumpDown();
    void Land();
    void CombatMode();
    void StartAttackLoop();
    void PlayEnemySound(const SoundClip& clip);
};

} // namespace sinkhole
