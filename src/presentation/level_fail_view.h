#pragma once
/// Animates the lose panel in each time it is shown: the title drops in from above (its layout
/// element's vertical anchored position from 350 back to where it stands, 1 s, out-back) and, 1.2 s
/// of real time later, the button slides in from the left (horizontal position from -652, 1 s,
/// out-back). The parts are expected to be inactive until their turn.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class LevelFailView : public Component {
public:
    /// Transforms of on-screen layout elements (they carry a `UIRect`).
    Ref<Transform> titleParent;
    Ref<Transform> button;

    void OnEnable() override;
    static void Reflect(TypeBuilder<LevelFailView>& t);

private:
    void ShowButton();
};

} // namespace sinkhole
