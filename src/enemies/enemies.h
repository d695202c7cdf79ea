#pragma once
/// Enemies and boss: the crowd enemies and the projectiles shot at the boss.
namespace sinkhole {
class TypeRegistry;
/// Makes EnemyAI and Projectile known to scene files.
void RegisterEnemiesTypes(TypeRegistry& registry);
} // namespace sinkhole
