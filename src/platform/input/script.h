#pragma once
/// Input scripts: timed pointer and key commands that replay a run (`--input FILE`).
///
/// One command per line, `T COMMAND ARGS`; `#` starts a comment; blank lines are ignored. T is in
/// seconds of unscaled game time since the program started. Positions are fractions of the screen
/// (0 to 1) with the origin at the bottom left.
///   down X Y                 press the primary pointer at (X, Y)
///   move X Y                 move the pointer to (X, Y)
///   up                       release the primary pointer
///   tap X Y                  down in one frame, up in the next
///   drag X1 Y1 X2 Y2 D       down at the start, one move per frame linearly over D seconds, up
///   key NAME                 key down in one frame, up in the next (SDL key names: R, M, Space, F11)
///   click NAME               tap the centre of the active interface element of that object name
/// Times need not be sorted: commands apply in time order, commands of equal time in file order. A
/// command applies in the first frame that starts at or after its time. An `up` never lands in the
/// frame of its `down`: it, and every command after it, waits for the next frame.
/// docs/input-scripts.md describes the format with an example.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/input/input.h"

namespace sinkhole {

enum class ScriptOp { Down, Move, Up, Tap, Drag, Key, Click };

struct ScriptCommand {
    double time = 0; ///< unscaled seconds since the program started
    ScriptOp op = ScriptOp::Down;
    Vec2 from{0};        ///< fractions of the screen (down, move, tap, the start of a drag)
    Vec2 to{0};          ///< the end of a drag
    double duration = 0; ///< seconds a drag takes
    KeyId key;           ///< key
    std::string name;    ///< the key name or the object name of a click
    int line = 0;        ///< 1-based line in the script
};

/// The first problem of a script: `message` reads `SOURCE:LINE: what was expected`.
struct ScriptProblem {
    std::string message;
    int line = 0; ///< 1-based; 0 when the file cannot be read
};
using ScriptParse = Result<std::vector<ScriptCommand>, ScriptProblem>;

/// Parses script text into its commands in time order; `source` names it in messages (a file name).
ScriptParse ParseInputScript(std::string_view text, std::string_view source = "input script");
/// Reads and parses a script file; an unreadable file is an error naming it.
ScriptParse LoadInputScript(const std::string& path);

/// Finds the pixel centre of the active interface element of an object name, or nothing.
using ClickResolver = std::function<std::optional<Vec2>(const std::string& objectName)>;

/// Plays a parsed script into `Input`, as an input source.
class ScriptPlayer : public InputSource {
public:
    /// `resolve` answers `click` commands when they apply (null: every click fails); `source` names
    /// the script in messages.
    ScriptPlayer(std::vector<ScriptCommand> commands, ClickResolver resolve,
                 std::string source = "input script");

    void Poll(Input& input, double now) override;

    /// Set when a command could not be played (a click with no such element); the player then stops.
    /// Reads `SOURCE:LINE: message`; the runner ends the run with exit 2.
    const std::optional<std::string>& error() const { return error_; }
    /// True once every command has been played (or the player stopped on an error).
    bool finished() const;

private:
    /// A command still at work in later frames: the release of a tap or key, or a drag in progress.
    struct Ongoing {
        ScriptOp op;
        KeyId key;
        Vec2 from{0}, to{0}; ///< pixels
        double startedAt = 0, duration = 0;
        bool releaseNext = false; ///< a drag that reached its end releases in the next frame
    };

    void PlayOngoing(Input& input, double now);
    /// Plays one due command; false when it must wait for the next frame.
    bool PlayCommand(Input& input, const ScriptCommand& c, double now);
    Vec2 ToPixels(const Input& input, Vec2 fraction) const;

    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    std::vector<Ongoing> ongoing_;
    ClickResolver resolve_;
    std::string source_;
    std::optional<std::string> error_;
    bool pointerPressedThisFrame_ = false;
    std::vector<int> keysPressedThisFrame_;
};

} // namespace sinkhole
