// An offer shows its price and looks out of reach while the coins fall short of it, following the
// coin total as it changes; what a press does is the offer's own (button_closer_test.cpp).
#include <gtest/gtest.h>

#include "economy/button_closer.h"
#include "economy/offer_look.h"
#include "economy/score_manager.h"
#include "economy_world.h"
#include "platform/ui/components.h"

using namespace sinkhole;

namespace {

constexpr Color kFace{0.2f, 0.5f, 0.8f, 1};
constexpr Color kPrice{1, 0.9f, 0.36f, 1};

// The pointers refer to objects owned by the test's world, so an Offer must not outlive the
// EconomyWorld it was made in.
struct Offer {
    GameObject* object = nullptr;
    Image* face = nullptr;
    Text* price = nullptr;
    OfferLook* look = nullptr;
};

// Wires the whole offer before any frame runs. The caller has to step a frame before reading the
// price text or the colours.
Offer MakeOffer(test::EconomyWorld& t, float cost) {
    Offer o;
    o.object = &t.world.CreateObject("Offer");
    o.face = &o.object->AddComponent<Image>();
    o.face->color = kFace;
    o.price = &t.world.CreateObject("Cost", &o.object->transform()).AddComponent<Text>();
    o.price->color = kPrice;
    ButtonCloser& sell = o.object->AddComponent<ButtonCloser>();
    sell.Cost = cost;
    o.look = &o.object->AddComponent<OfferLook>();
    o.look->Offer = Ref<ButtonCloser>(&sell);
    o.look->Background = Ref<Image>(o.face);
    o.look->Price = Ref<Text>(o.price);
    return o;
}

// All three signs must hold: the price in ShortColor, the face's blue below 0.8 and its alpha
// unchanged. A face that merely fades does not count, and a half-applied look gives false.
bool LooksShort(const Offer& o) {
    return o.price->color == o.look->ShortColor && o.face->color.b < kFace.b && o.face->color.a == kFace.a;
}

TEST(OfferLook, AnOfferBeyondTheCoinsLooksOutOfReachAndShowsItsPrice) {
    struct Case {
        const char* what;
        std::optional<float> stored;
        float cost;
        bool outOfReach;
        const char* price;
    };
    // The boundary is tested from both sides: 149.5 coins do not buy a price of 150, while 100
    // coins do buy a price of 100. The last two cases leave the key unset, which counts as no
    // coins, so only the free offer stays within reach.
    const Case cases[] = {
        {"too few coins", 149.5f, 150, true, "150 COINS"},
        {"exactly the price buys it", 100, 100, false, "100 COINS"},
        {"more than enough", 340, 150, false, "150 COINS"},
        {"no coins stored", std::nullopt, 150, true, "150 COINS"},
        {"a free offer", std::nullopt, 0, false, "0 COINS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case keeps one case's coins out of the next. It has no wallet, so
        // the total has to come from the store.
        test::EconomyWorld t;
        if (c.stored) t.store->SetFloat("Coins", *c.stored);
        const Offer o = MakeOffer(t, c.cost);
        t.Frames(1);
        EXPECT_EQ(o.price->text, c.price);
        EXPECT_EQ(LooksShort(o), c.outOfReach);
        // A false from LooksShort could still hide a partly changed look, so the exact original
        // colours are checked as well.
        if (!c.outOfReach) {
            EXPECT_EQ(o.face->color, kFace);
            EXPECT_EQ(o.price->color, kPrice);
        }
        EXPECT_EQ(t.world.faultCount(), 0);
    }
}

// The same offer starts 30 coins short and comes within reach without being rebuilt, so its look
// has to be worked out again when the total changes.
TEST(OfferLook, TheLookFollowsTheWalletsTotal) {
    test::EconomyWorld t;
    t.store->SetFloat("Coins", 120);
    GameObject& canvas = t.world.CreateObject("Canvas");
    ScoreManager& wallet = canvas.AddComponent<ScoreManager>();
    wallet.CoinsText = Ref<Text>(&t.world.CreateObject("CoinsText").AddComponent<Text>());
    wallet.CurrentCollectedCoinsText = Ref<Text>(&t.world.CreateObject("Earned").AddComponent<Text>());
    wallet.ScoringPanel = Ref<GameObject>(&t.world.CreateObject("ScoringPanel"));
    const Offer o = MakeOffer(t, 150);
    t.Frames(1);
    EXPECT_TRUE(LooksShort(o));
    wallet.CalculateCoins(90); // +30: 150, exactly the price
    t.Frames(1);
    EXPECT_FALSE(LooksShort(o));
    // The face must return to exactly its starting colour, not just to a brighter one.
    EXPECT_EQ(o.face->color, kFace);
}

} // namespace
