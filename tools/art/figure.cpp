/*
 * Draws a stylised figure onto a Canvas from a Look (colours and costume choices) and a Pose.
 * Build emits the parts back to front as paths in a 100-unit figure space. FigurePainter maps each
 * path to canvas pixels, rasterises it into a patch and queues it either as a layer or as a
 * detail. Paint then lays down a grown outline under the outlined layers, paints the layers in
 * order with gradients, cast shadows and shading, and draws the details last, keeping hair details
 * out from under headwear. DrawBust renders the same build on a separate canvas and fades it above
 * the waist, HandPoint and FigurePoint map figure points with the same transform, and LookOf
 * assembles a Look from context colours and a per-name costume.
 */
#include "tools/art/figure.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/art/draw.h"

namespace art {

namespace {

// Chooses how PaintLayer colours a layer. Body, Hair and Skin also get a cast shadow and shading
// in Paint when shading is on; Flat and Glass take one plain colour.
enum class Kind { Body, Hair, Skin, Flat, Glass };

// One rasterised part waiting to be painted, carrying the flags that Paint reads.
struct Layer {
    // Coverage in canvas pixels, stored as a mask placed at offset x, y on the canvas.
    gfx::Patch mask;
    Rgba col;
    Kind kind;
    // When set, the mask joins the union that Paint grows into the figure's outline.
    bool outlined;
    bool headwear = false;   // part of a hat, horns or ears: hair details stay under it
    bool hairDetail = false; // a strand or sheen of the hair
};

// Figure units: 100 tall, feet at y = 100, x centred on 0.
Xform FigureToCanvas(const Pose& pose, float cx, float feetY, float height, bool mirror) {
    // k is canvas pixels per figure unit; a height of 200 gives k = 2.
    float k = height / 100.0f;
    // Moves the feet line (y = 100, shifted by bob) to y = 0, scales by k (negating x when
    // mirrored, so the figure flips about its centre line), then places it at (cx, feetY). With
    // bob 0, k 2, cx 50 and feetY 300, the point (0, 100) lands at (50, 300).
    Xform place = Xform::Translate(cx, feetY) * Xform::Scale(mirror ? -k : k, k) * Xform::Translate(0, -100 + pose.bob);
    // Lean turns about the waist.
    return place * Xform::Translate(0, 52) * Xform::Rotate(pose.lean) * Xform::Translate(0, -52);
}

class FigurePainter {
public:
    // Keeps references to the canvas, look and pose, so all three must outlive the painter.
    FigurePainter(Canvas& c, const Look& look, const Pose& pose, float cx, float feetY, float height, bool mirror)
        : c_(c), look_(look), pose_(pose) {
        k_ = height / 100.0f;
        toCanvas_ = FigureToCanvas(pose, cx, feetY, height, mirror);
    }

    // Insertion order is paint order, so callers add parts back to front. The current headwear_
    // flag is stamped onto the layer, and hairDetail is left false.
    void Fill(const Path& local, Rgba col, Kind kind, bool outlined = true) {
        layers_.push_back({gfx::FillPatch(local.Transformed(toCanvas_), c_.w, c_.h), col, kind, outlined, headwear_});
    }
    // The width is given in figure units and is scaled by k_ to pixels before rasterising.
    void Stroke(const Path& local, float width, Rgba col, Kind kind, bool outlined = true) {
        layers_.push_back(
            {gfx::StrokePatch(local.Transformed(toCanvas_), c_.w, c_.h, width * k_), col, kind, outlined, headwear_});
    }
    // A detail line drawn after everything (no outline of its own).
    void Line(const Path& local, float width, Rgba col) {
        // Goes to details_, which Paint draws after every layer. The width is floored at 0.6 px so
        // fine lines survive on small figures: 0.35 units at k = 1 becomes 0.6 px. The current
        // hairDetail_ flag is stamped onto the detail.
        details_.push_back({gfx::StrokePatch(local.Transformed(toCanvas_), c_.w, c_.h, std::max(0.6f, width * k_)), col,
                            Kind::Flat, false, false, hairDetail_});
    }
    // Also a detail, but both flags stay false, so dots are never hidden under headwear.
    void Dot(const Path& local, Rgba col) {
        details_.push_back({gfx::FillPatch(local.Transformed(toCanvas_), c_.w, c_.h), col, Kind::Flat, false});
    }
    // What is added between Begin and End is headwear, or a detail of the hair.
    void BeginHeadwear() { headwear_ = true; }
    void EndHeadwear() { headwear_ = false; }
    void BeginHairDetail() { hairDetail_ = true; }
    void EndHairDetail() { hairDetail_ = false; }

