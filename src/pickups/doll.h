#pragma once
/// A battery toy of the battery finale. Only its announcement is declared here, so that the player's
/// growth component can listen; the toy's battery sequence comes with the battery finale.
#include "flow/game_events.h"
#include "platform/core/object.h"

namespace sinkhole {

class Doll : public Component {
public:
    /// Raised once for every battery the toy's sequence moves into it, after the battery has left the
    /// collector's list.
    static inline Event<>& OnRedusepoints = game_events::OnRedusepoints;
};

} // namespace sinkhole
