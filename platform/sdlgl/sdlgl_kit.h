// The kit on Linux: SDL2 window, input and audio, OpenGL 3.3 core drawing,
// FreeType text.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit.h"

// Creates the SDL/GL backend (nothing is opened until InitSystem).
Kit* CreateSdlGlKit();

// Diagnostics for tests and the benchmark; the kit must come from
// CreateSdlGlKit (other kits give -1 / false).
// GL draw calls issued since the kit was made.
long SdlGlDrawCalls(Kit& k);
// Since the kit was made: triangles the GL was sent to draw, and pixels it
// copied between draw targets instead of drawing them (0 on other kits).
void SdlGlWorkSent(Kit& k, long* triangles, double* pixelsCopied);
// A draw target's pixels (or the back buffer's, -2) as stored: premultiplied
// 0xAARRGGBB, top row first.
bool SdlGlReadTargetPixels(Kit& k, int target, std::vector<uint32_t>& argb, int* w, int* h);
// Model draws grouped (the default) or sent one by one, for comparing the two.
void SdlGlGroupModels(Kit& k, bool on);
// Waits until every GL command issued so far has finished (timing).
void SdlGlFinish(Kit& k);
// Sends the GL what the kit holds back, without waiting for it.
void SdlGlSendHeld(Kit& k);
// Has the GL build its code for every way the game draws in 2D, so that no
// frame of play waits for it: one call once the kit is up, best while the
// caution fades in. Milliseconds taken (-1: not the SDL/GL kit or not up).
double SdlGlWarmUp(Kit& k);
