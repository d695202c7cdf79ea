/*
 * Turns changes of the coin total into label text. LateUpdate compares the total with the last one
 * it took up; a fall or the first total is written at once, while a rise goes to CountUp, whose
 * tween feeds ShowCounting.
 */
#include "economy/coin_counter.h"

#include <cmath>

#include "economy/score_manager.h"
#include "economy/whole_text.h"
#include "flow/feedback_events.h"
#include "platform/core/world.h"
#include "platform/store/store.h"
#include "platform/ui/components.h"

namespace sinkhole {

namespace {
constexpr float kCountSeconds = 0.8f; // real time
constexpr double kTickSeconds = 0.06;
} // namespace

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
    const std::optional<float> before = shown_;
    shown_ = coins;
    if (before && coins > *before) {
        // A rise during a running count goes on from the value reached: at 130 on the way to 150,
        // a new total of 200 counts from 130.
        CountUp(counting_.IsActive() ? counted_ : *before, coins);
        return;
    }
    // A count left running would write over this total at its next step.
    counting_.Kill();
    Label->SetText(WholeNumberText(coins));
}

void CoinCounter::CountUp(float from, float to) {
    counting_.Kill();
    // Forgetting the last whole coin makes ShowCounting write the label even when the number is
    // the same.
    countedWhole_.reset();
    Tweens* tweens = world().Find<Tweens>();
    ShowCounting(tweens ? from : to); // over whatever the wallet wrote this frame
    if (!tweens) return;
    counting_ =
        tweens
            ->To<float>([this] { return counted_; }, [this](float v) { ShowCounting(v); }, to, kCountSeconds)
            .SetUpdate(true)
            .SetTarget(*this);
}

void CoinCounter::ShowCounting(float value) {
    counted_ = value;
    const auto whole = static_cast<long long>(std::trunc(value));
    if (whole == countedWhole_) return;
    countedWhole_ = whole;
    Label->SetText(WholeNumberText(value));
    const double now = world().time.unscaledTime;
    // Inside the gap the label is already written; only the announcement is dropped.
    if (now - tickedAt_ < kTickSeconds) return;
    tickedAt_ = now;
    feedback_events::OnCoinsCounted.Raise(value);
}

} // namespace sinkhole
