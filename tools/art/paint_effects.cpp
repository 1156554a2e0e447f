// Effect sheets: effects_na.png, particles2.png, particles3.png, p_spiral.png,
// p_festa.png, barrier.png, the single bullet pictures and the cut-in lights.
// Nearly everything here is drawn additively: light shapes on transparent black.
#include <cmath>
#include <string>

#include "tools/art/draw.h"
#include "tools/art/painters.h"

namespace art {

namespace {

std::string Key(const char* base, int i) { return std::string(base) + "." + std::to_string(i); }
const Rgba kWhite{1, 1, 1, 1};

float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// A ring of radius r and width w, soft by `soft`, added with strength k.
void AddRing(Canvas& c, float cx, float cy, float r, float w, float soft, Rgba col, float k) {
    // The distance from the ring's centre line is |dist − r|. The smoothstep keeps v at 1 up to
    // w/2 − soft and at 0 from w/2 + soft. For example, w = 10 and soft = 3 give full strength up
    // to 2 px from the line and nothing past 8 px.
    c.Shade([&](float x, float y) {
        float d = std::fabs(Len(x - cx, y - cy) - r);
        float v = 1.0f - gfx::SmoothStep(w * 0.5f - soft, w * 0.5f + soft, d);
        // Both k and the colour's own alpha scale the result, so callers can fade a ring with
        // either one.
        return gfx::WithAlpha(col, v * k * col.a);
    }, Blend::Add);
}

// A star of `points` thin rays through the centre.
void AddRays(Canvas& c, float cx, float cy, int points, float len, float width, float turn, Rgba col, float k) {
    for (int i = 0; i < points; ++i) {
        // Angles step by pi/points and so cover only half a turn. For example, points = 2 gives
        // ellipses at turn and turn + pi/2.
        float a = turn + i * kPi / points;
        AddGlowEllipse(c, cx, cy, len, width, a, col, k);
    }
}

// Billowing smoke: a noisy blob of radius r, for alpha drawing.
void Smoke(Canvas& c, float cx, float cy, float r, Rgba col, float opacity, uint32_t seed, float t) {
    // This uses Shade's default blend, not Blend::Add as the light helpers do.
    c.Shade([&](float x, float y) {
        float dx = x - cx, dy = y - cy;
        // d is normalised so that it reaches 1 at radius r.
        float d = Len(dx, dy) / r;
        // The seed offsets the noise field, so different seeds give different blobs. t moves the
        // field by −2t in y, so frames of one seed show the same smoke drifting.
        float n = Fbm(x * 0.07f + seed, y * 0.07f - t * 2, seed, 4);
        // The smoothstep edges are reversed, which gives 1 near the centre. The noise shifts the
        // effective distance by (n − 0.5)·0.8, so the outline billows. At n = 0.5 the blob is full
        // to d = 0.45 and gone at d = 1.05.
        float shape = gfx::SmoothStep(1.05f, 0.45f, d + (n - 0.5f) * 0.8f);
        if (shape <= 0) return Rgba{};
        // Pixels above the centre (dy < 0) are brightened by up to 0.25 and those below are
        // darkened, so the smoke looks lit from above.
        float shade = 0.75f + 0.35f * (n - 0.5f) - 0.25f * (dy / r);
        return Rgba{col.r * shade, col.g * shade, col.b * shade, shape * opacity};
    });
}

}  // namespace

// ---- img\effects_na.png ------------------------------------------------------------------

void PaintEffects(const Context& ctx, Sheet& s) {
    for (int f = 0; f < 12; ++f) {
        Canvas c = s.Blank(Cell::HitFlash, f);
        // t = f/11 runs from 0 to exactly 1 on frame 11. There the ring and the rays reach alpha 0
        // and the glow keeps alpha 0.2 at radius 6.
        float t = f / 11.0f;
        AddGlow(c, 60, 60, 30 * (1 - t) + 6, gfx::WithAlpha(kWhite, 1 - t * 0.8f));
        // The ring grows from radius 12 to 54 while its width thins from 12 to 2.
        AddRing(c, 60, 60, 12 + 42 * t, 10 * (1 - t) + 2, 3, gfx::WithAlpha(kWhite, 1 - t), 1.0f);
        // The rays shrink from 40 to 16 long and turn by 0.6 rad over the series.
        AddRays(c, 60, 60, 4, 40 * (1 - t * 0.6f), 2.2f * (1 - t) + 0.5f, t * 0.6f, gfx::WithAlpha(kWhite, 1 - t), 0.8f);
        FadeRound(c, 12);  // stretched over the field: the rays die out before the cell ends
        s.Put(Cell::HitFlash, f, c);
    }
    // PaintDefeatExplosions is handed the same sheet between the hit flashes and the bomb cells.
    PaintDefeatExplosions(ctx, s);
    {
        // Character 0's pillar: a white-hot core in a rose body, threaded with rising
        // filaments, its sides wavering. The cell is stretched 4.5 times up the field
        // and to its width, so detail runs along the column and the base (next to the
        // ship) fades out softly.
        Canvas c = s.Blank(Cell::BombColumn);
        Rgba rose = ctx.C("bomb.bravika");
        c.Shade([&](float x, float y) {
            // The noise depends on y only, so each row of the column shifts sideways as a whole,
            // by (Fbm − 0.5)·8 px.
            float wobble = (Fbm(y * 0.05f, 3.1f, 71, 3) - 0.5f) * 8;
            // side uses the wobbled x but d uses the straight x, so the rose body wavers while the
            // white core stays straight.
            float side = std::fabs(x + wobble - 60) / 60;
            float d = std::fabs(x - 60) / 60;
            float filaments = Fbm(x * 0.32f, y * 0.018f, 72, 3);
            // This remaps the noise so that n = 0 gives 0.5 and n = 1 gives 1.6, which deepens the
            // gaps between filaments.
            filaments = 0.5f + 1.1f * filaments * filaments;
            float body = std::exp(-side * side * 4.5f) * 0.7f * filaments;
            // The core adds a tight Gaussian and a wider one. At d = 0.1 (6 px from the axis),
            // 0.75·e^−0.7 ≈ 0.37 plus 0.25·e^−0.18 ≈ 0.21 gives about 0.58.
            float core = std::exp(-d * d * 70) * 0.75f + std::exp(-d * d * 18) * 0.25f;
            // The reversed smoothstep keeps rows up to y = 96 at full strength and fades them to
            // zero at y = 120.
            float base = gfx::SmoothStep(120, 96, y);
            float v = gfx::Clamp01((body + core) * base);
            // Filaments shade between a darker rose and the rose itself. The core then pulls the
            // colour to white, and it is fully white once core·1.2 clamps at 1, that is for core ≥
            // 0.83.
            Rgba col = gfx::Mix(gfx::Mix(gfx::Darken(rose, 0.15f), rose, filaments - 0.4f), kWhite,
                                gfx::Clamp01(core * 1.2f));
            return gfx::WithAlpha(col, v);
        }, Blend::Add);
        FadeEdges(c, 8, 0);  // a section of a column: it runs on up, its sides are soft
        s.Put(Cell::BombColumn, 0, c);
    }
    {
        // The pillar's rising glows: a lotus of six petals over six smaller ones, a
        // fine ring and a white heart, each petal lit from its base.
        Canvas c = s.Blank(Cell::BombGlow);
        Rgba petal = ctx.C("bomb.bravika");
        for (int layer = 0; layer < 2; ++layer) {
            // The outer layer has six petals 44 long. The inner layer has six petals 28 long,
            // turned by pi/6, half the petal step, so they sit between the outer ones.
            float len = layer == 0 ? 44 : 28, width = layer == 0 ? 15 : 11, turn = layer == 0 ? 0 : kPi / 6;
            for (int k = 0; k < 6; ++k) {
                float a = turn + k * kPi / 3;
                // Each petal's centre lies half its length out from (60, 60) along angle a,
                // measured from straight up, so its base touches the heart. For example, the outer
                // petal at a = 0 is centred at (60, 38).
                float cx = 60 + std::sin(a) * len * 0.5f, cy = 60 - std::cos(a) * len * 0.5f;
                Mask m = FillPath(Turned(Lens(cx, cy, len, width), cx, cy, a), 120, 120);
                // A wide blur gives a halo. A sharper layer follows, shaded by distance.
                c.Paint(Blur(m, 4), gfx::WithAlpha(petal, layer == 0 ? 0.45f : 0.6f), Blend::Add);
                c.Paint(Blur(m, 1.2f), [&](float x, float y) {
                    // t is the distance from the heart divided by the petal length. Colour and
                    // alpha are brightest at the base and fall to half alpha at the tip.
                    float t = gfx::Clamp01(Len(x - 60, y - 60) / len);
                    return gfx::WithAlpha(gfx::Mix(gfx::Lighten(petal, 0.6f), petal, t), 0.4f * (1 - 0.5f * t));
                }, Blend::Add);
            }
        }
        // A faint, lightened ring at radius 36 runs through the petals.
        AddRing(c, 60, 60, 36, 1.4f, 1.0f, gfx::WithAlpha(gfx::Lighten(petal, 0.5f), 0.3f), 1.0f);
        AddGlow(c, 60, 60, 16, gfx::WithAlpha(petal, 0.5f));
        AddGlow(c, 60, 60, 7, kWhite);
        FadeRound(c, 10);
        s.Put(Cell::BombGlow, 0, c);
    }
    for (int side = 0; side < 2; ++side) {
        // Edge strips of character 0's death beam: a white-hot line along the beam,
        // streaming light fading outward. They tile top to bottom (the streaks repeat
        // every 120 px).
        Canvas c = s.Blank(Cell::BeamEdges, side);
        Rgba col = ctx.C("bomb.bravika");
        c.Shade([&](float x, float y) {
            // For a cell 20 px wide, inward runs from 0.025 at x = 0 to 0.975 at x = 19 on side 0,
            // and the reverse on side 1. The +0.5 samples pixel centres.
            float inward = side == 0 ? (x + 0.5f) / 20 : 1 - (x + 0.5f) / 20;
            // Each side has its own offset and seed, so the two strips do not stream in lockstep.
            float streak = Fbm(x * 0.45f + side * 17, y * 0.05f, 41 + side, 3, 6);
            streak = 0.45f + 1.1f * streak * streak;
            float glow = std::pow(inward, 1.6f) * streak;
            // This Gaussian peaks where inward reaches 1. At inward = 0.9 it is e^−0.49 ≈ 0.61,
            // and at 0.7 it is about 0.01, so the white line is only a few pixels wide.
            float edge = std::exp(-std::pow((1 - inward) * 7, 2.0f));
            float v = gfx::Clamp01(glow * 0.8f + edge);
            // Colour whitens toward the beam's line: fully at the edge line, and by 0.35·inward
            // elsewhere.
            return gfx::WithAlpha(gfx::Mix(col, kWhite, gfx::Clamp01(edge + inward * 0.35f)), v);
        }, Blend::Add);
        s.Put(Cell::BeamEdges, side, c);
    }
    {
        // Character 2's blast, colour layer (tinted per emitter): sixteen flame tongues
        // of uneven reach around a bright ring, frayed by noise.
        Canvas c = s.Blank(Cell::BlastColour);
        float reach[16];
        // The reaches are fixed before Shade, so every pixel sees the same sixteen tongue lengths.
        // Each is 0.45 plus up to 0.55 by Rand01.
        for (int k = 0; k < 16; ++k) reach[k] = 0.45f + 0.55f * Rand01(k, 91);
        c.Shade([&](float x, float y) {
            float dx = x - 60, dy = y - 60;
            float d = Len(dx, dy);
            float a = std::atan2(dy, dx);
            float tongue = 0;
            for (int k = 0; k < 16; ++k) {
                // remainder wraps the angle difference into [−pi, pi], so tongues stay whole
                // across atan2's seam. For example, for tongue k = 8 at pi and a pixel at a =
                // −3.1, −3.1 − 3.1416 wraps to about 0.04.
                float da = std::remainder(a - k * 2 * kPi / 16, 2 * kPi);
                // Taking the maximum instead of the sum keeps overlapping tongues from piling up.
                // A tongue falls to half strength at 0.13 rad, against a spacing of 0.39 rad.
                tongue = std::max(tongue, reach[k] * std::exp(-da * da * 40));
            }
            float fray = Fbm(x * 0.12f, y * 0.12f, 92, 3);
            // With no tongue the flame ends at 26 px. A full tongue at fray 0.5 reaches 26 +
            // 30·1·1.0 = 56 px.
            float edge = 26 + 30 * tongue * (0.75f + 0.5f * fray);
            // The flame is solid inside 0.3·edge and fades to nothing at edge.
            float flame = gfx::SmoothStep(edge, edge * 0.3f, d);
            // A Gaussian band at radius 24, about 4 px wide, with peak 0.3.
            float ring = std::exp(-std::pow((d - 24) / 4.0f, 2.0f)) * 0.3f;
            float v = gfx::Clamp01(flame * (0.55f + 0.45f * fray) + ring);
            return gfx::WithAlpha(kWhite, v * 0.9f);
        }, Blend::Add);
        FadeRound(c, 4);
        s.Put(Cell::BlastColour, 0, c);
        // Its white core: a hot heart, a thin ring, and a soft cross of light.
        Canvas k = s.Blank(Cell::BlastCore);
        AddGlow(k, 60, 60, 20, kWhite);
        AddGlow(k, 60, 60, 9, kWhite);
        AddRing(k, 60, 60, 24, 2.2f, 1.2f, kWhite, 0.9f);
        // Two rays turned by pi/4 give a diagonal cross.
        AddRays(k, 60, 60, 2, 46, 2.2f, kPi / 4, gfx::WithAlpha(kWhite, 0.7f), 0.8f);
        FadeRound(k, 8);
        s.Put(Cell::BlastCore, 0, k);
    }
    for (int i = 0; i < 2; ++i) {
        Canvas c = s.Blank(Cell::Sparks4, i);
        // Two sizes of cross, with arms 17 and 10 long.
        float len = i == 0 ? 17 : 10;
        AddRays(c, 20, 20, 2, len, 1.6f, 0, kWhite, 1.0f);
        AddGlow(c, 20, 20, len * 0.3f, kWhite);
        FadeRound(c, 5);
        s.Put(Cell::Sparks4, i, c);
    }
    for (int i = 0; i < 8; ++i) {
        Canvas c = s.Blank(Cell::AbsorbRing, i);
        // Over eight frames, t = i/7 grows the ring from radius 6 to 26, thins it from 5 to 2, and
        // lowers its strength from 1 to 0.3. The centre glow shrinks from radius 9 to 1.
        float t = i / 7.0f;
        AddRing(c, 30, 30, 6 + 20 * t, 5 - 3 * t, 1.5f, kWhite, 1.0f - 0.7f * t);
        AddGlow(c, 30, 30, 8 * (1 - t) + 1, gfx::WithAlpha(kWhite, 0.8f * (1 - t)));
        s.Put(Cell::AbsorbRing, i, c);
    }
    {
        Canvas c = s.Blank(Cell::SoftShadow);
        AddGlow(c, 30, 30, 15, kWhite, 0.9f);
        FadeRound(c, 6);
        s.Put(Cell::SoftShadow, 0, c);
    }
    for (int j = 0; j < 8; ++j) {
        Canvas c = s.Blank(Cell::SparkStreak, j);
        float t = j / 7.0f;
        // The streak is 30 long on the first and last frames and 38 in the middle. Meanwhile the
        // white spot slides from x = 30 to x = 50.
        float len = 30 + 8 * std::sin(t * kPi);
        AddGlowEllipse(c, 40, 15, len, 2.5f, 0, gfx::WithAlpha(ctx.C("fx.4"), 0.9f));
        AddGlowEllipse(c, 40 + (t - 0.5f) * 20, 15, 8, 1.4f, 0, kWhite);
        FadeEdges(c, 12, 4);
        s.Put(Cell::SparkStreak, j, c);
    }
}

// ---- img\particles2.png: the particle vocabulary --------------------------------------

void PaintParticles2(const Context& ctx, Sheet& s) {
    Rgba fx[8];
    // The eight colours "fx.0" to "fx.7" are looked up once and shared by every cell kind below.
    for (int c = 0; c < 8; ++c) fx[c] = ctx.C(Key("fx", c));
    for (int c = 0; c < 8; ++c) {
        Canvas dot = s.Blank(Cell::P2Dot, c);
        AddGlow(dot, 50, 50, 20, fx[c]);
        AddGlow(dot, 50, 50, 8, gfx::Mix(fx[c], kWhite, 0.7f));
        FadeRound(dot, 6);
        s.Put(Cell::P2Dot, c, dot);

        Canvas star = s.Blank(Cell::P2Star, c);
        AddRays(star, 50, 50, 2, 38, 2.2f, 0, fx[c], 1.0f);
        AddRays(star, 50, 50, 2, 16, 1.4f, kPi / 4, fx[c], 0.7f);
        AddGlow(star, 50, 50, 9, gfx::Mix(fx[c], kWhite, 0.7f));
        FadeRound(star, 12);
        s.Put(Cell::P2Star, c, star);

        Canvas ring = s.Blank(Cell::P2Ring, c);
        AddRing(ring, 50, 50, 38, 3, 1.5f, fx[c], 1.0f);
        AddRing(ring, 50, 50, 38, 9, 5, fx[c], 0.35f);
        s.Put(Cell::P2Ring, c, ring);

        Canvas shard = s.Blank(Cell::P2Shard, c);
        Path p;
        // This is a thin, lopsided diamond: the tip at (50, 8), a long lower point at (52, 92) and
        // uneven sides.
        p.Polygon({50, 8, 58, 40, 52, 92, 44, 46});
        Mask m = FillPath(p, 100, 100);
        AddMaskGlow(shard, m, 4, fx[c], 1.0f);
        // The glow goes under and the half-whitened solid shape goes on top, both additively.
        shard.Paint(m, gfx::WithAlpha(gfx::Mix(fx[c], kWhite, 0.5f), 0.9f), Blend::Add);
        s.Put(Cell::P2Shard, c, shard);
    }
    for (int g = 0; g < 4; ++g) {
        Canvas puff = s.Blank(Cell::P2Puff, g);
        // Four greys step by thirds from smoke.light (g = 0) to smoke.dark (g = 3).
        Rgba col = gfx::Mix(ctx.C("smoke.light"), ctx.C("smoke.dark"), g / 3.0f);
        // Seed 500 + g makes each puff a different shape. t = 0 means no drift.
        Smoke(puff, 50, 50, 40, col, 0.85f, 500 + g, 0);
        FadeRound(puff, 6);
        s.Put(Cell::P2Puff, g, puff);

        Canvas chunk = s.Blank(Cell::P2Chunk, g);
        Rgba cc = ctx.C(Key("chunk", g));
        Path rock;
        for (int k = 0; k < 7; ++k) {
            // Seven evenly spaced vertices, each at a radius from 18 to 32. The radius comes from
            // Rand01(700 + g, k), so each chunk has its own outline.
            float a = k * 2 * kPi / 7;
            float r = 18 + 14 * Rand01(700 + g, k);
            float x = 50 + std::sin(a) * r, y = 50 - std::cos(a) * r;
            if (k == 0) rock.MoveTo(x, y);
            else rock.LineTo(x, y);
        }
        rock.Close();
        Mask m = FillPath(rock, 100, 100);
        // The outline colour is painted on a mask grown by 1.5 px first. The rock then covers it,
        // leaving a 1.5 px rim.
        chunk.Paint(Grow(m, 1.5f), ctx.C("bullet.edge"));
        // Light at the upper left to dark at the lower right.
        chunk.Paint(m, gfx::LinearGradient(30, 25, 70, 75, {{0, gfx::Lighten(cc, 0.45f)}, {1, gfx::Darken(cc, 0.35f)}}));
        s.Put(Cell::P2Chunk, g, chunk);
    }
    // The four flashes use fx colours 0, 1, 2 and 5 only.
    const int flashColour[4] = {0, 1, 2, 5};
    for (int c = 0; c < 4; ++c) {
        Canvas f = s.Blank(Cell::P2Flash, c);
        AddGlowEllipse(f, 100, 50, 75, 18, 0, fx[flashColour[c]]);
        AddGlowEllipse(f, 100, 50, 60, 6, 0, kWhite);
        FadeEdges(f, 30);
        s.Put(Cell::P2Flash, c, f);
    }
    for (int st = 0; st < 8; ++st) {
        Canvas f = s.Blank(Cell::P2Streak, st);
        // Each streak is a wide coloured ellipse with a thinner, almost white one inside.
        AddGlowEllipse(f, 200, 25, 180, 8, 0, fx[st]);
        AddGlowEllipse(f, 200, 25, 150, 2.2f, 0, gfx::Mix(fx[st], kWhite, 0.8f));
        FadeEdges(f, 60);
        s.Put(Cell::P2Streak, st, f);
    }
}

// ---- img\particles3.png: ten-frame animations -----------------------------------------

void PaintParticles3(const Context& ctx, Sheet& s) {
    Rgba white = kWhite;
    for (int f = 0; f < 10; ++f) {
        float t = f / 9.0f;
        // t = f/9 covers 0 to 1 over ten frames, so fade falls from 1 to 0.12.
        float fade = 1.0f - 0.88f * t;  // the last frame still shows a trace
        Canvas c = s.Blank(Cell::P3SmokeBurst, f);
        // The radius grows from 16 to 46. The seed stays 900 on every frame, so the same smoke
        // drifts by t instead of changing shape.
        Smoke(c, 50, 50, 16 + 30 * t, ctx.C("smoke.light"), 0.9f * fade, 900, t);
        FadeRound(c, 6);
        s.Put(Cell::P3SmokeBurst, f, c);

        Canvas sp = s.Blank(Cell::P3SpiritDissolve, f);
        Rgba wisp = ctx.C("spirit.wisp");
        for (int k = 0; k < 6; ++k) {
            // Six wisps at 60° steps turn by 1.2 rad together over the series.
            float a = k * kPi / 3 + t * 1.2f;
            float d = 6 + 30 * t;
            // Wisps move out from 6 to 36 px and rise by up to 10 px, each tilted by −a + 0.6.
            AddGlowEllipse(sp, 50 + std::sin(a) * d, 50 - std::cos(a) * d - 10 * t, 4, 10 + 6 * t, -a + 0.6f,
                           gfx::WithAlpha(wisp, fade));
        }
        // The glow shrinks from radius 16 to 14·0.12 + 2 ≈ 3.7.
        AddGlow(sp, 50, 50, 14 * fade + 2, gfx::WithAlpha(white, fade));
        // particles are drawn with alpha: keep the light opaque enough to read
        FadeRound(sp, 8);
        s.Put(Cell::P3SpiritDissolve, f, sp);

        // bursts and burstColours are parallel: entry b of one goes with entry b of the other.
        const Cell bursts[3] = {Cell::P3BurstWhite, Cell::P3BurstBlue, Cell::P3BurstRed};
        const char* burstColours[3] = {"burst.white", "burst.blue", "burst.red"};
        for (int b = 0; b < 3; ++b) {
            Canvas bc = s.Blank(bursts[b], f);
            Rgba col = ctx.C(burstColours[b]);
            AddGlow(bc, 50, 50, 8 + 14 * t, gfx::WithAlpha(col, fade));
            AddRing(bc, 50, 50, 6 + 34 * t, 4 * fade + 1, 1.5f, col, fade);
            for (int k = 0; k < 8; ++k) {
                // Each spark sits at k·pi/4 plus up to one step more. The seed depends on b and k
                // but not on the frame, so each spark keeps its angle and flies straight out.
                float a = (k + Rand01(40 + b, k)) * kPi / 4;
                // sqrt(t) makes the sparks fly out fast and then slow down. By t = 0.25 they are
                // already at 4 + 19 = 23 px.
                float d = 4 + 38 * std::sqrt(t);
                AddGlow(bc, 50 + std::sin(a) * d, 50 - std::cos(a) * d, 2.5f * fade + 0.8f,
                        gfx::WithAlpha(gfx::Mix(col, white, 0.5f), fade));
            }
            s.Put(bursts[b], f, bc);
        }
    }
    PaintDefeatClouds(ctx, s);
}

// ---- img\p_spiral.png, img\p_festa.png ---------------------------------------------------

void PaintSpiral(const Context&, Sheet& s) {
    for (int i = 0; i < 8; ++i) {
        Canvas c = s.Blank(Cell::Swirl, i);
        // Frame 8 would reach 2pi/3, the arm spacing, and so look like frame 0; eight frames
        // therefore loop.
        float turn = i * 2 * kPi / 8 / 3;  // three arms: one frame is an eighth of a third
        c.Shade([&](float x, float y) {
            float dx = x - 50, dy = y - 50;
            float r = Len(dx, dy);
            float a = std::atan2(dy, dx);
            // The factor 3 gives three maxima around the circle. Subtracting 0.16·r shifts their
            // phase with radius, so the arms curl.
            float arm = 0.5f + 0.5f * std::cos(3 * (a - turn) - r * 0.16f);
            // Cubing narrows each arm to a bright crest.
            arm = std::pow(arm, 3.0f);
            // The arms fade out between r = 20 and 46. The centre is hollow inside r = 2 to 10,
            // and the glow below fills it.
            float v = arm * gfx::SmoothStep(46, 20, r) * gfx::SmoothStep(2, 10, r);
            return gfx::WithAlpha(kWhite, v);
        }, Blend::Add);
        AddGlow(c, 50, 50, 8, gfx::WithAlpha(kWhite, 0.8f));
        s.Put(Cell::Swirl, i, c);
    }
}

void PaintFesta(const Context& ctx, Sheet& s) {
    Rgba edge = ctx.C("bullet.edge");
    {
        // Maple-like leaf: seven pointed lobes on a short stem.
        Canvas c = s.Blank(Cell::LeafA);
        Path leaf;
        // The lobe angles, in radians, spread ±1.35 from straight up. The middle lobe is longest
        // at 38 and the outer pair shortest at 22.
        const float lobes[7] = {-1.35f, -0.9f, -0.45f, 0, 0.45f, 0.9f, 1.35f};
        const float lens[7] = {22, 30, 34, 38, 34, 30, 22};
        // Each lens is centred half its length above the pivot (50, 56) and then turned about the
        // pivot, so every lobe grows from the same point.
        for (int k = 0; k < 7; ++k) leaf.Append(Turned(Lens(50, 56 - lens[k] * 0.5f, lens[k], lens[k] * 0.42f), 50, 56, lobes[k]));
        // The stem is 2.4 px wide, centred on x = 50 (48.8 + 1.2), and runs 30 px down from the
        // pivot.
        leaf.RoundRect(48.8f, 56, 2.4f, 30, 1.2f);
        Mask m = FillPath(leaf, 100, 100);
        c.Paint(m, gfx::RadialGradient(50, 50, 44, {{0, ctx.C("leaf.a.light")}, {1, ctx.C("leaf.a")}}));
        Path veins;
        for (int k = 0; k < 7; ++k) {
            veins.MoveTo(50, 56);
            // Each vein runs along its lobe's angle to 85% of the lobe's length.
            veins.LineTo(50 + std::sin(lobes[k]) * lens[k] * 0.85f, 56 - std::cos(lobes[k]) * lens[k] * 0.85f);
            veins.EndOpen();
        }
        Mask v = StrokePath(veins, 100, 100, 1.0f);
        // The intersection clips the strokes to the leaf's own shape.
        v.Intersect(m);
        c.Paint(v, gfx::WithAlpha(kWhite, 0.7f));
        s.Put(Cell::LeafA, 0, c);
    }
    {
        // Ginkgo-like leaf: a fan on a stem.
        Canvas c = s.Blank(Cell::LeafB);
        Path fan;
        // Two lobes rise from the stem point (50, 62). Between them, the flat top runs from x = 48
        // to 52 at y = 24.
        fan.MoveTo(50, 62);
        fan.CubicTo(30, 50, 16, 34, 18, 24);
        fan.CubicTo(30, 14, 44, 18, 48, 24);
        fan.LineTo(52, 24);
        fan.CubicTo(56, 18, 70, 14, 82, 24);
        fan.CubicTo(84, 34, 70, 50, 50, 62);
        fan.Close();
        fan.RoundRect(48.8f, 58, 2.4f, 30, 1.2f);
        Mask m = FillPath(fan, 100, 100);
        c.Paint(m, gfx::RadialGradient(50, 62, 44, {{0, ctx.C("leaf.b.light")}, {1, ctx.C("leaf.b")}}));
        Path veins;
        for (int k = -4; k <= 4; ++k) {
            veins.MoveTo(50, 60);
            // Nine veins fan out 7.5 px apart at the top. Their ends drop 1.5 px per step away
            // from the middle.
            veins.LineTo(50 + k * 7.5f, 24 + std::fabs(k) * 1.5f);
            veins.EndOpen();
        }
        Mask v = StrokePath(veins, 100, 100, 0.8f);
        v.Intersect(m);
        c.Paint(v, gfx::WithAlpha(kWhite, 0.5f));
        s.Put(Cell::LeafB, 0, c);
    }
    {
        // A flower knot that tiles: its pattern touches all four edges alike.
        Canvas c = s.Blank(Cell::LatticeTile);
        Path knot;
        // Four lenses, each 46 long, centred at (50, 27) so that they span y = 4 to 50. They are
        // turned about the cell's centre in quarter turns.
        for (int k = 0; k < 4; ++k) knot.Append(Turned(Lens(50, 27, 46, 24), 50, 50, k * kPi / 2));
        Mask outline = StrokePath(knot, 100, 100, 2.2f);
        Path rim;
        rim.Circle(50, 50, 12);
        outline.Union(StrokePath(rim, 100, 100, 2.2f));
        for (int k = 0; k < 4; ++k) {
            Path corner;
            // k % 2 picks x and k / 2 picks y, giving corners (0, 0), (100, 0), (0, 100) and (100,
            // 100). Each circle shows a quarter in this cell, and four neighbouring tiles complete
            // it.
            corner.Circle(k % 2 ? 100.0f : 0.0f, k / 2 ? 100.0f : 0.0f, 16);
            outline.Union(StrokePath(corner, 100, 100, 2.2f));
        }
        // A blurred copy under the sharp outline gives a faint glow. Both are added.
        c.Paint(Blur(outline, 1.2f), gfx::WithAlpha(ctx.C("leaf.a.light"), 0.6f), Blend::Add);
        c.Paint(outline, gfx::WithAlpha(ctx.C("leaf.a.light"), 0.8f), Blend::Add);
        s.Put(Cell::LatticeTile, 0, c);
    }
    for (int k = 0; k < 2; ++k) {
        // Cherry petals: a rounded petal with a notch at the tip.
        Cell cell = k == 0 ? Cell::PetalA : Cell::PetalB;
        Canvas c = s.Blank(cell);
        Path petal;
        petal.MoveTo(50, 86);
        petal.CubicTo(30, 70, 24, 40, 36, 22);
        petal.CubicTo(42, 16, 46, 18, 50, 24);
        petal.CubicTo(54, 18, 58, 16, 64, 22);
        petal.CubicTo(76, 40, 70, 70, 50, 86);
        petal.Close();
        Mask m = FillPath(petal, 100, 100);
        Rgba base = ctx.C(k == 0 ? "petal.a" : "petal.b");
        // The mask is grown by 1 and blurred by 2, then painted at half alpha before the fill, so
        // a soft rim shows past the petal's edge.
        c.Paint(Blur(Grow(m, 1), 2), gfx::WithAlpha(base, 0.5f));
        // The colour runs from lightened at the base (y = 86) to the plain colour at the tip.
        c.Paint(m, gfx::LinearGradient(50, 86, 50, 18, {{0, gfx::Lighten(base, 0.7f)}, {1, base}}));
        // A thin, darker line traces the petal's edge.
        c.Paint(OutlineOf(m, 0.8f), gfx::WithAlpha(gfx::Darken(base, 0.3f), 0.6f));
        (void)edge;
        s.Put(cell, 0, c);
    }
}

// ---- img\barrier.png -------------------------------------------------------------------

void PaintBarrier(const Context&, Sheet& s) {
    {
        Canvas c = s.Blank(Cell::BarrierRing);
        c.Shade([&](float x, float y) {
            float d = Len(x - 200, y - 200);
            // A sharp Gaussian rim at radius 190 sits on a broader halo centred at 186.
            float rim = std::exp(-std::pow((d - 190) / 4.5f, 2.0f));
            float halo = std::exp(-std::pow((d - 186) / 14, 2.0f)) * 0.45f;
            // Inside the rim the fill grows with the square of the radius, from 0.10 at the centre
            // to 0.22 at the rim. For example, d = 95 gives 0.13.
            float fill = d < 190 ? 0.10f + 0.12f * (d / 190) * (d / 190) : 0;
            float v = gfx::Clamp01(rim + halo + fill);
            return gfx::WithAlpha(kWhite, v);
        });
        FadeRound(c, 6);  // the rim's halo dies out inside the cell
        s.Put(Cell::BarrierRing, 0, c);
    }
    {
        Canvas c = s.Blank(Cell::DarknessWindow);
        c.Shade([&](float x, float y) {
            float d = Len(x - 200, y - 200);
            // The cell is opaque everywhere. Its grey value is 0 inside radius 160 and rises to 1
            // at 200.
            float v = gfx::SmoothStep(160, 200, d);
            return Rgba{v, v, v, 1};
        });
        s.Put(Cell::DarknessWindow, 0, c);
    }
}

// ---- single bullet pictures ----------------------------------------------------------------

void PaintEshotFire(const Context& ctx, Sheet& s) {
    const char* colours[3] = {"bullet.0", "bullet.1", "bullet.2"};
    auto flame = [&](int frame, float grow) {
        // Head at (19, 29), the flame tail rising toward the top of the cell.
        Path p;
        // The sway moves only the tip and the two upper control points, so the round head stays
        // fixed between frames.
        float sway = frame == 0 ? -1.5f : 1.5f;
        // The tip is raised by grow, but every call here passes 0.
        p.MoveTo(19 + sway, 3 - grow);
        p.CubicTo(23 + sway, 12, 27, 20, 26.5f, 29);
        p.CubicTo(26.5f, 34, 23, 36.5f, 19, 36.5f);
        p.CubicTo(15, 36.5f, 11.5f, 34, 11.5f, 29);
        p.CubicTo(11, 20, 15 + sway, 12, 19 + sway, 3 - grow);
        p.Close();
        return p;
    };
    for (int k = 0; k < 3; ++k) {
        Rgba col = ctx.C(colours[k]);
        for (int j = 0; j < 2; ++j) {
            Canvas c = s.Blank(Cell::Fireball, 2 * k + j);
            Mask m = FillPath(flame(j, 0), 40, 40);
            // A blurred, slightly grown copy gives the halo under the flame.
            c.Paint(Blur(Grow(m, 1), 1.5f), gfx::WithAlpha(col, 0.7f));
            // The colour runs from 0.4 alpha at the tail's top to a lightened head.
            c.Paint(m, gfx::LinearGradient(19, 4, 19, 36, {{0, gfx::WithAlpha(col, 0.4f)}, {0.5f, col}, {1, gfx::Lighten(col, 0.5f)}}));
            Path core;
            core.Circle(19, 29, 4.5f);
            c.Paint(Blur(FillPath(core, 40, 40), 1.2f), kWhite);
            FadeEdges(c, 3);  // the tail's tip flickers out short of the cell's top
            s.Put(Cell::Fireball, 2 * k + j, c);
        }
        Canvas g = s.Blank(Cell::FireballGlow, k);
        AddGlow(g, 20, 20, 12, col);
        FadeRound(g, 8);
        s.Put(Cell::FireballGlow, k, g);
        // Outlines exist only for the first two colours, with cells 0 and 1.
        if (k < 2) {
            Canvas o = s.Blank(Cell::FireballOutline, k);
            Mask m = FillPath(flame(0, 0), 40, 40);
            // Growing by 0.6 and removing the mask shrunk by 1.4 leaves a band about 2 px wide
            // across the edge.
            Mask rim = Grow(m, 0.6f);
            rim.Subtract(gfx::Shrink(m, 1.4f));
            o.Paint(Blur(rim, 0.8f), gfx::WithAlpha(col, 0.8f));
            o.Paint(rim, gfx::Lighten(col, 0.5f));
            s.Put(Cell::FireballOutline, k, o);
        }
    }
}

void PaintEshotHuge(const Context&, Sheet& s) {
    s.canvas.Shade([&](float x, float y) {
        // d is normalised to 1 at 128 px.
        float d = Len(x - 128, y - 128) / 128;
        // The smoothstep from 0.8 to 1.0 forces the soft Gaussian to zero by the rim.
        float v = std::exp(-d * d * 4.5f) * gfx::SmoothStep(1.0f, 0.8f, d);
        float core = std::exp(-d * d * 30);
        // At d = 0 the colour is white and the alpha clamps to 1. At d = 0.5 the core is gone,
        // leaving alpha 0.33 in a bluish (0.75, 0.78, 1).
        return Rgba{gfx::Clamp01(0.75f + 0.25f * core), gfx::Clamp01(0.78f + 0.22f * core), 1.0f, gfx::Clamp01(v + core)};
    });
}

void PaintEshotAster(const Context&, Sheet& s) {
    {
        Canvas c = s.Blank(Cell::AsterFlowers, 0);
        Path st;
        st.Star(60, 60, 8, 54, 20, 0);
        // One blurred mask serves both the outer glow and the fill.
        Mask m = Blur(FillPath(st, 120, 120), 1.5f);
        AddMaskGlow(c, m, 6, kWhite, 0.8f);
        c.Paint(m, gfx::WithAlpha(kWhite, 0.7f), Blend::Add);
        AddGlow(c, 60, 60, 14, kWhite);
        FadeRound(c, 8);
        s.Put(Cell::AsterFlowers, 0, c);
    }
    {
        Canvas c = s.Blank(Cell::AsterFlowers, 1);
        Path flower;
        // Five lenses, each 50 long and centred 26 above the centre, are turned in steps of 72°.
        for (int k = 0; k < 5; ++k) flower.Append(Turned(Lens(60, 34, 50, 34), 60, 60, k * 2 * kPi / 5));
        Mask m = Blur(FillPath(flower, 120, 120), 2.0f);
        AddMaskGlow(c, m, 8, kWhite, 0.7f);
        c.Paint(m, gfx::WithAlpha(kWhite, 0.55f), Blend::Add);
        AddGlow(c, 60, 60, 12, kWhite);
        FadeRound(c, 8);
        s.Put(Cell::AsterFlowers, 1, c);
    }
}

void PaintEshotStar(const Context& ctx, Sheet& s) {
    // Each ReleaseStars cell k uses the kth colour.
    const char* colours[4] = {"bullet.0", "bullet.1", "text.white", "star.lightblue"};
    for (int k = 0; k < 4; ++k) {
        Canvas c = s.Blank(Cell::ReleaseStars, k);
        Path st;
        st.Star(20, 20.5f, 5, 16, 6.8f, 0);
        Mask m = FillPath(st, 40, 40);
        Rgba col = ctx.C(colours[k]);
        AddMaskGlow(c, m, 2.5f, col, 1.0f);
        c.Paint(m, gfx::WithAlpha(col, 0.9f), Blend::Add);
        AddGlow(c, 20, 20.5f, 4.5f, kWhite, 0.9f);
        FadeRound(c, 3);
        s.Put(Cell::ReleaseStars, k, c);
    }
}

// ---- lights of banners and the homing cut-in ------------------------------------------------

void PaintGlare(const Context& ctx, Sheet& s) {
    Canvas& c = s.canvas;
    // A long coloured streak, a thinner white line and a white centre glow are all centred at
    // (128, 32).
    AddGlowEllipse(c, 128, 32, 120, 5, 0, gfx::WithAlpha(ctx.C("glare"), 0.9f));
    AddGlowEllipse(c, 128, 32, 70, 1.6f, 0, kWhite);
    AddGlow(c, 128, 32, 12, kWhite);
    // Its length is 2 and width 20, so this flare stands across the streak.
    AddGlowEllipse(c, 128, 32, 2, 20, 0, gfx::WithAlpha(kWhite, 0.6f));
    // Three faint dots sit at x = 70, 130 and 190, with radii 3, 4 and 5.
    for (int k = 0; k < 3; ++k) AddGlow(c, 60 + 60 * k + 10, 32, 3 + k, gfx::WithAlpha(ctx.C("glare"), 0.35f));
    // The streak thins out to nothing before the picture's ends.
    FadeEdges(c, 40, 6);
}

void PaintCutinBack(const Context& ctx, Sheet& s) {
    Rgba col = ctx.C("cutin.rays");
    s.canvas.Shade([&](float x, float y) {
        float dx = x - 256, dy = y - 256;
        float a = std::atan2(dy, dx);
        float d = Len(dx, dy);
        // Integer multipliers (24, 5 and 61) keep the pattern continuous where atan2 jumps from pi
        // to −pi. The sin term bends the phase, so the 24 rays are unevenly spaced, and the power
        // of 6 sharpens them.
        float rays = std::pow(0.5f + 0.5f * std::cos(a * 24 + std::sin(a * 5) * 2), 6.0f);
        float fine = 0.5f + 0.5f * std::cos(a * 61);
        // The rays show between radius 10 to 90 and 180 to 256. Alpha stays 1, so darkness is
        // black, not transparency.
        float v = (rays * 0.8f + fine * 0.15f) * gfx::SmoothStep(10, 90, d) * gfx::SmoothStep(256, 180, d);
        return Rgba{col.r * v, col.g * v, col.b * v, 1};
    });
}

void PaintCutinBackLight(const Context& ctx, Sheet& s) {
    Rgba col = ctx.C("cutin.light");
    s.canvas.Shade([&](float x, float y) {
        float dx = x - 256, dy = y - 256;
        float a = std::atan2(dy, dx);
        float d = Len(dx, dy);
        // There are twelve rays; the power of 14 makes them very narrow.
        float rays = std::pow(0.5f + 0.5f * std::cos(a * 12 + 0.4f), 14.0f);
        // The rays fade out toward r = 256. A Gaussian glow of radius about 70 is added at the
        // centre before clamping.
        float v = (rays * gfx::SmoothStep(256, 60, d) + std::exp(-std::pow(d / 70, 2.0f))) ;
        v = gfx::Clamp01(v);
        return Rgba{col.r * v, col.g * v, col.b * v, 1};
    });
}

void PaintCutinLine(const Context& ctx, Sheet& s) {
    for (int k = 0; k < 2; ++k) {
        Canvas c = s.Blank(Cell::CutinLines, k);
        Rgba col = ctx.C("cutin.light");
        for (int n = 0; n < 34; ++n) {
            // Each property draws from its own seed series (1200 to 1600, plus k), indexed by n.
            // Lines fall in y from 8 to 248, in x anywhere from 0 to 512, are 60 to 240 long, 0.8
            // to 3.0 thick, and have alpha 0.5 to 1.
            float y = 8 + Rand01(1200 + k, n) * 240;
            float x = Rand01(1300 + k, n) * 512;
            float len = 60 + Rand01(1400 + k, n) * 180;
            float thick = 0.8f + Rand01(1500 + k, n) * 2.2f;
            AddGlowEllipse(c, x, y, len, thick, 0, gfx::WithAlpha(col, 0.5f + 0.5f * Rand01(1600 + k, n)));
        }
        // The lines streak in from nowhere: they taper out before the cell's ends.
        FadeEdges(c, 96, 6);
        s.Put(Cell::CutinLines, k, c);
    }
}

void PaintRectLight(const Context& ctx, Sheet& s) {
    Rgba col = ctx.C("cutin.light");
    s.canvas.Shade([&](float x, float y) {
        // The band fades in over 60 px at each end and has a vertical Gaussian of width 26 about y
        // = 64.
        float v = gfx::SmoothStep(0, 60, x) * gfx::SmoothStep(512, 452, x) * std::exp(-std::pow((y - 64) / 26, 2.0f));
        float core = std::exp(-std::pow((y - 64) / 5, 2.0f)) * gfx::SmoothStep(0, 120, x) * gfx::SmoothStep(512, 392, x);
        // A narrow core, 5 px and with longer 120 px end fades, whitens the colour and lifts the
        // alpha.
        return gfx::WithAlpha(gfx::Mix(col, kWhite, core), gfx::Clamp01(v * 0.8f + core));
    });
    FadeEdges(s.canvas, 0, 8);
}

}  // namespace art
