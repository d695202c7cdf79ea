#include "economy/score_manager.h"

#include "economy/whole_text.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "platform/ui/components.h"

namespace sinkhole {

namespace {
constexpr const char* kCoinsKey = "Coins";
}

void ScoreManager::Reflect(TypeBuilder<ScoreManager>& t) {
    t.Name("ScoreManager")
        .Field("CoinsScoreFactor", &ScoreManager::CoinsScoreFactor)
        .Field("CoinsText", &ScoreManager::CoinsText)
        .Required()
        .Field("CurrentCollectedCoinsText", &ScoreManager::CurrentCollectedCoinsText)
        .Required()
        .Field("ScoringPanel", &ScoreManager::ScoringPanel)
        .Required()
        .Method("CalculateCoins", &ScoreManager::CalculateCoins);
}

void ScoreManager::Awake() {
    // The first wallet to wake stays registered; a later one removes itself.
    ScoreManager* registered = Instance.get();
    if (registered && registered != this)
        world().Destroy(*this); // the component only, not its object
    else
        Instance = Ref<ScoreManager>(this);
}

void ScoreManager::Start() {
    Store& store = world().Get<Store>();
    // A missing key is created with 0, so later readers find it.
    if (store.HasKey(kCoinsKey))
        Coins = store.GetFloat(kCoinsKey);
    else
        store.SetFloat(kCoinsKey, 0);
    ScoringPanel->SetActive(false);
}

void ScoreManager::CalculateCoins(float ScorePoints) {
    const float earned = ScorePoints / CoinsScoreFactor;
    const float before = Coins;
    Coins += earned;
    CoinsText->SetText(WholeNumberText(Coins));
    // The rise of the shown total, not the earnings cut on their own: the two labels add up.
    CurrentCollectedCoinsText->SetText("+" + ShownChangeText(before, Coins));
    world().Get<Store>().SetFloat(kCoinsKey, Coins); // fractions kept, so they add up over conversions
    ScoringPanel->SetActive(true);
}

} // namespace sinkhole
