#pragma once
/// The magnet the player carries. A magnet pickup switches it on: its pull volume (tagged "Magnet")
/// is enabled for `MagnetDuration` seconds of real time, and every collectible that touches it is
/// pulled towards the player. When the time is up the volume switches off and `OnMagnetActive(false)`
/// ends every pull at once.
#include <cstdint>
#include <vector>

#include "flow/game_events.h"
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Collider;

class Magnet : public Component {
public:
    using Magnetism = Event<bool>;
    /// Raised with false when the magnet's time runs out; every `Collectibles` listens.
    static inline Magnetism& OnMagnetActive = game_events::OnMagnetActive;

    /// Effects restarted (deactivated, then activated) when the magnet switches on.
    std::vector<Ref<GameObject>> MagnetFx;
    /// The pull volume; enabled only while the magnet is on.
    Ref<Collider> MagnetCollider;
    /// Seconds of real time the magnet stays on.
    float MagnetDuration = 3;
    /// Played on the "Enemy" channel when a pickup switches the magnet on.
    SoundClip MagnetSFX;
    /// The magnet is on.
    bool MAgnetActive = false;

    /// Switches the magnet on; a magnet that is on already is not prolonged.
    void ActivateMagnet();
    /// Handler of the pickup's announcement: switches the magnet on and plays `MagnetSFX`.
    void MagnetActivation();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    static void Reflect(TypeBuilder<Magnet>& t);

private:
    /// The M key is read in the physics step; a press on a frame without a step waits for the next.
    bool TakeKeyPress();
    int64_t keyPressFrame_ = -1; ///< frame whose press has been seen
    bool keyPressPending_ = false;
};

} // namespace sinkhole
