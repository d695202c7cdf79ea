#pragma once
/// An enemy of the crowd along the track (bombs carry it too). While alive its animation controller
/// drives the bones and the ragdoll is kinematic. When the hole's mouth reaches it (`Dead`) it goes
/// limp, takes its death colour, stops colliding with the ground, becomes a child of the player and is
/// tweened to the player's origin, so that it drops through the hole. Launched later as a projectile,
/// `BossHitted` lets its ragdoll land on the ground at the boss. It also knows a flee (random heading,
/// sway, running forward) and a flying mode, and leaves when the finish line is crossed.
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"

namespace sinkhole {

class Animator;
class Collider;
class Rigidbody;
class PlayerMovement;

class EnemyAI : public Component {
public:
    /// Drives the body; disabled while the ragdoll is loose. Needs a "Sitting" state and a "Run" trigger.
    Ref<Animator> m_animator;
    /// Flee angle bounds in degrees: from `MinFleeRotation` (included) to `MaxFleeRotation` (excluded).
    int MinFleeRotation = 10;
    int MaxFleeRotation = 30;
    /// Seconds of one sway from one side to the other.
    float Rotationduration = 0.6f;
    /// The ragdoll: the rigid bodies of the bones.
    std::vector<Ref<Rigidbody>> RigRigidbodies;
    /// Height of the origin above the track when standing, in world units.
    float GroundOffset = 0.04f;
    /// Forward speed while fleeing, in world units per second.
    float RunSpeed = 13;
    /// Per-axis bound of the random torque impulse each bone gets when the fall starts.
    Vec3 FreeFallTorque{0};
    /// Starts in the sitting pose at its scene height.
    bool Sitting = false;
    /// The colour the materials take on death.
    Color DeathColor{1, 0, 0, 1};
    /// The ground's collider, received with `Dead`.
    Ref<Collider> GroundCollider;
    /// The renderer whose materials change colour.
    Ref<Renderer> m_Renderer;
    /// Current yaw of the sway, degrees.
    float ChaosRotation = 0;
    bool Flee = false;
    /// The sway tween and the fall tween; dead handles when none runs.
    Tween YOYO;
    Tween FreeFall;
    bool IsDead = false;
    bool IsFlying = false;
    /// World position on the first frame; its height is `GroundOffset` for a standing enemy.
    Vec3 StartPos{0};
    /// The player's transform, learned from the runner's announcement.
    Ref<Transform> Player;
    /// This enemy's own copies of its renderer's materials, taken on the first frame.
    std::vector<MaterialPtr> m_materials;
    /// The colliders found on the enemy and its active descendants by the last `SetCollision`.
    std::vector<Ref<Collider>> col;
    /// A boss collider that a boss-hit enemy stops colliding with; nothing in the game assigns it.
    Ref<Collider> bosscol;
    bool BossHit = false;
    /// Downward impulse given to each bone whenever the ragdoll is switched.
    float force = 0;
    /// Seconds of the fall tween.
    float moveDuration = 0;

    /// Called by the hole with the ground's collider: the enemy starts falling into the hole. Only the
    /// first call acts; every call stores `Col` in `GroundCollider`.
    void Dead(Ref<Collider> Col);
    /// Called by this enemy's projectile when it hits the boss: ragdoll loose, ground contact back.
    void BossHitted();
    /// Kills the fall tween and the sway tween where they are (the collector takes the enemy in).
    void KillTWeens();
    /// True: the ragdoll goes loose and the animator is disabled; false: the animator takes over and
    /// the bones turn kinematic. Each bone gets a downward impulse of `force`.
    void RagdollActive(bool activestatus);
    /// Enables every collider of the enemy and its active descendants and sets whether they collide
    /// with the stored `GroundCollider` (`GroundCol` is not used). A walking enemy is put back at the
    /// height of `StartPos`.
    void SetCollision(bool status, Ref<Collider> GroundCol = {});
    /// Enters the flying mode: tweens stopped, ragdoll back under the animator, colliders on.
    void Fly();

    /// Handler of the runner's announcement.
    void ReceivePlayer(PlayerMovement& player);
    /// Handler of the finish line: the enemy leaves (its object is deactivated).
    void OnLineCrossed();
    /// Handler of the kill zone's announcement; the crowd takes no action on it.
    void OnKillZoneDetected(Transform& t);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    /// Declares the scene fields and the scene-callable methods; `SetChaos` is reachable only so.
    static void Reflect(TypeBuilder<EnemyAI>& t);

private:
    /// Starts the flee: random heading, sway, forward run. Scenes may bind it.
    void SetChaos();
    void ChangeColor();
    void RandomFallforce();
};

} // namespace sinkhole
