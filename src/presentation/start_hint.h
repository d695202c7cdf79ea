#pragma once
/// The hint shown while the level waits for its first tap ("TAP AND DRAG TO STEER"): its object hides
/// when the round starts. The pulse is a scene tween of the prefab's.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class StartHint : public Component {
public:
    /// Handler of the round start: deactivates this object.
    void OnRoundStarted();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<StartHint>& t);
};

} // namespace sinkhole
