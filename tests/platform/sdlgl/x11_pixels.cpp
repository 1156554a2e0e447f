/*
 * Reads pixels from, and resizes, the X11 window behind an SDL window by looking up Xlib functions
 * at run time in the copy of the library that is already loaded. Both functions take the display
 * and window from SDL's window-manager info, and both return false when the window is not an X11
 * one. Reading grabs the whole window as a single image and then samples the requested points.
 */
#include "x11_pixels.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace gltest {

bool ReadX11WindowPixels(SDL_Window* window, const int* xs, const int* ys, int count, uint32_t* out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // The Xlib SDL has loaded.
    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
    using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
    // RTLD_NOLOAD returns a handle only if the library is already loaded, so no second copy of
    // Xlib is ever pulled in.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return false;
    auto getImage = reinterpret_cast<GetImage>(dlsym(xlib, "XGetImage"));
    auto getAttributes = reinterpret_cast<GetAttributes>(dlsym(xlib, "XGetWindowAttributes"));
    XWindowAttributes a;
    XImage* image = nullptr;
    if (getImage && getAttributes && getAttributes(info.info.x11.display, info.info.x11.window, &a))
        image = getImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(a.width),
                         static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    // XGetPixel and XDestroyImage are Xutil macros that call through the image's own function
    // pointers, so they still work after dlclose.
    dlclose(xlib);
    if (!image) return false;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        // A point outside the window leaves its out slot unwritten and makes the result false, but
        // the remaining points are still read.
        if (xs[i] < 0 || ys[i] < 0 || xs[i] >= a.width || ys[i] >= a.height) {
            ok = false;
            continue;
        }
        // The mask keeps only the low 24 bits, so 0xFF123456 becomes 0x123456.
        out[i] = static_cast<uint32_t>(XGetPixel(image, xs[i], ys[i])) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return ok;
}

bool ResizeX11Window(SDL_Window* window, int w, int h) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    using Resize = int (*)(Display*, Window, unsigned, unsigned);
    using Flush = int (*)(Display*);
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return false;
    auto resize = reinterpret_cast<Resize>(dlsym(xlib, "XResizeWindow"));
    auto flush = reinterpret_cast<Flush>(dlsym(xlib, "XFlush"));
    // The result is false only when a symbol is missing. XFlush sends the resize request without
    // waiting for the server to apply it.
    const bool ok = resize && flush;
    if (ok) {
        resize(info.info.x11.display, info.info.x11.window, static_cast<unsigned>(w), static_cast<unsigned>(h));
        flush(info.info.x11.display);
    }
    dlclose(xlib);
    return ok;
}

}  // namespace gltest
