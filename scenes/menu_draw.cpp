/*
 * Drawing helpers shared by the menu scenes, each a short series of Kit calls on the 800x600
 * screen. Images come from ImageTable by cell and texts are measured with the given font. The
 * helpers that change the tint or blend put it back to white or none before returning, except
 * DrawCharacterChoice, which leaves the blend at the caller's alpha. DrawCharacterChoice takes its
 * slide progress from the cursor's repeat timer, so it has to be drawn while that timer runs for
 * the slide to show.
 */
#include "scenes/menu_draw.h"

#include <cstring>

#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/menu_widgets.h"
#include "framework/vmath.h"
#include "platform/kit.h"

namespace {

int32_t ClampByte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

int32_t MenuTextWidth(const char* text, int32_t font) {
    // Measures strlen bytes, so text must be NUL-terminated.
    return kit().MeasureTextWidth(text, static_cast<int>(std::strlen(text)), font);
}

void DrawShadowedText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t font,
                      int32_t shadow) {
    Kit& k = kit();
    // Shadow first so the coloured text covers it; the shadow is a grey of equal components.
    k.DrawTextWithFont(x + 2, y + 2, text, MakeDisplayColor(shadow, shadow, shadow), font, 0);
    k.DrawTextWithFont(x, y, text, colour, font, 0);
}

void DrawCentredShadowedText(int32_t y, const char* text, uint32_t colour, int32_t font,
                             int32_t shadow) {
    // Centring on 800 pixels: a 300-pixel text starts at x 250.
    DrawShadowedText((800 - MenuTextWidth(text, font)) / 2, y, text, colour, font, shadow);
}

void DrawGradientLabel(int32_t x, int32_t y, const char* text, int32_t font, int32_t height) {
    DrawGradientString(MakeDisplayColor(255, 255, 255), MakeDisplayColor(191, 191, 191), 3, text,
                       font, x, y, height, MakeDisplayColor(16, 16, 16));
}

void DrawBackdrop(int32_t index, int32_t grey) {
    Kit& k = kit();
    // The tint is put back to white afterwards so later images are not darkened.
    k.SetTintColor(grey, grey, grey);
    k.DrawImage(100, 0, ImageTable.At(Cell::Backdrops, index), 0);
    k.SetTintColor(255, 255, 255);
}

void DrawScoreDigits(int64_t value, int32_t x, int32_t y) {
    // Twenty by thirty pixel digits without separators, at scale 1.0.
    DrawTenDigitNumber(value, x, y, ImageTable.Set(Cell::Digits20), 20, 30, Separators::No, 1.0f);
}

void DrawBlackCover(int32_t alpha) {
    // Zero or negative draws nothing; only the upper bound needs clamping.
    if (alpha <= 0) return;
    Kit& k = kit();
    k.SetBlendMode(kBlendAlpha, alpha > 255 ? 255 : alpha);
    k.DrawRectangle(0, 0, 800, 600, MakeDisplayColor(0, 0, 0), 1);
    k.SetBlendMode(kBlendNone, 255);
}

void DrawMenuMark(bool markB, int32_t x, int32_t y, int32_t frameCount) {
    // The angle is 0.1 times vmath::Sin of 0.1 per frame, so the mark sways between about -0.1 and
    // 0.1.
    const double angle = vmath::Sin(frameCount * 0.1) * 0.1;
    kit().DrawImageRotated(x, y, 0.4, angle, ImageTable.At(markB ? Cell::LeafB : Cell::LeafA), 1, 0);
}

void DrawCharacterChoice(const MenuCursor& cursor, bool movedUp, int32_t x, int32_t y, int32_t alpha,
                         int32_t inDrop, bool arrows, int32_t frameCount) {
    Kit& k = kit();
    // The cursor's repeat timer drives the slide; at zero or below the choice is drawn still.
    const int32_t t = cursor.repeatTimer;
    auto strips = [&](int32_t c, int32_t dy) {
        k.DrawImage(x, y + dy, ImageTable.At(Cell::CharNameStrips, c), 1);
        k.DrawImage(x, y + 40 + dy, ImageTable.At(Cell::CharPictureStrips, c), 1);
    };
    auto grey = [&](int32_t g) { k.SetTintColor(g, g, g); };
    if (t <= 0) {
        strips(cursor.current, 0);
        // Arrows only show in frames 30..59 of each 60.
        if (arrows && frameCount % 60 >= 30) {
            k.DrawImage(x + 140, y - 40, ImageTable.At(Cell::ArrowUp), 1);
            k.DrawImage(x + 140, y + 100, ImageTable.At(Cell::ArrowDown), 1);
        }
        return;
    }
    const int32_t sign = movedUp ? 1 : -1;
    // Slide distances in pixels: at t 10 both outDy and inDy are the truncation of 100 *
    // sin(1.256636), which is 95.
    const int32_t outDy = vmath::TruncToInt(100.0 * vmath::Sin((20 - t) * 2.513272 / 20));
    const int32_t inDy = vmath::TruncToInt(100.0 * vmath::Sin(t * 2.513272 / 20));
    // Old strips fade and darken together: t 10 gives 18 * 10 - 128 = 52, and from t 7 down the
    // value is 0 and they are skipped.
    const int32_t fade = ClampByte(18 * t - 128);
    const int32_t outAlpha = fade < alpha ? fade : alpha;
    if (outAlpha > 0) {
        k.SetBlendMode(kBlendAlpha, outAlpha);
        grey(fade);
        // After an upward move the old strips go up (negative dy) and the new ones come from
        // below.
        strips(cursor.previous, -sign * outDy);
        grey(255);
    }
    // At t 10 with inDrop 0 the new strips get at most 255 - 220 = 35.
    const int32_t inLimit = 255 - 22 * t - inDrop;
    const int32_t inAlpha = inLimit < alpha ? inLimit : alpha;
    if (inAlpha > 0) {
        k.SetBlendMode(kBlendAlpha, inAlpha);
        strips(cursor.current, sign * inDy);
    }
    // Left at alpha so the caller's following draws share it.
    k.SetBlendMode(kBlendAlpha, alpha);
}
