/*
 * Plays sound effects on channels picked by name and switches the music with the round. PlaySound
 * turns the channel name into an index of kChannels and uses the same index into AudioSources, so
 * the two orders have to match. The music handlers use the last source instead and are reached
 * through the events subscribed in OnEnable.
 */
#include "presentation/audio_manager.h"

#include "flow/finish_line.h"
#include "flow/hole_manager.h"
#include "platform/core/world.h"

namespace sinkhole {

namespace {
/// The effect channels in the order of `AudioSources`.
constexpr const char* kChannels[] = {"Player", "Prop", "Enemy"};
} // namespace

void AudioManager::Reflect(TypeBuilder<AudioManager>& t) {
    t.Name("AudioManager").Field("AudioSources", &AudioManager::AudioSources).Required();
}

void AudioManager::Awake() {
    AudioManager* registered = Instance.get();
    // The comparison with this lets a component that is already registered pass without destroying
    // itself.
    if (registered && registered != this)
        world().Destroy(*this); // the component only, not its object
    else
        Instance = Ref<AudioManager>(this);
}

void AudioManager::OnEnable() {
    HoleManager::OnROundStart.Subscribe(this, &AudioManager::OnRoundStarted);
    FinishLine::OnFInishLineCrossed.Subscribe(this, &AudioManager::FinishLineCross);
}

void AudioManager::OnDisable() {
    HoleManager::OnROundStart.Unsubscribe(this, &AudioManager::OnRoundStarted);
    FinishLine::OnFInishLineCrossed.Unsubscribe(this, &AudioManager::FinishLineCross);
}

void AudioManager::PlaySound(const std::string& SoundType, const SoundClip& audioClip) {
    if (audioClip.empty()) return;
    // "Prop" matches at index 1 and so plays on the second source; an unknown name runs off the
    // end in silence.
    for (size_t channel = 0; channel < std::size(kChannels); ++channel) {
        if (SoundType != kChannels[channel]) continue;
        // A scene with fewer sources than channels plays nothing on the missing ones.
        if (channel >= AudioSources.size()) return;
        AudioSource& source = *AudioSources[channel];
        source.SetClip(audioClip);
        source.Play();
        return;
    }
}

void AudioManager::OnRoundStarted() {
    // Calling back() on an empty vector is undefined behaviour, hence the check.
    if (!AudioSources.empty()) AudioSources.back()->Play();
}

void AudioManager::FinishLineCross() {
    if (!AudioSources.empty()) AudioSources.back()->Stop();
}

} // namespace sinkhole
