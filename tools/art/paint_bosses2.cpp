// The stage-2 bosses: Tindrel, the spider girl under her leaf crown who hangs
// from a thread (the mid-boss), and Sprelle, the antlered singer of the night
// birds (the boss), in every pose their fights draw. Each frame is the cast's
// figure with what the pose adds: for Tindrel the silk she hangs by, a web
// glinting behind her and the strands she throws; for Sprelle her song (notes
// drifting off), the light of the birds she calls at her casting hand, and the
// wind of her flight.
//
// Placement as for stage 1's bosses: the figure's axis on the cell's centre line,
// so the plain frame drawn at (x - 49, y - 49) and the mirrored one at
// (x - 50, y - 50) stand in the same place. The game draws Tindrel's thread
// itself, two lines from the top of the field down to her place at x + 8 and
// x + 9, that is columns 57 and 58 of her cell down to row 49; the silk painted
// in her frames runs down that line to her hands, so the two meet.
#include <cmath>

#include "tools/art/boss_frames.h"
#include "tools/art/draw.h"
#include "tools/art/figure.h"
#include "tools/art/painters.h"

namespace art {

namespace {

const Rgba kWhite{1, 1, 1, 1};

// Where the game's thread runs through Tindrel's cell.
constexpr float kThreadX = 57.5f;
constexpr float kThreadEndY = 49;

// A thin line of light from (x0, y0) to (x1, y1): a soft glow and a bright core.
void Strand(Canvas& c, float x0, float y0, float x1, float y1, float width, Rgba col, float alpha) {
    Path p;
    p.MoveTo(x0, y0);
    p.LineTo(x1, y1);
    p.EndOpen();
    Mask m = StrokePath(p, c.w, c.h, width);
    c.Paint(Blur(m, 1.2f), gfx::WithAlpha(col, 0.5f * alpha));
    c.Paint(m, gfx::WithAlpha(gfx::Lighten(col, 0.5f), alpha));
}

// A spider's web seen face on: spokes and a spiral of threads, faint, fading
// toward its rim.
void Web(Canvas& c, float x, float y, float r, float turn, Rgba col) {
    Path lines;
    constexpr int kSpokes = 9;
    for (int k = 0; k < kSpokes; ++k) {
        float a = turn + k * 2 * kPi / kSpokes;
        lines.MoveTo(x, y);
        lines.LineTo(x + std::sin(a) * r, y - std::cos(a) * r);
        lines.EndOpen();
    }
    // The spiral: a polygon from spoke to spoke, a little further out each time.
    for (int k = 0; k <= kSpokes * 4; ++k) {
        float a = turn + k * 2 * kPi / kSpokes;
        float rr = r * (0.16f + 0.8f * k / (kSpokes * 4.0f));
        float px = x + std::sin(a) * rr, py = y - std::cos(a) * rr;
        if (k == 0) lines.MoveTo(px, py);
        else lines.LineTo(px, py);
    }
    lines.EndOpen();
    Mask m = StrokePath(lines, c.w, c.h, 0.7f);
    m.Modulate([&](float px, float py) {
        float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y)) / r;
        return gfx::Clamp01(1.2f - d);
    });
    c.Paint(Blur(m, 1.0f), gfx::WithAlpha(col, 0.35f));
    c.Paint(m, gfx::WithAlpha(gfx::Lighten(col, 0.6f), 0.75f));
}

// An eighth note: an oval head, a stem and a flag, with a glow in the song's colour.
void Note(Canvas& c, float x, float y, float size, float tilt, Rgba col) {
    Path head, stem;
    head.Ellipse(x, y, size * 0.42f, size * 0.3f);
    Path turnedHead = Turned(head, x, y, -0.4f + tilt);
    float sx = x + size * 0.36f, top = y - size * 1.25f;
    stem.MoveTo(sx, y - size * 0.1f);
    stem.LineTo(sx, top);
    stem.LineTo(sx + size * 0.45f, top + size * 0.45f);
    stem.EndOpen();
    Mask m = FillPath(turnedHead, c.w, c.h);
    m.Union(StrokePath(stem, c.w, c.h, std::max(0.8f, size * 0.14f)));
    c.Paint(Blur(Grow(m, 0.8f), 1.4f), gfx::WithAlpha(col, 0.8f));
    c.Paint(m, gfx::WithAlpha(gfx::Lighten(col, 0.75f), 0.95f));
}