    // Works in three passes: the outline first, then each layer in insertion order, then the
    // details.
    void Paint(float edgeWidth) {
        // all collects every outlined layer; headwear collects the layers marked as headwear, to
        // hide hair details under them later.
        Mask all(c_.w, c_.h), headwear(c_.w, c_.h);
        bool anyHeadwear = false;
        for (const Layer& l : layers_) {
            if (l.outlined) gfx::UnionPatch(all, l.mask);
            if (l.headwear) {
                gfx::UnionPatch(headwear, l.mask);
                anyHeadwear = true;
            }
        }
        // The outline colour fills the union grown by edgeWidth before any part is painted. The
        // parts then cover its inside, leaving a rim edgeWidth wide round the silhouette. A width
        // of 0 or less skips the outline.
        if (edgeWidth > 0) c_.Paint(Grow(all, edgeWidth), look_.edge);
        // Shading needs a shaded look and at least 0.9 px per unit; smaller figures keep only
        // their gradients.
        const bool shaded = look_.shaded && k_ >= 0.9f;
        for (size_t i = 0; i < layers_.size(); ++i) {
            const Layer& l = layers_[i];
            const bool formed = l.kind == Kind::Body || l.kind == Kind::Hair || l.kind == Kind::Skin;
            // Each formed layer after the first casts its shadow before it is painted. The shadow
            // therefore falls on earlier parts, and the part itself then covers the overlapping
            // area.
            if (shaded && formed && i > 0) CastShadow(l);
            PaintLayer(l);
            if (shaded && formed) ShadeLayer(l);
        }
        // Strands and sheen are drawn over the hair, never over a hat or horns (nor
        // their outline) that sit on it.
        Mask cover = anyHeadwear ? Grow(headwear, edgeWidth) : Mask();
        for (const Layer& l : details_) {
            // Plain details, and every detail when no headwear exists, are painted unchanged.
            if (!l.hairDetail || !anyHeadwear) {
                c_.Paint(l.mask, l.col);
                continue;
            }
            // A copy of the patch: each pixel is scaled by 1 - cover at its canvas position. Cover
            // 1 removes the pixel, and cover 0.25 leaves 0.75 of it.
            gfx::Patch under = l.mask;
            for (int y = 0; y < under.mask.h; ++y)
                for (int x = 0; x < under.mask.w; ++x) under.mask.At(x, y) *= 1 - cover.Get(under.x + x, under.y + y);
            c_.Paint(under, l.col);
        }
    }

    // Pixels per figure unit; Build passes it to Face as pixelsPerUnit.
    float k() const { return k_; }
    const Xform& toCanvas() const { return toCanvas_; }

private:
    // The patch with `margin` empty pixels more on every side.
    static gfx::Patch Padded(const gfx::Patch& p, int margin) {
        gfx::Patch out;
        out.x = p.x - margin;
        out.y = p.y - margin;
        out.mask = Mask(p.mask.w + 2 * margin, p.mask.h + 2 * margin);
        for (int y = 0; y < p.mask.h; ++y)
            for (int x = 0; x < p.mask.w; ++x) out.mask.At(x + margin, y + margin) = p.mask.Get(x, y);
        return out;
    }
    // The shadow a part casts down and to the right onto what is already painted.
    void CastShadow(const Layer& l) {
        // The margin must hold the 0.7k/1.1k shift plus the 0.7k blur. At k = 2 it is ceil(8) + 2
        // = 10 px.
        const gfx::Patch p = Padded(l.mask, static_cast<int>(std::ceil(4 * k_)) + 2);
        // The shadow is the mask moved right by 0.7k and down by 1.1k, then softened.
        Mask s = Blur(ShiftedMask(p.mask, 0.7f * k_, 1.1f * k_), 0.7f * k_);
        const Rgba shade{0.12f, 0.06f, 0.18f, 1};
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const int cx = p.x + x, cy = p.y + y;
                // The padded patch can reach past the canvas edges, so those pixels are skipped.
                if (cx < 0 || cy < 0 || cx >= c_.w || cy >= c_.h) continue;
                // Strength is 32% of the shadow times the canvas alpha already there, so shadows
                // land only where something is painted. Contributions under 0.002 are dropped.
                const float cover = s.At(x, y) * 0.32f * c_.At(cx, cy)[3];
                if (cover > 0.002f) c_.Composite(cx, cy, shade, cover, gfx::Blend::Over);
            }
    }
    // Form on top of the flat colour: the shadow side (lower right), the lit edge
    // (upper left) and a fine line of the part's own darker colour round it.
    void ShadeLayer(const Layer& l) {
        const Rgba col = l.col;
        Rgba dark, lit;
        float litStrength;
        // Skin gets a lighter darkening blended toward a pink and a weaker rim (0.35). Other kinds
        // darken more, blend toward a violet, and use a rim of 0.45 for hair and 0.6 for body.
        if (l.kind == Kind::Skin) {
            dark = gfx::Mix(gfx::Darken(col, 0.16f), Rgba{0.86f, 0.42f, 0.46f, 1}, 0.28f);
            lit = gfx::Lighten(col, 0.45f);
            litStrength = 0.35f;
        } else {
            dark = gfx::Mix(gfx::Darken(col, 0.38f), Rgba{0.22f, 0.16f, 0.42f, 1}, 0.22f);
            lit = gfx::Lighten(col, 0.38f);
            litStrength = l.kind == Kind::Hair ? 0.45f : 0.6f;
        }
        // The band softness is never below 0.6 px.
        const float soft = std::max(0.6f, 0.45f * k_);
        // The margin covers the band offsets (up to 2.6k) plus their softening. At k = 2, soft is
        // 0.9 and the margin is ceil(6 + 2.7) + 2 = 11.
        const gfx::Patch p = Padded(l.mask, static_cast<int>(std::ceil(3 * k_ + 3 * soft)) + 2);
        // The dark band is painted at 85% alpha, in the padded patch's frame placed at p.x, p.y.
        c_.Paint(EdgeBand(p.mask, -1.8f * k_, -2.6f * k_, soft), gfx::WithAlpha(dark, 0.85f), gfx::Blend::Over, p.x,
                 p.y);
        // The rim band's coverage is scaled by litStrength before the lit colour goes on.
        Mask rim = EdgeBand(p.mask, 0.8f * k_, 1.0f * k_, soft);
        rim.Multiply(litStrength);
        c_.Paint(rim, lit, gfx::Blend::Over, p.x, p.y);
        // The inner border is the mask minus the mask shrunk by line, at least 0.7 px wide. It is
        // painted in a much darker own colour mixed with the edge colour, at 90%.
        const float line = std::max(0.7f, 0.3f * k_);
        Mask ring = l.mask.mask;
        ring.Subtract(Shrink(l.mask.mask, line));
        c_.Paint(ring, gfx::WithAlpha(gfx::Mix(gfx::Darken(col, 0.55f), look_.edge, 0.35f), 0.9f), gfx::Blend::Over,
                 l.mask.x, l.mask.y);
    }

