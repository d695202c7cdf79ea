#pragma once
/// A power-up offer behind an on-screen button: pressing it pays for the power-up out of the stored
/// coins and announces the purchase; the player's growth applies it. The offer hides itself after any
/// press and, untouched, when the round starts.
#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class ButtonCloser : public Component {
public:
    using PowerUps = Event<const std::string&, float>;
    /// Raised on a purchase with the offer's `PowerName` and `PowerValue`; shared by every offer.
    static inline PowerUps& OnPowerSelect = game_events::OnPowerSelect;

    /// The objects of the offer, hidden after a press and at the start of the round.
    std::vector<Ref<GameObject>> ObjectsToDisable;
    /// Which power-up this offer sells: "Hole" or "Magnet".
    std::string PowerName = "Hole";
    /// The strength passed with the power-up.
    float PowerValue = 1.5f;
    /// The price in coins.
    float Cost = 150;
    /// While set, a purchase is granted without taking the coins from the store.
    bool Testing = true;

    /// The offer's button: buys the power-up when the stored coins reach `Cost`, then hides the offer.
    void SetPowerUp();
    /// Handler of the round-start event: hides the offer.
    void RoundStarted();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<ButtonCloser>& t);

private:
    void HideOffer();
};

} // namespace sinkhole
