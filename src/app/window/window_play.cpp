// The window's session: the window, its renderer and the run, played frame by frame; natively in a
// loop paced to the target frame rate, on the web by the browser's animation frames.
#include "app/window/window_play.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <thread>

#include "app/run/runner.h"
#include "app/window/stop_signals.h"
#include "app/window/window_loop.h"
#include "platform/render/gl_context.h"
#include "platform/render/gl_renderer.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

#include <string>

#include "app/page/page_report.h"
#include "game_view/game_view.h"
#endif

namespace sinkhole::app {

namespace {

/// What a window plays with, kept together (and in place) for as long as its frames run.
struct WindowSession {
    WindowSession(const RunOptions& o, std::ostream& out_, std::ostream& err_,
                  std::unique_ptr<render::GlWindow> window_, std::unique_ptr<render::GlRenderer> renderer_,
                  std::unique_ptr<Run> run_)
        : options(o), out(out_), err(err_), window(std::move(window_)), renderer(std::move(renderer_)),
          run(std::move(run_)), loop(options, out, err, *window, *renderer, *run) {}
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    const RunOptions options;
    std::ostream& out;
    std::ostream& err;
    std::unique_ptr<render::GlWindow> window;
    std::unique_ptr<render::GlRenderer> renderer;
    std::unique_ptr<Run> run;
    WindowLoop loop;

    int End() {
        run->PrintNewResults(out);
        return run->Finish(err);
    }
};

#if defined(__EMSCRIPTEN__)

// The session the page plays, for the page's look at the game (sinkhole_page_state).
WindowSession* playing = nullptr;

// The page shows the report of a run given --report (the URL's until or seconds) once it is written:
// at the run's end, or when it could not start.
void ShowReport(const RunOptions& options) {
    if (options.report) PublishReport(*options.report);
}

// The browser calls the frame once per animation frame; the session outlives PlayInWindow, whose
// caller never sees it return (the page plays until the tab closes or the run ends). A run that ends
// keeps its window and context, so that the page goes on showing its last frame beside the report.
void PageFrame(void*) {
    if (playing->loop.Frame()) return;
    emscripten_cancel_main_loop();
    playing->End();
    ShowReport(playing->options);
}

int PlayFrames(std::unique_ptr<WindowSession> session) {
    playing = session.release();
    emscripten_set_main_loop_arg(PageFrame, nullptr, 0, true);
    return 0; // not reached: the call above hands the thread to the browser
}

#else

// A window's report is its file alone.
void ShowReport(const RunOptions&) {}

// However long the loop waits (for an event while paused, for a replay's next frame), it looks for a
// stop signal this often.
constexpr auto kSignalLook = std::chrono::milliseconds(100);

void SleepUntilOrStopped(WindowLoop::Clock::time_point until) {
    while (!StopSignals::Caught()) {
        const WindowLoop::Clock::time_point now = WindowLoop::Clock::now();
        if (now >= until) return;
        std::this_thread::sleep_until(std::min(until, now + kSignalLook));
    }
}

int PlayFrames(std::unique_ptr<WindowSession> session) {
    // While paused the loop waits for the next event instead of frames (the page's frames stop by
    // themselves while its tab is hidden).
    while (!StopSignals::Caught() && session->loop.Frame()) {
        if (session->loop.paused())
            WaitForEvent(kSignalLook);
        else
            SleepUntilOrStopped(session->loop.NextFrameAt());
    }
    return session->End();
}

#endif

} // namespace

int PlayInWindow(const RunOptions& options, std::ostream& out, std::ostream& err) {
#if !defined(__EMSCRIPTEN__)
    // Before the window opens: the window system would otherwise take the signals for a close.
    const StopSignals stopSignals;
#endif
    render::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    auto opened = render::GlWindow::Open(wo);
    if (!opened) {
        if (opened.error().kind == render::WindowProblem::Kind::NoContext)
            err << "sinkhole: " << opened.error().message << '\n';
        return kNoWindow;
    }
    std::unique_ptr<render::GlWindow> window = std::move(opened).value();
    auto made = render::GlRenderer::Create({});
    if (!made) {
        err << "sinkhole: " << made.error() << '\n';
        return kNoWindow;
    }
    std::unique_ptr<render::GlRenderer> renderer = std::move(made).value();
    if (!renderer->fontProblem().empty())
        err << "sinkhole: " << renderer->fontProblem() << " (texts are not drawn)\n";

    auto started = Run::Start(options, err);
    if (!started) {
        ShowReport(options);
        return started.error();
    }
    std::unique_ptr<Run> run = std::move(started).value();
    return PlayFrames(std::make_unique<WindowSession>(options, out, err, std::move(window),
                                                      std::move(renderer), std::move(run)));
}

} // namespace sinkhole::app

#if defined(__EMSCRIPTEN__)
/// The page's look at the game while it plays, for its tests and tools: the report so far, whether the
/// round has started, and the runner's sideways offset (null before a runner exists); once the run
/// has ended, as it was at the end. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* sinkhole_page_state() {
    using namespace sinkhole;
    static std::string text;
    if (!app::playing) return "null";
    const World& world = app::playing->run->world();
    const game_view::Level level = game_view::ReadLevel(world);
    const std::optional<game_view::Runner> runner = game_view::ReadRunner(world);
    text = "{\"report\":" + app::playing->run->ReportSoFar() +
           ",\"round_started\":" + (level.roundStarted ? "true" : "false") + ",\"panel\":" +
           (level.winPanelUp    ? "\"win\""
            : level.losePanelUp ? "\"lose\""
                                : "null") +
           ",\"runner_offset\":" + (runner ? std::to_string(runner->offset) : "null") + "}";
    return text.c_str();
}
#endif