    void PaintLayer(const Layer& l) {
        // Light from the upper left of the whole figure.
        Xform m = toCanvas_;
        float ox = 0, oy = 0;
        m.Apply(ox, oy);
        float span = 100 * k_;
        Rgba col = l.col;
        switch (l.kind) {
        case Kind::Body:
            c_.Paint(l.mask, [&](float x, float y) {
                // With t below 0.5 the colour lightens, up to 22% at t = 0; above 0.5 it darkens,
                // up to 28% at t = 1. At t = 0.25 the lightening is 0.22 × 0.5 = 0.11.
                float t = ((x - ox) * 0.35f + (y - oy) * 0.9f) / span;
                return t < 0.5f ? gfx::Lighten(col, 0.22f * (0.5f - t) * 2) : gfx::Darken(col, 0.28f * (t - 0.5f) * 2);
            });
            break;
        case Kind::Hair:
            c_.Paint(l.mask, [&](float x, float y) {
                // Hair uses depth only. t × 1.6 is clamped, so the mix reaches the full dark end
                // at t = 0.625 (62.5 units down).
                float t = (y - oy) / span;
                Rgba base = gfx::Mix(gfx::Lighten(col, 0.18f), gfx::Darken(col, 0.35f), gfx::Clamp01(t * 1.6f));
                (void)x;
                return base;
            });
            break;
        case Kind::Skin:
            c_.Paint(l.mask, [&](float x, float y) {
                // Skin darkens only past t = 0.2, by at most 12%. At t = 0.5 it darkens by 0.3 ×
                // 0.12 = 0.036.
                float t = ((x - ox) * 0.3f + (y - oy)) / span;
                return gfx::Darken(col, gfx::Clamp01(t - 0.2f) * 0.12f);
            });
            break;
        case Kind::Flat: c_.Paint(l.mask, col); break;
        // Glass gets its see-through look only from the alpha of the colour it is given.
        case Kind::Glass: c_.Paint(l.mask, col); break;
        }
    }

