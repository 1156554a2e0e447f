// The bullet sheet (particles.png) and the single bullet pictures.
#include <cmath>
#include <string>

#include "tools/art/draw.h"
#include "tools/art/painters.h"

namespace art {

namespace {

// Builds palette keys such as "bullet.3" from a base name and an index; the bullet, item and spark
// colours are all looked up this way.
std::string Key(const char* base, int i) { return std::string(base) + "." + std::to_string(i); }

// The lambda gives each pixel's distance from the centre minus r, which is negative inside the
// disc and positive outside. For example, with r 5.5 at (20, 20), pixel (20, 26) scores 0.5 and
// lies just outside.
Mask Disc(int w, int h, float cx, float cy, float r) {
    return gfx::ShapeFromDistance(w, h, [=](float x, float y) {
        return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r;
    });
}

// The score is the distance from the circle of radius r, less half the width. With r 13 and width
// 5, every point between 10.5 and 15.5 from the centre lies inside the band.
Mask Ring(int w, int h, float cx, float cy, float r, float width) {
    return gfx::ShapeFromDistance(w, h, [=](float x, float y) {
        return std::fabs(std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r) - width * 0.5f;
    });
}

// A round bullet drawn with alpha: a coloured halo, a saturated body and a white heart.
void RoundBullet(Canvas& c, float cx, float cy, float r, Rgba col, Rgba edge) {
    // The halo is a disc 1.5 px wider than the body, blurred by r * 0.28 + 1 (3.24 for r 8). It is
    // painted first so that the body covers its middle and only the outer glow stays visible.
    Mask disc = Disc(c.w, c.h, cx, cy, r);
    Mask halo = Blur(Disc(c.w, c.h, cx, cy, r + 1.5f), r * 0.28f + 1.0f);
    c.Paint(halo, gfx::WithAlpha(col, 0.75f));
    // The colour follows d, the distance over r: white below 0.5, then white blending to the
    // lightened colour up to 0.72, then to the member colour up to 0.9, then to the edge colour.
    // For example, d 0.81 sits halfway between the lightened colour and the member colour, since
    // (0.81 - 0.72) / 0.18 = 0.5.
    c.Paint(disc, [=](float x, float y) {
        float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
        if (d < 0.5f) return Rgba{1, 1, 1, 1};
        if (d < 0.72f) return gfx::Mix(Rgba{1, 1, 1, 1}, gfx::Lighten(col, 0.35f), (d - 0.5f) / 0.22f);
        if (d < 0.9f) return gfx::Mix(gfx::Lighten(col, 0.35f), col, (d - 0.72f) / 0.18f);
        return gfx::Mix(col, edge, (d - 0.9f) / 0.1f);
    });
}

// See-through look: the same bullet as a hollow ring.
void RoundOutline(Canvas& c, float cx, float cy, float r, Rgba col) {
    // Both rings sit 0.5 px inside the bullet's radius, so the outline falls where a filled
    // bullet's rim would be. A blurred 2.5 px band gives the glow, and a sharp 1.6 px lightened
    // line lies on top of it.
    c.Paint(Blur(Ring(c.w, c.h, cx, cy, r - 0.5f, 2.5f), 1.0f), gfx::WithAlpha(col, 0.8f));
    c.Paint(Ring(c.w, c.h, cx, cy, r - 0.5f, 1.6f), gfx::Lighten(col, 0.55f));
}

// A shape pointing down painted with alpha: halo, body in colour, light core.
void ShapeBullet(Canvas& c, const Path& body, const Path& core, Rgba col, Rgba edge, float haloRadius) {
    // The order matters. First comes the halo from the body grown by 1 and blurred, then the edge
    // colour grown by 0.8, then the body over it, so only a 0.8 px edge shows. Last, the caller's
    // core path is blurred and painted white inside the body.
    Mask m = FillPath(body, c.w, c.h);
    c.Paint(Blur(Grow(m, 1.0f), haloRadius), gfx::WithAlpha(col, 0.75f));
    c.Paint(Grow(m, 0.8f), edge);
    c.Paint(m, col);
    Mask k = FillPath(core, c.w, c.h);
    c.Paint(Blur(k, 0.7f), Rgba{1, 1, 1, 1});
}

// The rim is the body grown by 0.6 minus the body shrunk by 1.4, a band about 2 px wide that
// straddles the outline and leaves the inside empty.
void ShapeOutline(Canvas& c, const Path& body, Rgba col) {
    Mask m = FillPath(body, c.w, c.h);
    Mask rim = Grow(m, 0.6f);
    rim.Subtract(gfx::Shrink(m, 1.4f));
    c.Paint(Blur(rim, 0.8f), gfx::WithAlpha(col, 0.8f));
    c.Paint(rim, gfx::Lighten(col, 0.5f));
}

// A glowing shape for additive drawing: light on nothing.
void GlowShape(Canvas& c, const Path& body, Rgba col, float glowRadius, float coreShrink) {
    // Everything here is added as light: a glow from the mask, then the body at 0.9 alpha.
    Mask m = FillPath(body, c.w, c.h);
    AddMaskGlow(c, m, glowRadius, col, 1.2f);
    c.Paint(m, gfx::WithAlpha(col, 0.9f), Blend::Add);
    // A coreShrink of 0 skips the white core. Otherwise the body is blurred and remapped by (v -
    // 0.55) * 3: v 0.55 gives 0, v 0.8 gives 0.75, and v 0.884 or more gives 1. Only the deep
    // interior, where the blur stays high, turns white, so thin tips get no core.
    if (coreShrink > 0) {
        Mask core = Blur(m, coreShrink);
        core.Modulate([](float, float) { return 1.0f; });
        for (float& v : core.v) v = gfx::Clamp01((v - 0.55f) * 3.0f);
        c.Paint(core, Rgba{1, 1, 1, 1}, Blend::Add);
    }
}

Path Dagger(float cx, float cy) {
    Path p;
    p.MoveTo(cx, cy + 15);  // tip, down
    p.LineTo(cx + 5, cy - 1);
    p.LineTo(cx + 2.5f, cy - 6);
    p.LineTo(cx + 2.5f, cy - 11);
    p.LineTo(cx - 2.5f, cy - 11);
    p.LineTo(cx - 2.5f, cy - 6);
    p.LineTo(cx - 5, cy - 1);
    p.Close();
    p.Circle(cx, cy - 13.5f, 3.2f);
    return p;
}

// The tip is at cy + 12, with barbs at ±9 on the row cy - 8 and a notch at cy - 3 between them,
// which gives a chevron.
Path Arrowhead(float cx, float cy) {
    Path p;
    p.MoveTo(cx, cy + 12);
    p.LineTo(cx + 9, cy - 8);
    p.LineTo(cx, cy - 3);
    p.LineTo(cx - 9, cy - 8);
    p.Close();
    return p;
}

// A star with radii 13 and 5.5, turned by the given angle.
Path SpinStar(float cx, float cy, float turn) {
    Path p;
    p.Star(cx, cy, 4, 13, 5.5f, turn);
    return p;
}

// Everything scales with s. The tip is at cy + 10s, the lobes reach x ±11s and the dip between
// them is at cy - 6s. It is built as two mirrored halves of three cubics each, so it stays
// symmetric about cx.
Path Heart(float cx, float cy, float s) {
    // Pointing down: the heart's tip toward +y.
    Path p;
    p.MoveTo(cx, cy + 10 * s);
    p.CubicTo(cx - 4 * s, cy + 5 * s, cx - 11 * s, cy + 1 * s, cx - 11 * s, cy - 4 * s);
    p.CubicTo(cx - 11 * s, cy - 9 * s, cx - 6 * s, cy - 11 * s, cx - 3 * s, cy - 10 * s);
    p.CubicTo(cx - 1 * s, cy - 9.5f * s, cx, cy - 7 * s, cx, cy - 6 * s);
    p.CubicTo(cx, cy - 7 * s, cx + 1 * s, cy - 9.5f * s, cx + 3 * s, cy - 10 * s);
    p.CubicTo(cx + 6 * s, cy - 11 * s, cx + 11 * s, cy - 9 * s, cx + 11 * s, cy - 4 * s);
    p.CubicTo(cx + 11 * s, cy + 1 * s, cx + 4 * s, cy + 5 * s, cx, cy + 10 * s);
    p.Close();
    return p;
}

// A light burst of n rays and a core; t grows 0..1 through the frames.
void Burst(Canvas& c, float cx, float cy, float t, Rgba col, int rays, uint32_t seed) {
    // As t goes from 0 to 1, fade drops from 1 to 0.25, the coloured glow grows from radius 4 to
    // 14 and the white centre shrinks from 6 to 2.
    float fade = 1.0f - t * 0.75f;
    AddGlow(c, cx, cy, 4 + 10 * t, gfx::WithAlpha(col, fade), 1.0f);
    AddGlow(c, cx, cy, 2 + 4 * (1 - t), Rgba{1, 1, 1, fade}, 1.0f);
    for (int k = 0; k < rays; ++k) {
        // Each ray takes an even share of the circle, pushed on by a jitter from Rand01 of up to
        // 0.6 of that share. Its length is (6 + 10t) times 0.7 to 1.2, and it starts 3 + 6t from
        // the centre, so the rays move outward over the frames.
        float a = (k + Rand01(seed, k) * 0.6f) * 2 * kPi / rays;
        float len = (6 + 10 * t) * (0.7f + 0.5f * Rand01(seed, k, 7));
        float d = 3 + 6 * t;
        // The direction (sin a, -cos a) puts angle 0 straight up. Each ray is a glowing ellipse
        // 1.1 wide and len * 0.5 long, turned by -a to lie along its direction.
        AddGlowEllipse(c, cx + std::sin(a) * d, cy - std::cos(a) * d, 1.1f, len * 0.5f, -a, gfx::WithAlpha(col, fade),
                       0.9f);
    }
}

// A laser band running down the cell: soft edges, uniform along y (so nodes join).
void Band(Canvas& c, float halfWidth, Rgba col, float softness) {
    // The shade depends only on x, so cells stacked vertically join without seams. With halfWidth
    // 7 and softness 3, the band is full up to 4 px from the centre and gone at 10 px; its alpha
    // is also scaled by col.a.
    float cx = c.w * 0.5f;
    c.Shade([&](float x, float) {
        float d = std::fabs(x - cx);
        float k = 1.0f - gfx::SmoothStep(halfWidth - softness, halfWidth + softness, d);
        return gfx::WithAlpha(col, k * col.a);
    }, Blend::Add);
}

}  // namespace

// ---- img\particles.png ---------------------------------------------------------------

void PaintParticles(const Context& ctx, Sheet& s) {
    // Six member colours; member 5 is used only for the neutral rice grain.
    Rgba member[6];
    for (int k = 0; k < 6; ++k) member[k] = ctx.C(Key("bullet", k));
    Rgba edge = ctx.C("bullet.edge");
    Rgba white{1, 1, 1, 1};
    // The two polarity colours drive the big orbs, the colour flashes, the absorb and star bursts,
    // the rings and the hit markers.
    Rgba polA = ctx.C("polarity.a"), polB = ctx.C("polarity.b");

    // Round bullets in four sizes, their see-through outlines for members 0 and 1.
    const Cell rounds[4] = {Cell::BulletSmall, Cell::BulletMedium, Cell::BulletLarge, Cell::BulletHuge};
    // The bullets are centred at (20, 20). For the huge one, 16 + 1.5 of halo plus a blur of 5.48
    // reaches past 20 px, so the faded edge after painting matters.
    const float radii[4] = {5.5f, 8.0f, 11.5f, 16.0f};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 6; ++k) {
            Canvas c = s.Blank(rounds[row], k);
            RoundBullet(c, 20, 20, radii[row], member[k], edge);
            FadeRound(c, 4);  // the halo of the big ones dies out inside the cell
            s.Put(rounds[row], k, c);
        }
        for (int k = 0; k < 2; ++k) {
            // OutlineRound cells are numbered 2 * row + k, so row 0 fills cells 0 and 1 and row 3
            // fills 6 and 7, for members 0 and 1 only.
            Canvas c = s.Blank(Cell::OutlineRound, 2 * row + k);
            RoundOutline(c, 20, 20, radii[row], member[k]);
            s.Put(Cell::OutlineRound, 2 * row + k, c);
        }
    }
    // Oriented bullets: daggers and arrowheads, pointing down.
    for (int k = 0; k < 5; ++k) {
        Canvas d = s.Blank(Cell::BulletDagger, k);
        Path dc;
        // The dagger's core is a thin diamond from y 13 to y 31, ±1.5 wide at y 19, so it stays
        // inside the blade.
        dc.MoveTo(20, 31);
        dc.LineTo(21.5f, 19);
        dc.LineTo(20, 13);
        dc.LineTo(18.5f, 19);
        dc.Close();
        ShapeBullet(d, Dagger(20, 20), dc, member[k], edge, 2.0f);
        FadeEdges(d, 3);
        s.Put(Cell::BulletDagger, k, d);
        Canvas a = s.Blank(Cell::BulletArrow, k);
        Path ac;
        // The arrow's core runs from y 28, near the tip, up to points at x 16 and 24 on y 13, with
        // a notch at (20, 16) to echo the chevron.
        ac.MoveTo(20, 28);
        ac.LineTo(24, 13);
        ac.LineTo(20, 16);
        ac.LineTo(16, 13);
        ac.Close();
        ShapeBullet(a, Arrowhead(20, 20), ac, member[k], edge, 2.0f);
        s.Put(Cell::BulletArrow, k, a);
    }
    // Outline daggers and arrows exist only for members 0 and 1 and use the member index directly
    // as the cell.
    for (int k = 0; k < 2; ++k) {
        Canvas d = s.Blank(Cell::OutlineDagger, k);
        ShapeOutline(d, Dagger(20, 20), member[k]);
        s.Put(Cell::OutlineDagger, k, d);
        Canvas a = s.Blank(Cell::OutlineArrow, k);
        ShapeOutline(a, Arrowhead(20, 20), member[k]);
        s.Put(Cell::OutlineArrow, k, a);
    }
    // Grains and needles.
    auto grain = [&](Cell cell, int i, Rgba col, float len, float width) {
        // The core lens is 62% of the body's length and 42% of its width, moved 0.5 px down. For
        // rice (17 × 9), that is about 10.5 × 3.8.
        Canvas c = s.Blank(cell, i);
        ShapeBullet(c, Lens(20, 20, len, width), Lens(20, 20.5f, len * 0.62f, width * 0.42f), col, edge, 1.8f);
        s.Put(cell, i, c);
    };
    // Members 0 to 4 each get three grains: rice 17 × 9, long grain 28 × 8 and needle 32 × 4.5.
    for (int k = 0; k < 5; ++k) {
        grain(Cell::BulletRice, k, member[k], 17, 9);
        grain(Cell::BulletLongGrain, k, member[k], 28, 8);
        grain(Cell::BulletNeedle, k, member[k], 32, 4.5f);
    }
    grain(Cell::BulletRiceNeutral, 0, member[5], 17, 9);
    // Glowing drops (added): round head leading downward, tail up. Member 1 is
    // also their soft shadow, so it stays smooth.
    for (int k = 0; k < 4; ++k) {
        Canvas c = s.Blank(Cell::BulletDrop, k);
        Path drop = Drop(20, 25, 6.5f, 21);
        // For member 1 a coreShrink of 0 drops the thresholded white core, and a soft lightened
        // glow on the head at (20, 25) replaces it.
        GlowShape(c, drop, member[k], 2.5f, k == 1 ? 0 : 2.0f);
        if (k == 1) AddGlow(c, 20, 25, 4, gfx::WithAlpha(gfx::Lighten(member[k], 0.6f), 0.8f));
        FadeEdges(c, 3);
        s.Put(Cell::BulletDrop, k, c);
    }
    // See-through grains: 201/202, 207/208, 213/214, 221/222.
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 2; ++k) {
            // The four outline bodies repeat the rice, long grain, needle and drop shapes with the
            // same arguments, so each outline lies exactly over its filled bullet. Cells run 2 *
            // row + k.
            Canvas c = s.Blank(Cell::OutlineGrain, 2 * row + k);
            Path body = row == 0 ? Lens(20, 20, 17, 9)
                        : row == 1 ? Lens(20, 20, 28, 8)
                        : row == 2 ? Lens(20, 20, 32, 4.5f)
                                   : Drop(20, 25, 6.5f, 21);
            ShapeOutline(c, body, member[k]);
            s.Put(Cell::OutlineGrain, 2 * row + k, c);
        }
    // Spinning stars, four frames turning a quarter of their symmetry.
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j) {
            // Cells are numbered 4k + j: a block of four turning frames for each member 0 to 3.
            Canvas c = s.Blank(Cell::BulletSpin, 4 * k + j);
            // The turn goes 0, π/8, π/4 and 3π/8. A four-pointed star repeats every π/2, so a
            // fifth step would equal frame 0 and the loop closes without a jump.
            float turn = j * (kPi / 2) / 4;
            Path core;
            core.Circle(20, 20, 3.5f);
            ShapeBullet(c, SpinStar(20, 20, turn), core, member[k], edge, 2.0f);
            s.Put(Cell::BulletSpin, 4 * k + j, c);
            if (k < 2) {
                Canvas o = s.Blank(Cell::OutlineSpin, 4 * k + j);
                ShapeOutline(o, SpinStar(20, 20, turn), member[k]);
                s.Put(Cell::OutlineSpin, 4 * k + j, o);
            }
        }
    // Glowing orbs (also laser heads): four pulsing frames per colour.
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j) {
            Canvas c = s.Blank(Cell::BulletOrb, 4 * k + j);
            // The pulse goes 1.0, 0.85, 0.7, 0.85 over j, one breath in and out. It scales the
            // coloured glow to 7.5, 6.4, 5.3 and 6.4, and the white heart with it.
            float pulse = 0.85f + 0.15f * std::cos(j * kPi / 2);
            AddGlow(c, 15, 15, 7.5f * pulse, member[k], 1.0f);
            AddGlow(c, 15, 15, 3.8f * pulse, white, 1.0f);
            FadeRound(c, 4);
            s.Put(Cell::BulletOrb, 4 * k + j, c);
        }
    {
        // A single white glow of radius 7 and strength 0.9, centred like the orbs at (15, 15).
        Canvas c = s.Blank(Cell::OrbShadow);
        AddGlow(c, 15, 15, 7.0f, white, 0.9f);
        FadeRound(c, 4);
        s.Put(Cell::OrbShadow, 0, c);
    }
    // Big glowing orbs 321 (A) and 322 (B): a swirl that shows the rotation.
    for (int k = 0; k < 2; ++k) {
        Canvas c = s.Blank(Cell::BigOrb, k);
        Rgba col = k == 0 ? polA : polB;
        AddGlow(c, 40, 40, 22, col, 1.0f);
        // Arm brightness is 0.5 + 0.5 cos(3a + 0.22r), which gives three arms whose phase shifts
        // with the radius so they curve into a spiral. The Gaussian exp(-(r/26)²) falls to 0.37 at
        // r 26, and SmoothStep(4, 12) empties the middle, where the white glow sits.
        c.Shade([&](float x, float y) {
            float dx = x - 40, dy = y - 40;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::atan2(dy, dx);
            float arm = 0.5f + 0.5f * std::cos(3 * a + r * 0.22f);
            float k2 = arm * std::exp(-std::pow(r / 26, 2.0f)) * gfx::SmoothStep(4, 12, r);
            return gfx::WithAlpha(gfx::Lighten(col, 0.5f), k2 * 0.8f);
        }, Blend::Add);
        AddGlow(c, 40, 40, 9, white, 1.0f);
        FadeRound(c, 8);  // turned as it flies: no corners of light
        s.Put(Cell::BigOrb, k, c);
    }
    {
        Canvas c = s.Blank(Cell::BulletHalo);
        // A ring of radius 13 and width 5, blurred by 2.5, is added as light, with a faint glow
        // inside it.
        Mask ring = Blur(Ring(40, 40, 20, 20, 13, 5), 2.5f);
        c.Paint(ring, white, Blend::Add);
        AddGlow(c, 20, 20, 9, white, 0.4f);
        FadeRound(c, 4);
        s.Put(Cell::BulletHalo, 0, c);
    }
    // Beams and lasers: bands running down the cells.
    Rgba laser[4] = {member[0], member[1], ctx.C("laser.neutral.0"), ctx.C("laser.neutral.1")};
    for (int k = 0; k < 4; ++k) {
        Canvas c = s.Blank(Cell::BeamSegments, k);
        // A coloured band with half-width 7 at 0.85 alpha, then a white core band with half-width
        // 2.5 added on top.
        Band(c, 7, gfx::WithAlpha(member[k], 0.85f), 3);
        Band(c, 2.5f, white, 1.5f);
        FadeEdges(c, 3, 0);  // the band runs on through the next node; its sides soften
        s.Put(Cell::BeamSegments, k, c);
    }
    const float laserWidths[4] = {12, 8.5f, 5.5f, 3};
    // Cells are numbered 4w + col: a row per width, a column per colour. Softness is 45% of the
    // half-width, so width 12 is full out to 6.6 px and gone at 17.4 px.
    for (int w = 0; w < 4; ++w)
        for (int col = 0; col < 4; ++col) {
            Canvas c = s.Blank(Cell::LaserColour, 4 * w + col);
            Band(c, laserWidths[w], gfx::WithAlpha(laser[col], 0.9f), laserWidths[w] * 0.45f);
            FadeEdges(c, 3, 0);
            s.Put(Cell::LaserColour, 4 * w + col, c);
        }
    const float coreWidths[3] = {5, 3, 1.8f};
    for (int b = 0; b < 3; ++b) {
        // White laser cores at half-widths 5, 3 and 1.8, each softened over half its width.
        Canvas c = s.Blank(Cell::LaserCore, b);
        Band(c, coreWidths[b], white, coreWidths[b] * 0.5f);
        FadeEdges(c, 3, 0);
        s.Put(Cell::LaserCore, b, c);
    }
    const float shadowWidths[5] = {13, 10, 7.5f, 5, 3};
    for (int w = 0; w < 5; ++w) {
        // Shadows are softer, at 60% of the half-width, and are white at 0.8 alpha.
        Canvas c = s.Blank(Cell::LaserShadow, w);
        Band(c, shadowWidths[w], gfx::WithAlpha(white, 0.8f), shadowWidths[w] * 0.6f);
        FadeEdges(c, 3, 0);
        s.Put(Cell::LaserShadow, w, c);
    }
    {
        Canvas c = s.Blank(Cell::BeamShadow);
        Band(c, 9, gfx::WithAlpha(white, 0.7f), 5);
        FadeEdges(c, 3, 0);
        s.Put(Cell::BeamShadow, 0, c);
    }
    // Bullet state looks.
    {
        Canvas c = s.Blank(Cell::FlashWhite);
        AddGlow(c, 20, 20, 9, white, 1.0f);
        // A white glow with a thin blurred ring of radius 15 around it.
        c.Paint(Blur(Ring(40, 40, 20, 20, 15, 2.5f), 1.2f), gfx::WithAlpha(white, 0.8f), Blend::Add);
        FadeRound(c, 4);  // stretched to a growing ring: it must not show its square
        s.Put(Cell::FlashWhite, 0, c);
        for (int k = 0; k < 2; ++k) {
            Canvas f = s.Blank(Cell::FlashColour, k);
            Rgba col = k == 0 ? polA : polB;
            // One colour flash per polarity: a glow of radius 11 with a white heart of radius 4.5.
            AddGlow(f, 20, 20, 11, col, 1.0f);
            AddGlow(f, 20, 20, 4.5f, white, 0.8f);
            FadeRound(f, 6);
            s.Put(Cell::FlashColour, k, f);
        }
    }
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 4; ++j) {
            Rgba col = k == 0 ? polA : polB;
            Canvas a = s.Blank(Cell::AbsorbBurst, 4 * k + j);
            // sparkles drifting inward-out in a ring
            float t = j / 3.0f;
            for (int n = 0; n < 8; ++n) {
                float ang = n * kPi / 4 + t * 0.6f;
                float d = 5 + 9 * t;
                AddGlow(a, 20 + std::sin(ang) * d, 20 - std::cos(ang) * d, 2.2f - 0.8f * t, gfx::Lighten(col, 0.3f), 1.0f);
            }
            AddGlow(a, 20, 20, 6 - 3 * t, gfx::WithAlpha(white, 1 - 0.6f * t));
            s.Put(Cell::AbsorbBurst, 4 * k + j, a);
            Canvas b = s.Blank(Cell::StarBurst, 4 * k + j);
            Path star;
            // The five-pointed star grows from radii 7 and 3 to 15 and 6, turns by up to 0.5 rad
            // and fades from alpha 1 to 0.5.
            star.Star(20, 20, 5, 7 + 8 * t, 3 + 3 * t, t * 0.5f);
            GlowShape(b, star, gfx::WithAlpha(col, 1 - 0.5f * t), 2.0f, 1.5f);
            s.Put(Cell::StarBurst, 4 * k + j, b);
        }
    for (int j = 0; j < 4; ++j) {
        Canvas c = s.Blank(Cell::CancelPoint, j);
        // a small gem seen turning: its width follows the turn
        float w = 2 + 5 * std::fabs(std::cos(j * kPi / 4));
        Path gem;
        // A diamond on the 20 × 20 cell with points at y 3 and y 17 and sides at x 10 ± w, around
        // (10, 10).
        gem.Polygon({10, 3, 10 + w, 10, 10, 17, 10 - w, 10});
        Mask m = FillPath(gem, 20, 20);
        c.Paint(Grow(m, 0.8f), edge);
        // The gradient runs diagonally across the gem's box, from the light gem colour at the top
        // left to the base colour.
        c.Paint(m, gfx::LinearGradient(10 - w, 3, 10 + w, 17, {{0, ctx.C("item.gem.light")}, {1, ctx.C("item.gem")}}));
        s.Put(Cell::CancelPoint, j, c);
    }
    for (int m = 0; m < 4; ++m) {
        Canvas c = s.Blank(Cell::PopFlash, m);
        float t = m / 3.0f;
        // With t from 0 to 1, the ring grows from radius 5 to 16 and thins from 3 to 2 while its
        // alpha drops from 1 to 0.45. The centre glow shrinks from radius 7 to 1 and fades out
        // entirely.
        c.Paint(Blur(Ring(40, 40, 20, 20, 5 + 11 * t, 3 - t), 1.0f), gfx::WithAlpha(white, 1 - 0.55f * t), Blend::Add);
        AddGlow(c, 20, 20, 6 * (1 - t) + 1, gfx::WithAlpha(white, 1 - t));
        s.Put(Cell::PopFlash, m, c);
    }

    // Player shots, pointing up.
    for (int v = 0; v < 5; ++v) {
        Canvas c = s.Blank(Cell::ShotBravika, v);
        // Five variants, from shot.bravika to its alt colour in quarter steps, with the lens
        // shortening from 30 to 22.
        Rgba col = gfx::Mix(ctx.C("shot.bravika"), ctx.C("shot.bravika.alt"), v / 4.0f);
        GlowShape(c, Lens(20, 20, 30 - v * 2.0f, 8), col, 2.5f, 2.0f);
        FadeEdges(c, 3);
        s.Put(Cell::ShotBravika, v, c);
    }
    {
        Canvas c = s.Blank(Cell::ShotHoming);
        Path arrow;
        // The arrow's tip is at (20, 6) pointing up, with barbs at y 24 and a notch at (20, 20).
        // The tail lens is appended into the same body, and the core lens sits above the notch.
        arrow.Polygon({20, 6, 27, 24, 20, 20, 13, 24});
        Path tail = Lens(20, 26, 18, 5);
        Path core = Lens(20, 16, 12, 3);
        arrow.Append(tail);
        ShapeBullet(c, arrow, core, ctx.C("shot.peldrin"), edge, 2.0f);
        s.Put(Cell::ShotHoming, 0, c);
    }
    {
        // The missile is drawn unturned with its top-left 9 px up-left of its place:
        // the body is centred on (9, 9).
        Canvas c = s.Blank(Cell::MissileBody);
        Path body;
        // The body spans x 6 to 12 and y 2 to 15, so it is centred on x 9. The fins flare from its
        // sides at y 11 out to x 2 and x 16.
        body.RoundRect(6, 2, 6, 13, 3);
        Path fins;
        fins.Polygon({6, 11, 2, 17, 6, 15});
        fins.Polygon({12, 11, 16, 17, 12, 15});
        Mask m = FillPath(body, 40, 40);
        m.Union(FillPath(fins, 40, 40));
        c.Paint(Grow(m, 1.0f), edge);
        // A horizontal gradient across the 6 px body, light on the left and dark on the right,
        // makes it read as a round metal tube.
        c.Paint(m, gfx::LinearGradient(6, 0, 12, 0, {{0, ctx.C("metal.light")}, {1, ctx.C("metal.dark")}}));
        Path nose;
        nose.Circle(9, 4, 2.2f);
        c.Fill(nose, ctx.C("shot.peldrin"));
        s.Put(Cell::MissileBody, 0, c);
    }
    for (int k = 0; k < 2; ++k) {
        Canvas c = s.Blank(Cell::CompanionShots, k);
        // Each companion's shot takes that character's colour, lightened by 0.2.
        Rgba col = ctx.C(k == 0 ? "char.fenwyl" : "char.dallimer");
        GlowShape(c, Lens(20, 20, 24, 7), gfx::Lighten(col, 0.2f), 2.5f, 2.0f);
        s.Put(Cell::CompanionShots, k, c);
    }
    for (int v = 0; v < 5; ++v) {
        Canvas c = s.Blank(Cell::NeedleShots, v);
        // Each variant is 2 px shorter and 0.3 px wider than the last: variant 0 is 34 × 3.5 and
        // variant 4 is 26 × 4.7.
        GlowShape(c, Lens(20, 20, 34 - v * 2.0f, 3.5f + v * 0.3f), white, 1.8f, 1.0f);
        FadeEdges(c, 3);
        s.Put(Cell::NeedleShots, v, c);
    }
    {
        Canvas c = s.Blank(Cell::MissileFlame);
        Path flame = Drop(20, 14, 5, -20);  // round end up, tip pointing down
        GlowShape(c, flame, ctx.C("flame"), 2.5f, 2.0f);
        s.Put(Cell::MissileFlame, 0, c);
    }
    for (int v = 0; v < 3; ++v) {
        Canvas c = s.Blank(Cell::SwimmerShots, v);
        // Three variants mixed at 0, 0.5 and 1 between the two colours.
        Rgba col = gfx::Mix(ctx.C("shot.quorra"), ctx.C("shot.quorra.alt"), v / 2.0f);
        Path fish;
        // The outline is mirrored about x 20: the nose at (20, 6), the body narrowing to a waist
        // at (20, 27), and tail tips at (16, 35) and (24, 35) with a notch at (20, 31) between
        // them.
        fish.MoveTo(20, 6);
        fish.CubicTo(27, 12, 26, 22, 20, 27);
        fish.CubicTo(23, 31, 25, 34, 24, 35);
        fish.LineTo(20, 31);
        fish.LineTo(16, 35);
        fish.CubicTo(15, 34, 17, 31, 20, 27);
        fish.CubicTo(14, 22, 13, 12, 20, 6);
        fish.Close();
        GlowShape(c, fish, col, 2.5f, 2.2f);
        FadeEdges(c, 3);
        s.Put(Cell::SwimmerShots, v, c);
    }
    {
        Canvas c = s.Blank(Cell::SideShot);
        // Unlike the other player shots, this one is painted with alpha (halo, edge, body, core)
        // rather than added as light.
        ShapeBullet(c, Lens(20, 20, 26, 7), Lens(20, 20, 16, 2.5f), ctx.C("shot.bravika"), edge, 1.5f);
        s.Put(Cell::SideShot, 0, c);
    }
    for (int m = 0; m < 3; ++m) {
        Canvas c = s.Blank(Cell::ReleaseDarts, m);
        // The dart lens is centred at (10, 30) and shortens by 6 per frame: 52, 46, 40.
        GlowShape(c, Lens(10, 30, 52 - m * 6.0f, 6), ctx.C("shot.peldrin"), 2.0f, 1.5f);
        s.Put(Cell::ReleaseDarts, m, c);
    }
    // Point items: eight little tokens, coins and flowers in the item colours.
    for (int v = 0; v < 8; ++v) {
        Canvas c = s.Blank(Cell::PointItems, v);
        // v % 4 picks the colour, so the coins (v 0 to 3) and the flowers (v 4 to 7) use the four
        // item colours in the same order.
        Rgba col = ctx.C(Key("item", v % 4));
        Mask m;
        if (v < 4) {
            // A coin of radius 7.5 with a square hole 3.6 wide cut out of its middle, since 8.2 +
            // 1.8 = 10.
            m = Disc(20, 20, 10, 10, 7.5f);
            Mask hole = FillPath([&] { Path p; p.Rect(8.2f, 8.2f, 3.6f, 3.6f); return p; }(), 20, 20);
            m.Subtract(hole);
        } else {
            Path flower;
            // Five lenses centred 3.8 px above (10, 10), each turned 72° further about that point,
            // form the petals.
            for (int k = 0; k < 5; ++k) flower.Append(Turned(Lens(10, 6.2f, 7.2f, 5), 10, 10, k * 2 * kPi / 5));
            m = FillPath(flower, 20, 20);
        }
        c.Paint(Grow(m, 1.0f), edge);
        // The radial gradient is centred up and to the left at (8, 8), which puts a highlight on
        // that side.
        c.Paint(m, gfx::RadialGradient(8, 8, 9, {{0, gfx::Lighten(col, 0.7f)}, {1, col}}));
        // Only the flowers get a centre dot of radius 2.
        if (v >= 4) c.Fill([] { Path p; p.Circle(10, 10, 2); return p; }(), ctx.C("text.lit.top"));
        s.Put(Cell::PointItems, v, c);
    }
    for (int j = 0; j < 2; ++j) {
        Canvas c = s.Blank(Cell::LaunchFlash, j);
        // Frame 0 has a glow of radius 8 and a thin white four-pointed star reaching 17 px, with
        // coreShrink 0 so no extra core. Frame 1 is only a wider glow of radius 11.
        AddGlow(c, 20, 20, j == 0 ? 8 : 11, white, 1.0f);
        if (j == 0) {
            Path st;
            st.Star(20, 20, 4, 17, 2.5f, 0);
            GlowShape(c, st, gfx::WithAlpha(white, 0.8f), 1.5f, 0);
        }
        FadeRound(c, 4);  // stretched to 58 x 58 around the launch
        s.Put(Cell::LaunchFlash, j, c);
    }
    {
        Canvas c = s.Blank(Cell::WarningMark);
        // A ring of radius 15 and width 3.5 around an exclamation mark: a bar from y 8 to 24 and a
        // dot of radius 3 at y 29. Each part is edged 1.2 px before its fill.
        Mask ring = Ring(40, 40, 20, 20, 15, 3.5f);
        c.Paint(Grow(ring, 1.2f), edge);
        c.Paint(ring, ctx.C("warning"));
        Path bang;
        bang.RoundRect(17.5f, 8, 5, 16, 2.5f);
        bang.Circle(20, 29, 3);
        Mask b = FillPath(bang, 40, 40);
        c.Paint(Grow(b, 1.2f), edge);
        c.Paint(b, ctx.C("warning"));
        s.Put(Cell::WarningMark, 0, c);
    }
    for (int k = 0; k < 2; ++k)
        for (int m = 0; m < 4; ++m) {
            Canvas c = s.Blank(Cell::Hearts, 4 * k + m);
            // The beat goes 1, 1.08, 1, 0.92, so the heart's scale goes 1.15, 1.24, 1.15, 1.06.
            // The core is a half-size heart 1 px higher.
            float beat = 1.0f + 0.08f * std::sin(m * kPi / 2);
            Path h = Heart(20, 20, 1.15f * beat);
            Path core = Heart(20, 19, 0.5f * beat);
            ShapeBullet(c, h, core, k == 0 ? ctx.C("heart.a") : ctx.C("heart.b"), edge, 2.0f);
            s.Put(Cell::Hearts, 4 * k + m, c);
        }
    // Hit sparks: four frames of a small burst in ten colours.
    for (int v = 0; v < 10; ++v)
        for (int j = 0; j < 4; ++j) {
            Canvas c = s.Blank(Cell::HitSparks, 4 * v + j);
            // Cells are numbered 4v + j, with t = j / 3. Each colour passes its own seed, 100 + v,
            // to set its rays.
            Burst(c, 20, 20, j / 3.0f, ctx.C(Key("spark", v)), 5, 100 + v);
            FadeRound(c, 4);
            s.Put(Cell::HitSparks, 4 * v + j, c);
        }
    {
        Canvas c = s.Blank(Cell::GrazeStreak);
        // A tall vertical streak 1.6 × 10, plus a shorter, wider blob 4 px lower.
        AddGlowEllipse(c, 15, 15, 1.6f, 10, 0, white, 1.0f);
        AddGlowEllipse(c, 15, 19, 2.2f, 4, 0, white, 0.8f);
        FadeEdges(c, 3);
        s.Put(Cell::GrazeStreak, 0, c);
        Canvas r = s.Blank(Cell::GrazeRound);
        AddGlow(r, 15, 15, 4, white, 1.0f);
        r.Paint(Blur(Ring(30, 30, 15, 15, 8, 1.5f), 0.8f), gfx::WithAlpha(white, 0.6f), Blend::Add);
        s.Put(Cell::GrazeRound, 0, r);
    }
    // Polarity rings: a thin rim with rune marks (outer) or dashes (inner).
    for (int i = 0; i < 4; ++i) {
        Canvas c = s.Blank(Cell::PolarityRings, i);
        // i 0 and 1 use polarity A, i 2 and 3 polarity B. Even i gives the outer ring of radius
        // 36, odd i the inner ring of radius 27, all on the 80 × 80 cell.
        Rgba col = gfx::Lighten(i < 2 ? polA : polB, 0.45f);
        bool outer = i % 2 == 0;
        float r = outer ? 36 : 27;
        c.Paint(Blur(Ring(80, 80, 40, 40, r, 1.6f), 0.6f), col, Blend::Add);
        Path marks;
        int n = outer ? 12 : 8;
        for (int k = 0; k < n; ++k) {
            float a = k * 2 * kPi / n;
            // The outer ring has 12 diamond runes placed 5 px inside its rim. The inner ring has 8
            // dashes placed 4 px outside its rim, each turned by its angle so it points out from
            // the centre, with angle 0 at the top.
            float mr = outer ? r - 5 : r + 4;
            float cx = 40 + std::sin(a) * mr, cy = 40 - std::cos(a) * mr;
            Path rune;
            if (outer) {
                rune.Polygon({cx, cy - 3, cx + 2, cy, cx, cy + 3, cx - 2, cy});
            } else {
                rune.RoundRect(cx - 1, cy - 3, 2, 6, 1);
                rune = Turned(rune, cx, cy, a);
            }
            marks.Append(rune);
        }
        c.Paint(FillPath(marks, 80, 80), gfx::WithAlpha(col, 0.9f), Blend::Add);
        s.Put(Cell::PolarityRings, i, c);
    }
    for (int k = 0; k < 2; ++k) {
        Canvas c = s.Blank(Cell::HitMarker, k);
        // A white disc of radius 6 with an edge, holding a polarity disc of radius 3.8, so a white
        // band 2.2 px wide shows around the colour.
        Mask outer = Disc(25, 25, 12.5f, 12.5f, 6);
        Mask inner = Disc(25, 25, 12.5f, 12.5f, 3.8f);
        c.Paint(Grow(outer, 1.0f), edge);
        c.Paint(outer, white);
        c.Paint(inner, k == 0 ? polA : polB);
        s.Put(Cell::HitMarker, k, c);
    }
    // Everything is placed from the cell's centre, 0.5 px lower. The heart's scale is size / 26,
    // so size 22 gives about 0.85 and a heart about 18.6 px wide. The star's radii are 0.47 and
    // 0.22 of size.
    auto icon = [&](Cell cell, bool life, float size) {
        Canvas c = s.Blank(cell);
        float cx = c.w * 0.5f, cy = c.h * 0.5f;
        Mask m;
        Rgba col = ctx.C(life ? "icon.life" : "icon.bomb");
        if (life) {
            m = FillPath(Heart(cx, cy + 0.5f, size / 26), c.w, c.h);
        } else {
            Path st;
            st.Star(cx, cy + 0.5f, 5, size * 0.47f, size * 0.22f, 0);
            m = FillPath(st, c.w, c.h);
        }
        c.Paint(Grow(m, 1.2f), edge);
        // The vertical gradient spans the whole cell height, from light at the top to the base
        // colour.
        c.Paint(m, gfx::LinearGradient(0, 0, 0, static_cast<float>(c.h), {{0, gfx::Lighten(col, 0.6f)}, {1, col}}));
        s.Put(cell, 0, c);
    };
    icon(Cell::LifeIcon, true, 22);
    icon(Cell::BombIcon, false, 22);
    icon(Cell::LifeIconSmall, true, 17);
    icon(Cell::BombIconSmall, false, 17);
    // Gauge: a trough with a frame; the fills sit inside the same frame.
    {
        Canvas plate = s.Blank(Cell::GaugePlate);
        Path outer;
        // The outer rectangle is 298 × 98 at (1, 1) and the inner one 286 × 86 at (7, 7). The
        // frame is the 6 px band between them; the trough fills the inner rectangle and a 1 px
        // line traces its edge.
        outer.RoundRect(1, 1, 298, 98, 8);
        Path inner;
        inner.RoundRect(7, 7, 286, 86, 5);
        Mask frame = FillPath(outer, 300, 100);
        frame.Subtract(FillPath(inner, 300, 100));
        plate.Paint(FillPath(inner, 300, 100), ctx.C("gauge.trough"));
        plate.Paint(frame, gfx::LinearGradient(0, 0, 0, 100, {{0, ctx.C("gauge.frame.light")}, {1, ctx.C("gauge.frame")}}));
        plate.Paint(StrokePath(inner, 300, 100, 1.0f), ctx.C("text.edge"));
        s.Put(Cell::GaugePlate, 0, plate);
        for (int k = 0; k < 2; ++k) {
            // The fills use the same inner rectangle, so they sit exactly inside the plate's
            // frame.
            Cell cell = k == 0 ? Cell::GaugeFill : Cell::ReleaseFill;
            Canvas f = s.Blank(cell);
            Rgba a = ctx.C(k == 0 ? "gauge.fill.left" : "release.fill.left");
            Rgba b = ctx.C(k == 0 ? "gauge.fill.right" : "release.fill.right");
            Mask m = FillPath(inner, 300, 100);
            f.Paint(m, [&](float x, float y) {
                // The colour runs left to right over x / 300. The sheen is a Gaussian around y 22:
                // it lightens by 0.5 there and by about 0.18 at y 8 and y 36.
                Rgba col = gfx::Mix(a, b, x / 300);
                float sheen = std::exp(-std::pow((y - 22) / 14, 2.0f)) * 0.5f;
                return gfx::Lighten(col, sheen);
            });
            s.Put(cell, 0, f);
        }
    }
    {
        Canvas c = s.Blank(Cell::RibbonMark);
        Path ribbon;
        // Two bow loops run from the knot at (30, 22) out to x 10 and x 50. Then two tails hang
        // from the knot to (16, 52) and (44, 52), each closed back along a second curve from (22,
        // 50) or (38, 50).
        ribbon.MoveTo(30, 22);
        ribbon.CubicTo(20, 8, 8, 12, 10, 24);
        ribbon.CubicTo(12, 32, 24, 28, 30, 22);
        ribbon.CubicTo(36, 28, 48, 32, 50, 24);
        ribbon.CubicTo(52, 12, 40, 8, 30, 22);
        ribbon.Close();
        ribbon.MoveTo(29, 24);
        ribbon.CubicTo(26, 36, 20, 44, 16, 52);
        ribbon.LineTo(22, 50);
        ribbon.CubicTo(26, 42, 29, 34, 31, 26);
        ribbon.Close();
        ribbon.MoveTo(31, 24);
        ribbon.CubicTo(34, 34, 38, 44, 44, 52);
        ribbon.LineTo(38, 50);
        ribbon.CubicTo(34, 42, 31, 34, 29, 26);
        ribbon.Close();
        Mask m = FillPath(ribbon, 60, 60);
        c.Paint(Grow(m, 1.2f), edge);
        // The vertical gradient runs from y 8 to 52, from a lightened character colour to the
        // plain one.
        c.Paint(m, gfx::LinearGradient(0, 8, 0, 52, {{0, gfx::Lighten(ctx.C("char.bravika"), 0.4f)}, {1, ctx.C("char.bravika")}}));
        s.Put(Cell::RibbonMark, 0, c);
    }
}

}  // namespace art
