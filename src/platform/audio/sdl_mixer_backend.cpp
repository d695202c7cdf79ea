// SDL_mixer: one channel per sounding source, music on a channel of its own.
#include "platform/audio/sdl_mixer_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>

#include "platform/audio/synth.h"

namespace sinkhole {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 24;

// ALSA's own error printer writes several lines of its configuration search to standard error when
// there is no sound card, before SDL reports the one failure that matters. SDL loads libasound by
// itself; the handler is set through the same library, when it is present at all.
#if defined(__EMSCRIPTEN__)
void QuietAlsaErrors() {} // a browser's audio has no ALSA underneath, and a page loads no libraries
#else
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaErrors() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaError);
    // Kept loaded: the handler must stay in place for as long as SDL uses the library.
}
#endif
} // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Silent() {
    return std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend());
}

Result<std::unique_ptr<SdlMixerBackend>> SdlMixerBackend::Open() {
    QuietAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(std::string("no sound: ") + SDL_GetError());
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        std::string why = std::string("no sound: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Fail(std::move(why));
    }
    std::unique_ptr<SdlMixerBackend> b = Silent();
    b->open_ = true;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);
    b->channels_.resize(kChannels);
    return b;
}

SdlMixerBackend::~SdlMixerBackend() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::vector<std::string> SdlMixerBackend::Prepare(const Audio& audio) {
    std::vector<std::string> problems;
    if (!open_) return problems;
    std::vector<float> mono;
    for (size_t id = chunks_.size(); id < audio.clipCount(); ++id) {
        const AudioClip* clip = audio.clip(static_cast<ClipId>(id));
        chunks_.push_back(nullptr);
        samples_.emplace_back();
        if (!clip || !clip->recipe || !clip->recipe->is_object()) continue;
        if (const Result<Done> made = Synthesize(*clip->recipe, clip->length, kRate, mono); !made) {
            problems.push_back("clip '" + clip->name + "': " + made.error());
            continue;
        }
        std::vector<int16_t>& pcm = samples_.back();
        pcm.resize(mono.size() * 2);
        for (size_t i = 0; i < mono.size(); ++i)
            pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(mono[i] * 32767);
        if (pcm.empty()) continue;
        // The chunk points into `samples_`, which keeps the data for the backend's life.
        chunks_.back() = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm.data()),
                                           static_cast<Uint32>(pcm.size() * sizeof(int16_t)));
    }
    return problems;
}

int SdlMixerBackend::ChannelFor(const Voice& voice) {
    if (voice.category == SoundCategory::Music) return 0;
    for (int c = 1; c < kChannels; ++c)
        if (channels_[static_cast<size_t>(c)].inUse &&
            channels_[static_cast<size_t>(c)].source == voice.source)
            return c;
    // A free channel, else the next in turn is taken from whoever had it.
    for (int c = 1; c < kChannels; ++c)
        if (!channels_[static_cast<size_t>(c)].inUse || !Mix_Playing(c)) return c;
    const int c = nextEffect_;
    nextEffect_ = nextEffect_ + 1 < kChannels ? nextEffect_ + 1 : 1;
    return c;
}

int SdlMixerBackend::ChannelOf(HandleId source) const {
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c)
        if (channels_[static_cast<size_t>(c)].inUse && channels_[static_cast<size_t>(c)].source == source)
            return c;
    return -1;
}

bool SdlMixerBackend::IsSounding(HandleId source) const {
    const int c = ChannelOf(source);
    return c >= 0 && Mix_Playing(c);
}

int SdlMixerBackend::VolumeOf(HandleId source) const {
    const int c = ChannelOf(source);
    return c >= 0 ? Mix_Volume(c, -1) : 0;
}

void SdlMixerBackend::ApplyVolume(int c) {
    const Channel& ch = channels_[static_cast<size_t>(c)];
    const bool silent = ch.ownMute || muted_[static_cast<int>(ch.category)];
    Mix_Volume(c, silent ? 0 : static_cast<int>(ch.volume * MIX_MAX_VOLUME));
}

void SdlMixerBackend::Play(const Voice& voice) {
    if (!open_ || voice.clip < 0 || static_cast<size_t>(voice.clip) >= chunks_.size()) return;
    Mix_Chunk* chunk = chunks_[static_cast<size_t>(voice.clip)];
    if (!chunk) return;
    const int c = ChannelFor(voice);
    Channel& ch = channels_[static_cast<size_t>(c)];
    ch = {voice.source, voice.category, voice.volume,
          voice.muted && !muted_[static_cast<int>(voice.category)], true};
    ApplyVolume(c);
    Mix_PlayChannel(c, chunk, voice.loop ? -1 : 0);
}

void SdlMixerBackend::Stop(const Voice& voice) {
    Release(voice.source);
}

void SdlMixerBackend::Release(HandleId source) {
    if (!open_) return;
    for (int c = 0; c < kChannels; ++c) {
        Channel& ch = channels_[static_cast<size_t>(c)];
        if (ch.inUse && ch.source == source) {
            Mix_HaltChannel(c);
            ch.inUse = false;
        }
    }
}

void SdlMixerBackend::SetMuted(SoundCategory category, bool muted) {
    muted_[static_cast<int>(category)] = muted;
    if (!open_) return;
    for (int c = 0; c < kChannels; ++c)
        if (channels_[static_cast<size_t>(c)].inUse && channels_[static_cast<size_t>(c)].category == category)
            ApplyVolume(c);
}

} // namespace sinkhole
