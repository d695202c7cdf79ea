#pragma once
/// The finish line's announcement. The trigger volume across the end of the track raises it the first
/// time the player's body enters; the runner, the hole, the collector, the crowd, the boss and the
/// sound listen. The finish line component itself comes with the finales.
#include "flow/game_events.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class FinishLine : public Component {
public:
    using OnFInishLine = Event<>;
    /// Raised at most once per finish line, when a collider tagged "Player" first enters it.
    static inline OnFInishLine& OnFInishLineCrossed = game_events::OnFInishLineCrossed;
};

} // namespace sinkhole
