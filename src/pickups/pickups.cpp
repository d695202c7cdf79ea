/*
 * Registers the pickup components one by one, which lets scene files name them. `Add` takes the
 * class as a template argument, so the headers above bring in full definitions instead of forward
 * declarations.
 */
#include "pickups/pickups.h"

#include "pickups/collectibles.h"
#include "pickups/collector.h"
#include "pickups/destroyer.h"
#include "pickups/doll.h"
#include "pickups/door.h"
#include "pickups/fx_close.h"
#include "pickups/gate_sign.h"
#include "pickups/ground.h"
#include "pickups/hole_core.h"
#include "pickups/kill_zone.h"
#include "pickups/magnet.h"
#include "pickups/map_fall_off.h"
#include "pickups/prop_rotation.h"

namespace sinkhole {

// A type added to this list also needs its header among the includes.
void RegisterPickupsTypes(TypeRegistry& registry) {
    registry.Add<Collectibles>();
    registry.Add<Magnet>();
    registry.Add<PropRotation>();
    registry.Add<Ground>();
    registry.Add<KillZone>();
    registry.Add<MapFallOff>();
    registry.Add<FxClose>();
    registry.Add<Door>();
    registry.Add<Destroyer>();
    registry.Add<Collector>();
    registry.Add<Core>();
    registry.Add<Doll>();
    registry.Add<GateSign>();
}

} // namespace sinkhole
