/*
 * Checks that the wallet keeps a fractional coin total in the store while its labels show whole
 * coins. The fixture seeds the store, creates the wallet and runs one frame; the tests then
 * convert scores and compare the store, the wallet's own total, both labels and the panel. A
 * conversion adds a third of the score.
 */
#include <gtest/gtest.h>

#include "economy/score_manager.h"
#include "economy_world.h"
#include "platform/ui/components.h"

using namespace sinkhole;

namespace {

// The world is declared first because the references below it are initialised from it, in
// declaration order.
struct Wallet {
    test::EconomyWorld t;
    GameObject& panel = t.world.CreateObject("ScoringPanel");
    Text& total = t.world.CreateObject("Coins", &panel.transform()).AddComponent<Text>();
    Text& earned = t.world.CreateObject("Earned", &panel.transform()).AddComponent<Text>();
    ScoreManager* wallet = nullptr;

    /// Stores `storedCoins` first when given, then brings the wallet up to its first frame.
    explicit Wallet(std::optional<float> storedCoins = std::nullopt) {
        // Without a value the key stays absent, which is how the first-start test sees the wallet
        // create it.
        if (storedCoins) t.store->SetFloat("Coins", *storedCoins);
        wallet = &t.world.CreateObject("Wallet").AddComponent<ScoreManager>();
        wallet->CoinsText = total;
        wallet->CurrentCollectedCoinsText = earned;
        wallet->ScoringPanel = panel;
        t.Frames(1);
    }
};

TEST(ScoreManager, FirstStartCreatesTheKeyAndHidesThePanel) {
    Wallet w;
    ASSERT_TRUE(w.t.store->HasKey("Coins"));
    EXPECT_EQ(w.t.store->GetEntry("Coins")->type, Store::Type::Float);
    // The default of -1 tells a missing key from a stored zero.
    EXPECT_EQ(w.t.store->GetFloat("Coins", -1), 0);
    EXPECT_FALSE(w.panel.activeSelf());
}

// Labels round down, and the earned label is the difference between the shown totals. From 0.9, a
// score of 0.3 adds 0.1 and reaches 1.0, so the total goes from 0 to 1 and reads +1. The plus sign
// is always written, so a loss of 5 reads +-5.
TEST(ScoreManager, ConversionsAddToTheStoredTotalWithFractionsKept) {
    struct Case {
        const char* what;
        std::optional<float> stored;
        std::vector<float> scores;
        float storedAfter;
        const char* totalLabel;
        const char* earnedLabel;
    };
    const Case cases[] = {
        // The shown earnings are the rise of the shown total, so the labels add up: 10 + 31 = 41.
        {"the worked example", 10.5f, {91.5f}, 41, "41", "+31"},
        {"earnings of 122.7 from 238.6: 238 + 123 = 361",
         238.6f,
         {368.1f},
         238.6f + 368.1f / 3,
         "361",
         "+123"},
        {"below the factor: a fraction of a coin", 0.0f, {2}, 2.0f / 3.0f, "0", "+0"},
        {"two small conversions add their fractions",
         std::nullopt,
         {1, 1},
         1.0f / 3.0f + 1.0f / 3.0f,
         "0",
         "+0"},
        {"a negative score lowers the total", 20.0f, {-15}, 15, "15", "+-5"},
        {"a fraction that adds up to a whole coin", 0.9f, {0.3f}, 1.0f, "1", "+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wallet w(c.stored);
        // Scores run in sequence on one wallet, so the earned label checked below belongs to the
        // last one.
        for (float score : c.scores)
            w.wallet->CalculateCoins(score);
        EXPECT_FLOAT_EQ(w.t.store->GetFloat("Coins"), c.storedAfter);
        EXPECT_FLOAT_EQ(w.wallet->Coins, c.storedAfter);
        EXPECT_EQ(w.total.text, c.totalLabel);
        EXPECT_EQ(w.earned.text, c.earnedLabel);
        // The panel was hidden by the first frame, so a conversion must have shown it.
        EXPECT_TRUE(w.panel.activeSelf());
    }
}

// The first wallet stays the shared instance. Only the second component goes, within one frame;
// its object remains and can still be queried.
TEST(ScoreManager, SecondWalletRemovesItself) {
    Wallet w;
    GameObject& other = w.t.world.CreateObject("OtherWallet");
    other.AddComponent<ScoreManager>();
    w.t.Frames(1);
    EXPECT_EQ(ScoreManager::Instance.get(), w.wallet);
    EXPECT_EQ(other.GetComponent<ScoreManager>(), nullptr);
}

} // namespace
