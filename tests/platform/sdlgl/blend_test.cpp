// Blend modes, strength, tint, the alpha test and batching, read back as real
// pixels from draw targets.
#include "gl_fixture.h"
#include "platform/headless/headless_kit.h"
#include "platform/sdlgl/sdlgl_kit.h"

namespace {

using gltest::GlKitTest;

class BlendTest : public GlKitTest {};

struct BlendCase {
    const char* name;
    bool translucentBackground;   // stored (50, 100, 20) at alpha 128, else (100, 200, 40) opaque
    uint32_t texel;               // straight 0xAARRGGBB
    int mode, strength, transparent;
    int a, r, g, b;               // expected stored (premultiplied) result
};

// Expected values worked by hand from the mode table on premultiplied storage.
const BlendCase kBlendCases[] = {
    {"alpha, half-covered texel", false, 0x80C8643C, kBlendAlpha, 255, 1, 255, 150, 150, 50},
    {"none honours the texel's alpha", false, 0x80C8643C, kBlendNone, 255, 1, 255, 150, 150, 50},
    {"none ignores strength", false, 0xFFC8643C, kBlendNone, 10, 1, 255, 200, 100, 60},
    {"none opaque-keyed shows the premultiplied texel", false, 0x80C8643C, kBlendNone, 255, 0,
     255, 100, 50, 30},
    {"additive at half strength", false, 0xFFC8643C, kBlendAdd, 128, 1, 255, 200, 250, 70},
    {"subtractive clamps at zero", false, 0xFFC8643C, kBlendSub, 255, 1, 255, 0, 100, 0},
    {"multiply", false, 0xFFC8643C, kBlendMultiply, 255, 1, 255, 78, 78, 9},
    {"unknown mode is alpha", false, 0x80C8643C, 7, 255, 1, 255, 150, 150, 50},
    // Into a half-transparent target the destination alpha must survive.
    {"additive keeps target alpha", true, 0xFFC8643C, kBlendAdd, 255, 1, 128, 250, 200, 80},
    {"subtractive keeps target alpha", true, 0xFF14280A, kBlendSub, 255, 1, 128, 30, 60, 10},
    {"multiply keeps target alpha", true, 0xFFC8643C, kBlendMultiply, 255, 1, 128, 39, 39, 5},
    {"alpha at half strength adds coverage", true, 0xFFC8643C, kBlendAlpha, 128, 1, 192, 125, 100,
     40},
    {"strength zero draws nothing", true, 0xFFC8643C, kBlendAlpha, 0, 1, 128, 50, 100, 20},
    {"additive with opaque key adds black outside the sprite", true, 0x00FFFFFF, kBlendAdd, 255, 0,
     128, 50, 100, 20},
};

TEST_F(BlendTest, EachModeIntoATargetWithAlpha) {
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.name);
        const int pic = Solid(2, 2, c.texel);
        const int t = Target(4, 4, true);
        // Background: an opaque colour, or the same at strength 128 over nothing.
        k().SetBlendMode(kBlendAlpha, c.translucentBackground ? 128 : 255);
        k().DrawRectangle(0, 0, 4, 4, MakeDisplayColor(100, 200, 40), 1);
        k().SetBlendMode(c.mode, c.strength);
        EXPECT_EQ(k().DrawImage(1, 1, pic, c.transparent), 0);
        k().ResetBlendAndTint();
        EXPECT_ARGB_NEAR(Pixel(t, 1, 1), c.a, c.r, c.g, c.b, 2);
        // Outside the sprite the background is untouched.
        if (c.translucentBackground)
            EXPECT_ARGB_NEAR(Pixel(t, 0, 0), 128, 50, 100, 20, 1);
        else
            EXPECT_ARGB_NEAR(Pixel(t, 3, 3), 255, 100, 200, 40, 1);
        k().DeleteImage(t, 0);
        k().DeleteImage(pic, 0);
    }
}

