#pragma once
/// The boss of the boss finale. Only its announcement and its single instance are declared here, so
/// that the projectiles can listen; the boss's behaviour comes with the boss finale.
#include "flow/game_events.h"
#include "platform/core/object.h"

namespace sinkhole {

class BossAi : public Component {
public:
    using OnHit = Event<Transform&>;
    /// Raised when a collider tagged "Enemy" or "Collectible" enters the boss's volume, with the
    /// transform of that collider's root object (whose tag the boss has just set to "Untagged").
    static inline OnHit& OnShotHit = game_events::OnShotHit;
    /// The registered boss; the first live one stays.
    static inline Ref<BossAi> Instance;
};

} // namespace sinkhole
