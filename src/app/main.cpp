// The `sinkhole` executable: play, run, shot, check, bench, map and store.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string_view>

#include "app/bench_command.h"
#include "app/check_command.h"
#include "app/level_table.h"
#include "app/map_command.h"
#include "app/options.h"
#include "app/replay.h"
#include "app/runner.h"
#include "app/settle_command.h"
#include "app/shot_command.h"
#include "app/window_play.h"
#include "platform/store/store_tool.h"

using namespace sinkhole::app;
using sinkhole::Done;
using sinkhole::Fail;
using sinkhole::Result;

namespace {

struct RawRunOptions {
    std::string dataDir, levels, size = "540x960", input, autopilot, until, log, events, report, seed = "1";
    std::string record, replay;
    int scene = 0;
    double seconds = 300;
    bool strict = false, force = false, watch = false;
    CLI::Option* autopilotOption = nullptr;
    CLI::Option* sceneOption = nullptr;
    CLI::Option* secondsOption = nullptr;
};

void AddRunOptions(CLI::App& app, RawRunOptions& raw) {
    app.add_option("--data-dir", raw.dataDir, "where the store, the settings and the service logs live");
    app.add_option("--levels", raw.levels, "the content root (default: the source tree's levels/)");
    app.add_option("--size", raw.size, "the screen in pixels, WxH (default 540x960)");
    raw.sceneOption =
        app.add_option("--scene", raw.scene, "load build index N first instead of the boot scene");
    app.add_option("--input", raw.input, "scripted input file");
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

// A folder that exists for a file the run writes at its end, so that a bad path fails at the start.
bool FolderOfExists(const std::string& file) {
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    std::error_code ec;
    return parent.empty() || std::filesystem::is_directory(parent, ec);
}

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
    if (Given(raw.sceneOption)) {
        if (raw.scene < 0) {
            return Fail("--scene: expected a build index of 0 or more, got " + std::to_string(raw.scene));
        }
        o.scene = raw.scene;
    }
    if (!raw.input.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(raw.input, ec) && !std::filesystem::is_regular_file(raw.input, ec)) {
            return Fail("--input: '" + raw.input + "' is not a file; expected an input script");
        }
        o.input = raw.input;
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
    if (!(raw.seconds > 0) || !std::isfinite(raw.seconds)) {
        return Fail("--seconds: expected a finite positive number of seconds");
    }
    o.secondsGiven = Given(raw.secondsOption);
    o.seconds = windowed && !o.secondsGiven ? std::numeric_limits<double>::infinity() : raw.seconds;
    if (!raw.until.empty()) {
        auto until = ParseUntil(raw.until);
        if (!until) return Fail(until.error());
        o.until = *until;
    }
    if (!raw.log.empty()) o.log = raw.log;
    if (!raw.events.empty()) o.events = raw.events;
    if (!raw.report.empty()) {
        if (!FolderOfExists(raw.report)) {
            return Fail("--report: the folder of '" + raw.report + "' does not exist");
        }
        o.report = raw.report;
    }
    return Done{};
}

Result<uint64_t> ParseSeed(const std::string& text) {
    uint64_t seed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return Fail("--seed: expected a whole number from 0 to 18446744073709551615, got '" + text + "'");
    }
    return seed;
}

// Checks and converts what CLI11 collected for `command` (run, shot or play); a bad value fails with
// one line.
Result<RunOptions> Convert(const RawRunOptions& raw, std::string_view command) {
    RunOptions o;
    o.dataDir = raw.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(raw.dataDir);
    o.levels = raw.levels.empty() ? DefaultLevelsDir() : std::filesystem::path(raw.levels);
    if (auto start = ConvertStart(raw, o); !start) return Fail(start.error());
    if (auto stop = ConvertStopAndOutputs(raw, command == "play", o); !stop) return Fail(stop.error());
    auto seed = ParseSeed(raw.seed);
    if (!seed) return Fail(seed.error());
    o.seed = *seed;
    o.strict = raw.strict;
    if (!raw.record.empty()) o.record = raw.record;
    if (!raw.replay.empty()) o.replay = raw.replay;
    o.force = raw.force;
    o.watch = raw.watch;
    if (auto problem = ReplayOptionsProblem(o, command)) return Fail(*problem);
    return o;
}

