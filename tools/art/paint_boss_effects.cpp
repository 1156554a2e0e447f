// What the bosses' fights show besides the bosses: the lattice the spell
// backgrounds drift across the field, and the explosions, blast, smoke and
// shock rings of a stage boss's defeat.
#include <algorithm>
#include <cmath>

#include "tools/art/draw.h"
#include "tools/art/painters.h"

namespace art {

namespace {

const Rgba kWhite{1, 1, 1, 1};

float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// Fire for additive drawing: `heat` 0..1 from the ragged edge to the white
// core; colour and strength both follow it (black adds nothing).
Rgba FireColour(float heat, Rgba hot, Rgba body) {
    if (heat <= 0) return Rgba{};
    Rgba ember = gfx::Darken(body, 0.55f);
    Rgba col = heat < 0.35f   ? gfx::Mix(Rgba{0, 0, 0, 1}, ember, heat / 0.35f)
               : heat < 0.7f  ? gfx::Mix(ember, body, (heat - 0.35f) / 0.35f)
                              : gfx::Mix(body, hot, (heat - 0.7f) / 0.3f);
    return gfx::WithAlpha(col, gfx::Clamp01(heat * 2.0f));
}

// Sparks thrown out of a blast: short streaks along their flight, `n` of them,
// `t` 0..1 of the way out to `reach`, fading as they go.
void Sparks(Canvas& c, float cx, float cy, int n, float reach, float t, Rgba col, uint32_t seed) {
    for (int k = 0; k < n; ++k) {
        float a = (k + 0.8f * Rand01(seed, k)) * 2 * kPi / n;
        float speed = 0.6f + 0.4f * Rand01(seed, k, 1);
        float d = reach * speed * std::sqrt(t);
        float len = 2.5f + 7 * speed * (1 - t);
        float strength = (1 - t) * (1 - t);
        AddGlowEllipse(c, cx + std::sin(a) * d, cy - std::cos(a) * d, 1.2f, len, -a,
                       gfx::WithAlpha(gfx::Mix(col, kWhite, 0.5f), 0.9f), strength);
    }
}

// A ragged fireball of radius r, `t` 0..1 through its life: it swells, its
// core cools and its edge breaks into tongues.
void Fireball(Canvas& c, float cx, float cy, float r, float t, Rgba hot, Rgba body, uint32_t seed) {
    c.Shade([&](float x, float y) {
        float dx = x - cx, dy = y - cy;
        float d = Len(dx, dy) / r;
        float a = std::atan2(dx, dy);
        // Tongues: noise around the rim, stretched outward.
        float n = Fbm(x * 0.08f, y * 0.08f, seed, 4);
        float tongues = Fbm(std::cos(a) * 3 + 10, std::sin(a) * 3 + d * 1.5f, seed + 7, 3);
        float edge = d + (n - 0.5f) * (0.5f + 0.6f * t) + (tongues - 0.5f) * 0.5f * t;
        float heat = gfx::Clamp01(1.0f - edge) * (1.25f - 0.95f * t);
        // The core hollows out as the fire burns through.
        heat *= 1.0f - 0.55f * t * gfx::SmoothStep(0.5f, 0.0f, d);
        return FireColour(gfx::Clamp01(heat * 1.4f), hot, body);
    }, Blend::Add);
}

// A cloud of billowing smoke for alpha drawing: puffs around the centre, lit
// from the upper left, spreading and thinning with `t`.
void SmokeCloud(Canvas& c, float cx, float cy, float r, float t, Rgba light, Rgba dark, float opacity,
                uint32_t seed) {
    struct Puff {
        float x, y, r;
    };
    Puff puffs[7];
    puffs[0] = {cx, cy, r * 0.62f};
    for (int k = 1; k < 7; ++k) {
        float a = k * 2 * kPi / 6 + Rand01(seed, k) * 0.6f;
        float d = r * (0.38f + 0.12f * Rand01(seed, k, 1)) * (0.7f + 0.5f * t);
        puffs[k] = {cx + std::sin(a) * d, cy - std::cos(a) * d - 6 * t, r * (0.36f + 0.12f * Rand01(seed, k, 2))};
    }
    c.Shade([&](float x, float y) {
        float cover = 0, lit = 0;
        for (const Puff& p : puffs) {
            float dx = (x - p.x) / p.r, dy = (y - p.y) / p.r;
            float d = Len(dx, dy);
            float n = Fbm(x * 0.09f + p.x, y * 0.09f - t * 3, seed, 4);
            float v = gfx::SmoothStep(1.05f, 0.55f, d + (n - 0.5f) * 0.7f);
            if (v > cover) {
                cover = v;
                // Light from the upper left: bright on that side of each puff.
                lit = gfx::Clamp01(0.55f - 0.45f * (dx * 0.6f + dy * 0.8f) + (n - 0.5f) * 0.5f);
            }
        }
        if (cover <= 0) return Rgba{};
        Rgba col = gfx::Mix(dark, light, lit);
        return gfx::WithAlpha(col, cover * opacity);
    });
}

// A sharp ring of light with a soft wake inside it, for additive drawing.
void ShockRing(Canvas& c, float cx, float cy, float r, float width, Rgba col, float k) {
    c.Shade([&](float x, float y) {
        float d = Len(x - cx, y - cy);
        float ring = std::exp(-((d - r) * (d - r)) / (width * width));
        float wake = d < r ? 0.35f * std::exp(-(r - d) / (width * 3)) : 0.0f;
        float v = (ring + wake) * k;
        return gfx::WithAlpha(gfx::Mix(col, kWhite, ring * 0.6f), v);
    }, Blend::Add);
}

}  // namespace

// ---- img\sippou.png: the spell backgrounds' lattice ----------------------------------------

void PaintSippou(const Context& ctx, Sheet& s) {
    Canvas& c = s.canvas;
    const Rgba line = ctx.C("sippou.line"), glow = ctx.C("sippou.glow");
    // Interlocking circles of radius 64 on a 128 grid plus its centres: the
    // picture repeats every 128 px, so it tiles in both directions. Faint lines
    // with a soft glow, the lens where two circles overlap lit a little toward
    // its middle, and a slow noise (tiling too) that keeps the lattice from
    // looking printed.
    c.Shade([&](float x, float y) {
        float best = 1e9f;
        int inside = 0;
        for (int i = -1; i <= 3; ++i)
            for (int j = -1; j <= 3; ++j) {
                float r1 = Len(x - i * 128.0f, y - j * 128.0f);
                float r2 = Len(x - i * 128.0f - 64, y - j * 128.0f - 64);
                best = std::min(best, std::min(std::fabs(r1 - 64), std::fabs(r2 - 64)));
                inside += (r1 < 64) + (r2 < 64);
            }
        float mood = 0.65f + 0.5f * Fbm(x / 64.0f, y / 64.0f, 4242, 3, 4);
        float core = gfx::Clamp01(1.2f - best) * 0.42f;
        float halo = std::exp(-best * best / 14) * 0.28f + std::exp(-best / 9) * 0.08f;
        float lens = inside >= 2 ? 0.05f + 0.06f * gfx::SmoothStep(10, 30, best) : 0.0f;
        float v = (core + halo + lens) * mood;
        Rgba col = gfx::Mix(glow, line, gfx::Clamp01(core * 2));
        return Rgba{col.r * v, col.g * v, col.b * v, 1};
    });
}

// ---- boss defeat: img\effects_na.png explosions, img\particles3.png blast, smoke, shock ------

void PaintDefeatExplosions(const Context& ctx, Sheet& s) {
    const Rgba hot = ctx.C("fire.hot"), body = ctx.C("fire.body");
    for (int f = 0; f < 9; ++f) {
        Canvas c = s.Blank(Cell::Explosion, f);
        float t = f / 8.0f;
        Fireball(c, 50, 50, 14 + 26 * std::sqrt(t), t, hot, body, 300 + f % 3);
        AddGlow(c, 50, 50, 16 * (1 - t) + 3, gfx::WithAlpha(hot, 1 - t));
        if (f < 2) AddGlow(c, 50, 50, 6, kWhite);
        Sparks(c, 50, 50, 9, 40, t, body, 77);
        FadeRound(c, 8);
        s.Put(Cell::Explosion, f, c);
    }
}

void PaintDefeatClouds(const Context& ctx, Sheet& s) {
    const Rgba hot = ctx.C("fire.hot"), body = ctx.C("fire.body");
    for (int f = 0; f < 10; ++f) {
        float t = f / 9.0f;
        float fade = 1.0f - 0.9f * t;

        // The blast: a white flash with rays, then a swelling fireball.
        Canvas bl = s.Blank(Cell::P3Blast, f);
        Fireball(bl, 50, 50, 18 + 24 * std::sqrt(t), t, hot, body, 1000 + f % 4);
        AddGlow(bl, 50, 50, 22 * fade, gfx::WithAlpha(kWhite, fade));
        for (int k = 0; k < 8; ++k) {
            float a = k * kPi / 8 + 0.2f;
            float len = (k % 2 ? 26 : 40) * (1 - 0.5f * t);
            AddGlowEllipse(bl, 50, 50, 1.4f * fade + 0.3f, len, a, gfx::WithAlpha(gfx::Lighten(hot, 0.5f), 1),
                           (1 - t) * (1 - t) * 0.8f);
        }
        Sparks(bl, 50, 50, 12, 44, t, body, 91);
        FadeRound(bl, 10);
        s.Put(Cell::P3Blast, f, bl);

        // The smoke left behind (drawn with alpha, twice the size).
        Canvas sm = s.Blank(Cell::P3Smoke, f);
        SmokeCloud(sm, 50, 52, 30 + 14 * t, t, ctx.C("smoke.light"), ctx.C("smoke.dark"), 0.9f * fade, 950);
        FadeRound(sm, 6);
        s.Put(Cell::P3Smoke, f, sm);

        // The shock ring.
        Canvas sh = s.Blank(Cell::P3Shock, f);
        ShockRing(sh, 50, 50, 6 + 38 * std::sqrt(t), 2.2f * fade + 0.8f, ctx.C("burst.blue"), fade);
        FadeRound(sh, 4);
        s.Put(Cell::P3Shock, f, sh);
    }
}

}  // namespace art
