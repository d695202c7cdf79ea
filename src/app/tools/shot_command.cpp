// `shot`: a headless run, then one frame drawn offscreen and written as PNG.
#include "app/tools/shot_command.h"

#include <ostream>

#include "app/cli/output_paths.h"
#include "app/run/runner.h"
#include "platform/render/gl_context.h"
#include "platform/render/gl_renderer.h"

namespace sinkhole::app {

int TakeShot(const RunOptions& options, const std::filesystem::path& out, std::ostream& err) {
    // Each side is tested by itself: 8192x8192 passes, 8193x100 does not.
    if (options.width > kMaxShotSide || options.height > kMaxShotSide) {
        err << "sinkhole shot: --size: a picture is at most " << kMaxShotSide << "x" << kMaxShotSide
            << " pixels, got " << options.width << "x" << options.height << '\n';
        return kExitBadInput;
    }
    // Checked before the run starts, so a bad path is reported at once and not after a long run.
    if (const Result<Done> writable = CheckOutputPath("--out", out, options.dataDir); !writable) {
        err << "sinkhole shot: " << writable.error() << '\n';
        return kExitBadInput;
    }
    auto started = Run::Start(options, err);
    if (!started) return started.error();
    const std::unique_ptr<Run> run = std::move(started).value();
    while (run->Step()) {
    }
    // The run's own status is returned only once the picture is written; a failure to draw or
    // write replaces it.
    const int status = run->Finish(err);

    render::WindowOptions wo;
    wo.title = "Sinkhole shot";
    wo.width = options.width;
    wo.height = options.height;
    wo.visible = false;
    wo.resizable = false;
    wo.allowOffscreenDriver = true;
    auto cannotDraw = [&](const std::string& why) {
        err << "sinkhole shot: cannot draw: " << why << '\n';
        return kExitBadInput;
    };
    // The window comes first because its OpenGL context must exist before the renderer and the
    // target are made. Locals are destroyed in reverse order, so both are released before the
    // window.
    auto opened = render::GlWindow::Open(wo);
    if (!opened) return cannotDraw(opened.error().message);
    const std::unique_ptr<render::GlWindow> window = std::move(opened).value();
    auto made = render::GlRenderer::Create({});
    if (!made) return cannotDraw(made.error());
    const std::unique_ptr<render::GlRenderer> renderer = std::move(made).value();
    auto framebuffer = render::OffscreenTarget::Create(options.width, options.height);
    if (!framebuffer) return cannotDraw(framebuffer.error());
    const std::unique_ptr<render::OffscreenTarget> target = std::move(framebuffer).value();
    // A font problem is only reported; the picture is still drawn and the exit status stays as it
    // was.
    if (!renderer->fontProblem().empty()) err << "sinkhole shot: " << renderer->fontProblem() << '\n';
    // Must stay bound through the drawing and the read-back below, so that the pixels come from
    // this target at the requested size, not from the hidden window.
    target->Bind();
    renderer->Render(run->world(), options.width, options.height);
    if (const Result<Done> written = render::WritePng(out, options.width, options.height,
                                                      renderer->ReadPixels(options.width, options.height));
        !written) {
        err << "sinkhole shot: --out: " << written.error() << '\n';
        return kExitWriteFailed;
    }
    return status;
}

} // namespace sinkhole::app
