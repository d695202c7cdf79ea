#pragma once
/// The desktop's sound: SDL_mixer channels for the effect sources and one channel kept for music,
/// playing clips synthesised from their recipes. Without an audio device it stays silent and every
/// call does nothing: a machine without sound still plays the game.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/result.h"

struct Mix_Chunk;

namespace sinkhole {

class SdlMixerBackend : public AudioBackend {
public:
    /// Opens the default audio device (44.1 kHz stereo); without one, the failure says why in one line.
    static Result<std::unique_ptr<SdlMixerBackend>> Open();
    /// A backend without a device, for a machine that has none: every call does nothing.
    static std::unique_ptr<SdlMixerBackend> Silent();
    ~SdlMixerBackend() override;

    bool hasDevice() const { return open_; }
    /// Synthesises every clip of `audio` that has a recipe (again for clips whose recipe changed is not
    /// needed: clips are prepared once). Returns one line per recipe that could not be read.
    std::vector<std::string> Prepare(const Audio& audio);

    /// Whether the source's voice is sounding now, and at what mixer volume (0 to 128; 0 when muted).
    bool IsSounding(HandleId source) const;
    int VolumeOf(HandleId source) const;

    void Play(const Voice& voice) override;
    void Stop(const Voice& voice) override;
    void Release(HandleId source) override;
    void SetMuted(SoundCategory category, bool muted) override;

private:
    SdlMixerBackend() = default;
    struct Channel {
        HandleId source;
        SoundCategory category = SoundCategory::Effects;
        float volume = 1;
        bool ownMute = false; ///< the source's own mute
        bool inUse = false;
    };
    int ChannelFor(const Voice& voice);
    int ChannelOf(HandleId source) const;
    void ApplyVolume(int channel);

    bool open_ = false;
    bool muted_[2] = {false, false};
    std::vector<Mix_Chunk*> chunks_; ///< by clip id; null for clips without a sound
    std::vector<std::vector<int16_t>> samples_;
    std::vector<Channel> channels_; ///< 0 is the music's
    int nextEffect_ = 1;
};

} // namespace sinkhole
