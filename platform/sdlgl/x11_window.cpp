/*
 * Asks the X server itself for a window's current size, and spots the X events that may change it.
 * Xlib is reached only through the copy SDL has already loaded, so nothing is linked against it.
 */
#include "platform/sdlgl/x11_window.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

namespace sdlgl {

bool X11WindowSize(SDL_Window* window, int& w, int& h) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // Xlib is the one SDL has loaded already; nothing is linked for it.
    using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
    // Looked up once per process. RTLD_NOLOAD gives null instead of loading libX11 when it is not
    // already loaded; the pointer then stays null and every later size request returns false.
    static const GetAttributes getAttributes = [] {
        void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        return xlib ? reinterpret_cast<GetAttributes>(dlsym(xlib, "XGetWindowAttributes")) : nullptr;
    }();
    XWindowAttributes a;
    if (!getAttributes || !getAttributes(info.info.x11.display, info.info.x11.window, &a))
        return false;
    w = a.width;
    h = a.height;
    return w > 0 && h > 0;
}

bool X11SizeMayHaveChanged(const SDL_SysWMmsg* msg) {
    return msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == ConfigureNotify;
}

}  // namespace sdlgl