TEST_F(BlendTest, OpaqueTargetStaysOpaqueUnderEveryMode) {
    const int pic = Solid(2, 2, 0x40FF8000);
    const int t = Target(2, 2, false);
    EXPECT_ARGB_NEAR(Pixel(t, 0, 0), 255, 0, 0, 0, 0);
    for (int mode : {kBlendNone, kBlendAlpha, kBlendAdd, kBlendSub, kBlendMultiply}) {
        k().SetBlendMode(mode, 200);
        k().DrawImage(0, 0, pic, 1);
        EXPECT_EQ(gltest::Ch(Pixel(t, 0, 0), 3), 255) << "mode " << mode;
    }
}

TEST_F(BlendTest, OpaqueDrawsGiveExactlyWhatBlendingGives) {
    // An opaque picture drawn keyed (blended, its texels' alpha 1) and with the
    // opaque key (no blending needed), turned and scaled over a busy background:
    // the same pixels, into targets with and without alpha.
    std::vector<uint32_t> px(16 * 16);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    const int pic = Picture(16, 16, px);
    for (bool alpha : {false, true}) {
        const int a = Target(40, 40, alpha), b = Target(40, 40, alpha);
        for (int t : {a, b}) {
            k().SelectRenderTarget(t);
            for (int i = 0; i < 40; i += 4)
                k().DrawRectangle(i, 0, i + 4, 40, MakeDisplayColor(i * 6, 255 - i * 6, 90), 1);
            k().SetTintColor(255, 200, 120);
            k().DrawImageRotated(20, 20, 1.9, 0.7, pic, t == a ? 1 : 0, 0);
            k().DrawImageStretched(2, 30, 13, 38, pic, t == a ? 1 : 0);
            k().ResetBlendAndTint();
        }
        EXPECT_EQ(Pixels(a), Pixels(b)) << (alpha ? "target with alpha" : "opaque target");
    }
}

TEST_F(BlendTest, QueuedDrawsAClearCoversNeverReachTheGL) {
    const int pic = Solid(4, 4, 0xFF00FF00);
    const int t = Target(8, 8, true);
    Pixels(t);   // sends what came before
    const long before = k().DrawCallCount();
    k().DrawRectangle(0, 0, 8, 8, MakeDisplayColor(0, 0, 0), 1);   // as every frame begins
    k().DrawRectangle(2, 2, 6, 6, MakeDisplayColor(255, 0, 0), 1);
    k().ClearRenderTarget();
    EXPECT_EQ(Pixel(t, 3, 3), 0u);
    EXPECT_EQ(k().DrawCallCount(), before);
    // Draws sent by a change of target stay drawn.
    k().DrawImage(2, 2, pic, 1);
    k().SelectRenderTarget(kBackBuffer);
    k().SelectRenderTarget(t);
    EXPECT_EQ(Pixel(t, 3, 3), 0xFF00FF00u);
}

