/*
 * Reads pad 1 once a frame into a PadInput record. The newly pressed bits are found by comparing
 * with the previous frame's held mask. The stick and the direction bits merge into two axes scaled
 * to -127..127. A keypad-style menu direction follows the axes, with its own hold-and-repeat
 * counter kept in the same record between calls.
 */
#include "framework/input.h"

#include "platform/kit.h"

PadInput g_padInput;

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void UpdatePadInput(PadInput& in) {
    uint32_t previous = in.held;
    in.held = kit().ReadPadButtons(kPadKeyPad1);
    int x = 0, y = 0;
    kit().ReadPadStick(&x, &y, 1);
    // The stick is clamped before the direction bits are added, so a key and an opposite stick
    // cancel out: stick x = -1000 with Right held gives 0.
    x = Clamp(x, -1000, 1000);
    y = Clamp(y, -1000, 1000);
    in.pressed = in.held & ~previous;

    // The direction bits push the axes to full strength, whatever the stick says.
    if (in.held & PadBit::Up) y -= 1000;
    if (in.held & PadBit::Down) y += 1000;
    if (in.held & PadBit::Left) x -= 1000;
    if (in.held & PadBit::Right) x += 1000;
    x = Clamp(x, -1000, 1000);
    y = Clamp(y, -1000, 1000);
    // Scaled by integer division: x = 500 gives 500 * 127 / 1000 = 63.
    in.stickX = Clamp(x * 127 / 1000, -127, 127);
    in.stickY = Clamp(y * 127 / 1000, -127, 127);

    // Menu direction: the first frame of a hold, 30 frames later, then every 6.
    in.menuDirection = 5;
    // A direction needs beyond ±30, but the hold counts at ±30 too. Traced from rest: frame 1
    // gives a direction, then the count runs to 30 at frame 30 and drops to 24, frame 31 gives
    // one, and every sixth frame after that.
    if (!in.repeatHold) {
        if (in.stickX > 30) in.menuDirection += 1;
        if (in.stickX < -30) in.menuDirection -= 1;
        if (in.stickY > 30) in.menuDirection -= 3;
        if (in.stickY < -30) in.menuDirection += 3;
    }
    if (in.stickX >= 30 || in.stickX <= -30 || in.stickY >= 30 || in.stickY <= -30) {
        in.repeatCount += 1;
        in.repeatHold = 1;
        if (in.repeatCount >= 30) {
            in.repeatCount -= 6;
            in.repeatHold = 0;
        }
    } else {
        in.repeatCount = 0;
        in.repeatHold = 0;
    }
}
