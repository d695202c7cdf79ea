// Frame building and submission for growing numbers of items, and the test scene's frame rate, on
// whatever OpenGL the machine has (Mesa's software renderer where there is no GPU). Needs no display:
// SDL's offscreen driver provides the context.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "app/run/runner.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/render/frame.h"
#include "platform/render/gl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/mesh_library.h"
#include "platform/render/renderer.h"
#include "source_paths.h"

using namespace sinkhole;
using namespace sinkhole::render;

namespace {

constexpr int kW = 540, kH = 960;

// A street of `items` pickups of three kinds on a ground with a hole, seen by a runner's camera.
void BuildStreet(World& w, int items) {
    // Returns the object so that the caller can go on with it, as the ground does to set its tag.
    // The slot name comes from the kind alone, so the ground and the box items share "boxColour"
    // with different colours.
    auto mesh = [&](const char* name, const char* kind, Vec3 at, Vec3 scale, Color c) -> GameObject& {
        GameObject& o = w.CreateObject(name);
        o.transform().SetLocalPosition(at);
        o.transform().SetLocalScale(scale);
        // The mesh and its material slots are filled in before EndConstruction, so construction
        // never ends on a half-described renderer.
        w.BeginConstruction();
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = kind;
        r.materialSlots = {{std::string(kind) + "Colour", c}};
        w.EndConstruction();
        return o;
    };
    GameObject& cam = w.CreateObject("Camera");
    cam.transform().SetLocalPosition({0, 11, -7});
    cam.transform().SetLocalEulerAngles({50, 0, 0});
    cam.AddComponent<Camera>();
    mesh("Ground", "box", {0, -0.5f, 100}, {14, 1, 240}, {0.8f, 0.82f, 0.86f, 1}).SetTag("Ground");
    GameObject& hole = w.CreateObject("Hole");
    hole.transform().SetLocalPosition({0, 0.01f, 6});
    hole.AddComponent<HoleOpening>().radius = 1.6f;
    // Both tables are indexed by i % 3, so their entries must stay paired: every sphere is the
    // blue one.
    static const char* kinds[] = {"box", "sphere", "coin"};
    static const Color colours[] = {{0.7f, 0.4f, 0.1f, 1}, {0.2f, 0.5f, 1, 1}, {1, 0.8f, 0.1f, 1}};
    const int columns = 20;
    for (int i = 0; i < items; ++i) {
        // Rows of 20 across the road, 0.6 apart. Item 25 is column 5 of row 1: x = 5 * 0.6 - 6 =
        // -3, z = 3 + 0.6 = 3.6. With 10000 items the last row, 499, lies at z = 302.4.
        const Vec3 at(static_cast<float>(i % columns) * 0.6f - 6, 0.3f,
                      3 + static_cast<float>(i / columns) * 0.6f);
        mesh("Item", kinds[i % 3], at, Vec3(0.45f), colours[i % 3]);
    }
}

// Opens window, renderer and framebuffer in that order and stops at the first failure with its
// message in `error`. The target is made last, so a non-null `target` means all three exist, which
// is the one test the benchmarks make. Members are destroyed in reverse, so the window goes last,
// after what was created on its context.
struct Gl {
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<OffscreenTarget> target;
    std::string error;
    Gl() {
        WindowOptions o;
        o.visible = false;
        o.allowOffscreenDriver = true;
        RenderSettings s;
        // Only the variable's presence counts here, not its value. BENCH_SHADOWS is read
        // afterwards and overrides it; a value there other than "map" or "blobs" turns shadows
        // off.
        if (std::getenv("BENCH_NO_SHADOWS")) s.shadows = ShadowKind::None;
        if (const char* kind = std::getenv("BENCH_SHADOWS"))
            s.shadows = std::string_view(kind) == "map"     ? ShadowKind::Map
                        : std::string_view(kind) == "blobs" ? ShadowKind::Blobs
                                                            : ShadowKind::None;
        if (const char* size = std::getenv("BENCH_SHADOW_MAP")) s.shadowMapSize = std::atoi(size);
        if (const char* taps = std::getenv("BENCH_SHADOW_TAPS")) s.shadowTaps = std::atoi(taps);
        if (const char* units = std::getenv("BENCH_SHADOW_DISTANCE"))
            s.shadowDistance = std::strtof(units, nullptr);
        // Unset keeps the renderer's default timing; a value other than "finish" or "off" selects
        // queries.
        if (const char* timing = std::getenv("BENCH_PASS_TIMING"))
            s.passTiming = std::string_view(timing) == "finish" ? PassTiming::Finish
                           : std::string_view(timing) == "off"  ? PassTiming::Off
                                                                : PassTiming::Queries;
        auto opened = GlWindow::Open(o);
        if (!opened) {
            error = opened.error().message;
            return;
        }
        window = std::move(opened).value();
        auto made = GlRenderer::Create(s);
        if (!made) {
            error = made.error();
            return;
        }
        renderer = std::move(made).value();
        auto framebuffer = OffscreenTarget::Create(kW, kH);
        if (!framebuffer) {
            error = framebuffer.error();
            return;
        }
        target = std::move(framebuffer).value();
        // Bound once for the whole process: the benchmarks only render and never bind a target
        // themselves.
        target->Bind();
    }
};
// Created on the first call, so running FrameBuild alone opens no window. A failed attempt is kept
// too: later callers get the same error, not another try.
Gl& Context() {
    static Gl gl;
    return gl;
}

// Per pass, the median over the measured frames, as counters named after the passes (microseconds).
class PassMedians {
public:
    void Add(const RenderStats& s) {
        // Frames without pass times add nothing, so they cannot pull the medians down.
        if (!s.passesMeasured) return;
        for (int p = 0; p < kRenderPassCount; ++p)
            samples_[static_cast<size_t>(p)].push_back(s.passMicros[static_cast<size_t>(p)]);
    }
    void Report(benchmark::State& state) {
        for (int p = 0; p < kRenderPassCount; ++p) {
            std::vector<double>& v = samples_[static_cast<size_t>(p)];
            if (v.empty()) continue;
            // Partial sorting is enough to put the middle value in place, but it reorders the
            // samples. For an even count this is the upper middle: of four samples, index 2, the
            // third smallest.
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
            state.counters[std::string(RenderPassName(static_cast<RenderPass>(p))) + "_us"] = v[v.size() / 2];
        }
    }

private:
    std::array<std::vector<double>, kRenderPassCount> samples_;
};

void FrameBuild(benchmark::State& state) {
    World w;
    BuildStreet(w, static_cast<int>(state.range(0)));
    MeshLibrary meshes;
    FrameBuilder builder(meshes, nullptr);
    // Reused by every iteration, so the counters after the loop describe the last frame built.
    FrameDraw frame;
    for (auto _ : state) {
        builder.Build(w, kW, kH, frame);
        benchmark::DoNotOptimize(frame.instances.data());
    }
    state.counters["batches"] = static_cast<double>(frame.batches.size());
    state.counters["instances"] = static_cast<double>(frame.instances.size());
}
BENCHMARK(FrameBuild)->Arg(300)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Building, issuing and finishing a whole frame; `submit_us` is the processor's share of issuing.
void FrameSubmit(benchmark::State& state) {
    Gl& gl = Context();
    if (!gl.target) {
        state.SkipWithError(gl.error.c_str());
        return;
    }
    World w;
    BuildStreet(w, static_cast<int>(state.range(0)));
    double build = 0, submit = 0;
    PassMedians passes;
    for (auto _ : state) {
        gl.renderer->Render(w, kW, kH);
        // Waits until the drawing is done; without it the iteration would time little more than
        // queuing the commands. The wait may use no processor time, hence UseRealTime below.
        glFinish();
        build += gl.renderer->stats().buildMicros;
        submit += gl.renderer->stats().submitMicros;
        passes.Add(gl.renderer->stats());
    }
    passes.Report(state);
    const double n = static_cast<double>(state.iterations());
    // Means over all iterations, unlike the per-pass figures, which are medians; draw calls and
    // instances are those of the last frame.
    state.counters["build_us"] = build / n;
    state.counters["submit_us"] = submit / n;
    state.counters["draw_calls"] = gl.renderer->stats().drawCalls;
    state.counters["instances"] = gl.renderer->stats().instances;
}
BENCHMARK(FrameSubmit)->Arg(300)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A run of `o` set up for a benchmark, or none (and the benchmark skipped with the reason).
std::unique_ptr<app::Run> StartRun(const app::RunOptions& o, benchmark::State& state) {
    std::ostringstream err;
    auto started = app::Run::Start(o, err);
    if (!started) {
        // Skipping does not leave the benchmark function, so the caller must still return on null.
        state.SkipWithError(err.str().c_str());
        return nullptr;
    }
    return std::move(started).value();
}

// The demo level (the build list's first level) played by the collecting autopilot on the virtual
// clock and drawn at 540 x 960 every frame: what the window does, less the swap.
void DemoLevelFrames(benchmark::State& state) {
    Gl& gl = Context();
    if (!gl.target) {
        state.SkipWithError(gl.error.c_str());
        return;
    }
    app::RunOptions o;
    o.contentRoot = SINKHOLE_SOURCE_LEVELS;
    o.scene = 1;
    o.autopilot = "collect";
    o.dataDir = std::filesystem::temp_directory_path() / "sinkhole-bench-render-demo";
    // Far more game time than the measured frames can use up.
    o.seconds = 1e9;
    const std::unique_ptr<app::Run> run = StartRun(o, state);
    if (!run) return;
    // Past the wait for the first tap, into the running part of the level.
    for (int i = 0; i < 240; ++i)
        run->Step();
    PassMedians passes;
    double casters = 0;
    for (auto _ : state) {
        run->Step();
        // Build and Submit are called separately, where FrameSubmit uses Render, because the
        // batches are needed for counting the casters.
        const FrameDraw& frame = gl.renderer->Build(run->world(), kW, kH);
        gl.renderer->Submit(frame);
        glFinish();
        passes.Add(gl.renderer->stats());
        for (const Batch& b : frame.batches)
            casters += b.pass == Pass::Caster ? b.count : 0;
    }
    // One item is one frame, so items per second reads as the frame rate.
    state.SetItemsProcessed(state.iterations());
    passes.Report(state);
    state.counters["draw_calls"] = gl.renderer->stats().drawCalls;
    state.counters["instances"] = gl.renderer->stats().instances;
    // An average per frame, since the level changes as it plays; the other counts here are the
    // last frame's and depend on where the run stopped.
    state.counters["casters"] = casters / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(gl.renderer->stats().triangles);
}
BENCHMARK(DemoLevelFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The renderer's test scene played and drawn at 540 x 960: frames per second as items per second.
void TestSceneFrames(benchmark::State& state) {
    Gl& gl = Context();
    if (!gl.target) {
        state.SkipWithError(gl.error.c_str());
        return;
    }
    app::RunOptions o;
    o.contentRoot = SINKHOLE_RENDER_FIXTURE;
    // A different data folder from the demo level's, so the two benchmarks share no saved state.
    o.dataDir = std::filesystem::temp_directory_path() / "sinkhole-bench-render";
    o.seconds = 1e9;
    const std::unique_ptr<app::Run> run = StartRun(o, state);
    if (!run) return;
    // Measured from the first step: no warm-up steps and no autopilot, unlike the demo level.
    for (auto _ : state) {
        run->Step();
        gl.renderer->Render(run->world(), kW, kH);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["draw_calls"] = gl.renderer->stats().drawCalls;
}
BENCHMARK(TestSceneFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
