// The stage-1 bosses: Orbelk, the forest's guardian under her straw hat (the
// mid-boss), and the witch Vessane (the boss), in every pose their fights draw.
// Each frame is the cast's figure, so the sprite agrees with the portraits and
// the story pictures, with what the pose adds: a soft aura in the character's
// colour, magic at the hands, a turning sigil behind the spell pose, wind
// streaks behind a dash, leaves around the guardian.
//
// Placement. The game draws a boss frame with its top-left corner a fixed
// distance up-left of the boss's place (29 px in Orbelk's 80 px cells, 49 px in
// Vessane's 120 px cells, and 50 px when it draws Vessane mirrored). Both are
// painted with the figure's axis on the cell's centre line, so a mirrored frame
// stands where the plain one does (one pixel apart) and a pose never jumps when
// the game switches between them; every boss then stands 10 to 11 px right of
// and below its place, the same for both.
#include <cmath>
#include <functional>
#include <vector>

#include "tools/art/boss_frames.h"
#include "tools/art/draw.h"
#include "tools/art/figure.h"
#include "tools/art/painters.h"

namespace art {

namespace {

const Rgba kWhite{1, 1, 1, 1};

// A round sigil: two rings, a six-pointed star and twelve rune marks, drawn as
// light lines with a glow; turned by `turn`, squashed to `tilt` of its height
// (a circle seen a little from below).
void Sigil(Canvas& c, float x, float y, float r, float turn, float tilt, Rgba line, Rgba glow) {
    Path p;
    auto ring = [&](float rr, float w) {
        Path o, i;
        o.Ellipse(x, y, rr + w / 2, (rr + w / 2) * tilt);
        i.Ellipse(x, y, rr - w / 2, (rr - w / 2) * tilt);
        Mask m = FillPath(o, c.w, c.h);
        m.Subtract(FillPath(i, c.w, c.h));
        return m;
    };
    Mask m = ring(r, 1.3f);
    m.Union(ring(r * 0.8f, 0.9f));
    // The star: two triangles as lines.
    Path star;
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k <= 3; ++k) {
            float a = turn + t * kPi / 3 + k * 2 * kPi / 3;
            float px = x + std::sin(a) * r * 0.8f, py = y - std::cos(a) * r * 0.8f * tilt;
            if (k == 0) star.MoveTo(px, py);
            else star.LineTo(px, py);
        }
        star.EndOpen();
    }
    m.Union(StrokePath(star, c.w, c.h, 0.9f));
    // Rune marks between the rings.
    Path runes;
    for (int k = 0; k < 12; ++k) {
        float a = -turn + k * kPi / 6;
        float s = std::sin(a), co = std::cos(a);
        float rr = r * 0.9f;
        if (k % 2) {
            runes.Circle(x + s * rr, y - co * rr * tilt, 0.9f);
        } else {
            runes.MoveTo(x + s * (rr - 2), y - co * (rr - 2) * tilt);
            runes.LineTo(x + s * (rr + 2), y - co * (rr + 2) * tilt);
            runes.EndOpen();
        }
    }
    m.Union(StrokePath(runes, c.w, c.h, 0.8f));
    c.Paint(Blur(m, 2.0f), gfx::WithAlpha(glow, 0.7f));
    c.Paint(m, line);
}

