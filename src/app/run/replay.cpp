/*
 * Turns a session into lines of text and those lines back into the same session. Reading goes from
 * `LineSplitter`, which cuts pieces into lines, to `Parser`, which builds a `Replay` and throws a
 * `LineError` that `ParseFed` turns into a located message. `ReplayRecorder` writes the header
 * once, then a line for what changed between frames, the frame's own line, and the events of that
 * frame. `ReplayPlayer` hands the frames out again: `Next`, then `ApplyBefore`, then `Poll` during
 * the frame. Writer and parser share the word table and the order of lines, so a change to one
 * needs the same change in the other.
 */
#include "app/run/replay.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/audio/audio.h"
#include "platform/core/std_compat.h"
#include "platform/core/words.h"
#include "platform/core/world.h"

namespace sinkhole::app {
namespace {

// The magic word and this number form the first line that is neither blank nor a comment.
// `ReplayRecorder::Open` writes them and `Parser::Line` refuses any other number.
constexpr int kFormatVersion = 1;
constexpr const char* kMagic = "sinkhole-replay";

using Kind = InputEvent::Kind;

struct Word {
    const char* name;
    Kind kind;
    bool hasPosition;
};
// Input lines, by the input module's feeding calls. `release` takes its position when it has one.
constexpr Word kInputWords[] = {
    {"press", Kind::PointerDown, true},
    {"move", Kind::PointerMove, true},
    {"release", Kind::PointerUp, false},
    {"touch-begin", Kind::TouchBegan, true},
    {"touch-move", Kind::TouchMoved, true},
    {"touch-end", Kind::TouchEnded, true},
    {"touch-cancel", Kind::TouchCanceled, false},
    {"key-down", Kind::KeyDown, false},
    {"key-up", Kind::KeyUp, false},
};

// Null for a kind the table does not list; `OnInput` then writes no line for that event.
const Word* WordOf(Kind kind) {
    for (const Word& w : kInputWords)
        if (w.kind == kind) return &w;
    return nullptr;
}

/// A float written so it reads back to the same bits (the shortest such text).
int WriteFloat(char* at, size_t room, float v) {
    const auto r = ToChars(at, at + room, v);
    return static_cast<int>(r.ptr - at);
}

// 32 bytes are ample, since the shortest text of a float, with sign and exponent, stays well under
// 20 characters.
std::string FloatText(float v) {
    char b[32];
    return std::string(b, static_cast<size_t>(WriteFloat(b, sizeof b, v)));
}

// Thrown by the line helpers below, which know neither source nor line number; `ParseFed` catches
// it and puts both in front.
struct LineError {
    std::string what;
};

// Reads a number that must fill the whole word: for "12px" the conversion stops after "12", so the
// word is refused. A missing word arrives empty and fails the same way, which is how callers
// detect lines that are too short.
template <class T> T Number(std::string_view word, const char* what) {
    T v{};
    const auto [p, ec] = FromChars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || p != word.data() + word.size())
        throw LineError{std::string("expected ") + what + ", got '" + std::string(word) + "'"};
    // The conversion accepts "inf" and "nan" as floating-point text, but no time or position in a
    // replay may hold them.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v))
            throw LineError{std::string("expected ") + what + ", got '" + std::string(word) + "'"};
    return v;
}

bool OnOff(std::string_view word) {
    if (word == "on") return true;
    if (word == "off") return false;
    throw LineError{"expected on or off, got '" + std::string(word) + "'"};
}

/// The JSON string at the front of `rest` (keys and string values are written as JSON strings).
std::string QuotedString(std::string_view& rest) {
    if (rest.empty() || rest.front() != '"') throw LineError{"expected a quoted string"};
    size_t end = 1;
    // A backslash skips the character after it, so an escaped quote does not end the string. For
    // "a\"b" the index runs 1, 2, 4, 5 and stops at the closing quote. A backslash at the very end
    // jumps past the text and is reported as a string that does not end.
    while (end < rest.size() && rest[end] != '"')
        end += rest[end] == '\\' ? 2 : 1;
    if (end >= rest.size()) throw LineError{"a quoted string does not end"};
    // The quotes go to the JSON parser along with the text, which undoes the escapes. A bad escape
    // throws a JSON exception, not a `LineError`, and `ParseFed` has a handler of its own for it.
    std::string out = nlohmann::json::parse(rest.substr(0, end + 1)).get<std::string>();
    rest.remove_prefix(end + 1);
    rest = TrimSpaces(rest);
    return out;
}

void NoMore(std::string_view rest) {
    if (!rest.empty()) throw LineError{"unexpected '" + std::string(rest) + "' at the end of the line"};
}

// The type word decides both how the value is read and which field holds it; the other value
// fields keep their defaults.
ReplayStoreValue StoreLine(std::string_view rest) {
    ReplayStoreValue v;
    v.key = QuotedString(rest);
    const std::string_view type = NextWord(rest);
    if (type == "int") {
        v.type = Store::Type::Int;
        v.intValue = Number<int>(NextWord(rest), "a whole number");
    } else if (type == "float") {
        v.type = Store::Type::Float;
        v.floatValue = Number<float>(NextWord(rest), "a number");
    } else if (type == "string") {
        v.type = Store::Type::String;
        v.stringValue = QuotedString(rest);
    } else {
        throw LineError{"expected the type int, float or string, got '" + std::string(type) + "'"};
    }
    NoMore(rest);
    return v;
}

// Reads what follows the event's word: a key name, or a button or finger number with a position.
// Pointer moves go to `MoveLine` instead, since they carry no number.
InputEvent InputLine(const Word& w, std::string_view rest) {
    InputEvent e;
    e.kind = w.kind;
    if (w.kind == Kind::KeyDown || w.kind == Kind::KeyUp) {
        const KeyId key = KeyIdOf(rest); // the rest of the line: key names hold spaces
        if (!key.IsValid()) throw LineError{"expected an SDL key name, got '" + std::string(rest) + "'"};
        e.code = key.value;
        return e;
    }
    e.code = Number<int>(NextWord(rest), w.kind == Kind::PointerDown || w.kind == Kind::PointerUp
                                             ? "a button (0, 1 or 2)"
                                             : "a finger number");
    // A negative button passes this upper bound and is caught by the next check, which covers
    // finger numbers too.
    if ((w.kind == Kind::PointerDown || w.kind == Kind::PointerUp) && e.code >= Input::kMouseButtons)
        throw LineError{"expected a button (0, 1 or 2), got " + std::to_string(e.code)};
    if (e.code < 0) throw LineError{"expected a number of 0 or more"};
    // The position is compulsory for words marked so in the table and otherwise read when text
    // remains. "release 0" gives an event without a position, "release 0 270 480" one with it, and
    // "press 0" fails on the missing x.
    if (!rest.empty() || w.hasPosition) {
        e.position.x = Number<float>(NextWord(rest), "x in pixels");
        e.position.y = Number<float>(NextWord(rest), "y in pixels");
        e.hasPosition = true;
    }
    NoMore(rest);
    return e;
}

InputEvent MoveLine(std::string_view rest) {
    InputEvent e;
    e.kind = Kind::PointerMove;
    e.position.x = Number<float>(NextWord(rest), "x in pixels");
    e.position.y = Number<float>(NextWord(rest), "y in pixels");
    e.hasPosition = true;
    NoMore(rest);
    return e;
}

// Moves through three states: before the magic line, in the header, and after `begin`.
// Between-frame actions wait in `pending_` until the next frame line claims them; those after the
// last frame line have no frame to join and are not part of the result.
class Parser {
public:
    void Line(std::string_view line) {
        std::string_view rest = TrimSpaces(line);
        // Skipped before the magic check, so the comment that the recorder writes at the top of
        // the file may precede the magic line.
        if (rest.empty() || rest.front() == '#') return;
        const std::string_view word = NextWord(rest);
        if (!sawMagic_) {
            if (word != kMagic) throw LineError{std::string("expected '") + kMagic + " 1' as the first line"};
            if (Number<int>(NextWord(rest), "the format version") != kFormatVersion)
                throw LineError{"this replay format version is not known (expected 1)"};
            sawMagic_ = true;
            return;
        }
        if (!begun_) return Header(word, rest);
        Session(word, rest);
    }

