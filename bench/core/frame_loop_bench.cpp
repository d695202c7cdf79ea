// The cost of the frame loop itself: N objects whose component has an update callback.
#include <benchmark/benchmark.h>

#include "platform/core/world.h"

namespace {
using namespace sinkhole;

struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += world().time.deltaTime; }
};

void BM_EmptyFrameLoop(benchmark::State& state) {
    World world;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) world.CreateObject("Spinner").AddComponent<Spinner>();
    world.HeadlessFrame(); // starts run here, not in the measured frames
    for (auto _ : state) world.HeadlessFrame();
    state.counters["ns_per_object_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate |
                                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyFrameLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
