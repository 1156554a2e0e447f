/*
 * MenuCursor moves a selection through enabled items with a frame delay after each move. NameEntry
 * moves a cursor over a 15 x 5 letter grid plus a row of four keys, and edits an eight-slot name.
 * Both read the frame's PadInput menu direction and newly pressed bits, with buttons taken from
 * Config.buttons. The two grid drawings share DrawGridWith and differ only in their GridLayout
 * numbers.
 */
#include "framework/menu_widgets.h"

#include "framework/helpers.h"
#include "platform/kit.h"

namespace {

// Codes above this have no glyph, so DrawName skips them rather than index past the 0..80 table.
constexpr int32_t kMaxGlyph = 80;

// Only bits newly pressed this frame count; a held button does not decide again.
bool Pressed(const PadInput& in, int32_t mask) {
    return (in.pressed & static_cast<uint32_t>(mask)) != 0;
}

// Bottom-row key under a letter column, and the letter a key leads back to.
int32_t KeyBelowColumn(int32_t column) {
    // Columns 0-4 lead to SPACE, 5-7 to BACK, 8-10 to DELETE and 11-14 to END; column 6 gives
    // BACK.
    if (column <= 4) return NameKey::Space;
    if (column <= 7) return NameKey::Back;
    if (column <= 10) return NameKey::Delete;
    return NameKey::End;
}

// Where a code sits on the grid: letter cells from (x, y) stepping cellStep (plus
// the gap before columns 13 and 14), keys from keyX stepping keyStep on the bottom row.
struct GridLayout {
    int32_t x, y, cellStep, keyX, keyStep;
    // Example with cellStep 30: column 12 is at x + 360, and column 13 is at x + 390 + 12 because
    // of the extra gap.
    int32_t LetterX(int32_t column) const { return x + cellStep * column + (column >= 13 ? 12 : 0); }
};

// The dark box is drawn at alpha 191, then blending is reset so the cursor and glyphs draw opaque.
// The cursor colour cycles with frame * 6.
void DrawGridWith(const NameEntry& e, const GridLayout& g, int32_t boxX2, int32_t boxY2,
                  const int32_t* glyphs, int32_t frame) {
    Kit& k = kit();
    k.SetBlendMode(kBlendAlpha, 191);
    k.DrawRectangle(g.x, g.y, boxX2, boxY2, MakeDisplayColor(0, 0, 0), 1);
    k.SetBlendMode(kBlendNone, 255);

    uint32_t hue = MakeHueColor(frame * 6);
    if (e.row >= 5) {
        // Bottom-row cursor: the key index (code - SPACE) picks the slot, 40 wide on the row at y
        // + 175.
        int32_t cx = g.keyX + g.keyStep * (e.code - NameKey::Space);
        k.DrawRectangle(cx, g.y + 175, cx + 40, g.y + 205, hue, 1);
    } else {
        int32_t cx = g.LetterX(e.column);
        int32_t cy = g.y + 35 * e.row;
        k.DrawRectangle(cx, cy, cx + 20, cy + 30, hue, 1);
    }
    // Without a glyph table only the box and cursor are drawn.
    if (!glyphs) return;
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t j = 0; j < 15; ++j)
            k.DrawImage(g.LetterX(j), g.y + 35 * i, glyphs[1 + 15 * i + j], 1);
    for (int32_t key = 0; key < 4; ++key)
        k.DrawImage(g.keyX + g.keyStep * key, g.y + 175, glyphs[NameKey::Space + key], 1);
}

}  // namespace

// ---- MenuCursor ----------------------------------------------------------------

void MenuCursor::Setup(int32_t items, bool isVertical, bool wraps, int32_t delay) {
    // Items past the clamped count are disabled, so Update never lands on them.
    count = items < 0 ? 0 : items > kMaxItems ? kMaxItems : items;
    for (int32_t i = 0; i < kMaxItems; ++i) enabled[i] = i < count ? 1 : 0;
    vertical = isVertical ? 1 : 0;
    wrap = wraps ? 1 : 0;
    repeatDelay = delay;
    repeatTimer = 0;
    current = 0;
    previous = 0;
    framesSinceChange = 0;
}

MenuResult MenuCursor::Update(const PadInput& input, const Config& config) {
    framesSinceChange += 1;
    // A negative timer is put back to 0. While the timer is above 0 the frame returns None without
    // reading decide or cancel either.
    if (repeatTimer > 0)
        repeatTimer -= 1;
    else if (repeatTimer < 0)
        repeatTimer = 0;
    if (repeatTimer > 0) return MenuResult::None;

    int32_t d = input.menuDirection;
    int32_t step = 0;
    // Vertical uses the keypad's lower row (1-3) for +1 and upper row (7-9) for -1; horizontal
    // uses the right column (3, 6, 9) and left column (1, 4, 7).
    if (vertical) {
        if (d >= 1 && d <= 3) step = 1;
        if (d >= 7 && d <= 9) step = -1;
    } else {
        if (d == 3 || d == 6 || d == 9) step = 1;
        if (d == 1 || d == 4 || d == 7) step = -1;
    }
    if (step != 0) {
        // The delay restarts on any move attempt, even one that finds no enabled item.
        repeatTimer = repeatDelay;
        int32_t n = count < 0 ? 0 : count > kMaxItems ? kMaxItems : count;
        int32_t i = current;
        // At most n tries, so an all-disabled menu ends the search. Without wrap, running off an
        // end stops with the current item unchanged. Example: 5 items, current 4, wrap on, step
        // +1: i becomes 5, wraps to 0, and is taken if enabled.
        for (int32_t tries = 0; tries < n; ++tries) {
            i += step;
            if (i >= n || i < 0) {
                if (!wrap) break;
                i = i >= n ? 0 : n - 1;
            }
            if (enabled[i]) {
                if (i != current) {
                    previous = current;
                    current = i;
                    framesSinceChange = 0;
                }
                break;
            }
        }
    }

    // Decide is checked first, so pressing both buttons in one frame reports Decided. A move and a
    // decide can happen in the same frame.
    if (Pressed(input, config.buttons[0])) return MenuResult::Decided;
    if (Pressed(input, config.buttons[2])) return MenuResult::Cancelled;
    return MenuResult::None;
}

