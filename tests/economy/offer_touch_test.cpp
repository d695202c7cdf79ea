// A power-up offer tapped on a touch device: the press buys and hides the offer, and the round waits.
#include <gtest/gtest.h>

#include "economy/button_closer.h"
#include "flow/flow_fixture.h"
#include "flow/hole_manager.h"

using namespace sinkhole;

namespace {
// Builds the scene with a round and an offer whose button calls SetPowerUp by name, so one tap
// runs the path from touch through button to purchase. The offer lists itself among the objects to
// hide.
void LevelWithARealOffer(World& w) {
    w.CreateObject("Round").AddComponent<HoleManager>();
    GameObject& offer = test::OfferAcrossTheBottom(w);
    auto& closer = offer.AddComponent<ButtonCloser>();
    closer.ObjectsToDisable = {Ref<GameObject>(&offer)};
    Binding buy;
    buy.object = Ref<GameObject>(&offer);
    buy.component = Ref<Component>(&closer);
    buy.method = "SetPowerUp";
    offer.AddComponent<Button>().onClick = {buy};
}
} // namespace

// Releasing the touch hides the offer, so a check that looked only at what lies under the finger
// afterwards would find a free spot and start the round. Where the touch began has to decide.
TEST(OfferOnATouchDevice, TappingTheOfferHidesItAndDoesNotStartTheRound) {
    test::FlowWorld t;
    t.world.application.isEditor = false;
    t.scenes.scenes.push_back(LevelWithARealOffer);
    ASSERT_TRUE(t.world.LoadNow(0));
    t.Frames(1);
    GameObject* offer = t.world.Find("Offer");
    ASSERT_NE(offer, nullptr);
    const Vec2 onOffer{270, 50}, onLevel{270, 600};
    t.input->TouchBegan(1, onOffer);
    t.Frames(1);
    t.input->TouchEnded(1, onOffer); // the release presses the button, which hides the offer
    t.Frames(1);
    EXPECT_FALSE(offer->activeSelf()) << "the press reached the offer";
    EXPECT_FALSE(HoleManager::Instance->Roundstarted) << "the lifted touch began on the offer";
    // Two more frames catch a start that comes late, once the offer is gone.
    t.Frames(2);
    EXPECT_FALSE(HoleManager::Instance->Roundstarted);
    t.input->TouchBegan(2, onLevel);
    t.Frames(1);
    EXPECT_TRUE(HoleManager::Instance->Roundstarted) << "the next touch outside the controls starts it";
}