// Vessane's own marks over the figure: a gold crescent on her hat's band and a
// violet gem at her collar, each with a spark of light.
void WitchCharms(const FrameArt& a, Canvas& c, Rgba gold, Rgba gem, Rgba edge) {
    float x, y;
    a.At(6.0f, 1.8f, x, y);
    float r = a.Units(2.6f);
    float off = a.mirror ? -0.45f * r : 0.45f * r;
    Path outer, inner;
    outer.Circle(x, y, r);
    inner.Circle(x + off, y - 0.2f * r, r * 0.85f);
    Mask moon = FillPath(outer, c.w, c.h);
    moon.Subtract(FillPath(inner, c.w, c.h));
    c.Paint(Grow(moon, 0.6f), gfx::WithAlpha(edge, 0.8f));
    c.Paint(moon, [&](float, float py) { return gfx::Mix(gfx::Lighten(gold, 0.4f), gold, gfx::Clamp01((py - y + r) / (2 * r))); });
    a.At(0, 34.5f, x, y);
    float g = a.Units(1.7f);
    Path rim, stone;
    rim.Circle(x, y, g * 1.35f);
    stone.Circle(x, y, g);
    c.Fill(rim, gold);
    c.Paint(FillPath(stone, c.w, c.h), gfx::RadialGradient(x - g * 0.3f, y - g * 0.4f, g * 1.4f,
                                                           {{0, gfx::Lighten(gem, 0.6f)}, {0.5f, gem}, {1, gfx::Darken(gem, 0.4f)}}));
    AddGlow(c, x - g * 0.35f, y - g * 0.4f, g * 0.35f, kWhite);
}

// A leaf (pointing along `angle`), shaded across its midrib, with an outline.
void Leaf(Canvas& c, float x, float y, float len, float angle, Rgba col, Rgba edge) {
    Path leaf = Turned(Lens(x, y, len, len * 0.45f), x, y, angle);
    Mask m = FillPath(leaf, c.w, c.h);
    c.Paint(Grow(m, 0.7f), edge);
    float nx = std::cos(angle), ny = std::sin(angle);  // across the leaf
    c.Paint(m, [&](float px, float py) {
        float side = (px - x) * nx + (py - y) * ny;
        return side < 0 ? gfx::Lighten(col, 0.25f) : gfx::Darken(col, 0.15f);
    });
    Path rib;
    rib.MoveTo(x, y - len * 0.45f);
    rib.LineTo(x, y + len * 0.45f);
    rib.EndOpen();
    c.Stroke(Turned(rib, x, y, angle), 0.5f, gfx::Darken(col, 0.35f));
}

}  // namespace

// The finished frame: a soft aura of the figure's own shape in the boss's colour
// under everything (faded before the cell's edges), then the layers.
Canvas Finish(const FrameArt& a, Rgba aura, float auraRadius) {
    Canvas out(a.figure.w, a.figure.h);
    Mask halo = Blur(Grow(a.figure.Alpha(), 1.0f), auraRadius);
    halo.Multiply(0.8f);
    out.Paint(halo, gfx::WithAlpha(aura, 0.75f));
    FadeEdges(out, 2.5f * auraRadius);
    out.Draw(a.back, 0, 0);
    out.Draw(a.figure, 0, 0);
    out.Draw(a.front, 0, 0);
    return out;
}

// A glowing ball of magic: a coloured halo, a bright core and a few sparks.
void MagicOrb(Canvas& c, float x, float y, float r, Rgba col, float turn) {
    AddGlow(c, x, y, r * 1.9f, gfx::WithAlpha(col, 0.55f));
    AddGlow(c, x, y, r * 0.9f, gfx::WithAlpha(gfx::Lighten(col, 0.5f), 0.9f));
    Path core;
    core.Circle(x, y, r * 0.42f);
    c.Fill(core, gfx::WithAlpha(kWhite, 0.95f));
    Path sparks;
    sparks.Star(x, y, 4, r * 1.7f, r * 0.22f, turn);
    c.Paint(Blur(FillPath(sparks, c.w, c.h), 0.6f), gfx::WithAlpha(gfx::Lighten(col, 0.7f), 0.85f));
}

// Paints every frame of a boss at one scale, the largest that keeps all of them
// clear of their cell's edges, and puts them in the cell's rectangles.
void PaintFrames(Sheet& s, Cell cell, int frames, float cx, float chestY,
                 const std::function<FrameArt(int frame, float k)>& paint, Rgba aura, float auraRadius) {
    float k = FitScale(frames, cx, chestY, [&](int f, float scale) { return paint(f, scale).Flat(); });
    for (int f = 0; f < frames; ++f) s.Put(cell, f, Finish(paint(f, k), aura, auraRadius));
}


