/*
 * Hands a gathered thing's points and growth over at most once, then hides the object and tells
 * the feedback listeners.
 */
#include "pickups/destroyer.h"

#include "enemies/enemy_ai.h"
#include "flow/feedback_events.h"
#include "player/player_scaler.h"

namespace sinkhole {

void Destroyer::Reflect(TypeBuilder<Destroyer>& t) {
    t.Name("Destroyer")
        .Field("Points", &Destroyer::Points)
        .Field("Scale", &Destroyer::Scale)
        .Field("enemeyAI", &Destroyer::enemeyAI)
        .Field("Used", &Destroyer::Used)
        .Method("DestroyIt", &Destroyer::DestroyIt);
}

void Destroyer::DestroyIt() {
    if (Used) return;
    // Set before the score is given, so a further call returns above without scoring again.
    Used = true;
    PlayerScaler::Instance->AddScore(Points, Scale);
    if (EnemyAI* enemy = enemeyAI.get()) enemy->KillTWeens();
    gameObject().SetActive(false);
    feedback_events::OnItemGathered.Raise(Points);
}

} // namespace sinkhole
