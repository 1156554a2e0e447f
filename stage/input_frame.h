// One frame of game input: the only input of every stage object, live, recorded
// or played back from a replay.
#pragma once

#include <cstdint>

// Bits of InputFrame.buttons.
namespace InputBit {
constexpr uint8_t Up = 0x01;
constexpr uint8_t Down = 0x02;
constexpr uint8_t Left = 0x04;
constexpr uint8_t Right = 0x08;
constexpr uint8_t Shot = 0x10;
constexpr uint8_t Slow = 0x20;
constexpr uint8_t Bomb = 0x40;
constexpr uint8_t Switch = 0x80;   // polarity switch
}  // namespace InputBit

struct InputFrame {
    uint8_t buttons = 0;
    uint8_t pressed = 0;     // buttons not held in the last played frame
    uint8_t stickX = 127;    // stick x + 127
    uint8_t stickY = 127;    // stick y + 127
};

// Packs the pad's held bits into InputFrame.buttons (directions and the four game
// buttons; the pause button never enters the frame).
uint8_t PackInput(uint32_t padHeld);