    Replay Finish() {
        if (!sawMagic_) throw LineError{std::string("empty: expected '") + kMagic + " 1'"};
        if (!begun_) throw LineError{"no 'begin' line: the header never ends"};
        return std::move(r_);
    }

private:
    // Takes one setting a line, in whatever order. A repeated setting replaces the earlier one,
    // `store` lines add up, and a setting left out keeps the default of `Replay`.
    void Header(std::string_view word, std::string_view rest) {
        if (word == "seed")
            r_.seed = Number<uint64_t>(NextWord(rest), "a seed");
        else if (word == "scene")
            r_.scene = Number<int>(NextWord(rest), "a build index");
        else if (word == "size") {
            r_.width = Number<int>(NextWord(rest), "a width in pixels");
            r_.height = Number<int>(NextWord(rest), "a height in pixels");
            if (r_.width <= 0 || r_.height <= 0) throw LineError{"expected a positive width and height"};
        } else if (word == "content") {
            r_.content = std::string(NextWord(rest));
            if (r_.content.size() != 16) throw LineError{"expected the content hash as 16 hex digits"};
            sawContent_ = true;
        } else if (word == "sound")
            r_.sound = OnOff(NextWord(rest));
        else if (word == "music")
            r_.music = OnOff(NextWord(rest));
        else if (word == "adverts")
            r_.adverts.enabled = OnOff(NextWord(rest));
        else if (word == "advert-interval")
            r_.adverts.intervalSeconds = Number<double>(NextWord(rest), "seconds");
        else if (word == "house-advert")
            r_.adverts.houseInterstitial = OnOff(NextWord(rest));
        else if (word == "store")
            return r_.store.push_back(StoreLine(rest));
        else if (word == "begin") {
            // The content hash has no usable default, so the header may not end without it.
            if (!sawContent_) throw LineError{"the header has no 'content' line"};
            begun_ = true;
        } else {
            throw LineError{"unknown header line '" + std::string(word) +
                            "' (expected seed, scene, size, content, sound, music, adverts, advert-interval, "
                            "house-advert, store or begin)"};
        }
        if (word != "store") NoMore(rest);
    }

