// The game's typical physics scene stepped by raw Bullet and through our layer, with distant sleepers
// parked (the default) and without, side by side: per-step medians for N = 300, 1000, 3000 and 8000 bodies
// (in two lanes), asleep and awake, and the ratios to raw; and both stepped in turn in one run (Paired).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "platform/core/world.h"
#include "platform/physics/raw_scene.h"
#include "platform/physics/scenario.h"

namespace {

using namespace sinkhole;
using namespace sinkhole::physics;

constexpr float kStep = 0.02f;
constexpr int kWarmup = 150; // 3 s: bodies settle and, where allowed, fall asleep
constexpr int kMeasured = 200;

ScenarioLayout LayoutOf(const benchmark::State& state) {
    ScenarioLayout layout;
    layout.bodies = static_cast<int>(state.range(0));
    layout.awake = state.range(1) != 0;
    return layout;
}

void Raw(benchmark::State& state) {
    const ScenarioLayout layout = LayoutOf(state);
    RawScenario raw(layout);
    int step = 0;
    for (; step < kWarmup; ++step)
        raw.Step(step * kStep);
    for (auto _ : state)
        raw.Step(step++ * kStep);
    state.counters["active"] = raw.activeBodies();
    state.counters["touching"] = raw.touching();
}

void Ours(benchmark::State& state, bool park) {
    const ScenarioLayout layout = LayoutOf(state);
    World world;
    PhysicsSettings settings;
    settings.allowSleeping = !layout.awake;
    settings.parkDistantSleepers = park;
    Physics& physics = InstallPhysics(world, settings);
    Scenario scene = BuildScenario(world, layout);
    int step = 0;
    const auto advance = [&] {
        scene.MoveHole(step++ * kStep);
        physics.Step(kStep);
    };
    for (int i = 0; i < kWarmup; ++i)
        advance();
    for (auto _ : state)
        advance();
    state.counters["active"] = physics.stats().activeBodies;
    state.counters["touching"] = physics.stats().triggerContacts;
    state.counters["parked"] = physics.stats().parkedBodies;
}

// Both scenes in one process, a step of each in turn (the one that goes first alternating), each step
// timed on its own: the machine's load drifts alike for both, which separate runs of the two cannot
// promise on a shared machine. `ours/raw` is the ratio of the summed step times.
void Paired(benchmark::State& state) {
    const ScenarioLayout layout = LayoutOf(state);
    RawScenario raw(layout);
    World world;
    PhysicsSettings settings;
    settings.allowSleeping = !layout.awake;
    Physics& physics = InstallPhysics(world, settings);
    Scenario scene = BuildScenario(world, layout);
    int step = 0;
    const auto stepRaw = [&] { raw.Step(step * kStep); };
    const auto stepOurs = [&] {
        scene.MoveHole(step * kStep);
        physics.Step(kStep);
    };
    for (; step < kWarmup; ++step) {
        stepRaw();
        stepOurs();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration rawTime{}, oursTime{};
    const auto timed = [](const auto& run, Clock::duration& sum) {
        const auto start = Clock::now();
        run();
        sum += Clock::now() - start;
    };
    for (auto _ : state) {
        if (step % 2 == 0) {
            timed(stepRaw, rawTime);
            timed(stepOurs, oursTime);
        } else {
            timed(stepOurs, oursTime);
            timed(stepRaw, rawTime);
        }
        ++step;
    }
    state.counters["ours/raw"] =
        std::chrono::duration<double>(oursTime).count() / std::chrono::duration<double>(rawTime).count();
}

void Configure(benchmark::internal::Benchmark* b) {
    for (int awake : {0, 1})
        for (int n : {300, 1000, 3000, 8000})
            b->Args({n, awake});
    b->ArgNames({"N", "awake"})->Iterations(kMeasured)->Repetitions(5)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(Raw)->Apply(Configure);
BENCHMARK_CAPTURE(Ours, parked, true)->Apply(Configure);
BENCHMARK_CAPTURE(Ours, unparked, false)->Apply(Configure);
BENCHMARK(Paired)->Apply(Configure);

// Keeps the medians and prints them with ours / raw once every run is in.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.aggregate_name != "median") continue;
            const std::string name = r.benchmark_name();
            const std::string kind = name.substr(0, name.find("/N:"));
            const std::string key = name.substr(name.find("/N:"));
            medians_[kind][key] = r.GetAdjustedRealTime();
        }
    }
    void PrintRatios() {
        std::printf("\nper-step medians (us), %d steps x 5 runs each after %d warm-up steps\n", kMeasured,
                    kWarmup);
        std::printf("%-22s %9s %9s %9s %9s %9s\n", "scene", "raw", "parked", "unparked", "parked/",
                    "unparked/");
        std::printf("%-22s %9s %9s %9s %9s %9s\n", "", "", "", "", "raw", "raw");
        const auto& raw = medians_["Raw"];
        const auto& parked = medians_["Ours/parked"];
        const auto& unparked = medians_["Ours/unparked"];
        for (const auto& [key, r] : raw) {
            const auto p = parked.find(key), u = unparked.find(key);
            if (p == parked.end() || u == unparked.end()) continue;
            const std::string scene = key.substr(0, key.find("/iterations"));
            std::printf("%-22s %9.1f %9.1f %9.1f %9.3f %9.3f\n", scene.c_str(), r, p->second, u->second,
                        p->second / r, u->second / r);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> medians_; ///< kind -> scene -> median
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
