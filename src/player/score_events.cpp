#include "player/score_events.h"

#include "pickups/core.h"
#include "pickups/doll.h"
#include "player/player_scaler.h"

namespace sinkhole {

void SubscribeScoreLosses(PlayerScaler& scaler) {
    Core::Bombevent.Subscribe(&scaler, &PlayerScaler::BombReduce);
    Doll::OnRedusepoints.Subscribe(&scaler, &PlayerScaler::redusescore);
}

void UnsubscribeScoreLosses(PlayerScaler& scaler) {
    Core::Bombevent.Unsubscribe(&scaler, &PlayerScaler::BombReduce);
    Doll::OnRedusepoints.Unsubscribe(&scaler, &PlayerScaler::redusescore);
}

} // namespace sinkhole
