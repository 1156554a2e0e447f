/*
 * Implements the painting kit. Paths record FreeType-tagged points grouped into contours. FillPath
 * and StrokePath turn these into fixed-point FreeType outlines and rasterise them, through one
 * FreeType library per thread, into float coverage masks. The patch variants do the same inside a
 * box just around the path and keep its offset. Masks are then combined, blurred with three box
 * passes, or grown and shrunk through an exact Euclidean distance transform, and handed to Canvas.
 * Canvas stores premultiplied RGBA floats and composites coverage in one of four blend modes;
 * ToImage then clamps and un-premultiplies into 8 bits.
 */
#include "tools/common/canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gfx {

// ---- colour helpers -----------------------------------------------------------

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Hermite ease: 0 at or below e0 and 1 at or above e1. For example, SmoothStep(0, 2, 1) gives t =
// 0.5 and returns 0.5.
float SmoothStep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// t is not clamped, so values outside 0..1 extrapolate past either colour.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Lighten and Darken keep alpha. With t = 0.5, a red channel of 0.2 becomes 0.6 when lightened and
// 0.1 when darkened.
Rgba Lighten(Rgba c, float t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }
Rgba Darken(Rgba c, float t) { return {c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a}; }
Rgba Scale(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Returns the end colours outside the stop range. Otherwise it interpolates within the first pair
// whose upper t reaches t, so stops must ascend. For example, stops 0 (black) and 0.5 (white) at t
// = 0.25 give u = 0.5 and mid grey; t = 0.8 returns white.
Rgba GradientAt(const std::vector<GradientStop>& stops, float t) {
    if (stops.empty()) return {};
    if (t <= stops.front().t) return stops.front().c;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].t) {
            float span = stops[i].t - stops[i - 1].t;
            // A zero-width span takes the upper stop's colour, which gives a hard edge.
            float u = span > 0 ? (t - stops[i - 1].t) / span : 1.0f;
            return Mix(stops[i - 1].c, stops[i].c, u);
        }
    return stops.back().c;
}

// Projects each point onto the axis, so t is 0 at (x0, y0), 1 at (x1, y1) and constant across the
// axis. For the axis (0,0)-(10,0), the point (5, y) gives t = 0.5 for any y.
std::function<Rgba(float, float)> LinearGradient(float x0, float y0, float x1, float y1,
                                                 std::vector<GradientStop> stops) {
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    // A zero-length axis makes the numerator 0 too, so t is 0 everywhere and the first stop fills
    // the whole gradient.
    if (len2 <= 0) len2 = 1;
    return [=](float x, float y) { return GradientAt(stops, ((x - x0) * dx + (y - y0) * dy) / len2); };
}

// t is the distance from the centre divided by r, so t = 1 lies on the circle and the last stop
// colour holds outside it.
std::function<Rgba(float, float)> RadialGradient(float cx, float cy, float r, std::vector<GradientStop> stops) {
    return [=](float x, float y) {
        float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        return GradientAt(stops, d / r);
    };
}

// ---- transforms ---------------------------------------------------------------

