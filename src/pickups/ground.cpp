#include "pickups/ground.h"

#include "platform/physics/physics.h"

namespace sinkhole {

void Ground::Reflect(TypeBuilder<Ground>& t) {
    t.Name("Ground").Field("GroundCOllider", &Ground::GroundCOllider).Required();
}

void Ground::Start() {
    // Once, on the first frame: every listener of the same scene load has subscribed by now.
    if (!OnGroundInfo.empty()) OnGroundInfo.Raise(*GroundCOllider);
}

} // namespace sinkhole
