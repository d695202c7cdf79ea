/*
 * Decides a boss level from death announcements, listening only while enabled. The first death of
 * either referenced fighter sets Decided, reports the finale's end and shows one panel.
 */
#include "flow/boss_fight_result.h"

#include "flow/finale_events.h"
#include "flow/game_events.h"
#include "flow/hole_manager.h"

namespace sinkhole {

void BossFightResult::Reflect(TypeBuilder<BossFightResult>& t) {
    t.Name("BossFightResult")
        .Field("Boss", &BossFightResult::Boss)
        .Required()
        .Field("Player", &BossFightResult::Player)
        .Required();
}

void BossFightResult::OnEnable() {
    game_events::OnDead.Subscribe(this, &BossFightResult::OnFighterDead);
}

// The announcement lives for the whole program, so the handler must be removed before this
// component goes.
void BossFightResult::OnDisable() {
    game_events::OnDead.Unsubscribe(this, &BossFightResult::OnFighterDead);
}

void BossFightResult::OnFighterDead(Transform& deadguy) {
    if (Decided) return;
    const bool bossDied = &deadguy == Boss.get();
    if (!bossDied && &deadguy != Player.get()) return; // not one of this fight's fighters
    // Set before the finale event and the panel, so a further death raised while they run is
    // ignored.
    Decided = true;
    EmitFinale(world(), FinaleKind::Boss, FinalePhase::End);
    HoleManager& round = *HoleManager::Instance;
    (bossDied ? round.Win_Panel : round.Lose_Panel)->SetActive(true);
}

} // namespace sinkhole