    // The target of every paint; DrawBust points it at its own off-screen canvas.
    Canvas& c_;
    const Look& look_;
    const Pose& pose_;
    float k_;
    Xform toCanvas_;
    // layers_ are painted in order with an outline and shading; details_ are painted after all of
    // them, flat.
    std::vector<Layer> layers_, details_;
    // These are set by the Begin and End calls and copied into each part as it is added.
    bool headwear_ = false, hairDetail_ = false;
};

// A two-point open path that callers stroke into a bar between the points.
Path Capsule(float x0, float y0, float x1, float y1) {
    Path p;
    p.MoveTo(x0, y0);
    p.LineTo(x1, y1);
    p.EndOpen();
    return p;
}

// Arm from the shoulder: returns the hand position.
void ArmPoints(float sx, float sy, float side, float arm, float elbow, float& ex, float& ey, float& hx, float& hy) {
    float a = side * arm;  // swing outward
    ex = sx + std::sin(a) * 14;
    ey = sy + std::cos(a) * 14;
    float b = side * (arm + elbow);
    hx = ex + std::sin(b) * 13;
    hy = ey + std::cos(b) * 13;
}

// Hair behind the head and body, filled as one Hair layer. For Twin, one path carries all three
// shapes. fl = flow × 6 pulls the lower tips toward negative x.
void BackHair(FigurePainter& p, const Look& l, const Pose& pose) {
    float fl = pose.flow * 6;
    Path h;
    switch (l.hair_) {
    case Look::Hair::Long:
        h.MoveTo(-12, 12);
        h.CubicTo(-16, 30, -17 - fl * 0.5f, 50, -14 - fl, 64);
        h.CubicTo(-6 - fl, 68, 6 - fl, 68, 14 - fl, 64);
        h.CubicTo(17 - fl * 0.5f, 50, 16, 30, 12, 12);
        h.Close();
        break;
    case Look::Hair::Bob:
        h.MoveTo(-13, 12);
        h.CubicTo(-15, 22, -15 - fl * 0.3f, 30, -12 - fl * 0.5f, 33);
        h.LineTo(12 - fl * 0.5f, 33);
        h.CubicTo(15 - fl * 0.3f, 30, 15, 22, 13, 12);
        h.Close();
        break;
    case Look::Hair::Twin:
        h.MoveTo(-11, 10);
        h.CubicTo(-24, 14, -24 - fl, 38, -19 - fl, 52);
        h.CubicTo(-15 - fl, 44, -14, 28, -9, 20);
        h.Close();
        h.MoveTo(11, 10);
        h.CubicTo(24, 14, 24 - fl, 38, 19 - fl, 52);
        h.CubicTo(15 - fl, 44, 14, 28, 9, 20);
        h.Close();
        h.MoveTo(-12, 12);
        h.CubicTo(-13, 22, -11, 28, -9, 30);
        h.LineTo(9, 30);
        h.CubicTo(11, 28, 13, 22, 12, 12);
        h.Close();
        break;
    case Look::Hair::Wild:
        h.MoveTo(-13, 10);
        h.LineTo(-19 - fl, 24);
        h.LineTo(-14, 22);
        h.LineTo(-18 - fl, 36);
        h.LineTo(-10, 30);
        h.LineTo(-8 - fl, 40);
        h.LineTo(0, 32);
        h.LineTo(8 - fl, 40);
        h.LineTo(10, 30);
        h.LineTo(18 - fl, 36);
        h.LineTo(14, 22);
        h.LineTo(19 - fl, 24);
        h.LineTo(13, 10);
        h.Close();
        break;
    }
    p.Fill(h, l.hair, Kind::Hair);
}

// The fringe over the forehead. f = face × 2.5 moves the inner zigzag points with the turn of the
// face, and the two outer points move by only 30% of that.
void Bangs(FigurePainter& p, const Look& l, const Pose& pose) {
    float f = pose.face * 2.5f;
    Path b;
    b.MoveTo(-12.5f, 15);
    b.CubicTo(-13.5f, 4, -6, 0.5f, 0, 0.5f);
    b.CubicTo(6, 0.5f, 13.5f, 4, 12.5f, 15);
    b.LineTo(10 + f * 0.3f, 12);
    b.LineTo(7 + f, 17);
    b.LineTo(4 + f, 11.5f);
    b.LineTo(0 + f, 17.5f);
    b.LineTo(-3 + f, 11.5f);
    b.LineTo(-7 + f, 17);
    b.LineTo(-10 + f * 0.3f, 12);
    b.Close();
    p.Fill(b, l.hair, Kind::Hair);
}

// Called inside the headwear bracket, so each part here hides hair strands. detail only adds the
// kasa's ribs.
void Hat(FigurePainter& p, const Look& l, const Pose& pose, bool detail) {
    float fl = pose.flow * 4;
    switch (l.hat) {
    case Look::Hat::None: break;
    case Look::Hat::Witch: {
        Path brim;
        brim.Ellipse(0, 5, 22, 4.5f);
        Path cone;
        cone.MoveTo(-11, 5);
        cone.CubicTo(-8, -6, -2, -16, 8 - fl, -22);
        cone.CubicTo(6 - fl, -14, 8, -4, 11, 5);
        cone.Close();
        // The cone goes before the brim so the brim covers its base; the band is added unoutlined
        // on top.
        p.Fill(cone, l.dress, Kind::Body);
        p.Fill(brim, l.dress, Kind::Body);
        Path band;
        band.MoveTo(-10.5f, 3.5f);
        band.CubicTo(-4, 1.5f, 4, 1.5f, 10.5f, 3.5f);
        band.LineTo(10, 0.5f);
        band.CubicTo(4, -1.5f, -4, -1.5f, -9.5f, 0.5f);
        band.Close();
        p.Fill(band, l.trim, Kind::Flat, false);
        break;
    }
    case Look::Hat::Kasa: {
        Path kasa;
        kasa.MoveTo(-21, 7);
        kasa.LineTo(0, -8);
        kasa.LineTo(21, 7);
        kasa.CubicTo(8, 9, -8, 9, -21, 7);
        kasa.Close();
        p.Fill(kasa, l.accent, Kind::Body);
        if (detail)
            for (int k = -3; k <= 3; ++k) p.Line(Capsule(0, -6, k * 6.0f, 7.5f), 0.4f, gfx::Darken(l.accent, 0.3f));
        break;
    }
    case Look::Hat::LeafCrown: {
        // Seven lenses turn about (0, 12) in steps of 0.32 rad. Odd k, including -1 and -3, takes
        // the accent colour, and even k a lighter one.
        for (int k = -3; k <= 3; ++k) {
            float a = k * 0.32f;
            Path leaf = Turned(Lens(0, -4, 13, 5.5f), 0, 12, a);
            p.Fill(leaf, k % 2 ? l.accent : gfx::Lighten(l.accent, 0.25f), Kind::Body);
        }
        Path flower;
        flower.Circle(-7, 4, 2.5f);
        flower.Circle(7, 4, 2.5f);
        p.Fill(flower, l.trim, Kind::Flat);
        break;
    }
    case Look::Hat::Antlers: {
        Path a;
        for (int side = -1; side <= 1; side += 2) {
            a.MoveTo(side * 6.0f, 4);
            a.CubicTo(side * 9.0f, -4, side * 12.0f, -10, side * 16.0f, -16);
            a.EndOpen();
            a.MoveTo(side * 10.0f, -6);
            a.LineTo(side * 16.0f, -8);
            a.EndOpen();
            a.MoveTo(side * 8.5f, -2);
            a.LineTo(side * 6.0f, -9);
            a.EndOpen();
        }
        // One path holds three open branches per side, so they are stroked together as one
        // outlined layer.
        p.Stroke(a, 2.2f, l.accent, Kind::Body);
        break;
    }
    case Look::Hat::Ribbon: {
        Path bow;
        bow.MoveTo(-2, 1);
        bow.CubicTo(-10, -8, -16, -2, -10, 4);
        bow.Close();
        bow.MoveTo(2, 1);
        bow.CubicTo(10, -8, 16, -2, 10, 4);
        bow.Close();
        bow.Circle(0, 1.5f, 2.5f);
        // The bow is built around the origin, then turned 0.35 rad and moved 7 right and 2 down.
        p.Fill(bow.Transformed(Xform::Translate(7, 2) * Xform::Rotate(0.35f)), l.accent, Kind::Body);
        break;
    }
    case Look::Hat::FoxEars: {
        Path ears;
        ears.Polygon({-11, 6, -13, -8, -4, 1});
        ears.Polygon({11, 6, 13, -8, 4, 1});
        // The ears are Hair kind, so they shade like hair. The inner triangles stay unoutlined so
        // no outline line cuts them off from the ear.
        p.Fill(ears, l.hair, Kind::Hair);
        Path inner;
        inner.Polygon({-10.5f, 4, -11.8f, -4.5f, -6, 1.5f});
        inner.Polygon({10.5f, 4, 11.8f, -4.5f, 6, 1.5f});
        p.Fill(inner, l.trim, Kind::Flat, false);
        break;
    }
    case Look::Hat::Hood: {
        Path hood;
        hood.MoveTo(-15, 22);
        hood.CubicTo(-17, 4, -8, -3, 0, -3);
        hood.CubicTo(8, -3, 17, 4, 15, 22);
        hood.CubicTo(13, 12, 8, 6, 0, 6);
        hood.CubicTo(-8, 6, -13, 12, -15, 22);
        hood.Close();
        p.Fill(hood, l.dress, Kind::Body);
        break;
    }
    }
}

// Every face mark goes to details_, so it paints after all layers, including the bangs and hat
// that Build adds later. f = face × 2.6 moves the features sideways with the turn.
void Face(FigurePainter& p, const Look& l, const Pose& pose, bool detail, float pixelsPerUnit) {
    float f = pose.face * 2.6f;
    Rgba dark = l.edge;
    // Under 0.5 px per unit only two dots are drawn.
    if (pixelsPerUnit < 0.5f) {
        // Tiny sprites: two dots.
        Path eyes;
        eyes.Circle(-4 + f, 16.5f, 1.5f);
        eyes.Circle(4 + f, 16.5f, 1.5f);
        p.Dot(eyes, dark);
        return;
    }
    for (int side = -1; side <= 1; side += 2) {
        float ex = side * 4.3f + f;
        // Narrows the eye on the side opposite the turn: when side × face < 0, the width drops by
        // 25% of |face|. With face 0.8, the left eye (side -1) gets a squeeze of 0.8.
        float squeeze = 1.0f - 0.25f * std::fabs(pose.face) * (side * pose.face < 0 ? 1 : 0);
        // A closed eye is only a lid arc; the whites, iris and shine are skipped.
        if (pose.eyesClosed) {
            Path lid;
            lid.MoveTo(ex - 2.2f * squeeze, 16.5f);
            lid.QuadTo(ex, 18, ex + 2.2f * squeeze, 16.5f);
            lid.EndOpen();
            p.Line(lid, 0.8f, dark);
            continue;
        }
        Path white;
        white.Ellipse(ex, 16.5f, 2.4f * squeeze, 3.1f);
        p.Dot(white, Rgba{1, 1, 1, 1});
        Path iris;
        iris.Ellipse(ex + pose.face * 0.5f, 17, 1.8f * squeeze, 2.6f);
        p.Dot(iris, l.eyes);
        Path pupil;
        pupil.Ellipse(ex + pose.face * 0.5f, 17.4f, 0.9f * squeeze, 1.3f);
        p.Dot(pupil, gfx::Darken(l.eyes, 0.6f));
        // Same threshold as the shading in Paint: a shaded look at 0.9 px per unit or more.
        const bool glossy = l.shaded && pixelsPerUnit >= 0.9f;
        if (glossy) {
            // The iris darkens under the lid and lights up at the bottom.
            const float ix = ex + pose.face * 0.5f;
            Path lid;
            lid.Ellipse(ix, 15.6f, 1.8f * squeeze, 1.3f);
            p.Dot(lid, gfx::WithAlpha(gfx::Darken(l.eyes, 0.55f), 0.55f));
            Path glow;
            glow.Ellipse(ix, 18.6f, 1.25f * squeeze, 0.9f);
            p.Dot(glow, gfx::WithAlpha(gfx::Lighten(l.eyes, 0.5f), 0.75f));
        }
        Path shine;
        shine.Circle(ex - 0.6f, 15.8f, 0.7f);
        p.Dot(shine, Rgba{1, 1, 1, 1});
        if (glossy) {
            Path small;
            small.Circle(ex + 0.8f, 18.2f, 0.35f);
            p.Dot(small, gfx::WithAlpha(Rgba{1, 1, 1, 1}, 0.85f));
        }
        Path lash;
        lash.MoveTo(ex - 2.7f * squeeze, 14.2f);
        lash.QuadTo(ex, 12.6f, ex + 2.7f * squeeze, 14.2f);
        if (glossy) lash.LineTo(ex + side * 3.3f * squeeze, 13.4f);   // the outer corner's flick
        lash.EndOpen();
        // The lash is 1.0 units wide when glossy; otherwise 0.7 with detail and 0.9 without.
        p.Line(lash, glossy ? 1.0f : detail ? 0.7f : 0.9f, dark);
    }
    // The mouth and blush need detail or more than 1.2 px per unit.
    if (detail || pixelsPerUnit > 1.2f) {
        Path mouth;
        if (pose.mouthOpen) {
            mouth.Ellipse(f * 1.1f, 22.8f, 1.4f, 1.0f);
            p.Dot(mouth, gfx::Darken(l.accent, 0.4f));
        } else {
            mouth.MoveTo(-1.3f + f * 1.1f, 22.5f);
            mouth.QuadTo(f * 1.1f, 23.3f, 1.3f + f * 1.1f, 22.5f);
            mouth.EndOpen();
            p.Line(mouth, 0.5f, gfx::Darken(l.skin, 0.5f));
        }
        Path blush;
        blush.Ellipse(-6 + f, 20, 2, 0.9f);
        blush.Ellipse(6 + f, 20, 2, 0.9f);
        p.Dot(blush, gfx::WithAlpha(Rgba{1.0f, 0.45f, 0.5f, 1}, 0.35f));
    }
}

// beat runs one sine cycle as wing goes from 0 to 1. Build calls this first, so every extra sits
// behind the hair and body.
void Wings(FigurePainter& p, const Look& l, const Pose& pose) {
    float beat = std::sin(pose.wing * 2 * kPi);
    switch (l.extra) {
    case Look::Extra::FairyWings: {
        Rgba glass = gfx::WithAlpha(gfx::Lighten(l.accent, 0.4f), 0.55f);
        for (int side = -1; side <= 1; side += 2) {
            // Each upper wing tilts 0.9 rad outward, swinging 0.35 either way with the beat. The
            // wings are unoutlined glass at 55% alpha, so the body shows through them.
            float a = side * (0.9f + 0.35f * beat);
            p.Fill(Turned(Lens(side * 3.0f, 22, 26, 12), side * 3.0f, 34, a), glass, Kind::Glass, false);
            p.Fill(Turned(Lens(side * 3.0f, 38, 16, 8), side * 3.0f, 38, side * (2.1f - 0.2f * beat)), glass, Kind::Glass, false);
        }
        break;
    }
    case Look::Extra::FeatherWings: {
        for (int side = -1; side <= 1; side += 2) {
            Path w;
            // lift raises the wing tip up to 16 units at full beat, while points nearer the body
            // move less.
            float lift = beat * 8;
            w.MoveTo(side * 5.0f, 32);
            w.CubicTo(side * 18.0f, 18 - lift, side * 34.0f, 14 - lift * 1.5f, side * 40.0f, 22 - lift * 2);
            w.LineTo(side * 34.0f, 30 - lift);
            w.LineTo(side * 37.0f, 34 - lift);
            w.LineTo(side * 29.0f, 38 - lift * 0.6f);
            w.LineTo(side * 31.0f, 43 - lift * 0.3f);
            w.LineTo(side * 21.0f, 44);
            w.CubicTo(side * 14.0f, 44, side * 8.0f, 40, side * 5.0f, 38);
            w.Close();
            p.Fill(w, l.accent, Kind::Body);
        }
        break;
    }
    case Look::Extra::SpiderLegs: {
        Path legs;
        for (int side = -1; side <= 1; side += 2)
            for (int k = 0; k < 4; ++k) {
                float y0 = 50 + k * 3.0f;
                // Each of the four legs a side is offset by k radians in phase, so the legs move
                // out of step.
                float phase = std::sin(pose.wing * 2 * kPi + k) * 3;
                legs.MoveTo(side * 6.0f, y0);
                legs.LineTo(side * (20.0f + k * 2), y0 - 12 + k * 5 + phase);
                legs.LineTo(side * (30.0f + k * 2), y0 + 10 + k * 6 - phase);
                legs.EndOpen();
            }
        p.Stroke(legs, 2.2f, l.accent, Kind::Body);
        break;
    }
    case Look::Extra::Cape: {
        Path cape;
        float fl = pose.flow * 10;
        cape.MoveTo(-9, 30);
        cape.CubicTo(-16, 50, -22 - fl, 72, -24 - fl, 86);
        cape.CubicTo(-8 - fl, 90, 8 - fl, 90, 24 - fl, 86);
        cape.CubicTo(22 - fl, 72, 16, 50, 9, 30);
        cape.Close();
        p.Fill(cape, gfx::Darken(l.dress, 0.35f), Kind::Body);
        break;
    }
    case Look::Extra::FoxTail: {
        Path tail;
        // The sway mixes the beat with the flow, and the tip circle follows it.
        float sway = beat * 6 - pose.flow * 6;
        tail.MoveTo(-3, 56);
        tail.CubicTo(-18, 60, -26 + sway, 44, -22 + sway, 30);
        tail.CubicTo(-14 + sway, 36, -8, 48, 3, 52);
        tail.Close();
        p.Fill(tail, l.hair, Kind::Hair);
        Path tip;
        tip.Circle(-22 + sway, 31, 3.2f);
        p.Fill(tip, l.trim, Kind::Flat, false);
        break;
    }
    case Look::Extra::None: break;
    }
}

// The order of calls here is the paint order, from the extras at the back to the hair details at
// the front. A bust omits the legs, skirt, hem band and folds.
void Build(FigurePainter& p, const Look& l, const Pose& pose, bool detail, bool bust) {
    // Pixels per figure unit, used to scale the face.
    float px = p.k();
    // A bust ends above the waist, where a tail would grow: no tail tip floating beside it.
    if (!bust || l.extra != Look::Extra::FoxTail) Wings(p, l, pose);
    BackHair(p, l, pose);
    // Legs and shoes below the skirt.
    float hem = 48 + 40 * l.length;
    if (!bust && hem < 97) {
        Path legs;
        legs.RoundRect(-5, hem - 4, 3.6f, 100 - hem + 2, 1.6f);
        legs.RoundRect(1.4f, hem - 4, 3.6f, 100 - hem + 2, 1.6f);
        p.Fill(legs, l.skin, Kind::Skin);
        Path shoes;
        shoes.Ellipse(-3.4f, 98.5f, 2.8f, 1.8f);
        shoes.Ellipse(3.2f, 98.5f, 2.8f, 1.8f);
        p.Fill(shoes, gfx::Darken(l.dress, 0.4f), Kind::Body);
    }
    // Arms behind the body when they hang; drawn after the body when raised.
    float sy = 31;
    float lex, ley, lhx, lhy, rex, rey, rhx, rhy;
    ArmPoints(-8.5f, sy, -1, pose.leftArm, pose.leftElbow, lex, ley, lhx, lhy);
    ArmPoints(8.5f, sy, 1, pose.rightArm, pose.rightElbow, rex, rey, rhx, rhy);
    // A sleeved arm is a Body stroke in the dress colour; otherwise a Skin stroke. The hand is
    // always a Skin circle added after the arm.
    auto arm = [&](float sx, float ex, float ey, float hx, float hy) {
        Path a;
        a.MoveTo(sx, sy + 1);
        a.LineTo(ex, ey);
        a.LineTo(hx, hy);
        a.EndOpen();
        p.Stroke(a, 4.6f, l.sleeves ? l.dress : l.skin, l.sleeves ? Kind::Body : Kind::Skin);
        if (l.shaded && l.sleeves && detail) {
            // A cuff in the trim colour round the wrist.
            const float dx = hx - ex, dy = hy - ey, len = std::max(0.01f, std::sqrt(dx * dx + dy * dy));
            const float ux = dx / len, uy = dy / len, cx = hx - ux * 2.2f, cy = hy - uy * 2.2f;
            Path cuff;
            cuff.MoveTo(cx - uy * 2.2f, cy + ux * 2.2f);
            cuff.LineTo(cx + uy * 2.2f, cy - ux * 2.2f);
            cuff.EndOpen();
            p.Stroke(cuff, 1.3f, l.trim, Kind::Body, false);
        }
        Path hand;
        hand.Circle(hx, hy, 2.4f);
        p.Fill(hand, l.skin, Kind::Skin);
    };
    // Skirt.
    float fl = pose.flow * 7;
    // Half-width of the hem, scaled by flare: flare 1.2 gives 18 units.
    float w = 15 * l.flare;
    Path skirt;
    skirt.MoveTo(-6.5f, 47);
    skirt.CubicTo(-9, 58, -w - fl * 0.5f, hem - 12, -w - fl, hem);
    skirt.CubicTo(-w * 0.4f - fl, hem + 3, w * 0.4f - fl, hem + 3, w - fl, hem);
    skirt.CubicTo(w - fl * 0.5f, hem - 12, 9, 58, 6.5f, 47);
    skirt.Close();
    // Torso.
    Path torso;
    torso.MoveTo(-8.5f, 30);
    torso.CubicTo(-9.5f, 36, -7, 44, -6.5f, 49);
    torso.LineTo(6.5f, 49);
    torso.CubicTo(7, 44, 9.5f, 36, 8.5f, 30);
    torso.CubicTo(4, 27.5f, -4, 27.5f, -8.5f, 30);
    torso.Close();
    Path neck;
    neck.RoundRect(-2.3f, 23, 4.6f, 8, 2);
    p.Fill(neck, l.skin, Kind::Skin);
    // The arms go behind the body only if both arm angles are below 0.6 rad; otherwise both are
    // drawn in front.
    bool armsBehind = pose.leftArm < 0.6f && pose.rightArm < 0.6f;
    if (armsBehind) {
        arm(-8.5f, lex, ley, lhx, lhy);
        arm(8.5f, rex, rey, rhx, rhy);
    }
    // The skirt is added before the torso so the torso covers its top.
    if (!bust) p.Fill(skirt, l.dress, Kind::Body);
    p.Fill(torso, l.topWhite ? l.trim : l.dress, Kind::Body);
    if (!bust) {
        // A hem band in the trim colour.
        Path band;
        band.MoveTo(-w - fl, hem);
        band.CubicTo(-w * 0.4f - fl, hem + 3, w * 0.4f - fl, hem + 3, w - fl, hem);
        band.EndOpen();
        p.Line(band, 1.6f, l.trim);
    }
    // Collar and sash.
    Path sash;
    sash.MoveTo(-6.8f, 46);
    sash.LineTo(6.8f, 46);
    sash.EndOpen();
    // The sash and collar are details, so they lie above the arms drawn later. topWhite swaps trim
    // and accent between the torso and these lines.
    p.Line(sash, 2.2f, l.topWhite ? l.accent : l.trim);
    Path collar;
    collar.MoveTo(-5, 29);
    collar.LineTo(0, 35);
    collar.LineTo(5, 29);
    collar.EndOpen();
    p.Line(collar, 1.2f, l.topWhite ? l.accent : l.trim);
    if (!armsBehind) {
        arm(-8.5f, lex, ley, lhx, lhy);
        arm(8.5f, rex, rey, rhx, rhy);
    }
    // Head.
    Path head;
    head.MoveTo(-11.5f, 13);
    head.CubicTo(-11.5f, 4, -6, 1.5f, 0, 1.5f);
    head.CubicTo(6, 1.5f, 11.5f, 4, 11.5f, 13);
    head.CubicTo(11.5f, 20, 6, 26, 0, 26);
    head.CubicTo(-6, 26, -11.5f, 20, -11.5f, 13);
    head.Close();
    p.Fill(head, l.skin, Kind::Skin);
    Face(p, l, pose, detail, px);
    Bangs(p, l, pose);
    // Side locks in front of the ears.
    Path locks;
    locks.MoveTo(-12, 12);
    locks.CubicTo(-13, 18, -12.5f, 24, -10 - pose.flow * 2, 28);
    locks.LineTo(-9, 16);
    locks.Close();
    locks.MoveTo(12, 12);
    locks.CubicTo(13, 18, 12.5f, 24, 10 - pose.flow * 2, 28);
    locks.LineTo(9, 16);
    locks.Close();
    p.Fill(locks, l.hair, Kind::Hair);
    // Only the hat parts are marked as headwear; the bangs and locks are not.
    p.BeginHeadwear();
    Hat(p, l, pose, detail);
    p.EndHeadwear();
    if (detail) {
        // Hair strands and a sheen.
        p.BeginHairDetail();
        for (int k = -2; k <= 2; ++k) {
            Path strand;
            strand.MoveTo(k * 3.0f, 2);
            strand.QuadTo(k * 4.5f, 8, k * 4.0f + pose.face * 2, 12);
            strand.EndOpen();
            p.Line(strand, 0.35f, gfx::Darken(l.hair, 0.35f));
        }
        Path sheen;
        sheen.MoveTo(-8, 6);
        sheen.QuadTo(0, 2.5f, 8, 6);
        sheen.EndOpen();
        if (l.shaded) {
            // A broad glossy ring round the crown, brightest at its middle.
            p.Line(sheen, 2.4f, gfx::WithAlpha(gfx::Lighten(l.hair, 0.45f), 0.32f));
            Path core;
            core.MoveTo(-6, 5.2f);
            core.QuadTo(-1, 2.6f, 4, 4.2f);
            core.EndOpen();
            p.Line(core, 0.7f, gfx::WithAlpha(gfx::Lighten(l.hair, 0.8f), 0.7f));
        } else {
            p.Line(sheen, 0.9f, gfx::WithAlpha(gfx::Lighten(l.hair, 0.6f), 0.6f));
        }
        p.EndHairDetail();
        if (!bust)
            for (int k = -1; k <= 1; ++k) {
                Path fold;
                fold.MoveTo(k * 3.0f, 52);
                fold.QuadTo(k * 6.0f - fl * 0.5f, 66, k * 9.0f * l.flare - fl, hem - 2);
                fold.EndOpen();
                p.Line(fold, 0.5f, gfx::Darken(l.dress, 0.3f));
            }
    }
}

}  // namespace

