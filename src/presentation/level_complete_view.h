#pragma once
/// Animates the win panel in each time it is shown: the title, the emoji and the button pop up one
/// after another (each from zero to its own scale over 0.5 s, 0.55 s of game time apart). The parts
/// are expected to be inactive until their turn. Deactivating the panel stops the routine where it is.
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace sinkhole {

class LevelCompleteView : public Component {
public:
    Ref<Transform> titleParent;
    Ref<Transform> emoji;
    Ref<Transform> button;

    void OnEnable() override;
    static void Reflect(TypeBuilder<LevelCompleteView>& t);

private:
    Routine ShowParts();
    void PopIn(Transform& part);
};

} // namespace sinkhole
