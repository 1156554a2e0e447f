/*
 * Deterministic noise, glows, border fades, ink measuring, scale fitting, lettering and small
 * shape paths for the picture painters. Hash mixes three integers with no state; Rand01 turns that
 * into 0..1, ValueNoise blends those values at lattice corners, and Fbm sums octaves of it. Glows
 * are added to the canvas either through Canvas::Shade or as a blurred mask, while FadeEdges and
 * FadeRound scale colour and alpha down near the borders. Shows sets the one test of a visible
 * texel, which InkBounds and ReachesEdge share and FitScale relies on to pick one scale for a
 * boss's frames. DrawLetters layers glow, outline and gradient face over the same filled path.
 */
#include "tools/art/draw.h"

#include <algorithm>
#include <cmath>

namespace art {

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    // Each of a, b and c is folded in at its own step with xor-shift and multiply rounds, so equal
    // inputs always give the same value.
    uint32_t h = 0x9E3779B9u ^ a;
    h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
    h ^= b * 0xC2B2AE35u;
    h = (h ^ (h >> 13)) * 0x27D4EB2Fu;
    h ^= c * 0x165667B1u;
    h = (h ^ (h >> 15)) * 0x85EBCA6Bu;
    return h ^ (h >> 16);
}

// Keeps the low 24 bits and divides by 2^24 − 1, so the result covers 0 to 1 inclusive; low bits
// 0xFFFFFF give exactly 1.
float Rand01(uint32_t a, uint32_t b, uint32_t c) { return (Hash(a, b, c) & 0xFFFFFF) / 16777215.0f; }

float ValueNoise(float x, float y, uint32_t seed, int period) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Smoothstep easing of the fraction, so the slope is flat at lattice points; tx = 0.25 becomes
    // 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) {
        if (period > 0) {
            // Wraps corner indices into 0..period−1, negative ones included: i = −1 with period 4
            // gives ((−1 % 4) + 4) % 4 = 3, so the noise tiles.
            i = ((i % period) + period) % period;
            j = ((j % period) + period) % period;
        }
        return Rand01(static_cast<uint32_t>(i), static_cast<uint32_t>(j), seed);
    };
    float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    // Bilinear blend: the top pair and the bottom pair are each blended by tx, and those two
    // results are then blended by ty.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fbm(float x, float y, uint32_t seed, int octaves, int period) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed (977 apart), twice the frequency and half the weight;
        // dividing by the summed weights keeps the result in 0..1, e.g. 0.875 for three octaves.
        sum += ValueNoise(x, y, seed + 977u * o, period) * amp;
        total += amp;
        x *= 2;
        y *= 2;
        if (period > 0) period *= 2;
        amp *= 0.5f;
    }
    return sum / total;
}

void AddGlow(Canvas& c, float cx, float cy, float radius, Rgba colour, float strength) {
    AddGlowEllipse(c, cx, cy, radius, radius, 0, colour, strength);
}

void AddGlowEllipse(Canvas& c, float cx, float cy, float rx, float ry, float angle, Rgba colour, float strength) {
    float ca = std::cos(angle), sa = std::sin(angle);
    // Shading is limited to a square reaching 2.6 times the larger radius from the centre; at that
    // distance along the larger axis exp(−6.76) is about 0.0012.
    float reach = 2.6f * std::max(rx, ry);
    int x0 = static_cast<int>(std::floor(cx - reach)), x1 = static_cast<int>(std::ceil(cx + reach));
    int y0 = static_cast<int>(std::floor(cy - reach)), y1 = static_cast<int>(std::ceil(cy + reach));
    c.Shade(x0, y0, x1, y1,
            [&](float x, float y) {
                float dx = x - cx, dy = y - cy;
                // Turns the offset into the ellipse's own axes and divides by the radii, so u² +
                // v² is 1 on the ellipse's rim.
                float u = (dx * ca + dy * sa) / rx, v = (-dx * sa + dy * ca) / ry;
                float k = std::exp(-(u * u + v * v)) * strength * colour.a;
                // Contributions below 0.002 return an empty colour instead of a faint one.
                if (k < 0.002f) return Rgba{};
                return Rgba{colour.r, colour.g, colour.b, k};
            },
            Blend::Add);
}

void AddMaskGlow(Canvas& c, const Mask& m, float radius, Rgba colour, float strength) {
    // The blurred copy of the mask is scaled by strength and then added in the colour.
    Mask g = Blur(m, radius);
    g.Multiply(strength);
    c.Paint(g, colour, Blend::Add);
}

