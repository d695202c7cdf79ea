/*
 * Turns the arguments of play, run and shot into checked settings, and reads the `store` tool's
 * arguments by hand. AddRunOptions ties the options to fields of a RawRunOptions, CLI11 fills
 * those fields as it parses, and Convert then builds a RunOptions from them, so the parse has to
 * come between the two calls. Convert stops at the first bad value and hands its message up.
 * Defaults sit in the raw fields, and three saved option pointers tell a typed value from a
 * default where that matters.
 */
#include "app/cli/command_line.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>

#include "app/cli/output_paths.h"
#include "app/run/replay.h"
#include "app/run/runner.h"
#include "platform/core/std_compat.h"
#include "platform/store/store_tool.h"

namespace sinkhole::app {

// CLI11 keeps references to the fields of `raw` and writes to them while parsing, so `raw` must
// stay alive and in place until the parse is done.
void AddRunOptions(CLI::App& app, RawRunOptions& raw) {
    app.add_option("--data-dir", raw.dataDir, "where the store, the settings and the service logs live");
    app.add_option("--levels", raw.levels, "the content root (default: the source tree's levels/)");
    app.add_option("--size", raw.size, "the screen in pixels, WxH (default 540x960)");
    raw.sceneOption =
        app.add_option("--scene", raw.scene, "load build index N first instead of the boot scene");
    app.add_option("--input", raw.input, "scripted input file");
    // Taking zero or one value lets a bare --autopilot through with an empty string, which
    // ConvertStart reads as collect.
    raw.autopilotOption =
        app.add_option("--autopilot", raw.autopilot, "a bot plays: collect (the default), avoid or rough")
            ->expected(0, 1);
    raw.secondsOption = app.add_option("--seconds", raw.seconds,
                                       "stop after S seconds of unscaled game time (default 300 for run and "
                                       "shot; play goes on until the window is closed unless S is given)");
    app.add_option("--until", raw.until, "stop at the first of win, lose, result, scene=N, loads=K");
    app.add_option("--log", raw.log, "write every log line as FRAME<TAB>SECONDS<TAB>TEXT");
    app.add_option("--events", raw.events, "write run events as JSON lines");
    app.add_option("--report", raw.report, "write one JSON object at exit");
    app.add_option("--seed", raw.seed, "seed of the random numbers (default 1)");
    app.add_flag("--strict", raw.strict, "exit 4 if the fault barrier caught anything");
    app.add_option("--record", raw.record, "play: write the session as a replay file");
    app.add_option("--replay", raw.replay, "play a recorded session back frame by frame");
    app.add_flag("--force", raw.force, "with --replay: play it even when the content differs");
    app.add_flag("--watch", raw.watch, "play: reload the level when a content file changes");
}

// CLI11 takes an empty string from a validator as a pass and anything else as the error message.
// The whole text has to be used up by the number, so with `least` at 1 both 12x and 0 are refused.
CLI::Validator WholeNumberAtLeast(int least) {
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            long long n = 0;
            const char* end = text.data() + text.size();
            const auto [stop, ec] = std::from_chars(text.data(), end, n);
            // The upper bound keeps the number within an int, although it is parsed as a long
            // long.
            if (ec == std::errc() && stop == end && n >= least && n <= std::numeric_limits<int>::max())
                return "";
            std::string why =
                "expected a whole number of at least " + std::to_string(least) + ", got '" + text + "'";
            const bool whole = stop == end && text.front() != '-';
            // A number can be too large in two ways: 3000000000 fits a long long but not an int,
            // while one of 30 digits overflows the parse itself.
            if (whole && (ec == std::errc::result_out_of_range || n > std::numeric_limits<int>::max()))
                why += " (too large)";
            return why;
        },
        "at least " + std::to_string(least), "WholeNumberAtLeast");
}

CLI::Validator PositiveSeconds() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            double s = 0;
            const char* end = text.data() + text.size();
            const auto [stop, ec] = FromChars(text.data(), end, s);
            // `s > 0` is false for NaN too, and isfinite turns away infinity. Text left over after
            // the number, as in 5s, fails on `stop == end`.
            if (ec == std::errc() && stop == end && s > 0 && std::isfinite(s)) return "";
            return "expected a finite positive number of seconds, got '" + text + "'";
        },
        "above 0", "PositiveSeconds");
}

