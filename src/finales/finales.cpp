/*
 * Adds the folder's eight component types to the registry one by one; a new component here needs
 * its own Add line before a scene can use it.
 */
#include "finales/finales.h"

#include "finales/best_score.h"
#include "finales/duel_rearm.h"
#include "finales/enemy_fight.h"
#include "finales/lose_reason.h"
#include "finales/panel_alone.h"
#include "finales/transformer_fight.h"
#include "finales/win_reason.h"

namespace sinkhole {

void RegisterFinalesTypes(TypeRegistry& registry) {
    registry.Add<TransformerFight>();
    registry.Add<EnemyFight>();
    registry.Add<RearmEnemyFight>();
    registry.Add<RearmTransformerFight>();
    registry.Add<LoseReason>();
    registry.Add<PanelAlone>();
    registry.Add<WinReason>();
    registry.Add<BestScore>();
}

} // namespace sinkhole
