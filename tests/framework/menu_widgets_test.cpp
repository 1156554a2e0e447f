/*
 * Tests MenuCursor and NameEntry, two menu widgets advanced once per frame by Update with a
 * PadInput and a Config, together with NameEntry's grid and name drawing through the recording
 * kit. Dir builds a PadInput with only a menu direction in keypad numbering (5 for none) and a
 * pressed mask, so each case controls one frame's input exactly. With a default Config, 0x10
 * decides and 0x40 cancels, as the cases show. Update returns a MenuResult telling whether the
 * frame ended the menu.
 */
#include "framework/menu_widgets.h"

#include <vector>

#include "framework/helpers.h"
#include "harness.h"

namespace {

// Leaves every other PadInput field at its default, so only the direction and the pressed edges
// reach Update.
PadInput Dir(int d, uint32_t pressed = 0) {
    PadInput p;
    p.menuDirection = d;
    p.pressed = pressed;
    return p;
}

// ---- MenuCursor ----------------------------------------------------------------

TEST(MenuCursor, MovesSkippingDisabledItemsAndWrapping) {
    Config cfg;
    MenuCursor c;
    // Four items, vertical, with wrap. Items 1 and 2 are then disabled, so moving down from 0
    // jumps straight to 3.
    c.Setup(4, true, true);
    c.enabled[1] = c.enabled[2] = 0;
    c.framesSinceChange = 9;
    EXPECT_EQ(c.Update(Dir(2), cfg), MenuResult::None);
    EXPECT_EQ(c.current, 3);
    EXPECT_EQ(c.previous, 0);
    EXPECT_EQ(c.framesSinceChange, 0);
    c.Update(Dir(2), cfg);
    EXPECT_EQ(c.current, 0);   // wrapped
    c.Update(Dir(8), cfg);
    EXPECT_EQ(c.current, 3);
    c.Update(Dir(5), cfg);
    // An idle frame adds one to framesSinceChange, and a move resets it to 0.
    EXPECT_EQ(c.framesSinceChange, 1);
}

TEST(MenuCursor, DirectionsByOrientation) {
    Config cfg;
    struct Case {
        bool vertical;
        int direction;
        int expected;   // from item 1 of 3
    } cases[] = {
        {true, 2, 2}, {true, 1, 2}, {true, 3, 2}, {true, 8, 0}, {true, 7, 0}, {true, 9, 0},
        {true, 4, 1}, {true, 6, 1}, {false, 6, 2}, {false, 3, 2}, {false, 9, 2}, {false, 4, 0},
        {false, 1, 0}, {false, 7, 0}, {false, 2, 1}, {false, 8, 1},
    };
    for (const Case& k : cases) {
        MenuCursor c;
        c.Setup(3, k.vertical, true);
        c.current = 1;
        c.Update(Dir(k.direction), cfg);
        EXPECT_EQ(c.current, k.expected) << k.vertical << " " << k.direction;
    }
}

TEST(MenuCursor, AtTheEndWithoutWrapStaysButTheDelayStarts) {
    Config cfg;
    MenuCursor c;
    // The fourth argument is the repeat delay. A move blocked at the end still loads repeatTimer
    // with it.
    c.Setup(3, true, false, 4);
    c.current = 2;
    c.Update(Dir(2), cfg);
    EXPECT_EQ(c.current, 2);
    EXPECT_EQ(c.repeatTimer, 4);
    // Disabled items up to the end do not wrap either.
    c.Setup(4, true, false);
    c.enabled[2] = c.enabled[3] = 0;
    c.current = 1;
    c.Update(Dir(2), cfg);
    EXPECT_EQ(c.current, 1);
}

TEST(MenuCursor, DecideDuringTheDelayIsLost) {
    Config cfg;
    MenuCursor c;
    // While the timer counts down, one per update, both moves and decides are dropped. Only when
    // it reaches 0 is the input read again.
    c.Setup(5, true, true, 3);
    EXPECT_EQ(c.Update(Dir(2), cfg), MenuResult::None);
    EXPECT_EQ(c.current, 1);
    EXPECT_EQ(c.Update(Dir(5, 0x10), cfg), MenuResult::None);   // timer 3 -> 2: ignored
    EXPECT_EQ(c.Update(Dir(2, 0x10), cfg), MenuResult::None);   // 2 -> 1: no move either
    EXPECT_EQ(c.current, 1);
    EXPECT_EQ(c.Update(Dir(5, 0x10), cfg), MenuResult::Decided);   // 1 -> 0: looked at again
    // A negative timer is brought back to 0 rather than counted further down.
    c.repeatTimer = -5;
    EXPECT_EQ(c.Update(Dir(5), cfg), MenuResult::None);
    EXPECT_EQ(c.repeatTimer, 0);
}

TEST(MenuCursor, DecideAndCancelFollowTheConfiguredButtons) {
    Config cfg;
    // Config buttons 0 and 2 replace the default decide and cancel masks. With both pressed,
    // decide wins.
    cfg.buttons[0] = 0x200;
    cfg.buttons[2] = 0x800;
    MenuCursor c;
    c.Setup(2, true, true);
    EXPECT_EQ(c.Update(Dir(5, 0x10), cfg), MenuResult::None);
    EXPECT_EQ(c.Update(Dir(5, 0x200), cfg), MenuResult::Decided);
    EXPECT_EQ(c.Update(Dir(5, 0x800), cfg), MenuResult::Cancelled);
    EXPECT_EQ(c.Update(Dir(5, 0xA00), cfg), MenuResult::Decided);   // decide first
}

TEST(MenuCursor, AllDisabledOrTooManyItemsNeverRunAway) {
    Config cfg;
    MenuCursor c;
    c.Setup(3, true, true);
    // With no item enabled the search finds nothing, and the cursor stays where it was.
    for (auto& e : c.enabled) e = 0;
    c.current = 1;
    c.Update(Dir(2), cfg);
    EXPECT_EQ(c.current, 1);
    c.Setup(3, true, false);
    // A count above the record's capacity still keeps the moved cursor in range. Here it lands on
    // 0.
    c.count = 25;   // more than the record holds
    for (auto& e : c.enabled) e = 1;
    c.current = 19;
    c.wrap = 1;
    c.Update(Dir(2), cfg);
    EXPECT_EQ(c.current, 0);
}

// ---- NameEntry -----------------------------------------------------------------

TEST(NameEntry, GridMovesAndWraps) {
    Config cfg;
    struct Case {
        int from, direction, to;
    } cases[] = {
        {1, 2, 16},  {61, 2, 76}, {65, 2, 76}, {66, 2, 77}, {68, 2, 77}, {71, 2, 78},
        {72, 2, 79}, {75, 2, 79}, {76, 2, 4},  {77, 2, 7},  {78, 2, 9},  {79, 2, 12},
        {16, 8, 1},  {76, 8, 64}, {77, 8, 67}, {78, 8, 69}, {79, 8, 72}, {1, 8, 76},
        {8, 8, 77},  {15, 8, 79}, {1, 4, 15},  {16, 4, 30}, {5, 4, 4},   {76, 4, 79},
        {77, 4, 76}, {15, 6, 1},  {30, 6, 16}, {79, 6, 76}, {76, 6, 77}, {7, 3, 7},
        {7, 1, 7},   {7, 5, 7},
    };
    for (const Case& k : cases) {
        NameEntry e;
        e.code = k.from;
        e.Update(Dir(k.direction), cfg);
        EXPECT_EQ(e.code, k.to) << k.from << " dir " << k.direction;
        if (k.to >= 76) {
            EXPECT_EQ(e.row, 5);
            EXPECT_EQ(e.column, k.to - 76);
        } else {
            EXPECT_EQ(e.row, (k.to - 1) / 15);
            EXPECT_EQ(e.column, (k.to - 1) % 15);
        }
    }
}

TEST(NameEntry, TypingEightLettersJumpsToEndAndTheEighthCanBeRetyped) {
    Config cfg;
    NameEntry e;
    // Each decide writes the code at the current place and advances. After the eighth letter the
    // position stays at 7 and the cursor jumps to the end key.
    for (int i = 0; i < 8; ++i) {
        e.code = 10 + i;
        EXPECT_EQ(e.Update(Dir(5, 0x10), cfg), MenuResult::None);
    }
    EXPECT_EQ(e.length, 7);
    EXPECT_EQ(e.letters[7], 17);
    EXPECT_EQ(e.code, NameKey::End);
    EXPECT_EQ(e.row, 5);
    // Deciding a letter at the last place replaces letters[7] and leaves earlier letters and the
    // length alone.
    e.code = 40;
    e.Update(Dir(5, 0x10), cfg);
    EXPECT_EQ(e.letters[7], 40);
    EXPECT_EQ(e.letters[6], 16);
    EXPECT_EQ(e.length, 7);
    EXPECT_EQ(e.Update(Dir(5, 0x10), cfg), MenuResult::Decided);   // on END
}

TEST(NameEntry, SpaceBackDeleteCancelAndSlow) {
    Config cfg;
    NameEntry e;
    EXPECT_EQ(e.letters[0], 1);
    // letters[0] starts at 1. Cancelling or deleting with nothing typed ends the entry as
    // Cancelled.
    EXPECT_EQ(e.Update(Dir(5, 0x40), cfg), MenuResult::Cancelled);   // cancel with an empty name
    e.code = NameKey::Delete;
    EXPECT_EQ(e.Update(Dir(5, 0x10), cfg), MenuResult::Cancelled);   // delete at the start

    e.code = 5;
    e.Update(Dir(5, 0x10), cfg);
    e.code = NameKey::Space;
    e.Update(Dir(5, 0x10), cfg);
    e.code = 9;
    e.Update(Dir(5, 0x10), cfg);
    EXPECT_EQ(e.length, 3);
    // The space key writes 0 into its place.
    EXPECT_EQ(e.letters[1], 0);

    // Cancel steps back and puts the cursor on the letter there, erasing nothing.
    EXPECT_EQ(e.Update(Dir(5, 0x40), cfg), MenuResult::None);
    EXPECT_EQ(e.length, 2);
    EXPECT_EQ(e.code, 9);
    EXPECT_EQ(e.letters[2], 9);
    e.Update(Dir(5, 0x40), cfg);
    EXPECT_EQ(e.code, NameKey::Space);   // an empty place shows the space key

    // Back moves without erasing; delete erases at the position and moves back.
    e.length = 2;
    e.code = NameKey::Back;
    e.Update(Dir(5, 0x10), cfg);
    EXPECT_EQ(e.length, 1);
    e.length = 2;
    e.code = NameKey::Delete;
    e.Update(Dir(5, 0x10), cfg);
    EXPECT_EQ(e.letters[2], 0);
    EXPECT_EQ(e.length, 1);

    // Slow jumps to END; decide there ends the entry.
    e.code = 33;
    // 0x20 jumps to the end key without ending. 0x30 also carries decide, which ends the entry on
    // that key.
    EXPECT_EQ(e.Update(Dir(5, 0x20), cfg), MenuResult::None);
    EXPECT_EQ(e.code, NameKey::End);
    EXPECT_EQ(e.Update(Dir(5, 0x30), cfg), MenuResult::Decided);
}

// ---- drawing -------------------------------------------------------------------

class NameDrawTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // Eighty-one 20x30 glyph images indexed by code. Clearing the calls leaves only the draws
        // under test.
        for (int32_t& h : glyphs) h = hk->CreateRenderTargetImage(20, 30, 1);
        hk->ClearCalls();
    }
    const DrawCall* GlyphAt(int x, int y) const {
        for (const DrawCall& c : hk->calls)
            if (c.op == "DrawImage" && c.x == x && c.y == y) return &c;
        return nullptr;
    }
    // Maps a draw back to the code whose glyph it used, or -1 for a null draw or an unknown image.
    int CodeOf(const DrawCall* c) const {
        for (int i = 0; i < 81; ++i)
            if (c && glyphs[i] == c->img) return i;
        return -1;
    }
    std::vector<DrawCall> Rects() const {
        std::vector<DrawCall> out;
        for (const DrawCall& c : hk->calls)
            if (c.op == "DrawRectangle") out.push_back(c);
        return out;
    }
    int32_t glyphs[81];
};

