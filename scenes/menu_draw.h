// Drawing pieces the menu scenes share: texts over a drop shadow, gradient labels,
// the character backdrops, the leaf cursor mark, the character choice and the
// black covers of their openings and leaves.
#pragma once

#include <cstdint>

struct MenuCursor;

// Width of a text in a font, in pixels.
int32_t MenuTextWidth(const char* text, int32_t font);
// The text over its shadow in (shadow, shadow, shadow), 2 pixels down and right.
void DrawShadowedText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t font,
                      int32_t shadow);
// The same centred on the screen's width.
void DrawCentredShadowedText(int32_t y, const char* text, uint32_t colour, int32_t font,
                             int32_t shadow);
// White fading to (191, 191, 191) from top to bottom in three stripes over `height`.
void DrawGradientLabel(int32_t x, int32_t y, const char* text, int32_t font, int32_t height);
// Backdrop `index` of "img\c_back.png" (0 and 1; there is none for the third
// character) at (100, 0), tinted (grey, grey, grey).
void DrawBackdrop(int32_t index, int32_t grey);
// A score's low part as up to ten medium digits (20x30), right-aligned at x.
void DrawScoreDigits(int64_t value, int32_t x, int32_t y);
// A black rectangle over the whole screen at alpha (clamped to 0..255; nothing at 0).
void DrawBlackCover(int32_t alpha);
// The leaf cursor mark (A or B) centred at (x, y): 0.4 of its size, rocking with
// the frame count.
void DrawMenuMark(bool markB, int32_t x, int32_t y, int32_t frameCount);
// The character choice: the chosen character's name strip at (x, y) and picture
// strip at (x, y + 40). During the cursor's repeat timer t the old strips slide
// away and fade while the new ones slide in from the other side (from below after
// an upward move), the new ones at alpha min(255 - 22 t - inDrop, alpha). When
// still, the blinking arrows at (x + 140, y - 40) and (x + 140, y + 100) show in the second
// half of every 60 frames if `arrows` is set. Leaves the blend at alpha.
void DrawCharacterChoice(const MenuCursor& cursor, bool movedUp, int32_t x, int32_t y, int32_t alpha,
                         int32_t inDrop, bool arrows, int32_t frameCount);
