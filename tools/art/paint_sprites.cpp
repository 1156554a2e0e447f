// Sprites: the three ships, the companions and every enemy (the bosses:
// paint_bosses1.cpp and paint_bosses2.cpp).
#include <cmath>
#include <string>
#include <vector>

#include "tools/art/draw.h"
#include "tools/art/figure.h"
#include "tools/art/painters.h"

namespace art {

namespace {

// Paints the sprite cells for the three playable ships, their side companions and the common
// enemies into a Sheet, each exported Paint function filling one or more Cell groups by index.
// Most bodies are built from Paths filled into masks, collected in a Parts list and painted by
// Parts::Draw, which outlines their union and then shades each part in the order added; eyes,
// glints and stripes are drawn on top afterwards. Animation comes from per-frame values such as
// flicker, flap, beat and lift, and finished canvases are reused to derive more cells: Banked
// gives the ships' turning frames, Mirrored the companions' other side and GlowCopy the additive
// glow cell matching an enemy body. FadeEdges or FadeRound runs last, so any glow reaching a
// cell's border is faded.
const Rgba kWhite{1, 1, 1, 1};

// Parts of a sprite: the union is outlined, then each part is shaded with light
// from the upper left.
class Parts {
public:
    // Keeps a reference to the canvas, which must outlive this object; every mask is made at the
    // canvas's own size.
    explicit Parts(Canvas& c) : c_(c) {}
    // The path is rasterised now, at the canvas's size. Parts are painted in the order added, so
    // later parts lie over earlier ones; `light` sets how strongly the gradient brightens and
    // darkens the colour.
    void Add(const Path& p, Rgba col, float light = 0.3f) {
        items_.push_back({FillPath(p, c_.w, c_.h), col, light});
    }
    // For shapes made with mask operations, such as a ring with a cut, which a single filled path
    // cannot give.
    void AddMask(const Mask& m, Rgba col, float light = 0.3f) { items_.push_back({m, col, light}); }
    // With `shaded` every part also gets its shadow side (lower right), a lit
    // edge (upper left), a fine line of its own darker colour round it and the
    // shadow it casts on the parts under it: the playable ships, painted to go
    // with their pilots' pictures.
    void Draw(Rgba edge, float edgeWidth, bool shaded = false) {
        // Only parts added before this call are painted; later Add calls are not drawn.
        Mask all(c_.w, c_.h);
        for (const Item& i : items_) all.Union(i.m);
        // The outline is the union grown by edgeWidth, painted before the parts, so it shows only
        // as a band around the whole sprite and not between touching parts. A width of 0 skips it.
        if (edgeWidth > 0) c_.Paint(Grow(all, edgeWidth), edge);
        float diag = static_cast<float>(c_.w + c_.h);
        Mask under(c_.w, c_.h);   // what the parts so far cover
        for (const Item& i : items_) {
            Rgba col = i.col;
            float light = i.light;
            if (shaded) {
                // The part's mask, moved 0.8 px right and 1.2 px down and blurred, is clipped to
                // the parts painted before it, so the shadow falls only on them and never on empty
                // canvas.
                Mask cast = Blur(ShiftedMask(i.m, 0.8f, 1.2f), 0.9f);
                cast.Intersect(under);
                c_.Paint(cast, Rgba{0.1f, 0.05f, 0.16f, 0.35f});
            }
            c_.Paint(i.m, [&](float x, float y) {
                // Worked numbers on an 80x80 canvas (diag 160): at (0,0) t is 0 and the colour is
                // lightened by `light`; at (40,40) t is (20+40)/160*1.5 = 0.5625, a darkening of
                // only light*0.1; at (80,80) t reaches 1.125, a darkening of light*1.0.
                float t = (x * 0.5f + y) / diag * 1.5f;  // 0 top-left .. ~1 bottom-right
                return t < 0.5f ? gfx::Lighten(col, light * (0.5f - t) * 2) : gfx::Darken(col, light * (t - 0.5f) * 1.6f);
            });
            if (shaded) {
                // Glass (a part lit strongly already) keeps its clear look: only the lit edge.
                const bool glass = light >= 0.6f;
                if (!glass)
                    c_.Paint(EdgeBand(i.m, -1.4f, -2.0f, 0.6f), gfx::WithAlpha(gfx::Darken(col, 0.4f), 0.75f));
                Mask rim = EdgeBand(i.m, 0.7f, 0.9f, 0.5f);
                rim.Multiply(0.7f);
                c_.Paint(rim, gfx::Lighten(col, 0.55f));
                if (!glass) {
                    // The mask minus itself shrunk by 0.7 px leaves a thin line just inside the
                    // part's edge, coloured 30% of the way toward the outline colour.
                    Mask ring = i.m;
                    ring.Subtract(Shrink(i.m, 0.7f));
                    c_.Paint(ring, gfx::WithAlpha(gfx::Mix(gfx::Darken(col, 0.55f), edge, 0.3f), 0.8f));
                }
                // Added only after the part is painted, so a part never casts its shadow on
                // itself. Without `shaded`, `under` stays empty.
                under.Union(i.m);
            }
        }
    }

private:
    struct Item {
        Mask m;
        Rgba col;
        float light;
    };
    Canvas& c_;
    std::vector<Item> items_;
};

// A light, blurred copy of the canvas's shape for the additive glow cells.
Canvas GlowCopy(const Canvas& body, Rgba col, float radius) {
    // The glow cell has the body's size, so it lines up with the body cell at the same index.
    Canvas g(body.w, body.h);
    // Built from the body's alpha alone, so the glow takes the sprite's outline and ignores its
    // colours; scaled to 85% and added to an empty canvas.
    Mask m = Blur(body.Alpha(), radius);
    m.Multiply(0.85f);
    g.Paint(m, col, Blend::Add);
    FadeEdges(g, 2 * radius);  // a glow around art near the edge dies out before it
    return g;
}

// Turns and narrows a finished sprite for banking: the side toward the turn shrinks.
Canvas Banked(const Canvas& src, int dir) {
    // dir 0 returns the sprite unchanged; dir 1 tilts by -0.12 rad and any other value by +0.12
    // rad.
    if (dir == 0) return src;
    Canvas out(src.w, src.h);
    float cx = src.w * 0.5f, cy = src.h * 0.5f;
    float squeeze = 0.84f, tilt = dir == 1 ? -0.12f : 0.12f;
    float ca = std::cos(tilt), sa = std::sin(tilt);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            // inverse map: rotate back, then widen
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float rx = dx * ca + dy * sa, ry = -dx * sa + dy * ca;
            // Dividing by 0.84 samples the source wider than the output. Worked number: an output
            // pixel 10 px right of centre (no tilt) reads the source about 11.9 px out, so the
            // sprite becomes 84% as wide. The -0.5 turns the centre coordinate back into a pixel
            // index.
            float sxp = rx / squeeze + cx - 0.5f, syp = ry + cy - 0.5f;
            int x0 = static_cast<int>(std::floor(sxp)), y0 = static_cast<int>(std::floor(syp));
            float fx = sxp - x0, fy = syp - y0;
            float* o = out.At(x, y);
            // Bilinear mix of the four neighbouring source pixels, done separately for each of the
            // four channels.
            for (int k = 0; k < 4; ++k) {
                auto at = [&](int xx, int yy) {
                    // Neighbours outside the source count as 0, so the edges of a turned sprite
                    // blend into transparency.
                    return (xx < 0 || yy < 0 || xx >= src.w || yy >= src.h) ? 0.0f : src.At(xx, yy)[k];
                };
                o[k] = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                       (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
            }
        }
    return out;
}

// Mirrors a canvas left to right.
Canvas Mirrored(const Canvas& src) {
    Canvas out(src.w, src.h);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            const float* s = src.At(src.w - 1 - x, y);
            float* o = out.At(x, y);
            for (int k = 0; k < 4; ++k) o[k] = s[k];
        }
    return out;
}

// Two glows below (x, y): a coloured one centred len/2 down, 3.2 px wide, and a thinner white core
// above it. Frame 0's len of 9 puts the coloured centre 4.5 px below y.
void EngineFlame(Canvas& c, float x, float y, float len, Rgba col) {
    AddGlowEllipse(c, x, y + len * 0.5f, 3.2f, len * 0.55f, 0, col, 1.0f);
    AddGlowEllipse(c, x, y + len * 0.3f, 1.5f, len * 0.3f, 0, kWhite, 1.0f);
}

// ---- ships -------------------------------------------------------------------------

Canvas Ship(const Context& ctx, int who, int frame) {
    Canvas c(80, 80);
    Rgba edge = ctx.C("look.edge");
    // The flame length is 9, 12 and 15 for frames 0, 1 and 2.
    float flicker = 9 + 3.0f * frame;
    Parts parts(c);
    // who 0 and 1 pick the first two ships; any other value paints the third.
    if (who == 0) {
        Rgba hull = ctx.C("ship.bravika"), trim = ctx.C("ship.bravika.trim");
        // The flame is painted before the parts so the hull, drawn over it, hides its top.
        EngineFlame(c, 40, 58, flicker, ctx.C("flame"));
        // Two identical lenses turned by ±1.05 rad about (40,44) form the swept wings; the later,
        // lighter centre lens covers their roots.
        parts.Add(Turned(Lens(40, 47, 30, 11), 40, 44, -1.05f), hull);
        parts.Add(Turned(Lens(40, 47, 30, 11), 40, 44, 1.05f), hull);
        parts.Add(Turned(Lens(40, 56, 14, 6), 40, 54, -2.2f), trim);
        parts.Add(Turned(Lens(40, 56, 14, 6), 40, 54, 2.2f), trim);
        parts.Add(Lens(40, 38, 46, 13), gfx::Lighten(hull, 0.15f));
        parts.Add(Lens(40, 30, 12, 5.5f), ctx.C("ship.canopy"), 0.6f);
    } else if (who == 1) {
        Rgba hull = ctx.C("ship.peldrin"), trim = ctx.C("ship.peldrin.trim");
        EngineFlame(c, 33, 56, flicker * 0.8f, ctx.C("flame.blue"));
        EngineFlame(c, 47, 56, flicker * 0.8f, ctx.C("flame.blue"));
        Path outer;
        outer.Circle(40, 42, 26);
        Mask wing = FillPath(outer, 80, 80);
        Path cut;
        cut.Circle(40, 32, 24);
        // At x = 40 the outer circle spans y 16..68 and the cut spans 8..56, leaving a crescent 12
        // px thick at the bottom and open at the top.
        wing.Subtract(FillPath(cut, 80, 80));
        parts.AddMask(wing, trim);
        Path pods;
        pods.RoundRect(30, 44, 6, 14, 3);
        pods.RoundRect(44, 44, 6, 14, 3);
        parts.Add(pods, gfx::Darken(hull, 0.2f));
        Path body;
        body.Ellipse(40, 40, 9, 16);
        parts.Add(body, hull);
        Path dome;
        dome.Ellipse(40, 35, 5, 7);
        parts.Add(dome, ctx.C("ship.canopy"), 0.6f);
    } else {
        Rgba hull = ctx.C("ship.quorra"), trim = ctx.C("ship.quorra.trim");
        EngineFlame(c, 40, 58, flicker, ctx.C("flame.green"));
        parts.Add(Turned(Lens(40, 60, 18, 7), 40, 52, -2.4f), trim);
        parts.Add(Turned(Lens(40, 60, 18, 7), 40, 52, 2.4f), trim);
        parts.Add(Turned(Lens(29, 34, 30, 7), 29, 48, -0.12f), hull);
        parts.Add(Turned(Lens(51, 34, 30, 7), 51, 48, 0.12f), hull);
        Path bar;
        bar.RoundRect(27, 44, 26, 6, 3);
        parts.Add(bar, trim);
        parts.Add(Lens(40, 36, 48, 10), gfx::Lighten(hull, 0.1f));
        parts.Add(Lens(40, 33, 12, 4.5f), ctx.C("ship.canopy"), 0.6f);
    }
    // Ships are the only sprites here drawn with shading on.
    parts.Draw(edge, 1.3f, true);
    // A hint of the pilot's colour in the canopy glint.
    AddGlow(c, 38.5f, 30, 1.6f, gfx::WithAlpha(kWhite, 0.8f));
    return c;
}

// ---- small creatures --------------------------------------------------------------

Path FluffBall(float cx, float cy, float r, uint32_t seed, float squash) {
    Path p;
    // 2n+1 = 45 points go once round the circle; the last lands on the first angle before Close.
    const int n = 22;
    for (int i = 0; i <= 2 * n; ++i) {
        float a = i * kPi / n;
        // Even points lie on the outer radius, pushed out by up to 12% by Rand01 on the seed and
        // index; odd points sit at 0.8r, giving 22 tufts of fur.
        float rr = (i % 2 == 0) ? r * (1.0f + 0.12f * Rand01(seed, i)) : r * 0.8f;
        // squash widens x by (1+squash) and flattens y by (1-squash), keeping the centre fixed.
        float x = cx + std::sin(a) * rr * (1 + squash), y = cy - std::cos(a) * rr * (1 - squash);
        if (i == 0) p.MoveTo(x, y);
        else p.LineTo(x, y);
    }
    p.Close();
    return p;
}

Canvas Kedama(const Context& ctx, int size, Rgba col, int frame) {
    Canvas c(size, size);
    // For a 40 px cell r is 14.4, leaving room for the tufts and outline inside the cell.
    float r = size * 0.36f;
    float cx = size * 0.5f, cy = size * 0.5f;
    // Frame 0 has no squash; frame 1 gives about 0.043 (sin 2.1 ≈ 0.86 times 0.05).
    float squash = 0.05f * std::sin(frame * 2.1f);
    Parts parts(c);
    // The fur seed changes with the frame, so each frame's tufts differ as well as its squash.
    parts.Add(FluffBall(cx, cy, r, 40 + frame, squash), col, 0.45f);
    parts.Draw(ctx.C("look.edge"), 1.0f);
    // Inner fur: a lighter tuft toward the light.
    Mask tuft = Blur(FillPath(FluffBall(cx - r * 0.2f, cy - r * 0.25f, r * 0.55f, 90 + frame, 0), size, size), 1.0f);
    c.Paint(tuft, gfx::WithAlpha(gfx::Lighten(col, 0.6f), 0.6f));
    Path eyes;
    // The eyes are set right of centre by 0.22r, so the creature looks to the right.
    float ex = cx + r * 0.22f;
    eyes.Ellipse(ex - r * 0.22f, cy, r * 0.1f, r * 0.17f);
    eyes.Ellipse(ex + r * 0.22f, cy, r * 0.1f, r * 0.17f);
    c.Fill(eyes, ctx.C("look.edge"));
    Path shine;
    shine.Circle(ex - r * 0.25f, cy - r * 0.06f, r * 0.04f + 0.3f);
    shine.Circle(ex + r * 0.19f, cy - r * 0.06f, r * 0.04f + 0.3f);
    c.Fill(shine, kWhite);
    return c;
}

Canvas Crow(const Context& ctx, Rgba col, int frame) {
    Canvas c(40, 40);
    Rgba edge = ctx.C("look.edge");
    Parts parts(c);
    // Facing right. Frame 0 wings up, 1 level, 2 down.
    float lift[3] = {-7, -1, 7};
    Path tail;
    tail.Polygon({11, 22, 2, 19, 3, 26});
    parts.Add(tail, col);
    Path body;
    body.Ellipse(19, 22, 10, 6);
    parts.Add(body, col);
    Path head;
    head.Circle(28, 18, 5);
    parts.Add(head, col);
    Path beak;
    beak.Polygon({32, 16.5f, 38, 19, 32, 20.5f});
    parts.Add(beak, ctx.C("crow.beak"));
    Path wing;
    wing.MoveTo(14, 21);
    // Only the wing tip moves with the frame; at frame 0 the tip is at y = 12 - 8.4 = 3.6, above
    // the head.
    wing.CubicTo(16, 14 + lift[frame] * 0.5f, 20, 13 + lift[frame], 26, 12 + lift[frame] * 1.2f);
    wing.CubicTo(24, 14 + lift[frame] * 0.6f, 24, 19, 22, 22);
    wing.Close();
    // Added last, so it lies over the body.
    parts.Add(wing, gfx::Lighten(col, 0.12f));
    parts.Draw(edge, 1.0f);
    Path eye;
    eye.Circle(29.5f, 17, 1.3f);
    c.Fill(eye, ctx.C("crow.eye"));
    return c;
}

Canvas Dragonfly(const Context& ctx, Rgba col, int frame) {
    Canvas c(60, 60);
    Rgba wingCol = gfx::WithAlpha(gfx::Lighten(col, 0.7f), 0.5f);
    // Wings: three beat positions.
    float beat[3] = {-0.5f, 0.0f, 0.45f};
    // The wings go on the canvas before the body parts, so the body covers their roots. Pair 0
    // pivots at x 34, pair 1 at x 27.
    for (int pair = 0; pair < 2; ++pair) {
        float bx = 34 - pair * 7.0f;
        for (int side = -1; side <= 1; side += 2) {
            // As side*side is 1, a = 1.25*side + beat + offset, so the beat turns both wings of a
            // pair by the same angle. Worked number: front pair, frame 0 gives a = -1.85 and 0.65.
            float a = side * (1.25f + beat[frame] * side) + (pair ? 0.25f : -0.1f);
            // The lens is centred 11 px above the pivot (bx, 30), so turning swings it about the
            // body.
            Path w = Turned(Lens(bx, 30 - 11, 22, 7), bx, 30, a);
            Mask m = FillPath(w, 60, 60);
            c.Paint(m, wingCol);
            c.Paint(OutlineOf(m, 0.6f), gfx::WithAlpha(gfx::Lighten(col, 0.4f), 0.8f));
        }
    }
    Parts parts(c);
    Path abdomen;
    abdomen.RoundRect(5, 28.5f, 30, 3.6f, 1.8f);
    parts.Add(abdomen, col);
    Path thorax;
    thorax.Ellipse(38, 30, 6, 4.5f);
    parts.Add(thorax, gfx::Darken(col, 0.1f));
    Path head;
    head.Circle(46, 30, 4);
    parts.Add(head, col);
    parts.Draw(ctx.C("look.edge"), 1.0f);
    // Five stripes across the abdomen at x 10 to 30 in 5 px steps, drawn after Draw so they sit on
    // the shaded body.
    for (int k = 0; k < 5; ++k) {
        Path seg;
        seg.MoveTo(10 + k * 5.0f, 28.6f);
        seg.LineTo(10 + k * 5.0f, 32);
        seg.EndOpen();
        c.Stroke(seg, 0.8f, gfx::Darken(col, 0.4f));
    }
    Path eyes;
    eyes.Circle(47.5f, 28, 2.2f);
    eyes.Circle(47.5f, 32, 2.2f);
    c.Fill(eyes, ctx.C("dragonfly.eye"));
    return c;
}

Canvas Ghost(const Context& ctx, Rgba col, int frame) {
    Canvas c(60, 60);
    // wave is -3, 0 and 3 for frames 0..2, moving the tail tip up and down.
    float wave = (frame - 1) * 3.0f;
    Path g;
    g.MoveTo(36, 8);
    g.CubicTo(48, 8, 52, 20, 50, 28);
    g.CubicTo(48, 38, 38, 42, 28, 40);
    g.CubicTo(20, 39, 14, 42 + wave, 6, 48 + wave);
    g.CubicTo(10, 40 - wave * 0.5f, 14, 36, 18, 30);
    g.CubicTo(16, 20, 24, 8, 36, 8);
    g.Close();
    Mask m = FillPath(g, 60, 60);
    // The halo, the mask grown 1.5 px and blurred, is painted first so the body covers its centre.
    c.Paint(Blur(Grow(m, 1.5f), 2.5f), gfx::WithAlpha(gfx::Lighten(col, 0.3f), 0.6f));
    c.Paint(m, [&](float x, float) {
        // t runs from 0 at the tail tip (x 6) to 1 at x 50, so alpha rises from 0.45 at the tail
        // to 0.95 at the head and the colour lightens toward the head.
        float t = gfx::Clamp01((x - 6) / 44);
        return gfx::WithAlpha(gfx::Mix(col, gfx::Lighten(col, 0.6f), t), 0.45f + 0.5f * t);
    });
    Path eyes;
    eyes.Ellipse(38, 22, 2, 3);
    eyes.Ellipse(45, 22, 2, 3);
    c.Fill(eyes, ctx.C("look.edge"));
    Path mouth;
    // The mouth grows 0.4 px taller each frame.
    mouth.Ellipse(42, 30, 2.5f, 1.6f + 0.4f * frame);
    c.Fill(mouth, gfx::WithAlpha(ctx.C("look.edge"), 0.8f));
    FadeEdges(c, 3);
    return c;
}

Canvas SpiritOrb(const Context& ctx, Rgba col, int frame, float cx, float cy, float r, float tail = 2.0f) {
    // The cell is always 40x40, whatever r is; callers place the orb with cx, cy and r.
    Canvas c(40, 40);
    // Over frames 0..3 flick is 0, 0.15, 0, -0.15, so the flame's tail stretches and shrinks over
    // a 4-frame cycle.
    float flick = std::sin(frame * kPi / 2) * 0.15f;
    Path flame = Drop(cx, cy + r * 0.2f, r * 0.8f, r * (tail + flick));
    Mask m = FillPath(flame, 40, 40);
    c.Paint(Blur(Grow(m, 1), 2.0f), gfx::WithAlpha(col, 0.8f));
    // White at the centre through a lightened colour to the full colour at 1.4r, so the core reads
    // as the hottest part.
    c.Paint(m, gfx::RadialGradient(cx, cy + r * 0.2f, r * 1.4f, {{0, kWhite}, {0.45f, gfx::Lighten(col, 0.5f)}, {1, col}}));
    Path eyes;
    eyes.Ellipse(cx - r * 0.28f, cy + r * 0.15f, r * 0.1f, r * 0.18f);
    eyes.Ellipse(cx + r * 0.28f, cy + r * 0.15f, r * 0.1f, r * 0.18f);
    c.Fill(eyes, gfx::WithAlpha(ctx.C("look.edge"), 0.8f));
    FadeEdges(c, 3);
    return c;
}

Canvas Bird(int frame) {
    Canvas c(40, 40);
    // Flying down the screen: head at the bottom, wings spread across.
    float flap = std::sin(frame * kPi / 2);
    Path body = Lens(20, 20, 22, 7);
    Path wings;
    for (int side = -1; side <= 1; side += 2) {
        wings.MoveTo(20, 18);
        // One wing per pass, mirrored by `side`; both are subpaths of the same path.
        wings.CubicTo(20 + side * 7.0f, 12 - flap * 5, 20 + side * 13.0f, 10 - flap * 8, 20 + side * 16.0f, 14 - flap * 9);
        wings.CubicTo(20 + side * 13.0f, 18 - flap * 3, 20 + side * 8.0f, 21, 20, 23);
        wings.Close();
    }
    Path tail;
    tail.Polygon({20, 10, 16, 4, 24, 4});
    Mask m = FillPath(body, 40, 40);
    m.Union(FillPath(wings, 40, 40));
    m.Union(FillPath(tail, 40, 40));
    // Both layers are added white, so the bird only brightens what is behind it: a soft blur at
    // 0.6, then the sharp shape at 0.85.
    c.Paint(Blur(m, 1.5f), gfx::WithAlpha(kWhite, 0.6f), Blend::Add);
    c.Paint(m, gfx::WithAlpha(kWhite, 0.85f), Blend::Add);
    FadeEdges(c, 3);  // turned along its flight: no edge may show
    return c;
}

}  // namespace

