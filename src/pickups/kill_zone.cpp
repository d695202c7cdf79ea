/*
 * Looks from the entering collider upwards for an `EnemyAI`; an enemy with several colliders is
 * announced for each that enters.
 */
#include "pickups/kill_zone.h"

#include "enemies/enemy_ai.h"
#include "platform/physics/physics.h"

namespace sinkhole {

void KillZone::Reflect(TypeBuilder<KillZone>& t) {
    t.Name("KillZone");
}

void KillZone::OnTriggerEnter(Collider& other) {
    EnemyAI* enemy = other.gameObject().GetComponentInParent<EnemyAI>();
    if (enemy && !OnEnemyDetected.empty()) OnEnemyDetected.Raise(enemy->transform());
}

} // namespace sinkhole