TEST_F(BlendTest, WarmingUpTheDrawingLeavesTargetClipAndQueuedDrawsAsTheyWere) {
    const int t = Target(8, 8, true);
    k().SetClipRect(0, 0, 4, 8);
    k().DrawRectangle(0, 0, 2, 2, MakeDisplayColor(255, 0, 0), 1);   // queued, not yet sent
    EXPECT_GE(SdlGlWarmUp(k()), 0);
    k().SetBlendMode(kBlendAdd, 255);
    k().DrawRectangle(2, 0, 8, 8, MakeDisplayColor(0, 0, 255), 1);   // half of it outside the clip
    EXPECT_EQ(Pixel(t, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(t, 3, 0), 0x000000FFu);   // added: the target's alpha stays
    EXPECT_EQ(Pixel(t, 3, 7), 0x000000FFu);
    EXPECT_EQ(Pixel(t, 5, 0), 0u);
    HeadlessKit other;
    EXPECT_EQ(SdlGlWarmUp(other), -1);
}

TEST_F(BlendTest, TintMultipliesImagesAndShapes) {
    const int white = Solid(2, 2, 0xFFFFFFFF);
    const int t = Target(6, 2, false);
    k().SetTintColor(96, 128, 255);
    k().DrawImage(0, 0, white, 1);
    k().DrawRectangle(2, 0, 4, 2, MakeDisplayColor(255, 255, 128), 1);
    // Packed: strength from A, tint from RGB, over black.
    k().SetBlendAndTintPacked(0x80FF0000, kBlendAlpha);
    k().DrawImage(4, 0, white, 1);
    k().ResetBlendAndTint();
    EXPECT_ARGB_NEAR(Pixel(t, 0, 0), 255, 96, 128, 255, 1);
    EXPECT_ARGB_NEAR(Pixel(t, 2, 1), 255, 96, 128, 128, 1);
    EXPECT_ARGB_NEAR(Pixel(t, 4, 1), 255, 128, 0, 0, 1);
    // SetTintColorPacked ignores the alpha byte.
    k().SetTintColorPacked(0x00204060);
    k().DrawImage(0, 0, white, 1);
    k().ResetBlendAndTint();
    EXPECT_ARGB_NEAR(Pixel(t, 0, 0), 255, 0x20, 0x40, 0x60, 1);
}

TEST_F(BlendTest, AlphaTestPassesOnlyAboveTheReference) {
    const int pic = Picture(2, 1, {0x80FFFFFF, 0x81FFFFFF});
    const int t = Target(2, 1, false);
    k().SetAlphaTestRule(AlphaTest::Greater, 128);
    k().DrawImage(0, 0, pic, 1);
    k().SetAlphaTestRule(AlphaTest::Default, 0);
    EXPECT_ARGB_NEAR(Pixel(t, 0, 0), 255, 0, 0, 0, 0);
    EXPECT_ARGB_NEAR(Pixel(t, 1, 0), 255, 129, 129, 129, 1);
}

TEST_F(BlendTest, BatchesSplitOnlyWhenTextureOrBlendChanges) {
    int cells[4];
    dir_->Write("sheet.png", gltest::EncodePng(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF)));
    ASSERT_EQ(k().LoadImageSheet("sheet.png", 4, 2, 2, 4, 4, cells), 0);
    const int other = Solid(4, 4, 0xFF00FF00);
    const int t = Target(32, 32, false);
    Pixels(t);   // flushes the clear

    // Cells of one sheet under one blend: one call.
    long before = k().DrawCallCount();
    for (int i = 0; i < 200; ++i) k().DrawImageRotated(i % 30, i % 20, 1.0, i * 0.1, cells[i % 4], 1, 0);
    Pixels(t);
    EXPECT_EQ(k().DrawCallCount() - before, 1);

    // Draws that meet the one before, alternating blend or picture: a call each.
    before = k().DrawCallCount();
    for (int i = 0; i < 50; ++i) {
        k().SetBlendMode(i % 2 ? kBlendAdd : kBlendAlpha, 255);
        k().DrawImage(i % 3, 0, cells[0], 1);
    }
    k().ResetBlendAndTint();
    Pixels(t);
    EXPECT_EQ(k().DrawCallCount() - before, 50);

    // Tint and strength travel with the vertices and do not split.
    before = k().DrawCallCount();
    for (int i = 0; i < 50; ++i) {
        k().SetBlendAndTintPacked(0x10000000u * (1 + i % 15) | (i * 5u), kBlendAlpha);
        k().DrawImage(i % 30, 0, cells[1], 1);
    }
    k().ResetBlendAndTint();
    Pixels(t);
    EXPECT_EQ(k().DrawCallCount() - before, 1);

    before = k().DrawCallCount();
    for (int i = 0; i < 50; ++i) k().DrawImage(i % 3, 0, i % 2 ? cells[0] : other, 1);
    Pixels(t);
    EXPECT_EQ(k().DrawCallCount() - before, 50);
}

