// Reading what an X server shows in a window, for the tests that run on Xvfb. Kept
// apart from the kit's headers: Xlib defines names (Font, None, ...) that clash.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

namespace gltest {

// The colours (0xRRGGBB) the server shows at the given points of the window. False
// when the window is not an X11 one or its picture cannot be read.
bool ReadX11WindowPixels(SDL_Window* window, const int* xs, const int* ys, int count, uint32_t* out);

// Resizes the window on the server, as a window manager would, without SDL
// asking for it. False when the window is not an X11 one.
bool ResizeX11Window(SDL_Window* window, int w, int h);

}  // namespace gltest