    void Session(std::string_view word, std::string_view rest) {
        if (word == "frame") {
            ReplayFrame f;
            f.number = Number<int64_t>(NextWord(rest), "a frame number");
            // Frames count from 1 without gaps: after frame 7 only 8 is accepted. A lost or
            // doubled line is thus noticed here rather than as a session that drifts while it
            // plays.
            const int64_t expected = r_.frames.empty() ? 1 : r_.frames.back().number + 1;
            if (f.number != expected)
                throw LineError{"expected frame " + std::to_string(expected) + ", got " +
                                std::to_string(f.number)};
            f.seconds = Number<float>(NextWord(rest), "the frame's real seconds");
            if (f.seconds < 0) throw LineError{"a frame's seconds cannot be negative"};
            NoMore(rest);
            f.before = std::move(pending_);
            // A vector that was moved from has an unspecified state, so it is emptied explicitly
            // before it gathers actions for the next frame.
            pending_.clear();
            r_.frames.push_back(std::move(f));
            return;
        }
        ReplayAction a;
        if (word == "screen") {
            a.kind = ReplayAction::Kind::Screen;
            a.width = Number<int>(NextWord(rest), "a width in pixels");
            a.height = Number<int>(NextWord(rest), "a height in pixels");
            if (a.width <= 0 || a.height <= 0) throw LineError{"expected a positive width and height"};
            NoMore(rest);
            return Before(a);
        }
        if (word == "sound" || word == "music") {
            a.kind = word == "sound" ? ReplayAction::Kind::Sound : ReplayAction::Kind::Music;
            a.on = OnOff(NextWord(rest));
            NoMore(rest);
            return Before(a);
        }
        if (word == "advert") {
            a.kind = ReplayAction::Kind::Advert;
            const std::string_view when = NextWord(rest);
            NoMore(rest);
            if (when.empty()) return Before(a);
            if (when != "during")
                throw LineError{"expected 'advert' or 'advert during', got '" + std::string(when) + "'"};
            // A pending action means that the text has moved on to the next frame, so nothing more
            // may join the last one. After "frame 7 0.016" and "sound off", an "advert during" is
            // refused.
            if (r_.frames.empty() || !pending_.empty())
                throw LineError{"'advert during' belongs right after its frame line and the frame's events"};
            return r_.frames.back().during.push_back(a);
        }
        a.kind = ReplayAction::Kind::Input;
        if (word == "move")
            a.input = MoveLine(rest);
        else {
            const Word* w = nullptr;
            for (const Word& candidate : kInputWords)
                if (word == candidate.name) w = &candidate;
            if (!w)
                throw LineError{"unknown line '" + std::string(word) +
                                "' (expected frame, an input event, advert, screen, sound or music)"};
            a.input = InputLine(*w, rest);
        }
        if (r_.frames.empty()) throw LineError{"an input event before the first frame line"};
        // Keeps the same order as for adverts: a frame's events directly follow its line, and
        // between-frame actions come after them.
        if (!pending_.empty()) throw LineError{"an input event after a line that belongs to the next frame"};
        r_.frames.back().during.push_back(a);
    }

