// The per-world sound module, its installation and the recording backend.
#include <cassert>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/audio/audio.h"
#include "platform/core/world.h"

namespace sinkhole {

Audio::Audio(World& world, std::unique_ptr<AudioBackend> backend)
    : world_(world), backend_(std::move(backend)) {
    assert(backend_ && "Audio needs a backend: pass a RecordingAudioBackend for headless runs");
}

ClipId Audio::AddClip(AudioClip c) {
    if (c.length < 0) c.length = 0;
    if (auto it = byName_.find(c.name); it != byName_.end()) {
        clips_[static_cast<size_t>(it->second)] = std::move(c);
        return it->second;
    }
    const auto id = static_cast<ClipId>(clips_.size());
    byName_.emplace(c.name, id);
    clips_.push_back(std::move(c));
    return id;
}

ClipId Audio::FindClip(std::string_view name) const {
    // Clip look-ups happen per play, not per frame; a transparent hash is not worth its code here.
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? kNoClip : it->second;
}

const AudioClip* Audio::clip(ClipId id) const {
    return id >= 0 && static_cast<size_t>(id) < clips_.size() ? &clips_[static_cast<size_t>(id)] : nullptr;
}

void Audio::SetMuted(SoundCategory category, bool muted) {
    bool& flag = muted_[static_cast<int>(category)];
    if (flag == muted) return;
    flag = muted;
    backend_->SetMuted(category, muted);
}

Audio& InstallAudio(World& world, std::unique_ptr<AudioBackend> backend) {
    const bool firstInstall = world.Find<Audio>() == nullptr;
    if (!backend) backend = std::make_unique<RecordingAudioBackend>(world);
    Audio& audio = world.Emplace<Audio>(world, std::move(backend));
    if (firstInstall) {
        // Looks the module up each frame, so a later install replaces the backend behind the same hook.
        world.AddHook(Stage::EndOfFrame, [&world] {
            if (Audio* a = world.Find<Audio>()) a->backend().Update(world.time.unscaledDeltaTime);
        });
    }
    return audio;
}

namespace {
nlohmann::json SoundEvent(const Voice& v, const char* action) {
    return {{"source", std::string(v.sourceName)}, {"action", action}, {"clip", std::string(v.clipName)}};
}
} // namespace

void RecordingAudioBackend::Play(const Voice& voice) {
    nlohmann::json fields = SoundEvent(voice, "play");
    if (voice.muted) fields["muted"] = true;
    world_.Emit("sound", std::move(fields));
}

void RecordingAudioBackend::Stop(const Voice& voice) {
    world_.Emit("sound", SoundEvent(voice, "stop"));
}

} // namespace sinkhole
