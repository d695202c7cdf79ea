// Bodies placed at rest fall asleep on their first steps at rest instead of after Bullet's sleep
// delay (`PhysicsSettings::sleepAtRestFromStart`, on in the game). Every level of the given level
// folders, played in-process by the collecting and the avoiding autopilot with the setting on and off,
// is compared report for report (its wall time aside) and event for event. Items that start at their
// settled poses sleep from the start either way, so on the shipped levels the setting acts only on
// what is not settled. Prints each run's wall time on and off, the bodies awake in its first seconds,
// and every difference; exits 1 on any.
//
//   bench_settled_start [--seconds S] LEVELS...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/run/runner.h"
#include "platform/physics/physics.h"

namespace {

using namespace sinkhole;
namespace fs = std::filesystem;

struct Played {
    std::string report;
    std::vector<std::string> events;
    double wallSeconds = 0;
    double firstTwoSeconds = 0; ///< wall time of the first two seconds of game time
    int awake[3] = {0, 0, 0};   ///< bodies awake after 0.5, 1 and 1.5 s of game time
    bool ok = false;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Played PlayLevel(const fs::path& levels, int scene, const std::string& autopilot, bool settled,
                 double seconds, const fs::path& tmp) {
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    app::RunOptions options;
    options.dataDir = tmp / "data";
    options.contentRoot = levels;
    options.scene = scene;
    options.autopilot = autopilot;
    options.seconds = seconds;
    options.secondsGiven = true;
    options.until = {{app::UntilCondition::Kind::Result}};
    options.events = tmp / "events.jsonl";
    options.report = tmp / "report.json";
    options.strict = true;
    Played out;
    auto started = app::Run::Start(options, std::cerr);
    if (!started) return out;
    std::unique_ptr<app::Run> run = std::move(*started);
    // The level is loaded but no physics step has run: every body of it is still to be added.
    run->world().Get<Physics>().SetSleepAtRestFromStart(settled);
    const auto begin = std::chrono::steady_clock::now();
    bool timedStart = false;
    int marks = 0;
    while (run->Step()) {
        if (marks < 3 && run->world().time.time >= 0.5 * (marks + 1))
            out.awake[marks++] = run->world().Get<Physics>().stats().activeBodies;
        if (!timedStart && run->world().time.time >= 2) {
            timedStart = true;
            out.firstTwoSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        }
    }
    out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const int exitCode = run->Finish(std::cerr);
    run.reset();
    nlohmann::json report = nlohmann::json::parse(ReadFile(tmp / "report.json"));
    report.erase("wall_seconds");
    out.report = report.dump(1);
    std::istringstream in(ReadFile(tmp / "events.jsonl"));
    for (std::string line; std::getline(in, line);)
        out.events.push_back(line);
    out.ok = exitCode != app::kExitFaults && exitCode != app::kExitBadInput;
    return out;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    std::vector<fs::path> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else
            folders.emplace_back(arg);
    }
    if (folders.empty()) {
        std::fprintf(stderr, "usage: bench_settled_start [--seconds S] LEVELS...\n");
        return 2;
    }
    const fs::path tmp = fs::temp_directory_path() / ("sinkhole-settled-" + std::to_string(::getpid()));
    int differing = 0;
    for (const fs::path& levels : folders) {
        std::ifstream build(levels / "build.json");
        const int scenes = static_cast<int>(nlohmann::json::parse(build)["scenes"].size());
        for (int scene = 1; scene < scenes; ++scene) { // index 0 is the boot scene
            for (const char* mode : {"collect", "avoid"}) {
                const Played on = PlayLevel(levels, scene, mode, true, seconds, tmp);
                const Played off = PlayLevel(levels, scene, mode, false, seconds, tmp);
                // Lines that differ, and one for each line that only one side has; the first shown.
                size_t differ = std::max(on.events.size(), off.events.size()) -
                                std::min(on.events.size(), off.events.size());
                std::string first;
                for (size_t i = 0; i < std::min(on.events.size(), off.events.size()); ++i)
                    if (on.events[i] != off.events[i]) {
                        if (first.empty())
                            first = "  on:  " + on.events[i] + "\n  off: " + off.events[i] + "\n";
                        ++differ;
                    }
                const bool same = on.ok && off.ok && on.report == off.report && differ == 0;
                differing += !same;
                std::printf(
                    "%s scene %d %s: %s, %zu events (%zu differ), wall on %.3f s off %.3f s, first 2 s on "
                    "%.3f s off %.3f s\n",
                    levels.string().c_str(), scene, mode, same ? "same" : "DIFFERENT", on.events.size(),
                    differ, on.wallSeconds, off.wallSeconds, on.firstTwoSeconds, off.firstTwoSeconds);
                std::printf("  awake after 0.5, 1, 1.5 s: on %d %d %d, off %d %d %d\n", on.awake[0],
                            on.awake[1], on.awake[2], off.awake[0], off.awake[1], off.awake[2]);
                if (on.report != off.report) std::printf("  the reports differ\n");
                std::fputs(first.c_str(), stdout);
                std::fflush(stdout);
            }
        }
    }
    fs::remove_all(tmp);
    std::printf("%s\n", differing ? "DIFFERENT" : "all the same");
    return differing ? 1 : 0;
}
