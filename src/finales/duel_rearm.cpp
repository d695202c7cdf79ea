/*
 * Passes a clip's end-of-beat event on to the linked fight component, which resets the time scale
 * and sets its own `Onclick`. The forwarders keep no state and follow their links unchecked, which
 * is why both fields are marked required.
 */
#include "finales/duel_rearm.h"

#include "finales/enemy_fight.h"
#include "finales/transformer_fight.h"

namespace sinkhole {

void RearmEnemyFight::Reflect(TypeBuilder<RearmEnemyFight>& t) {
    t.Name("RearmEnemyFight")
        .Field("EnemySide", &RearmEnemyFight::EnemySide)
        .Required()
        .Method("EnemyNormalScale", &RearmEnemyFight::EnemyNormalScale);
}

void RearmEnemyFight::EnemyNormalScale() {
    EnemySide->EnemyNormalScale();
}

void RearmTransformerFight::Reflect(TypeBuilder<RearmTransformerFight>& t) {
    t.Name("RearmTransformerFight")
        .Field("PlayerSide", &RearmTransformerFight::PlayerSide)
        .Required()
        .Method("NormalScale", &RearmTransformerFight::NormalScale);
}

void RearmTransformerFight::NormalScale() {
    PlayerSide->NormalScale();
}

} // namespace sinkhole
