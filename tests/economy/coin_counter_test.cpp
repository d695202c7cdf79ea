// The on-screen coin total follows the stored one: at the level's load, after a purchase and after a
// win's conversion, whatever the wallet's own label shows; without a wallet it shows the store.
#include <gtest/gtest.h>

#include "economy/button_closer.h"
#include "economy/coin_counter.h"
#include "economy/score_manager.h"
#include "economy_world.h"
#include "platform/ui/components.h"

using namespace sinkhole;

namespace {

struct CounterWorld {
    test::EconomyWorld t;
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
    w.t.Frames(1);
    EXPECT_EQ(w.label.text, "110");
}

TEST(CoinCounter, WithoutAWalletShowsTheStore) {
    CounterWorld w;
    w.t.store->SetFloat("Coins", 42);
    w.Counter();
    w.t.Frames(1);
    EXPECT_EQ(w.label.text, "42");
}

} // namespace
