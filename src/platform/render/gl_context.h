#pragma once
/// The SDL2 window (on the web, the page's canvas) and its OpenGL 3.3 core or WebGL2 context (with a stencil
/// buffer), an offscreen framebuffer for pictures, and writing pictures as PNG.
#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace sinkhole::render {

struct WindowOptions {
    std::string title = "Sinkhole";
    int width = 540;  ///< pixels
    int height = 960; ///< pixels
    bool visible = true;
    bool resizable = true;
    /// Without a display, fall back to SDL's offscreen driver (EGL): for pictures, never for play.
    bool allowOffscreenDriver = false;
};

/// Why a window could not be opened: its kind and one line saying what happened.
struct WindowProblem {
    enum class Kind { NoDisplay, NoContext };
    Kind kind;
    std::string message;
};

class GlWindow {
public:
    /// Opens the window and makes its context current; fails when there is no display (and no
    /// offscreen fallback was allowed) or no OpenGL 3.3 context.
    static Result<std::unique_ptr<GlWindow>, WindowProblem> Open(const WindowOptions& options);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    /// The window's size in pixels (what input positions are measured in), as the window system gave it:
    /// after a resize or a switch to full screen that the system did not carry out, the old size.
    void Size(int& width, int& height) const;
    /// Whether an event may have changed the window's size: SDL's size change, or the X server's own
    /// word that the window's geometry changed (which SDL does not always pass on).
    bool SizeMayHaveChanged(const SDL_Event& event) const;
    /// On the web: sizes the window to the canvas's place on the page in device pixels (it follows
    /// resizes and rotation); true when that changed the size. Elsewhere the window system does it: false.
    bool FitToPage();
    void Swap() const;
    /// Whether swaps wait for the display's vertical refresh (the window asks for it; some displays
    /// refuse).
    bool vsync() const { return vsync_; }
    /// The refresh rate of the window's display in hertz, or 0 where the display does not say.
    int refreshRate() const;
    void ToggleFullscreen();
    /// The video driver SDL chose ("x11", "wayland", "offscreen"...).
    const char* driver() const;

private:
    GlWindow() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
};

/// A framebuffer of its own (colour, depth and stencil) in the current context, for pictures at a
/// size independent of any window.
class OffscreenTarget {
public:
    /// Fails when the context cannot make one of that size.
    static Result<std::unique_ptr<OffscreenTarget>> Create(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    void Bind() const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    OffscreenTarget() = default;
    uint32_t fbo_ = 0, color_ = 0, depthStencil_ = 0;
    int width_ = 0, height_ = 0;
};

/// Writes RGBA rows (top row first) as the whole of a PNG file (see `WriteWholeFile`).
[[nodiscard]] Result<Done> WritePng(const std::filesystem::path& file, int width, int height,
                                    const std::vector<uint8_t>& rgba);

} // namespace sinkhole::render
