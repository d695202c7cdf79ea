// SDL2 window and context, offscreen framebuffers, and PNG files through stb_image_write.
#include "platform/render/gl_context.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/output_file.h"
#include "platform/render/gl_api.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>
#else
#include "platform/render/x11_window_size.h"
#endif

namespace sinkhole::render {

namespace {
bool IsHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool HasWindowSystem() {
#if defined(__EMSCRIPTEN__)
    return true; // the page's canvas
#else
    return SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("SDL_VIDEODRIVER");
#endif
}
} // namespace

Result<std::unique_ptr<GlWindow>, WindowProblem> GlWindow::Open(const WindowOptions& o) {
    using Kind = WindowProblem::Kind;
    // SDL falls back to its offscreen driver by itself where no display answers; play must not.
    if (!o.allowOffscreenDriver && !HasWindowSystem()) {
        return Fail(
            WindowProblem{Kind::NoDisplay, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"});
    }
    // With no window system at all, go straight to the offscreen driver rather than let SDL probe
    // (and complain about) the ones that cannot answer.
    if (o.allowOffscreenDriver && !HasWindowSystem())
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    bool initialised = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const std::string first = initialised ? "" : SDL_GetError();
    if (!initialised && o.allowOffscreenDriver) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        initialised = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER); // the choice holds for this window only
    if (!initialised) {
        return Fail(WindowProblem{Kind::NoDisplay, "no display: " + first});
    }
    if (!o.allowOffscreenDriver && IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail(WindowProblem{Kind::NoDisplay, "no display"});
    }
    gl_api::RequestContext();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | (o.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
#if !defined(__EMSCRIPTEN__)
    // On the page the canvas follows the page (FitToPage), not SDL's idea of a resizable window.
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
#endif
    std::unique_ptr<GlWindow> w(new GlWindow());
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, flags);
    if (!w->window_) {
        return Fail(
            WindowProblem{Kind::NoDisplay, std::string("the window cannot be opened: ") + SDL_GetError()});
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        return Fail(WindowProblem{Kind::NoContext, std::string("no ") + gl_api::kContextName + " context: " +
                                                       SDL_GetError() + gl_api::kContextAdvice});
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); // for SizeMayHaveChanged
    // Presenting at the display's refresh; where it refuses, the loop caps its own frames.
    w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    return w;
}

GlWindow::~GlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

#if defined(__EMSCRIPTEN__)

void GlWindow::Size(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

bool GlWindow::SizeMayHaveChanged(const SDL_Event& e) const {
    return e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
}

// SDL's window is kept at the canvas's size in device pixels, so that SDL's mouse positions (which it
// scales by the window's size over the canvas's size on the page) come out in the pixels drawn.
bool GlWindow::FitToPage() {
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    int now = 0, nowHeight = 0;
    SDL_GetWindowSize(window_, &now, &nowHeight);
    if (width == now && height == nowHeight) return false;
    SDL_SetWindowSize(window_, width, height);
    return true;
}

#else

void GlWindow::Size(int& width, int& height) const {
    if (X11WindowSize(window_, width, height)) return;
    SDL_GetWindowSize(window_, &width, &height);
}

bool GlWindow::SizeMayHaveChanged(const SDL_Event& e) const {
    if (e.type == SDL_WINDOWEVENT) return e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    return e.type == SDL_SYSWMEVENT && e.syswm.msg && X11WindowReconfigured(window_, *e.syswm.msg);
}

bool GlWindow::FitToPage() {
    return false;
}

#endif

void GlWindow::Swap() const {
    SDL_GL_SwapWindow(window_);
}

int GlWindow::refreshRate() const {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void GlWindow::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

const char* GlWindow::driver() const {
    return SDL_GetCurrentVideoDriver();
}

Result<std::unique_ptr<OffscreenTarget>> OffscreenTarget::Create(int width, int height) {
    GLint largest = 0;
    // This limit holds for each side on its own: with 16384, a 20000x100 picture is refused
    // although its area is small.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width <= 0 || height <= 0 || width > largest || height > largest) {
        return Fail("a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                    " is beyond this OpenGL's limit of " + std::to_string(largest));
    }
    std::unique_ptr<OffscreenTarget> t(new OffscreenTarget());
    t->width_ = width;
    t->height_ = height;
    glGenFramebuffers(1, &t->fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo_);
    glGenRenderbuffers(1, &t->color_);
    glBindRenderbuffer(GL_RENDERBUFFER, t->color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->color_);
    glGenRenderbuffers(1, &t->depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, t->depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t->depthStencil_);
    // On failure t deletes the framebuffer and both renderbuffers on its way out. On success the
    // new framebuffer is left bound.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return Fail("the offscreen framebuffer is incomplete");
    }
    return t;
}

OffscreenTarget::~OffscreenTarget() {
    // Leaves the default framebuffer bound, whichever target was bound before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depthStencil_);
}

void OffscreenTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

Result<Done> WritePng(const std::filesystem::path& file, int width, int height,
                      const std::vector<uint8_t>& rgba) {
    if (rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return Fail(file.string() + ": fewer pixels than the picture's size");
    // Encoded in memory, so that the one writer of output files checks every byte on its way out.
    std::string png;
    const auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0)
        return Fail(file.string() + ": the picture could not be encoded");
    return WriteWholeFile(file, png);
}

} // namespace sinkhole::render
