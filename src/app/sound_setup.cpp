/*
 * Replaces a world's audio with one that plays through SDL's mixer, carrying over the clips and
 * mute settings already there, then adds the clip file's sounds and has the mixer prepare them.
 */
#include "app/sound_setup.h"

#include <ostream>

#include "platform/audio/audio.h"
#include "platform/audio/sdl_mixer_backend.h"
#include "platform/core/world.h"

namespace sinkhole::app {

void InstallMixerSound(World& world, const std::filesystem::path& clipFile, std::ostream& err) {
    std::string notice;
    std::unique_ptr<SdlMixerBackend> backend = SdlMixerBackend::Open(notice);
    if (!notice.empty()) err << "sinkhole: " << notice << " (the game plays silently)\n";
    // Kept because ownership moves into InstallAudio, while Prepare is still to be called on the
    // backend.
    SdlMixerBackend* mixer = backend.get();

    // Sources keep the clip ids they resolved; copying the library in id order keeps them valid.
    std::vector<AudioClip> clips;
    bool muted[2] = {false, false};
    // The old audio is read out completely before InstallAudio puts the new one in its place.
    if (const Audio* old = world.Find<Audio>()) {
        for (size_t id = 0; id < old->clipCount(); ++id)
            clips.push_back(*old->clip(static_cast<ClipId>(id)));
        muted[0] = old->muted(SoundCategory::Effects);
        muted[1] = old->muted(SoundCategory::Music);
    }
    Audio& audio = InstallAudio(world, std::move(backend));
    for (AudioClip& c : clips)
        audio.AddClip(std::move(c));
    if (std::filesystem::exists(clipFile))
        if (auto problem = LoadClipFile(audio, clipFile.string())) err << "sinkhole: " << *problem << '\n';
    audio.SetMuted(SoundCategory::Effects, muted[0]);
    audio.SetMuted(SoundCategory::Music, muted[1]);
    // Comes last, when the carried-over clips and those of the file are all in the library.
    for (const std::string& p : mixer->Prepare(audio))
        err << "sinkhole: " << p << '\n';
}

} // namespace sinkhole::app
