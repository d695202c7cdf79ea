#pragma once
/// The walkable ground. On its first frame it announces its collider, so that the hole and the
/// projectiles can make things stop colliding with it.
#include "flow/game_events.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;

class Ground : public Component {
public:
    using GroundInfo = Event<Collider&>;
    /// Raised once per ground, on its first frame, with `GroundCOllider`. Listeners enabled later
    /// never hear it.
    static inline GroundInfo& OnGroundInfo = game_events::OnGroundInfo;

    /// The collider of the walkable ground; set in the scene.
    Ref<Collider> GroundCOllider;

    void Start() override;
    static void Reflect(TypeBuilder<Ground>& t);
};

} // namespace sinkhole