// ---- img\b_vessane.png ------------------------------------------------------------------------

void PaintBossVessane(const Context& ctx, Sheet& s) {
    Look look = LookOf(ctx, "vessane");
    const Rgba aura = ctx.C("aura.vessane");
    const Rgba sigil = ctx.C("boss.vessane.sigil");
    const Rgba magic = ctx.C("boss.vessane.magic");
    CellRectT r = CellRect(Cell::Vessane);
    const float cx = r.w / 2.0f, chestY = 57;
    auto paint = [&](int f, float k) {
        int row = f / 3, anim = f % 3;
        float swing = std::sin(anim * 2 * kPi / 3);  // the three frames of a row loop
        Pose p;
        p.bob = swing * 1.2f;
        p.flow = 0.15f * swing;
        p.face = 0.1f;
        p.leftArm = p.rightArm = 0.35f;
        switch (row) {
        case 1:  // standing attack: the right hand thrust out, casting
            p.rightArm = 1.5f + 0.08f * anim;
            p.rightElbow = 0.05f;
            p.leftArm = 0.55f;
            p.leftElbow = 0.9f;
            p.face = 0.45f;
            p.flow = -0.2f - 0.05f * swing;
            break;
        case 2:  // moving sideways: the art faces left, hair and cape stream behind
            p.lean = -0.2f;
            p.flow = 1.0f + 0.15f * swing;
            p.face = -0.7f;
            p.leftArm = 0.45f;  // the leading hand held in front, the other trailing
            p.leftElbow = -1.1f;
            p.rightArm = 0.75f;
            p.rightElbow = -0.1f;
            break;
        case 3:  // spell pose and dash: arms raised, the art faces right
            p.leftArm = p.rightArm = 2.25f + 0.05f * swing;
            p.leftElbow = p.rightElbow = -0.25f;
            p.flow = -0.45f - 0.1f * swing;
            p.face = 0.4f;
            p.eyesClosed = anim == 1;
            break;
        default: break;
        }
        FrameArt a(r.w, r.h, cx, chestY, 104, k, p, false);
        if (row == 3) Sigil(a.back, a.X(-1), a.Y(-12), 33 * k, anim * kPi / 9, 0.93f, sigil, magic);
        if (row == 2)
            for (int i = 0; i < 5; ++i) {
                // Wind streaks trailing behind (the art moves to the left).
                float y = a.Y(-26 + 14.0f * i + 4 * std::sin(anim * 2 * kPi / 3 + i * 1.3f));
                float x0 = a.X(6 + 5.0f * (i % 2)), x1 = a.X(44 - 4.0f * ((i + anim) % 3));
                Path streak;
                streak.MoveTo(x0, y);
                streak.LineTo(x1, y);
                streak.EndOpen();
                Mask m = StrokePath(streak, r.w, r.h, 1.6f * k);
                m.Modulate([&](float x, float) { return gfx::Clamp01(1 - (x - x0) / (x1 - x0)); });
                a.back.Paint(Blur(m, 0.8f), gfx::WithAlpha(gfx::Lighten(aura, 0.4f), 0.9f));
                a.back.Paint(m, gfx::WithAlpha(kWhite, 0.5f));
            }
        DrawFigure(a.figure, look, p, a.cx, a.Feet(), a.height, true, a.mirror);
        WitchCharms(a, a.figure, look.trim, magic, look.edge);
        float hx, hy;
        if (row == 1) {
            a.Hand(true, hx, hy);
            MagicOrb(a.front, hx + 3 * k, hy, (4.5f + 1.2f * anim) * k, magic, anim * kPi / 6);
        }
        if (row == 3)
            for (int side = 0; side < 2; ++side) {
                a.Hand(side == 1, hx, hy);
                MagicOrb(a.front, hx, hy, 3.2f * k, magic, anim * kPi / 6 + side);
            }
        if (row == 0)
            for (int i = 0; i < 3; ++i) {
                // Motes of light drifting about her.
                float t = anim / 3.0f + i / 3.0f;
                float x = a.X(std::sin(t * 2 * kPi) * 24), y = a.Y(8 - 30 * t + 10);
                AddGlow(a.front, x, y, 1.8f * k, gfx::WithAlpha(gfx::Lighten(magic, 0.5f), 0.9f));
            }
        return a;
    };
    PaintFrames(s, Cell::Vessane, 12, cx, chestY, paint, aura, 3.0f);
}