// A small bird of light (wings spread), as her spells send them out.
void LightBird(Canvas& c, float x, float y, float span, float beat, Rgba col) {
    Path body;
    float lift = span * (0.15f + 0.25f * beat);
    body.MoveTo(x - span, y - lift);
    body.LineTo(x - span * 0.3f, y - span * 0.08f);
    body.LineTo(x, y - span * 0.2f);
    body.LineTo(x + span * 0.3f, y - span * 0.08f);
    body.LineTo(x + span, y - lift);
    body.LineTo(x + span * 0.25f, y + span * 0.12f);
    body.LineTo(x, y + span * 0.45f);
    body.LineTo(x - span * 0.25f, y + span * 0.12f);
    body.Close();
    Mask m = FillPath(body, c.w, c.h);
    AddGlow(c, x, y, span * 1.6f, gfx::WithAlpha(col, 0.6f));
    c.Paint(Blur(m, 0.6f), gfx::WithAlpha(gfx::Lighten(col, 0.7f), 0.95f));
}

}  // namespace

// ---- img\b_tindrel.png ------------------------------------------------------------------------

void PaintBossTindrel(const Context& ctx, Sheet& s) {
    Look look = LookOf(ctx, "tindrel");
    const Rgba aura = ctx.C("boss.tindrel.aura");
    const Rgba silk = ctx.C("boss.tindrel.silk");
    CellRectT r = CellRect(Cell::Tindrel);
    const float cx = r.w / 2.0f, chestY = 58;
    auto paint = [&](int f, float k) {
        // Frames: 0 hanging still, 1 and 2 swinging to either side on her thread
        // (the idle cycle is 0, 1, 0, 2), 3 and 4 coming down the thread hand over
        // hand (alternating), 5 climbing away up it.
        Pose p;
        p.face = 0.1f;
        float sway = f == 1 ? 1.0f : f == 2 ? -1.0f : 0.0f;
        p.lean = 0.07f * sway;
        p.flow = -0.3f * sway;
        p.wing = f / 6.0f;   // her legs stir from frame to frame
        // Both hands up on the thread above her head.
        p.leftArm = p.rightArm = 2.75f;
        p.leftElbow = p.rightElbow = 0.35f;
        if (f == 3 || f == 4) {
            // Hand over hand: one arm high, the other lower on the silk.
            p.leftArm = f == 3 ? 2.95f : 2.45f;
            p.rightArm = f == 3 ? 2.45f : 2.95f;
            p.leftElbow = f == 3 ? 0.1f : 0.6f;
            p.rightElbow = f == 3 ? 0.6f : 0.1f;
            p.flow = f == 3 ? 0.2f : -0.2f;
            p.face = 0.3f;
            p.wing = f == 3 ? 0.2f : 0.7f;
        }
        if (f == 5) {
            p.leftArm = p.rightArm = 3.0f;
            p.leftElbow = p.rightElbow = 0.05f;
            p.eyesClosed = true;
            p.bob = -2;
            p.wing = 0.9f;
        }
        FrameArt a(r.w, r.h, cx, chestY, 82, k, p, false);
        // A web glinting behind her while she hangs at ease.
        if (f <= 2) Web(a.back, a.X(0), a.Y(-4), 44 * k, 0.2f * sway + 0.15f, silk);
        DrawFigure(a.figure, look, p, a.cx, a.Feet(), a.height, true, a.mirror);
        // The silk: from near the top of the cell (the game's thread carries it on
        // above) down the thread's line to her grip, then from the grip to each hand.
        float lx, ly, rx, ry;
        a.Hand(false, lx, ly);
        a.Hand(true, rx, ry);
        const float gripY = std::min(std::min(ly, ry), kThreadEndY) - 2;
        Strand(a.front, kThreadX, 4, kThreadX, gripY, 0.9f, silk, 0.9f);
        Strand(a.front, kThreadX, gripY, lx, ly, 0.7f, silk, 0.8f);
        Strand(a.front, kThreadX, gripY, rx, ry, 0.7f, silk, 0.8f);
        // Coming down: a loose strand trailing below her; leaving: silk spun out
        // beneath her as she climbs.
        if (f == 3 || f == 4) {
            float x0 = a.X(f == 3 ? -10.0f : 10.0f);
            Strand(a.back, x0, a.Y(20), x0 + (f == 3 ? -6 : 6) * k, a.Y(44), 0.6f, silk, 0.6f);
        }
        if (f == 5)
            for (int i = -1; i <= 1; ++i) Strand(a.back, a.X(0), a.Y(24), a.X(14.0f * i), a.Y(46), 0.6f, silk, 0.55f);
        return a;
    };
    PaintFrames(s, Cell::Tindrel, 6, cx, chestY, paint, aura, 2.6f);
}

// ---- img\b_sprelle.png ------------------------------------------------------------------------

