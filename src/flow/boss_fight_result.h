#pragma once
/// How a boss level ends, set up in the scene: the first fighter whose health runs out decides it. The
/// boss's death shows the round controller's win panel, the player's death its lose panel; nothing
/// after the first death changes the result.
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class BossFightResult : public Component {
public:
    /// The root transforms that the death announcement names for each fighter.
    Ref<Transform> Boss;
    Ref<Transform> Player;
    /// A death has decided the level.
    bool Decided = false;

    /// Handler of the death announcement.
    void OnFighterDead(Transform& deadguy);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<BossFightResult>& t);
};

} // namespace sinkhole
