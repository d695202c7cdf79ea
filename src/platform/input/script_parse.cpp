/*
 * Turns the text of an input script into commands sorted by time, or into the first problem found.
 * The text is cut into lines, and each one that still holds something is read from left to right:
 * the time, the command word, then its arguments. The helpers report a bad line by throwing a
 * small error that knows nothing of its position; the line loop catches it and adds the source
 * name and line number. Loading from disk only fetches the text and then takes the same path.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/std_compat.h"
#include "platform/core/words.h"
#include "platform/input/script.h"

namespace sinkhole {
namespace {

// Thrown by ParseCommand and the argument helpers and caught in ParseInputScript, so it never
// reaches the callers of this module.
struct LineError {
    std::string what;
};

// NextWord takes one word off the front of `rest` and gives an empty one when nothing is left,
// which ends the loop. The views point into the script text and hold only as long as it does.
std::vector<std::string_view> Words(std::string_view rest) {
    std::vector<std::string_view> out;
    for (std::string_view w = NextWord(rest); !w.empty(); w = NextWord(rest))
        out.push_back(w);
    return out;
}

/// A finite number in plain decimal notation; the locale never matters.
std::optional<double> ParseNumber(std::string_view word) {
    double value = 0;
    const char* first = word.data();
    // A leading plus is stepped over by hand, since parsing in the manner of std::from_chars
    // accepts only a minus sign.
    if (!word.empty() && word.front() == '+') ++first;
    const auto [end, ec] = FromChars(first, word.data() + word.size(), value);
    // The whole word must be used up: `1.5s` stops at the `s` and is refused, as are an empty
    // word, infinity and NaN.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

double NumberArg(std::string_view word, const char* what) {
    const auto v = ParseNumber(word);
    if (!v)
        throw LineError{std::string("expected a number for ") + what + ", got '" + std::string(word) + "'"};
    return *v;
}

float FractionArg(std::string_view word, const char* what) {
    const double v = NumberArg(word, what);
    // Both ends are allowed, and the check runs on the double before it is narrowed to float.
    if (v < 0 || v > 1)
        throw LineError{std::string("expected ") + what + " as a fraction of the screen from 0 to 1, got '" +
                        std::string(word) + "'"};
    return static_cast<float>(v);
}

void ExpectCount(const std::vector<std::string_view>& args, size_t n, const char* usage) {
    if (args.size() != n)
        throw LineError{std::string("expected '") + usage + "' (" + std::to_string(n) + " argument" +
                        (n == 1 ? "" : "s") + "), got " + std::to_string(args.size())};
}

// Expects a line that is not empty and has lost its comment and outer spaces. For `0.5 drag 0 0 1
// 0.5 2` it sets time 0.5, from (0, 0), to (1, 0.5) and duration 2; `line` is left for the caller
// to fill in.
ScriptCommand ParseCommand(std::string_view content) {
    ScriptCommand c;
    std::string_view rest = content;
    const std::string_view timeWord = NextWord(rest);
    const auto time = ParseNumber(timeWord);
    if (!time) throw LineError{"expected a time in seconds first, got '" + std::string(timeWord) + "'"};
    if (*time < 0)
        throw LineError{"expected a time of 0 seconds or more, got '" + std::string(timeWord) + "'"};
    c.time = *time;
    const std::string_view command = NextWord(rest);
    if (command.empty()) throw LineError{"expected a command after the time"};
    rest = TrimSpaces(rest);

    if (command == "down" || command == "move" || command == "tap") {
        const auto args = Words(rest);
        ExpectCount(args, 2, command == "down" ? "down X Y" : command == "move" ? "move X Y" : "tap X Y");
        c.op = command == "down" ? ScriptOp::Down : command == "move" ? ScriptOp::Move : ScriptOp::Tap;
        c.from = {FractionArg(args[0], "X"), FractionArg(args[1], "Y")};
    } else if (command == "up") {
        ExpectCount(Words(rest), 0, "up");
        c.op = ScriptOp::Up;
    } else if (command == "drag") {
        const auto args = Words(rest);
        ExpectCount(args, 5, "drag X1 Y1 X2 Y2 D");
        c.op = ScriptOp::Drag;
        c.from = {FractionArg(args[0], "X1"), FractionArg(args[1], "Y1")};
        c.to = {FractionArg(args[2], "X2"), FractionArg(args[3], "Y2")};
        c.duration = NumberArg(args[4], "D");
        if (c.duration < 0) throw LineError{"expected a duration D of 0 seconds or more"};
    } else if (command == "key") {
        // Key names may hold spaces ("Left Shift"): the name is the rest of the line.
        if (rest.empty()) throw LineError{"expected 'key NAME' with an SDL key name"};
        c.op = ScriptOp::Key;
        c.name = std::string(rest);
        // A wrong key name fails while parsing; the object name of a click is looked up only when
        // the click is played.
        c.key = KeyIdOf(rest);
        if (!c.key.IsValid())
            throw LineError{"expected an SDL key name (R, M, Space, F11...), got '" + c.name + "'"};
    } else if (command == "click") {
        if (rest.empty()) throw LineError{"expected 'click NAME' with an object name"};
        c.op = ScriptOp::Click;
        c.name = std::string(rest);
    } else {
        throw LineError{"unknown command '" + std::string(command) +
                        "' (expected down, move, up, tap, drag, key or click)"};
    }
    return c;
}

} // namespace

ScriptParse ParseInputScript(std::string_view text, std::string_view source) {
    std::vector<ScriptCommand> commands;
    int lineNumber = 0;
    size_t pos = 0;
    // The last line needs no newline: for `a\nb` (size 3) `pos` goes 0, 2, 4 and the loop ends.
    // With `<=`, a text ending in a newline gets one more, empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Cuts at the first `#` wherever it stands, so a key or object name cannot contain one.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = TrimSpaces(line);
        if (line.empty()) continue;
        try {
            ScriptCommand c = ParseCommand(line);
            c.line = lineNumber;
            commands.push_back(std::move(c));
        } catch (const LineError& e) {
            // The first bad line ends the parse, and the commands gathered so far are dropped.
            return Fail(ScriptProblem{std::string(source) + ":" + std::to_string(lineNumber) + ": " + e.what,
                                      lineNumber});
        }
    }
    // Apply in time order; equal times keep their file order.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
    return commands;
}

ScriptParse LoadInputScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // `line` keeps its default of 0, which marks a problem with the file rather than with one of
    // its lines.
    if (!in) return Fail(ScriptProblem{path + ": cannot read the input script"});
    std::ostringstream text;
    text << in.rdbuf();
    return ParseInputScript(text.str(), path);
}

} // namespace sinkhole
