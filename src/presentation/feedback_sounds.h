#pragma once
/// The sounds of the player's feedback: what the game's own sound component has no channel for. A
/// bomb's blast and a saw's screech as the hole takes them, a tone for a gate (rising when it adds,
/// falling when it takes), a thump on each beat of the duel, a fanfare or a sigh as a result panel
/// shows, a click on every interface button, a tick as the coin counter counts up. It hears them from
/// the game's announcements and plays them on sources of its own, one per kind, so that they never cut
/// off the sound component's channels or one another's kind (a click does not silence a blast), and the
/// music goes on through a lost round until the scene is left.
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Button;
class Transform;

class FeedbackSounds : public Component {
public:
    // Each kind's own source, set in the scene; a kind without one is silent.
    Ref<AudioSource> Hazards;
    Ref<AudioSource> Gates;
    Ref<AudioSource> Fight;
    Ref<AudioSource> Panels;
    Ref<AudioSource> Clicks;
    Ref<AudioSource> Coins;

    SoundClip BombSFX;
    SoundClip SawSFX;
    SoundClip GateAddSFX;
    SoundClip GateTakeSFX;
    SoundClip BeatSFX;
    SoundClip WinSFX;
    SoundClip LoseSFX;
    SoundClip ClickSFX;
    SoundClip CoinSFX;

    void BombSwallowed();
    void SawHit();
    void GatePassed(float points, Transform& gate);
    void DuelBeat(int beat, Transform& hit);
    void ResultShown(bool win);
    void ButtonClicked(Button& button);
    void CoinsCounted(float shown);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<FeedbackSounds>& t);
};

} // namespace sinkhole
