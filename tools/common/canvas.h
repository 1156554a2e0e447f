// A small painting kit for the content builder: vector paths (lines, quadratic
// and cubic curves) filled or stroked into anti-aliased coverage masks, mask
// blur and growth for glows and outlines, and a floating-point RGBA canvas that
// composites masks, gradients and per-pixel shaders with over / add / erase.
// Everything is deterministic: the same calls give the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/common/canvas_pool.h"
#include "tools/common/image_writers.h"

namespace gfx {

// Straight (not premultiplied) colour, each channel 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};
constexpr Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
Rgba Mix(Rgba a, Rgba b, float t);       // straight lerp of all four channels
Rgba Lighten(Rgba c, float t);            // toward white
Rgba Darken(Rgba c, float t);             // toward black
Rgba Scale(Rgba c, float k);              // colour channels times k, alpha kept
float Clamp01(float v);
float SmoothStep(float e0, float e1, float x);

// 2D affine map: x' = a x + c y + e, y' = b x + d y + f.
struct Xform {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    static Xform Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Xform Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Xform Rotate(float radians);  // positive turns +x toward +y (clockwise on screen)
    // this after `first`: (this * first)(p) = this(first(p)).
    Xform operator*(const Xform& first) const;
    void Apply(float& x, float& y) const;
};

// Contours of points; tags follow FreeType: on-curve, quadratic control, cubic control.
class Path {
public:
    enum Tag : uint8_t { On = 1, Quad = 0, Cubic = 2 };
    struct Point {
        float x, y;
        Tag tag;
    };

    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void QuadTo(float cx, float cy, float x, float y);
    void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // Ends the current contour; an open contour is stroked with round caps.
    void Close();
    void EndOpen();

    void Circle(float cx, float cy, float r);
    void Ellipse(float cx, float cy, float rx, float ry);
    void Rect(float x, float y, float w, float h);
    void RoundRect(float x, float y, float w, float h, float r);
    void Polygon(const std::vector<float>& xy);  // x0, y0, x1, y1, ...
    // Star with n points between radii r1 (points) and r2 (notches), first point at `turn`.
    void Star(float cx, float cy, int n, float r1, float r2, float turn);
    void Append(const Path& other);
    void Transform(const Xform& m);
    Path Transformed(const Xform& m) const;
    bool Empty() const { return points_.empty(); }
    // Bounds of all points (control points included); false when empty.
    bool Bounds(float& x0, float& y0, float& x1, float& y1) const;

    const std::vector<Point>& points() const { return points_; }
    const std::vector<int>& ends() const { return ends_; }  // index of each contour's last point
    const std::vector<bool>& closed() const { return closed_; }

private:
    void FinishContour(bool closed);
    std::vector<Point> points_;
    std::vector<int> ends_;
    std::vector<bool> closed_;
    bool open_ = false;  // a contour is being built
};

// Coverage 0..1 per pixel.
class Mask {
public:
    Mask() = default;
    Mask(int width, int height) : w(width), h(height), v(static_cast<size_t>(width) * height, 0.0f) {}
    float Get(int x, int y) const {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : v[static_cast<size_t>(y) * w + x];
    }
    float& At(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
    bool Empty() const;

    Mask& Union(const Mask& o);      // max
    Mask& Intersect(const Mask& o);  // product
    Mask& Subtract(const Mask& o);   // this * (1 - o)
    Mask& Multiply(float k);         // clamped to 0..1
    // Per-pixel factor, evaluated at pixel centres.
    Mask& Modulate(const std::function<float(float x, float y)>& f);

    int w = 0, h = 0;
    FloatBuffer v;
};

// A mask that covers only part of a canvas, with its top-left corner at (x, y).
struct Patch {
    Mask mask;
    int x = 0, y = 0;
};

// Fill rule: non-zero winding, or even-odd.
Mask FillPath(const Path& path, int w, int h, bool evenOdd = false);
// Strokes every contour (closed ones as loops, open ones with round caps) at `width`.
Mask StrokePath(const Path& path, int w, int h, float width);
// The same into a patch just big enough for the shape (clipped to w x h): cheap
// for small shapes on large canvases.
Patch FillPatch(const Path& path, int w, int h, bool evenOdd = false);
Patch StrokePatch(const Path& path, int w, int h, float width);
// Max of a patch into a full-size mask.
void UnionPatch(Mask& into, const Patch& p);
// Gaussian-like blur (three box passes) of the given radius in pixels.
Mask Blur(const Mask& m, float radius);
// The mask grown by r pixels (anti-aliased disc dilation).
Mask Grow(const Mask& m, float r);
// The mask shrunk by r pixels.
Mask Shrink(const Mask& m, float r);
// The ring of width r just outside the shape.
Mask OutlineOf(const Mask& m, float r);
// Per-pixel coverage from a signed distance (negative inside).
Mask ShapeFromDistance(int w, int h, const std::function<float(float x, float y)>& distance);

enum class Blend : uint8_t {
    Over,   // normal painting
    Add,    // light adds up (glows); clamped when written out
    Erase,  // removes coverage (cuts holes)
    Behind  // paints only where the canvas is not yet covered
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0.0f) {}

