#pragma once
/// The game's one sound component. It owns three effect channels, named after what makes the sound
/// ("Player", "Prop", "Enemy"), and a music source; other components ask it to play a clip on a
/// channel by name. The music starts when the round starts and stops at the finish line.
/// Single instance: the first one created stays.
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class AudioManager : public Component {
public:
    /// The registered sound component; a later one removes its own component.
    static inline Ref<AudioManager> Instance;

    /// Entry 0: the "Player" channel, 1: "Prop", 2: "Enemy"; the last entry: the music source (with
    /// exactly three entries the "Enemy" channel doubles as the music). Set in the scene.
    std::vector<Ref<AudioSource>> AudioSources;

    /// Plays `audioClip` from its start on the channel named `SoundType` (exact, case-sensitive),
    /// replacing what that channel played. An empty clip or another name does nothing.
    void PlaySound(const std::string& SoundType, const SoundClip& audioClip);
    /// Handler of the round-start event: plays the music source.
    void OnRoundStarted();
    /// Handler of the finish event: stops the music source.
    void FinishLineCross();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<AudioManager>& t);
};

} // namespace sinkhole
