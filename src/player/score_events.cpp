/*
 * Ties two score-loss events to the scaler's handlers. Both functions must name the same pairs, or
 * a handler would stay subscribed after the scaler is disabled.
 */
#include "player/score_events.h"

#include "flow/game_events.h"
#include "player/player_scaler.h"

namespace sinkhole {

void SubscribeScoreLosses(PlayerScaler& scaler) {
    game_events::Bombevent.Subscribe(&scaler, &PlayerScaler::BombReduce);
    game_events::OnRedusepoints.Subscribe(&scaler, &PlayerScaler::redusescore);
}

void UnsubscribeScoreLosses(PlayerScaler& scaler) {
    game_events::Bombevent.Unsubscribe(&scaler, &PlayerScaler::BombReduce);
    game_events::OnRedusepoints.Unsubscribe(&scaler, &PlayerScaler::redusescore);
}

} // namespace sinkhole
