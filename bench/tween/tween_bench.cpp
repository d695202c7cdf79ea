// The cost of the tween update: 10,000 running tweens advanced once per frame.
// Reported as nanoseconds per tween per update ("ns_per_tween").
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"

namespace sinkhole {
namespace {

constexpr int kTweens = 10000;

// Runs updates of the tween module alone (no other frame stages), one headless frame of time each.
void MeasureUpdates(benchmark::State& state, World& world, Tweens& tweens) {
    world.time.deltaTime = world.time.unscaledDeltaTime = world.time.HeadlessFrameTime();
    tweens.Update(); // every tween starts (reads its start value) outside the measured loop
    for (auto _ : state)
        tweens.Update();
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["tweens"] = tweens.ActiveCount();
}

// Float tweens through a getter and a setter on plain memory: the engine's own overhead.
void BM_FloatTweens(benchmark::State& state) {
    World world;
    Tweens& tweens = InstallTweens(world);
    std::vector<float> values(kTweens, 0.0f);
    for (float& v : values)
        tweens.To<float>([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.6f)
            .SetLoops(-1, LoopType::Yoyo);
    MeasureUpdates(state, world, tweens);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_FloatTweens)->Unit(benchmark::kMicrosecond);

// Local position tweens on 10,000 scene objects, bound to them: what game code runs.
void BM_TransformTweens(benchmark::State& state) {
    World world;
    Tweens& tweens = InstallTweens(world);
    for (int i = 0; i < kTweens; ++i) {
        GameObject& o = world.CreateObject("item");
        TweenLocalPosition(tweens, o.transform(), Vec3(0, 1, 5), 0.6f).SetLoops(-1, LoopType::Yoyo);
    }
    MeasureUpdates(state, world, tweens);
}
BENCHMARK(BM_TransformTweens)->Unit(benchmark::kMicrosecond);

// Punches (a path of segments) on 10,000 objects.
void BM_PunchTweens(benchmark::State& state) {
    World world;
    Tweens& tweens = InstallTweens(world);
    for (int i = 0; i < kTweens; ++i) {
        GameObject& o = world.CreateObject("hole");
        PunchScale(tweens, o.transform(), Vec3(0.25f, 0, 0.25f), 1, 10, 1).SetLoops(-1);
    }
    MeasureUpdates(state, world, tweens);
}
BENCHMARK(BM_PunchTweens)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace sinkhole

BENCHMARK_MAIN();