// The outline is height / 110 px, with a floor of 0.8: a height of 220 gives 2 px.
void DrawFigure(Canvas& c, const Look& look, const Pose& pose, float cx, float feetY, float height, bool detail,
                bool mirror) {
    FigurePainter p(c, look, pose, cx, feetY, height, mirror);
    Build(p, look, pose, detail, false);
    p.Paint(std::max(0.8f, height / 110.0f));
}

// Uses the same shoulder points as Build (x = ±8.5, y = 31), so the result matches the drawn
// hand's centre.
void HandPoint(const Pose& pose, bool right, float cx, float feetY, float height, bool mirror, float& x, float& y) {
    float ex, ey;
    if (right) ArmPoints(8.5f, 31, 1, pose.rightArm, pose.rightElbow, ex, ey, x, y);
    else ArmPoints(-8.5f, 31, -1, pose.leftArm, pose.leftElbow, ex, ey, x, y);
    FigureToCanvas(pose, cx, feetY, height, mirror).Apply(x, y);
}

// Maps x, y in place from figure units to canvas pixels.
void FigurePoint(const Pose& pose, float cx, float feetY, float height, bool mirror, float& x, float& y) {
    FigureToCanvas(pose, cx, feetY, height, mirror).Apply(x, y);
}

// The feet line goes at headTop + 0.98 × height. With bob 0, figure y = 2 lands at headTop, just
// under the head's top at 1.5.
void DrawBust(Canvas& c, const Look& look, const Pose& pose, float cx, float headTop, float height, bool mirror) {
    // A separate canvas, so the fade clips only this figure and not what c already holds.
    Canvas bust(c.w, c.h);
    FigurePainter p(bust, look, pose, cx, headTop + height * 0.98f, height, mirror);
    Build(p, look, pose, true, true);
    p.Paint(std::max(1.0f, height / 140.0f));
    // The body fades out above the waist instead of ending in a hard cut.
    float waist = headTop + height * 0.46f;
    Mask fade(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) fade.At(x, y) = gfx::SmoothStep(waist, waist - height * 0.1f, y + 0.5f);
    bust.Clip(fade);
    c.Draw(bust, 0, 0);
}

