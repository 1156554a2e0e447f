/*
 * Drives UpdatePadInput frame by frame through the harness kit: it sets hk->keysDown, pad buttons
 * or raw stick values and reads back the PadInput record. The record holds the held mask, the
 * newly pressed edges, the stick axes scaled to ±127 and a menu direction in keypad numbering,
 * with 5 for none. PadInput carries repeat counters between calls, so each test reuses one record
 * across frames, and a test that swaps the kit restores the harness kit at its end.
 */
#include "framework/input.h"

#include <vector>

#include "harness.h"

namespace {

class InputTest : public KitTest {
protected:
    PadInput in;
    // Menu directions over n frames.
    std::vector<int> Directions(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            UpdatePadInput(in);
            out.push_back(in.menuDirection);
        }
        return out;
    }
};

TEST_F(InputTest, KeyboardAloneDrivesMaskAxesAndPressedEdges) {
    hk->keysDown = {Key::Down, Key::Left, Key::Z};
    UpdatePadInput(in);
    // Down, Left and Z map to 0x1, 0x2 and 0x10. On the first frame every held bit is also a new
    // edge.
    EXPECT_EQ(in.held, 0x1u | 0x2u | 0x10u);
    EXPECT_EQ(in.pressed, in.held);
    EXPECT_EQ(in.stickX, -127);
    EXPECT_EQ(in.stickY, 127);
    EXPECT_EQ(in.menuDirection, 1);   // down-left
    UpdatePadInput(in);
    EXPECT_EQ(in.pressed, 0u);        // held on: no new edge
    hk->keysDown = {Key::Pad8, Key::Right, Key::Escape};
    UpdatePadInput(in);
    EXPECT_EQ(in.held, 0x8u | 0x4u | 0x1000u);
    EXPECT_EQ(in.pressed, 0x8u | 0x4u | 0x1000u);
    EXPECT_EQ(in.stickX, 127);
    EXPECT_EQ(in.stickY, -127);
}

TEST_F(InputTest, HeldDirectionRepeatsAfter30FramesThenEvery6) {
    hk->keysDown = {Key::Down};
    std::vector<int> d = Directions(50);
    for (int frame = 1; frame <= 50; ++frame) {
        // The first frame reports at once, then nothing until frame 31, then frames 37, 43 and 49,
        // one every 6.
        bool reported = frame == 1 || (frame >= 31 && (frame - 31) % 6 == 0);
        EXPECT_EQ(d[frame - 1], reported ? 2 : 5) << "frame " << frame;
    }
}

TEST_F(InputTest, ReleaseResetsTheRepeatAtOnce) {
    hk->keysDown = {Key::Right};
    Directions(10);
    hk->keysDown.clear();
    // Releasing gives 5 on the next frame and zeroes both repeat counters, so a new direction is
    // reported at once and then pauses.
    EXPECT_EQ(Directions(1)[0], 5);
    EXPECT_EQ(in.repeatCount, 0);
    EXPECT_EQ(in.repeatHold, 0);
    hk->keysDown = {Key::Left};
    EXPECT_EQ(Directions(2), (std::vector<int>{4, 5}));
}

TEST_F(InputTest, KeyBoundToTwoBitsSetsBoth) {
    // One key bound to the mask 0x90 sets both of its bits when held.
    hk->MapKeysToPadBit(1, 0x10 | 0x80, Key::Z, -1, 0, 0);
    hk->keysDown = {Key::Z};
    UpdatePadInput(in);
    EXPECT_EQ(in.held, 0x90u);
    // The start-up bindings of the two Shift keys.
    hk->MapKeysToPadBit(1, 0x4000, Key::LShift, -1, -1, -1);
    hk->keysDown = {Key::LShift};
    UpdatePadInput(in);
    EXPECT_EQ(in.held, 0x4000u);
}

TEST_F(InputTest, PadStickScalesAndItsDirectionBitReadsFullStrength) {
    hk->padPresent = true;
    // A pad stick left gives the left bit 0x2 and a full -127 axis, and pad button 1 shows as
    // 0x20.
    hk->stickX = -500;
    hk->padButtons = 0x20;   // pad button 1
    UpdatePadInput(in);
    EXPECT_EQ(in.held, 0x2u | 0x20u);
    EXPECT_EQ(in.stickX, -127);   // -500 - 1000 clamps to -1000
    EXPECT_EQ(in.stickY, 0);
    EXPECT_EQ(in.menuDirection, 4);
}

// A stick reading without its direction bit (a pad reporting a small axis value).
class RawStickKit : public HeadlessKit {
public:
    int x = 0, y = 0;
    // Returns the raw axes and 0, so only the scaled stick values, not a direction bit, reach the
    // input record.
    int ReadPadStick(int* ox, int* oy, int) override {
        *ox = x;
        *oy = y;
        return 0;
    }
};

TEST_F(InputTest, StickOfExactly30CountsForRepeatButGivesNoDirection) {
    RawStickKit raw;
    // Swaps in the raw-stick kit for this test. It is restored at the end so later tests see the
    // harness kit.
    SetKit(&raw);
    struct Case {
        int x, y;
        int stickX, stickY, direction, hold;
    } cases[] = {
        {237, 0, 30, 0, 5, 1},      // 237 * 127 / 1000 = 30
        {245, 0, 31, 0, 6, 1},
        {0, -237, 0, -30, 5, 1},
        {-236, 0, -29, 0, 5, 0},    // truncates toward zero
        {5000, -5000, 127, -127, 9, 1},   // out-of-range readings clamp
    };
    for (const Case& c : cases) {
        PadInput p;
        raw.x = c.x;
        raw.y = c.y;
        UpdatePadInput(p);
        EXPECT_EQ(p.stickX, c.stickX) << c.x;
        EXPECT_EQ(p.stickY, c.stickY) << c.y;
        EXPECT_EQ(p.menuDirection, c.direction) << c.x << "," << c.y;
        EXPECT_EQ(p.repeatHold, c.hold) << c.x << "," << c.y;
    }
    SetKit(hk.get());
}

}  // namespace
