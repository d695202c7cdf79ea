/*
 * Carries a gathered thing from the collector's shot to its one hit on the boss. While enabled it
 * listens for the ground's collider, which `Launch` needs for items, and for the boss's hit
 * announcements. `Launch` gives items an impulse and lets enemies fall; `BossHit` then picks out
 * its own transform and uses `FinalHit` to deal the damage once.
 */
#include "enemies/projectile.h"

#include "enemies/boss_ai.h"
#include "enemies/damage.h"
#include "enemies/enemy_ai.h"
#include "flow/finale_events.h"
#include "flow/game_events.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace sinkhole {

void Projectile::Reflect(TypeBuilder<Projectile>& t) {
    t.Name("Projectile")
        .Field("Enemy", &Projectile::Enemy)
        .Field("RB", &Projectile::RB)
        .Field("HitDamage", &Projectile::HitDamage)
        .Field("FreeFallTorque", &Projectile::FreeFallTorque)
        .Field("Force", &Projectile::Force)
        .Field("_enemyAI", &Projectile::_enemyAI)
        .Field("_collider", &Projectile::_collider);
}

void Projectile::OnEnable() {
    BossAi::OnShotHit.Subscribe(this, &Projectile::BossHit);
    game_events::OnGroundInfo.Subscribe(this, &Projectile::RecieveGround);
}

void Projectile::OnDisable() {
    BossAi::OnShotHit.Unsubscribe(this, &Projectile::BossHit);
    game_events::OnGroundInfo.Unsubscribe(this, &Projectile::RecieveGround);
}

void Projectile::RecieveGround(Collider& ground) {
    GroundCOllider = Ref<Collider>(&ground);
}

void Projectile::Launch(Transform& ShootPoint) {
    World& w = world();
    if (!Enemy && _collider && GroundCOllider) // lets the item pass through the ground
        w.Get<Physics>().IgnoreCollision(*GroundCOllider, *_collider, true);
    Transform& self = transform();
    // Detached and placed before it is activated, so it becomes active already at the shoot point.
    self.SetParent(nullptr, true);
    self.SetPosition(ShootPoint.position());
    gameObject().SetActive(true);
    // An enemy projectile only falls: its ragdoll has been loose since the enemy was swallowed.
    if (Enemy) return;
    RB->AddForce(Force, ForceMode::Impulse);
    Random& random = w.random;
    // Each axis is drawn on its own: a bound of 5 gives a torque between -5 and 5, a bound of 0
    // none.
    const float x = random.Range(-FreeFallTorque.x, FreeFallTorque.x);
    const float y = random.Range(-FreeFallTorque.y, FreeFallTorque.y);
    const float z = random.Range(-FreeFallTorque.z, FreeFallTorque.z);
    RB->AddTorque(Vec3(x, y, z), ForceMode::Impulse);
}

void Projectile::BossHit(Transform& hitobj) {
    if (&hitobj != &transform() || FinalHit) return;
    // Set before anything else happens, so a repeated announcement deals no second damage.
    FinalHit = true;
    // Goes out before `DamageIt`, which may raise `OnDead`, so the hit is announced ahead of the
    // death it causes.
    EmitFinale(world(), FinaleKind::Boss, FinalePhase::BossHit);
    Ref<Damage>(BossAi::Instance->gameObject().GetComponent<Damage>())->DamageIt(HitDamage);
    if (!Enemy) return;
    world().log.Write("Boss HItted");
    _enemyAI->BossHitted();
    _enemyAI->SetEnabled(false); // no more physics steps, no more game events
}

} // namespace sinkhole
