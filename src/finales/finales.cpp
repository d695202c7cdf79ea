/*
 * Lists the folder's component types for the registry; a new component here needs its own `Add`
 * before scene files can use it.
 */
#include "finales/finales.h"

#include "finales/duel_rearm.h"
#include "finales/enemy_fight.h"
#include "finales/lose_reason.h"
#include "finales/transformer_fight.h"

namespace sinkhole {

void RegisterFinalesTypes(TypeRegistry& registry) {
    registry.Add<TransformerFight>();
    registry.Add<EnemyFight>();
    registry.Add<RearmEnemyFight>();
    registry.Add<RearmTransformerFight>();
    registry.Add<LoseReason>();
}

} // namespace sinkhole
