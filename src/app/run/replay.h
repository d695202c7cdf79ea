#pragma once
/// Replays: a window session written as it ran (`play --record FILE`) and played back frame by frame
/// (`run --replay FILE`, `play --replay FILE`) into the same game.
///
/// A replay holds what the game consumed, so nothing else has to be remembered: the seed, the first
/// scene, the screen, the settings the game reads (sound, music, adverts), the store as it was at the
/// start, the content's hash, and for every frame the real seconds handed to it, the raw input
/// events the frame's sources fed, and what the window did between frames (a new screen size, a sound
/// switch, a house advert tapped away). docs/input-scripts.md describes the file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/options.h"
#include "platform/core/output_file.h"
#include "platform/core/result.h"
#include "platform/core/run_event.h"
#include "platform/input/input.h"
#include "platform/services/services.h"
#include "platform/store/store.h"

namespace sinkhole {
class World;
}

namespace sinkhole::app {

/// Done when the replay options suit `command` ("play", "run" or "shot"), else the one line that refuses
/// them.
[[nodiscard]] Result<Done> CheckReplayOptions(const RunOptions& options, std::string_view command);

/// One thing a frame consumed besides its duration.
struct ReplayAction {
    enum class Kind : uint8_t {
        Input,  ///< a raw input event
        Advert, ///< the house advert closed by a tap
        Screen, ///< the screen size from here on
        Sound,  ///< the sound effects switched on or off
        Music   ///< the music switched on or off
    };
    Kind kind = Kind::Input;
    InputEvent input;
    int width = 0, height = 0; ///< Screen
    bool on = false;           ///< Sound, Music
};

struct ReplayFrame {
    int64_t number = 0;
    /// The real seconds handed to the frame (before the frame's cap).
    float seconds = 0;
    /// Between the previous frame and this one, in order: the window's own handling.
    std::vector<ReplayAction> before;
    /// In this frame's input stage: the events the sources fed, an advert a source tapped away.
    std::vector<ReplayAction> during;
};

/// A stored value at the start of the session.
struct ReplayStoreValue {
    std::string key;
    Store::Type type = Store::Type::Int;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct Replay {
    uint64_t seed = 1;
    int scene = 0;
    int width = 540, height = 960;
    std::string content; ///< HashContent of the content it was recorded on
    bool sound = true, music = true;
    AdvertSettings adverts;
    std::vector<ReplayStoreValue> store;
    std::vector<ReplayFrame> frames;
};

/// The largest replay file read, bytes: a replay is held whole while it plays (a recording takes some
/// 25 bytes a frame, so this is hours of play), and a larger one is refused before it is read.
inline constexpr uintmax_t kMaxReplayBytes = 64'000'000;

/// A parsed replay, or the first problem: `SOURCE:LINE: what was expected`.
Result<Replay> ParseReplay(std::string_view text, std::string_view source = "replay");
/// Reads and parses a replay file, a line at a time; an unreadable file, or one larger than
/// `kMaxReplayBytes`, is an error naming it.
Result<Replay> LoadReplay(const std::filesystem::path& file);

/// The store's values as a replay keeps them; and a private store holding them.
std::vector<ReplayStoreValue> SnapshotStore(const Store& store);
std::shared_ptr<Store> StoreOf(const std::vector<ReplayStoreValue>& values);

/// Writes a session as it runs. The runner calls `BeforeFrame` and `AfterFrame` around each frame,
/// the input module hands it each frame's events, and as an event sink it sees adverts closing.
class ReplayRecorder : public RunEventSink {
public:
    /// Opens `file` and writes the header; fails when the file cannot be created. The file is written
    /// as the session goes, so that a session that ends badly leaves its replay to reproduce it.
    static Result<std::unique_ptr<ReplayRecorder>> Open(const std::filesystem::path& file,
                                                        const Replay& header);

    /// Before frame `world.time.frameCount + 1` runs with `seconds`: writes what changed since the
    /// last frame (screen size, sound switches) and the frame's line.
    void BeforeFrame(World& world, float seconds);
    void AfterFrame(World& world);
    /// The events the frame's input stage applies (the input module's frame observer).
    void OnInput(std::span<const InputEvent> fed);
    void Emit(const RunEvent& e) override;
    /// The end of the recording; fails when a write failed (the file is then removed).
    [[nodiscard]] Result<Done> Close() { return out_.Close(); }

private:
    explicit ReplayRecorder(OutputFile out) : out_(std::move(out)) {}
    void Line(const char* text);
    void State(World& world);

    OutputFile out_;
    int width_ = 0, height_ = 0;
    bool sound_ = true, music_ = true;
    bool inFrame_ = false;
    char buffer_[160];
};

/// Plays a replay back: `Next` gives each frame in turn, `ApplyBefore` does what the window did
/// before it, and as the input source of the run it feeds the frame's events.
class ReplayPlayer : public InputSource {
public:
    explicit ReplayPlayer(Replay replay) : replay_(std::move(replay)) {}
    /// The next frame (and makes it current), or null after the last one.
    const ReplayFrame* Next();
    /// The real seconds of the frame `Next` will give, or nothing at the end.
    std::optional<float> UpcomingSeconds() const;
    bool finished() const { return next_ >= replay_.frames.size(); }
    void ApplyBefore(World& world, const ReplayFrame& frame);
    void Poll(Input& input, double now) override;

private:
    void Apply(World& world, const ReplayAction& action);

    Replay replay_;
    size_t next_ = 0;
    const ReplayFrame* current_ = nullptr;
    World* world_ = nullptr;
};

} // namespace sinkhole::app
