// Illustrations and backgrounds: the title and panel pictures, the logo, the
// start-up caution, the stage-clear plate, portraits and story pictures, the
// sky domes, the ripple lattice and the 3D background's textures.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/art/draw.h"
#include "tools/art/figure.h"
#include "tools/art/painters.h"
#include "tools/art/portrait.h"
#include "tools/common/content_model_uv.h"

namespace art {

namespace {

// Opaque white, used for star glints, light cores, vignette-free highlights and the speed lines of
// the cut-in.
const Rgba kWhite{1, 1, 1, 1};
// Builds a numbered text key: Key("caution.line", 2) gives "caution.line.2".
std::string Key(const char* base, int i) { return std::string(base) + "." + std::to_string(i); }
float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// A vertical sky gradient with scattered stars over [y0, y1).
void Sky(Canvas& c, int x0, int y0, int x1, int y1, Rgba top, Rgba low, int stars, uint32_t seed) {
    // The mix factor runs from 0 at y0 to 1 at y1 and is clamped, so rows outside the band keep
    // the end colours. With y0 = 0 and y1 = 341, row 170 sits halfway between top and low.
    c.Shade(x0, y0, x1, y1, [&](float, float y) { return gfx::Mix(top, low, gfx::Clamp01((y - y0) / (y1 - y0))); });
    // Every star reads its own sub-streams (0 to 4) of the same seed by index, so a given seed and
    // count always give the same sky.
    for (int i = 0; i < stars; ++i) {
        float x = x0 + Rand01(seed, i) * (x1 - x0);
        // Raising the draw to the power 1.6 crowds stars toward the top (a draw of 0.5 lands about
        // a third of the way down), and the 0.85 factor keeps them out of the lowest 15% of the
        // band, where the hills go.
        float y = y0 + std::pow(Rand01(seed, i, 1), 1.6f) * (y1 - y0) * 0.85f;
        float b = 0.3f + 0.7f * Rand01(seed, i, 2);
        // The product of two draws is mostly small, so most stars are tiny points and only a few
        // reach the full 1.4 extra radius.
        float r = 0.5f + 0.9f * Rand01(seed, i, 3) * Rand01(seed, i, 4);
        AddGlow(c, x, y, r, gfx::WithAlpha(kWhite, b));
    }
}

// Soft cloud banks: noise thresholded into drifting bands.
void Clouds(Canvas& c, int x0, int y0, int x1, int y1, Rgba col, float amount, uint32_t seed, float scale) {
    c.Shade(x0, y0, x1, y1, [&](float x, float y) {
        // The y coordinate is sampled 2.5 times as fast as x, so the noise blobs come out wide and
        // flat, like banks.
        float n = Fbm(x * scale, y * scale * 2.5f, seed, 5);
        // amount lowers the threshold: at 0.4 the clouds start at noise 0.43 instead of 0.55, so
        // more sky is covered.
        float v = gfx::SmoothStep(0.55f - amount * 0.3f, 0.85f, n);
        float band = (y1 - y0) * 0.2f;  // fade in and out at the band's ends
        // Both ramps take 20% of the band's height: for a band from 0 to 300 the clouds fade in
        // over rows 0 to 60 and out over 240 to 300.
        v *= gfx::SmoothStep(static_cast<float>(y0), y0 + band, y) * gfx::SmoothStep(static_cast<float>(y1), y1 - band, y);
        return gfx::WithAlpha(col, v * col.a);
    });
}

void Moon(Canvas& c, float cx, float cy, float r, Rgba col) {
    // Two glows first, a wide faint one at four radii and a brighter one at 1.8 radii, so the disc
    // sits in a halo.
    AddGlow(c, cx, cy, r * 4, gfx::WithAlpha(col, 0.25f));
    AddGlow(c, cx, cy, r * 1.8f, gfx::WithAlpha(col, 0.45f));
    // The shading box is the disc's bounding square padded by a few pixels, so the anti-aliased
    // rim is not cut off.
    c.Shade(static_cast<int>(cx - r - 2), static_cast<int>(cy - r - 2), static_cast<int>(cx + r + 3),
            static_cast<int>(cy + r + 3), [&](float x, float y) {
                float d = Len(x - cx, y - cy);
                // Coverage falls linearly over one pixel at the rim: d = r gives 0.5, d = r + 0.5
                // gives 0.
                float cov = gfx::Clamp01(r + 0.5f - d);
                // The spots only dim the face by up to 10%, keeping the moon bright.
                float spots = 0.9f + 0.1f * Fbm(x * 0.15f, y * 0.15f, 77, 3);
                return gfx::WithAlpha(gfx::Scale(col, spots), cov);
            });
}

// A line of hills: heights from noise along x, filled below.
void Hills(Canvas& c, float baseY, float height, Rgba col, uint32_t seed, float scale, int period = 0) {
    c.Shade([&](float x, float y) {
        // The ridge row depends on x alone, so every column has one ridge height; period is passed
        // on to Fbm untouched.
        float h = baseY - height * Fbm(x * scale, 0.5f, seed, 4, period);
        // Pixels below the ridge get full coverage, with a one-pixel ramp at the ridge for
        // anti-aliasing.
        float cov = gfx::Clamp01(y - h + 0.5f);
        return gfx::WithAlpha(col, cov * col.a);
    });
}

// Fireflies or floating lights.
void Lights(Canvas& c, int n, float x0, float y0, float x1, float y1, Rgba col, uint32_t seed, float size) {
    for (int i = 0; i < n; ++i) {
        // Positions and sizes come from sub-streams 0 to 2 of the seed by index, so the same seed
        // repeats the same lights.
        float x = x0 + Rand01(seed, i) * (x1 - x0), y = y0 + Rand01(seed, i, 1) * (y1 - y0);
        float r = size * (0.5f + Rand01(seed, i, 2));
        // Each light is a faint wide halo plus a small core mixed 60% toward white, so the centre
        // reads as hot.
        AddGlow(c, x, y, r * 2.5f, gfx::WithAlpha(col, 0.35f));
        AddGlow(c, x, y, r * 0.7f, gfx::WithAlpha(gfx::Mix(col, kWhite, 0.6f), 0.9f));
    }
}

// Falling petals scattered over a rectangle.
void Petals(Canvas& c, int n, float x0, float y0, float x1, float y1, Rgba col, uint32_t seed, float size) {
    for (int i = 0; i < n; ++i) {
        float x = x0 + Rand01(seed, i) * (x1 - x0), y = y0 + Rand01(seed, i, 1) * (y1 - y0);
        // Petal size varies from 0.6 to 1.4 times size, before the lens is made twice as long as
        // it is wide.
        float s = size * (0.6f + 0.8f * Rand01(seed, i, 2));
        // The lens is turned about its own centre by a random angle up to a full turn, so petals
        // fall at any slant.
        Path p = Turned(Lens(x, y, s * 2, s), x, y, Rand01(seed, i, 3) * 6.28f);
        // Colour is lightened by up to 30% and opacity varies from 0.55 to 0.95, so overlapping
        // petals read as separate.
        c.Fill(p, gfx::WithAlpha(gfx::Lighten(col, 0.3f * Rand01(seed, i, 4)), 0.55f + 0.4f * Rand01(seed, i, 5)));
    }
}

// A magic circle: rings, a star and rune ticks, as light.
void MagicCircle(Canvas& c, float cx, float cy, float r, Rgba col, float strength) {
    auto ring = [&](float rr, float w) {
        // The shaded box reaches 8 pixels past the ring on each side, enough to hold the soft glow
        // term.
        c.Shade(static_cast<int>(cx - rr - 8), static_cast<int>(cy - rr - 8), static_cast<int>(cx + rr + 8),
                static_cast<int>(cy + rr + 8), [&](float x, float y) {
                    float d = std::fabs(Len(x - cx, y - cy) - rr);
                    // A hard line of width w plus a Gaussian glow: with w = 3, d = 0 gives 1 +
                    // 0.35, d = 1.5 gives about 0.84, and d = 2 leaves only the glow, about 0.33.
                    float v = gfx::Clamp01(w * 0.5f + 0.5f - d) + 0.35f * std::exp(-d * d / (w * w * 6));
                    // Additive blending lets rings, star and ticks pile up as light where they
                    // cross.
                    return gfx::WithAlpha(col, v * strength);
                }, Blend::Add);
    };
    // Three rings: the outer rim, a thin ring at 0.86 of the radius that carries the star's
    // points, and an inner ring at 0.42.
    ring(r, 3);
    ring(r * 0.86f, 1.5f);
    ring(r * 0.42f, 2);
    Path star;
    for (int k = 0; k <= 5; ++k) {
        // Stepping by 4π/5 (144°) visits every second corner of a pentagon, so six points (the
        // last back at the first) trace a five-pointed star; sin for x and minus cos for y put k =
        // 0 at the top.
        float a = k * 4 * kPi / 5;
        float x = cx + std::sin(a) * r * 0.86f, y = cy - std::cos(a) * r * 0.86f;
        if (k == 0) star.MoveTo(x, y);
        else star.LineTo(x, y);
    }
    // Closing the path joins the last segment cleanly at the top point before stroking.
    star.Close();
    c.Paint(StrokePath(star, c.w, c.h, 2.0f), gfx::WithAlpha(col, strength), Blend::Add);
    Path ticks;
    // 48 ticks, 7.5° apart, between 0.88 and 0.94 of the radius; every fourth tick reaches out to
    // 0.98.
    for (int k = 0; k < 48; ++k) {
        float a = k * 2 * kPi / 48;
        float r0 = r * 0.88f, r1 = r * (k % 4 == 0 ? 0.98f : 0.94f);
        ticks.MoveTo(cx + std::sin(a) * r0, cy - std::cos(a) * r0);
        ticks.LineTo(cx + std::sin(a) * r1, cy - std::cos(a) * r1);
        // Ending each tick open keeps them as separate segments instead of one zig-zag line.
        ticks.EndOpen();
    }
    c.Paint(StrokePath(ticks, c.w, c.h, 1.5f), gfx::WithAlpha(col, strength * 0.8f), Blend::Add);
}

// A soft aura behind a figure drawn on `c` (its shape glows outward).
void Aura(Canvas& c, Rgba col, float radius, float strength) {
    // The figure's own alpha is blurred outward, so the aura follows its outline; the figure must
    // already be drawn on c.
    Mask m = Blur(c.Alpha(), radius);
    m.Multiply(strength);
    // Blend::Behind puts the glow under the existing pixels, so it shows only around and through
    // the figure's soft parts.
    c.Paint(m, col, Blend::Behind);
}

// Washi paper: warm base with fibres and mottling.
Rgba Paper(float x, float y, Rgba base, uint32_t seed) {
    // Mottling uses slow noise for broad patches; the fibre noise changes fast across x and slowly
    // down y, so it forms vertical streaks.
    float mottle = Fbm(x * 0.02f, y * 0.02f, seed, 4);
    float fibre = Fbm(x * 0.3f, y * 0.04f, seed + 9, 2);
    // The brightness factor stays near 0.9 to 1.05 for noise near 0..1, so the paper tone never
    // strays far from base.
    float k = 0.9f + 0.14f * mottle + 0.05f * (fibre - 0.5f);
    return gfx::Scale(base, k);
}

// Indices of the cast for the character pictures.
const char* CharacterLook(int c) { return c == 0 ? "bravika" : c == 1 ? "peldrin" : "quorra"; }

}  // namespace

// ---- img\titlelogo.png ---------------------------------------------------------------------

void PaintTitleLogo(const Context& ctx, Sheet& s) {
    // One shadow colour for every logo part; each part's shadow goes into its own cell.
    Rgba shadow = ctx.C("logo.shadow");
    // face is taken by value; only its alpha is read. The shadow is the face's shape grown by grow
    // and blurred by 0.6 times that (grow 5 gives a blur of 3).
    auto shadowOf = [&](Canvas face, float grow) {
        Canvas out(face.w, face.h);
        Mask m = Blur(Grow(face.Alpha(), grow), grow * 0.6f);
        out.Paint(m, shadow);
        // Where the face comes near its cell's edge the shadow would run into it.
        FadeEdges(out, 2 * grow);
        // Returned as a separate canvas so the face and its shadow can be placed and moved apart.
        return out;
    };
    // 12, 13: the brush swash under the whole logo.
    {
        Canvas face(600, 340);
        Rgba ink = ctx.C("logo.swash");
        face.Shade([&](float x, float y) {
            // The stroke's centre line waves with x and drifts upward by 20 pixels over the
            // 600-pixel width.
            float centre = 125 + 30 * std::sin(x * 0.008f + 0.6f) - 20 * (x / 600);
            // The half-thickness is 70 in the middle, tapering to nothing over the first 120
            // pixels and between x 400 and 585.
            float half = 70 * gfx::SmoothStep(0, 120, x) * gfx::SmoothStep(585, 400, x);
            float d = std::fabs(y - centre);
            // Noise that changes fast in y and slowly in x makes bristle streaks running along the
            // stroke; it shifts the edge by up to 15 pixels either way.
            float bristle = Fbm(x * 0.01f, y * 0.35f, 61, 3);
            // The reversed edges give 1 inside the stroke and 0 outside, with a 12-pixel soft edge
            // around half.
            float v = gfx::SmoothStep(half + 6, half - 6, d + (bristle - 0.5f) * 30);
            // The x/1400 term raises this value along the stroke, so the ink grows fuller toward
            // the right end; the noise leaves dry gaps.
            float dry = gfx::SmoothStep(0.25f, 0.55f, Fbm(x * 0.02f, y * 0.2f, 62, 3) + x / 1400);
            return gfx::WithAlpha(ink, v * (0.55f + 0.45f * dry) * ink.a);
        });
        // The brush lifts off the paper before the cell's ends.
        FadeEdges(face, 16);
        // Cells 12 and 13 hold the swash and its shadow, the shadow grown by 5 pixels.
        s.Put(Cell::TitleLogo12, 0, face);
        s.Put(Cell::TitleLogo13, 0, shadowOf(face, 5));
    }
    // 6, 7: the word and its reading.
    {
        Canvas face(280, 240);
        LetterStyle st;
        st.top = ctx.C("logo.word.top");
        st.bottom = ctx.C("logo.word.low");
        st.edge = ctx.C("text.edge");
        st.edgeWidth = 2.5f;
        // The word goes in the larger box higher on the cell; the reading gets a smaller box below
        // it.
        DrawLetters(face, gfx::FitText(ctx.font, ctx.T("logo.word"), 0, 70, 244, 100, 90, Align::Centre, 3.0f, 4), st);
        // The reading copies the word's style to keep its edge colour, then takes a flat face
        // colour and a thinner edge.
        LetterStyle sub = st;
        sub.top = sub.bottom = ctx.C("text.face");
        sub.edgeWidth = 1.5f;
        DrawLetters(face, gfx::FitText(ctx.font, ctx.T("logo.reading"), 22, 172, 200, 34, 26, Align::Centre, 0.6f, 2), sub);
        s.Put(Cell::TitleLogo6, 0, face);
        s.Put(Cell::TitleLogo7, 0, shadowOf(face, 4));
    }
    // 0, 1: the crest, a flower of eight petals.
    {
        Canvas face(120, 120);
        Path flower;
        // Each petal is the same lens above the centre, turned about (60, 60) by a multiple of
        // 45°, so the eight form a ring.
        for (int k = 0; k < 8; ++k) flower.Append(Turned(Lens(60, 32, 52, 26), 60, 60, k * kPi / 4));
        Mask m = FillPath(flower, 120, 120);
        // The mask grown by 2 pixels is painted first in the edge colour, so it shows as an
        // outline once the petals are painted over it.
        face.Paint(Grow(m, 2), ctx.C("text.edge"));
        // The petals are light at the centre and reach the crest colour at radius 56, near the
        // petal tips.
        face.Paint(m, gfx::RadialGradient(60, 60, 56, {{0, ctx.C("logo.crest.light")}, {1, ctx.C("logo.crest")}}));
        Path heart;
        // A small disc at the centre forms the flower's heart.
        heart.Circle(60, 60, 11);
        face.Fill(heart, ctx.C("text.lit.top"));
        s.Put(Cell::TitleLogo0, 0, face);
        s.Put(Cell::TitleLogo1, 0, shadowOf(face, 3));
    }
    // 4, 5: the small crest, a crescent in a ring.
    {
        Canvas face(100, 100);
        Path ring;
        ring.Circle(50, 50, 40);
        // The ring is a stroke of width 5 at radius 40.
        Mask m = StrokePath(ring, 100, 100, 5);
        Path moon;
        moon.Circle(50, 50, 26);
        Mask mm = FillPath(moon, 100, 100);
        Path cut;
        // A disc shifted up and to the right is cut from the moon disc, leaving a crescent lit on
        // the lower left.
        cut.Circle(62, 42, 22);
        mm.Subtract(FillPath(cut, 100, 100));
        // Ring and crescent become one mask so one outline and one gradient cover both.
        m.Union(mm);
        face.Paint(Grow(m, 2), ctx.C("text.edge"));
        // A vertical gradient from row 10 to row 90 spans the ring's full height.
        face.Paint(m, gfx::LinearGradient(0, 10, 0, 90, {{0, ctx.C("logo.word.top")}, {1, ctx.C("logo.word.low")}}));
        s.Put(Cell::TitleLogo4, 0, face);
        s.Put(Cell::TitleLogo5, 0, shadowOf(face, 3));
    }
    // 2, 3: a four-point star ornament.
    {
        Canvas face(80, 80);
        Path star;
        star.Star(40, 40, 4, 36, 8, 0);
        Mask m = FillPath(star, 80, 80);
        face.Paint(Grow(m, 1.5f), ctx.C("text.edge"));
        // White at the star's centre fading to the word's lower colour at its tips.
        face.Paint(m, gfx::RadialGradient(40, 40, 36, {{0, kWhite}, {1, ctx.C("logo.word.low")}}));
        s.Put(Cell::TitleLogo2, 0, face);
        s.Put(Cell::TitleLogo3, 0, shadowOf(face, 2.5f));
    }
    // 8, 9 and 10, 11: two seals carrying the subtitle.
    auto seal = [&](Cell faceCell, Cell shadowCell, int size, const std::string& text) {
        // A square cell whose side is the seal's size; both seals are built the same way at
        // different sizes.
        Canvas face(size, size);
        Path box;
        // The seal body is a rounded square inset by 10% on each side.
        box.RoundRect(size * 0.1f, size * 0.1f, size * 0.8f, size * 0.8f, size * 0.12f);
        Mask m = FillPath(box, size, size);
        // Noise scales the body's alpha between 0.85 and 1 for a stamped look; the fixed seed
        // gives both seals the same texture pattern.
        m.Modulate([&](float x, float y) { return 0.85f + 0.15f * Fbm(x * 0.2f, y * 0.2f, 71, 2); });
        face.Paint(m, ctx.C("logo.seal"));
        LetterStyle ink;
        ink.top = ink.bottom = ctx.C("logo.seal.ink");
        // The text is set vertically in the inner 70% of the cell.
        DrawLetters(face, gfx::FitVertical(ctx.font, text, size * 0.15f, size * 0.15f, size * 0.7f, size * 0.7f, size * 0.6f, 1.5f, 2), ink);
        s.Put(faceCell, 0, face);
        s.Put(shadowCell, 0, shadowOf(face, 2.5f));
    };
    // The two seals are 120 and 140 pixels across and carry the two subtitle texts.
    seal(Cell::TitleLogo8, Cell::TitleLogo9, 120, ctx.T("logo.seal.0"));
    seal(Cell::TitleLogo10, Cell::TitleLogo11, 140, ctx.T("logo.seal.1"));
}

// ---- dat\caution.png ---------------------------------------------------------------------

void PaintCaution(const Context& ctx, Sheet& s) {
    // This sheet is painted directly on its canvas, with no cells taken or put.
    Canvas& c = s.canvas;
    // An opaque black fill covers the whole page before any text.
    c.Shade([](float, float) { return Rgba{0, 0, 0, 1}; });
    LetterStyle title;
    title.top = title.bottom = kWhite;
    DrawLetters(c, gfx::FitText(ctx.font, ctx.T("caution.title"), 0, 120, 800, 70, 60, Align::Centre, 1.5f, 4), title);
    LetterStyle head = title;
    // The heading uses the same white style as the title, in a smaller box lower down.
    DrawLetters(c, gfx::FitText(ctx.font, ctx.T("caution.head"), 0, 230, 800, 40, 30, Align::Centre, 0.8f, 4), head);
    // Three body lines, keys caution.line.0 to .2, 40 pixels apart starting at row 290.
    for (int i = 0; i < 3; ++i)
        DrawLetters(c, gfx::FitText(ctx.font, ctx.T(Key("caution.line", i)), 60, 290 + 40.0f * i, 680, 34, 22, Align::Centre, 0.4f, 2), title);
    LetterStyle small = title;
    // The last line is a dimmer grey, set apart from the white lines above it.
    small.top = small.bottom = Rgba{0.75f, 0.75f, 0.78f, 1};
    DrawLetters(c, gfx::FitText(ctx.font, ctx.T("caution.english"), 40, 440, 720, 30, 17, Align::Centre, 0.2f, 2), small);
}

// ---- img\info_result.png: the stage-clear plate ---------------------------------------------

void PaintInfoResult(const Context& ctx, Sheet& s) {
    Canvas c = s.Blank(Cell::BoardPlate);
    Rgba paper = ctx.C("board.paper"), roller = ctx.C("board.roller"), line = ctx.C("board.line");
    Path sheet;
    // The sheet spans x 40 to 760 and y 30 to 570 on the 800 by 600 plate.
    sheet.Rect(40, 30, 720, 540);
    Mask m = FillPath(sheet, 800, 600);
    c.Paint(m, [&](float x, float y) {
        Rgba p = Paper(x, y, paper, 401);
        // edge is 0 at the sheet's left and right ends and reaches 1 forty pixels in, so the paper
        // darkens by up to 12% toward the rollers: at x = 60, edge is 0.5 and the darkening 6%.
        float edge = gfx::SmoothStep(40, 80, x) * gfx::SmoothStep(760, 720, x);
        return gfx::Darken(p, 0.12f * (1 - edge));
    });
    // Rolled ends.
    for (int side = 0; side < 2; ++side) {
        // The rollers sit at x 14 and 760, 26 wide, covering the sheet's left and right ends.
        float x = side == 0 ? 14.0f : 760.0f;
        Path roll;
        roll.RoundRect(x, 14, 26, 572, 12);
        // Dark at both sides with a light band at 40% of the width, so each roller reads as a
        // cylinder.
        c.Paint(FillPath(roll, 800, 600), gfx::LinearGradient(x, 0, x + 26, 0, {{0, gfx::Darken(roller, 0.35f)}, {0.4f, gfx::Lighten(roller, 0.25f)}, {1, gfx::Darken(roller, 0.45f)}}));
    }
    // Ruled border.
    Path border;
    border.Rect(64, 52, 672, 496);
    // The outer rule is 2 pixels wide; the inner one, 8 pixels inside it, is 1 pixel at 60%
    // opacity.
    c.Paint(StrokePath(border, 800, 600, 2), line);
    Path inner;
    inner.Rect(72, 60, 656, 480);
    c.Paint(StrokePath(inner, 800, 600, 1), gfx::WithAlpha(line, 0.6f));
    s.Put(Cell::BoardPlate, 0, c);
}

// ---- img\title_back.png ----------------------------------------------------------------------

void PaintTitleBack(const Context& ctx, Sheet& s) {
    Canvas& c = s.canvas;
    // Rows above the horizon are sky and hills; rows from it down are the paddies.
    const float horizon = 340;
    // The sky runs one row past the horizon so no gap is left where the paddies begin.
    Sky(c, 0, 0, 800, static_cast<int>(horizon) + 1, ctx.C("night.top"), ctx.C("night.low"), 260, 11);
    Clouds(c, 0, 0, 800, 300, ctx.C("night.cloud"), 0.4f, 12, 0.006f);
    Moon(c, 640, 96, 34, ctx.C("moon"));
    // Two hill lines: the far one taller with broader features, the near one lower and sitting
    // just below the horizon.
    Hills(c, horizon - 6, 60, ctx.C("hills.far"), 13, 0.006f);
    Hills(c, horizon + 2, 34, ctx.C("hills.near"), 14, 0.011f);
    // Paddies: water reflecting the sky, rows of rice converging to the horizon.
    Rgba water = ctx.C("paddy.water"), rice = ctx.C("paddy.rice");
    c.Shade(0, static_cast<int>(horizon), 800, 600, [&](float x, float y) {
        // Perspective depth: 0 at the horizon row, 1 at the bottom row 600.
        float depth = (y - horizon) / (600 - horizon);  // 0 far .. 1 near
        // Ground coordinates by perspective: X across, Z along the view.
        float dy = y - horizon + 1.5f;
        float groundX = (x - 400) / dy * 40;
        // Z falls with distance below the horizon: row 600 gives about 15, row 350 about 348, so
        // levees bunch toward the horizon.
        float groundZ = 4000 / dy;
        // Near the horizon the stripes would be finer than a pixel; sharp flattens them to a mid
        // tone until depth 0.35.
        float sharp = gfx::SmoothStep(0.0f, 0.35f, depth);  // far rows blur into one tone
        // Rice rows every 12 ground units across the view, converging to x = 400.
        float row = 0.5f + (0.5f * std::cos(groundX * 6.28318f / 12)) * sharp;
        float levee = 0.5f + 0.5f * std::cos(groundZ * 6.28318f / 25) * sharp;
        Rgba sky = gfx::Mix(water, ctx.C("night.low"), 0.4f * (1 - depth));
        float ripple = Fbm(x * 0.05f, y * 0.4f, 15, 3);
        Rgba col = gfx::Mix(sky, rice, gfx::SmoothStep(0.55f, 0.85f, row) * (0.4f + 0.6f * depth));
        // Levees are thin dark lines where the cosine nears its peak, up to 70% toward darkened
        // rice.
        col = gfx::Mix(col, gfx::Darken(rice, 0.5f), gfx::SmoothStep(0.93f, 0.99f, levee) * 0.7f);
        // moon's path on the water
        float glint = std::exp(-std::pow((x - 640) / (20 + 80 * depth), 2.0f)) * (0.4f + 0.6f * ripple) * (1 - depth * 0.6f);
        // The glint is held back where rice covers the water.
        col = gfx::Mix(col, ctx.C("moon"), glint * 0.45f * (1 - gfx::SmoothStep(0.5f, 0.85f, row)));
        // The paddies are forced opaque whatever the mixed colours carry.
        return Rgba{col.r, col.g, col.b, 1};
    });
    // 26 fireflies, all below the horizon.
    Lights(c, 26, 0, horizon + 10, 800, 590, ctx.C("firefly"), 16, 1.4f);
    // Darken the right half a little for the menu's white words.
    c.Shade([&](float x, float y) {
        // Up to 0.35 black from x 380 to the right edge plus up to 0.2 over the lower rows: the
        // bottom-right corner gets 0.55.
        float v = gfx::SmoothStep(380, 800, x) * 0.35f + gfx::SmoothStep(420, 600, y) * 0.2f;
        return Rgba{0, 0, 0, v};
    });
}

// ---- img\stage_back.png: the stage panel --------------------------------------------------

void PaintStageBack(const Context& ctx, Sheet& s) {
    Canvas& c = s.canvas;
    Rgba paper = ctx.C("panel.paper"), gold = ctx.C("panel.gold"), frame = ctx.C("panel.frame");
    c.Shade([&](float x, float y) {
        // Every pixel starts as paper; the sheet is shaded opaque.
        Rgba p = Paper(x, y, paper, 501);
        // A faint hemp-leaf lattice over the left panel.
        float u = x / 40, v = y / 40 * 1.1547f;
        float fu = u - std::floor(u), fv = v - std::floor(v);
        // The distance to the nearest of four lines in a cell: the middle vertical, the middle
        // horizontal and the two diagonals.
        float lattice = std::min({std::fabs(fu - 0.5f), std::fabs(fv - 0.5f), std::fabs(fu - fv), std::fabs(fu + fv - 1)});
        // Lines are drawn where that distance is under 0.035 of a cell, at 25% gold, fading out
        // between x 320 and 340 so the lattice stays in the left panel.
        float ink = gfx::SmoothStep(0.035f, 0.0f, lattice) * 0.25f * gfx::SmoothStep(340, 320, x);
        p = gfx::Mix(p, gold, ink);
        return Rgba{p.r, p.g, p.b, 1};
    });
    // The field window (the field covers it) and its frame.
    Path window;
    window.Rect(340, 20, 440, 560);
    // The window spans x 340 to 780, y 20 to 580.
    c.Fill(window, ctx.C("panel.window"));
    Path outer;
    outer.Rect(333, 13, 454, 574);
    Path innerEdge;
    innerEdge.Rect(338, 18, 444, 564);
    // The same outer path is stroked 8 wide in the frame colour, then 2 wide in gold over it,
    // giving a gold line along the frame's middle.
    c.Paint(StrokePath(outer, 800, 600, 8), frame);
    c.Paint(StrokePath(outer, 800, 600, 2), gold);
    // A second, thinner gold line runs just inside the frame.
    c.Paint(StrokePath(innerEdge, 800, 600, 1.5f), gold);
    // Panel ornaments: gold rules between the areas.
    auto rule = [&](float y) {
        Path r;
        r.MoveTo(14, y);
        r.LineTo(312, y);
        r.EndOpen();
        // Each rule runs from x 14 to 312 across the left panel.
        c.Paint(StrokePath(r, 800, 600, 1.5f), gold);
        Path knot;
        // A diamond 10 pixels across sits on the rule at x 163, midway between its ends.
        knot.Polygon({163, y - 5, 168, y, 163, y + 5, 158, y});
        c.Fill(knot, gold);
    };
    // Four rules divide the left panel into areas.
    rule(52);
    rule(150);
    rule(268);
    rule(350);
    Path panelFrame;
    // The rounded frame encloses the left panel, x 6 to 326.
    panelFrame.RoundRect(6, 6, 320, 588, 10);
    c.Paint(StrokePath(panelFrame, 800, 600, 2), gold);
    // Corner flowers.
    for (int k = 0; k < 4; ++k) {
        // k % 2 picks the right side and k / 2 the bottom: k = 3 gives the corner at (316, 584).
        float x = k % 2 ? 316.0f : 16.0f, y = k / 2 ? 584.0f : 16.0f;
        Path f;
        // Five lenses 72° apart around the corner point make each flower.
        for (int p = 0; p < 5; ++p) f.Append(Turned(Lens(x, y - 5, 10, 6), x, y, p * 2 * kPi / 5));
        c.Fill(f, gold);
    }
}

// ---- img\sippou.png: the ripple lattice ------------------------------------------------------

// ---- sky domes ------------------------------------------------------------------------------

void PaintDistantField(const Context& ctx, Sheet& s) {
    Canvas& c = s.canvas;
    // Latitude 20 at the top, -20 at the bottom: the horizon is the middle row.
    const float horizon = 256;
    // Sky down to the horizon row 256, clouds only to row 230 so they stay above the hills.
    Sky(c, 0, 0, 1024, static_cast<int>(horizon), ctx.C("dusk.top"), ctx.C("dusk.low"), 120, 21);
    Clouds(c, 0, 0, 1024, 230, ctx.C("dusk.cloud"), 0.5f, 22, 0.004f);
    Hills(c, horizon - 4, 70, ctx.C("hills.far"), 23, 0.004f);
    Hills(c, horizon + 4, 36, ctx.C("hills.near"), 24, 0.009f);
    Rgba field = ctx.C("field.green");
    // The fields start 10 rows below the horizon, leaving the near hills' lower edge as the join.
    c.Shade(0, static_cast<int>(horizon) + 10, 1024, 512, [&](float x, float y) {
        // Fields in strips growing toward the viewer, misty at the far edge.
        float d = (y - horizon - 10) / (512 - horizon - 10);
        float n = Fbm(x * 0.02f, y * 0.08f, 25, 4);
        // The strip frequency grows as d shrinks: 9 / (d + 0.08) is about 8.3 at the bottom and
        // 112 at the far edge, so strips narrow toward the horizon.
        float strip = 0.5f + 0.5f * std::cos(1.0f / (d + 0.08f) * 9.0f);
        // The field darkens with distance: the factor (0.5 + 0.6 d) is 0.5 at the far edge and 1.1
        // at the bottom.
        float k = (0.55f + 0.35f * n + 0.2f * strip) * (0.5f + 0.6f * d);
        // Alpha ramps in over the first 12% of d, so the far fields thin out over the hills.
        return Rgba{field.r * k, field.g * k, field.b * k, gfx::SmoothStep(0, 0.12f, d)};
    });
    // Opaque black drawn behind everything fills any pixel left uncovered.
    c.Shade([](float, float) { return Rgba{0, 0, 0, 1}; }, Blend::Behind);
}

void PaintDistantForest(const Context& ctx, Sheet& s) {
    Canvas& c = s.canvas;
    // Latitude 76 at the top, -20 at the bottom: the horizon at row 811.
    const float horizon = 811;
    // The sky runs to row 811, far down the tall canvas, behind the canopy.
    Sky(c, 0, 0, 1024, static_cast<int>(horizon), ctx.C("forest.sky.top"), ctx.C("forest.sky.low"), 200, 31);
    Clouds(c, 0, 100, 1024, 600, ctx.C("dusk.cloud"), 0.35f, 32, 0.003f);
    Moon(c, 300, 260, 28, ctx.C("moon"));
    // Canopy: rows of tree crowns, far ones paler.
    for (int layer = 0; layer < 3; ++layer) {
        Rgba col = gfx::Mix(ctx.C("forest.far"), ctx.C("forest.near"), layer / 2.0f);
        // Later layers sit lower and are shorter: bases 771, 801 and 831, heights 260, 200 and
        // 140.
        float base = horizon - 40 + layer * 30;
        float height = 260 - layer * 60;
        c.Shade([&](float x, float y) {
            // crowns: rounded bumps of varying height
            float cell = 40 - layer * 8;
            float i = std::floor(x / cell);
            float fx = x / cell - i - 0.5f;
            // Each crown's height is a per-layer random draw keyed by its column, between half and
            // all of the layer's height: a draw of 0.5 in layer 0 gives 195, its top at row 576.
            float h = height * (0.5f + 0.5f * Rand01(33 + layer, static_cast<uint32_t>(static_cast<int>(i) + 1000)));
            // fx runs -0.5 to 0.5 across a crown, so its top is highest in the middle and drops by
            // a quarter of h at the crown's sides.
            float top = base - h + h * 0.25f * fx * fx * 4;
            float n = Fbm(x * 0.03f, y * 0.03f, 34 + layer, 3);
            // Noise moves the edge by up to 15 pixels either way, so crowns are ragged rather than
            // smooth bumps.
            float cov = gfx::Clamp01(y - top + (n - 0.5f) * 30 + 0.5f);
            return gfx::WithAlpha(gfx::Scale(col, 0.85f + 0.3f * n), cov);
        });
    }
    // Everything below the horizon is filled with the near forest colour.
    c.Shade(0, static_cast<int>(horizon), 1024, 1024, [&](float, float) { return ctx.C("forest.near"); });
    // Opaque black behind fills whatever the sky and canopy left transparent.
    c.Shade([](float, float) { return Rgba{0, 0, 0, 1}; }, Blend::Behind);
}

// ---- portraits and story pictures ---------------------------------------------------------

// A bust in its portrait cell as large as it fits: the head near the top unless a
// hat, horns or ears need the room, centred unless a brim needs it, everything
// clear of the cell's edges (the bust fades out at the waist, and wings spread
// wider than the cell fade out towards its sides).
void PortraitInCell(Canvas& c, const Look& look, const Pose& pose, bool mirror) {
    // The bust is aimed at 310 pixels tall with its head top at row 24, kept 2 pixels from the
    // cell's edges.
    const float height = 310, headTop = 24, margin = 2, wingFade = 16;
    // Only these two kinds of wings may spread past the cell; they are faded at the sides instead
    // of shrinking the bust.
    const bool wings = look.extra == Look::Extra::FeatherWings || look.extra == Look::Extra::FairyWings;
    // Where the bust reaches, painted once at half size with plenty of room around it.
    Canvas probe(c.w * 3 / 2, c.h * 3 / 2);
    // The probe is 1.5 times the cell; px is its middle column and the bust is drawn at half
    // height, so its ink bounds are half the full-size extent.
    const float px = c.w * 0.75f, py = c.h * 0.5f, half = 0.5f;
    DrawBust(probe, look, pose, px, py, height * half, mirror);
    int x0, y0, x1, y1;
    // With no ink at all, c is left as it was.
    if (!InkBounds(probe, x0, y0, x1, y1)) return;
    // k is the scale relative to the full 310: with a 256-pixel cell and probe ink 150 tall, k =
    // 0.5 × 252 / 150 = 0.84; it never exceeds 1.
    float k = std::min(1.0f, half * (c.h - 2 * margin) / (y1 - y0));
    if (!wings) k = std::min(k, half * (c.w - 2 * margin) / (x1 - x0));
    // Up to 20 tries, each 2% smaller than the last; the last try is kept whatever it touches.
    for (int attempt = 0; attempt < 20; ++attempt, k *= 0.98f) {
        // The probe's ink extents, measured from its anchor, converted to full-size offsets at
        // scale k.
        float left = (x0 - px) * k / half, right = (x1 - px) * k / half, up = (y0 - py) * k / half,
              down = (y1 - py) * k / half;
        // Centred unless that pushes a side past the margin, in which case the bust shifts just
        // enough; wings stay centred.
        float cx = wings ? c.w * 0.5f : std::clamp(c.w * 0.5f, margin - left, c.w - margin - right);
        // The head top stays at 24 unless something reaches higher: with up = -40, the top moves
        // down to 42.
        float top = std::clamp(headTop, margin - up, c.h - margin - down);
        Canvas trial(c.w, c.h);
        DrawBust(trial, look, pose, cx, top, height * k, mirror);
        if (wings) {
            Mask sides(c.w, c.h);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    sides.At(x, y) = gfx::SmoothStep(0, wingFade, static_cast<float>(std::min(x, c.w - 1 - x)));
            trial.Clip(sides);
        }
        // The first try whose ink stays off the cell's edge, as ReachesEdge judges it, is drawn.
        if (!ReachesEdge(trial) || attempt == 19) {
            c.Draw(trial, 0, 0);
            return;
        }
    }
}

void PaintStand(const Context& ctx, Sheet& s) {
    // Portrait n (1..12): 1-4 and 11 speak from the left and face right.
    const char* cast[12] = {"bravika", "peldrin", "quorra", "fenwyl", "vessane", "sprelle",
                            "orbelk", "tindrel", nullptr, nullptr, "dallimer", nullptr};
    // Portraits are numbered from 1; cell index is n - 1.
    for (int n = 1; n <= 12; ++n) {
        Canvas c = s.Blank(Cell::Portraits, n - 1);
        bool left = (n >= 1 && n <= 4) || (n >= 11 && n <= 13);
        Pose pose;
        // All portraits share one pose: the face turned and both arms slightly out.
        pose.face = 0.45f;
        pose.leftArm = pose.rightArm = 0.15f;
        if (cast[n - 1]) {
            Look look = LookOf(ctx, cast[n - 1]);
            // Portraits speaking from the right are mirrored.
            PaintDialoguePortrait(c, look, pose, !left);
        } else {
            // Spare portraits: a figure in shadow.
            Look look = LookOf(ctx, "bravika");
            look.skin = look.hair = look.dress = look.trim = look.accent = look.eyes = ctx.C("portrait.shadow");
            look.hat = Look::Hat::None;
            PaintDialoguePortrait(c, look, pose, !left);
            LetterStyle q;
            q.top = q.bottom = ctx.C("text.face");
            q.edge = ctx.C("text.edge");
            // A question mark over the shadow figure.
            DrawLetters(c, gfx::FitText(ctx.font, "?", 30, 40, 60, 60, 56, Align::Centre, 1.5f, 2), q);
        }
        s.Put(Cell::Portraits, n - 1, c);
    }
}

void PaintStory(const Context& ctx, Sheet& s) {
    const char* who[2] = {"vessane", "sprelle"};
    // Two figures with different arm poses and heights.
    for (int v = 0; v < 2; ++v) {
        Canvas c = s.Blank(Cell::StoryFigures, v);
        Look look = LookOf(ctx, who[v]);
        Pose pose;
        pose.face = -0.3f;
        pose.leftArm = v == 0 ? 1.0f : 0.5f;
        pose.rightArm = v == 0 ? 0.3f : 1.3f;
        pose.rightElbow = 0.6f;
        pose.flow = 0.25f;
        float h = v == 0 ? 300.0f : 320.0f;
        // The whole figure and its aura inside the frame, feet on the ground line.
        auto paint = [&](int, float k) {
            Canvas f(c.w, c.h);
            DrawFigure(f, look, pose, 150, 372, h * k, true);
            Aura(f, ctx.C(v == 0 ? "aura.vessane" : "aura.sprelle"), 10, 0.8f);
            return f;
        };
        // FitScale is given the same painter, and its result drives the final paint put into the
        // cell.
        s.Put(Cell::StoryFigures, v, paint(0, FitScale(1, 150, 372, paint)));
    }
}

void PaintBackdrops(const Context& ctx, Sheet& s) {
    for (int ch = 0; ch < 2; ++ch) {
        Canvas c = s.Blank(Cell::Backdrops, ch);
        // The first backdrop has a full moon and falling petals; the second a crescent moon and
        // low clouds.
        if (ch == 0) {
            Sky(c, 0, 0, 800, 600, ctx.C("back.bravika.top"), ctx.C("back.bravika.low"), 90, 41);
            Moon(c, 560, 130, 50, ctx.C("moon"));
            // The first backdrop's clouds take the petal colour at a quarter opacity, tinting the
            // sky to match the petals.
            Clouds(c, 0, 0, 800, 600, gfx::WithAlpha(ctx.C("petal.a"), 0.25f), 0.3f, 42, 0.005f);
            // Petals stop at x 700, leaving the right edge clear.
            Petals(c, 120, 0, 0, 700, 600, ctx.C("petal.a"), 43, 6);
        } else {
            Sky(c, 0, 0, 800, 600, ctx.C("back.peldrin.top"), ctx.C("back.peldrin.low"), 220, 44);
            // A crescent moon: its glow, then the lit sliver.
            AddGlow(c, 520, 120, 150, gfx::WithAlpha(ctx.C("moon"), 0.18f));
            Path disc;
            disc.Circle(520, 120, 44);
            Mask crescent = FillPath(disc, 800, 600);
            Path cut;
            // The cut disc is shifted up and to the right, leaving a sliver lit on the lower left.
            cut.Circle(542, 104, 40);
            crescent.Subtract(FillPath(cut, 800, 600));
            // The crescent's glow follows its own shape before the sliver itself is painted on
            // top.
            AddMaskGlow(c, crescent, 10, ctx.C("moon"), 0.8f);
            c.Paint(crescent, ctx.C("moon"));
            // Clouds only from row 250 down, below the moon.
            Clouds(c, 0, 250, 800, 600, gfx::WithAlpha(ctx.C("night.cloud"), 0.6f), 0.5f, 45, 0.006f);
        }
        // The figure goes on its own canvas so the aura is built from the figure alone, not the
        // sky.
        Canvas fig(800, 600);
        Look look = LookOf(ctx, CharacterLook(ch));
        Pose pose;
        pose.face = 0.35f;
        pose.flow = -0.3f;
        pose.rightArm = 0.9f;
        pose.rightElbow = 0.9f;
        // The figure's feet are anchored at row 640, below the 600-row cell, so it is cut off at
        // the bottom.
        DrawFigure(fig, look, pose, 260, 640, 620, true);
        Aura(fig, gfx::WithAlpha(kWhite, 0.8f), 8, 0.6f);
        c.Draw(fig, 0, 0);
        // Soft vignette.
        c.Shade([&](float x, float y) {
            // An elliptical distance centred left of the middle at (350, 300); the corner (800,
            // 600) gives about 1.33.
            float d = Len((x - 350) / 450, (y - 300) / 340);
            // The darkening starts at distance 0.7 and reaches 0.6 black at 1.3, so the corners go
            // darkest.
            return Rgba{0, 0, 0, gfx::SmoothStep(0.7f, 1.3f, d) * 0.6f};
        });
        s.Put(Cell::Backdrops, ch, c);
    }
}

void PaintBombPictures(const Context& ctx, Sheet& s) {
    for (int ch = 0; ch < 2; ++ch) {
        Canvas c = s.Blank(Cell::BombPictures, ch);
        Rgba col = ctx.C(ch == 0 ? "char.bravika" : "char.peldrin");
        // Energy sweeping to the right.
        c.Shade([&](float x, float y) {
            // A Gaussian band 150 pixels wide around a line through (450, 300) falling 0.12 pixels
            // per pixel to the right.
            float band = std::exp(-std::pow((y - 300 - (x - 450) * 0.12f) / 150, 2.0f));
            // Noise bends the sine, turning regular stripes into wavering streaks.
            float streak = 0.5f + 0.5f * std::sin(y * 0.09f + Fbm(x * 0.004f, y * 0.02f, 51 + ch, 3) * 8);
            // The energy fades in over x 0 to 300 and out between 700 and 900.
            float v = band * (0.35f + 0.4f * streak) * gfx::SmoothStep(0, 300, x) * gfx::SmoothStep(900, 700, x);
            return gfx::WithAlpha(gfx::Lighten(col, 0.35f), v);
        });
        // The first character gets petals, the other blue lights, both over the same right-hand
        // area.
        if (ch == 0) Petals(c, 160, 200, 60, 900, 540, ctx.C("petal.a"), 52, 9);
        else Lights(c, 60, 250, 60, 900, 540, ctx.C("flame.blue"), 53, 3);
        // The circle sits right of centre, in the character's colour lightened by half.
        MagicCircle(c, 640, 300, 170, gfx::Lighten(col, 0.5f), 0.8f);
        Canvas fig(900, 600);
        Look look = LookOf(ctx, CharacterLook(ch));
        Pose pose;
        pose.face = 0.8f;
        pose.flow = -0.6f;
        pose.rightArm = 1.65f;
        pose.rightElbow = -0.05f;
        pose.leftArm = 0.6f;
        pose.lean = 0.1f;
        // The bust is 900 tall, far larger than the 600-row picture, so it is cut off below.
        DrawBust(fig, look, pose, 300, 80, 900, false);   // room above for a bow or a hood
        Aura(fig, gfx::Lighten(col, 0.6f), 12, 0.8f);
        c.Draw(fig, 0, 0);
        // A 30-pixel fade on all edges for the picture's border.
        FadeEdges(c, 30);
        s.Put(Cell::BombPictures, ch, c);
    }
}

void PaintSpellPictures(const Context& ctx, Sheet& s) {
    struct One {
        Cell cell;
        const char* who;
        const char* aura;
    };
    // Each picture pairs a cell with a look and the key of its aura colour.
    const One pics[2] = {{Cell::SpellPictureVessane, "vessane", "aura.vessane"},
                         {Cell::SpellPictureSprelle, "sprelle", "aura.sprelle"}};
    for (const One& p : pics) {
        Canvas c = s.Blank(p.cell);
        Rgba aura = ctx.C(p.aura);
        // The circle is centred above the middle, at 38% of the height, with a radius of 45% of
        // the width.
        MagicCircle(c, c.w * 0.5f, c.h * 0.38f, c.w * 0.45f, aura, 0.7f);
        Canvas fig(c.w, c.h);
        Look look = LookOf(ctx, p.who);
        Pose pose;
        pose.face = 0.1f;
        pose.leftArm = pose.rightArm = 1.9f;
        pose.leftElbow = pose.rightElbow = 0.2f;
        pose.flow = 0.3f;
        // Only sprelle's picture has closed eyes and an open mouth.
        pose.eyesClosed = std::string(p.who) == "sprelle";
        pose.mouthOpen = pose.eyesClosed;
        // The figure's height is the smaller of 78% of the cell's height and 1.3 times its width.
        float height = std::min(c.h * 0.78f, c.w * 1.3f);
        auto paint = [&](int, float k) {
            Canvas f(c.w, c.h);
            DrawFigure(f, look, pose, c.w * 0.5f, c.h - 50.0f, height * k, true);
            Aura(f, aura, 14, 0.9f);
            return f;
        };
        // The fitted figure goes over the magic circle already on c.
        c.Draw(paint(0, FitScale(1, c.w * 0.5f, c.h - 50.0f, paint)), 0, 0);
        FadeEdges(c, 24);  // shown stretched and faint behind the field: no hard frame
        s.Put(p.cell, 0, c);
    }
}

void PaintForceOut(const Context& ctx, Sheet& s) {
    for (int ch = 0; ch < 2; ++ch) {
        Canvas whole(900, 600);
        Rgba col = ctx.C(ch == 0 ? "char.bravika" : "char.peldrin");
        // A slanted band of colour with speed lines, the character leaning in.
        whole.Shade([&](float x, float y) {
            // d grows away from a line through (450, 300) that rises a quarter pixel per pixel to
            // the right.
            float d = std::fabs((y - 300) + (x - 450) * 0.25f);
            // Full colour within 200 of the line, fading out by 230.
            float band = gfx::SmoothStep(230, 200, d);
            // The eighth power squeezes the sine's crests into thin bright lines; the noise makes
            // them waver.
            float lines = std::pow(0.5f + 0.5f * std::sin(y * 0.7f + x * 0.175f + 7 * Fbm(x * 0.01f, y * 0.05f, 61 + ch, 2)), 8.0f);
            // The band runs from darker at the left to lighter at the right.
            Rgba base = gfx::Mix(gfx::Darken(col, 0.55f), gfx::Darken(col, 0.2f), x / 900);
            base = gfx::Mix(base, kWhite, lines * 0.25f);
            return gfx::WithAlpha(base, band * 0.92f);
        });
        Canvas fig(900, 600);
        Look look = LookOf(ctx, CharacterLook(ch));
        Pose pose;
        pose.face = -0.7f;
        pose.flow = 0.7f;
        pose.leftArm = 1.6f;
        pose.leftElbow = 0;
        pose.lean = -0.1f;
        // A 980-tall bust on the right, cut off below.
        DrawBust(fig, look, pose, 560, 70, 980, false);   // room above for a bow or a hood
        Aura(fig, gfx::Lighten(col, 0.7f), 8, 0.7f);
        whole.Draw(fig, 0, 0);
        LetterStyle word;
        word.top = ctx.C("text.lit.top");
        word.bottom = ctx.C("text.lit.low");
        word.edge = ctx.C("text.edge");
        word.edgeWidth = 3;
        // The word sits in the lower left, clear of the bust.
        DrawLetters(whole, gfx::FitText(ctx.font, ctx.T("cutin.word"), 40, 420, 420, 110, 100, Align::Left, 2.5f, 4), word);
        // The picture slides over the field: its outer edges soften; the two halves
        // meet in the middle.
        FadeEdges(whole, 24);
        // The 900-wide picture is split into two halves; the second is drawn 450 pixels left so
        // its right half lands at the cell's origin.
        for (int half = 0; half < 2; ++half) {
            // Cell index 2 × ch + half: the second character's left half goes to cell 2.
            Canvas c = s.Blank(Cell::ForceOutHalves, 2 * ch + half);
            c.Draw(whole, -450 * half, 0);
            s.Put(Cell::ForceOutHalves, 2 * ch + half, c);
        }
    }
}

// ---- the 3D background's textures ------------------------------------------------------------

namespace {

// Paints a texture region (u, v in 0..1) with a shader given region-local 0..1 coordinates.
void Region(Canvas& c, const model_uv::Region& r, const std::function<Rgba(float, float)>& shader) {
    // Fractions are turned to pixels by truncation: u0 = 0.5 on a 256-wide canvas gives x0 = 128.
    int x0 = static_cast<int>(r.u0 * c.w), x1 = static_cast<int>(r.u1 * c.w);
    int y0 = static_cast<int>(r.v0 * c.h), y1 = static_cast<int>(r.v1 * c.h);
    float w = static_cast<float>(x1 - x0), h = static_cast<float>(y1 - y0);
    // The shader sees 0 at the region's left and top edges.
    c.Shade(x0, y0, x1, y1, [&](float x, float y) { return shader((x - x0) / w, (y - y0) / h); });
}

}  // namespace

void PaintModelTexture(const Context& ctx, Sheet& s) {
    Canvas& c = s.canvas;
    // Every texture pixel painted through this is opaque except where a shader returns its own
    // alpha.
    auto opaque = [](Rgba col) { return Rgba{col.r, col.g, col.b, 1}; };
    // Pics without a case here are left unpainted.
    switch (s.pic) {
    case Pic::FieldMainTex: {
        // Paddies either side of a path down the middle; everything repeats every 256 px.
        Rgba water = ctx.C("paddy.water.day"), rice = ctx.C("paddy.rice"), path = ctx.C("ground.path"),
             levee = ctx.C("ground.levee");
        c.Shade([&](float x, float y) {
            // With x/32, a noise period of 8 repeats every 256 pixels, matching the texture's
            // repeat.
            float noise = Fbm(x / 32, y / 32, 81, 3, 8);
            // The path is 32 pixels wide, centred on x = 128.
            if (std::fabs(x - 128) < 16) return opaque(gfx::Scale(path, 0.85f + 0.3f * noise));
            // Shifting by 112 before the modulo puts the vertical banks at x 16 to 21 and 144 to
            // 149; horizontal banks fill rows 0 to 5 and 128 to 133.
            float px = std::fmod(x + 256 - 144, 128.0f), py = std::fmod(y, 128.0f);
            // Besides the grid, a bank runs along each side of the path, out to 20 pixels from its
            // centre.
            bool bank = px < 6 || py < 6 || std::fabs(x - 128) < 20;
            if (bank) return opaque(gfx::Scale(levee, 0.85f + 0.3f * noise));
            // Rice rows repeat every 8 pixels across.
            float rows = 0.5f + 0.5f * std::cos(x * 6.28318f / 8);
            Rgba col = gfx::Mix(water, rice, 0.45f + 0.45f * rows * (0.7f + 0.3f * noise));
            return opaque(col);
        });
        break;
    }
    case Pic::Field2AllTex: {
        Rgba grass = ctx.C("meadow.grass"), dusk = ctx.C("meadow.dusk"), path = ctx.C("ground.path");
        c.Shade([&](float x, float y) {
            float noise = Fbm(x / 32, y / 32, 82, 4, 8);
            // Blade noise is fine across x and coarse down y, so it forms upright streaks.
            float blades = Fbm(x / 4, y / 16, 83, 2, 64);
            Rgba col = gfx::Mix(grass, dusk, noise * 0.6f);
            col = gfx::Scale(col, 0.8f + 0.35f * blades);
            // The path is full within 14 pixels of the centre and gone past 22, its edge wobbling
            // by up to 5 with the noise.
            float pathV = gfx::SmoothStep(22, 14, std::fabs(x - 128) + (noise - 0.5f) * 10);
            col = gfx::Mix(col, gfx::Scale(path, 0.7f + 0.3f * noise), pathV);
            return opaque(col);
        });
        break;
    }
    case Pic::Field2_2Tex: {
        Rgba moss = ctx.C("forest.floor"), leaves = ctx.C("forest.leaves"), path = ctx.C("ground.path");
        c.Shade([&](float x, float y) {
            float noise = Fbm(x / 32, y / 32, 84, 4, 8);
            float litter = Fbm(x / 8, y / 8, 85, 2, 32);
            Rgba col = gfx::Mix(moss, leaves, gfx::SmoothStep(0.45f, 0.7f, litter));
            col = gfx::Scale(col, 0.75f + 0.4f * noise);
            float pathV = gfx::SmoothStep(24, 16, std::fabs(x - 128) + (noise - 0.5f) * 12);
            // The path here is at most 80% path colour, letting the forest floor show through.
            col = gfx::Mix(col, gfx::Scale(path, 0.6f + 0.3f * noise), pathV * 0.8f);
            return opaque(col);
        });
        break;
    }
    case Pic::FieldTreeTex: {
        Rgba leaf = ctx.C("tree.leaves"), bark = ctx.C("tree.bark");
        // Foliage and bark are painted into separate regions of the canvas, taken from the model's
        // UV layout.
        Region(c, model_uv::kTreeFoliage, [&](float u, float v) {
            float k = Fbm(u * 12, v * 9, 86, 4);
            float clump = gfx::SmoothStep(0.3f, 0.7f, Fbm(u * 5, v * 4, 87, 3));
            return opaque(gfx::Scale(gfx::Mix(gfx::Darken(leaf, 0.3f), gfx::Lighten(leaf, 0.2f), clump), 0.8f + 0.35f * k));
        });
        Region(c, model_uv::kTreeBark, [&](float u, float v) {
            // Bark grain changes ten times as fast in u as in v, giving streaks along v.
            float grain = Fbm(u * 30, v * 3, 88, 3);
            return opaque(gfx::Scale(bark, 0.7f + 0.5f * grain));
        });
        break;
    }
    case Pic::FieldTreeBillboardTex: {
        // A whole distant tree on a cut-out: bottom edge on the ground.
        Rgba leaf = ctx.C("tree.leaves"), bark = ctx.C("tree.bark");
        c.Shade([&](float x, float y) {
            // The trunk is 20 pixels wide at row 150 and widens 0.1 pixels per row below it.
            float trunk = std::fabs(x - 128) < 10 + (y - 150) * 0.05f && y > 150 ? 1.0f : 0.0f;
            // The crown is an ellipse centred at (128, 100), 100 across and 90 down as radii.
            float crownD = Len((x - 128) / 100, (y - 100) / 90);
            float n = Fbm(x / 20, y / 20, 89, 4);
            // Noise roughens the crown's outline, and it is cut off below row 190.
            bool crown = crownD + (n - 0.5f) * 0.45f < 1.0f && y < 190;
            // The crown is tested first, so it covers the trunk's top; lower leaves are darker.
            if (crown) return opaque(gfx::Scale(leaf, 0.6f + 0.6f * n * (1.1f - (y / 200))));
            if (trunk > 0) return opaque(gfx::Scale(bark, 0.8f + 0.3f * n));
            // Pixels outside both get Rgba{}, the cut-out background.
            return Rgba{};
        });
        break;
    }
    case Pic::FieldRiceTex: {
        Rgba rice = ctx.C("paddy.rice"), ear = ctx.C("rice.ear");
        // 14 blades, each from sub-streams 90 to 94 of its index.
        for (int k = 0; k < 14; ++k) {
            float x0 = 20 + Rand01(90, k) * 216;
            float bend = (Rand01(91, k) - 0.5f) * 80;
            Path blade;
            blade.MoveTo(x0, 256);
            // Each blade rises from the bottom edge on a curve to a tip between rows 20 and 60,
            // bent up to 40 pixels either way.
            blade.QuadTo(x0 + bend * 0.2f, 120, x0 + bend, 20 + Rand01(92, k) * 40);
            blade.EndOpen();
            Mask m = StrokePath(blade, 256, 256, 6 + 4 * Rand01(93, k));
            // Coverage is cut at 0.5 into all or nothing, so the texture has hard cut-out alpha.
            for (float& v : m.v) v = v >= 0.5f ? 1.0f : 0.0f;  // cut-out alpha
            // Every third blade (k = 0, 3, 6 and so on) takes the ear colour.
            c.Paint(m, opaque(gfx::Scale(k % 3 == 0 ? ear : rice, 0.8f + 0.3f * Rand01(94, k))));
        }
        break;
    }
    case Pic::ForestStallTex: {
        Rgba wood = ctx.C("stall.wood"), roof = ctx.C("stall.roof"), paper = ctx.C("stall.lantern"),
             cloth = ctx.C("stall.cloth");
        Region(c, model_uv::kStallWood, [&](float u, float v) {
            // Eight planks down v; seam is 1 where a plank boundary falls and fades within 0.04 of
            // a plank.
            float plank = std::fmod(v * 8, 1.0f);
            float grain = Fbm(u * 40, v * 8, 95, 3);
            float seam = gfx::SmoothStep(0.04f, 0.0f, std::min(plank, 1 - plank));
            return opaque(gfx::Darken(gfx::Scale(wood, 0.75f + 0.4f * grain), seam * 0.6f));
        });
        Region(c, model_uv::kStallRoof, [&](float u, float v) {
            float row = std::fmod(v * 6, 1.0f);
            // Six shingle rows; odd rows shift by half a shingle so joints are staggered.
            float shingle = std::fmod(u * 12 + (static_cast<int>(v * 6) % 2) * 0.5f, 1.0f);
            float edge = gfx::SmoothStep(0.08f, 0.0f, std::min(row, std::min(shingle, 1 - shingle)));
            return opaque(gfx::Darken(gfx::Scale(roof, 0.8f + 0.3f * Fbm(u * 20, v * 20, 96, 2)), edge * 0.5f));
        });
        Region(c, model_uv::kStallLantern, [&](float u, float v) {
            // The lantern is brightest at the region's centre and falls off with distance from it.
            float glow = 1 - 0.5f * Len(u - 0.5f, v - 0.5f);
            float rib = gfx::SmoothStep(0.06f, 0.0f, std::fabs(std::fmod(v * 5, 1.0f) - 0.5f) - 0.44f);
            return opaque(gfx::Darken(gfx::Scale(paper, glow), rib * 0.5f));
        });
        Region(c, model_uv::kStallCloth, [&](float u, float v) {
            float wave = 0.85f + 0.15f * std::sin(u * 40);
            // A hard-edged disc of radius 0.18 above the cloth's centre, mixed 85% toward white.
            float crest = Len(u - 0.5f, v - 0.45f) < 0.18f ? 1.0f : 0.0f;
            return opaque(gfx::Mix(gfx::Scale(cloth, wave), kWhite, crest * 0.85f));
        });
        break;
    }
    default: break;
    }
}

}  // namespace art
