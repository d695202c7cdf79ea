/*
 * Times the engine headless and prints the results as text tables. It first measures bare frames
 * over worlds of 1000 and 10000 trivial objects, then plays the scenes with two autopilot modes,
 * one row per run that begins. A short-lived session supplies the scene count or ends the command
 * with 2. Each run builds a new session over one scratch directory.
 */
#include "app/bench_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <vector>
#include <unistd.h>

#include "app/autopilot.h"
#include "app/session.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"

namespace sinkhole::app {
namespace {

struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += world().time.deltaTime; }
};

// Takes its own copy to sort. An even count gives the upper middle value, so 1, 2, 3, 4 yields 3;
// an empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Nanoseconds per object per frame of a frame loop that only updates `objects` components.
double FrameLoopCost(int objects) {
    World world;
    for (int i = 0; i < objects; ++i) world.CreateObject("Spinner").AddComponent<Spinner>();
    // One untimed frame keeps first-frame work out of the samples.
    world.HeadlessFrame();
    std::vector<double> samples;
    for (int run = 0; run < 7; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < 100; ++f) world.HeadlessFrame();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // A run of 0.002 s with 10000 objects gives 0.002 * 1e9 / (100 * 10000) = 2 ns.
        samples.push_back(s * 1e9 / (100.0 * objects));
    }
    return Median(samples);
}

} // namespace

int BenchCommand(const BenchOptions& options, std::ostream& out, std::ostream& err) {
    char line[160];
    out << "frame loop\n";
    for (int n : {1000, 10000}) {
        std::snprintf(line, sizeof line, "  %6d objects with an update: %6.2f ns per object per frame (median of 7)\n",
                      n, FrameLoopCost(n));
        out << line;
    }

    // The process id keeps benches running at the same time out of each other's data.
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("sinkhole-bench-" + std::to_string(::getpid()));
    SessionConfig config{dataDir, options.levels, 540, 960, 1, true};
    int count = 0;
    {
        Session probe(config);
        if (probe.error()) {
            err << "sinkhole bench: " << *probe.error() << '\n';
            return 2;
        }
        count = probe.content()->sceneCount();
    }
    out << "levels, headless with each autopilot (" << options.seconds << " s of game time each)\n";
    out << "  index  autopilot  frames   wall ms  wall s per game minute  physics  tweens  animation\n";
    // Index 0 is skipped: a count of 5 plays scenes 1 to 4.
    for (int index = 1; index < count; ++index) {
        for (const char* mode : {"collect", "avoid"}) {
            // Emptied before the session opens, so nothing saved by the previous run carries over.
            std::filesystem::remove_all(dataDir);
            Session session(config);
            World& w = session.world();
            w.Get<Input>().AddSource(std::make_shared<Autopilot>(w, mode));
            if (!session.Begin(index)) {
                err << "sinkhole bench: " << *session.error() << '\n';
                continue;
            }
            w.profiling = true;
            // The clock starts after loading, so the row covers frames only.
            const auto t0 = std::chrono::steady_clock::now();
            while (w.time.unscaledTime < options.seconds && !w.loadError()) w.HeadlessFrame();
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            auto share = [&](Stage s) { return 100.0 * w.stageSeconds[static_cast<int>(s)] / std::max(1e-9, wall); };
            // The per-minute figure divides by the game time reached, so a run cut short by a load
            // error still scales: 0.6 s of wall time over 30 s gives 1.2.
            std::snprintf(line, sizeof line, "  %5d  %-9s  %6lld  %8.1f  %22.4f  %6.1f%%  %5.1f%%  %8.1f%%\n", index,
                          mode, static_cast<long long>(w.time.frameCount), wall * 1000.0,
                          wall * 60.0 / std::max(1e-9, w.time.unscaledTime), share(Stage::Physics),
                          share(Stage::Tweens), share(Stage::Animation));
            out << line;
        }
    }
    std::filesystem::remove_all(dataDir);
    return 0;
}

} // namespace sinkhole::app
