#pragma once
/// Calls its bindings once, the first time the runner comes within `Distance` of this object (on the
/// ground plane). Levels use it to set a crowd fleeing as the hole comes near (each figure's
/// `SetChaos`).
#include <vector>

#include "platform/core/binding.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class ApproachCall : public Component {
public:
    /// World units, measured across the ground (x and z).
    float Distance = 12;
    std::vector<Binding> OnNear;
    bool Used = false;

    void Update() override;
    static void Reflect(TypeBuilder<ApproachCall>& t);
};

} // namespace sinkhole
