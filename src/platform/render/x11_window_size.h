#pragma once
// The size an X11 window really has, for GlWindow.
#include <SDL2/SDL.h>

struct SDL_SysWMmsg;

namespace sinkhole::render {

/// The window's size as the X server holds it; false (nothing written) off X11 or when it cannot be asked.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

/// Whether a window-system message says the X server changed the window's geometry. SDL passes such
/// a change on only when it differs from the size SDL believes in, and after a switch to full screen
/// SDL believes in the screen's size before the window has it: the window manager's resize that
/// follows would go unseen.
bool X11WindowReconfigured(SDL_Window* window, const SDL_SysWMmsg& message);

} // namespace sinkhole::render