void MenuCursor::MoveTo(int32_t item) {
    // Setting the current item again keeps previous and framesSinceChange as they are.
    if (current == item) return;
    previous = current;
    current = item;
    framesSinceChange = 0;
}

// ---- NameEntry -----------------------------------------------------------------

MenuResult NameEntry::Update(const PadInput& input, const Config& config) {
    // Out-of-range state is repaired first, so the row and column can always be derived from code.
    if (code < 1 || code > NameKey::End) code = 1;
    if (length < 0) length = 0;
    if (length > 7) length = 7;
    // Example: code 17 gives row 1, column 1; code 78 (DELETE) gives row 5, column 2.
    auto place = [&] {
        if (code >= NameKey::Space) {
            row = 5;
            column = code - NameKey::Space;
        } else {
            row = (code - 1) / 15;
            column = (code - 1) % 15;
        }
    };
    place();

    // Only the four straight directions move the cursor; diagonals fall to default.
    switch (input.menuDirection) {
    case 2:   // down
        // Down from the bottom row wraps to the top row above each key: SPACE to 4, BACK to 7,
        // DELETE to 9, END to 12. Up from row 0 goes to the key below the column, and up from the
        // keys goes to row 4 (64, 67, 69, 72).
        if (row <= 3)
            code += 15;
        else if (row == 4)
            code = KeyBelowColumn(column);
        else
            code = code == NameKey::Space ? 4 : code == NameKey::Back ? 7 : code == NameKey::Delete ? 9 : 12;
        break;
    case 8:   // up
        if (row >= 1 && row <= 4)
            code -= 15;
        else if (row == 5)
            code = code == NameKey::Space ? 64 : code == NameKey::Back ? 67 : code == NameKey::Delete ? 69 : 72;
        else
            code = KeyBelowColumn(column);
        break;
    case 4:   // left
        // Left and right wrap within the row: a letter row jumps by 14, and the key row by 3
        // (SPACE to END and back).
        if (column == 0)
            code += row == 5 ? 3 : 14;
        else
            code -= 1;
        break;
    case 6:   // right
        if (row == 5 ? column == 3 : column == 14)
            code -= row == 5 ? 3 : 14;
        else
            code += 1;
        break;
    default:
        break;
    }
    place();

    // Cancel steps back one place and puts the cursor on the letter stored there (SPACE for an
    // empty slot). A stored code outside 1..75 leaves the cursor where it is.
    if (Pressed(input, config.buttons[2])) {
        if (length == 0) return MenuResult::Cancelled;
        length -= 1;
        int32_t at = letters[length];
        if (at == 0)
            code = NameKey::Space;
        else if (at >= 1 && at < NameKey::Space)
            code = at;
        place();
    }
    if (Pressed(input, config.buttons[1])) {
        code = NameKey::End;
        place();
    }
    // Decide is read after cancel and the jump to END, so pressing the jump button and decide
    // together returns Decided.
    if (Pressed(input, config.buttons[0])) {
        switch (code) {
        case NameKey::End:
            return MenuResult::Decided;
        case NameKey::Back:
            // BACK only moves the position; the letter stays stored and is overwritten by the next
            // letter.
            if (length > 0) length -= 1;
            break;
        case NameKey::Delete:
            if (length == 0) return MenuResult::Cancelled;
            letters[length] = 0;
            length -= 1;
            break;
        default:   // a letter or the space
            // At the last slot (7) the letter is stored, the position stays 7, and the cursor
            // jumps to END, so the next decide finishes.
            letters[length] = code == NameKey::Space ? 0 : code;
            if (length == 7) {
                code = NameKey::End;
                place();
            } else {
                length += 1;
            }
            break;
        }
    }
    return MenuResult::None;
}

void NameEntry::DrawGrid(int32_t x, int32_t y, const int32_t* glyphs, int32_t frame) const {
    // The box spans 450 x 210 from (x, y). The keys start 92 to the right, 75 apart.
    DrawGridWith(*this, GridLayout{x, y, 30, x + 92, 75}, x + 450, y + 210, glyphs, frame);
}

void NameEntry::DrawGridCompact(const int32_t* glyphs, int32_t frame) const {
    DrawGridWith(*this, GridLayout{390, 300, 22, 462, 55}, 720, 510, glyphs, frame);
}

void NameEntry::DrawName(int32_t y, int32_t x, const int32_t* glyphs, int32_t spacing,
                         int32_t frame, bool showCursor) const {
    Kit& k = kit();
    // Codes outside 0..80 are skipped rather than drawn.
    if (glyphs)
        for (int32_t i = 0; i < 8; ++i)
            if (letters[i] >= 0 && letters[i] <= kMaxGlyph)
                k.DrawImage(x + spacing * i, y, glyphs[letters[i]], 1);
    // The cursor shows for 15 frames of every 30.
    if (showCursor && (frame / 15) % 2 == 0) {
        int32_t cx = x + spacing * length;
        k.SetBlendMode(kBlendAlpha, 127);
        k.DrawRectangle(cx + 2, y + 3, cx + 18, y + 27, MakeDisplayColor(255, 255, 255), 1);
        k.SetBlendMode(kBlendNone, 255);
    }
}