namespace {
// 0 on the border texels, rising to 1 at `margin` px inside.
float EdgeFactor(int w, int h, int x, int y, float margin) {
    // Distance in texels to the nearest border, so border texels get a factor of 0.
    float d = static_cast<float>(std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y)));
    return d >= margin ? 1.0f : gfx::SmoothStep(0, margin, d);
}
}  // namespace

Mask ShiftedMask(const Mask& src, float dx, float dy) {
    Mask m(src.w, src.h);
    // Splits the move into whole and fractional parts; dx = −0.25 gives ix = −1 and fx = 0.75.
    const int ix = static_cast<int>(std::floor(dx)), iy = static_cast<int>(std::floor(dy));
    const float fx = dx - ix, fy = dy - iy;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            const int sx = x - ix, sy = y - iy;
            // Each output texel blends four source texels that sit behind it by the whole move,
            // weighted by the fractions: first along x, then along y.
            const float a = src.Get(sx, sy) * (1 - fx) + src.Get(sx - 1, sy) * fx;
            const float b = src.Get(sx, sy - 1) * (1 - fx) + src.Get(sx - 1, sy - 1) * fx;
            m.At(x, y) = a * (1 - fy) + b * fy;
        }
    return m;
}

Mask EdgeBand(const Mask& m, float dx, float dy, float soft) {
    Mask band = ShiftedMask(m, dx, dy);
    // Inverting the shifted copy, blurring it, thresholding between 0.3 and 0.7 and multiplying by
    // the original leaves only the part of the shape that the moved copy does not cover.
    for (float& v : band.v) v = 1 - v;
    band = Blur(band, soft);
    for (int y = 0; y < band.h; ++y)
        for (int x = 0; x < band.w; ++x) band.At(x, y) = gfx::SmoothStep(0.3f, 0.7f, band.At(x, y)) * m.Get(x, y);
    return band;
}

void FadeEdges(Canvas& c, float margin) { FadeEdges(c, margin, margin); }

void FadeEdges(Canvas& c, float marginX, float marginY) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            float k = 1;
            // The horizontal and vertical fades multiply; a margin of 0 skips that axis entirely.
            if (marginX > 0) k *= gfx::SmoothStep(0, marginX, static_cast<float>(std::min(x, c.w - 1 - x)));
            if (marginY > 0) k *= gfx::SmoothStep(0, marginY, static_cast<float>(std::min(y, c.h - 1 - y)));
            // Texels beyond both margins keep their value untouched.
            if (k >= 1) continue;
            float* p = c.At(x, y);
            for (int i = 0; i < 4; ++i) p[i] *= k;
        }
}

namespace {
// Written out, alpha rounds to 8 bits: below half a step it is nothing.
bool Shows(const Canvas& c, int x, int y) { return c.At(x, y)[3] >= 0.5f / 255.0f; }
}  // namespace

void FadeRound(Canvas& c, float margin) {
    // r is the inscribed circle's radius less half a texel; texel centres are measured from the
    // canvas centre and fade as their distance goes from r − margin out to r.
    const float cx = c.w * 0.5f, cy = c.h * 0.5f, r = std::min(cx, cy) - 0.5f;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float k = gfx::SmoothStep(r, r - margin, std::sqrt(dx * dx + dy * dy));
            if (k >= 1) continue;
            float* p = c.At(x, y);
            for (int i = 0; i < 4; ++i) p[i] *= k;
        }
}

