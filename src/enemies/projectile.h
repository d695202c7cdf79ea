#pragma once
/// A gathered thing that the collector shoots at the boss. An item projectile is thrown by an impulse
/// with a random spin; an enemy projectile is only put at the shoot point and falls. When the boss
/// announces a hit on this projectile's own transform, it takes `HitDamage` from the boss once, and an
/// enemy projectile turns its enemy loose on the ground there.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;
class Rigidbody;
class EnemyAI;

class Projectile : public Component {
public:
    /// This projectile is a swallowed enemy; clear for a collectible item.
    bool Enemy = false;
    /// The body an item projectile is thrown with.
    Ref<Rigidbody> RB;
    /// Health points one hit takes from the boss.
    float HitDamage = 10;
    /// Per-axis bound of the random torque impulse given at launch.
    Vec3 FreeFallTorque{0};
    /// The impulse (world space) that throws an item projectile.
    Vec3 Force{0};
    /// The enemy an enemy projectile carries.
    Ref<EnemyAI> _enemyAI;
    /// The item's collider that must pass through the ground.
    Ref<Collider> _collider;
    /// The projectile has already hit the boss.
    bool FinalHit = false;
    /// The ground's collider, learned from the ground's announcement.
    Ref<Collider> GroundCOllider;

    /// Called by the collector with its shoot point: detaches the projectile, puts it at the shoot
    /// point, activates it and, for an item, throws it.
    void Launch(Transform& ShootPoint);
    /// Handler of the boss's hit announcement; acts only for this projectile's own transform, once.
    void BossHit(Transform& hitobj);
    /// Handler of the ground's announcement.
    void RecieveGround(Collider& ground);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Projectile>& t);
};

} // namespace sinkhole
