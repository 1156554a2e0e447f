// The two widgets every menu is built from: MenuCursor, a selection among up to 20
// items moved by the pad's menu direction with a delay of its own and reporting decide
// and cancel; and NameEntry, the eight-letter name typed on a letter grid.
#pragma once

#include <cstdint>

#include "framework/config.h"
#include "framework/input.h"

// What a menu widget's Update reports.
enum class MenuResult : int32_t {
    None = 0,
    Decided = 1,     // MenuCursor: decide; NameEntry: END was chosen
    Cancelled = 2,   // MenuCursor: cancel; NameEntry: cancel at the name's start
};

struct MenuCursor {
    static constexpr int32_t kMaxItems = 20;

    int32_t current = 0;
    int32_t count = 0;
    uint8_t enabled[kMaxItems] = {};
    uint8_t vertical = 1;     // down/up move it (else right/left)
    uint8_t wrap = 1;         // moving past an end wraps to the other end
    int32_t repeatDelay = 0;  // frames to wait after a move
    int32_t repeatTimer = 0;
    int32_t previous = 0;     // item selected before the last move
    int32_t framesSinceChange = 0;

    // count items (at most 20), all enabled, on item 0.
    void Setup(int32_t items, bool isVertical, bool wraps, int32_t delay = 0);

    // One frame: moves by the menu direction (skipping disabled items) and reports
    // Decided (Config.buttons[0] newly pressed), Cancelled (buttons[2]) or None. During
    // the delay after a move nothing is looked at.
    MenuResult Update(const PadInput& input = g_padInput, const Config& config = g_config);
    // Puts the cursor on an item as a move would (previous and the change count
    // follow), so a mark that glides between items glides there too.
    void MoveTo(int32_t item);
};

// Codes of the name entry: 1..75 letters on a 15 x 5 grid, then the bottom-row keys.
namespace NameKey {
constexpr int32_t Space = 76;
constexpr int32_t Back = 77;
constexpr int32_t Delete = 78;
constexpr int32_t End = 79;
}  // namespace NameKey

struct NameEntry {
    int32_t letters[8] = {1, 0, 0, 0, 0, 0, 0, 0};   // glyph codes, 0 empty
    int32_t length = 0;   // where the next letter goes, 0..7
    int32_t column = 0;   // grid column of the cursor
    int32_t row = 0;      // grid row 0..4, 5 for the bottom row
    int32_t code = 1;     // code under the cursor

    // Moves by the menu direction, then handles cancel (back one place, 2 at the start),
    // slow (jump to END) and decide. Returns Decided when END was chosen, Cancelled on
    // cancel at the start of the name, else None.
    MenuResult Update(const PadInput& input = g_padInput, const Config& config = g_config);

    // glyphs: the name glyph images by code 0..80 (ImageTable.letters).
    // The letter grid with its cursor, its box at (x, y).
    void DrawGrid(int32_t x, int32_t y, const int32_t* glyphs, int32_t frame) const;
    // The same grid narrower, at its fixed place (390, 300).
    void DrawGridCompact(const int32_t* glyphs, int32_t frame) const;
    // The eight glyphs from (x, y), spacing apart, with the blinking cursor box at the
    // current position when showCursor is set.
    void DrawName(int32_t y, int32_t x, const int32_t* glyphs, int32_t spacing, int32_t frame,
                  bool showCursor) const;
};
