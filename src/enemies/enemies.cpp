/*
 * Adds the six component types of the crowd and the boss fight to the given registry; a new type
 * needs its own line here before scenes can use it.
 */
#include "enemies/enemies.h"

#include "enemies/boss_ai.h"
#include "enemies/damage.h"
#include "enemies/enemy_ai.h"
#include "enemies/hit_fx.h"
#include "enemies/projectile.h"
#include "enemies/weapon.h"

namespace sinkhole {

void RegisterEnemiesTypes(TypeRegistry& registry) {
    registry.Add<EnemyAI>();
    registry.Add<Projectile>();
    registry.Add<BossAi>();
    registry.Add<Damage>();
    registry.Add<Weapon>();
    registry.Add<HITFx>();
}

} // namespace sinkhole