TEST_F(NameDrawTest, NameWithBlinkingCursor) {
    NameEntry e;
    e.letters[1] = 30;
    e.length = 2;
    for (int frame : {0, 14, 15, 29, 30}) {
        hk->ClearCalls();
        // The name's eight glyphs sit at x = 240 + 20 i on y = 200. The cursor box marks place 2,
        // 2 pixels in, 16 wide, from y 203 to 227. It blinks with a 30-frame period: shown for
        // frames 0-14, hidden for 15-29.
        e.DrawName(200, 240, glyphs, 20, frame, true);
        EXPECT_EQ(hk->CountCalls("DrawImage"), 8);
        EXPECT_EQ(CodeOf(GlyphAt(260, 200)), 30);
        auto rects = Rects();
        bool shown = (frame / 15) % 2 == 0;
        ASSERT_EQ(rects.size(), shown ? 1u : 0u) << frame;
        if (shown) {
            EXPECT_EQ(rects[0].x, 282);
            EXPECT_EQ(rects[0].y, 203);
            EXPECT_EQ(rects[0].x2, 298);
            EXPECT_EQ(rects[0].y2, 227);
            EXPECT_EQ(rects[0].strength, 127);
            EXPECT_EQ(rects[0].colour & 0xFFFFFFu, 0xFFFFFFu);
        }
    }
    hk->ClearCalls();
    e.DrawName(200, 240, glyphs, 20, 0, false);
    EXPECT_TRUE(Rects().empty());
}