// who must not be null, since it builds a std::string. Skin and edge colours are shared by all
// names; the others come from keys of the form "look.<who>.<part>". Names not listed only set Long
// hair, and every other field keeps the Look's default.
Look LookOf(const Context& ctx, const char* who) {
    std::string w = who;
    // For who "elf" and part "hair", the key is "look.elf.hair".
    auto C = [&](const char* part) { return ctx.C("look." + w + "." + part); };
    Look l;
    l.skin = ctx.C("look.skin");
    l.edge = ctx.C("look.edge");
    l.hair = C("hair");
    l.dress = C("dress");
    l.trim = C("trim");
    l.eyes = C("eyes");
    l.accent = C("accent");
    if (w == "bravika") {
        l.shaded = true;
        l.hair_ = Look::Hair::Long;
        l.hat = Look::Hat::Ribbon;
        l.topWhite = true;
        l.flare = 1.15f;
    } else if (w == "peldrin") {
        l.shaded = true;
        l.hair_ = Look::Hair::Bob;
        l.hat = Look::Hat::Hood;
        l.flare = 0.95f;
        l.length = 0.9f;
    } else if (w == "quorra") {
        l.shaded = true;
        l.hair_ = Look::Hair::Twin;
        l.flare = 1.1f;
        l.length = 0.8f;
        l.sleeves = false;
    } else if (w == "fenwyl") {
        l.hair_ = Look::Hair::Wild;
        l.hat = Look::Hat::FoxEars;
        l.extra = Look::Extra::FoxTail;
        l.length = 0.75f;
    } else if (w == "dallimer") {
        l.hair_ = Look::Hair::Bob;
        l.extra = Look::Extra::FeatherWings;
        l.length = 0.85f;
    } else if (w == "vessane") {
        l.hair_ = Look::Hair::Long;
        l.hat = Look::Hat::Witch;
        l.extra = Look::Extra::Cape;
        l.flare = 1.2f;
    } else if (w == "sprelle") {
        l.hair_ = Look::Hair::Long;
        l.hat = Look::Hat::Antlers;
        l.flare = 1.35f;
        l.sleeves = true;
    } else if (w == "orbelk") {
        l.hair_ = Look::Hair::Bob;
        l.hat = Look::Hat::Kasa;
        l.flare = 1.1f;
        l.length = 0.85f;
    } else if (w == "tindrel") {
        l.hair_ = Look::Hair::Bob;
        l.extra = Look::Extra::SpiderLegs;
        l.hat = Look::Hat::LeafCrown;
        l.length = 0.7f;
        l.sleeves = false;
    } else if (w == "elf") {
        l.hair_ = Look::Hair::Bob;
        l.extra = Look::Extra::FairyWings;
        l.length = 0.7f;
        l.sleeves = false;
    } else {
        l.hair_ = Look::Hair::Long;
    }
    return l;
}

}  // namespace art
