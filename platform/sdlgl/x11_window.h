// What the X server says about a window. Kept apart because Xlib's headers define
// names (None, Status, ...) that clash with the kit's.
#pragma once

#include <SDL2/SDL.h>

namespace sdlgl {

// The window's size as the X server has it. SDL keeps the size it asked for: on a
// server without a window manager a switch to full screen is never carried out, yet
// SDL then reports the desktop's size. False when the window is not an X11 one.
bool X11WindowSize(SDL_Window* window, int& w, int& h);

// Whether an event SDL passed on from the X server (SDL_SYSWMEVENT, when
// enabled) says a window's size may have changed: a ConfigureNotify.
bool X11SizeMayHaveChanged(const SDL_SysWMmsg* msg);

}  // namespace sdlgl