// ---- img\myship.bmp, img\mysupport.bmp -----------------------------------------------------

void PaintMyShip(const Context& ctx, Sheet& s) {
    // 3 ships, 3 flame frames and 3 bank directions make 27 cells.
    for (int who = 0; who < 3; ++who)
        for (int f = 0; f < 3; ++f) {
            Canvas straight = Ship(ctx, who, f);
            for (int d = 0; d < 3; ++d) {
                Canvas frame = Banked(straight, d);
                FadeEdges(frame, 6);  // the engine flame's glow trails off inside the cell
                // Index 9*who + 3*d + f: e.g. ship 1, bank direction 2, frame 0 goes to cell 15.
                s.Put(Cell::ShipFrames, 9 * who + 3 * d + f, frame);
            }
        }
}

void PaintMySupport(const Context& ctx, Sheet& s) {
    Look fenwyl = LookOf(ctx, "fenwyl");
    Look dallimer = LookOf(ctx, "dallimer");
    for (int f = 0; f < 3; ++f) {
        Pose pose;
        // The wing value steps through 0, 1/3 and 2/3.
        pose.wing = f / 3.0f;
        pose.bob = std::sin(f * 2.1f) * 1.5f;
        pose.face = 0.6f;
        pose.rightArm = 0.5f + 0.2f * f;
        for (int who = 0; who < 2; ++who) {
            Canvas c(80, 80);
            DrawFigure(c, who == 0 ? fenwyl : dallimer, pose, who == 0 ? 44.0f : 40.0f, 74, 60, false);
            // Each companion takes six cells: frames 0..2 as drawn, then 3..5 mirrored. The first
            // uses 0..5, the second 6..11.
            s.Put(Cell::SupportFrames, 6 * who + f, c);
            s.Put(Cell::SupportFrames, 6 * who + 3 + f, Mirrored(c));
        }
        // Quorra's side option: a leaf pod with a glowing eye.
        Canvas c(80, 80);
        Parts parts(c);
        // The pod's two lenses turn in opposite directions a little further each frame.
        parts.Add(Turned(Lens(40, 40, 30, 16), 40, 40, 0.4f + 0.1f * f), ctx.C("ship.quorra"));
        parts.Add(Turned(Lens(40, 40, 22, 8), 40, 40, -0.7f - 0.1f * f), ctx.C("ship.quorra.trim"));
        parts.Draw(ctx.C("look.edge"), 1.2f);
        AddGlow(c, 43, 40, 3.5f + f * 0.5f, ctx.C("flame.green"));
        AddGlow(c, 43, 40, 1.5f, kWhite);
        // The pod takes cells 12..14, and 15..17 mirrored.
        s.Put(Cell::SupportFrames, 12 + f, c);
        s.Put(Cell::SupportFrames, 15 + f, Mirrored(c));
    }
}

