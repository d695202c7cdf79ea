#include "economy/coin_counter.h"

#include "economy/score_manager.h"
#include "economy/whole_text.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "platform/ui/components.h"

namespace sinkhole {

void CoinCounter::Reflect(TypeBuilder<CoinCounter>& t) {
    t.Name("CoinCounter").Field("Label", &CoinCounter::Label).Required();
}

void CoinCounter::Start() {
    stored_ = world().Get<Store>().GetFloat("Coins", 0);
}

void CoinCounter::LateUpdate() {
    // The wallet's first frame has run before any late update, so its total is the stored one.
    const ScoreManager* wallet = ScoreManager::Instance.get();
    const float coins = wallet ? wallet->Coins : stored_;
    if (shown_ && *shown_ == coins) return;
    shown_ = coins;
    Label->SetText(WholeNumberText(coins));
}

} // namespace sinkhole
