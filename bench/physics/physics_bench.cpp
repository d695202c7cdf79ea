// The game's typical physics scene stepped by raw Bullet and through our layer, side by side:
// per-step medians for N = 300, 1000, 3000 bodies, asleep and awake, and the ratio ours / raw.
#include <benchmark/benchmark.h>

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

void Ours(benchmark::State& state) {
    const ScenarioLayout layout = LayoutOf(state);
    World world;
    PhysicsSettings settings;
    settings.allowSleeping = !layout.awake;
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
}

void Configure(benchmark::internal::Benchmark* b) {
    for (int awake : {0, 1})
        for (int n : {300, 1000, 3000})
            b->Args({n, awake});
    b->ArgNames({"N", "awake"})->Iterations(kMeasured)->Repetitions(5)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(Raw)->Apply(Configure);
BENCHMARK(Ours)->Apply(Configure);

// Keeps the medians and prints ours / raw once every run is in.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.aggregate_name != "median") continue;
            const std::string name = r.benchmark_name();
            const bool ours = name.rfind("Ours", 0) == 0;
            const std::string key = name.substr(name.find('/'));
            (ours ? ours_ : raw_)[key] = r.GetAdjustedRealTime();
        }
    }
    void PrintRatios() const {
        std::printf("\nper-step medians (us), %d steps x 5 runs each after %d warm-up steps\n", kMeasured,
                    kWarmup);
        std::printf("%-40s %10s %10s %8s\n", "scene", "raw", "ours", "ours/raw");
        for (const auto& [key, raw] : raw_) {
            auto it = ours_.find(key);
            if (it == ours_.end()) continue;
            std::printf("%-40s %10.1f %10.1f %8.3f\n", key.c_str(), raw, it->second, it->second / raw);
        }
    }

private:
    std::map<std::string, double> raw_, ours_;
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