Xform Xform::Rotate(float radians) {
    // +x maps to (cos, sin). With y pointing down on screen, a positive angle therefore turns
    // clockwise.
    float c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

// Applies m first, then this. Order matters: Translate(10,0) * Scale(2,2) sends (1,0) to (12,0),
// while the reverse order sends it to (22,0).
Xform Xform::operator*(const Xform& m) const {
    // this(m(p)): [a c e; b d f] x [m.a m.c m.e; m.b m.d m.f]
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

// Both outputs are computed before either is written, because x and y are in-out references.
void Xform::Apply(float& x, float& y) const {
    float nx = a * x + c * y + e;
    float ny = b * x + d * y + f;
    x = nx;
    y = ny;
}

// ---- paths --------------------------------------------------------------------

void Path::FinishContour(bool closed) {
    // Does nothing when no contour is open, so repeated Close or EndOpen calls have no effect.
    if (!open_) return;
    open_ = false;
    // The current contour starts right after the previous contour's end index.
    int first = ends_.empty() ? 0 : ends_.back() + 1;
    int last = static_cast<int>(points_.size()) - 1;
    if (last - first < 1) {  // a lone point draws nothing
        points_.resize(first);
        return;
    }
    // A closed contour whose last point repeats the first loses the duplicate.
    if (closed && points_[last].tag == On && points_[last].x == points_[first].x &&
        points_[last].y == points_[first].y && last - first >= 2) {
        // Requires at least three points, so a two-point closed contour keeps both of its ends.
        points_.pop_back();
        --last;
    }
    // ends_ and closed_ grow together and always hold one entry per finished contour.
    ends_.push_back(last);
    closed_.push_back(closed);
}

void Path::MoveTo(float x, float y) {
    // Starting a new contour finishes any open one as closed, so contours are closed unless
    // EndOpen ends them.
    if (open_) FinishContour(true);
    points_.push_back({x, y, On});
    open_ = true;
}
void Path::LineTo(float x, float y) {
    // With no contour open, LineTo only starts one at that point and draws nothing.
    if (!open_) MoveTo(x, y);
    else points_.push_back({x, y, On});
}
void Path::QuadTo(float cx, float cy, float x, float y) {
    // With no contour open, the control point becomes the start point. CubicTo below does the
    // same.
    if (!open_) MoveTo(cx, cy);
    points_.push_back({cx, cy, Quad});
    points_.push_back({x, y, On});
}
void Path::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (!open_) MoveTo(c1x, c1y);
    points_.push_back({c1x, c1y, Cubic});
    points_.push_back({c2x, c2y, Cubic});
    points_.push_back({x, y, On});
}
void Path::Close() { FinishContour(true); }
void Path::EndOpen() { FinishContour(false); }

void Path::Ellipse(float cx, float cy, float rx, float ry) {
    // The usual Bezier handle length for a quarter circle of unit radius. Four arcs start at the
    // rightmost point and go toward +y.
    const float k = 0.5522847f;
    MoveTo(cx + rx, cy);
    CubicTo(cx + rx, cy + ry * k, cx + rx * k, cy + ry, cx, cy + ry);
    CubicTo(cx - rx * k, cy + ry, cx - rx, cy + ry * k, cx - rx, cy);
    CubicTo(cx - rx, cy - ry * k, cx - rx * k, cy - ry, cx, cy - ry);
    CubicTo(cx + rx * k, cy - ry, cx + rx, cy - ry * k, cx + rx, cy);
    Close();
}
void Path::Circle(float cx, float cy, float r) { Ellipse(cx, cy, r, r); }

void Path::Rect(float x, float y, float w, float h) {
    MoveTo(x, y);
    LineTo(x + w, y);
    LineTo(x + w, y + h);
    LineTo(x, y + h);
    Close();
}

void Path::RoundRect(float x, float y, float w, float h, float r) {
    // The radius is capped at half the shorter side so the corners cannot overlap. For example, w
    // = 10, h = 4, r = 5 becomes r = 2.
    r = std::min(r, std::min(w, h) * 0.5f);
    const float k = 0.5522847f * r;
    MoveTo(x + r, y);
    LineTo(x + w - r, y);
    CubicTo(x + w - r + k, y, x + w, y + r - k, x + w, y + r);
    LineTo(x + w, y + h - r);
    CubicTo(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
    LineTo(x + r, y + h);
    CubicTo(x + r - k, y + h, x, y + h - r + k, x, y + h - r);
    LineTo(x, y + r);
    CubicTo(x, y + r - k, x + r - k, y, x + r, y);
    Close();
}

// Reads coordinates in pairs and ignores a trailing odd one. With an empty list, Close still
// finishes whatever contour was already open.
void Path::Polygon(const std::vector<float>& xy) {
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (i == 0) MoveTo(xy[0], xy[1]);
        else LineTo(xy[i], xy[i + 1]);
    }
    Close();
}

// Places 2n vertices pi/n apart, alternating r1 and r2. Angle 0 points up (-y), and angles
// increase clockwise on screen. For n = 5 and turn = 0, vertices are 36 degrees apart and the
// first is (cx, cy - r1).
void Path::Star(float cx, float cy, int n, float r1, float r2, float turn) {
    for (int i = 0; i < 2 * n; ++i) {
        float a = turn + static_cast<float>(i) * 3.14159265f / n;
        float r = (i % 2 == 0) ? r1 : r2;
        float x = cx + std::sin(a) * r, y = cy - std::cos(a) * r;
        if (i == 0) MoveTo(x, y);
        else LineTo(x, y);
    }
    Close();
}

// Finishes this path's open contour, then copies only the other path's finished contours, shifting
// their end indices by this path's point count.
void Path::Append(const Path& o) {
    if (open_) FinishContour(true);
    int base = static_cast<int>(points_.size());
    // Stopping at the last end index leaves out any still-open points. Otherwise the next
    // FinishContour here would count them as the start of its contour.
    points_.insert(points_.end(), o.points_.begin(), o.points_.begin() + (o.ends_.empty() ? 0 : o.ends_.back() + 1));
    for (size_t i = 0; i < o.ends_.size(); ++i) {
        ends_.push_back(o.ends_[i] + base);
        closed_.push_back(o.closed_[i]);
    }
}

// Moves every point, including those of a contour still being built.
void Path::Transform(const Xform& m) {
    for (Point& p : points_) m.Apply(p.x, p.y);
}

// Control points are included, so the box can be larger than the curve itself; callers treat it as
// an outer bound.
bool Path::Bounds(float& x0, float& y0, float& x1, float& y1) const {
    if (points_.empty()) return false;
    x0 = x1 = points_[0].x;
    y0 = y1 = points_[0].y;
    for (const Point& p : points_) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return true;
}

Path Path::Transformed(const Xform& m) const {
    Path p = *this;
    p.Transform(m);
    return p;
}

// ---- rasterising through FreeType's anti-aliasing rasteriser -----------------

namespace {

// Creates one FreeType library per thread on first use and releases it at thread exit, so threads
// never share a library. A failed start throws.
FT_Library ThreadLibrary() {
    struct Holder {
        FT_Library lib = nullptr;
        Holder() {
            if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType did not start");
        }
        ~Holder() { FT_Done_FreeType(lib); }
    };
    thread_local Holder holder;
    return holder.lib;
}

// Passes the target mask into the span callback through FreeType's void* user pointer.
struct SpanTarget {
    Mask* mask;
};

// Outline y was negated, so FreeType's scanline y maps to row -y - 1. For example, y = -1, the
// band just under the top edge, is row 0.
void WriteSpans(int y, int count, const FT_Span* spans, void* user) {
    Mask& m = *static_cast<SpanTarget*>(user)->mask;
    int row = -y - 1;
    if (row < 0 || row >= m.h) return;
    for (int i = 0; i < count; ++i) {
        float cov = spans[i].coverage / 255.0f;
        int x0 = std::max<int>(0, spans[i].x);
        int x1 = std::min<int>(m.w, spans[i].x + spans[i].len);
        for (int x = x0; x < x1; ++x) {
            float& v = m.At(x, row);
            // Keeps the maximum, so outlines split by ToOutlines combine as a union instead of
            // summing.
            v = std::max(v, cov);
        }
    }
}

// FreeType's outline of the chosen contours (y flipped: FreeType's y points up).
struct FtOutline {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> contours;
    // The returned outline points into these vectors, so it is valid only while they stay alive
    // and unchanged.
    FT_Outline Get(bool evenOdd) {
        FT_Outline o{};
        // These counts are cast to short, which is why ToOutlines starts a new outline before
        // 32000 points.
        o.n_points = static_cast<short>(points.size());
        o.n_contours = static_cast<short>(contours.size());
        o.points = points.data();
        o.tags = tags.data();
        o.contours = contours.data();
        o.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
        return o;
    }
};

// Converts to 26.6 fixed point: 1.5 pixels becomes 96.
FT_Pos ToFixed(float v) { return static_cast<FT_Pos>(std::lround(static_cast<double>(v) * 64.0)); }

// Groups contours into outlines of at most 32000 points; `keep` picks the contours.
std::vector<FtOutline> ToOutlines(const Path& path, const std::function<bool(size_t)>& keep) {
    // Walks contours by end index and keeps each one whole. It starts a new outline when the next
    // contour would pass 32000 points. With no contours it returns one empty outline.
    std::vector<FtOutline> out(1);
    const auto& pts = path.points();
    const auto& ends = path.ends();
    int first = 0;
    for (size_t c = 0; c < ends.size(); ++c) {
        int last = ends[c];
        if (keep(c)) {
            int n = last - first + 1;
            // A fill rule only counts contours that share an outline, so winding between separate
            // outlines does not cancel.
            if (out.back().points.size() + n > 32000) out.emplace_back();
            FtOutline& o = out.back();
            for (int i = first; i <= last; ++i) {
                // y is negated because FreeType's y axis points up.
                o.points.push_back({ToFixed(pts[i].x), ToFixed(-pts[i].y)});
                char tag = pts[i].tag == Path::On ? FT_CURVE_TAG_ON
                           : pts[i].tag == Path::Quad ? FT_CURVE_TAG_CONIC
                                                      : FT_CURVE_TAG_CUBIC;
                o.tags.push_back(tag);
            }
            o.contours.push_back(static_cast<short>(o.points.size() - 1));
        }
        // first advances past skipped contours too, so indices stay aligned with the path's
        // points.
        first = last + 1;
    }
    return out;
}

// Direct anti-aliased mode sends coverage spans to WriteSpans instead of writing a bitmap. The
// clip box is the mask in flipped space: x from 0 to w, y from -h to 0.
void RenderOutline(FT_Outline& outline, Mask& m) {
    // Empty outlines return before FreeType is called.
    if (outline.n_points == 0) return;
    SpanTarget target{&m};
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = WriteSpans;
    params.user = &target;
    params.clip_box.xMin = 0;
    params.clip_box.yMin = -m.h;
    params.clip_box.xMax = m.w;
    params.clip_box.yMax = 0;
    FT_Outline_Render(ThreadLibrary(), &outline, &params);
}

}  // namespace

// Renders every outline group into one w x h mask in the path's own coordinates; anything outside
// is cut off.
Mask FillPath(const Path& path, int w, int h, bool evenOdd) {
    Mask m(w, h);
    for (FtOutline& o : ToOutlines(path, [](size_t) { return true; })) {
        FT_Outline outline = o.Get(evenOdd);
        RenderOutline(outline, m);
    }
    return m;
}

// Runs two passes, closed contours first and then open ones. FT_Stroker_ParseOutline takes one
// opened flag for a whole outline, so the two kinds cannot share one.
Mask StrokePath(const Path& path, int w, int h, float width) {
    Mask m(w, h);
    FT_Library lib = ThreadLibrary();
    for (int pass = 0; pass < 2; ++pass) {
        bool opened = pass == 1;
        // Keeps contours whose closed flag differs from opened: closed contours on pass 0, open
        // ones on pass 1.
        for (FtOutline& o : ToOutlines(path, [&](size_t c) { return path.closed()[c] != opened; })) {
            if (o.points.empty()) continue;
            FT_Outline src = o.Get(false);
            FT_Stroker stroker = nullptr;
            // If a stroker cannot be created, that outline is skipped with no error.
            if (FT_Stroker_New(lib, &stroker) != 0) continue;
            // The stroker radius is half the width in 26.6 fixed point: width 4 gives 4 * 32 =
            // 128, which is 2 pixels.
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(width * 32.0f), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            if (FT_Stroker_ParseOutline(stroker, &src, opened) == 0) {
                FT_UInt np = 0, nc = 0;
                FT_Stroker_GetCounts(stroker, &np, &nc);
                FT_Outline stroked{};
                // Allocates the counted size, then zeroes the counts because FT_Stroker_Export
                // appends to an outline's existing contents.
                if (np > 0 && FT_Outline_New(lib, np, nc, &stroked) == 0) {
                    stroked.n_points = 0;
                    stroked.n_contours = 0;
                    FT_Stroker_Export(stroker, &stroked);
                    RenderOutline(stroked, m);
                    // Each stroked outline is freed right after it is rendered into m.
                    FT_Outline_Done(lib, &stroked);
                }
            }
            FT_Stroker_Done(stroker);
        }
    }
    return m;
}

namespace {

// The integer box (clipped to w x h) around a path's points grown by `margin`;
// false when nothing of it is on the canvas.
bool PatchBox(const Path& path, int w, int h, float margin, int& x0, int& y0, int& x1, int& y1) {
    float fx0, fy0, fx1, fy1;
    if (!path.Bounds(fx0, fy0, fx1, fy1)) return false;
    // Floor and ceil keep partly covered pixels. Clamping to the canvas makes a shape lying wholly
    // off one side give an empty box.
    x0 = std::max(0, static_cast<int>(std::floor(fx0 - margin)));
    y0 = std::max(0, static_cast<int>(std::floor(fy0 - margin)));
    x1 = std::min(w, static_cast<int>(std::ceil(fx1 + margin)));
    y1 = std::min(h, static_cast<int>(std::ceil(fy1 + margin)));
    return x1 > x0 && y1 > y0;
}

}  // namespace

// Shifts the path so the box corner becomes the origin, renders at box size and keeps the offset.
// A one-pixel margin holds the anti-aliased edge. An empty or off-canvas path gives an empty mask
// at (0, 0).
Patch FillPatch(const Path& path, int w, int h, bool evenOdd) {
    Patch p;
    int x0, y0, x1, y1;
    if (!PatchBox(path, w, h, 1.0f, x0, y0, x1, y1)) return p;
    p.x = x0;
    p.y = y0;
    p.mask = FillPath(path.Transformed(Xform::Translate(static_cast<float>(-x0), static_cast<float>(-y0))), x1 - x0,
                      y1 - y0, evenOdd);
    return p;
}

Patch StrokePatch(const Path& path, int w, int h, float width) {
    Patch p;
    int x0, y0, x1, y1;
    // The margin adds half the stroke width plus one: width 6 grows the box by 4 pixels on each
    // side.
    if (!PatchBox(path, w, h, width * 0.5f + 1.0f, x0, y0, x1, y1)) return p;
    p.x = x0;
    p.y = y0;
    p.mask = StrokePath(path.Transformed(Xform::Translate(static_cast<float>(-x0), static_cast<float>(-y0))), x1 - x0,
                        y1 - y0, width);
    return p;
}

// Places the patch at its offset and keeps the larger coverage. Pixels outside the target are
// skipped.
void UnionPatch(Mask& into, const Patch& p) {
    for (int y = 0; y < p.mask.h; ++y) {
        int ty = y + p.y;
        if (ty < 0 || ty >= into.h) continue;
        for (int x = 0; x < p.mask.w; ++x) {
            int tx = x + p.x;
            if (tx < 0 || tx >= into.w) continue;
            float& v = into.At(tx, ty);
            v = std::max(v, p.mask.v[static_cast<size_t>(y) * p.mask.w + x]);
        }
    }
}

// ---- mask operations ------------------------------------------------------------

bool Mask::Empty() const {
    // A mask with no pixels counts as empty.
    for (float x : v)
        if (x > 0) return false;
    return true;
}

Mask& Mask::Union(const Mask& o) {
    // Only the shared prefix is combined. Masks of different sizes are paired by flat index, not
    // by position.
    for (size_t i = 0; i < v.size() && i < o.v.size(); ++i) v[i] = std::max(v[i], o.v[i]);
    return *this;
}
Mask& Mask::Intersect(const Mask& o) {
    // Pixels beyond o's size become zero, whereas Union and Subtract leave them unchanged.
    for (size_t i = 0; i < v.size(); ++i) v[i] *= i < o.v.size() ? o.v[i] : 0.0f;
    return *this;
}
Mask& Mask::Subtract(const Mask& o) {
    // o = 1 clears a pixel and o = 0.25 keeps three quarters of it.
    for (size_t i = 0; i < v.size() && i < o.v.size(); ++i) v[i] *= 1.0f - o.v[i];
    return *this;
}
Mask& Mask::Multiply(float k) {
    // Scaling up saturates at 1, so the scale cannot be undone by a later divide.
    for (float& x : v) x = Clamp01(x * k);
    return *this;
}
Mask& Mask::Modulate(const std::function<float(float, float)>& f) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float& m = At(x, y);
            // f is not evaluated where coverage is zero.
            if (m > 0) m = Clamp01(m * f(x + 0.5f, y + 0.5f));
        }
    return *this;
}

