// The `sinkhole` executable: play, run, shot, check, bench, map and store. Built with
// SINKHOLE_HEADLESS_ONLY it is the headless runner (run, check, bench, store) that needs no window, no
// OpenGL and no sound device: the web build's `sinkhole-run.js`.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "app/cli/command_line.h"
#include "app/cli/options.h"
#include "app/run/runner.h"
#include "app/tools/bench_command.h"
#include "app/tools/check_command.h"
#include "app/tools/level_table.h"
#include "app/tools/settle_command.h"
#include "platform/core/format.h"
#include "platform/core/terminal_text.h"
#ifndef SINKHOLE_HEADLESS_ONLY
#include "app/tools/map_command.h"
#include "app/tools/shot_command.h"
#include "app/window/window_play.h"
#endif

using namespace sinkhole::app;

namespace {

/// Every command and option of the command line, declared once.
struct CommandLine {
#ifdef SINKHOLE_HEADLESS_ONLY
    CLI::App app{"Sinkhole's headless runner: run, check, bench and store, as the native `sinkhole`."};
#else
    CLI::App app{"Sinkhole: a one-finger 3D runner. With no command, `play`."};
#endif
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
#ifndef SINKHOLE_HEADLESS_ONLY
    MapOptions mapOptions;
    std::string mapOut, mapLevels, mapSize = "720x1280";
#endif
    SettleOptions settleOptions;
    std::string settleLevels;

    CommandLine() {
#ifdef SINKHOLE_HEADLESS_ONLY
        app.require_subcommand(1, 1);
#else
        app.require_subcommand(0, 1);
        AddRunOptions(app, playRaw); // bare `sinkhole [options]` plays
        play = app.add_subcommand("play", "play in a window; with no display, run the autopilot headless");
        AddRunOptions(*play, playRaw);
#endif
        run = app.add_subcommand("run", "headless and deterministic, as fast as the processor allows");
        AddRunOptions(*run, runRaw);
#ifndef SINKHOLE_HEADLESS_ONLY
        shot = app.add_subcommand("shot", "render offscreen and write the last frame as PNG");
        AddRunOptions(*shot, shotRaw);
        shot->add_option("--out", shotOut, "the PNG file to write")->required();
#endif
        check =
            app.add_subcommand("check", "validate the build list, scenes, prefabs and clips; one line per "
                                        "problem, or one line when clean; exit 0 clean, 1 problems");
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
            ->check(WholeNumberAtLeast(0));
        bench->add_option("--rounds", benchOptions.rounds, "rounds of every level (default 5)")
            ->check(WholeNumberAtLeast(1));
#ifndef SINKHOLE_HEADLESS_ONLY
        map = app.add_subcommand("map", "a top-down picture of a whole level");
        map->add_option("--out", mapOut, "the PNG file to write")->required();
        map->add_option("--scene", mapOptions.scene, "the build index of the level (default 1)");
        map->add_option("--size", mapSize, "the picture in pixels, WxH (default 720x1280)");
        map->add_option("--levels", mapLevels, "the content root (default: the source tree's levels/)");
#endif
        settle = app.add_subcommand("settle",
                                    "write where each level's loose items come to rest into its poses file");
        settle->add_option("--levels", settleLevels, "the content root (default: the source tree's levels/)");
        settle
            ->add_option("--seconds", settleOptions.seconds,
                         "game seconds a scene is stepped at most (default 20)")
            ->check(PositiveSeconds());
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
            std::cerr << "sinkhole: " << sinkhole::TerminalText(e.what()) << " (see sinkhole --help)\n";
            return kExitBadInput;
        }
        return std::nullopt;
    }
};

int BadInput(const std::string& problem) {
    std::cerr << "sinkhole: " << sinkhole::TerminalText(problem) << '\n';
    return kExitBadInput;
}

std::filesystem::path LevelsOr(const std::string& given) {
    return given.empty() ? DefaultLevelsDir() : std::filesystem::path(given);
}

