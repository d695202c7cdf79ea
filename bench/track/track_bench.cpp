// Track benchmarks: the per-frame cost of followers on a long track, and the track queries behind it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/world.h"
#include "platform/track/track.h"
#include "platform/track/track_scenes.h"

using namespace sinkhole;

namespace {
// A 400-point road of about 4 km, the scale of the longest levels and then some.
constexpr int kTrackPoints = 400;

// 20 followers spread along the road, as many as a level moves at once (runner, camera rigs, props).
static void BM_TwentyFollowersFrame(benchmark::State& state) {
    World world;
    Track& track = test::MakeTrack(world, test::SerpentinePoints(kTrackPoints));
    std::vector<TrackFollower*> followers;
    for (int i = 0; i < 20; ++i) {
        TrackFollower& f = test::MakeFollower(world, track, 12);
        f.distance = track.length() * static_cast<float>(i) / 20.0f;
        f.motionOffset = {static_cast<float>(i % 5) - 2, 0};
        followers.push_back(&f);
    }
    world.HeadlessFrame();
    for (auto _ : state) {
        world.HeadlessFrame();
        for (TrackFollower* f : followers)
            if (f->atEnd()) f->distance = 0;
    }
    state.counters["track_m"] = track.length();
}
BENCHMARK(BM_TwentyFollowersFrame)->Unit(benchmark::kMicrosecond);

// An empty frame of the same world size: what the frame loop costs without followers.
static void BM_EmptyFrameBaseline(benchmark::State& state) {
    World world;
    test::MakeTrack(world, test::SerpentinePoints(kTrackPoints));
    for (int i = 0; i < 20; ++i)
        world.CreateObject("Idle");
    world.HeadlessFrame();
    for (auto _ : state)
        world.HeadlessFrame();
}
BENCHMARK(BM_EmptyFrameBaseline)->Unit(benchmark::kMicrosecond);

static void BM_TrackSample(benchmark::State& state) {
    World world;
    Track& track = test::MakeTrack(world, test::SerpentinePoints(kTrackPoints));
    const float len = track.length();
    float d = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.Sample(d));
        d += 7.3f;
        if (d > len) d -= len;
    }
}
BENCHMARK(BM_TrackSample);

// Rebuilding the curve and its arc-length table, as when the points change.
static void BM_TrackRebuild(benchmark::State& state) {
    World world;
    Track& track = test::MakeTrack(world, test::SerpentinePoints(kTrackPoints));
    for (auto _ : state) {
        track.points[0].y += 1e-3f;
        track.MarkChanged();
        benchmark::DoNotOptimize(track.length());
    }
}
BENCHMARK(BM_TrackRebuild)->Unit(benchmark::kMicrosecond);

static void BM_TrackNearestDistance(benchmark::State& state) {
    World world;
    Track& track = test::MakeTrack(world, test::SerpentinePoints(kTrackPoints));
    const Vec3 p = track.Evaluate(track.length() * 0.37f) + Vec3(1, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(track.NearestDistance(p));
}
BENCHMARK(BM_TrackNearestDistance)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
