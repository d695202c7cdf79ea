#include "pickups/map_fall_off.h"

#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace sinkhole {

void MapFallOff::Reflect(TypeBuilder<MapFallOff>& t) {
    t.Name("MapFallOff").Field("Collu", &MapFallOff::Collu).Required();
}

void MapFallOff::Start() {
    Collu->SetEnabled(false);
    StartRoutine(OpenAfterDelay());
}

Routine MapFallOff::OpenAfterDelay() {
    co_await WaitForSeconds{2}; // game time: the wait follows the time scale
    Collu->SetEnabled(true);
}

void MapFallOff::OnTriggerEnter(Collider& other) {
    static const TagId enemyTag = InternTag("Enemy");
    GameObject& caught = other.gameObject();
    // An enemy stays in the scene, inactive; whatever else arrives is destroyed.
    if (caught.CompareTag(enemyTag))
        caught.SetActive(false);
    else
        world().Destroy(caught);
}

} // namespace sinkhole
