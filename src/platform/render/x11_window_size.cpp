// Kept apart: the X11 headers that SDL's window-system header brings define macros (None, Status...)
// that clash with ordinary names.
#include "platform/render/x11_window_size.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

namespace sinkhole::render {

// The size the X server gave the window. SDL reports the size it asked for: without a window manager
// that honours full screen (a bare X server, a virtual display) that is a size the window never got,
// and drawing to it crops the picture. Libx11 is SDL's own (loaded by it), looked up at run time.
bool X11WindowSize(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    using GetGeometry =
        int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    static const auto getGeometry = [] {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        return x11 ? reinterpret_cast<GetGeometry>(dlsym(x11, "XGetGeometry")) : nullptr;
    }();
    if (!getGeometry) return false;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!getGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth) ||
        w == 0 || h == 0)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool X11WindowReconfigured(SDL_Window* window, const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != ConfigureNotify) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
           message.msg.x11.event.xconfigure.window == info.info.x11.window;
}

} // namespace sinkhole::render