bool InkBounds(const Canvas& c, int& x0, int& y0, int& x1, int& y1) {
    // Starts from an inverted box, so the first shown texel sets all four bounds; with no ink, x1
    // > x0 stays false.
    x0 = c.w;
    y0 = c.h;
    x1 = y1 = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (Shows(c, x, y)) {
                x0 = std::min(x0, x);
                // x1 and y1 are one past the last shown column and row.
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    return x1 > x0;
}

bool ReachesEdge(const Canvas& c) {
    auto shows = [&](int x, int y) { return Shows(c, x, y); };
    // Only the outermost rows and columns are tested.
    for (int x = 0; x < c.w; ++x)
        if (shows(x, 0) || shows(x, c.h - 1)) return true;
    for (int y = 0; y < c.h; ++y)
        if (shows(0, y) || shows(c.w - 1, y)) return true;
    return false;
}

float FitScale(int frames, float ax, float ay, const std::function<Canvas(int frame, float scale)>& paint) {
    auto clear = [&](float scale) {
        for (int f = 0; f < frames; ++f)
            if (ReachesEdge(paint(f, scale))) return false;
        return true;
    };
    // When full size already fits, no probing is needed.
    if (clear(1)) return 1;
    // At half size the art tells how far it reaches from the anchor; that grows
    // with the scale, which gives the scale that just fits (a pixel to spare).
    const float probe = 0.5f;
    float scale = 1;
    for (int f = 0; f < frames; ++f) {
        Canvas c = paint(f, probe);
        int x0, y0, x1, y1;
        // Frames with no ink place no limit on the scale.
        if (!InkBounds(c, x0, y0, x1, y1)) continue;
        auto limit = [&](float room, float reach) {
            // Example: with the anchor at 64 in a 128-wide cell and ink starting at x0 = 14 at the
            // probe, the reach is 50, so the scale is at most 0.5 × 63 / 50 = 0.63; the −1 keeps a
            // pixel to spare.
            if (reach > 0) scale = std::min(scale, probe * (room - 1) / reach);
        };
        limit(ax, ax - x0);
        limit(c.w - ax, x1 - ax);
        limit(ay, ay - y0);
        limit(c.h - ay, y1 - ay);
    }
    // Outlines and glows do not grow quite in step: make sure, shrinking a little more if need be.
    for (int attempt = 0; attempt < 30 && !clear(scale); ++attempt) scale *= 0.98f;
    return scale;
}

void DrawLetters(Canvas& c, const Path& text, const LetterStyle& s) {
    Mask m = FillPath(text, c.w, c.h);
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    text.Bounds(x0, y0, x1, y1);
    if (s.glow.a > 0) {
        // The glow is blurred from the mask grown by the outline width, so it starts where the
        // outline ends.
        Mask g = Blur(Grow(m, s.edgeWidth), s.glowRadius);
        // The blur reaches about three radii; what would pass the border fades out before it.
        const float margin = 3 * s.glowRadius;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) g.At(x, y) *= EdgeFactor(g.w, g.h, x, y, margin);
        c.Paint(g, s.glow, Blend::Over);
    }
    // The outline is painted before the face, so the face covers its inner part.
    if (s.edge.a > 0 && s.edgeWidth > 0) c.Paint(Grow(m, s.edgeWidth), s.edge, Blend::Over);
    Rgba top = s.top, bottom = s.bottom;
    // span is at least 1, so a path with no height divides by 1; the gradient runs from top at y0
    // to bottom at y1.
    float span = std::max(1.0f, y1 - y0);
    c.Paint(m, [&](float, float y) { return gfx::Mix(top, bottom, gfx::Clamp01((y - y0) / span)); }, Blend::Over);
}

std::vector<std::string> SplitChars(const std::string& utf8) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        unsigned char b = static_cast<unsigned char>(utf8[pos]);
        // The byte count comes from the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, otherwise four; the lead byte 0xE3 takes three bytes.
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        out.push_back(utf8.substr(pos, len));
        pos += len;
    }
    return out;
}

Path Lens(float cx, float cy, float len, float width) {
    Path p;
    float h = len * 0.5f, w = width * 0.5f;
    p.MoveTo(cx, cy - h);
    // The two cubics mirror each other, with control points 1.3 half-widths out at 45% of the
    // half-length.
    p.CubicTo(cx + w * 1.3f, cy - h * 0.45f, cx + w * 1.3f, cy + h * 0.45f, cx, cy + h);
    p.CubicTo(cx - w * 1.3f, cy + h * 0.45f, cx - w * 1.3f, cy - h * 0.45f, cx, cy - h);
    p.Close();
    return p;
}

Path Drop(float cx, float cy, float r, float tail) {
    // Round head centred at (cx, cy), tip at (cx, cy - tail).
    Path p;
    // k sets the control-point offset of the two quarter curves that round off the lower half of
    // the head.
    const float k = 0.5522847f * r;
    p.MoveTo(cx, cy - tail);
    p.CubicTo(cx + r * 0.35f, cy - tail * 0.55f, cx + r, cy - r * 0.9f, cx + r, cy);
    p.CubicTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    p.CubicTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    p.CubicTo(cx - r, cy - r * 0.9f, cx - r * 0.35f, cy - tail * 0.55f, cx, cy - tail);
    p.Close();
    return p;
}

Path Turned(const Path& p, float cx, float cy, float angle) {
    // Moves the centre to the origin, rotates, then moves it back; the rightmost transform is
    // applied first.
    return p.Transformed(Xform::Translate(cx, cy) * Xform::Rotate(angle) * Xform::Translate(-cx, -cy));
}

}  // namespace art
