#include "finales/lose_reason.h"

#include "enemies/boss_ai.h"
#include "platform/ui/components.h"
#include "player/player_movement.h"

namespace sinkhole {

void LoseReason::Reflect(TypeBuilder<LoseReason>& t) {
    t.Name("LoseReason")
        .Field("Reason", &LoseReason::Reason)
        .Required()
        .Field("DuelLost", &LoseReason::DuelLost)
        .Field("BossWon", &LoseReason::BossWon)
        .Field("OutOfBatteries", &LoseReason::OutOfBatteries)
        .Field("Sawed", &LoseReason::Sawed);
}

const std::string& LoseReason::Pick() const {
    const PlayerMovement* runner = PlayerMovement::Instance.get();
    if (runner && runner->isFinish) {
        // Past the finish line a level is lost to its finale: the boss where there is one, else the duel.
        return BossAi::Instance.get() ? BossWon : DuelLost;
    }
    // On the road: stopped at a battery toy, or the hole met a saw.
    if (runner && runner->movementDoll) return OutOfBatteries;
    return Sawed;
}

void LoseReason::OnEnable() {
    Reason->SetText(Pick());
}

} // namespace sinkhole