namespace {

// A file read whole before the run starts: a folder, a device or a pipe is refused (`/dev/zero` would
// be read without end). One that does not exist is left to its reader, which says so.
Result<Done> CheckIsAFile(const char* option, const std::string& path, const char* expected) {
    std::error_code ec;
    // Given an error code, these calls report failure there and do not throw for it. A path that
    // cannot be looked up counts as not existing and passes; a link to a regular file passes as
    // well, because the lookup follows links.
    if (!std::filesystem::exists(path, ec) || std::filesystem::is_regular_file(path, ec)) return Done{};
    return Fail(std::string(option) + ": '" + path + "' is not a file; expected " + expected);
}

// Looks at use on the command line, as the value alone cannot tell a default from the same value
// typed out. A null pointer, as in a RawRunOptions that never went through AddRunOptions, counts
// as not given.
bool Given(const CLI::Option* option) {
    return option && option->count() > 0;
}

// The screen, the first scene, the input script and the autopilot.
Result<Done> ConvertStart(const RawRunOptions& raw, RunOptions& o) {
    auto size = ParseSize(raw.size);
    if (!size) {
        return Fail("--size: expected WxH with positive whole numbers, got '" + raw.size + "'");
    }
    o.width = size->first;
    o.height = size->second;
    // Index 0 is both the default of `raw.scene` and a valid choice, so the test is on the
    // option's use. When it was not used, `o.scene` stays empty.
    if (Given(raw.sceneOption)) {
        if (raw.scene < 0) {
            return Fail("--scene: expected a build index of 0 or more, got " + std::to_string(raw.scene));
        }
        o.scene = raw.scene;
    }
    if (!raw.input.empty()) {
        if (auto file = CheckIsAFile("--input", raw.input, "an input script"); !file) return file;
        o.input = raw.input;
    }
    if (!raw.replay.empty()) {
        if (auto file = CheckIsAFile("--replay", raw.replay, "a replay"); !file) return file;
        o.replay = raw.replay;
    }
    if (Given(raw.autopilotOption)) {
        const std::string mode = raw.autopilot.empty() ? "collect" : raw.autopilot;
        if (mode != "collect" && mode != "avoid" && mode != "rough") {
            return Fail("--autopilot: expected collect, avoid or rough, got '" + mode + "'");
        }
        o.autopilot = mode;
    }
    return Done{};
}

// When the run stops and what it writes. In `play` a window plays until it is closed unless --seconds
// is given.
Result<Done> ConvertStopAndOutputs(const RawRunOptions& raw, bool windowed, RunOptions& o) {
    // The negated test makes NaN fail along with zero and negative numbers. Infinity is refused
    // from the user here, before the code below uses it to mean no limit.
    if (!(raw.seconds > 0) || !std::isfinite(raw.seconds)) {
        return Fail("--seconds: expected a finite positive number of seconds");
    }
    o.secondsGiven = Given(raw.secondsOption);
    // In play the raw default of 300 gives way to infinity, but a typed `--seconds 300` stays 300.
    o.seconds = windowed && !o.secondsGiven ? std::numeric_limits<double>::infinity() : raw.seconds;
    if (!raw.until.empty()) {
        auto until = ParseUntil(raw.until);
        if (!until) return Fail(until.error());
        o.until = *until;
    }
    // An empty name leaves its optional unset, and CheckOutputs skips it.
    if (!raw.log.empty()) o.log = raw.log;
    if (!raw.events.empty()) o.events = raw.events;
    if (!raw.report.empty()) o.report = raw.report;
    if (!raw.record.empty()) o.record = raw.record;
    return Done{};
}

// Every file the run writes, checked before anything is opened, so that a bad path fails at the start.
Result<Done> CheckOutputs(const RunOptions& o) {
    // The pairs refer to the optionals inside `o` without copying them. Their order decides which
    // bad path is reported first.
    const std::pair<const char*, const std::optional<std::filesystem::path>&> outputs[] = {
        {"--log", o.log}, {"--events", o.events}, {"--report", o.report}, {"--record", o.record}};
    for (const auto& [option, file] : outputs)
        if (file)
            if (auto writable = CheckOutputPath(option, *file, o.dataDir); !writable) return writable;
    return Done{};
}

// from_chars takes no minus sign for an unsigned type, so -1 is refused and does not wrap round to
// the largest seed. 18446744073709551616, one past the range, overflows and is refused too.
Result<uint64_t> ParseSeed(const std::string& text) {
    uint64_t seed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return Fail("--seed: expected a whole number from 0 to 18446744073709551615, got '" + text + "'");
    }
    return seed;
}

} // namespace

// The order of steps matters: the data folder is set before CheckOutputs uses it, and
// CheckReplayOptions gets `o` once its fields have been filled from `raw`.
Result<RunOptions> Convert(const RawRunOptions& raw, std::string_view command) {
    RunOptions o;
    o.dataDir = raw.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(raw.dataDir);
    o.contentRoot = raw.levels.empty() ? DefaultLevelsDir() : std::filesystem::path(raw.levels);
    if (auto start = ConvertStart(raw, o); !start) return Fail(start.error());
    if (auto stop = ConvertStopAndOutputs(raw, command == "play", o); !stop) return Fail(stop.error());
    auto seed = ParseSeed(raw.seed);
    if (!seed) return Fail(seed.error());
    o.seed = *seed;
    o.strict = raw.strict;
    o.force = raw.force;
    o.watch = raw.watch;
    if (auto replay = CheckReplayOptions(o, command); !replay) return Fail(replay.error());
    if (auto outputs = CheckOutputs(o); !outputs) return Fail(outputs.error());
    return o;
}

// `store` takes values such as -1.5 that an option parser would take for options, so it is read by hand.
int StoreCommand(int argc, char** argv) {
    std::vector<std::string> args;
    std::filesystem::path dataDir = DefaultDataDir();
    // argv[0] is the program and argv[1] is `store`, so the tool's own words start at 2.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data-dir") {
            if (i + 1 >= argc) {
                std::cerr << "sinkhole store: --data-dir needs a folder\n";
                return kExitBadInput;
            }
            // Stepping `i` uses up the folder name, which would otherwise land in `args`. A later
            // --data-dir replaces an earlier one.
            dataDir = argv[++i];
        } else if (a.rfind("--data-dir=", 0) == 0) {
            // The prefix `--data-dir=` is 11 characters long.
            dataDir = a.substr(11);
        } else if (a == "--help" || a == "-h") {
            std::cout
                << "sinkhole store list|get KEY|set KEY int|float|string VALUE|delete KEY [--data-dir DIR]\n";
            return 0;
        } else {
            // Other words are kept in order, dashes and all: `set KEY float -1.5` becomes four
            // words, and a mistyped option also goes on to RunStoreTool.
            args.push_back(a);
        }
    }
    return sinkhole::RunStoreTool(args, dataDir, std::cout, std::cerr);
}

} // namespace sinkhole::app
