#include "scenes/menu_draw.h"

#include <cstring>

#include "framework/helpers.h"
#include "framework/image_table.h"
#include "platform/kit.h"

int32_t MenuTextWidth(const char* text, int32_t font) {
    return kit().MeasureTextWidth(text, static_cast<int>(std::strlen(text)), font);
}

void DrawShadowedText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t font,
                      int32_t shadow) {
    Kit& k = kit();
    k.DrawTextWithFont(x + 2, y + 2, text, MakeDisplayColor(shadow, shadow, shadow), font, 0);
    k.DrawTextWithFont(x, y, text, colour, font, 0);
}

void DrawCentredShadowedText(int32_t y, const char* text, uint32_t colour, int32_t font,
                             int32_t shadow) {
    DrawShadowedText((800 - MenuTextWidth(text, font)) / 2, y, text, colour, font, shadow);
}

void DrawGradientLabel(int32_t x, int32_t y, const char* text, int32_t font, int32_t height) {
    DrawGradientString(MakeDisplayColor(255, 255, 255), MakeDisplayColor(191, 191, 191), 3, text,
                       font, x, y, height, MakeDisplayColor(16, 16, 16));
}

void DrawBackdrop(int32_t index, int32_t grey) {
    Kit& k = kit();
    k.SetTintColor(grey, grey, grey);
    k.DrawImage(100, 0, ImageTable.At(Cell::Backdrops, index), 0);
    k.SetTintColor(255, 255, 255);
}

void DrawScoreDigits(int64_t value, int32_t x, int32_t y) {
    DrawTenDigitNumber(value, x, y, ImageTable.Set(Cell::Digits20), 20, 30, Separators::No, 1.0f);
}

void DrawBlackCover(int32_t alpha) {
    if (alpha <= 0) return;
    Kit& k = kit();
    k.SetBlendMode(kBlendAlpha, alpha > 255 ? 255 : alpha);
    k.DrawRectangle(0, 0, 800, 600, MakeDisplayColor(0, 0, 0), 1);
    k.SetBlendMode(kBlendNone, 255);
}