int Bench(CommandLine& c) {
    if (!(c.benchOptions.seconds > 0) || !std::isfinite(c.benchOptions.seconds))
        return BadInput("bench --seconds: expected a finite positive number of seconds");
    c.benchOptions.contentRoot = LevelsOr(c.benchLevels);
    if (!c.levelsTable) return BenchCommand(c.benchOptions, std::cout, std::cerr);
    // A level's panel comes within two minutes of game time; the limit leaves it room.
    const std::vector<LevelRow> rows = MeasureLevels(
        c.benchOptions.contentRoot, std::max(c.benchOptions.seconds, 150.0), c.roughSeeds, std::cerr);
    PrintLevelTable(rows, std::cout);
    return rows.empty() ? kExitBadInput : kExitOk;
}

#ifndef SINKHOLE_HEADLESS_ONLY
int Map(CommandLine& c) {
    const auto size = ParseSize(c.mapSize);
    if (!size) return BadInput("--size: expected WxH with positive whole numbers, got '" + c.mapSize + "'");
    c.mapOptions.width = size->first;
    c.mapOptions.height = size->second;
    c.mapOptions.contentRoot = LevelsOr(c.mapLevels);
    return MapCommand(c.mapOptions, c.mapOut, std::cerr);
}

/// Game seconds after which a headless `play` without `--seconds` stops even if no panel showed (as
/// `run` does by default).
constexpr double kHeadlessPlayLimitSeconds = 300;

// A window, or without a display (or without OpenGL 3.3) the headless autopilot run.
int Play(const RawRunOptions& raw) {
    auto o = Convert(raw, "play");
    if (!o) return BadInput(o.error());
    if (int code = PlayInWindow(*o, std::cout, std::cerr); code != kNoWindow) return code;
    if (o->replay) { // a replay brings its own input: played headless, to its end
        std::cout << "sinkhole: no display; playing the replay headless\n";
        return RunHeadless(*o, std::cout, std::cerr, /*printResults=*/true);
    }
    if (!o->autopilot) o->autopilot = "collect";
    if (std::isfinite(o->seconds)) {
        std::cout << "sinkhole: no display; playing headless with the autopilot for "
                  << sinkhole::FloatToText(static_cast<float>(o->seconds)) << " s of game time\n";
    } else {
        // A window plays until it is closed; headless, the first result panel ends the game.
        std::cout << "sinkhole: no display; playing headless with the autopilot until the result panel\n";
        o->seconds = kHeadlessPlayLimitSeconds;
        if (o->until.empty()) o->until.push_back({UntilCondition::Kind::Result});
    }
    return RunHeadless(*o, std::cout, std::cerr, /*printResults=*/true);
}
#endif

int Dispatch(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "store") return StoreCommand(argc, argv);
    // Bare --autopilot collects; the option parser reads --autopilot= the same way, yet it names no mode.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--autopilot=")
            return BadInput("--autopilot: expected collect, avoid or rough after '=', got nothing");

    // What the program prints quotes content, replays and arguments: nothing in them reaches the
    // terminal as a control. (The store tool above prints stored strings as they are.)
    const sinkhole::TerminalStreams terminal;
    CommandLine c;
    if (std::optional<int> done = c.Parse(argc, argv)) return *done;
    if (*c.check) return CheckCommand(LevelsOr(c.checkLevels), c.checkFiles, std::cout, std::cerr);
    if (*c.bench) return Bench(c);
    if (*c.settle) {
        c.settleOptions.contentRoot = LevelsOr(c.settleLevels);
        return SettleCommand(c.settleOptions, std::cout, std::cerr);
    }
    if (*c.run) {
        auto o = Convert(c.runRaw, "run");
        return o ? RunHeadless(*o, std::cout, std::cerr) : BadInput(o.error());
    }
#ifdef SINKHOLE_HEADLESS_ONLY
    return kExitBadInput; // a command is required, so the parser has said which are known
#else
    if (*c.map) return Map(c);
    if (*c.shot) {
        auto o = Convert(c.shotRaw, "shot");
        return o ? TakeShot(*o, c.shotOut, std::cerr) : BadInput(o.error());
    }
    return Play(c.playRaw);
#endif
}

} // namespace

// What goes to standard output (a table redirected to a file, the level results) is output too: when
// it could not be written the command did not do what it was asked.
int main(int argc, char** argv) {
    const int status = Dispatch(argc, argv);
    std::cout.flush();
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good()) return status;
    std::cerr << "sinkhole: standard output: " << std::strerror(errno) << '\n';
    return status == kExitOk ? kExitWriteFailed : status;
}
