#pragma once
/// The tap-to-fight finale: the two sides of the robot duel and the links that re-arm them.
namespace sinkhole {
class TypeRegistry;
/// Makes every component type of this folder known to scene files.
void RegisterFinalesTypes(TypeRegistry& registry);
} // namespace sinkhole
