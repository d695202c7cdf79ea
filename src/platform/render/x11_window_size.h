#pragma once
// The size an X11 window really has, for GlWindow.
#include <SDL2/SDL.h>

namespace sinkhole::render {

/// The window's size as the X server holds it; false (nothing written) off X11 or when it cannot be asked.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

} // namespace sinkhole::render
