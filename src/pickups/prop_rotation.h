#pragma once
/// A magnet pickup on the track: it spins about the vertical axis and, the first time the player's
/// body enters it, hides its visible parts, plays its take effect, destroys itself a second later and
/// announces `OnMagnetCollect`, which switches the player's magnet on.
#include <vector>

#include "flow/game_events.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;

class PropRotation : public Component {
public:
    using MagnetCollect = Event<>;
    /// Raised once per pickup, when it is taken; the player's `Magnet` listens.
    static inline MagnetCollect& OnMagnetCollect = game_events::OnMagnetCollect;

    /// The visible parts of the pickup, deactivated when it is taken.
    std::vector<Ref<GameObject>> objectsToDisable;
    /// The take effect, restarted when the pickup is taken.
    Ref<GameObject> CollectFX;
    /// The current spin angle in degrees; grows by 100 per second of physics time, never wrapped.
    float Timer = 0;
    /// The pickup has been taken.
    bool Used = false;

    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<PropRotation>& t);
};

} // namespace sinkhole