// ---- enemies ---------------------------------------------------------------------------------

void PaintEnemyElf(const Context& ctx, Sheet& s) {
    Look elf = LookOf(ctx, "elf");
    for (int side = 0; side < 2; ++side) {
        // The same look is changed in place for each side; only dress and accent differ between
        // the rows.
        elf.dress = ctx.C(side == 0 ? "enemy.a" : "enemy.b");
        elf.accent = gfx::Lighten(elf.dress, 0.3f);
        for (int f = 0; f < 3; ++f) {
            Pose pose;
            pose.wing = f / 3.0f;
            pose.face = 0.7f;
            pose.leftArm = 0.5f;
            pose.rightArm = 0.9f;
            Canvas c(40, 40);
            DrawFigure(c, elf, pose, 20, 37, 32, false);
            s.Put(Cell::ElfBody, 3 * side + f, c);
            // The glow cell shares its index with the body cell it was made from.
            s.Put(Cell::ElfGlow, 3 * side + f, GlowCopy(c, gfx::Lighten(elf.dress, 0.5f), 2.5f));
        }
    }
}

void PaintEnemyCrow(const Context& ctx, Sheet& s) {
    const char* colours[3] = {"crow.1", "crow.2a", "crow.2b"};
    for (int r = 0; r < 3; ++r)
        for (int f = 0; f < 3; ++f) {
            Canvas c = Crow(ctx, ctx.C(colours[r]), f);
            s.Put(Cell::CrowBody, 3 * r + f, c);
            // Only the first two colour rows get glow cells, so CrowGlow holds 6 cells to
            // CrowBody's 9.
            if (r < 2) s.Put(Cell::CrowGlow, 3 * r + f, GlowCopy(c, kWhite, 2.0f));
        }
}