namespace {

// Box widths whose three passes approximate a Gaussian of deviation sigma.
void BoxesForGauss(float sigma, int sizes[3]) {
    // Picks odd width wl and wu = wl + 2; the first m passes use wl so the combined variance is
    // near sigma squared. For sigma = 2: ideal = sqrt(17) ≈ 4.12, wl = 3, wu = 5, mIdeal = -24 /
    // -16 = 1.5, which rounds to 2, giving widths 3, 3, 5.
    float ideal = std::sqrt(12.0f * sigma * sigma / 3.0f + 1.0f);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    int wu = wl + 2;
    float mIdeal = (12 * sigma * sigma - 3 * wl * wl - 4 * 3 * wl - 3 * 3) / (-4.0f * wl - 4);
    int m = static_cast<int>(std::lround(mIdeal));
    for (int i = 0; i < 3; ++i) sizes[i] = i < m ? wl : wu;
}

void BoxPass(const float* src, float* dst, int n, int stride, int r) {
    // Running sum over [i - r, i + r], zero outside.
    float sum = 0;
    // Dividing by the full window even near the ends treats outside values as zero, so edges fade.
    // stride lets one pass walk a row (1) or a column (w).
    float inv = 1.0f / (2 * r + 1);
    // Seeds the window for i = 0, which reaches only r samples to the right.
    for (int i = 0; i <= r && i < n; ++i) sum += src[i * stride];
    for (int i = 0; i < n; ++i) {
        dst[i * stride] = sum * inv;
        int add = i + r + 1, sub = i - r;
        // Slides the window for i + 1 by adding the entering sample and dropping the leaving one.
        if (add < n) sum += src[add * stride];
        if (sub >= 0) sum -= src[sub * stride];
    }
}

}  // namespace

