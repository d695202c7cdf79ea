#pragma once
/// Enemies and boss: the crowd enemies, the boss, health, the projectiles shot at the boss, the boss's
/// weapons and the hit effect.
namespace sinkhole {
class TypeRegistry;
/// Makes EnemyAI, Projectile, BossAi, Damage, Weapon and HITFx known to scene files.
void RegisterEnemiesTypes(TypeRegistry& registry);
} // namespace sinkhole
