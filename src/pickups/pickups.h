#pragma once
/// The hole, its pickups and collector: collectibles, the magnet and its pickups, the ground, the kill
/// zone and fall-off volume, score gates, the collector and the hole core.
namespace sinkhole {
class TypeRegistry;
/// Makes every component type of this folder known to scene files.
void RegisterPickupsTypes(TypeRegistry& registry);
} // namespace sinkhole
