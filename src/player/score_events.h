#pragma once
// The two plain callback lists through which the growth component loses score: a bomb that falls
// into the hole (the hole core's `Bombevent`) and a battery spent on a battery toy (the doll's
// `OnRedusepoints`). Kept apart so the growth component itself names only its own behaviour.
namespace sinkhole {

class PlayerScaler;

/// Adds `BombReduce` to the hole core's bomb list and `redusescore` to the doll's list.
void SubscribeScoreLosses(PlayerScaler& scaler);
/// Takes the last entry of each out again.
void UnsubscribeScoreLosses(PlayerScaler& scaler);

} // namespace sinkhole
