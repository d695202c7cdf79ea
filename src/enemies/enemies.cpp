#include "enemies/enemies.h"

#include "enemies/enemy_ai.h"
#include "enemies/projectile.h"

namespace sinkhole {

void RegisterEnemiesTypes(TypeRegistry& registry) {
    registry.Add<EnemyAI>();
    registry.Add<Projectile>();
}

} // namespace sinkhole
