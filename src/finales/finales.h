#pragma once
/// The tap-to-fight finale: the two sides of the robot duel and the links that re-arm them; and the
/// result panels' own components, which read the whole level when their panel shows.
namespace sinkhole {
class TypeRegistry;
/// Makes every component type of this folder known to scene files.
void RegisterFinalesTypes(TypeRegistry& registry);
} // namespace sinkhole
