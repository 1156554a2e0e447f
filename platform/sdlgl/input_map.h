// Keyboard and pad reading helpers of the SDL/GL kit: the PC scan codes of the
// key table (set 1, extended keys + 0x80) mapped to SDL's position-based
// scancodes, so keys are bound by place on any layout; and the stick dead zone.
#pragma once

#include <SDL2/SDL_scancode.h>

namespace sdlgl {

// The SDL scancode at the place of a set-1 scan code; SDL_SCANCODE_UNKNOWN for
// codes outside 1..255 or with no key.
SDL_Scancode ScanCodeToSdl(int code);

// An SDL axis value (-32768..32767) to the kit's -1000..1000: 0 inside the
// dead zone of 22937/65536 of the half range, the rest scaled linearly.
int AxisToStick(int sdlValue);

// Pad button count the kit reports (A, B, X, Y, LB, RB, LT, RT, Start, Back,
// LS, RS, Guide).
constexpr int kPadButtons = 13;

}  // namespace sdlgl