void PaintEnemyDragonfly(const Context& ctx, Sheet& s) {
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < 3; ++f) {
            Rgba col = ctx.C(r == 0 ? "dragonfly.1" : "dragonfly.2");
            Canvas c = Dragonfly(ctx, col, f);
            s.Put(Cell::DragonflyBody, 3 * r + f, c);
            // Six body cells and six glow cells, the glow tinted from the same colour.
            s.Put(Cell::DragonflyGlow, 3 * r + f, GlowCopy(c, gfx::Lighten(col, 0.4f), 3.0f));
        }
}

void PaintEnemyGhost(const Context& ctx, Sheet& s) {
    // No separate glow cell: Ghost paints its own halo.
    for (int side = 0; side < 2; ++side)
        for (int f = 0; f < 3; ++f) s.Put(Cell::Ghost, 3 * side + f, Ghost(ctx, ctx.C(side == 0 ? "ghost.a" : "ghost.b"), f));
}

void PaintEnemyKedama(const Context& ctx, Sheet& s) {
    Rgba a = ctx.C("kedama.a"), b = ctx.C("kedama.b");
    for (int f = 0; f < 3; ++f) {
        s.Put(Cell::KedamaSmallAMoving, f, Kedama(ctx, 40, a, f));
        s.Put(Cell::KedamaLargeA, f, Kedama(ctx, 60, a, f));
        s.Put(Cell::KedamaSmallBMoving, f, Kedama(ctx, 40, b, f));
        // The still cells pass frames 3..5, so their squash and fur seeds differ from the moving
        // cells'.
        s.Put(Cell::KedamaSmallBStill, f, Kedama(ctx, 40, b, f + 3));
        s.Put(Cell::KedamaLargeB, f, Kedama(ctx, 60, b, f));
    }
}