Mask Blur(const Mask& m, float radius) {
    // Radii at or below 0.3 return an unchanged copy.
    if (radius <= 0.3f) return m;
    int sizes[3];
    BoxesForGauss(radius, sizes);
    Mask a = m, b(m.w, m.h);
    for (int pass = 0; pass < 3; ++pass) {
        int r = (sizes[pass] - 1) / 2;
        // A width-1 box leaves values unchanged, so that pass is skipped.
        if (r <= 0) continue;
        for (int y = 0; y < m.h; ++y) BoxPass(&a.v[static_cast<size_t>(y) * m.w], &b.v[static_cast<size_t>(y) * m.w], m.w, 1, r);
        // Each pass goes horizontally from a into b, then vertically back into a, so the result
        // always ends in a.
        for (int x = 0; x < m.w; ++x) BoxPass(&b.v[x], &a.v[x], m.h, m.w, r);
    }
    return a;
}

namespace {

// Squared Euclidean distance transform along one line (Felzenszwalb and Huttenlocher).
void Edt1D(const float* f, float* d, int n, std::vector<int>& v, std::vector<double>& z) {
    // Builds the lower envelope of parabolas (p - q)^2 + f[q]. v holds the envelope's sample
    // indices and z the crossings between them, so z needs n + 1 slots. The output is capped at
    // 1e20.
    const double inf = 1e30;
    // The position where the parabolas rooted at q and p intersect.
    auto cross = [&](int q, int p) {
        return ((static_cast<double>(f[q]) + static_cast<double>(q) * q) -
                (static_cast<double>(f[p]) + static_cast<double>(p) * p)) /
               (2.0 * (q - p));
    };
    int k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (int q = 1; q < n; ++q) {
        double s = cross(q, v[k]);
        while (s <= z[k]) {
            --k;
            s = cross(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        double dq = q - v[k];
        d[q] = static_cast<float>(std::min(1e20, dq * dq + f[v[k]]));
    }
}

}  // namespace

Mask Grow(const Mask& m, float r) {
    // Thresholds at 0.5 and takes an exact distance transform from pixel centres. Each pixel gets
    // r + 1 - distance, clamped, or its original value if that is larger. For r = 2, a pixel 2.5
    // away gets 0.5 and one 3 away gets 0. r <= 0 returns a copy.
    if (r <= 0) return m;
    const float inf = 1e20f;
    int w = m.w, h = m.h, n = std::max(w, h);
    FloatBuffer f(static_cast<size_t>(w) * h);
    // Pixels with coverage of at least 0.5 form the zero set; weaker edge coverage counts as
    // outside.
    for (size_t i = 0; i < f.size(); ++i) f[i] = m.v[i] >= 0.5f ? 0.0f : inf;
    std::vector<float> line(n), out(n);
    std::vector<int> v(n);
    std::vector<double> z(n + 1);
    // Columns first, then rows over the column results. The separable passes give the exact 2D
    // squared distance.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) line[y] = f[static_cast<size_t>(y) * w + x];
        Edt1D(line.data(), out.data(), h, v, z);
        for (int y = 0; y < h; ++y) f[static_cast<size_t>(y) * w + x] = out[y];
    }
    for (int y = 0; y < h; ++y) {
        Edt1D(&f[static_cast<size_t>(y) * w], out.data(), w, v, z);
        std::copy(out.begin(), out.begin() + w, f.begin() + static_cast<size_t>(y) * w);
    }
    Mask g(w, h);
    for (size_t i = 0; i < f.size(); ++i) {
        // With no inside pixel anywhere, the sentinel stays and the grown coverage is zero, so
        // only the original values remain.
        float d = f[i] >= inf * 0.5f ? inf : std::sqrt(f[i]);
        // Inside pixel centres sit half a pixel in from the shape's edge.
        g.v[i] = std::max(m.v[i], Clamp01(r + 1.0f - d));
    }
    return g;
}

Mask Shrink(const Mask& m, float r) {
    // Grows the inverted mask and inverts back, so a pixel stays covered only if no outside pixel
    // lies within about r of it.
    Mask inv(m.w, m.h);
    for (size_t i = 0; i < m.v.size(); ++i) inv.v[i] = 1.0f - m.v[i];
    Mask g = Grow(inv, r);
    for (size_t i = 0; i < g.v.size(); ++i) g.v[i] = 1.0f - g.v[i];
    return g;
}

Mask OutlineOf(const Mask& m, float r) {
    // The grown mask times (1 - m). A half-covered edge pixel of m keeps half its coverage in the
    // ring.
    Mask g = Grow(m, r);
    return g.Subtract(m);
}

Mask ShapeFromDistance(int w, int h, const std::function<float(float, float)>& distance) {
    // Coverage is 0.5 minus the signed distance at the pixel centre. Distance -0.5 or less is
    // full, +0.5 or more is empty, and 0 is half.
    Mask m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.At(x, y) = Clamp01(0.5f - distance(x + 0.5f, y + 0.5f));
    return m;
}

// ---- canvas ---------------------------------------------------------------------

void Canvas::Composite(int x, int y, Rgba c, float coverage, Blend mode) {
    // The colour arrives straight and is premultiplied here by alpha times coverage, because the
    // canvas holds premultiplied values.
    float a = c.a * coverage;
    if (a <= 0) return;
    float* p = At(x, y);
    float sr = c.r * a, sg = c.g * a, sb = c.b * a;
    switch (mode) {
    // Over adds the source to the destination scaled by 1 - a. White at a = 0.5 over opaque black
    // gives 0.5 grey with alpha 1.
    case Blend::Over:
        p[0] = sr + p[0] * (1 - a);
        p[1] = sg + p[1] * (1 - a);
        p[2] = sb + p[2] * (1 - a);
        p[3] = a + p[3] * (1 - a);
        break;
    // Colour sums without a limit and is clamped only by ToImage; alpha is capped at 1.
    case Blend::Add:
        p[0] += sr;
        p[1] += sg;
        p[2] += sb;
        p[3] = std::min(1.0f, p[3] + a);
        break;
    // Ignores the colour and scales the whole pixel by 1 - a; a = 1 clears the pixel.
    case Blend::Erase: {
        float k = 1 - Clamp01(a);
        p[0] *= k;
        p[1] *= k;
        p[2] *= k;
        p[3] *= k;
        break;
    }
    // The source fills only the uncovered fraction: an opaque pixel is untouched, and a
    // transparent one gets the plain source.
    case Blend::Behind: {
        float k = 1 - Clamp01(p[3]);
        p[0] += sr * k;
        p[1] += sg * k;
        p[2] += sb * k;
        p[3] += a * k;
        break;
    }
    }
}

void Canvas::Paint(const Mask& m, Rgba colour, Blend mode, int ox, int oy) {
    // Loops only over the overlap of the placed mask and the canvas, and skips pixels with zero
    // coverage.
    int y0 = std::max(0, oy), y1 = std::min(h, oy + m.h);
    int x0 = std::max(0, ox), x1 = std::min(w, ox + m.w);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float cov = m.v[static_cast<size_t>(y - oy) * m.w + (x - ox)];
            if (cov > 0) Composite(x, y, colour, cov, mode);
        }
}