    // Premultiplied RGBA of one pixel.
    float* At(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    const float* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    void Composite(int x, int y, Rgba c, float coverage, Blend mode);

    // A mask placed at (ox, oy) in solid colour or coloured per pixel (canvas coords).
    void Paint(const Mask& m, Rgba colour, Blend mode = Blend::Over, int ox = 0, int oy = 0);
    void Paint(const Mask& m, const std::function<Rgba(float x, float y)>& colour, Blend mode = Blend::Over,
               int ox = 0, int oy = 0);
    void Paint(const Patch& p, Rgba colour, Blend mode = Blend::Over) { Paint(p.mask, colour, mode, p.x, p.y); }
    void Paint(const Patch& p, const std::function<Rgba(float x, float y)>& colour, Blend mode = Blend::Over) {
        Paint(p.mask, colour, mode, p.x, p.y);
    }
    // A shader over a rectangle (whole canvas by default): colour per pixel centre.
    void Shade(const std::function<Rgba(float x, float y)>& shader, Blend mode = Blend::Over);
    void Shade(int x0, int y0, int x1, int y1, const std::function<Rgba(float x, float y)>& shader,
               Blend mode = Blend::Over);
    void Fill(const Path& p, Rgba colour, Blend mode = Blend::Over);
    void Stroke(const Path& p, float width, Rgba colour, Blend mode = Blend::Over);
    // Draws another canvas at (dx, dy) with an opacity.
    void Draw(const Canvas& src, int dx, int dy, Blend mode = Blend::Over, float opacity = 1.0f);
    // Coverage (alpha) of the canvas as a mask.
    Mask Alpha() const;
    // Multiplies every pixel (colour and alpha) by the mask.
    void Clip(const Mask& m);
    // Soft glow of the canvas's own shape: its alpha blurred, tinted, added under it.
    void GlowBehind(float radius, Rgba colour, float strength);

    // 8-bit output. Straight alpha; fully transparent pixels are (0, 0, 0, 0).
    // With `opaque` the picture is flattened onto black and alpha is 255.
    Image8 ToImage(bool opaque = false) const;

    int w = 0, h = 0;
    FloatBuffer px;
};

// Linear gradient through colour stops (t in 0..1 ascending) along (x0, y0)-(x1, y1).
struct GradientStop {
    float t;
    Rgba c;
};
Rgba GradientAt(const std::vector<GradientStop>& stops, float t);
std::function<Rgba(float, float)> LinearGradient(float x0, float y0, float x1, float y1,
                                                 std::vector<GradientStop> stops);
std::function<Rgba(float, float)> RadialGradient(float cx, float cy, float r, std::vector<GradientStop> stops);

}  // namespace gfx