// ---- img\b_orbelk.png -------------------------------------------------------------------------

void PaintBossOrbelk(const Context& ctx, Sheet& s) {
    Look look = LookOf(ctx, "orbelk");
    const Rgba aura = ctx.C("boss.orbelk.aura");
    const Rgba leaf = ctx.C("boss.orbelk.leaf");
    const Rgba edge = ctx.C("look.edge");
    CellRectT r = CellRect(Cell::Orbelk);
    const float cx = r.w / 2.0f, chestY = 36;
    auto paint = [&](int f, float k) {
        // Frames: 0 idle, 1 and 2 swaying to either side of it (the idle cycle
        // is 0, 1, 0, 2), 3 and 4 the entrance (alternating), 5 leaving.
        Pose p;
        p.face = 0.1f;
        p.leftArm = p.rightArm = 0.3f;
        p.leftElbow = p.rightElbow = 0.5f;
        float sway = f == 1 ? 1.0f : f == 2 ? -1.0f : 0.0f;
        p.lean = 0.05f * sway;
        p.flow = -0.25f * sway;
        p.bob = -std::fabs(sway) * 0.8f;
        if (f == 3 || f == 4) {
            // Coming down: one hand holds the hat, the other keeps her balance.
            p.leftArm = 2.6f;
            p.leftElbow = 0.82f;
            p.rightArm = f == 3 ? 1.1f : 1.7f;
            p.rightElbow = f == 3 ? 0.4f : -0.2f;
            p.flow = f == 3 ? 0.25f : -0.25f;
            p.face = 0.3f;
        }
        if (f == 5) {
            // Leaving upward: arms lifted, looking back down at the player.
            p.leftArm = p.rightArm = 2.5f;
            p.leftElbow = p.rightElbow = -0.3f;
            p.eyesClosed = true;
            p.bob = -2;
        }
        FrameArt a(r.w, r.h, cx, chestY, 76, k, p, false);
        // Leaves about her: circling slowly while she stands, trailing above her
        // as she comes down, scattering below her as she rises away.
        struct L {
            float x, y, a;
        };
        std::vector<L> leaves;
        if (f <= 2) {
            for (int i = 0; i < 3; ++i) {
                float t = i * 2 * kPi / 3 + 0.5f + 0.25f * sway;
                leaves.push_back({std::sin(t) * 30, 16 + std::cos(t) * 7 + sway * (i - 1), t * 1.7f});
            }
        } else if (f <= 4) {
            float up = f == 3 ? 0 : 5;
            leaves.push_back({-24, -22 - up, 0.6f});
            leaves.push_back({27, -12 + up, -0.9f});
            leaves.push_back({-28, 8 + up, 2.2f});
        } else {
            leaves.push_back({-20, 30, 0.4f});
            leaves.push_back({22, 24, -1.1f});
            leaves.push_back({2, 36, 1.9f});
        }
        for (size_t i = 0; i < leaves.size(); ++i) {
            const L& l = leaves[i];
            // Leaves behind her on the far side of the circle, in front on the near side.
            Canvas& layer = (f <= 2 && l.y < 16) ? a.back : a.front;
            Leaf(layer, a.X(l.x), a.Y(l.y), 9 * k, a.mirror ? -l.a : l.a, i % 2 ? leaf : gfx::Lighten(leaf, 0.2f),
                 edge);
        }
        DrawFigure(a.figure, look, p, a.cx, a.Feet(), a.height, true, a.mirror);
        return a;
    };
    PaintFrames(s, Cell::Orbelk, 6, cx, chestY, paint, aura, 2.2f);
}

}  // namespace art
