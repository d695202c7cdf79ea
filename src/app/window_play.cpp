// The window's session: the window, its renderer and the run, played frame by frame; natively in a
// loop paced to the target frame rate, on the web by the browser's animation frames.
#include "app/window_play.h"

#include <memory>
#include <ostream>
#include <thread>

#include "app/runner.h"
#include "app/window_loop.h"
#include "platform/render/gl_context.h"
#include "platform/render/gl_renderer.h"

#if defined(__EMSCRIPTEN__)
#include "app/page_report.h"
#include <emscripten/emscripten.h>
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

// The browser calls the frame once per animation frame; the session outlives PlayInWindow, whose
// caller never sees it return (the page plays until the tab closes or the run ends).
void PageFrame(void* data) {
    auto* session = static_cast<WindowSession*>(data);
    if (session->loop.Frame()) return;
    emscripten_cancel_main_loop();
    session->End();
    if (session->options.report) PublishReport(*session->options.report);
    delete session;
}

int PlayFrames(std::unique_ptr<WindowSession> session) {
    emscripten_set_main_loop_arg(PageFrame, session.release(), 0, true);
    return 0; // not reached: the call above hands the thread to the browser
}

#else

int PlayFrames(std::unique_ptr<WindowSession> session) {
    while (session->loop.Frame())
        std::this_thread::sleep_until(session->loop.NextFrameAt());
    return session->End();
}

#endif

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
    if (!started) return started.error();
    std::unique_ptr<Run> run = std::move(started).value();
    return PlayFrames(std::make_unique<WindowSession>(options, out, err, std::move(window),
                                                      std::move(renderer), std::move(run)));
}

} // namespace sinkhole::app