// `store` takes values such as -1.5 that an option parser would take for options, so it is read by hand.
int StoreCommand(int argc, char** argv) {
    std::vector<std::string> args;
    std::filesystem::path dataDir = DefaultDataDir();
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data-dir") {
            if (i + 1 >= argc) {
                std::cerr << "sinkhole store: --data-dir needs a folder\n";
                return kExitBadInput;
            }
            dataDir = argv[++i];
        } else if (a.rfind("--data-dir=", 0) == 0) {
            dataDir = a.substr(11);
        } else if (a == "--help" || a == "-h") {
            std::cout
                << "sinkhole store list|get KEY|set KEY int|float|string VALUE|delete KEY [--data-dir DIR]\n";
            return 0;
        } else {
            args.push_back(a);
        }
    }
    return sinkhole::RunStoreTool(args, dataDir, std::cout, std::cerr);
}

/// Every command and option of the command line, declared once.
struct CommandLine {
    CLI::App app{"Sinkhole: a one-finger 3D runner. With no command, `play`."};
    RawRunOptions playRaw, runRaw, shotRaw;
    CLI::App* play = nullptr;
    CLI::App* run = nullptr;
    CLI::App* shot = nullptr;
    CLI::App* check = nullptr;
    CLI::App* bench = nullptr;
    CLI::App* map = nullptr;
    CLI::App* settle = nullptr;
    std::string shotOut;
    std::vector<std::string> checkFiles;
    std::string checkLevels;
    BenchOptions benchOptions;
    std::string benchLevels;
    bool levelsTable = false;
    int roughSeeds = 20;
    MapOptions mapOptions;
    std::string mapOut, mapLevels, mapSize = "720x1280";
    SettleOptions settleOptions;
    std::string settleLevels;

    CommandLine() {
        app.require_subcommand(0, 1);
        AddRunOptions(app, playRaw); // bare `sinkhole [options]` plays
        play = app.add_subcommand("play", "play in a window; with no display, run the autopilot headless");
        AddRunOptions(*play, playRaw);
        run = app.add_subcommand("run", "headless and deterministic, as fast as the processor allows");
        AddRunOptions(*run, runRaw);
        shot = app.add_subcommand("shot", "render offscreen and write the last frame as PNG");
        AddRunOptions(*shot, shotRaw);
        shot->add_option("--out", shotOut, "the PNG file to write")->required();
        check = app.add_subcommand("check", "validate the build list, scenes, prefabs and clips");
        check->add_option("files", checkFiles, "only these files");
        check->add_option("--levels", checkLevels, "the content root (default: the source tree's levels/)");
        bench = app.add_subcommand("bench", "run the benchmark scenes and print a table");
        bench->add_option("--levels", benchLevels, "the content root");
        bench->add_option("--seconds", benchOptions.seconds, "game seconds per level at most (default 150)");
        bench->add_flag(
            "--levels-table", levelsTable,
            "instead: play every level with each autopilot and without steering, print the level table");
        bench
            ->add_option("--rough-seeds", roughSeeds,
                         "with --levels-table: the rough autopilot plays every level with seeds 1 to N "
                         "(default 20)")
            ->check(CLI::NonNegativeNumber);
        bench->add_option("--rounds", benchOptions.rounds, "rounds of every level (default 5)")
            ->check(CLI::PositiveNumber);
        map = app.add_subcommand("map", "a top-down picture of a whole level");
        map->add_option("--out", mapOut, "the PNG file to write")->required();
        map->add_option("--scene", mapOptions.scene, "the build index of the level (default 1)");
        map->add_option("--size", mapSize, "the picture in pixels, WxH (default 720x1280)");
        map->add_option("--levels", mapLevels, "the content root (default: the source tree's levels/)");
        settle = app.add_subcommand("settle",
                                    "write where each level's loose items come to rest into its poses file");
        settle->add_option("--levels", settleLevels, "the content root (default: the source tree's levels/)");
        settle
            ->add_option("--seconds", settleOptions.seconds,
                         "game seconds a scene is stepped at most (default 20)")
            ->check(CLI::PositiveNumber);
        app.add_subcommand("store",
                           "store list|get KEY|set KEY int|float|string VALUE|delete KEY [--data-dir DIR]");
    }

