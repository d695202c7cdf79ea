// AudioSource: one voice per source, timed on the unscaled clock.
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sinkhole {

// Turns game-side play and stop requests into backend calls, with the playing state kept here
// rather than asked from the backend. Play resolves the clip name to a library id, stamps the
// unscaled clock and sends a Voice; isPlaying later works from that stamp. Nothing clears the
// playing flag when a clip runs out, so the flag alone does not mean that sound is still due.
void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Name("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Rule(kSoundClipRule)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("music", &AudioSource::music)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

Audio* AudioSource::Module() {
    Audio* audio = world().Find<Audio>();
    if (!audio && !warnedNoModule_) {
        // Set before logging and not reset here, so a source that plays repeatedly without a
        // module warns once.
        warnedNoModule_ = true;
        world().log.Warning("AudioSource on '" + gameObject().name() +
                            "': no sound module in this world (call InstallAudio); it stays silent");
    }
    return audio;
}

void AudioSource::SetClip(std::string_view name) {
    if (clip != name) clip.assign(name);
}

void AudioSource::Play() {
    Audio* audio = Module();
    if (!audio || clip.empty()) return;
    if (!isActiveAndEnabled()) {
        world().log.Warning("AudioSource on '" + gameObject().name() + "': cannot play '" + clip +
                            "' while the source is disabled or its object inactive");
        return;
    }
    // The id is looked up again only after the name changes; AddClip keeps the id of an existing
    // name.
    if (clipId_ == kNoClip || resolvedName_ != clip) {
        const ClipId id = audio->FindClip(clip);
        if (id == kNoClip) {
            world().log.Warning("AudioSource on '" + gameObject().name() + "': no clip named '" + clip +
                                "' in the clip library (add it to the clip file)");
            return;
        }
        clipId_ = id;
        resolvedName_ = clip;
    }
    // Read on each play even when the id is cached, since AddClip may have changed the clip's
    // length.
    length_ = audio->clip(clipId_)->length;
    startedAt_ = world().time.unscaledTime;
    playing_ = true;
    audio->backend().Play(MakeVoice(*audio));
}

void AudioSource::Stop() {
    Audio* audio = Module();
    if (!audio) return;
    Voice voice = MakeVoice(*audio);
    // When idle, the resolved name may be empty or belong to an earlier clip, so the current one
    // is reported.
    if (!playing_) voice.clipName = clip;
    playing_ = false;
    audio->backend().Stop(voice);
}

bool AudioSource::isPlaying() const {
    // A 0.2 s clip started at 10.0 is playing at 10.1 and over at 10.25.
    return playing_ && (loop || world().time.unscaledTime - startedAt_ < static_cast<double>(length_));
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (!playing_) return;
    playing_ = false;
    if (Audio* audio = world().Find<Audio>()) audio->backend().Release(handle());
}

Voice AudioSource::MakeVoice(const Audio& audio) const {
    Voice v;
    v.source = handle();
    v.sourceName = gameObject().name();
    v.clip = clipId_;
    v.clipName = resolvedName_;
    v.length = length_;
    v.volume = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    v.loop = loop;
    v.category = music ? SoundCategory::Music : SoundCategory::Effects;
    // Needs the category set just above, which picks the switch to read.
    v.muted = mute || audio.muted(v.category);
    return v;
}

void RegisterAudioTypes(TypeRegistry& registry) {
    registry.Add<AudioSource>();
}

} // namespace sinkhole