void PaintEnemySpirit(const Context& ctx, Sheet& s) {
    for (int f = 0; f < 4; ++f) {
        s.Put(Cell::SpiritA, f, SpiritOrb(ctx, ctx.C("enemy.a"), f, 20, 22, 9));
        s.Put(Cell::SpiritB, f, SpiritOrb(ctx, ctx.C("enemy.b"), f, 20, 22, 9));
        Canvas glow(40, 40);
        // pulse is 1, 1.12, 1 and 0.88 over the four frames, breathing the glow's size.
        float pulse = 1.0f + 0.12f * std::sin(f * kPi / 2);
        AddGlow(glow, 20, 20, 12 * pulse, gfx::WithAlpha(ctx.C("spirit.wisp"), 0.9f));
        AddGlow(glow, 20, 20, 5 * pulse, kWhite);
        // Keeps the glow from showing the cell's square corners.
        FadeRound(glow, 6);
        s.Put(Cell::SpiritGlow, f, glow);
        // The mid-boss spirits draw their body and their glow at the same
        // top-left corner, and their shadow centred 2 px right of and 10 px
        // below the middle of that cell: the orb sits in the middle of its cell
        // like the glow, and the shadow, a flat patch, falls just under it.
        s.Put(Cell::SpiritBody, f, SpiritOrb(ctx, ctx.C("spirit.body"), f, 20, 21, 8.5f));
        Canvas shadow(40, 40);
        // The shadow is a flat ellipse 10 by 6.5 px at the cell's centre.
        AddGlowEllipse(shadow, 20, 20, 10, 6.5f, 0, gfx::WithAlpha(kWhite, 0.9f));
        FadeRound(shadow, 6);
        s.Put(Cell::SpiritShadow, f, shadow);
    }
}