TEST_F(NameDrawTest, GridBoxCursorLettersAndKeys) {
    NameEntry e;
    e.code = 29;   // row 1, column 13
    e.row = 1;
    e.column = 13;
    // The box spans 450 x 210 at strength 191. Cells are 30 wide and 35 tall, and columns from 13
    // onward shift a further 12 pixels. That puts code 29 (row 1, column 13) at 140 + 390 + 12 and
    // y 335. The four keys sit on y 475, and 75 letters plus 4 keys give the 79 glyph draws.
    e.DrawGrid(140, 300, glyphs, 10);
    auto rects = Rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x, 140);
    EXPECT_EQ(rects[0].y, 300);
    EXPECT_EQ(rects[0].x2, 590);
    EXPECT_EQ(rects[0].y2, 510);
    EXPECT_EQ(rects[0].strength, 191);
    EXPECT_EQ(rects[1].x, 140 + 390 + 12);
    EXPECT_EQ(rects[1].y, 335);
    EXPECT_EQ(rects[1].x2 - rects[1].x, 20);
    EXPECT_EQ(rects[1].colour, MakeHueColor(60));
    EXPECT_EQ(hk->CountCalls("DrawImage"), 79);
    EXPECT_EQ(CodeOf(GlyphAt(140, 300)), 1);
    EXPECT_EQ(CodeOf(GlyphAt(140 + 360, 300)), 13);
    EXPECT_EQ(CodeOf(GlyphAt(140 + 390 + 12, 335)), 29);
    EXPECT_EQ(CodeOf(GlyphAt(140 + 420 + 12, 440)), 75);
    EXPECT_EQ(CodeOf(GlyphAt(232, 475)), 76);
    EXPECT_EQ(CodeOf(GlyphAt(457, 475)), 79);

    hk->ClearCalls();
    e.code = NameKey::Delete;
    e.row = 5;
    e.column = 2;
    // The compact grid has its box fixed from x 390 to 720. Cells are 22 wide, again with 12 extra
    // from column 13. The keys are 55 apart from x 462, and the key cursor is 40 wide.
    e.DrawGridCompact(glyphs, 0);
    rects = Rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x, 390);
    EXPECT_EQ(rects[0].x2, 720);
    EXPECT_EQ(rects[0].y2, 510);
    EXPECT_EQ(rects[1].x, 462 + 110);
    EXPECT_EQ(rects[1].y, 475);
    EXPECT_EQ(rects[1].x2 - rects[1].x, 40);
    EXPECT_EQ(CodeOf(GlyphAt(390 + 22 * 12, 300)), 13);
    EXPECT_EQ(CodeOf(GlyphAt(402 + 22 * 13, 300)), 14);
    EXPECT_EQ(CodeOf(GlyphAt(462 + 165, 475)), 79);
}

}  // namespace
