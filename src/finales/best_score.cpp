#include "finales/best_score.h"

#include "economy/whole_text.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "platform/ui/components.h"
#include "player/player_scaler.h"

namespace sinkhole {

void BestScore::Reflect(TypeBuilder<BestScore>& t) {
    t.Name("BestScore").Field("Label", &BestScore::Label).Required();
}

std::string BestScore::KeyOf(int buildIndex) {
    return "BestScore" + std::to_string(buildIndex);
}

std::string BestScore::Record(Store& store, int buildIndex, float score) {
    const std::string key = KeyOf(buildIndex);
    const bool stored = store.HasKey(key);
    const float best = stored ? store.GetFloat(key) : score;
    if (stored && score <= best) return "BEST " + WholeNumberText(best);
    store.SetFloat(key, score);
    // The first win of a level sets its best; only beating a stored one is news.
    return (stored ? "NEW BEST " : "BEST ") + WholeNumberText(score);
}

void BestScore::OnEnable() {
    const PlayerScaler* scaler = PlayerScaler::Instance.get();
    if (!scaler) return; // nothing scored in this scene
    World& w = world();
    Label->SetText(Record(w.Get<Store>(), w.activeSceneIndex(), scaler->TotalScore));
}

} // namespace sinkhole