void PaintBossSprelle(const Context& ctx, Sheet& s) {
    Look look = LookOf(ctx, "sprelle");
    const Rgba aura = ctx.C("aura.sprelle");
    const Rgba song = ctx.C("boss.sprelle.song");
    const Rgba bird = ctx.C("boss.sprelle.bird");
    CellRectT r = CellRect(Cell::Sprelle);
    const float cx = r.w / 2.0f, chestY = 58;
    auto paint = [&](int f, float k) {
        // Rows: 0 standing, 1 standing or drifting, 2 moving (the art faces left),
        // 3 casting (faces left), 4 the spell pose (singing); three frames a row
        // that loop.
        int row = f / 3, anim = f % 3;
        float swing = std::sin(anim * 2 * kPi / 3);
        Pose p;
        p.bob = swing * 1.2f;
        p.flow = 0.15f * swing;
        p.face = 0.1f;
        p.leftArm = p.rightArm = 0.35f;
        switch (row) {
        case 1:  // drifting: sleeves lifted, the dress swaying
            p.leftArm = p.rightArm = 0.7f + 0.08f * swing;
            p.leftElbow = p.rightElbow = 0.5f;
            p.flow = 0.35f * std::sin(anim * 2 * kPi / 3 + 1);
            p.bob = swing * 2.2f;
            break;
        case 2:  // moving: leaning into the flight, hair and dress streaming behind
            p.lean = -0.18f;
            p.flow = 0.9f + 0.12f * swing;
            p.face = -0.65f;
            p.leftArm = 0.5f;
            p.leftElbow = -1.0f;
            p.rightArm = 0.8f;
            p.rightElbow = -0.1f;
            break;
        case 3:  // casting: the leading hand raised forward, calling her birds
            p.face = -0.5f;
            p.leftArm = 1.65f + 0.12f * anim;
            p.leftElbow = -0.1f;
            p.rightArm = 0.5f;
            p.rightElbow = 0.8f;
            p.flow = -0.25f - 0.08f * swing;
            p.mouthOpen = anim != 1;
            break;
        case 4:  // the spell pose: arms wide, eyes closed, singing
            p.leftArm = p.rightArm = 1.9f + 0.1f * anim;
            p.leftElbow = p.rightElbow = 0.1f;
            p.flow = -0.3f - 0.1f * swing;
            p.mouthOpen = true;
            p.eyesClosed = true;
            break;
        default: break;
        }
        FrameArt a(r.w, r.h, cx, chestY, 100, k, p, false);
        if (row == 2)
            for (int i = 0; i < 4; ++i) {
                // The wind of her flight, trailing behind (the art moves to the left).
                float y = a.Y(-22 + 15.0f * i + 4 * std::sin(anim * 2 * kPi / 3 + i * 1.1f));
                float x0 = a.X(8 + 5.0f * (i % 2)), x1 = a.X(42 - 4.0f * ((i + anim) % 3));
                Path streak;
                streak.MoveTo(x0, y);
                streak.LineTo(x1, y);
                streak.EndOpen();
                Mask m = StrokePath(streak, r.w, r.h, 1.5f * k);
                m.Modulate([&](float x, float) { return gfx::Clamp01(1 - (x - x0) / (x1 - x0)); });
                a.back.Paint(Blur(m, 0.8f), gfx::WithAlpha(gfx::Lighten(aura, 0.3f), 0.85f));
                a.back.Paint(m, gfx::WithAlpha(kWhite, 0.45f));
            }
        DrawFigure(a.figure, look, p, a.cx, a.Feet(), a.height, true, a.mirror);
        float hx, hy;
        if (row == 3) {
            // A bird of light taking shape at the raised hand.
            a.Hand(false, hx, hy);
            LightBird(a.front, hx - 3 * k, hy - 2 * k, (4.5f + 1.0f * anim) * k, anim / 2.0f, bird);
        }
        if (row == 4) {
            // Her song: notes rising to either side, and light at both hands.
            for (int side = 0; side < 2; ++side) {
                a.Hand(side == 1, hx, hy);
                MagicOrb(a.front, hx, hy, 2.8f * k, bird, anim * kPi / 6 + side);
            }
            for (int i = 0; i < 3; ++i) {
                float t = anim / 3.0f + i / 3.0f;
                float side = i % 2 ? 1.0f : -1.0f;
                Note(a.front, a.X(side * (14 + 16 * t)), a.Y(-18 - 22 * t), (5.5f - 1.5f * t) * k, 0.3f * side, song);
            }
        }
        if (row <= 1) {
            // A note or two drifting about her as she hums.
            float t = anim / 3.0f;
            Note(a.back, a.X(-26 + 4 * t), a.Y(-6 - 14 * t), 4.0f * k, -0.2f, song);
            if (row == 1) Note(a.back, a.X(24 - 3 * t), a.Y(4 - 12 * t), 3.5f * k, 0.25f, song);
        }
        return a;
    };
    PaintFrames(s, Cell::Sprelle, 15, cx, chestY, paint, aura, 3.0f);
}

}  // namespace art