// Additive draws sum the same in any order: while only they come, each
// picture's draws go out together, however they alternate; a draw of another
// blend sends what was held first, so it still covers what came before it.
TEST_F(BlendTest, AddedDrawsGoOutAPictureAtATimeAndKeepTheirPlaceAroundOthers) {
    const int red = Solid(4, 4, 0xFF080000), green = Solid(4, 4, 0xFF000800), grey = Solid(4, 4, 0xFF404040);
    int blues[10];
    for (int i = 0; i < 10; ++i) blues[i] = Solid(4, 4, 0xFF000000u | static_cast<uint32_t>(i + 1));
    const int t = Target(8, 8, false);
    Pixels(t);

    long before = k().DrawCallCount();
    k().SetBlendMode(kBlendAdd, 255);
    for (int i = 0; i < 40; ++i) k().DrawImage(0, 0, i % 2 ? red : green, 1);
    EXPECT_EQ(Pixel(t, 1, 1), 0xFFA0A000u);
    EXPECT_EQ(k().DrawCallCount() - before, 2);

    k().ClearRenderTarget();
    k().DrawImage(0, 0, red, 1);
    k().SetBlendMode(kBlendAlpha, 255);
    k().DrawImage(0, 0, grey, 1);   // covers the red beneath
    k().SetBlendMode(kBlendAdd, 255);
    k().DrawImage(0, 0, green, 1);
    k().DrawImage(4, 4, red, 1);
    EXPECT_EQ(Pixel(t, 1, 1), 0xFF404840u);
    EXPECT_EQ(Pixel(t, 5, 5), 0xFF080000u);

    // More pictures than batches are held: every draw still arrives once.
    k().ClearRenderTarget();
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 10; ++i) {
            k().DrawImage(0, 0, blues[i], 1);
            k().DrawImage(0, 0, red, 1);
        }
    EXPECT_EQ(Pixel(t, 1, 1), 0xFFF000A5u);
    k().ResetBlendAndTint();
}

// Draws of other blends that share no pixel may go out in any order: runs
// that alternate between pictures go back into the batch of their picture
// past the draws between, unless one of those shares a pixel with them. The
// pixels are those of each draw sent on its own, in the order it came.
TEST_F(BlendTest, DrawsGoBackIntoTheirBatchOnlyPastDrawsTheyDoNotMeet) {
    const int glow = Solid(8, 8, 0x80FF4000), body = Solid(4, 4, 0xFF2060A0), dark = Solid(4, 4, 0xC0000000);
    struct Draw {
        int picture, blend, x, y;
    };
    struct Case {
        const char* name;
        std::vector<Draw> draws;
        long calls;
    };
    std::vector<Draw> apart, onOne, crowd;
    for (int i = 0; i < 6; ++i) {   // an enemy's glow, then its body over it
        apart.push_back({glow, kBlendAdd, 10 * i, 20 + i});
        apart.push_back({body, kBlendAlpha, 10 * i + 2, 22 + i});
    }
    for (int i = 0; i < 3; ++i) {   // the same, all on one place
        onOne.push_back({glow, kBlendAdd, 20 + i, 20});
        onOne.push_back({body, kBlendAlpha, 22, 22 + i});
    }
    for (int i = 0; i < 40; ++i) {   // more places than a batch keeps apart
        crowd.push_back({glow, kBlendAdd, (i * 13) % 56, (i * 29) % 56});
        crowd.push_back({i % 3 ? body : dark, i % 2 ? kBlendAlpha : kBlendSub, (i * 17) % 60, (i * 7) % 60});
    }
    const Case cases[] = {
        {"glows and bodies apart", apart, 2},
        {"glows and bodies on one place", onOne, 6},
        {"a body between two that meet it", {{body, kBlendAlpha, 0, 0}, {glow, kBlendAdd, 2, 2}, {body, kBlendAlpha, 4, 4},
                                             {glow, kBlendAdd, 40, 40}},
         3},
        {"a crowd", crowd, -1},
    };
    const int t = Target(64, 64, false), each = Target(64, 64, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int target : {t, each}) {
            k().SelectRenderTarget(target);
            k().ClearRenderTarget();
            Pixels(target);
            const long before = k().DrawCallCount();
            for (const Draw& d : c.draws) {
                k().SetBlendMode(d.blend, 255);
                k().DrawImage(d.x, d.y, d.picture, 1);
                if (target == each) Pixels(each);   // sent on its own
            }
            Pixels(target);
            if (target == t && c.calls > 0) {
                EXPECT_EQ(k().DrawCallCount() - before, c.calls);
            }
        }
        EXPECT_EQ(Pixels(t), Pixels(each));
    }
    k().ResetBlendAndTint();
}

