// Draw targets, sub-images, picture filters and text through the glyph atlas.
#include <algorithm>
#include <cstring>

#include "gl_fixture.h"
#include "platform/sdlgl/gl.h"
#include "platform/sdlgl/sdlgl_kit.h"

namespace {

using gltest::Ch;
using gltest::GlKitTest;

class TargetTest : public GlKitTest {};

TEST_F(TargetTest, ComposedTargetLooksLikeDrawingItsContentDirectly) {
    std::vector<uint32_t> px(16);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<uint32_t>(i * 16) << 24 | 0xC06020u | static_cast<uint32_t>(i * 8);
    const int pic = Picture(4, 4, px);
    const uint32_t background = MakeDisplayColor(30, 90, 150);

    // Directly: the picture, then a half-strength copy, onto the background.
    const int direct = Target(8, 8, false);
    k().DrawRectangle(0, 0, 8, 8, background, 1);
    k().DrawImage(2, 2, pic, 1);
    k().SetBlendMode(kBlendAlpha, 128);
    k().DrawImage(3, 3, pic, 1);
    k().ResetBlendAndTint();

    // Through a target with alpha, then placed on the same background.
    const int layer = Target(8, 8, true);
    k().DrawImage(2, 2, pic, 1);
    k().SetBlendMode(kBlendAlpha, 128);
    k().DrawImage(3, 3, pic, 1);
    k().ResetBlendAndTint();
    const int composed = Target(8, 8, false);
    k().DrawRectangle(0, 0, 8, 8, background, 1);
    k().DrawImage(0, 0, layer, 1);

    const std::vector<uint32_t> a = Pixels(direct), b = Pixels(composed);
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(Ch(a[i], c), Ch(b[i], c), 2) << "pixel " << i;
}

TEST_F(TargetTest, TargetsStartClearedAndOpaqueOnesDrawWhole) {
    const int withAlpha = Target(2, 2, true);
    EXPECT_EQ(Pixel(withAlpha, 1, 1), 0x00000000u);
    const int opaque = k().CreateRenderTargetImage(2, 2, 0);
    EXPECT_EQ(Pixel(opaque, 1, 1), 0xFF000000u);
    // An opaque target drawn with the transparency flag still covers.
    const int t = Target(4, 2, false);
    k().DrawRectangle(0, 0, 4, 2, 0xFFFFFFFF, 1);
    k().DrawImage(0, 0, opaque, 1);
    EXPECT_EQ(Pixel(t, 0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(t, 2, 0), 0xFFFFFFFFu);
}

// Draws skip a loaded picture's empty margins and copy opaque targets without
// shading; neither may change a single pixel.
TEST_F(TargetTest, ShortcutsGiveTheSamePixelsAsFullDraws) {
    // A soft spot with empty margins and a bright corner texel.
    std::vector<uint32_t> px(24 * 24, 0);
    for (int y = 6; y < 18; ++y)
        for (int x = 5; x < 16; ++x) px[y * 24 + x] = static_cast<uint32_t>(40 + 10 * (x + y)) << 24 | 0xFF8040;
    px[3 * 24 + 20] = 0xFFFFFFFF;
    const int pic = Picture(24, 24, px);
    const int copy = Target(24, 24, true);   // targets are drawn whole
    k().DrawImage(0, 0, pic, 1);
    const int a = Target(48, 48, false), b = Target(48, 48, false);
    for (int mode : {kBlendNone, kBlendAlpha, kBlendAdd, kBlendSub, kBlendMultiply}) {
        for (int i = 0; i < 6; ++i) {
            const double angle = 0.37 + i * 1.1, scale = 0.6 + i * 0.35;
            for (int t : {a, b}) {
                k().SelectRenderTarget(t);
                k().DrawRectangle(0, 0, 48, 48, MakeDisplayColor(90, 140, 200), 1);
                k().SetBlendMode(mode, 200);
                k().DrawImageRotated(24, 23, scale, angle, t == a ? pic : copy, 1, i % 2);
                k().ResetBlendAndTint();
            }
            EXPECT_EQ(Pixels(a), Pixels(b)) << "mode " << mode << " turn " << i;
        }
    }
    // An opaque target drawn unblended is copied; blended at full strength it
    // is shaded. Same pixels, same clip.
    const int opaque = Target(16, 16, false);
    k().DrawImageRotated(8, 8, 0.7, 0.5, pic, 1, 0);
    for (int t : {a, b}) {
        k().SelectRenderTarget(t);
        k().ClearRenderTarget();
        k().SetClipRect(3, 4, 40, 12);
        k().SetBlendMode(t == a ? kBlendNone : kBlendAlpha, 255);
        k().DrawImage(2, 1, opaque, 0);
        k().DrawImagePart(20, 0, 4, 4, 10, 10, opaque, 0);
        k().ResetBlendAndTint();
    }
    EXPECT_EQ(Pixels(a), Pixels(b));
    EXPECT_EQ(Pixel(a, 2, 4), 0xFF000000u);   // outside the clip
}

// A filled rectangle over the whole target in an opaque colour is a clear of
// the target; every other rectangle is drawn. Either way the pixels are those
// of the rectangle drawn in two halves, and draws queued before it are covered.
TEST_F(TargetTest, RectanglesOverTheWholeTargetGiveTheSamePixelsAsDrawnOnes) {
    const int pic = Solid(6, 6, 0x80FF4020u);
    struct Case {
        int mode, strength;
        bool tinted;
        int clip;   // the clip's inset from the edges
        bool clears;
    };
    const Case cases[] = {
        {kBlendNone, 255, false, 0, true}, {kBlendAlpha, 255, true, 0, true}, {kBlendNone, 90, false, 0, true},
        {kBlendAlpha, 200, false, 0, false}, {kBlendAdd, 255, false, 0, false}, {kBlendSub, 255, false, 0, false},
        {kBlendNone, 255, false, 2, false},
    };
    for (bool alpha : {false, true}) {
        const int a = Target(12, 10, alpha), b = Target(12, 10, alpha);
        for (const Case& c : cases) {
            double copiedBefore = 0, copied = 0;
            for (int t : {a, b}) {
                k().SelectRenderTarget(t);
                k().ClearRenderTarget();
                k().DrawImageRotated(5, 5, 1.3, 0.4, pic, 1, 0);
                SdlGlFinish(k());   // the clear above is done: the count below is the rectangle's
                k().SetClipRect(c.clip, c.clip, 12 - c.clip, 10 - c.clip);
                k().SetBlendMode(c.mode, c.strength);
                if (c.tinted) k().SetTintColor(200, 100, 50);
                long triangles = 0;
                if (t == a) SdlGlWorkSent(k(), &triangles, &copiedBefore);
                const uint32_t colour = MakeDisplayColor(30, 90, 150);
                if (t == a) {
                    k().DrawRectangle(-3, -1, 14, 10, colour, 1);
                } else {
                    k().DrawRectangle(-3, -1, 6, 10, colour, 1);
                    k().DrawRectangle(6, -1, 14, 10, colour, 1);
                }
                if (t == a) SdlGlWorkSent(k(), &triangles, &copied);
                k().ResetBlendAndTint();
                k().SetClipRect(0, 0, 12, 10);
                k().DrawImage(1, 2, pic, 1);
            }
            const std::string what = "mode " + std::to_string(c.mode) + " strength " + std::to_string(c.strength) +
                                     " clip " + std::to_string(c.clip) + (alpha ? " on alpha" : "");
            EXPECT_EQ(Pixels(a), Pixels(b)) << what;
            EXPECT_EQ(copied - copiedBefore, c.clears ? 120.0 : 0.0) << what;
        }
    }
}

// A picture every texel of which is opaque is kept as targets are and copied
// when drawn unblended at its own size; one that lets anything through, or
// whose pixels an upload changed, is drawn. Either way the pixels are those of
// a shaded draw, in the picture's own byte order.
TEST_F(TargetTest, PicturesThatShowWholeCopyLikeOpaqueTargets) {
    std::vector<uint32_t> px(6 * 4);
    for (uint32_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | (16 * i) << 16 | (200 - 5 * i) << 8 | (7 * i + 3);
    const int solid = Picture(6, 4, px);
    EXPECT_EQ(Pixel(solid, 1, 0), px[1]);
    EXPECT_EQ(Pixel(solid, 5, 3), px[23]);
    std::vector<uint32_t> holedPx = px;
    holedPx[8] = 0x80FFFFFFu;   // (2, 1) lets half through
    const int holed = Picture(6, 4, holedPx);
    const int changed = Picture(6, 4, px);
    ASSERT_EQ(k().ApplyImageFilterInto(holed, changed, FilterKind::Hsb, 0, 0, 0), 0);

    const uint32_t background = MakeDisplayColor(30, 90, 150);
    const int a = Target(16, 8, false), b = Target(16, 8, false);
    for (int pic : {solid, holed, changed}) {
        for (int transparent : {0, 1}) {
            for (int t : {a, b}) {
                k().SelectRenderTarget(t);
                k().DrawRectangle(0, 0, 16, 8, background, 1);
                k().SetBlendMode(t == a ? kBlendNone : kBlendAlpha, 255);
                k().DrawImage(3, 2, pic, transparent);
                k().DrawImagePart(10, 1, 1, 1, 4, 3, pic, transparent);
                k().ResetBlendAndTint();
            }
            EXPECT_EQ(Pixels(a), Pixels(b)) << "picture " << pic << " transparent " << transparent;
        }
        EXPECT_EQ(Pixel(a, 3, 2), px[0]);
        // Through the texel that lets half through, the background shows.
        const uint32_t through = Pixel(a, 5, 3);
        if (pic == solid) EXPECT_EQ(through, px[8]);
        else EXPECT_ARGB_NEAR(through, 255, 143, 172, 202, 1);
    }
}

// Clears of a whole target wait for the target's next use, and a whole target
// copied over one of its size (the screen image into the back buffer) waits
// until either is used otherwise: every later draw, read, copy and present
// sees what the calls asked for, in their order.
TEST_F(TargetTest, HeldClearsAndWholeCopiesShowWhatWasAsked) {
    std::vector<uint32_t> px(64 * 48);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    const int pattern = Picture(64, 48, px);
    const uint32_t red = MakeDisplayColor(200, 0, 0), blue = MakeDisplayColor(0, 0, 200);
    auto drawn = [&](int target) {   // the pattern as a fresh target holds it
        k().SelectRenderTarget(target);
        k().SetBlendMode(kBlendAlpha, 255);
        k().DrawImage(0, 0, pattern, 1);
        k().ResetBlendAndTint();
        return Pixels(target);
    };
    const int source = Target(64, 48, false), copy = Target(64, 48, false), small = Target(16, 16, false);
    const std::vector<uint32_t> shown = drawn(source);
    const std::vector<uint32_t> smallShown = drawn(small);

    // A held clear under a copy over part of the target still shows round it,
    // and none shows under a copy over the whole of it.
    k().SelectRenderTarget(copy);
    k().DrawRectangle(0, 0, 64, 48, red, 1);
    k().DrawImage(8, 8, small, 0);
    EXPECT_EQ(Pixel(copy, 7, 7), 0xFFC80000u);
    EXPECT_EQ(Pixel(copy, 8, 8), smallShown[0]);
    k().SelectRenderTarget(copy);
    k().DrawRectangle(0, 0, 64, 48, red, 1);
    k().ClearRenderTarget();
    k().DrawImage(0, 0, source, 0);
    EXPECT_EQ(Pixels(copy), shown);

    // The copy's source drawn over, covered whole or cleared after the copy;
    // the copy drawn and read after its source changed.
    for (int change = 0; change < 3; ++change) {
        drawn(source);
        k().SelectRenderTarget(copy);
        k().DrawImage(0, 0, source, 0);
        k().SelectRenderTarget(source);
        if (change == 0) k().DrawRectangle(4, 4, 10, 10, blue, 1);
        if (change == 1) k().DrawRectangle(0, 0, 64, 48, blue, 1);
        if (change == 2) k().ClearRenderTarget();
        k().SelectRenderTarget(small);
        k().DrawImage(-8, -8, copy, 0);
        EXPECT_EQ(Pixel(small, 0, 0), shown[8 * 64 + 8]) << "change " << change;
        EXPECT_EQ(Pixels(copy), shown) << "change " << change;
        EXPECT_EQ(Pixel(source, 5, 5), change == 2 ? 0xFF000000u : 0xFF0000C8u) << "change " << change;
        EXPECT_EQ(Pixel(source, 20, 20), change == 0 ? shown[20 * 64 + 20] : Pixel(source, 5, 5)) << "change " << change;
    }

    // The back buffer given the whole source shows it, and keeps it when the
    // next frame covers the source.
    drawn(source);
    k().SelectRenderTarget(kBackBuffer);
    k().DrawImage(0, 0, source, 0);
    EXPECT_EQ(k().PresentFrame(), 0);
    std::vector<uint32_t> window(px.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, 64, 48, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, window.data());
    for (int y = 0; y < 48; ++y)   // the window's first row is its bottom one
        EXPECT_TRUE(std::equal(shown.begin() + y * 64, shown.begin() + y * 64 + 64, window.begin() + (47 - y) * 64))
            << "row " << y;
    k().SelectRenderTarget(source);
    k().DrawRectangle(0, 0, 64, 48, blue, 1);
    EXPECT_EQ(Pixels(kBackBuffer), shown);
    EXPECT_EQ(Pixel(source, 30, 30), 0xFF0000C8u);
}

TEST_F(TargetTest, GivingMemoryBackBetweenScenesKeepsWhatWasAsked) {
    // Between scenes the kit has the GL let go of its finished batches of
    // draws (by clearing targets of its own): what was drawn, held back or
    // waiting shows as asked, and the selected target stays selected.
    std::vector<uint32_t> px(32 * 32);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    const int pattern = Picture(32, 32, px);
    const uint32_t red = MakeDisplayColor(200, 0, 0), blue = MakeDisplayColor(0, 0, 200);
    const int source = Target(32, 32, false), copy = Target(32, 32, false), drawnOn = Target(32, 32, false);
    k().SelectRenderTarget(source);
    k().DrawImage(0, 0, pattern, 1);
    const std::vector<uint32_t> shown = Pixels(source);
    k().SelectRenderTarget(copy);
    k().DrawImage(0, 0, source, 0);            // a whole copy, waiting
    k().SelectRenderTarget(drawnOn);
    k().DrawRectangle(0, 0, 32, 32, red, 1);   // a clear, held back
    k().DrawImage(8, 8, pattern, 1);           // a draw, queued
    k().ReturnFreeMemory();
    k().ReturnFreeMemory();
    EXPECT_EQ(k().GetRenderTarget(), drawnOn);
    k().DrawRectangle(0, 0, 4, 4, blue, 1);
    EXPECT_EQ(Pixels(copy), shown);
    EXPECT_EQ(Pixel(drawnOn, 1, 1), 0xFF0000C8u);
    EXPECT_EQ(Pixel(drawnOn, 6, 6), 0xFFC80000u);
    EXPECT_EQ(Pixel(drawnOn, 8, 8), shown[0]);
    EXPECT_EQ(Pixel(drawnOn, 20, 9), shown[1 * 32 + 12]);
}

TEST_F(TargetTest, SelectionAndSelfDrawRules) {
    const int pic = Solid(2, 2, 0xFFFFFFFF);
    EXPECT_EQ(k().SelectRenderTarget(pic), -1);   // a picture is not a target
    EXPECT_EQ(k().SelectRenderTarget(12345), -1);
    const int t = Target(4, 4, false);
    EXPECT_EQ(k().GetRenderTarget(), t);
    EXPECT_EQ(k().DrawImage(0, 0, t, 0), -1);   // not into itself
    EXPECT_EQ(Pixel(t, 0, 0), 0xFF000000u);
    // Deleting the current target falls back to the back buffer.
    EXPECT_EQ(k().DeleteImage(t, 0), 0);
    EXPECT_EQ(k().GetRenderTarget(), kBackBuffer);
    EXPECT_EQ(k().DeleteImage(t, 0), -1);
    EXPECT_EQ(k().DrawImage(0, 0, t, 0), -1);
}

TEST_F(TargetTest, SubImagesShareTheirFileAndOutliveTheirParent) {
    const int sheet = Picture(4, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                     0xFF110000, 0xFF001100, 0xFF000011, 0xFF111111});
    const int sub = k().CreateSubImage(1, 0, 3, 2, sheet);
    const int subsub = k().CreateSubImage(1, 1, 2, 1, sub);   // counts from its parent's corner
    int w = 0, h = 0;
    EXPECT_EQ(k().QueryImageSize(subsub, &w, &h), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(k().CreateSubImage(2, 0, 3, 1, sheet), -1);   // outside the picture
    EXPECT_EQ(k().DeleteImage(sheet, 0), 0);
    k().SetTextureFilterMode(0);
    const int t = Target(2, 1, false);
    EXPECT_EQ(k().DrawImage(0, 0, subsub, 1), 0);
    EXPECT_EQ(Pixel(t, 0, 0), 0xFF000011u);
    EXPECT_EQ(Pixel(t, 1, 0), 0xFF111111u);
}

TEST_F(TargetTest, BrightnessFilterMakesWhiteSilhouettesWithTheSourceAlpha) {
    const int src = Picture(2, 1, {0x80FF0000, 0x00000000});
    const int flash = k().CreateRenderTargetImage(2, 1, 1);
    EXPECT_EQ(k().ApplyImageFilterInto(src, flash, FilterKind::Hsb, 0, 0, 255), 0);
    EXPECT_ARGB_NEAR(Pixel(flash, 0, 0), 128, 128, 128, 128, 1);
    EXPECT_EQ(Pixel(flash, 1, 0), 0u);

    const int dark = k().CreateRenderTargetImage(2, 1, 1);
    k().ApplyImageFilterInto(src, dark, FilterKind::Hsb, 0, 0, -255);
    EXPECT_ARGB_NEAR(Pixel(dark, 0, 0), 128, 0, 0, 0, 1);
    // Hue a third of a turn: red becomes green; saturation -255 makes grey.
    const int opaque = Picture(1, 1, {0xFFFF0000});
    const int turned = k().CreateRenderTargetImage(1, 1, 1);
    k().ApplyImageFilterInto(opaque, turned, FilterKind::Hsb, 120, 0, 0);
    EXPECT_ARGB_NEAR(Pixel(turned, 0, 0), 255, 0, 255, 0, 1);
    k().ApplyImageFilterInto(opaque, turned, FilterKind::Hsb, 0, -255, 0);
    EXPECT_ARGB_NEAR(Pixel(turned, 0, 0), 255, 255, 255, 255, 1);
    EXPECT_EQ(k().ApplyImageFilterInto(opaque, 9999, FilterKind::Hsb, 0, 0, 0), -1);
}

TEST_F(TargetTest, GaussianBlurSpreadsSymmetricallyAndKeepsTheTotal) {
    std::vector<uint32_t> px(9 * 9, 0xFF000000);
    px[4 * 9 + 4] = 0xFFFFFFFF;
    const int dot = Picture(9, 9, px);
    const int out = k().CreateRenderTargetImage(9, 9, 0);
    EXPECT_EQ(k().ApplyImageFilterInto(dot, out, FilterKind::Gauss, 8, 100, 0), 0);
    const std::vector<uint32_t> b = Pixels(out);
    auto red = [&](int x, int y) { return Ch(b[static_cast<size_t>(y) * 9 + x], 2); };
    EXPECT_LT(red(4, 4), 255);
    EXPECT_GT(red(4, 4), red(5, 4));
    EXPECT_GT(red(5, 4), red(6, 4));
    EXPECT_EQ(red(3, 4), red(5, 4));
    EXPECT_EQ(red(4, 3), red(4, 5));
    int total = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) total += red(x, y);
    EXPECT_NEAR(total, 255, 20);
}

TEST_F(TargetTest, TextDrawsInsideItsCellWithColourTintAndMeasuredWidth) {
    const int font = k().CreateFontObject("IPAexMincho", 24, -1, 2, -1, -1, 0, -1);
    ASSERT_GT(font, 0);
    const char* text = "\x93\xFA\x96\x7B Ab";   // "Nihon Ab" in CP932
    const int width = k().MeasureTextWidth(text, static_cast<int>(std::strlen(text)), font);
    EXPECT_GT(width, 24);
    const int t = Target(120, 40, false);
    k().SetTintColor(255, 0, 255);
    EXPECT_EQ(k().DrawTextWithFont(10, 8, text, MakeDisplayColor(255, 255, 0), font, 0), 0);
    k().ResetBlendAndTint();
    const std::vector<uint32_t> px = Pixels(t);
    int lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint32_t c = px[static_cast<size_t>(y) * 120 + x];
            if ((c & 0xFFFFFF) == 0) continue;
            ++lit;
            EXPECT_TRUE(x >= 10 && x < 10 + width && y >= 8 && y < 8 + 24) << x << "," << y;
            EXPECT_EQ(Ch(c, 1), 0) << "green removed by the tint";
            EXPECT_EQ(Ch(c, 0), 0) << "no blue in yellow";
        }
    EXPECT_GT(lit, 100);
    // The same string twice: glyphs come from the atlas and land identically.
    const int t2 = Target(120, 40, false);
    k().SetTintColor(255, 0, 255);
    k().DrawTextWithFont(10, 8, text, MakeDisplayColor(255, 255, 0), font, 0);
    k().ResetBlendAndTint();
    EXPECT_EQ(Pixels(t2), px);
    EXPECT_EQ(k().DeleteFontObject(font), 0);
    EXPECT_EQ(k().DrawTextWithFont(0, 0, text, 0xFFFFFFFF, font, 0), -1);
    EXPECT_EQ(k().MeasureTextWidth(text, 2, font), -1);
}

TEST_F(TargetTest, TextLooksTheSameWhileTheGlyphAtlasGrowsAndRefills) {
    const int font = k().CreateFontObject("IPAexMincho", 48, -1, 3, -1, -1, 0, -1);   // edged
    ASSERT_GT(font, 0);
    const char* text = "\x93\xFA\x96\x7B Ab";
    const int t = Target(220, 64, false);
    auto draw = [&] {
        k().SelectRenderTarget(t);
        k().ClearRenderTarget();
        k().DrawTextWithFont(10, 8, text, MakeDisplayColor(255, 255, 0), font, MakeDisplayColor(0, 0, 255));
        return Pixels(t);
    };
    const std::vector<uint32_t> first = draw();
    // Some 400 other kanji, each with its outline: the atlas doubles on its
    // way to its largest size, then fills and starts again.
    const int scratch = Target(8, 8, false);
    for (int lead = 0x89; lead <= 0x8B; ++lead) {
        std::string line;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            line += static_cast<char>(lead);
            line += static_cast<char>(trail);
        }
        k().DrawTextWithFont(0, 0, line.c_str(), 0xFFFFFFFF, font, 0);
        EXPECT_EQ(draw(), first) << std::hex << lead;
        k().SelectRenderTarget(scratch);
    }
    k().DeleteFontObject(font);
}

}  // namespace
