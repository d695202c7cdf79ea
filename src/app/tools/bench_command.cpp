#include "app/tools/bench_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/bot/autopilot.h"
#include "app/run/level_play.h"
#include "app/run/runner.h"
#include "app/run/session.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace sinkhole::app {
namespace {

using Clock = std::chrono::steady_clock;

/// The stages the table gives a share of (the autopilot is timed apart; the rest is what is left).
constexpr uint32_t kTimedStages =
    World::StageBit(Stage::Physics) | World::StageBit(Stage::Tweens) | World::StageBit(Stage::Animation);

double SecondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += world().time.deltaTime; }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Nanoseconds per object per frame of a frame loop that only updates `objects` components.
double FrameLoopCost(int objects) {
    World world;
    for (int i = 0; i < objects; ++i)
        world.CreateObject("Spinner").AddComponent<Spinner>();
    world.HeadlessFrame();
    std::vector<double> samples;
    for (int run = 0; run < 7; ++run) {
        const auto t0 = Clock::now();
        for (int f = 0; f < 100; ++f)
            world.HeadlessFrame();
        samples.push_back(SecondsSince(t0) * 1e9 / (100.0 * objects));
    }
    return Median(samples);
}

// The autopilot, timed: its share of a run is the time spent in its Poll.
class TimedSource : public InputSource {
public:
    explicit TimedSource(std::shared_ptr<InputSource> inner) : inner_(std::move(inner)) {}
    void Poll(Input& input, double now) override {
        const auto t0 = Clock::now();
        inner_->Poll(input, now);
        seconds += SecondsSince(t0);
    }
    double seconds = 0;

private:
    std::shared_ptr<InputSource> inner_;
};

/// One level played headless by the collecting autopilot, from its load to its result panel or to
/// the time limit.
struct LevelRound {
    bool ended = false; ///< a result panel was shown
    double gameSeconds = 0;
    double wallSeconds = 0;
    double physics = 0, tweens = 0, animation = 0, autopilot = 0; ///< wall seconds
    double firstSecondsWall = 0; ///< wall seconds of the first 2 s of game time
};

Result<LevelRound> PlayRound(const SessionConfig& config, int index, double limit) {
    std::shared_ptr<TimedSource> pilot;
    const LevelPlayer timedPilot = [&pilot](World& w) {
        pilot = std::make_shared<TimedSource>(std::make_shared<Autopilot>(w, "collect"));
        return pilot;
    };
    const Result<LevelPlayed> played = PlayLevel({.contentRoot = config.contentRoot,
                                                  .dataDir = config.dataDir,
                                                  .index = index,
                                                  .seconds = limit,
                                                  .player = timedPilot,
                                                  .profiledStages = kTimedStages});
    if (!played) return Fail(played.error());
    LevelRound r;
    r.ended = played->ended;
    r.wallSeconds = played->wallSeconds;
    r.gameSeconds = played->gameSeconds;
    r.firstSecondsWall = played->firstSecondsWall;
    r.physics = played->stageSeconds[static_cast<size_t>(Stage::Physics)];
    r.tweens = played->stageSeconds[static_cast<size_t>(Stage::Tweens)];
    r.animation = played->stageSeconds[static_cast<size_t>(Stage::Animation)];
    r.autopilot = pilot->seconds;
    return r;
}

// Fails with the first level that does not load: figures of part of the content measure nothing.
Result<Done> LevelTable(const SessionConfig& config, int count, const BenchOptions& options,
                        std::ostream& out) {
    std::vector<std::vector<LevelRound>> rounds(count);
    // Rounds interleave the levels, so that a slow spell of the machine spreads over all of them.
    for (int round = 0; round < options.rounds; ++round)
        for (int index = 1; index < count; ++index) {
            Result<LevelRound> r = PlayRound(config, index, options.seconds);
            if (!r) return Fail(r.error());
            rounds[index].push_back(*r);
        }
    char line[200];
    std::snprintf(
        line, sizeof line,
        "levels, headless with the collecting autopilot, from the load to the result panel or %.0f s "
        "of game time (median of %d rounds)\n",
        options.seconds, options.rounds);
    out << line;
    out << "  index  ends at   game s  x real time (min-max)   first 2 s  physics  tweens  animation  "
           "autopilot"
           "   rest\n";
    for (int index = 1; index < count; ++index) {
        const auto& rs = rounds[index];
        if (rs.empty()) continue;
        std::vector<double> speed, first;
        for (const LevelRound& r : rs) {
            speed.push_back(r.gameSeconds / std::max(1e-9, r.wallSeconds));
            first.push_back(std::min(2.0, r.gameSeconds) / std::max(1e-9, r.firstSecondsWall));
        }
        // The shares are those of the round with the median speed.
        const double mid = Median(speed);
        const LevelRound& m =
            rs[static_cast<size_t>(std::find(speed.begin(), speed.end(), mid) - speed.begin())];
        const auto share = [&](double s) { return 100.0 * s / std::max(1e-9, m.wallSeconds); };
        const double rest =
            100.0 - share(m.physics) - share(m.tweens) - share(m.animation) - share(m.autopilot);
        std::snprintf(
            line, sizeof line,
            "  %5d  %-8s  %6.1f  %8.0f (%4.0f-%4.0f)  %8.0f x  %6.1f%%  %5.1f%%  %8.1f%%  %8.1f%%  %5.1f%%\n",
            index, m.ended ? "panel" : "limit", m.gameSeconds, mid,
            *std::min_element(speed.begin(), speed.end()), *std::max_element(speed.begin(), speed.end()),
            Median(first), share(m.physics), share(m.tweens), share(m.animation), share(m.autopilot), rest);
        out << line;
    }
    out << "  (x real time: game seconds per wall second; first 2 s: the same for the level's first two "
           "seconds, the load included)\n";
    return Done{};
}

