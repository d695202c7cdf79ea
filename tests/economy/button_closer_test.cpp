/*
 * Presses power-up offers in a world backed by an in-memory store and checks the stored coins, the
 * log, the purchase event and which objects end up hidden. Shop owns the world and one
 * PowerListener, and MakeOffer adds offers to it. A press test stores the coins, builds its
 * offers, steps one frame and only then calls SetPowerUp.
 */
#include <gtest/gtest.h>

#include "economy/button_closer.h"
#include "economy/score_manager.h"
#include "economy_world.h"
#include "flow/hole_manager.h"
#include "platform/ui/components.h"

using namespace sinkhole;

namespace {

/// Records purchases the way the player's growth hears them.
struct PowerListener : Component {
    std::vector<std::pair<std::string, float>> heard;
    void PowerUp(const std::string& name, float value) { heard.emplace_back(name, value); }
    // The event is a static of ButtonCloser and not tied to one world, so OnDisable has to take
    // back the subscription made here.
    void OnEnable() override { ButtonCloser::OnPowerSelect.Subscribe(this, &PowerListener::PowerUp); }
    void OnDisable() override { ButtonCloser::OnPowerSelect.Unsubscribe(this, &PowerListener::PowerUp); }
};

// Plain pointers to objects made in a Shop's world; they must not be used after that Shop is gone.
struct Offer {
    ButtonCloser* closer;
    GameObject* button;
    GameObject* badge;
};

struct Shop {
    test::EconomyWorld t;
    // Declared after `t` because its initializer creates an object in `t.world`; swapping the two
    // members would use the world before it is built.
    PowerListener& listener = t.world.CreateObject("Growth").AddComponent<PowerListener>();

    Offer MakeOffer(const std::string& name, float cost, bool testing) {
        GameObject& button = t.world.CreateObject(name + "Button");
        GameObject& badge = t.world.CreateObject(name + "Badge");
        ButtonCloser& c = button.AddComponent<ButtonCloser>();
        c.ObjectsToDisable = {button, badge};
        c.PowerName = name;
        // Differs from the default of 1.5, so a heard value of 2 shows that the offer's own field
        // was passed on.
        c.PowerValue = 2;
        c.Cost = cost;
        c.Testing = testing;
        return {&c, &button, &badge};
    }
};

// No frame runs here, so the values checked are the ones the component holds as soon as it is
// added.
TEST(ButtonCloser, StartsWithTheDocumentedOffer) {
    test::EconomyWorld t;
    ButtonCloser& c = t.world.CreateObject("Offer").AddComponent<ButtonCloser>();
    EXPECT_EQ(c.PowerName, "Hole");
    EXPECT_EQ(c.PowerValue, 1.5f);
    EXPECT_EQ(c.Cost, 150);
    EXPECT_TRUE(c.Testing);
}

// The balance is logged on every press, the deduction only when the coins cover the cost. Exactly
// 150 is enough and leaves 0, while 149.5 buys nothing. In testing mode the log still reports 50
// remaining of 200, but the store keeps its 200.
TEST(ButtonCloser, PurchasesByStoredCoins) {
    struct Case {
        const char* what;
        std::optional<float> stored;
        bool testing;
        std::optional<float> storedAfter; // nullopt: the key stays absent
        bool raised;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"exactly the cost, paid",
         150.0f,
         false,
         0.0f,
         true,
         {"setting 150", "150 Deducted from 150 Remains : 0"}},
        {"more than the cost, paid",
         193.5f,
         false,
         43.5f,
         true,
         {"setting 193.5", "150 Deducted from 193.5 Remains : 43.5"}},
        {"testing grants without paying",
         200.0f,
         true,
         200.0f,
         true,
         {"setting 200", "150 Deducted from 200 Remains : 50"}},
        {"too few coins", 149.5f, false, 149.5f, false, {"setting 149.5"}},
        {"no coins key: 0 coins, not created", std::nullopt, false, std::nullopt, false, {"setting 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shop s;
        if (c.stored) s.t.store->SetFloat("Coins", *c.stored);
        Offer o = s.MakeOffer("Hole", 150, c.testing);
        s.t.Frames(1);
        o.closer->SetPowerUp();
        EXPECT_EQ(s.t.LogLines(), c.log);
        if (c.storedAfter) {
            // The fallback of -1 keeps a missing key from passing as the 0 left by an exact
            // payment.
            EXPECT_FLOAT_EQ(s.t.store->GetFloat("Coins", -1), *c.storedAfter);
        } else {
            EXPECT_FALSE(s.t.store->HasKey("Coins"));
        }
        EXPECT_EQ(s.listener.heard.size(), c.raised ? 1u : 0u);
        if (c.raised) {
            EXPECT_EQ(s.listener.heard[0], (std::pair<std::string, float>{"Hole", 2}));
        }
        EXPECT_FALSE(o.button->activeSelf()) << "the offer hides after any press";
        EXPECT_FALSE(o.badge->activeSelf());
    }
}

TEST(ButtonCloser, EachOfferHidesOnlyItsOwnObjectsUntilTheRoundStarts) {
    Shop s;
    s.t.store->SetFloat("Coins", 500);
    Offer hole = s.MakeOffer("Hole", 150, false);
    Offer magnet = s.MakeOffer("Magnet", 100, false);
    s.t.Frames(1);
    hole.closer->SetPowerUp();
    EXPECT_FALSE(hole.badge->activeSelf());
    EXPECT_TRUE(magnet.button->activeSelf()) << "the other offer stays available";
    EXPECT_TRUE(magnet.badge->activeSelf());

    // Raised directly, with no HoleManager in the world: the event alone must hide the magnet
    // offer that was never pressed.
    HoleManager::OnROundStart.Raise();
    EXPECT_FALSE(magnet.button->activeSelf());
    EXPECT_FALSE(magnet.badge->activeSelf());
    EXPECT_FLOAT_EQ(s.t.store->GetFloat("Coins"), 350) << "the round start buys nothing";
    EXPECT_EQ(s.listener.heard.size(), 1u);
}

// The wallet loads 200 in its first frame and the purchase then changes the store to 50. A
// conversion that added its 10 coins to the loaded figure would write 210 and give the price back.
TEST(ButtonCloser, PaymentIsNotUndoneByTheWalletsNextConversion) {
    Shop s;
    s.t.store->SetFloat("Coins", 200);
    GameObject& panel = s.t.world.CreateObject("Panel");
    ScoreManager& wallet = s.t.world.CreateObject("Wallet").AddComponent<ScoreManager>();
    wallet.CoinsText = s.t.world.CreateObject("Total", &panel.transform()).AddComponent<Text>();
    wallet.CurrentCollectedCoinsText =
        s.t.world.CreateObject("Earned", &panel.transform()).AddComponent<Text>();
    wallet.ScoringPanel = panel;
    Offer o = s.MakeOffer("Hole", 150, false);
    s.t.Frames(1); // the wallet loads 200
    o.closer->SetPowerUp();
    wallet.CalculateCoins(30);
    EXPECT_FLOAT_EQ(s.t.store->GetFloat("Coins"), 60) << "200 - 150 + 30 / 3";
}

} // namespace
