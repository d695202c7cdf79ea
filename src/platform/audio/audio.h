#pragma once
/// Sound: named clips in a per-world library, sound sources that play one clip at a time, and the
/// backends that make them heard (a mixer on a desktop) or written down (the recording backend of
/// headless runs).
///
/// Audio plays in real time: a source's clip runs on unscaled seconds, so the time scale (0 while an
/// advert shows, 0.5 in a duel) neither stretches nor freezes it.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/result.h"

namespace sinkhole {

class World;

/// Index of a clip in the world's library; `kNoClip` for none.
using ClipId = int32_t;
inline constexpr ClipId kNoClip = -1;

struct AudioClip {
    std::string name;
    /// Seconds of real time one play lasts; 0 or more.
    float length = 0;
    /// How a mixer backend synthesises the clip (see docs/audio-fx-render.md); null for none. Shared and
    /// never changed, so copies of the library stay cheap.
    std::shared_ptr<const nlohmann::json> recipe;
};

/// The two switches of the settings: the music source is music, every other source an effect.
enum class SoundCategory { Effects, Music };

/// One voice as a backend sees it: a play or stop request of one source.
struct Voice {
    HandleId source;             ///< the AudioSource's handle; one voice per source
    std::string_view sourceName; ///< the name of the source's object
    ClipId clip = kNoClip;
    std::string_view clipName;
    float length = 0; ///< seconds
    float volume = 1; ///< 0 to 1
    bool loop = false;
    SoundCategory category = SoundCategory::Effects;
    /// The source's own mute or its category's switch: the voice is to be inaudible.
    bool muted = false;
};

/// Where sound goes. All calls arrive on the main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts the clip on the source's voice from its beginning, replacing what that voice played.
    virtual void Play(const Voice& voice) = 0;
    /// The game asked the source to stop.
    virtual void Stop(const Voice& voice) = 0;
    /// The source went away (disabled, deactivated, destroyed): silence its voice. Not a request of
    /// the game, so recorders leave it out.
    virtual void Release(HandleId source) = 0;
    /// A settings switch changed; voices of that category already playing follow it.
    virtual void SetMuted(SoundCategory /*category*/, bool /*muted*/) {}
    /// Once per frame with the frame's real seconds.
    virtual void Update(float /*realSeconds*/) {}
};

/// The backend of headless runs: each play and stop becomes a run event `sound` with `source`,
/// `action` ("play" or "stop") and `clip`; a play that is muted carries `muted: true` as well, so
/// checks of a run still see what the game asked for.
class RecordingAudioBackend : public AudioBackend {
public:
    explicit RecordingAudioBackend(World& world) : world_(world) {}
    void Play(const Voice& voice) override;
    void Stop(const Voice& voice) override;
    void Release(HandleId) override {}

private:
    World& world_;
};

/// The per-world sound module: the clip library, the category switches and the backend.
class Audio {
public:
    /// `backend` may not be null.
    Audio(World& world, std::unique_ptr<AudioBackend> backend);

    /// Adds a clip, or updates the length and recipe of the clip of that name. Returns its id.
    ClipId AddClip(AudioClip clip);
    /// The clip of that name, or `kNoClip`.
    ClipId FindClip(std::string_view name) const;
    /// The clip of that id, or null.
    const AudioClip* clip(ClipId id) const;
    size_t clipCount() const { return clips_.size(); }

    /// The settings' switches: a muted category still plays (and records) but is inaudible.
    void SetMuted(SoundCategory category, bool muted);
    bool muted(SoundCategory category) const { return muted_[static_cast<int>(category)]; }

    AudioBackend& backend() { return *backend_; }
    World& world() const { return world_; }

private:
    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioClip> clips_;
    std::unordered_map<std::string, ClipId> byName_;
    bool muted_[2] = {false, false};
};

/// Emplaces the sound module (a recording backend when `backend` is null) and adds its per-frame
/// hook. Installing again replaces the module.
Audio& InstallAudio(World& world, std::unique_ptr<AudioBackend> backend = nullptr);

/// Reads a clip file `{"clips": [{"name": "Coin", "length": 0.2, "recipe": {...}}, ...]}` into the
/// library; fails with the problem (file, place, expectation). Clips read before a problem stay.
Result<Done> LoadClipFile(Audio& audio, const std::string& path);
/// The same from text already read; `file` names it in messages.
Result<Done> LoadClips(Audio& audio, std::string_view text, const std::string& file);

/// A clip as a game component's scene field holds it: a name, empty for none.
struct SoundClip {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const SoundClip&, const SoundClip&) = default;
};
/// Scene parsers for `SoundClip` fields (a string or null) and `std::vector<SoundClip>` fields (an
/// array of them), for `TypeBuilder::CustomField`.
CustomParser SoundClipParser();
CustomParser SoundClipListParser();

/// Plays one clip at a time on its own voice; a new play replaces the clip and starts it over.
class AudioSource : public Component {
public:
    /// The clip's name in the library; empty for none.
    std::string clip;
    /// 0 to 1.
    float volume = 1;
    bool loop = false;
    /// Plays each time the source becomes enabled on an active object.
    bool playOnAwake = false;
    /// Plays silently (still counts as playing and is still recorded).
    bool mute = false;
    /// Follows the settings' music switch instead of the sound switch.
    bool music = false;

    /// Gives the source another clip (not played until `Play`).
    void SetClip(std::string_view name);
    void SetClip(const SoundClip& c) { SetClip(std::string_view(c.name)); }
    /// Starts `clip` from its beginning. Without a clip nothing plays; an unknown clip name or a
    /// source that is not enabled and active is logged and plays nothing.
    void Play();
    /// Stops the source; recorded even when nothing was playing, as the game asked.
    void Stop();
    /// True from `Play` until `Stop`, a disable, or (not looping) the clip's length in real seconds.
    bool isPlaying() const;
    /// The library id of `clip`, resolved at the last play (`kNoClip` before).
    ClipId clipId() const { return clipId_; }

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<AudioSource>& t);

private:
    Audio* Module();
    Voice MakeVoice(const Audio& audio) const;

    ClipId clipId_ = kNoClip;
    std::string resolvedName_; ///< the name `clipId_` was resolved from
    float length_ = 0;
    double startedAt_ = 0; ///< unscaled seconds at the last play
    bool playing_ = false;
    bool warnedNoModule_ = false;
};

void RegisterAudioTypes(TypeRegistry& registry);
/// The rule of sound clip fields (custom ones, and `AudioSource.clip`): the name is a clip of the library.
inline constexpr const char* kSoundClipRule = "a sound clip name";
/// Makes scene values of sound clip fields pass only with the names of `audio`'s clips (as they are now),
/// for the loader and `sinkhole check` alike; `clipFile` names the clip file in messages.
void AddSoundClipRule(TypeRegistry& registry, const Audio& audio, const std::string& clipFile);

} // namespace sinkhole
