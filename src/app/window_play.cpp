// The window loop: events, real-clock frames paced to the target rate, drawing, sound, pause on blur.
#include "app/window_play.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <thread>

#include "app/runner.h"
#include "app/sound_setup.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input_source.h"
#include "platform/physics/physics.h"
#include "platform/render/gl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/services/services.h"

namespace sinkhole::app {

namespace {

using Clock = std::chrono::steady_clock;

// The in-window switches write the settings file, as the game's own switches would.
void SwitchSound(World& world, const RunOptions& o, SoundCategory category, std::ostream& err) {
    SettingsLoad loaded = LoadSettings(o.dataDir);
    Settings& s = loaded.settings;
    bool& on = category == SoundCategory::Music ? s.music : s.sound;
    on = !on;
    if (Audio* audio = world.Find<Audio>()) audio->SetMuted(category, !on);
    SettingsSave saved = SaveSettings(o.dataDir, s);
    if (saved.notice) err << "sinkhole: " << *saved.notice << '\n';
}

void OverlayLines(render::GlRenderer& r, World& world, double frameSeconds, double fps) {
    std::vector<std::string>& lines = r.overlay().lines;
    lines.clear();
    const render::RenderStats& s = r.stats();
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.0f fps  frame %.2f ms", fps, frameSeconds * 1000);
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "draw calls %d  batches %d  instances %d  triangles %lld", s.drawCalls,
                  s.batches, s.instances, static_cast<long long>(s.triangles));
    lines.emplace_back(buf);
    std::snprintf(buf, sizeof buf, "build %.0f us  submit %.0f us", s.buildMicros, s.submitMicros);
    lines.emplace_back(buf);
    if (const Physics* p = world.Find<Physics>()) {
        const PhysicsStats& ps = p->stats();
        std::snprintf(buf, sizeof buf, "physics: %d bodies (%d awake)  %d pairs  step %.0f us", ps.bodies,
                      ps.activeBodies, ps.pairs, ps.stepMicros);
    } else {
        std::snprintf(buf, sizeof buf, "physics: not installed");
    }
    lines.emplace_back(buf);
}

/// The located problem of edited content, cut into lines that fit the window (18 px text).
void ContentErrorLines(std::vector<std::string>& lines, const std::string& problem, int width) {
    const size_t perLine = static_cast<size_t>(std::max(20, width / 10));
    lines.emplace_back("CONTENT DOES NOT LOAD (the level runs on as it was):");
    for (size_t at = 0; at < problem.size(); at += perLine)
        lines.push_back(problem.substr(at, perLine));
}

} // namespace

int PlayInWindow(const RunOptions& options, std::ostream& out, std::ostream& err) {
    render::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    auto opened = render::GlWindow::Open(wo);
    if (!opened) {
        if (opened.error().kind == render::WindowProblem::Kind::NoContext)
            err << "sinkhole: " << opened.error().message << '\n';
        return kNoWindow;
    }
    const std::unique_ptr<render::GlWindow> window = std::move(opened).value();
    auto made = render::GlRenderer::Create({});
    if (!made) {
        err << "sinkhole: " << made.error() << '\n';
        return kNoWindow;
    }
    const std::unique_ptr<render::GlRenderer> renderer = std::move(made).value();
    if (!renderer->fontProblem().empty())
        err << "sinkhole: " << renderer->fontProblem() << " (texts are not drawn)\n";

    auto started = Run::Start(options, err);
    if (!started) return started.error();
    const std::unique_ptr<Run> run = std::move(started).value();
    World& world = run->world();
    InstallMixerSound(world, std::filesystem::path(SINKHOLE_SOURCE_ASSETS) / "sounds.json", err);

    // A replay brings its input, its screen size and its pace; the window only shows it.
    const bool replaying = run->replaying();
    Input& input = world.Get<Input>();
    auto sdlInput = std::make_shared<SdlInputSource>();
    if (!replaying) input.AddSource(sdlInput);
    int width = 0, height = 0;
    window->Size(width, height);
    if (!replaying) input.SetScreenSize(width, height);

    bool draw = true;
    world.AddHook(Stage::Render, [&] {
        if (draw) renderer->Render(world, width, height);
    });

    const KeyId f3 = KeyIdOf("F3"), f5 = KeyIdOf("F5"), f9 = KeyIdOf("F9"), f10 = KeyIdOf("F10"),
                f11 = KeyIdOf("F11");
    bool focusedOnce = false, focused = false, minimised = false, quit = false, debugOverlay = false;
    Clock::time_point last = Clock::now(), lastContentLook = last;
    double fps = 0;
    std::optional<std::string> shownError;
    bool shownDebug = false;
    while (!quit) {
        const Clock::time_point frameStart = Clock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused = focusedOnce = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused = false;
                    sdlInput->ReleaseAll();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimised = false;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    window->Size(width, height);
                    if (!replaying) input.SetScreenSize(width, height);
                    break;
                default:
                    break;
                }
            }
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                const KeyId key = KeyIdOf(SDL_GetKeyName(e.key.keysym.sym));
                if (key == f11) window->ToggleFullscreen();
                if (key == f3) debugOverlay = !debugOverlay;
                if (key == f5) run->ReloadContent();
                if (key == f9 && !replaying) SwitchSound(world, options, SoundCategory::Effects, err);
                if (key == f10 && !replaying) SwitchSound(world, options, SoundCategory::Music, err);
            }
            if (replaying) continue;
            // While the house card shows, a press belongs to it and to nothing in the game.
            AdvertisingManager* ads = world.Find<AdvertisingManager>();
            if (ads && ads->showing() && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN)) {
                ads->HandleTap();
                continue;
            }
            sdlInput->Handle(e, width, height);
        }
        if (quit) break;

        const double real = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        const bool paused = !replaying && focusedOnce && (!focused || minimised);
        draw = !minimised;
        const bool more = run->Step(paused ? 0.0f : static_cast<float>(real));
        if (draw) window->Swap();
        run->PrintNewResults(out);
        if (!more) break;
        // Edits are looked for four times a second: a look stats every content file.
        if (frameStart - lastContentLook >= std::chrono::milliseconds(250)) {
            lastContentLook = frameStart;
            run->ReloadIfContentChanged();
        }

        const double frameSeconds = std::chrono::duration<double>(Clock::now() - frameStart).count();
        fps = fps * 0.9 + (real > 0 ? 1.0 / real : 0) * 0.1;
        // The overlay is rebuilt while its figures run, or when the content's problem changes.
        const std::optional<std::string>& contentError = run->contentError();
        if (debugOverlay || shownDebug || contentError != shownError) {
            renderer->overlay().lines.clear();
            if (debugOverlay) OverlayLines(*renderer, world, frameSeconds, fps);
            if (contentError) ContentErrorLines(renderer->overlay().lines, *contentError, width);
            shownError = contentError;
            shownDebug = debugOverlay;
        }
        renderer->overlay().enabled = debugOverlay || contentError;
        const int target = world.time.targetFrameRate > 0 ? world.time.targetFrameRate : 60;
        const double pace = run->UpcomingReplaySeconds().value_or(1.0f / static_cast<float>(target));
        std::this_thread::sleep_until(
            frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pace)));
    }
    run->PrintNewResults(out);
    return run->Finish(err);
}

} // namespace sinkhole::app