    void Before(const ReplayAction& a) { pending_.push_back(a); }

    Replay r_;
    std::vector<ReplayAction> pending_;
    bool sawMagic_ = false, begun_ = false, sawContent_ = false;
};

/// Hands the parser whole lines of text that arrives in pieces; a line may span pieces.
class LineSplitter {
public:
    // Lines that lie within one piece are parsed in place; only a line cut by the end of a piece
    // is copied. The pieces "frame 1 0.0" and "16\n" leave the first in `partial_`, then complete
    // it to "frame 1 0.016".
    void Feed(std::string_view piece) {
        while (!piece.empty()) {
            const size_t end = piece.find('\n');
            if (end == std::string_view::npos) {
                partial_.append(piece);
                return;
            }
            // Counted before parsing, so that an error thrown by the line is reported with its own
            // number.
            ++lineNumber_;
            if (partial_.empty()) {
                parser_.Line(piece.substr(0, end));
            } else {
                partial_.append(piece.substr(0, end));
                parser_.Line(partial_);
                partial_.clear();
            }
            piece.remove_prefix(end + 1);
        }
    }
    Replay Finish() {
        // The last line may lack its newline and would otherwise be left in `partial_`.
        if (!partial_.empty()) {
            ++lineNumber_;
            parser_.Line(partial_);
        }
        return parser_.Finish();
    }
    int lineNumber() const { return lineNumber_; }

private:
    Parser parser_;
    std::string partial_;
    int lineNumber_ = 0;
};

/// The replay that `feed` hands to the splitter, or the first problem, located.
template <class Feed> Result<Replay> ParseFed(std::string_view source, Feed feed) {
    // Declared outside the `try`, because the handlers read the line number from it. A problem
    // returned by `feed` concerns the reading itself and is passed on without a line.
    LineSplitter lines;
    try {
        if (const std::optional<std::string> problem = feed(lines)) return Fail(*problem);
        return lines.Finish();
    } catch (const LineError& e) {
        return Fail(std::string(source) + ":" + std::to_string(std::max(lines.lineNumber(), 1)) + ": " +
                    e.what);
    } catch (const nlohmann::json::exception&) {
        return Fail(std::string(source) + ":" + std::to_string(lines.lineNumber()) +
                    ": a quoted string is malformed");
    }
}

std::string Megabytes(uintmax_t bytes) {
    // Rounds up, so a file just over the limit never appears to match it: 64,000,000 bytes give 64
    // MB and 64,000,001 give 65 MB.
    return std::to_string((bytes + 999'999) / 1'000'000) + " MB";
}

} // namespace

// --- options -------------------------------------------------------------------------------------------

Result<Done> CheckReplayOptions(const RunOptions& o, std::string_view command) {
    // The first refusal wins, and options that do not suit the command come before pairs that
    // clash. `run` with both --record and --replay is therefore told that only `play` records.
    const bool play = command == "play";
    if (o.record && !play)
        return Fail("--record: only `play` records a session (a run replays from its options)");
    if (o.watch && !play) return Fail("--watch: only `play` watches the content");
    if (o.replay && command == "shot") return Fail("--replay: only `run` and `play` play a replay");
    if (o.force && !o.replay) return Fail("--force: only with --replay");
    if (o.replay && (o.input || o.autopilot))
        return Fail("--replay brings its own input: leave out --input and --autopilot");
    if (o.record && o.replay) return Fail("--record and --replay cannot be combined");
    if (o.record && o.watch)
        return Fail("--record and --watch cannot be combined: a replay plays one version of the content");
    if (o.replay && o.watch)
        return Fail("--replay and --watch cannot be combined: a replay plays one version of the content");
    return Done{};
}

// --- reading -------------------------------------------------------------------------------------------

Result<Replay> ParseReplay(std::string_view text, std::string_view source) {
    return ParseFed(source, [&](LineSplitter& lines) -> std::optional<std::string> {
        lines.Feed(text);
        return std::nullopt;
    });
}

Result<Replay> LoadReplay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("replay '" + file.string() + "' cannot be read");
    const std::string tooLarge = "; a replay is read whole before it plays and may be at most " +
                                 Megabytes(kMaxReplayBytes) + " (hours of play)";
    std::error_code ec;
    // When the size cannot be told, `ec` is set and this check is passed over; the count kept
    // while reading then enforces the limit.
    if (const uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > kMaxReplayBytes)
        return Fail("replay '" + file.string() + "' is " + Megabytes(size) + tooLarge);
    // Read in pieces and counted, for what its size does not tell (a device, a file still growing).
    return ParseFed(file.string(), [&](LineSplitter& lines) -> std::optional<std::string> {
        char piece[1 << 16];
        uintmax_t read = 0;
        // The last read usually comes up short and sets the end and fail flags, yet `gcount` still
        // tells what arrived, so that piece is fed before the loop ends. A file of 100,000 bytes
        // comes as 65,536 and then 34,464.
        while (in) {
            in.read(piece, sizeof piece);
            const auto got = static_cast<size_t>(in.gcount());
            read += got;
            // Checked before the piece is fed, so the parser never receives more than the limit.
            if (read > kMaxReplayBytes)
                return "replay '" + file.string() + "' holds more than " + Megabytes(kMaxReplayBytes) +
                       tooLarge;
            lines.Feed(std::string_view(piece, got));
        }
        // The loop also ends on a real read error; `bad` tells that apart from the plain end of
        // the file.
        if (in.bad()) return "replay '" + file.string() + "' cannot be read";
        return std::nullopt;
    });
}

// Reads each entry with the getter of its own type, so `StoreOf` can put it back under the same
// type.
std::vector<ReplayStoreValue> SnapshotStore(const Store& store) {
    std::vector<ReplayStoreValue> out;
    for (const Store::Entry& e : store.List()) {
        ReplayStoreValue v{e.key, e.type};
        if (e.type == Store::Type::Int) v.intValue = store.GetInt(e.key);
        if (e.type == Store::Type::Float) v.floatValue = store.GetFloat(e.key);
        if (e.type == Store::Type::String) v.stringValue = store.GetString(e.key);
        out.push_back(std::move(v));
    }
    return out;
}

std::shared_ptr<Store> StoreOf(const std::vector<ReplayStoreValue>& values) {
    std::shared_ptr<Store> store(Store::OpenInMemory());
    for (const ReplayStoreValue& v : values) {
        if (v.type == Store::Type::Int) store->SetInt(v.key, v.intValue);
        if (v.type == Store::Type::Float) store->SetFloat(v.key, v.floatValue);
        if (v.type == Store::Type::String) store->SetString(v.key, v.stringValue);
    }
    return store;
}

// --- recording -----------------------------------------------------------------------------------------

Result<std::unique_ptr<ReplayRecorder>> ReplayRecorder::Open(const std::filesystem::path& file,
                                                             const Replay& h) {
    Result<OutputFile> out = OutputFile::Open(file, OutputFile::Mode::Streamed);
    if (!out) return Fail(out.error());
    std::unique_ptr<ReplayRecorder> r(new ReplayRecorder(std::move(out).value()));
    auto onOff = [](bool on) { return on ? "on" : "off"; };
    std::ostringstream o;
    // The order matters to `Parser`: the magic line before any setting, and `begin` last, after
    // which lines are read as part of the session.
    o << "# A recorded session of sinkhole; play it with `sinkhole run --replay FILE` "
         "(docs/input-scripts.md)\n"
      << kMagic << ' ' << kFormatVersion << '\n'
      << "seed " << h.seed << '\n'
      << "scene " << h.scene << '\n'
      << "size " << h.width << ' ' << h.height << '\n'
      << "content " << h.content << '\n'
      << "sound " << onOff(h.sound) << '\n'
      << "music " << onOff(h.music) << '\n'
      << "adverts " << onOff(h.adverts.enabled) << '\n'
      << "advert-interval " << nlohmann::json(h.adverts.intervalSeconds).dump() << '\n'
      << "house-advert " << onOff(h.adverts.houseInterstitial) << '\n';
    for (const ReplayStoreValue& v : h.store) {
        // Keys and strings are dumped as JSON, which escapes line breaks and quotes, so a value
        // cannot spill over into a second line.
        o << "store " << nlohmann::json(v.key).dump() << ' ';
        if (v.type == Store::Type::Int) o << "int " << v.intValue;
        if (v.type == Store::Type::Float) o << "float " << FloatText(v.floatValue);
        if (v.type == Store::Type::String) o << "string " << nlohmann::json(v.stringValue).dump();
        o << '\n';
    }
    o << "begin\n";
    r->out_.Write(o.str());
    // The header's values become the last known state, so the first `BeforeFrame` writes a line
    // just for what differs from them.
    r->width_ = h.width;
    r->height_ = h.height;
    r->sound_ = h.sound;
    r->music_ = h.music;
    return r;
}

void ReplayRecorder::Line(const char* text) {
    out_.Write(text);
    out_.Write("\n");
}

// Compares the window's state with what `AfterFrame` noted and writes the differences ahead of the
// frame's line, where the parser collects them into that frame's `before`. It must run before the
// world steps, since the number written is the current count plus one.
void ReplayRecorder::BeforeFrame(World& world, float seconds) {
    if (const Input* input = world.Find<Input>();
        input && (input->screenWidth() != width_ || input->screenHeight() != height_)) {
        width_ = input->screenWidth();
        height_ = input->screenHeight();
        std::snprintf(buffer_, sizeof buffer_, "screen %d %d", width_, height_);
        Line(buffer_);
    }
    if (const Audio* audio = world.Find<Audio>()) {
        const bool sound = !audio->muted(SoundCategory::Effects), music = !audio->muted(SoundCategory::Music);
        if (sound != sound_) Line(sound ? "sound on" : "sound off");
        if (music != music_) Line(music ? "music on" : "music off");
        sound_ = sound;
        music_ = music;
    }
    int n = std::snprintf(buffer_, sizeof buffer_, "frame %lld ",
                          static_cast<long long>(world.time.frameCount + 1));
    // `WriteFloat` adds no terminator, so one byte is held back for the zero set on the next line.
    n += WriteFloat(buffer_ + n, sizeof buffer_ - static_cast<size_t>(n) - 1, seconds);
    buffer_[n] = 0;
    Line(buffer_);
    // From here until `AfterFrame`, an advert that closes is written as "advert during".
    inFrame_ = true;
}

void ReplayRecorder::AfterFrame(World& world) {
    inFrame_ = false;
    // What the game itself switched during the frame is not the window's doing: it replays by itself.
    if (const Audio* audio = world.Find<Audio>()) {
        sound_ = !audio->muted(SoundCategory::Effects);
        music_ = !audio->muted(SoundCategory::Music);
    }
    // A size that changed inside the frame is noted without a line, so the next `BeforeFrame` does
    // not take it for a change made between frames.
    if (const Input* input = world.Find<Input>()) {
        width_ = input->screenWidth();
        height_ = input->screenHeight();
    }
}

// Writes one line an event, in the form that `InputLine` and `MoveLine` read. A pointer press with
// button 0 at 270, 480.5 becomes "press 0 270 480.5".
void ReplayRecorder::OnInput(std::span<const InputEvent> fed) {
    for (const InputEvent& e : fed) {
        const Word* w = WordOf(e.kind);
        if (!w) continue;
        int n = std::snprintf(buffer_, sizeof buffer_, "%s", w->name);
        // Captures `n` by reference, so the room shrinks as text is added and still leaves a byte
        // for the terminator.
        const auto room = [&] { return sizeof buffer_ - static_cast<size_t>(n) - 1; };
        if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) {
            // The name is passed with its length, because a string view need not end in a zero.
            n += std::snprintf(buffer_ + n, room(), " %.*s", static_cast<int>(KeyName(KeyId{e.code}).size()),
                               KeyName(KeyId{e.code}).data());
        } else {
            // Pointer moves are written without a number, since `MoveLine` expects x directly
            // after the word.
            if (e.kind != Kind::PointerMove) n += std::snprintf(buffer_ + n, room(), " %d", e.code);
            if (e.hasPosition) {
                buffer_[n++] = ' ';
                n += WriteFloat(buffer_ + n, room(), e.position.x);
                buffer_[n++] = ' ';
                n += WriteFloat(buffer_ + n, room(), e.position.y);
            }
        }
        buffer_[n] = 0;
        Line(buffer_);
    }
}