// Milliseconds of a session's start (which opens the content and compiles the build list's scenes),
// of LoadNow's first load of each level in that session, then of a reload of it.
void LoadTable(const SessionConfig& config, int count, std::ostream& out) {
    out << "loading (median of 9, milliseconds)\n  index  session start  first load  reload\n";
    char line[120];
    for (int index = 1; index < count; ++index) {
        std::vector<double> start, first, again;
        for (int i = 0; i < 9; ++i) {
            std::filesystem::remove_all(config.dataDir);
            auto t0 = Clock::now();
            const Result<std::unique_ptr<Session>> session = Session::Open(config);
            start.push_back(SecondsSince(t0) * 1e3);
            t0 = Clock::now();
            if (!session || !(*session)->Begin(index)) return;
            first.push_back(SecondsSince(t0) * 1e3);
            World& world = (*session)->world();
            world.HeadlessFrame();
            t0 = Clock::now();
            static_cast<void>(world.LoadNow(index)); // loaded once just now, so it loads again
            again.push_back(SecondsSince(t0) * 1e3);
        }
        std::snprintf(line, sizeof line, "  %5d  %13.2f  %10.2f  %6.2f\n", index, Median(start),
                      Median(first), Median(again));
        out << line;
    }
}

// Resident memory in kilobytes: now (VmRSS) and the peak so far (VmHWM).
std::pair<long, long> Resident() {
    std::ifstream status("/proc/self/status");
    long rss = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::stol(line.substr(6));
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
    }
    return {rss, peak};
}

// 200 loads in one session, each level in turn and a few frames of each.
void MemoryTable(const SessionConfig& config, int count, std::ostream& out) {
    std::filesystem::remove_all(config.dataDir);
    const Result<std::unique_ptr<Session>> session = Session::Open(config);
    if (!session || !(*session)->Begin(1)) return;
    World& w = (*session)->world();
    for (int f = 0; f < 10; ++f)
        w.HeadlessFrame();
    const long start = Resident().first;
    long peak = start;
    std::vector<long> samples;
    for (int load = 0; load < 200; ++load) {
        static_cast<void>(w.LoadNow(1 + load % (count - 1))); // every level loaded in the runs before
        for (int f = 0; f < 10; ++f)
            w.HeadlessFrame();
        peak = std::max(peak, Resident().first);
        if (load % 50 == 49) samples.push_back(Resident().first);
    }
    char line[200];
    std::snprintf(line, sizeof line,
                  "memory over 200 loads: resident %ld KB after the first load, peak %ld KB, end %ld KB "
                  "(after 50/100/150/200: %ld %ld %ld %ld KB)\n",
                  start, peak, Resident().first, samples[0], samples[1], samples[2], samples[3]);
    out << line;
}

} // namespace

int BenchCommand(const BenchOptions& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("sinkhole-bench-" + std::to_string(::getpid()));
    SessionConfig config{dataDir, options.contentRoot, 540, 960, 1, true};
    int count = 0;
    {
        const Result<std::unique_ptr<Session>> probe = Session::Open(config);
        if (!probe) {
            err << "sinkhole bench: " << probe.error() << '\n';
            std::filesystem::remove_all(dataDir);
            return kExitBadInput;
        }
        count = (*probe)->content()->sceneCount();
    }
    char line[160];
    out << "frame loop\n";
    for (int n : {1000, 10000}) {
        std::snprintf(line, sizeof line,
                      "  %6d objects with an update: %6.2f ns per object per frame (median of 7)\n", n,
                      FrameLoopCost(n));
        out << line;
    }

    int status = kExitOk;
    if (count > 1) {
        if (const Result<Done> measured = LevelTable(config, count, options, out); !measured) {
            err << "sinkhole bench: " << measured.error() << '\n';
            status = kExitBadInput;
        } else {
            LoadTable(config, count, out);
            MemoryTable(config, count, out);
        }
    }
    std::filesystem::remove_all(dataDir);
    return status;
}

} // namespace sinkhole::app
