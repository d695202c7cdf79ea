// The window loop: events, real-clock frames paced to the target rate, drawing, sound, pause on blur.
#include "app/window_play.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    if (s.passesMeasured) {
        // Graphics time per pass (timer queries, a few frames late), milliseconds.
        const auto ms = [&](render::RenderPass p) { return s.passMicros[static_cast<size_t>(p)] / 1000; };
        using P = render::RenderPass;
        std::snprintf(buf, sizeof buf, "gpu ms: shadows %.2f  ground %.2f  opaque %.2f", ms(P::Shadows),
                      ms(P::Ground), ms(P::Opaque));
        lines.emplace_back(buf);
        std::snprintf(buf, sizeof buf, "gpu ms: transparent %.2f  world sprites %.2f  interface %.2f",
                      ms(P::Transparent), ms(P::WorldSprites), ms(P::Interface));
        lines.emplace_back(buf);
    }
    if (const Physics* p = world.Find<Physics>()) {
        const PhysicsStats& ps = p->stats();
        std::snprintf(buf, sizeof buf, "physics: %d bodies (%d awake)  %d pairs  step %.0f us", ps.bodies,
                      ps.activeBodies, ps.pairs, ps.stepMicros);
    } else {
        std::snprintf(buf, sizeof buf, "physics: not installed");
    }
    lines.emplace_back(buf);
}

/// The located problem of edited content (one or more lines, root cause first), each cut into lines
/// that fit the window (18 px text).
void ContentErrorLines(std::vector<std::string>& lines, const std::string& problem, int width) {
    const size_t perLine = static_cast<size_t>(std::max(20, width / 10));
    lines.emplace_back("CONTENT DOES NOT LOAD (the level runs on as it was):");
    for (size_t start = 0; start < problem.size();) {
        const size_t end = std::min(problem.find('\n', start), problem.size());
        for (size_t at = start; at < end; at += perLine)
            lines.push_back(problem.substr(at, std::min(perLine, end - at)));
        start = end + 1;
    }
}

} // namespace

namespace {

/// One window session: the window, its renderer and the run it shows, frame by frame on the real clock.
class WindowLoop {
public:
    WindowLoop(const RunOptions& options, std::ostream& out, std::ostream& err, render::GlWindow& window,
               render::GlRenderer& renderer, Run& run)
        : options_(options), out_(out), err_(err), window_(window), renderer_(renderer), run_(run),
          world_(run.world()), input_(world_.Get<Input>()), replaying_(run.replaying()) {
        InstallMixerSound(world_, std::filesystem::path(SINKHOLE_SOURCE_ASSETS) / "sounds.json", err);
        // A replay brings its input, its screen size and its pace; the window only shows it.
        if (!replaying_) input_.AddSource(sdlInput_);
        Resized();
        world_.AddHook(Stage::Render, [this] {
            if (draw_) renderer_.Render(world_, width_, height_);
        });
    }

    /// One frame: the window's events, a step of the run, the picture, the overlay, the wait for the
    /// next frame. False once the window closes or the run ends.
    bool Frame() {
        const Clock::time_point frameStart = Clock::now();
        if (!HandleEvents()) return false;
        const double real = std::chrono::duration<double>(frameStart - last_).count();
        last_ = frameStart;
        const bool paused = !replaying_ && focusedOnce_ && (!focused_ || minimised_);
        draw_ = !minimised_;
        const bool more = run_.Step(paused ? 0.0f : static_cast<float>(real));
        if (!more && draw_) WriteLastFrame();
        if (draw_) window_.Swap();
        run_.PrintNewResults(out_);
        if (!more) return false;
        // Edits are looked for four times a second: a look stats every content file.
        if (frameStart - lastContentLook_ >= std::chrono::milliseconds(250)) {
            lastContentLook_ = frameStart;
            run_.ReloadIfContentChanged();
        }
        fps_ = fps_ * 0.9 + (real > 0 ? 1.0 / real : 0) * 0.1;
        RefreshOverlay(std::chrono::duration<double>(Clock::now() - frameStart).count());
        const int target = world_.time.targetFrameRate > 0 ? world_.time.targetFrameRate : 60;
        const double pace = run_.UpcomingReplaySeconds().value_or(1.0f / static_cast<float>(target));
        std::this_thread::sleep_until(
            frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pace)));
        return true;
    }

