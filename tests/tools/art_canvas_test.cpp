// The painting kit: anti-aliased coverage, mask growth and blur, blending and
// the 8-bit output rules the game's loader relies on (transparent is black).
#include "tools/common/canvas.h"
#include "tools/common/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using gfx::Blend;
using gfx::Canvas;
using gfx::Mask;
using gfx::Path;
using gfx::Rgba;

float Sum(const Mask& m) {
    float s = 0;
    for (float v : m.v) s += v;
    return s;
}

// The rectangle spans x 1.5 to 4.5 and y 1 to 3 on an 8 x 5 mask. Columns 1 and 4 are half covered
// (0.5), columns 2 and 3 are whole, and the area is 3 x 2 = 6.
TEST(ArtCanvas, FilledEdgesAreAntiAliasedByCoverage) {
    Path p;
    p.Rect(1.5f, 1.0f, 3.0f, 2.0f);  // x 1.5 .. 4.5, y 1 .. 3
    Mask m = gfx::FillPath(p, 8, 5);
    EXPECT_NEAR(m.Get(1, 1), 0.5f, 0.01f);
    EXPECT_NEAR(m.Get(2, 2), 1.0f, 0.01f);
    EXPECT_NEAR(m.Get(4, 2), 0.5f, 0.01f);
    EXPECT_EQ(m.Get(5, 2), 0.0f);
    EXPECT_EQ(m.Get(2, 0), 0.0f);
    EXPECT_NEAR(Sum(m), 6.0f, 0.05f) << "covered area in pixels";
}

// The last argument picks the rule: false gives non-zero and true gives even-odd. The point (5,
// 5), inside both rectangles, shows the difference.
TEST(ArtCanvas, HolesFollowTheFillRule) {
    Path p;
    p.Rect(0, 0, 10, 10);
    p.Rect(3, 3, 4, 4);  // same winding: filled under non-zero, a hole under even-odd
    EXPECT_NEAR(gfx::FillPath(p, 10, 10, false).Get(5, 5), 1.0f, 0.01f);
    EXPECT_NEAR(gfx::FillPath(p, 10, 10, true).Get(5, 5), 0.0f, 0.01f);
}

// A circle of radius 6.2 fits in about 13 x 13 pixels, well under the quarter of the canvas (768
// pixels) the patch is allowed. Union into an empty mask must reproduce the whole-canvas fill to
// within 1e-6.
TEST(ArtCanvas, APatchMatchesTheFullMaskWherePlaced) {
    Path p;
    p.Circle(40.3f, 22.7f, 6.2f);
    Mask full = gfx::FillPath(p, 64, 48);
    gfx::Patch patch = gfx::FillPatch(p, 64, 48);
    ASSERT_GT(patch.mask.w, 0);
    EXPECT_LT(patch.mask.w * patch.mask.h, 64 * 48 / 4);
    Mask placed(64, 48);
    gfx::UnionPatch(placed, patch);
    for (size_t i = 0; i < full.v.size(); ++i) ASSERT_NEAR(placed.v[i], full.v[i], 1e-6) << i;
    // Off the canvas: nothing, no crash.
    Path away;
    away.Circle(-50, -50, 5);
    EXPECT_EQ(gfx::FillPatch(away, 64, 48).mask.w, 0);
}

TEST(ArtCanvas, StrokesAreAsWideAsAsked) {
    Path line;
    line.MoveTo(2, 10);
    line.LineTo(38, 10);
    line.EndOpen();
    Mask m = gfx::StrokePath(line, 40, 20, 4.0f);
    EXPECT_NEAR(Sum(m), 36 * 4 + 3.14159f * 4, 3.0f) << "a 4 px band with round caps";
    EXPECT_NEAR(m.Get(20, 8), 1.0f, 0.01f);
    EXPECT_EQ(m.Get(20, 5), 0.0f);
}

// Growing the one pixel by 3 reaches (13, 10) and (10, 7) but not (15, 10), five away. Shrinking
// by 3 gives back about one pixel. A blur of radius 2 spreads past the grown edge at 13 to reach
// 15.
TEST(ArtCanvas, GrowShrinkAndBlur) {
    Mask dot(21, 21);
    dot.At(10, 10) = 1;
    Mask grown = gfx::Grow(dot, 3);
    EXPECT_EQ(grown.Get(13, 10), 1.0f);
    EXPECT_EQ(grown.Get(10, 7), 1.0f);
    EXPECT_EQ(grown.Get(15, 10), 0.0f);
    EXPECT_NEAR(Sum(grown), 3.14159f * 3.5f * 3.5f, 6.0f);
    Mask back = gfx::Shrink(grown, 3);
    EXPECT_NEAR(Sum(back), 1.0f, 1.0f);
    Mask blurred = gfx::Blur(grown, 2);
    EXPECT_NEAR(Sum(blurred), Sum(grown), 0.5f) << "blur keeps the amount of coverage";
    EXPECT_LT(blurred.Get(10, 10), 1.0f);
    EXPECT_GT(blurred.Get(15, 10), 0.0f);
}

