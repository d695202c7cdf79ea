// The window's frame: events, a step of the run on the real clock, drawing, the overlay, pause on blur.
#include "app/window/window_loop.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <vector>

#include "app/run/runner.h"
#include "app/window/sound_setup.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/gl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/services/services.h"

namespace sinkhole::app {

namespace {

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
WindowLoop::WindowLoop(const RunOptions& options, std::ostream& out, std::ostream& err,
                       render::GlWindow& window, render::GlRenderer& renderer, Run& run)
    : options_(options), out_(out), err_(err), window_(window), renderer_(renderer), run_(run),
      world_(run.world()), input_(world_.Get<Input>()),
      replaying_(run.replaying()), pace_{window.vsync(),
                                         window.refreshRate() > 0 ? window.refreshRate() : 60} {
    InstallMixerSound(world_, DefaultAssetsDir() / "sounds.json", err);
    // A replay brings its input, its screen size and its pace; the window only shows it.
    if (!replaying_) input_.AddSource(sdlInput_);
    window_.FitToPage();
    Resized();
    world_.AddHook(Stage::Render, [this] {
        if (draw_) renderer_.Render(world_, width_, height_);
    });
}

bool WindowLoop::Frame() {
    frameStart_ = Clock::now();
    if (window_.FitToPage()) Resized();
    if (!HandleEvents()) return false;
    if (paused()) {
        ShowPaused();
        return true;
    }
    renderer_.overlay().card.clear();
    const double real = std::chrono::duration<double>(frameStart_ - last_).count();
    last_ = frameStart_;
    draw_ = !minimised_;
    const bool more = run_.Step(static_cast<float>(real));
    if (!more && draw_) WriteLastFrame();
    if (draw_) window_.Swap();
    run_.PrintNewResults(out_);
    if (!more) return false;
    // Edits are looked for four times a second: a look stats every content file.
    if (frameStart_ - lastContentLook_ >= std::chrono::milliseconds(250)) {
        lastContentLook_ = frameStart_;
        run_.ReloadIfContentChanged();
    }
    fps_ = fps_ * 0.9 + (real > 0 ? 1.0 / real : 0) * 0.1;
    RefreshOverlay(std::chrono::duration<double>(Clock::now() - frameStart_).count());
    return true;
}

WindowLoop::Clock::time_point WindowLoop::NextFrameAt() const {
    const double pace = run_.UpcomingReplaySeconds().value_or(
        static_cast<float>(pace_.FrameSeconds(world_.time.targetFrameRate)));
    return frameStart_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pace));
}

/// The game stands still: the last picture with the pause's card, drawn again only when the window
/// needs it.
void WindowLoop::ShowPaused() {
    if (pause_.TakeRedraw() && !minimised_) {
        renderer_.overlay().card = WindowPause::CardLines();
        renderer_.Render(world_, width_, height_);
        WriteLastFrame();
        window_.Swap();
    }
    last_ = Clock::now(); // the time paused is no time of the game's
}

/// False when the window is closed or the player quits.
bool WindowLoop::HandleEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) return false;
        if (window_.SizeMayHaveChanged(e)) Resized();
        if (e.type == SDL_WINDOWEVENT) HandleWindowEvent(e.window.event);
        if (!replaying_) {
            const WindowPause::Verdict verdict = pause_.Handle(e);
            if (verdict == WindowPause::Verdict::Quit) return false;
            if (verdict == WindowPause::Verdict::Kept) continue;
        }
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

void WindowLoop::HandleWindowEvent(Uint8 event) {
    switch (event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        sdlInput_->ReleaseAll();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: // a browser tab put in the background
        minimised_ = true;
        sdlInput_->ReleaseAll();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        // The time spent away is not game time (a hidden tab gets no frames at all to pause in).
        if (minimised_) last_ = frameStart_;
        minimised_ = false;
        break;
    default:
        break;
    }
}

void WindowLoop::HandleKey(KeyId key) {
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
void WindowLoop::WriteLastFrame() {
    if (!lastFrameFile_) return;
    int width = 0, height = 0;
    window_.Size(width, height);
    if (const Result<Done> written =
            render::WritePng(lastFrameFile_, width, height, renderer_.ReadPixels(width, height));
        !written)
        err_ << "sinkhole: the last frame: " << written.error() << '\n';
}

void WindowLoop::Resized() {
    window_.Size(width_, height_);
    if (!replaying_) input_.SetScreenSize(width_, height_);
}

// The overlay is rebuilt while its figures run, or when the content's problem changes.
void WindowLoop::RefreshOverlay(double frameSeconds) {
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

} // namespace sinkhole::app