void PaintEnemyTengu(const Context& ctx, Sheet& s) {
    Look tengu = LookOf(ctx, "tengu");
    tengu.extra = Look::Extra::FeatherWings;
    tengu.hat = Look::Hat::Hood;
    for (int row = 0; row < 2; ++row) {
        tengu.trim = ctx.C(row == 0 ? "enemy.a" : "enemy.b");
        for (int f = 0; f < 3; ++f) {
            Pose pose;
            pose.wing = f / 3.0f;
            pose.face = 0.5f;
            pose.rightArm = 1.1f;
            pose.rightElbow = 0.8f;
            // A wider 100x80 cell, to fit the spread feather wings.
            Canvas c(100, 80);
            DrawFigure(c, tengu, pose, 50, 76, 58, false);
            s.Put(row == 0 ? Cell::TenguA : Cell::TenguB, f, c);
            // Only the first row gets glow cells.
            if (row == 0) s.Put(Cell::TenguGlow, f, GlowCopy(c, kWhite, 3.0f));
        }
    }
}

void PaintEnemyKasya(const Context& ctx, Sheet& s) {
    {
        Canvas c(120, 120);
        Rgba wood = ctx.C("kasya.wood");
        // flames licking outward around the rim
        for (int k = 0; k < 12; ++k) {
            float a = k * kPi / 6;
            Path tongue = Turned(Drop(60, 60 - 43, 6, 12), 60, 60, a);
            Mask m = FillPath(tongue, 120, 120);
            c.Paint(Blur(m, 2.5f), gfx::WithAlpha(ctx.C("fire.body"), 0.9f), Blend::Over);
            c.Paint(Blur(m, 0.8f), gfx::WithAlpha(ctx.C("fire.hot"), 0.7f));
        }
        Path rim;
        rim.Circle(60, 60, 40);
        Path inner;
        inner.Circle(60, 60, 32);
        Mask wheel = FillPath(rim, 120, 120);
        wheel.Subtract(FillPath(inner, 120, 120));
        Path spokes;
        // Spokes reach 34 px, 2 px into the ring (32..40), so they join it; stroked 5 px wide.
        for (int k = 0; k < 8; ++k) {
            spokes.MoveTo(60, 60);
            spokes.LineTo(60 + std::sin(k * kPi / 4) * 34, 60 - std::cos(k * kPi / 4) * 34);
            spokes.EndOpen();
        }
        wheel.Union(StrokePath(spokes, 120, 120, 5));
        Path hub;
        hub.Circle(60, 60, 9);
        wheel.Union(FillPath(hub, 120, 120));
        Parts parts(c);
        // The wheel is a single part, so Draw outlines the ring, spokes and hub as one shape.
        parts.AddMask(wheel, wood, 0.35f);
        parts.Draw(ctx.C("look.edge"), 1.5f);
        FadeRound(c, 6);  // it turns: the flames' glow must not show the cell's corners
        s.Put(Cell::KasyaWheel, 0, c);
    }
    {
        // The cart demon: a crouching cat with a flaming mane, facing right.
        Canvas c(120, 120);
        Rgba fur = ctx.C("kasya.fur");
        // Seven flames fanned from -1.2 to 1.2 rad in 0.4 steps about (70,46) make the mane; they
        // are painted before the parts so the head covers their roots.
        for (int k = 0; k < 7; ++k) {
            float a = -1.2f + k * 0.4f;
            Path tongue = Turned(Drop(70, 28, 7, 20), 70, 46, a);
            Mask m = FillPath(tongue, 120, 120);
            c.Paint(Blur(m, 3), gfx::WithAlpha(ctx.C("fire.body"), 0.9f));
            c.Paint(Blur(m, 1), gfx::WithAlpha(ctx.C("fire.hot"), 0.6f));
        }
        Parts parts(c);
        Path tail;
        tail.MoveTo(26, 70);
        tail.CubicTo(8, 64, 6, 40, 18, 30);
        tail.CubicTo(16, 44, 20, 58, 32, 64);
        tail.Close();
        parts.Add(tail, fur);
        Path body;
        body.Ellipse(52, 72, 30, 18);
        parts.Add(body, fur);
        Path legs;
        legs.RoundRect(32, 78, 9, 22, 4);
        legs.RoundRect(66, 78, 9, 22, 4);
        parts.Add(legs, gfx::Darken(fur, 0.15f));
        Path head;
        head.Circle(80, 54, 17);
        parts.Add(head, fur);
        Path ears;
        ears.Polygon({68, 44, 70, 28, 78, 40});
        ears.Polygon({86, 40, 94, 28, 95, 45});
        parts.Add(ears, fur);
        parts.Draw(ctx.C("look.edge"), 1.5f);
        Path eyes;
        eyes.Ellipse(78, 52, 3, 4);
        eyes.Ellipse(89, 52, 3, 4);
        c.Fill(eyes, ctx.C("kasya.eye"));
        AddGlow(c, 78, 52, 4, gfx::WithAlpha(ctx.C("kasya.eye"), 0.6f));
        AddGlow(c, 89, 52, 4, gfx::WithAlpha(ctx.C("kasya.eye"), 0.6f));
        Path fangs;
        fangs.Polygon({80, 62, 82, 67, 84, 62});
        fangs.Polygon({86, 62, 88, 67, 90, 62});
        c.Fill(fangs, kWhite);
        s.Put(Cell::KasyaBody, 0, c);
    }
}

void PaintEnemyBird(const Context&, Sheet& s) {
    // Four frames, 0..3, one full cycle of the flap in Bird.
    for (int m = 0; m < 4; ++m) s.Put(Cell::Bird, m, Bird(m));
}

}  // namespace art
