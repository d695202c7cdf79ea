#pragma once
/// One frame of a game shown in a window (or on the web page's canvas): the window's events, a step of
/// the run on the real clock, the picture, the overlay. The native window calls it in a loop of its
/// own and waits between frames; the page has the browser call it once per animation frame.
#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include <SDL2/SDL.h>

#include "app/cli/options.h"
#include "app/window/window_pause.h"
#include "platform/core/world.h"
#include "platform/input/sdl_input_source.h"

namespace sinkhole {
class Input;
}

namespace sinkhole::render {
class GlWindow;
class GlRenderer;
} // namespace sinkhole::render

namespace sinkhole::app {

class Run;

class WindowLoop {
public:
    using Clock = std::chrono::steady_clock;

    WindowLoop(const RunOptions& options, std::ostream& out, std::ostream& err, render::GlWindow& window,
               render::GlRenderer& renderer, Run& run);
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    /// One frame: the window's events, a step of the run, the picture, the overlay. False once the
    /// window closes or the run ends. Never waits.
    bool Frame();
    /// When the next frame is due after this frame began: at the display's refresh (or the target frame
    /// rate where the display refuses vsync), or at a replay's pace.
    Clock::time_point NextFrameAt() const;
    /// True while the game stands still under the pause card: the next frame is due with the next
    /// event, not at a time.
    bool paused() const { return pause_.paused() && !replaying_; }

private:
    bool HandleEvents();
    void ShowPaused();
    void HandleWindowEvent(Uint8 event);
    void HandleKey(KeyId key);
    void WriteLastFrame();
    void Resized();
    void RefreshOverlay(double frameSeconds);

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
    bool minimised_ = false, debugOverlay_ = false;
    WindowPause pause_;
    const FramePace pace_;
    Clock::time_point last_ = Clock::now(), lastContentLook_ = last_, frameStart_ = last_;
    double fps_ = 0;
    std::optional<std::string> shownError_;
    bool shownDebug_ = false;
};

} // namespace sinkhole::app