// Long runs of draws pass through every size of the vertex stream and its
// reuse once full: no draw may be lost or take another's vertices.
TEST_F(BlendTest, LongRunsOfDrawsAllArrive) {
    const int t = Target(16, 16, false);
    k().SetBlendMode(kBlendAdd, 255);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        k().ClearRenderTarget();
        for (int pass = 0; pass < 200; ++pass)
            for (int i = 0; i < 256; ++i) {
                const int x = (i + pass) % 16, y = i / 16;
                k().DrawRectangle(x, y, x + 1, y + 1, MakeDisplayColor(1, 0, y == 0 ? 1 : 0), 1);
            }
        const std::vector<uint32_t> px = Pixels(t);
        for (size_t i = 0; i < px.size(); ++i)
            ASSERT_EQ(px[i], i < 16 ? 0xFFC800C8u : 0xFFC80000u) << "pixel " << i;
    }
    k().ResetBlendAndTint();
}

// Frame after frame of draws of changing sizes: the vertex streams come round
// to the start many times, every frame still draws exactly, and steady drawing
// never has to make the streams' buffers again.
TEST_F(BlendTest, SteadyFramesReuseTheStreamsAndDrawExactly) {
    const int t = Target(16, 16, false);
    k().SetBlendMode(kBlendAdd, 255);
    const long remadeBefore = k().renderer().StreamBuffersRemade();
    for (int frame = 0; frame < 24; ++frame) {
        SCOPED_TRACE(frame);
        k().ClearRenderTarget();
        std::vector<uint32_t> expected(256, 0xFF000000u);
        const int rects = 3000 + frame * 1237 % 4000;
        for (int i = 0; i < rects; ++i) {
            // A batch ends every 500 rectangles (the filter is part of its
            // state, and changes nothing on a solid colour).
            if (i % 500 == 0) k().SetTextureFilterMode(i / 500 % 2);
            const int p = (i * 7 + frame) % 256, x = p % 16, y = p / 16;
            k().DrawRectangle(x, y, x + 1, y + 1, MakeDisplayColor(1, 0, 0), 1);
            expected[static_cast<size_t>(p)] += 0x10000u;
        }
        ASSERT_EQ(Pixels(t), expected);
    }
    EXPECT_EQ(k().renderer().StreamBuffersRemade(), remadeBefore);
    k().SetTextureFilterMode(1);
    k().ResetBlendAndTint();
}