private:
    /// False when the window is closed.
    bool HandleEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return false;
            if (window_.SizeMayHaveChanged(e)) Resized();
            if (e.type == SDL_WINDOWEVENT) HandleWindowEvent(e.window.event);
            if (e.type == SDL_KEYDOWN && !e.key.repeat) HandleKey(KeyIdOf(SDL_GetKeyName(e.key.keysym.sym)));
            if (replaying_) continue;
            // While the house card shows, a press belongs to it and to nothing in the game.
            AdvertisingManager* ads = world_.Find<AdvertisingManager>();
            if (ads && ads->showing() && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN)) {
                ads->HandleTap();
                continue;
            }
            sdlInput_->Handle(e, width_, height_);
        }
        return true;
    }

    void HandleWindowEvent(Uint8 event) {
        switch (event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = focusedOnce_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            sdlInput_->ReleaseAll();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            break;
        default:
            break;
        }
    }

    void HandleKey(KeyId key) {
        static const KeyId f3 = KeyIdOf("F3"), f5 = KeyIdOf("F5"), f9 = KeyIdOf("F9"), f10 = KeyIdOf("F10"),
                           f11 = KeyIdOf("F11");
        if (key == f11) window_.ToggleFullscreen();
        if (key == f3) {
            debugOverlay_ = !debugOverlay_;
            // The passes are timed only while their figures show.
            renderer_.settings().passTiming =
                debugOverlay_ ? render::PassTiming::Queries : render::PassTiming::Off;
        }
        if (key == f5) run_.ReloadContent();
        if (key == f9 && !replaying_) SwitchSound(world_, options_, SoundCategory::Effects, err_);
        if (key == f10 && !replaying_) SwitchSound(world_, options_, SoundCategory::Music, err_);
    }

    /// For tests of the window: the frame just drawn, at the size the window system gave the window,
    /// into the PNG that SINKHOLE_LAST_FRAME names (read before the swap, while the frame is whole).
    void WriteLastFrame() {
        if (!lastFrameFile_) return;
        int width = 0, height = 0;
        window_.Size(width, height);
        if (!render::WritePng(lastFrameFile_, width, height, renderer_.ReadPixels(width, height)))
            err_ << "sinkhole: cannot write the last frame to " << lastFrameFile_ << '\n';
    }

    void Resized() {
        window_.Size(width_, height_);
        if (!replaying_) input_.SetScreenSize(width_, height_);
    }

    // The overlay is rebuilt while its figures run, or when the content's problem changes.
    void RefreshOverlay(double frameSeconds) {
        const std::optional<std::string>& contentError = run_.contentError();
        if (debugOverlay_ || shownDebug_ || contentError != shownError_) {
            renderer_.overlay().lines.clear();
            if (debugOverlay_) OverlayLines(renderer_, world_, frameSeconds, fps_);
            if (contentError) ContentErrorLines(renderer_.overlay().lines, *contentError, width_);
            shownError_ = contentError;
            shownDebug_ = debugOverlay_;
        }
        renderer_.overlay().enabled = debugOverlay_ || contentError;
    }

    const RunOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    render::GlWindow& window_;
    render::GlRenderer& renderer_;
    Run& run_;
    World& world_;
    Input& input_;
    const bool replaying_;
    const char* const lastFrameFile_ = std::getenv("SINKHOLE_LAST_FRAME");
    std::shared_ptr<SdlInputSource> sdlInput_ = std::make_shared<SdlInputSource>();
    int width_ = 0, height_ = 0;
    bool draw_ = true;
    bool focusedOnce_ = false, focused_ = false, minimised_ = false, debugOverlay_ = false;
    Clock::time_point last_ = Clock::now(), lastContentLook_ = last_;
    double fps_ = 0;
    std::optional<std::string> shownError_;
    bool shownDebug_ = false;
};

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
    WindowLoop loop(options, out, err, *window, *renderer, *run);
    while (loop.Frame()) {
    }
    run->PrintNewResults(out);
    return run->Finish(err);
}

} // namespace sinkhole::app