// Canvas values are premultiplied: red at 0.5 over empty gives red 0.5 and alpha 0.5. Behind then
// adds blue times the 0.5 alpha still free. Erase at 0.75 leaves 1 - 0.75 = 0.25 alpha.
TEST(ArtCanvas, BlendModes) {
    Canvas c(1, 1);
    c.Composite(0, 0, {1, 0, 0, 1}, 0.5f, Blend::Over);
    EXPECT_NEAR(c.At(0, 0)[0], 0.5f, 1e-6);
    EXPECT_NEAR(c.At(0, 0)[3], 0.5f, 1e-6);
    c.Composite(0, 0, {0, 0, 1, 1}, 1.0f, Blend::Behind);  // fills only what is left
    EXPECT_NEAR(c.At(0, 0)[2], 0.5f, 1e-6);
    EXPECT_NEAR(c.At(0, 0)[3], 1.0f, 1e-6);
    c.Composite(0, 0, {0, 1, 0, 1}, 1.0f, Blend::Add);
    EXPECT_NEAR(c.At(0, 0)[1], 1.0f, 1e-6);
    EXPECT_NEAR(c.At(0, 0)[3], 1.0f, 1e-6) << "alpha saturates";
    c.Composite(0, 0, {0, 0, 0, 1}, 0.75f, Blend::Erase);
    EXPECT_NEAR(c.At(0, 0)[3], 0.25f, 1e-6);
}

// Texel 0 gets 0.0005 x 255, about 0.13 of a step, so it rounds to zero in every channel. Texel 1
// stores 0.5 red and 0.25 green premultiplied; these unpremultiply to 255 and 128, and onto black
// they stay at 128. Texel 2's blue of 0.6 gives 153.
TEST(ArtCanvas, OutputKeepsTransparentTexelsBlackAndUnpremultiplies) {
    Canvas c(3, 1);
    c.Composite(0, 0, {1, 1, 1, 1}, 0.0005f, Blend::Add);  // below one 8-bit step
    c.Composite(1, 0, {1.0f, 0.5f, 0.0f, 1}, 0.5f, Blend::Over);
    c.Composite(2, 0, {0.2f, 0.4f, 0.6f, 1}, 1.0f, Blend::Over);
    gfx::Image8 img = c.ToImage();
    const uint8_t* clear = img.At(0, 0);
    EXPECT_EQ(clear[0] | clear[1] | clear[2] | clear[3], 0);
    const uint8_t* half = img.At(1, 0);
    EXPECT_EQ(half[0], 255);
    EXPECT_EQ(half[1], 128);
    EXPECT_EQ(half[3], 128);
    gfx::Image8 flat = c.ToImage(true);  // onto black
    EXPECT_EQ(flat.At(1, 0)[0], 128);
    EXPECT_EQ(flat.At(0, 0)[3], 255);
    EXPECT_EQ(flat.At(2, 0)[2], 153);
}

TEST(ArtLettering, DecodesUtf8AndMarksBrokenBytes) {
    std::vector<char32_t> ok = gfx::DecodeUtf8("A\xC3\xA9\xE8\x8A\xB1\xF0\x9F\x8C\xB8");
    EXPECT_EQ(ok, (std::vector<char32_t>{U'A', 0xE9, 0x82B1, 0x1F338}));
    // The literal is split so that B is not read as one more hex digit of the escape before it.
    std::vector<char32_t> bad = gfx::DecodeUtf8("\xE8\x8A" "B\xFF");
    EXPECT_EQ(bad, (std::vector<char32_t>{0xFFFD, 0xFFFD, U'B', 0xFFFD}));
}

// The test skips rather than fails when the font file is not found. The checks allow a 2-pixel
// margin at the box's left and right, but none at top and bottom.
TEST(ArtLettering, FittedTextStaysInsideItsBox) {
    std::string error;
    std::string file = gfx::FindFontFile("IPAexMincho", &error);
    if (file.empty()) GTEST_SKIP() << error;
    gfx::Font font;
    ASSERT_TRUE(font.Open(file, &error)) << error;
    EXPECT_TRUE(font.HasGlyph(0x82B1));
    EXPECT_FALSE(gfx::FindFontFile("No Such Family 123", &error).size());
    struct Case {
        const char* text;
        float w, h, size;
    };
    const Case cases[] = {{"Stage Practice", 180, 40, 28}, {"10th", 60, 30, 24}, {"\xE5\xBD\xBC\xE5\xB2\xB8\xE8\x8A\xB1", 120, 27, 25}};
    for (const Case& c : cases) {
        Path p = gfx::FitText(font, c.text, 10, 20, c.w, c.h, c.size, gfx::Align::Left, 0.6f, 2);
        float x0, y0, x1, y1;
        ASSERT_TRUE(p.Bounds(x0, y0, x1, y1)) << c.text;
        EXPECT_GE(x0, 10 + 2 - 0.01f) << c.text;
        EXPECT_LE(x1, 10 + c.w - 2 + 0.01f) << c.text;
        EXPECT_GE(y0, 20 - 0.01f) << c.text;
        EXPECT_LE(y1, 20 + c.h + 0.01f) << c.text;
    }
}

}  // namespace
