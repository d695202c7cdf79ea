#include "app/window/sound_setup.h"

#include <ostream>

#include "platform/audio/audio.h"
#include "platform/audio/sdl_mixer_backend.h"
#include "platform/core/world.h"

namespace sinkhole::app {
namespace {

/// The device, reporting every play and stop as a run event too: a window session's events (and
/// so its replay's) hold the same `sound` events as a headless run of the same game.
class ReportingMixer : public AudioBackend {
public:
    ReportingMixer(World& world, std::unique_ptr<SdlMixerBackend> mixer)
        : report_(world), mixer_(std::move(mixer)) {}
    void Play(const Voice& voice) override {
        report_.Play(voice);
        mixer_->Play(voice);
    }
    void Stop(const Voice& voice) override {
        report_.Stop(voice);
        mixer_->Stop(voice);
    }
    void Release(HandleId source) override { mixer_->Release(source); }
    void SetMuted(SoundCategory category, bool muted) override { mixer_->SetMuted(category, muted); }
    void Update(float realSeconds) override { mixer_->Update(realSeconds); }

private:
    RecordingAudioBackend report_;
    std::unique_ptr<SdlMixerBackend> mixer_;
};

} // namespace

void InstallMixerSound(World& world, const std::filesystem::path& clipFile, std::ostream& err) {
    Result<std::unique_ptr<SdlMixerBackend>> opened = SdlMixerBackend::Open();
    if (!opened) err << "sinkhole: " << opened.error() << " (the game plays silently)\n";
    std::unique_ptr<SdlMixerBackend> device = opened ? std::move(opened).value() : SdlMixerBackend::Silent();
    SdlMixerBackend* mixer = device.get();
    auto backend = std::make_unique<ReportingMixer>(world, std::move(device));

    // Sources keep the clip ids they resolved; copying the library in id order keeps them valid.
    std::vector<AudioClip> clips;
    bool muted[2] = {false, false};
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
        if (const Result<Done> loaded = LoadClipFile(audio, clipFile.string()); !loaded)
            err << "sinkhole: " << loaded.error() << '\n';
    audio.SetMuted(SoundCategory::Effects, muted[0]);
    audio.SetMuted(SoundCategory::Music, muted[1]);
    for (const std::string& p : mixer->Prepare(audio))
        err << "sinkhole: " << p << '\n';
}

} // namespace sinkhole::app