// Added and taken-away draws leave out a picture's texels without colour: its
// empty margins and its clear middle (opaque black here, as a vignette's). They
// must show what a draw of every texel shows, however placed, and draws of
// other blends none of it is left out of. Scaled draws may differ by sub-texel
// rounding where a pixel's centre falls on a texel's edge (a neighbouring
// texel: a few levels in this smooth ring), never by a missing texel's colour.
TEST_F(BlendTest, DrawsLeaveOutOnlyTexelsThatChangeNothing) {
    constexpr int kW = 168, kH = 144;   // the image, in a picture 8 texels larger
    std::vector<uint32_t> px(static_cast<size_t>(kW + 8) * (kH + 8), 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int dx = x - 84, dy = y - 70, d2 = dx * dx + dy * dy;
            uint32_t& p = px[static_cast<size_t>(y) * (kW + 8) + x];
            if (x >= 64 && x < 112 && y >= 56 && y < 96) p = 0xFF000000;   // on whole 8 x 8 blocks
            else if (d2 < 62 * 62)
                p = static_cast<uint32_t>(96 + (x + y) % 160) << 24 | static_cast<uint32_t>(x * 5 % 256) << 16 |
                    static_cast<uint32_t>(y * 7 % 256) << 8 | 0x40;
        }
    const int pic = k().CreateSubImage(0, 0, kW, kH, Picture(kW + 8, kH + 8, px));
    // Its twin, whose pixels changed far from the image: every draw covers it whole.
    const int twinPicture = Picture(kW + 8, kH + 8, px);
    const int twin = k().CreateSubImage(0, 0, kW, kH, twinPicture);
    ASSERT_EQ(k().ApplyImageFilterInto(Solid(1, 1, 0xFFFFFFFF), k().CreateSubImage(kW + 7, kH + 7, 1, 1, twinPicture),
                                       FilterKind::Hsb, 0, 0, 0),
              0);

    const int canvas[2] = {Target(320, 300, true), Target(320, 300, true)};
    for (int mode : {kBlendAdd, kBlendSub, kBlendAlpha, kBlendMultiply})
        for (int transparent : {0, 1})
            for (int filter : {0, 1}) {
                k().SetTextureFilterMode(filter);
                for (int i = 0; i < 2; ++i) {
                    const int img = i == 0 ? pic : twin;
                    k().SelectRenderTarget(canvas[i]);
                    k().ClearRenderTarget();
                    k().SetBlendMode(kBlendAlpha, 160);
                    k().DrawRectangle(0, 0, 320, 300, MakeDisplayColor(200, 120, 60), 1);
                    k().SetBlendMode(mode, 220);
                    // Large enough to go round the middle, then too small to.
                    k().DrawImageStretched(-30, 10, 310, 290, img, transparent);
                    k().DrawImageRotated(150, 140, 1.7, 0.7, img, transparent, 0);
                    k().DrawImageStretched(300, 290, 20, 15, img, transparent);   // flipped both ways
                    k().DrawImageRotated(90, 80, 0.8, 2.9, img, transparent, 1);
                    k().DrawImageAtSubpixel(10.3f, 5.6f, img, transparent);
                }
                const std::vector<uint32_t> a = Pixels(canvas[0]), b = Pixels(canvas[1]);
                int most = 0;
                for (size_t p = 0; p < a.size(); ++p)
                    for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(gltest::Ch(a[p], c) - gltest::Ch(b[p], c)));
                // Nearest reads leave out only a transparent draw's empty margins, as they always did.
                if (filter == 1) {
                    EXPECT_LE(most, 8) << "mode " << mode << " transparent " << transparent;
                } else if (!transparent) {
                    EXPECT_EQ(most, 0) << "mode " << mode;
                }
            }
    k().SetTextureFilterMode(1);

    // A large enough draw goes round the middle: more than one quad.
    const long before = k().renderer().trianglesSent;
    k().SetBlendMode(kBlendSub, 255);
    k().DrawImageStretched(-100, -100, 300, 280, pic, 0);
    Pixels(canvas[0]);
    EXPECT_GT(k().renderer().trianglesSent - before, 2);

    // Colour put into the middle afterwards shows.
    const int spot = Solid(8, 8, 0xFF30A050);
    ASSERT_EQ(k().ApplyImageFilterInto(spot, k().CreateSubImage(80, 66, 8, 8, pic), FilterKind::Hsb, 0, 0, 0), 0);
    k().SelectRenderTarget(canvas[0]);
    k().ClearRenderTarget();
    k().SetBlendMode(kBlendAdd, 255);
    k().DrawImage(0, 0, pic, 0);
    EXPECT_EQ(Pixel(canvas[0], 84, 70), 0x0030A050u) << "added into a transparent target: its alpha stays";
    k().ResetBlendAndTint();
}

}  // namespace
