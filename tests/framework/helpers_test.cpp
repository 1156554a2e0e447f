/*
 * Checks the framework helpers against exact expected values: angle and vector math, angle
 * wrapping and turning, seeded random helpers, alpha ramps and the hue wheel, number and gradient
 * drawing, and file and date utilities. The drawing tests run on the harness's recording kit,
 * whose hk->calls list captures each draw with its rectangle, blend strength, colour and clip, so
 * layouts are checked coordinate by coordinate. The random tests reseed through SeedRandom, and
 * their fixture restores the generator afterwards, so sequences and draw counts do not leak
 * between tests. Many float checks use EXPECT_EQ, so they pin exact rounding rather than
 * closeness.
 */
#include "framework/helpers.h"

#include <unistd.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/random.h"
#include "framework/vmath.h"
#include "harness.h"

namespace {

// ---- geometry ------------------------------------------------------------------

TEST(HelpersGeometry, AnglesDistancesAndVectors) {
    // Angles are measured from +y: a target straight along +y gives 0, and one along +x gives pi/2
    // as a float.
    EXPECT_EQ(GetAngleTo(0, 0, 0, 10), 0.0f);
    EXPECT_EQ(GetAngleTo(0, 0, 10, 0), 1.57079637f);
    EXPECT_EQ(GetAngleTo(5, 5, 5, 0), 3.14159274f);   // straight up: the exact arctangent
    // A zero distance comes back as 0.01 rather than 0. GetVectorLength floors the zero vector the
    // same way.
    EXPECT_EQ(GetDistance(3, 4, 3, 4), 0.01f);          // floored, never 0
    EXPECT_EQ(GetDistance(0, 0, 3, 4), 5.0f);
    EXPECT_EQ(GetVectorLength(0, 0), 0.01f);
    EXPECT_EQ(GetVectorLength(-6, 8), 10.0f);

    float x = 3, y = 4;
    // The vector is divided by its length 5, which turns (3, 4) into (0.6, 0.8).
    NormalizeVector2D(x, y);
    EXPECT_EQ(x, 0.6f);
    EXPECT_EQ(y, 0.8f);
    x = 0, y = 0;
    NormalizeVector2D(x, y);   // no division by zero
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST(HelpersGeometry, RotationAddsToTheAngle) {
    // (1, 0) points at +x (angle pi/2); adding the game's pi/2 turns it to angle pi (up).
    float x = 1, y = 0;
    // The x result is not exactly zero because the float pi/2 is not exact. EXPECT_FLOAT_EQ allows
    // a few ulps around that residue.
    RotateVector(x, y, static_cast<float>(vmath::kHalfPi));
    EXPECT_FLOAT_EQ(x, 1.26759085e-06f);   // cos of the float nearest 1.570795
    EXPECT_EQ(y, -1.0f);
    // 5400 minutes are 90 degrees, computed with 3.14159 and rounded step by step.
    x = 0, y = 1;
    // (0, 1) turned by 90 degrees lands on (1, ~0). The y residue equals the float rotation's x
    // residue above.
    RotateVectorByMinutes(x, y, 5400);
    EXPECT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.26759085e-06f);
}

TEST(HelpersGeometry, WrapAngleGoldenValues) {
    // Each case is compared by raw bit pattern, so the sign of zero and the last ulp both count.
    struct Case { float in; uint32_t bits; };
    const Case cases[] = {
        {3.14159265f, 0xc0490fd0u},    // pi wraps to -3.1415901: the range is half-open
        {-3.14159265f, 0xc0490fd0u},
        {-0.00001f, 0x00000000u},
        {4.0f, 0xc0122092u},           // -2.2832379
        {-4.0f, 0x40122092u},
        {100.0f, 0xbf07eaf2u},         // -0.53092873
        {1.5f, 0x3fbffddcu},           // kept to 0.01 degree: 1.4999347
    };
    for (const Case& c : cases) {
        float r = WrapAngle(c.in);
        uint32_t bits;
        // Copying the float's four bytes into an integer is the defined way to read its bits.
        std::memcpy(&bits, &r, 4);
        EXPECT_EQ(bits, c.bits) << c.in << " gave " << r;
    }
    // The pi case checked again as a float, so a failure also prints the number.
    EXPECT_EQ(WrapAngle(3.14159265f), -3.1415901f);
}

TEST(HelpersGeometry, TurnTowardMovesByTheStepOrSnaps) {
    // The angle moves toward the target by at most the step: 0 toward 1 by 0.1 gives 0.1, and 1
    // toward 0 gives 0.9.
    EXPECT_EQ(TurnToward(0, 1, 0.1f), 0.1f);
    EXPECT_EQ(TurnToward(1, 0, 0.1f), 0.9f);
    // The gap of 0.05 is smaller than the step, so the result snaps to the target instead of
    // overshooting.
    EXPECT_EQ(TurnToward(0.95f, 1, 0.1f), 1.0f);
    // The short way round: from just left of "up" to just right of it.
    EXPECT_GT(TurnToward(3.0f, -3.0f, 0.1f), 3.0f);
}

TEST(HelpersGeometry, FramesToFieldEdge) {
    // Travelling one unit per frame, these three cases put the edges at y = 550 below (275 + 275),
    // y = 10 above (275 - 265) and x = 430 to the right (400 + 30).
    EXPECT_EQ(CountFramesToFieldEdge(215, 275, 0), 275.0f);          // straight down
    EXPECT_EQ(CountFramesToFieldEdge(215, 275, 3.14159265f), 265.0f);  // straight up
    EXPECT_FLOAT_EQ(CountFramesToFieldEdge(400, 275, static_cast<float>(vmath::kHalfPi)), 30.0f);
    // Diagonal down-right from (400, 500): the right edge comes first.
    float t = CountFramesToFieldEdge(400, 500, static_cast<float>(vmath::kQuarterPi));
    EXPECT_NEAR(t, 30 * std::sqrt(2.0), 1e-3);
}

// ---- random helpers --------------------------------------------------------------

class HelpersRandom : public ::testing::Test {
protected:
    // Restores the generator after each test so a seed set here cannot change later tests.
    void TearDown() override { ResetRandomForTests(); }
};

// After reseeding, GetRandom01 must consume exactly the first word and GetRandomSigned(0) the
// second. They map the word's 0..100 scale r to r / 100 and to (r - 50) / 50.
TEST_F(HelpersRandom, EachHelperIsOneDraw) {
    SeedRandom(99);
    uint32_t w1 = NextRandomWord(), w2 = NextRandomWord();
    SeedRandom(99);
    EXPECT_EQ(GetRandom01(), ScaleRandomWord(w1, 100) / 100.0f);
    EXPECT_EQ(GetRandomSigned(0), (ScaleRandomWord(w2, 100) - 50) / 50.0f);
    // A nonzero n still costs one word. The count restarts at SeedRandom, so three calls give
    // three.
    GetRandomSigned(7);
    EXPECT_EQ(RandomWordsDrawn(), 3u);
}

TEST_F(HelpersRandom, SignedReachesExactlyOne) {
    // Searches seeds from 0 for one whose first word scales to 100, the top of the range, so the
    // signed result can be checked at exactly +1.
    int32_t seed = 0;
    for (;; ++seed) {
        SeedRandom(seed);
        if (ScaleRandomWord(NextRandomWord(), 100) == 100) break;
    }
    SeedRandom(seed);
    EXPECT_EQ(GetRandomSigned(0), 1.0f);
}

TEST_F(HelpersRandom, SignedWindowsArePlacedByN) {
    // Windows of 17 steps of 0.02 starting at floor(8.3 k), k = 5n mod 13 (13 - (-5n mod 13)
    // for negative n), wrapping at 100.
    struct Case { int32_t n; int32_t firstR; };
    // Worked out from the rule above: n = 2 gives k = 10 and floor(83) = 83. n = -13 gives -5n mod
    // 13 = 0, so k = 13 and floor(107.9) = 107, which the % 100 below wraps to 7..23.
    const Case cases[] = {{1, 41}, {-1, 66}, {2, 83}, {5, 99}, {-13, 107}, {13, 0}};
    SeedRandom(5);
    for (const Case& c : cases) {
        std::set<float> seen;
        // 3000 draws are enough to hit all 17 values of a window, so the set comparison checks
        // both its start and its width.
        for (int i = 0; i < 3000; ++i) seen.insert(GetRandomSigned(c.n));
        std::set<float> expect;
        // The % 100 wraps a window that runs past 99: firstR 99 gives 99, 0, 1 … 15. The value 100
        // never appears inside a window.
        for (int d = 0; d <= 16; ++d) expect.insert(((c.firstR + d) % 100 - 50) / 50.0f);
        EXPECT_EQ(seen, expect) << "n=" << c.n;
    }
    std::set<float> zero;
    for (int i = 0; i < 5000; ++i) zero.insert(GetRandomSigned(0));
    // With n = 0 every r from 0 to 100 is reachable: 101 values from -1 to 1 in steps of 0.02.
    EXPECT_EQ(zero.size(), 101u);
    EXPECT_EQ(*zero.begin(), -1.0f);
}

// ---- ramps and colours -------------------------------------------------------------

TEST(HelpersRamps, AlphaRatioAndSqrtInterpolation) {
    // The ratio is scaled to 0..255 and truncated: 10 / 20 gives 127, not 128. Results clamp at
    // both ends.
    EXPECT_EQ(ComputeAlphaFromRatio(10, 20), 127);
    EXPECT_EQ(ComputeAlphaFromRatio(-5, 20), 0);
    EXPECT_EQ(ComputeAlphaFromRatio(40, 20), 255);
    // A zero denominator gives 255 for a positive numerator and 0 for zero.
    EXPECT_EQ(ComputeAlphaFromRatio(5, 0), 255);   // no division by zero
    EXPECT_EQ(ComputeAlphaFromRatio(0, 0), 0);

    // The position runs over 0..10 and is clamped. t = 5 gives 100 + 100 * sqrt(0.5) = 170.71, and
    // t = 9 gives 100 + 100 * sqrt(0.9) = 194.87.
    EXPECT_EQ(InterpolateSqrt(100, 200, 0), 100.0f);
    EXPECT_EQ(InterpolateSqrt(100, 200, -3), 100.0f);
    EXPECT_EQ(InterpolateSqrt(100, 200, 10), 200.0f);
    EXPECT_EQ(InterpolateSqrt(100, 200, 5), 170.710678f);
    EXPECT_EQ(InterpolateSqrt(100, 200, 9), 194.868317f);
}

TEST(HelpersRamps, FadeAlpha) {
    // The fields follow the argument order. Traced: now 5 at in speed 0.1 gives 0.5 * 255 = 127.
    // With factor 0.35 at now 50, the in ramp is clamped to 1 and scaled to 0.35 * 255 = 89.
    struct Case { int32_t end, start, now; float in, factor, out; int32_t expect; };
    const Case cases[] = {
        {80, 0, 5, 0.1f, 1, 0.04f, 127},    // fading in
        {80, 0, 10, 0.1f, 1, 0.04f, 255},
        {80, 0, 70, 0.1f, 1, 0.04f, 101},   // fading out: 10 x 0.04f rounds below 0.4
        {80, 0, 75, 0.1f, 1, 0.04f, 50},
        {80, 0, 81, 0.1f, 1, 0.04f, 0},     // after the end
        {80, 5, 4, 0.1f, 1, 0.04f, 0},      // before the start
        {100, 0, 95, 0.1f, 1, 0, 127},      // no out speed: the in speed fades out too
        {100, 0, 50, 0.1f, 0.35f, 0, 89},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeFadeAlpha(c.end, c.start, c.now, c.in, c.factor, c.out), c.expect)
            << c.now;
}

TEST(HelpersRamps, HueWheel) {
    // Colours are 0xAARRGGBB with full alpha, and the wheel has a period of 1536. Red rises from 0
    // to 255 over the first 256 units (128 gives 0x80) while green stays full.
    EXPECT_EQ(MakeHueColor(0), 0xFF00FF00u);      // green
    EXPECT_EQ(MakeHueColor(512), 0xFFFF0000u);    // red
    EXPECT_EQ(MakeHueColor(1024), 0xFF0000FFu);   // blue
    EXPECT_EQ(MakeHueColor(256), 0xFFFFFF00u);    // between green and red
    EXPECT_EQ(MakeHueColor(128), 0xFF80FF00u);
    // Hue values are taken modulo 1536, negative ones included.
    EXPECT_EQ(MakeHueColor(1536), MakeHueColor(0));
    EXPECT_EQ(MakeHueColor(-512), MakeHueColor(1024));
}

// ---- drawing -----------------------------------------------------------------------

class HelpersDrawing : public KitTest {
protected:
    // Makes eleven 20x30 images, digits 0-9 and the separator at index 10. ClearCalls drops their
    // creation so hk->calls holds only the draws under test.
    void SetUp() override {
        KitTest::SetUp();
        for (int& h : set) h = hk->CreateRenderTargetImage(20, 30, 1);
        hk->ClearCalls();
    }
    // The recorded draws as glyphs: digits, and ',' for the separator.
    std::string Glyphs() const {
        std::string s;
        for (const DrawCall& c : hk->calls) {
            int i = 0;
            while (i < 11 && set[i] != c.img) ++i;
            s += i == 10 ? ',' : static_cast<char>('0' + i);
        }
        return s;
    }
    int set[11];
};

TEST_F(HelpersDrawing, SetBlendWhiteSetsAlphaAndWhiteTint) {
    // Sets the blend mode and strength and a white tint in one call. A strength of 300 is clamped
    // to 255.
    SetBlendWhite(kBlendAdd, 128);
    EXPECT_EQ(hk->blendMode(), kBlendAdd);
    EXPECT_EQ(hk->blendStrength(), 128);
    EXPECT_EQ(hk->tint(), 0xFFFFFFu);
    SetBlendWhite(kBlendAlpha, 300);
    EXPECT_EQ(hk->blendStrength(), 255);
}

TEST_F(HelpersDrawing, NumbersDrawTheirDigitsInPlace) {
    struct Case {
        // For left alignment x is the left edge, for right alignment the right edge, and for
        // centre alignment the centre. Traced: "1,234,567" is 7 digits of 14 plus 2 separators of
        // 7, 112 wide, so it ends at 400 and starts at 288. "42" at scale 0.5 is two 30-wide
        // glyphs centred on 400, from 370 to 430.
        int64_t value; int32_t x, width, n, align; LeadingZeros zeros; Separators seps; float scale;
        const char* glyphs; int32_t left, right;
    };
    constexpr LeadingZeros Z = LeadingZeros::Yes, z = LeadingZeros::No;
    constexpr Separators S = Separators::Yes, s = Separators::No;
    const Case cases[] = {
        {5, 100, 20, 3, AlignLeft, z, s, 1, "5", 100, 120},
        {5, 100, 20, 3, AlignLeft, Z, s, 1, "005", 100, 160},
        {0, 100, 20, 3, AlignLeft, z, s, 1, "0", 100, 120},     // the last digit shows
        {-5, 100, 20, 3, AlignLeft, z, s, 1, "0", 100, 120},    // negatives draw as 0
        {12345, 100, 20, 3, AlignLeft, Z, s, 1, "345", 100, 160},
        {1234567, 400, 14, 8, AlignRight, z, S, 1, "1,234,567", 288, 400},
        {1000, 400, 14, 8, AlignRight, z, S, 1, "1,000", 337, 400},
        {42, 400, 60, 2, AlignCenter, z, s, 0.5f, "42", 370, 430},
        {3, 400, 60, 2, AlignCenter, z, s, 0.5f, "3", 385, 415},
    };
    for (const Case& c : cases) {
        hk->ClearCalls();
        // n caps the digits shown: 12345 with n = 3 keeps only the low three, "345".
        DrawNumber(c.value, c.x, 50, set, c.width, 30, c.n, c.align, c.zeros, c.seps, c.scale);
        SCOPED_TRACE(c.glyphs);
        ASSERT_EQ(Glyphs(), c.glyphs);
        EXPECT_EQ(hk->calls.front().x, c.left);
        EXPECT_EQ(hk->calls.back().x2, c.right);
        for (size_t i = 1; i < hk->calls.size(); ++i)   // glyphs follow each other
            EXPECT_EQ(hk->calls[i].x, hk->calls[i - 1].x2);
        for (const DrawCall& d : hk->calls) {
            EXPECT_EQ(d.op, "DrawImageStretched");
            EXPECT_EQ(d.y, 50);
            // Glyph height scales with the draw and is truncated to an int: 30 * 0.5 gives 15.
            EXPECT_EQ(d.y2, 50 + static_cast<int>(30 * c.scale));
            EXPECT_EQ(d.transparent, 1);
        }
    }
}

TEST_F(HelpersDrawing, TenDigitNumberIsRightAlignedWithoutLeadingZeros) {
    // Eight 20-wide digits end at x = 608 and so start at 608 - 160 = 448.
    DrawTenDigitNumber(98765432, 608, 10, set, 20, 30, Separators::No, 1);
    EXPECT_EQ(Glyphs(), "98765432");
    EXPECT_EQ(hk->calls.front().x, 448);
    EXPECT_EQ(hk->calls.back().x2, 608);
    hk->ClearCalls();
    const int32_t digits[] = {0, 0, 7, 0};
    // Takes ready-made digits instead of a value, so its leading zeros are drawn as given,
    // starting at x = 0.
    DrawNumberDigits(0, 0, set, digits, 4, 20, 30, AlignLeft, LeadingZeros::Yes, Separators::No, 1);
    EXPECT_EQ(Glyphs(), "0070");
}

// The two switches of a number are named types taken in one order: bare bools or
// the switches swapped do not compile.
template <class Z, class S>
concept NumberSwitches = requires(Z z, S s, const int32_t* p) {
    DrawNumber(1, 0, 0, p, 20, 30, 3, AlignLeft, z, s, 1.0f);
    DrawNumberDigits(0, 0, p, p, 3, 20, 30, AlignLeft, z, s, 1.0f);
};
static_assert(NumberSwitches<LeadingZeros, Separators>);
static_assert(!NumberSwitches<Separators, LeadingZeros> && !NumberSwitches<bool, bool>);

TEST_F(HelpersDrawing, GradientTextIsDrawnInClippedStripes) {
    int font = hk->CreateFontObject("face", 24, -1, 2, -1, -1, 0, -1);
    // Five stripes shade from 0xFF to 0x7F per channel. The 128 difference over 5 is truncated to
    // 25 per stripe, giving FF, E6, CD, B4, 9B. Each stripe starts 24 / 5 = 4 rows lower.
    DrawGradientString(0xFFFFFFFF, 0xFF7F7F7F, 5, "Abc", font, 486, 200, 24, 0xFF101010);
    // A later draw shows that the clip is back to the full 800x600 screen after the gradient.
    hk->DrawRectangle(0, 0, 1, 1, 0, 1);
    ASSERT_EQ(hk->calls.size(), 6u);
    const uint32_t colours[] = {0xFFFFFFFF, 0xFFE6E6E6, 0xFFCDCDCD, 0xFFB4B4B4, 0xFF9B9B9B};
    for (int i = 0; i < 5; ++i) {
        const DrawCall& c = hk->calls[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.op, "DrawText");
        EXPECT_EQ(c.text, "Abc");
        EXPECT_EQ(c.x, 486);
        EXPECT_EQ(c.y, 200);
        EXPECT_EQ(c.colour, colours[i]);
        EXPECT_EQ(c.clip[0], 486);
        EXPECT_EQ(c.clip[1], 200 + 4 * i);
        EXPECT_EQ(c.clip[2], 800);
        EXPECT_EQ(c.clip[3], i < 4 ? 224 : 220);   // the last stripe stops at 5 x 4 rows
    }
    const DrawCall& after = hk->calls[5];
    EXPECT_EQ(after.clip[0], 0);
    EXPECT_EQ(after.clip[1], 0);
    EXPECT_EQ(after.clip[2], 800);
    EXPECT_EQ(after.clip[3], 600);
}

TEST_F(HelpersDrawing, FanStripRevealsRowsAndFadesTheRest) {
    int pic = hk->CreateRenderTargetImage(240, 180, 1);
    for (bool fromBottom : {false, true}) {
        SCOPED_TRACE(fromBottom);
        hk->ClearCalls();
        // A single 170-row block is drawn at full strength: at y 100 from the top, or at y 110
        // from source row 10 when fromBottom. Then single rows follow, each 0.25 * 255 ≈ 64
        // weaker.
        DrawFanStrip(170, fromBottom, pic, 2, 0.25f, 1);
        // One block, then rows at alpha 191, 127, 63 and 0; the next would be below 0.
        ASSERT_EQ(hk->calls.size(), 5u);
        const DrawCall& block = hk->calls[0];
        EXPECT_EQ(block.h, 170);
        EXPECT_EQ(block.y, fromBottom ? 110 : 100);
        EXPECT_EQ(block.py, fromBottom ? 10 : 0);
        EXPECT_EQ(block.strength, 255);
        const int alphas[] = {191, 127, 63, 0};
        for (int i = 1; i <= 4; ++i) {
            const DrawCall& row = hk->calls[i];
            int r = fromBottom ? 10 - i : 169 + i;
            EXPECT_EQ(row.h, 1);
            EXPECT_EQ(row.py, r);
            EXPECT_EQ(row.y, 100 + r);
            // Each row is shifted by i squared from x = 50, leftward when revealing from the top
            // and rightward from the bottom.
            EXPECT_EQ(row.x, 50 + (fromBottom ? i * i : -i * i));
            EXPECT_EQ(row.strength, alphas[i - 1]);
            EXPECT_EQ(row.blend, kBlendAlpha);
        }
        // The blend mode is left at none afterwards, so later draws are not faded.
        EXPECT_EQ(hk->blendMode(), kBlendNone);
    }
}

TEST_F(HelpersDrawing, RotatedQuadSpansFromStartToEndAndIsNeverEmpty) {
    int img = hk->CreateRenderTargetImage(16, 64, 1);
    DrawRotatedQuad(img, 100, 100, 0, 10, 20, 100);
    ASSERT_EQ(hk->calls.size(), 1u);
    const DrawCall& c = hk->calls[0];
    // Corners: 1 (x, y), 2 (px, py), 3 (x2, y2), 4 (w, h).
    EXPECT_NEAR(c.x, 110, 1);
    EXPECT_NEAR(c.px, 91, 1);
    EXPECT_NEAR(c.y, 99, 1);
    EXPECT_NEAR(c.x2, 81, 1);
    EXPECT_NEAR(c.w, 120, 1);
    EXPECT_NEAR(c.y2, 200, 1);
    hk->ClearCalls();
    // Even with zero sizes the four corners may not all collapse to one point.
    DrawRotatedQuad(img, 50, 50, 0, 0, 0, 0);
    const DrawCall& d = hk->calls.at(0);
    EXPECT_FALSE(d.x == d.px && d.y == d.py && d.x == d.x2 && d.y == d.y2);
}

// ---- files and dates ----------------------------------------------------------------

class HelpersFiles : public KitTest {};

TEST_F(HelpersFiles, CurrentDirPath) {
    char out[260];
    // Backslashes become '/', and the relative name is joined to the working directory.
    ASSERT_TRUE(MakeCurrentDirPath(out, sizeof out, "dat\\ending_story1.dat"));
    char cwd[1024];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(std::string(out), std::string(cwd) + "/dat/ending_story1.dat");
    // A 300-character name does not fit in 260 bytes. The call fails and leaves the output empty.
    EXPECT_FALSE(MakeCurrentDirPath(out, sizeof out, std::string(300, 'a').c_str()));
    EXPECT_STREQ(out, "");
    // A name that climbs out with ".." is refused.
    EXPECT_FALSE(MakeCurrentDirPath(out, sizeof out, "..\\outside.txt"));
    char small[8];
    // An eight-byte buffer cannot hold the working directory plus the name.
    EXPECT_FALSE(MakeCurrentDirPath(small, sizeof small, "x"));
}

TEST_F(HelpersFiles, TodayIsAPlausibleDate) {
    // The date is packed as YYYYMMDD. Year, month and day are split off by division and remainder.
    int32_t d = GetTodayYmd();
    EXPECT_GE(d / 10000, 2024);
    EXPECT_GE(d / 100 % 100, 1);
    EXPECT_LE(d / 100 % 100, 12);
    EXPECT_GE(d % 100, 1);
    EXPECT_LE(d % 100, 31);
}

TEST_F(HelpersFiles, AppendFileCopiesItsFirstBytesOrFailsWhole) {
    dir->Write("dat\\stage1_ini", std::string("0123456789"));
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // The first call appends "0123" and the second all ten bytes. The failing 11-byte request
    // writes nothing, so the stream ends as "0123" + "0123456789".
    EXPECT_TRUE(AppendFileToStream(4, out, "dat\\stage1_ini"));
    EXPECT_TRUE(AppendFileToStream(10, out, "dat\\stage1_ini"));
    EXPECT_FALSE(AppendFileToStream(11, out, "dat\\stage1_ini"));   // shorter: nothing padded
    EXPECT_FALSE(AppendFileToStream(4, out, "dat\\missing"));
    EXPECT_FALSE(AppendFileToStream(4, nullptr, "dat\\stage1_ini"));
    std::rewind(out);
    char buf[32] = {};
    size_t n = std::fread(buf, 1, sizeof buf, out);
    std::fclose(out);
    EXPECT_EQ(std::string(buf, n), "01230123456789");
}

}  // namespace
