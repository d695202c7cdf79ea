/*
 * Sells a power-up for stored coins. A press reads the balance from the store, not from the
 * wallet, and if it covers the price, writes back the remainder, copies it to the wallet and
 * raises the shared purchase event. The offer is then hidden, as it also is when a round starts.
 */
#include "economy/button_closer.h"

#include "economy/score_manager.h"
#include "flow/hole_manager.h"
#include "platform/core/format.h"
#include "platform/core/world.h"
#include "platform/store/store.h"

namespace sinkhole {

namespace {
constexpr const char* kCoinsKey = "Coins";
}

void ButtonCloser::Reflect(TypeBuilder<ButtonCloser>& t) {
    t.Name("ButtonCloser")
        .Field("ObjectsToDisable", &ButtonCloser::ObjectsToDisable)
        .Field("PowerName", &ButtonCloser::PowerName)
        .Field("PowerValue", &ButtonCloser::PowerValue)
        .Field("Cost", &ButtonCloser::Cost)
        .Field("Testing", &ButtonCloser::Testing)
        .Method("SetPowerUp", &ButtonCloser::SetPowerUp)
        .Method("RoundStarted", &ButtonCloser::RoundStarted);
}

void ButtonCloser::OnEnable() {
    // Paired with OnDisable, so the round start reaches the offer only while the component is
    // enabled.
    HoleManager::OnROundStart.Subscribe(this, &ButtonCloser::RoundStarted);
}

void ButtonCloser::OnDisable() {
    HoleManager::OnROundStart.Unsubscribe(this, &ButtonCloser::RoundStarted);
}

void ButtonCloser::SetPowerUp() {
    World& w = world();
    Store& store = w.Get<Store>();
    const float coins = store.HasKey(kCoinsKey) ? store.GetFloat(kCoinsKey) : 0; // absent: 0, not created
    w.log.Write("setting " + FloatToText(coins));
    // With a Cost of 150, 200 coins leave 50 and exactly 150 leave 0, while 149 buy nothing.
    if (coins >= Cost) {
        const float remains = coins - Cost;
        w.log.Write(FloatToText(Cost) + " Deducted from " + FloatToText(coins) +
                    " Remains : " + FloatToText(remains));
        if (!Testing) {
            store.SetFloat(kCoinsKey, remains);
            // The wallet loaded the total on its first frame; without this its next conversion would
            // write the old total back and undo the payment.
            if (ScoreManager* wallet = ScoreManager::Instance.get()) wallet->Coins = remains;
        }
        // Raised after the payment, so handlers that read the store find the reduced total.
        OnPowerSelect.Raise(PowerName, PowerValue);
    }
    // Outside the price check: a press that could not pay hides the offer too.
    HideOffer();
}

void ButtonCloser::RoundStarted() {
    HideOffer();
}

void ButtonCloser::HideOffer() {
    for (const Ref<GameObject>& object : ObjectsToDisable)
        object->SetActive(false);
}

} // namespace sinkhole