    /// Reads the arguments; an exit status when that is all there is to do (help, a parse error).
    std::optional<int> Parse(int argc, char** argv) {
        try {
            app.parse(argc, argv);
        } catch (const CLI::CallForHelp&) {
            std::cout << app.help();
            return 0;
        } catch (const CLI::CallForAllHelp&) {
            std::cout << app.help("", CLI::AppFormatMode::All);
            return 0;
        } catch (const CLI::ParseError& e) {
            if (e.get_exit_code() == 0) {
                app.exit(e);
                return 0;
            }
            std::cerr << "sinkhole: " << e.what() << " (see sinkhole --help)\n";
            return kExitBadInput;
        }
        return std::nullopt;
    }
};

int BadInput(const std::string& problem) {
    std::cerr << "sinkhole: " << problem << '\n';
    return kExitBadInput;
}

std::filesystem::path LevelsOr(const std::string& given) {
    return given.empty() ? DefaultLevelsDir() : std::filesystem::path(given);
}

int Bench(CommandLine& c) {
    if (!(c.benchOptions.seconds > 0) || !std::isfinite(c.benchOptions.seconds))
        return BadInput("bench --seconds: expected a finite positive number of seconds");
    c.benchOptions.levels = LevelsOr(c.benchLevels);
    if (!c.levelsTable) return BenchCommand(c.benchOptions, std::cout, std::cerr);
    // A level's panel comes within two minutes of game time; the limit leaves it room.
    const std::vector<LevelRow> rows = MeasureLevels(
        c.benchOptions.levels, std::max(c.benchOptions.seconds, 150.0), c.roughSeeds, std::cerr);
    PrintLevelTable(rows, std::cout);
    return rows.empty() ? kExitBadInput : kExitOk;
}

int Map(CommandLine& c) {
    const auto size = ParseSize(c.mapSize);
    if (!size) return BadInput("--size: expected WxH with positive whole numbers, got '" + c.mapSize + "'");
    c.mapOptions.width = size->first;
    c.mapOptions.height = size->second;
    c.mapOptions.levels = LevelsOr(c.mapLevels);
    return MapCommand(c.mapOptions, c.mapOut, std::cerr);
}

// A window, or without a display (or without OpenGL 3.3) the headless autopilot run.
int Play(const RawRunOptions& raw) {
    auto o = Convert(raw, "play");
    if (!o) return BadInput(o.error());
    if (int code = PlayInWindow(*o, std::cout, std::cerr); code != kNoWindow) return code;
    if (o->replay) { // a replay brings its own input: played headless, to its end
        std::cout << "sinkhole: no display; playing the replay headless\n";
        return RunHeadless(*o, std::cout, std::cerr, /*printResults=*/true);
    }
    std::cout << "sinkhole: no display; playing headless with the autopilot for 60 s of game time\n";
    if (!o->autopilot) o->autopilot = "collect";
    if (!std::isfinite(o->seconds)) o->seconds = 60;
    return RunHeadless(*o, std::cout, std::cerr, /*printResults=*/true);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "store") return StoreCommand(argc, argv);
    // Bare --autopilot collects; the option parser reads --autopilot= the same way, yet it names no mode.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--autopilot=")
            return BadInput("--autopilot: expected collect, avoid or rough after '=', got nothing");

    CommandLine c;
    if (std::optional<int> done = c.Parse(argc, argv)) return *done;
    if (*c.check) return CheckCommand(LevelsOr(c.checkLevels), c.checkFiles, std::cout, std::cerr);
    if (*c.bench) return Bench(c);
    if (*c.map) return Map(c);
    if (*c.settle) {
        c.settleOptions.levels = LevelsOr(c.settleLevels);
        return SettleCommand(c.settleOptions, std::cout, std::cerr);
    }
    if (*c.run) {
        auto o = Convert(c.runRaw, "run");
        return o ? RunHeadless(*o, std::cout, std::cerr) : BadInput(o.error());
    }
    if (*c.shot) {
        auto o = Convert(c.shotRaw, "shot");
        return o ? TakeShot(*o, c.shotOut, std::cerr) : BadInput(o.error());
    }
    return Play(c.playRaw);
}
