#include "player/score_events.h"

#include "pickups/core.h"
#include "player/player_scaler.h"

namespace sinkhole {

void SubscribeScoreLosses(PlayerScaler& scaler) {
    Core::Bombevent.Subscribe(&scaler, &PlayerScaler::BombReduce);
    // The doll's `OnRedusepoints` list joins here once the battery toys exist.
}

void UnsubscribeScoreLosses(PlayerScaler& scaler) {
    Core::Bombevent.Unsubscribe(&scaler, &PlayerScaler::BombReduce);
}

} // namespace sinkhole