void ReplayRecorder::Emit(const RunEvent& e) {
    // A house advert is closed by a tap: the window's between frames, a source's (the autopilot's)
    // inside the input stage, where it is written before the frame's events.
    if (e.type == "ad" && e.fields.value("action", "") == "closed")
        Line(inFrame_ ? "advert during" : "advert");
}

// --- playing -------------------------------------------------------------------------------------------

const ReplayFrame* ReplayPlayer::Next() {
    // At the end `current_` becomes null, so a later `Poll` feeds nothing. The pointer stays valid
    // between calls because the list of frames is not changed while it plays.
    current_ = finished() ? nullptr : &replay_.frames[next_++];
    return current_;
}

// Looks ahead without advancing, so it may be called repeatedly before `Next`.
std::optional<float> ReplayPlayer::UpcomingSeconds() const {
    if (finished()) return std::nullopt;
    return replay_.frames[next_].seconds;
}

// Performs one action on the world. Adverts and sound switches are passed over when the world has
// no such module, while input and screen size go through `Get`. The replay stores sound as on, the
// audio module as muted, hence the negation.
void ReplayPlayer::Apply(World& world, const ReplayAction& a) {
    switch (a.kind) {
    case ReplayAction::Kind::Input:
        world.Get<Input>().Feed(a.input);
        break;
    case ReplayAction::Kind::Advert:
        if (AdvertisingManager* ads = world.Find<AdvertisingManager>()) ads->HandleTap();
        break;
    case ReplayAction::Kind::Screen:
        world.Get<Input>().SetScreenSize(a.width, a.height);
        break;
    case ReplayAction::Kind::Sound:
    case ReplayAction::Kind::Music:
        if (Audio* audio = world.Find<Audio>())
            audio->SetMuted(
                a.kind == ReplayAction::Kind::Sound ? SoundCategory::Effects : SoundCategory::Music, !a.on);
        break;
    }
}

void ReplayPlayer::ApplyBefore(World& world, const ReplayFrame& frame) {
    // Kept for `Poll`, which is not given a world; until the first `ApplyBefore`, `Poll` does
    // nothing.
    world_ = &world;
    for (const ReplayAction& a : frame.before)
        Apply(world, a);
}

void ReplayPlayer::Poll(Input&, double) {
    // Both arguments go unused: events belong to the current frame, not to a clock time. They are
    // not used up either, so a second `Poll` before the following `Next` would apply the same
    // events again.
    if (!current_ || !world_) return;
    for (const ReplayAction& a : current_->during)
        Apply(*world_, a);
}

} // namespace sinkhole::app