void Canvas::Paint(const Mask& m, const std::function<Rgba(float, float)>& colour, Blend mode, int ox, int oy) {
    int y0 = std::max(0, oy), y1 = std::min(h, oy + m.h);
    int x0 = std::max(0, ox), x1 = std::min(w, ox + m.w);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float cov = m.v[static_cast<size_t>(y - oy) * m.w + (x - ox)];
            // The colour function gets canvas coordinates at pixel centres, not mask coordinates.
            if (cov > 0) Composite(x, y, colour(x + 0.5f, y + 0.5f), cov, mode);
        }
}

void Canvas::Shade(const std::function<Rgba(float, float)>& shader, Blend mode) { Shade(0, 0, w, h, shader, mode); }

// The rectangle is half-open, [x0, x1) by [y0, y1), and is clamped to the canvas.
void Canvas::Shade(int x0, int y0, int x1, int y1, const std::function<Rgba(float, float)>& shader, Blend mode) {
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(w, x1);
    y1 = std::min(h, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Composite(x, y, shader(x + 0.5f, y + 0.5f), 1.0f, mode);
}

// Goes through a patch, so only the path's box is rasterised.
void Canvas::Fill(const Path& p, Rgba colour, Blend mode) { Paint(FillPatch(p, w, h), colour, mode); }

void Canvas::Stroke(const Path& p, float width, Rgba colour, Blend mode) {
    Paint(StrokePatch(p, w, h, width), colour, mode);
}

void Canvas::Draw(const Canvas& src, int dx, int dy, Blend mode, float opacity) {
    // Source pixels are already premultiplied, so opacity scales all four channels and no alpha
    // multiply is needed.
    int y0 = std::max(0, dy), y1 = std::min(h, dy + src.h);
    int x0 = std::max(0, dx), x1 = std::min(w, dx + src.w);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float* s = src.At(x - dx, y - dy);
            float a = s[3] * opacity;
            float r = s[0] * opacity, g = s[1] * opacity, b = s[2] * opacity;
            // Skips pixels that change nothing in any mode. A pixel with colour but zero alpha
            // still adds under Add.
            if (a <= 0 && r <= 0 && g <= 0 && b <= 0) continue;
            float* p = At(x, y);
            switch (mode) {
            case Blend::Over:
                p[0] = r + p[0] * (1 - a);
                p[1] = g + p[1] * (1 - a);
                p[2] = b + p[2] * (1 - a);
                p[3] = a + p[3] * (1 - a);
                break;
            case Blend::Add:
                p[0] += r;
                p[1] += g;
                p[2] += b;
                p[3] = std::min(1.0f, p[3] + a);
                break;
            case Blend::Erase: {
                float k = 1 - Clamp01(a);
                for (int c = 0; c < 4; ++c) p[c] *= k;
                break;
            }
            case Blend::Behind: {
                float k = 1 - Clamp01(p[3]);
                p[0] += r * k;
                p[1] += g * k;
                p[2] += b * k;
                p[3] += a * k;
                break;
            }
            }
        }
}

