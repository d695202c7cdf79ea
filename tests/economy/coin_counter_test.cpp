// The on-screen coin total follows the stored one: at the level's load, after a purchase and after a
// win's conversion, whatever the wallet's own label shows; without a wallet it shows the store.
#include <gtest/gtest.h>

#include <algorithm>

#include "economy/button_closer.h"
#include "economy/coin_counter.h"
#include "economy/score_manager.h"
#include "economy_world.h"
#include "flow/feedback_events.h"
#include "platform/tween/tween.h"
#include "platform/ui/components.h"

using namespace sinkhole;

namespace {

struct CounterWorld {
    test::EconomyWorld t;
    Tweens& tweens = InstallTweens(t.world);
    Text& label = t.world.CreateObject("CoinsText").AddComponent<Text>();

    CoinCounter& Counter() {
        CoinCounter& c = t.world.CreateObject("Hud").AddComponent<CoinCounter>();
        c.Label = Ref<Text>(&label);
        return c;
    }
    ScoreManager& Wallet() {
        GameObject& o = t.world.CreateObject("Canvas");
        ScoreManager& w = o.AddComponent<ScoreManager>();
        w.CoinsText = Ref<Text>(&label); // the wallet writes the same label on a conversion
        w.CurrentCollectedCoinsText = Ref<Text>(&t.world.CreateObject("Earned").AddComponent<Text>());
        w.ScoringPanel = Ref<GameObject>(&t.world.CreateObject("ScoringPanel"));
        return w;
    }
};

TEST(CoinCounter, ShowsTheStoredTotalAfterLoadPurchaseAndWin) {
    CounterWorld w;
    w.t.store->SetFloat("Coins", 250.5f);
    ScoreManager& wallet = w.Wallet();
    w.Counter();
    GameObject& offer = w.t.world.CreateObject("HoleOffer");
    ButtonCloser& buy = offer.AddComponent<ButtonCloser>();
    buy.Cost = 150;
    buy.Testing = false;
    w.t.Frames(1);
    EXPECT_EQ(w.label.text, "250") << "the wallet writes nothing at load; the counter does";

    buy.SetPowerUp();
    w.t.Frames(1);
    EXPECT_EQ(w.label.text, "100");
    EXPECT_FLOAT_EQ(w.t.store->GetFloat("Coins"), 100.5f);

    wallet.CalculateCoins(30); // a win: 10 coins
    w.t.RunFor(1);
    EXPECT_EQ(w.label.text, "110");
}

// A win's coins are counted up to, each whole coin announced for the feedback's tick; the time scale
// (a slowed finale) does not stretch the count.
struct CountListener : Component {
    std::vector<float> counted;
    void Counted(float shown) { counted.push_back(shown); }
    void OnEnable() override { feedback_events::OnCoinsCounted.Subscribe(this, &CountListener::Counted); }
    void OnDisable() override { feedback_events::OnCoinsCounted.Unsubscribe(this, &CountListener::Counted); }
};

TEST(CoinCounter, AWinIsCountedUpToInRealTime) {
    CounterWorld w;
    w.t.store->SetFloat("Coins", 100);
    ScoreManager& wallet = w.Wallet();
    w.Counter();
    CountListener& listener = w.t.world.CreateObject("Listener").AddComponent<CountListener>();
    w.t.Frames(1);
    EXPECT_TRUE(listener.counted.empty()) << "the total at the load is shown at once";
    w.t.world.time.timeScale = 0.5f;

    wallet.CalculateCoins(60); // 20 coins
    std::vector<int> shown;
    for (int i = 0; i < 60; ++i) {
        w.t.Frames(1);
        shown.push_back(std::stoi(w.label.text));
    }
    EXPECT_EQ(shown.front(), 100) << "the count starts from what was shown, over the wallet's own write";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 120) << "done within 0.8 s of real time, slowed time or not";
    EXPECT_GT(listener.counted.size(), 5u);
    EXPECT_LE(listener.counted.size(), 15u) << "ticks at most every 0.06 s";

    GameObject& offer = w.t.world.CreateObject("HoleOffer");
    ButtonCloser& buy = offer.AddComponent<ButtonCloser>();
    buy.Cost = 50;
    buy.Testing = false;
    w.t.Frames(1);
    const size_t ticks = listener.counted.size();
    buy.SetPowerUp();
    w.t.Frames(1);
    EXPECT_EQ(w.label.text, "70") << "a purchase is shown at once";
    EXPECT_EQ(listener.counted.size(), ticks);
}

TEST(CoinCounter, WithoutAWalletShowsTheStore) {
    CounterWorld w;
    w.t.store->SetFloat("Coins", 42);
    w.Counter();
    w.t.Frames(1);
    EXPECT_EQ(w.label.text, "42");
}

} // namespace
