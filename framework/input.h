// The pad and the keyboard read as one button mask once a frame: held and newly
// pressed bits, the two stick axes in -127..127 (direction keys read full strength)
// and a menu direction with key repeat. The key table behind the keyboard is the kit's.
#pragma once

#include <cstdint>

// Pad mask bits: bit 0 down, 1 left, 2 right, 3 up; bit 4 + i is pad button i.
namespace PadBit {
constexpr uint32_t Down = 0x1;
constexpr uint32_t Left = 0x2;
constexpr uint32_t Right = 0x4;
constexpr uint32_t Up = 0x8;
}  // namespace PadBit

struct PadInput {
    uint32_t held = 0;          // mask of this frame
    uint32_t pressed = 0;       // held and not held the frame before
    int32_t stickX = 0;         // -127..127, right positive
    int32_t stickY = 0;         // -127..127, down positive
    int32_t menuDirection = 5;  // keypad notation: 5 none, 2 down, 8 up, 4 left, 6 right, ...
    uint8_t repeatHold = 0;     // the repeat delay runs; menuDirection stays 5 meanwhile
    int32_t repeatCount = 0;    // frames the axes have been held beyond 30
};

// The frame's reading, used by every scene.
extern PadInput g_padInput;

// Reads pad 1 with the keyboard merged and the pad's stick into the record.
void UpdatePadInput(PadInput& input);
inline void UpdatePadInput() { UpdatePadInput(g_padInput); }