Mask Canvas::Alpha() const {
    Mask m(w, h);
    // Clamped to 0..1 so the mask stays in range.
    for (size_t i = 0; i < m.v.size(); ++i) m.v[i] = Clamp01(px[i * 4 + 3]);
    return m;
}

void Canvas::Clip(const Mask& m) {
    // Pixels are paired by flat index. Canvas pixels beyond the mask are left unchanged.
    for (size_t i = 0; i < m.v.size() && i * 4 < px.size(); ++i)
        for (int c = 0; c < 4; ++c) px[i * 4 + c] *= m.v[i];
}

void Canvas::GlowBehind(float radius, Rgba colour, float strength) {
    // Blurs the canvas's own alpha, scales it with a cap at 1 and paints it Behind, so the glow
    // shows around edges and not over opaque pixels. Strength 2 fully tints a blurred pixel of
    // 0.5.
    Mask g = Blur(Alpha(), radius);
    g.Multiply(strength);
    Paint(g, colour, Blend::Behind);
}

Image8 Canvas::ToImage(bool opaque) const {
    Image8 out(w, h);
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
        const float* p = &px[i * 4];
        uint8_t* o = &out.rgba[i * 4];
        // Keeping premultiplied channels is the picture flattened onto black.
        if (opaque) {
            o[0] = to8(p[0]);
            o[1] = to8(p[1]);
            o[2] = to8(p[2]);
            o[3] = 255;
            continue;
        }
        float a = Clamp01(p[3]);
        uint8_t a8 = to8(a);
        if (a8 == 0) continue;  // fully transparent texels stay black
        // Un-premultiplies by the clamped alpha. Add can leave colour above alpha, and to8 clamps
        // the result.
        o[0] = to8(p[0] / a);
        o[1] = to8(p[1] / a);
        o[2] = to8(p[2] / a);
        o[3] = a8;
    }
    return out;
}

}  // namespace gfx
