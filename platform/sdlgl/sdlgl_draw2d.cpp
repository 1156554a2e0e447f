// 2D drawing of the SDL/GL kit: every image draw, shapes, text and 2D vertex
// arrays, all through the sprite batcher.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdlgl/sdlgl_backend.h"
#include "platform/sdlgl/sdlgl_kit.h"
#include "platform/sdlgl/text.h"

namespace sdlgl {

namespace {

Blend BlendFor(int mode) {
    switch (mode) {
        case kBlendAdd: return Blend::Add;
        case kBlendSub: return Blend::Sub;
        case kBlendMultiply: return Blend::Multiply;
        default: return Blend::Over;   // none, alpha and anything unknown
    }
}

// Integer square root: the largest n with n * n <= v.
long long ISqrt(long long v) {
    if (v <= 0) return 0;
    long long n = static_cast<long long>(std::sqrt(static_cast<double>(v)));
    while (n * n > v) --n;
    while ((n + 1) * (n + 1) <= v) ++n;
    return n;
}

const double kUnitUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The least screen pixels a hole must spare before a draw is cut around it:
// three more quads cost the software rasteriser about what filling some
// thousand pixels does.
constexpr double kHolePixels = 4096;

// The largest box (x0, y0, x1, y1) of set cells in a w x h grid, one byte a
// cell; false when no cell is set.
bool LargestBox(const uint8_t* cells, int w, int h, int box[4]) {
    // Row by row, the run of set cells ending at it in each column,
    // and the largest rectangle under that skyline (a stack of rising runs).
    std::vector<int> run(static_cast<size_t>(w) + 1, 0), stack;
    long long best = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) run[x] = cells[static_cast<size_t>(y) * w + x] ? run[x] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= w; ++x) {   // run[w] stays 0: empties the stack
            while (!stack.empty() && run[stack.back()] >= run[x]) {
                const int height = run[stack.back()];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long long area = static_cast<long long>(height) * (x - left);
                if (area > best) {
                    best = area;
                    box[0] = left, box[1] = y + 1 - height, box[2] = x, box[3] = y + 1;
                }
            }
            stack.push_back(x);
        }
    }
    return best > 0;
}

// An emptied list kept from draw to draw, one for each kind of element, so
// that once grown a frame of shapes and text allocates nothing. Drawing runs
// on the thread that owns the GL context and never nests these lists.
template <typename T>
std::vector<T>& Scratch() {
    thread_local std::vector<T> list;
    list.clear();
    return list;
}

}  // namespace

// ---- the glyph atlas -------------------------------------------------------------

const GlyphAtlas::Slot* GlyphAtlas::Place(Renderer& r, uint64_t key, int w, int h,
                                          const std::vector<uint8_t>& cov) {
    auto it = slots_.find(key);
    if (it != slots_.end()) return &it->second;
    if (w + 1 > kMaxSize || h + 1 > kMaxSize || cov.size() < static_cast<size_t>(w) * h) return nullptr;
    if (!tex_) {
        size_ = kFirstSize;
        tex_ = r.CreateTexture(size_, size_, nullptr, true);
        if (!tex_) return nullptr;
    }
    while (w + 1 > size_ && size_ < kMaxSize)
        if (!Grow(r)) return nullptr;
    if (shelfX_ + w + 1 > size_) {   // next shelf
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    while (shelfY_ + h + 1 > size_ && size_ < kMaxSize)
        if (!Grow(r)) return nullptr;
    if (shelfY_ + h + 1 > size_) {
        // Full: what is pending goes out, then the atlas starts again.
        r.Flush();
        slots_.clear();
        shelfX_ = shelfY_ = shelfH_ = 0;
    }
    Slot s{shelfX_ + 1, shelfY_ + 1, w, h};
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h + 1);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
        std::memset(&rgba[i * 4], cov[i], 4);   // premultiplied white
    r.UploadUnused(*tex_, s.x, s.y, w, h, rgba.data());
    return &(slots_[key] = s);
}

bool GlyphAtlas::Grow(Renderer& r) {
    // Twice the size, the glyphs placed so far where they were. Their texture
    // coordinates scale by a power of two, exactly: the same texels are read.
    TexturePtr bigger = r.CreateTexture(size_ * 2, size_ * 2, nullptr, true);
    if (!bigger) return false;
    r.Flush();   // pending draws read the old texture
    r.CopyTexture(*tex_, *bigger);
    tex_ = std::move(bigger);
    size_ *= 2;
    return true;
}

// ---- shared pieces -------------------------------------------------------------------

bool SdlGlKit::Drawing() const {
    return initialised_ && (blend_ == kBlendNone || strength_ > 0) && !renderer_.ClipEmpty();
}

SdlGlKit::Paint SdlGlKit::MakePaint(uint32_t rgb, int alpha) const {
    const double s = (blend_ == kBlendNone ? 255 : strength_) / 255.0 * (alpha / 255.0);
    auto ch = [&](int shift, int t) {
        return static_cast<uint8_t>(std::lround((rgb >> shift & 0xFF) * (t / 255.0) * s));
    };
    return Paint{ch(16, tint_[0]), ch(8, tint_[1]), ch(0, tint_[2]),
                 static_cast<uint8_t>(std::lround(255 * s))};
}

BatchState SdlGlKit::StateFor(const Texture* tex, bool wrap) const {
    BatchState st;
    st.texture = tex;
    st.blend = BlendFor(blend_);
    st.filter = static_cast<uint8_t>(filter_);
    st.wrap = wrap ? 1 : 0;
    st.alphaRef = static_cast<int16_t>(alphaRef_);
    return st;
}

BatchState SdlGlKit::StateFor(const Image& im, bool wrap) const {
    BatchState st = StateFor(im.tex.get(), wrap);
    st.shiftX = static_cast<int16_t>(im.tex->ShiftX(im.x));
    st.shiftY = static_cast<int16_t>(im.tex->ShiftY(im.y));
    return st;
}

const SdlGlKit::Outline& SdlGlKit::OutlineOf(const Image& im) const {
    Outline& o = im.outline;
    if (o.state != Outline::Unknown) return o;
    o.state = Outline::Whole;
    o.hole = Outline::HoleUnknown;
    const float whole[4] = {0, 0, float(im.w), float(im.h)};
    std::memcpy(o.box, whole, sizeof whole);
    const Texture& t = *im.tex;
    const CoverageMask& cov = t.coverage;
    if (!cov.Known() || cov.w != t.w || cov.h != t.h) return o;
    // The box of the texels that show, one texel wider on every side: a
    // bilinear sample outside it reads only empty texels.
    int bx0 = im.w, by0 = im.h, bx1 = -1, by1 = -1;
    for (int ty = 0; ty < im.h; ++ty)
        for (int tx = 0; tx < im.w; ++tx)
            if (cov.At(im.x + tx, im.y + ty)) {
                bx0 = std::min(bx0, tx), bx1 = std::max(bx1, tx);
                by0 = std::min(by0, ty), by1 = std::max(by1, ty);
            }
    if (bx1 < 0) {
        o.state = Outline::Empty;
        return o;
    }
    const int x0 = std::max(0, bx0 - 1), y0 = std::max(0, by0 - 1);
    const int x1 = std::min(im.w, bx1 + 2), y1 = std::min(im.h, by1 + 2);
    if (x0 == 0 && y0 == 0 && x1 == im.w && y1 == im.h) return o;   // nothing to skip
    // Still a quad: the software rasteriser pays per triangle edge more than
    // per empty texel, so corners are not cut.
    const float box[4] = {float(x0), float(y0), float(x1), float(y1)};
    std::memcpy(o.box, box, sizeof box);
    o.state = Outline::Box;
    return o;
}

const SdlGlKit::Outline& SdlGlKit::HoleOf(const Image& im) const {
    const Outline& known = OutlineOf(im);
    Outline& o = im.outline;
    if (known.hole != Outline::HoleUnknown) return o;
    o.hole = Outline::NoHole;
    const Texture& t = *im.tex;
    if (known.state == Outline::Empty || t.colourless.empty() || t.changed) return o;
    // The blocks wholly inside the part of the image that shows (its empty
    // margins are left out already).
    const int k = Texture::kBlock, stride = (t.w + k - 1) / k;
    const int x0 = im.x + static_cast<int>(known.box[0]), y0 = im.y + static_cast<int>(known.box[1]);
    const int x1 = im.x + static_cast<int>(known.box[2]), y1 = im.y + static_cast<int>(known.box[3]);
    const int bx0 = (x0 + k - 1) / k, by0 = (y0 + k - 1) / k, bx1 = x1 / k, by1 = y1 / k;
    if (bx1 <= bx0 || by1 <= by0) return o;
    std::vector<uint8_t> blocks;
    for (int by = by0; by < by1; ++by)
        blocks.insert(blocks.end(), t.colourless.begin() + by * stride + bx0, t.colourless.begin() + by * stride + bx1);
    int box[4] = {0, 0, 0, 0};
    if (!LargestBox(blocks.data(), bx1 - bx0, by1 - by0, box)) return o;
    // A bilinear sample at least half a texel inside the colourless texels
    // reads only them; one texel in leaves room for rounding.
    const float hole[4] = {float((bx0 + box[0]) * k - im.x + 1), float((by0 + box[1]) * k - im.y + 1),
                           float((bx0 + box[2]) * k - im.x - 1), float((by0 + box[3]) * k - im.y - 1)};
    std::memcpy(o.holeBox, hole, sizeof hole);
    o.hole = Outline::Hole;
    return o;
}

bool SdlGlKit::TryCopy(const Image& im, int sx, int sy, int w, int h, int x, int y) {
    // Only opaque pixels (an opaque target's, a picture's that shows whole)
    // come out of an unblended draw unchanged.
    if (blend_ != kBlendNone || alphaRef_ >= 0 || tint_[0] != 255 || tint_[1] != 255 || tint_[2] != 255)
        return false;
    renderer_.Realize(*im.tex);
    if (!im.tex->CopiesAsDrawn()) return false;
    renderer_.Blit(*im.tex, im.x + sx, im.y + sy, w, h, x, y);
    return true;
}

void SdlGlKit::EmitImageQuad(const Image& im, const double xy[4][2], const double uv[4][2],
                             int transparent, bool wholeAffine) {
    if (!Drawing()) return;
    const Paint p = MakePaint(0xFFFFFF);
    const float tw = static_cast<float>(im.tex->w), th = static_cast<float>(im.tex->h);
    const bool keyed = transparent && im.tex->alpha;
    const uint8_t opaque = keyed ? 0 : 255;
    const float rx = im.x / tw, ry = im.y / th, rw = im.w / tw, rh = im.h / th;
    auto vertex = [&](double x, double y, double u, double v) {
        return Vertex{static_cast<float>(x), static_cast<float>(y), static_cast<float>(u),
                      static_cast<float>(v), rx, ry, rw, rh, p.r, p.g, p.b, p.a, opaque, {0, 0, 0}};
    };
    uint32_t* idx;
    uint32_t base;
    // A transparent draw of a loaded picture covers only the part that shows:
    // empty texels change nothing under any blend mode. Nor do texels without
    // colour under a bilinear added or taken-away draw, keyed or not (its
    // alpha is left as it was): such draws also leave out the hole in a large
    // picture. (A nearest read of a scaled draw can flip between texels with
    // the last bit of the cut quad's coordinates, so those stay whole.)
    const bool adds = (blend_ == kBlendAdd || blend_ == kBlendSub) && filter_ != 0;
    if ((keyed || adds) && wholeAffine) {
        renderer_.Realize(*im.tex);   // its coverage comes with its pixels
        const Outline& o = OutlineOf(im);
        if (o.state == Outline::Empty) return;
        // screen = P0 + (u - u0) / (u1 - u0) * (P1 - P0) + (v - v0) / (v3 - v0) * (P3 - P0)
        const double du = uv[1][0] - uv[0][0], dv = uv[3][1] - uv[0][1];
        const double ex[2] = {xy[1][0] - xy[0][0], xy[1][1] - xy[0][1]};
        const double ey[2] = {xy[3][0] - xy[0][0], xy[3][1] - xy[0][1]};
        // Rectangles of texels (x0, y0, x1, y1) to cover: the box, or the
        // box less the hole, cut in up to four bands around it.
        float pieces[4][4];
        int n = 0;
        const double imagePixels = std::fabs(ex[0] * ey[1] - ex[1] * ey[0]);
        const double texelPixels = imagePixels / (std::fabs(du) * im.w * std::fabs(dv) * im.h);
        const float* b = o.box;
        const Outline* holed = adds && imagePixels >= kHolePixels ? &HoleOf(im) : nullptr;
        if (holed && holed->hole == Outline::Hole && !im.tex->changed) {
            const float h[4] = {std::max(holed->holeBox[0], b[0]), std::max(holed->holeBox[1], b[1]),
                                std::min(holed->holeBox[2], b[2]), std::min(holed->holeBox[3], b[3])};
            if (h[2] > h[0] && h[3] > h[1] && (h[2] - h[0]) * (h[3] - h[1]) * texelPixels >= kHolePixels) {
                const float bands[4][4] = {{b[0], b[1], b[2], h[1]}, {b[0], h[3], b[2], b[3]},
                                           {b[0], h[1], h[0], h[3]}, {h[2], h[1], b[2], h[3]}};
                for (const auto& r : bands)
                    if (r[2] > r[0] && r[3] > r[1]) std::memcpy(pieces[n++], r, sizeof r);
                if (n == 0) return;   // all hole
            }
        }
        if (n == 0 && o.state == Outline::Box) std::memcpy(pieces[n++], b, sizeof pieces[0]);
        if (n > 0) {
            Vertex* v = renderer_.Begin(StateFor(im), 4 * n, 6 * n, &idx, &base);
            for (int k = 0; k < n; ++k) {
                const float* r = pieces[k];
                const float pts[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
                for (int i = 0; i < 4; ++i) {
                    const double u = pts[i][0] / im.w, w = pts[i][1] / im.h;
                    const double a = (u - uv[0][0]) / du, c = (w - uv[0][1]) / dv;
                    v[4 * k + i] = vertex(xy[0][0] + a * ex[0] + c * ey[0], xy[0][1] + a * ex[1] + c * ey[1], u, w);
                }
                const uint32_t q[6] = {0, 1, 2, 0, 2, 3};
                for (int i = 0; i < 6; ++i) idx[6 * k + i] = base + static_cast<uint32_t>(4 * k) + q[i];
            }
            return;
        }
    }
    Vertex* v = renderer_.Begin(StateFor(im), 4, 6, &idx, &base);
    for (int i = 0; i < 4; ++i) v[i] = vertex(xy[i][0], xy[i][1], uv[i][0], uv[i][1]);
    const uint32_t q[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) idx[i] = base + q[i];
}

void SdlGlKit::EmitSolidRects(const std::vector<int>& rects, uint32_t colour) {
    if (!Drawing() || rects.empty()) return;
    const Paint p = MakePaint(colour & 0xFFFFFF);
    const BatchState st = StateFor(renderer_.White());
    const size_t total = rects.size() / 4;
    constexpr size_t kChunk = 8192;
    for (size_t first = 0; first < total; first += kChunk) {
        const size_t n = std::min(kChunk, total - first);
        uint32_t* idx;
        uint32_t base;
        Vertex* v = renderer_.Begin(st, static_cast<int>(n * 4), static_cast<int>(n * 6), &idx, &base);
        for (size_t k = 0; k < n; ++k) {
            const int* r = &rects[(first + k) * 4];
            const float xs[4] = {float(r[0]), float(r[2]), float(r[2]), float(r[0])};
            const float ys[4] = {float(r[1]), float(r[1]), float(r[3]), float(r[3])};
            for (int i = 0; i < 4; ++i)
                v[k * 4 + i] = Vertex{xs[i], ys[i], 0.5f, 0.5f, 0, 0, 1, 1, p.r, p.g, p.b, p.a,
                                      255, {0, 0, 0}};
            const uint32_t q[6] = {0, 1, 2, 0, 2, 3};
            for (int i = 0; i < 6; ++i) idx[k * 6 + i] = base + static_cast<uint32_t>(k * 4) + q[i];
        }
    }
}

// ---- image draws -------------------------------------------------------------------------

int SdlGlKit::DrawImage(int x, int y, int img, int transparent) {
    const Image* im = Drawable(img);
    if (!im) return -1;
    const double xy[4][2] = {{double(x), double(y)},
                             {double(x + im->w), double(y)},
                             {double(x + im->w), double(y + im->h)},
                             {double(x), double(y + im->h)}};
    if (TryCopy(*im, 0, 0, im->w, im->h, x, y)) return 0;
    EmitImageQuad(*im, xy, kUnitUv, transparent, true);
    return 0;
}

int SdlGlKit::DrawImageStretched(int x1, int y1, int x2, int y2, int img, int transparent) {
    const Image* im = Drawable(img);
    if (!im) return -1;
    if (x1 == x2 || y1 == y2) return 0;
    // Reversed corners flip the picture; 2D draws are never culled.
    const double xy[4][2] = {{double(x1), double(y1)}, {double(x2), double(y1)},
                             {double(x2), double(y2)}, {double(x1), double(y2)}};
    if (x2 - x1 == im->w && y2 - y1 == im->h && TryCopy(*im, 0, 0, im->w, im->h, x1, y1)) return 0;
    EmitImageQuad(*im, xy, kUnitUv, transparent, true);
    return 0;
}

int SdlGlKit::DrawImagePart(int x, int y, int sx, int sy, int w, int h, int img, int transparent) {
    const Image* im = Drawable(img);
    if (!im) return -1;
    // The part is limited to the image; what remains keeps its place.
    const int u0 = std::max(sx, 0), v0 = std::max(sy, 0);
    const int u1 = std::min(sx + w, im->w), v1 = std::min(sy + h, im->h);
    if (u1 <= u0 || v1 <= v0) return 0;
    const double dx = x + (u0 - sx), dy = y + (v0 - sy);
    const double dw = u1 - u0, dh = v1 - v0;
    const double xy[4][2] = {{dx, dy}, {dx + dw, dy}, {dx + dw, dy + dh}, {dx, dy + dh}};
    const double a = double(u0) / im->w, b = double(u1) / im->w;
    const double c = double(v0) / im->h, d = double(v1) / im->h;
    const double uv[4][2] = {{a, c}, {b, c}, {b, d}, {a, d}};
    if (TryCopy(*im, u0, v0, u1 - u0, v1 - v0, x + (u0 - sx), y + (v0 - sy))) return 0;
    EmitImageQuad(*im, xy, uv, transparent);
    return 0;
}

int SdlGlKit::DrawRotated(int x, int y, int px, int py, double sx, double sy, double angle,
                          int img, int transparent, int mirrored) {
    const Image* im = Drawable(img);
    if (!im) return -1;
    // Offsets from the pivot are scaled along the image's own axes, then turned
    // clockwise on screen by the angle.
    const double c = std::cos(angle), s = std::sin(angle);
    const double lx[4] = {0, double(im->w), double(im->w), 0};
    const double ly[4] = {0, 0, double(im->h), double(im->h)};
    double xy[4][2];
    for (int i = 0; i < 4; ++i) {
        const double dx = (lx[i] - px) * sx, dy = (ly[i] - py) * sy;
        xy[i][0] = x + dx * c - dy * s;
        xy[i][1] = y + dx * s + dy * c;
    }
    double uv[4][2];
    for (int i = 0; i < 4; ++i) {
        uv[i][0] = mirrored ? 1 - kUnitUv[i][0] : kUnitUv[i][0];
        uv[i][1] = kUnitUv[i][1];
    }
    EmitImageQuad(*im, xy, uv, transparent, true);
    return 0;
}

int SdlGlKit::DrawImageRotated(int x, int y, double scale, double angle, int img,
                               int transparent, int mirrored) {
    const Image* im = Drawable(img);
    if (!im) return -1;
    return DrawRotated(x, y, im->w / 2, im->h / 2, scale, scale, angle, img, transparent, mirrored);
}

int SdlGlKit::DrawImageRotatedAroundPivot(int x, int y, int px, int py, double scale, double angle,
                                          int img, int transparent, int mirrored) {
    return DrawRotated(x, y, px, py, scale, scale, angle, img, transparent, mirrored);
}

int SdlGlKit::DrawImageRotatedScaledXY(int x, int y, int px, int py, double sx, double sy,
                                       double angle, int img, int transparent, int mirrored) {
    return DrawRotated(x, y, px, py, sx, sy, angle, img, transparent, mirrored);
}

int SdlGlKit::DrawImageMirrored(int x, int y, int img, int transparent) {
    const Image* im = Drawable(img);
    if (!im) return -1;
    const double xy[4][2] = {{double(x), double(y)},
                             {double(x + im->w), double(y)},
                             {double(x + im->w), double(y + im->h)},
                             {double(x), double(y + im->h)}};
    const double uv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    EmitImageQuad(*im, xy, uv, transparent, true);
    return 0;
}

int SdlGlKit::DrawImageAtSubpixel(float x, float y, int img, int transparent) {
    const Image* im = Drawable(img);
    if (!im) return -1;
    const double xy[4][2] = {{x, y}, {x + im->w, y}, {x + im->w, y + im->h}, {x, y + im->h}};
    EmitImageQuad(*im, xy, kUnitUv, transparent, true);
    return 0;
}

int SdlGlKit::DrawImageToQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                              int img, int transparent) {
    const Image* im = Drawable(img);
    if (!im) return -1;
    // Triangles (1, 2, 3) and (1, 3, 4), each mapped affinely.
    const double xy[4][2] = {{double(x1), double(y1)}, {double(x2), double(y2)},
                             {double(x3), double(y3)}, {double(x4), double(y4)}};
    EmitImageQuad(*im, xy, kUnitUv, transparent);
    return 0;
}

// ---- shapes ----------------------------------------------------------------------------

int SdlGlKit::DrawRectangle(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
    if (!initialised_) return -1;
    if (x2 <= x1 || y2 <= y1) return 0;
    if (filled && FillsTarget(x1, y1, x2, y2, colour)) return 0;
    std::vector<int>& r = Scratch<int>();
    if (filled || x2 - x1 <= 2 || y2 - y1 <= 2) {
        r.insert(r.end(), {x1, y1, x2, y2});
    } else {   // the one-pixel border, no pixel twice
        r.insert(r.end(), {x1, y1, x2, y1 + 1,          x1, y2 - 1, x2, y2,
                           x1, y1 + 1, x1 + 1, y2 - 1,  x2 - 1, y1 + 1, x2, y2 - 1});
    }
    EmitSolidRects(r, colour);
    return 0;
}

bool SdlGlKit::FillsTarget(int x1, int y1, int x2, int y2, uint32_t colour) {
    // An opaque colour, unblended or over, on every pixel of the target (a
    // field's or the screen's backdrop) is a clear: no fragment is shaded.
    if (!Drawing() || alphaRef_ >= 0 || (blend_ != kBlendNone && blend_ != kBlendAlpha)) return false;
    int w, h;
    TargetSize(w, h);
    long long c[4];
    VisibleClip(c);
    if (c[0] != 0 || c[1] != 0 || c[2] != w || c[3] != h || x1 > 0 || y1 > 0 || x2 < w || y2 < h) return false;
    const Paint p = MakePaint(colour & 0xFFFFFF);
    if (p.a != 255) return false;
    renderer_.Fill(p.r, p.g, p.b);
    return true;
}

void SdlGlKit::VisibleClip(long long c[4]) const {
    int w, h;
    TargetSize(w, h);
    c[0] = std::max(clip_[0], 0);
    c[1] = std::max(clip_[1], 0);
    c[2] = std::min(clip_[2], w);
    c[3] = std::min(clip_[3], h);
}

int SdlGlKit::DrawCircleShape(int cx, int cy, int r, uint32_t colour, int filled) {
    if (!initialised_) return -1;
    if (r < 0) return 0;
    // Pixel (i, j) is in when (i - cx)^2 + (j - cy)^2 <= r^2. Only rows that
    // can show are worked out (and one more each side, for the edge test).
    long long clip[4];
    VisibleClip(clip);
    const long long R = r, first = std::max(-R, clip[1] - cy - 1), last = std::min(R, clip[3] - cy);
    if (first > last) return 0;
    // half[k]: the reach of row cy + first - 1 + k, -1 outside the circle.
    std::vector<long long>& half = Scratch<long long>();
    half.assign(static_cast<size_t>(last - first + 3), -1);
    for (long long dy = std::max(-R, first - 1); dy <= std::min(R, last + 1); ++dy)
        half[static_cast<size_t>(dy - first + 1)] = ISqrt(R * R - dy * dy);
    // Spans are cut to the visible columns; the cut changes no visible pixel.
    auto span = [&](std::vector<int>& rects, long long a, long long b, long long j) {
        a = std::max(a, clip[0] - 1);
        b = std::min(b, clip[2] + 1);
        if (a < b) rects.insert(rects.end(), {int(a), int(j), int(b), int(j + 1)});
    };
    std::vector<int>& rects = Scratch<int>();
    for (long long dy = first; dy <= last; ++dy) {
        const size_t k = static_cast<size_t>(dy - first + 1);
        const long long h = half[k], j = cy + dy;
        if (filled) {
            span(rects, cx - h, cx + h + 1, j);
            continue;
        }
        // Edge pixels: the ends of the row and those above or below which
        // the next row does not reach.
        const long long inner = std::min({half[k - 1], half[k + 1], h - 1});
        if (inner < 0) {
            span(rects, cx - h, cx + h + 1, j);
        } else {
            span(rects, cx - h, cx - inner, j);
            span(rects, cx + inner + 1, cx + h + 1, j);
        }
    }
    EmitSolidRects(rects, colour);
    return 0;
}

int SdlGlKit::DrawLineSegment(int x1, int y1, int x2, int y2, uint32_t colour) {
    if (!initialised_) return -1;
    // From the centre of pixel (x1, y1) toward that of (x2, y2), one pixel
    // wide, the end pixel left out; runs along the major axis merge.
    const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    const long long n = std::max(std::llabs(dx), std::llabs(dy));
    if (n == 0) return 0;
    const bool horizontal = std::llabs(dx) >= std::llabs(dy);
    auto step = [n](long long d, long long k) {   // round(k * d / n), halves away from zero
        const __int128 a = (2 * static_cast<__int128>(k) * std::llabs(d) + n) / (2 * static_cast<__int128>(n));
        return static_cast<long long>(d < 0 ? -a : a);
    };
    // Along the major axis pixel k sits exactly k steps from the start: only
    // the steps inside the clip are walked.
    long long clip[4];
    VisibleClip(clip);
    const long long start = horizontal ? x1 : y1, dir = (horizontal ? dx : dy) > 0 ? 1 : -1;
    const long long lo = horizontal ? clip[0] : clip[1], hi = horizontal ? clip[2] : clip[3];
    const long long kFirst = std::max(0LL, dir > 0 ? lo - start : start - (hi - 1));
    const long long kEnd = std::min(n, dir > 0 ? hi - start : start - lo + 1);
    std::vector<int>& rects = Scratch<int>();
    long long runStart = kFirst;
    for (long long k = kFirst + 1; k <= kEnd; ++k) {
        const bool breakRun = k == kEnd || (horizontal ? step(dy, k) != step(dy, runStart)
                                                       : step(dx, k) != step(dx, runStart));
        if (!breakRun) continue;
        // Pixels runStart .. k - 1 share a row (or a column).
        const long long ax = x1 + step(dx, runStart), ay = y1 + step(dy, runStart);
        const long long bx = x1 + step(dx, k - 1), by = y1 + step(dy, k - 1);
        rects.insert(rects.end(), {static_cast<int>(std::min(ax, bx)), static_cast<int>(std::min(ay, by)),
                                   static_cast<int>(std::max(ax, bx) + 1),
                                   static_cast<int>(std::max(ay, by) + 1)});
        runStart = k;
    }
    EmitSolidRects(rects, colour);
    return 0;
}

// ---- vertex arrays ----------------------------------------------------------------------

int SdlGlKit::DrawVertexArray3D(const Vertex2D* v, int n, Primitive prim, int texture,
                                int transparent) {
    if (!initialised_ || prim != Primitive::TriangleList) return -1;
    const Image* im = nullptr;
    if (texture != kNoTexture) {
        im = Drawable(texture);
        if (!im) return -1;
    }
    if (!v || n < 3 || !Drawing()) return 0;
    const Texture* tex = im ? im->tex.get() : renderer_.White();
    const bool wrap = wrap_ != 0 && im;
    BatchState st = im ? StateFor(*im, wrap) : StateFor(tex, wrap);
    const bool opaque = !transparent || (im && !im->tex->alpha);
    // Colours blended across a triangle only where its vertices differ.
    auto colourOf = [opaque](const Vertex2D& s) {
        return static_cast<uint32_t>(s.r) << 24 | s.g << 16 | s.b << 8 | (opaque ? 255u : s.a);
    };
    for (int i = 0; i + 2 < n && !st.smooth; i += 3)
        st.smooth = colourOf(v[i]) != colourOf(v[i + 1]) || colourOf(v[i]) != colourOf(v[i + 2]);
    const float tw = static_cast<float>(tex->w), th = static_cast<float>(tex->h);
    const float rx = im ? im->x / tw : 0, ry = im ? im->y / th : 0;
    const float rw = im ? im->w / tw : 1, rh = im ? im->h / th : 1;
    const int triangles = n / 3;
    constexpr int kChunk = 8190;   // triangles per batch piece
    for (int first = 0; first < triangles; first += kChunk) {
        const int count = std::min(kChunk, triangles - first);
        uint32_t* idx;
        uint32_t base;
        Vertex* out = renderer_.Begin(st, count * 3, count * 3, &idx, &base);
        for (int i = 0; i < count * 3; ++i) {
            const Vertex2D& s = v[first * 3 + i];
            const Paint p = MakePaint(static_cast<uint32_t>(s.r) << 16 | s.g << 8 | s.b,
                                      opaque ? 255 : s.a);
            out[i] = Vertex{s.x, s.y, s.u, s.v, rx, ry, rw, rh, p.r, p.g, p.b, p.a,
                            static_cast<uint8_t>(opaque ? 255 : 0), {0, 0, 0}};
            idx[i] = base + static_cast<uint32_t>(i);
        }
    }
    return 0;
}

// ---- text -----------------------------------------------------------------------------

int SdlGlKit::FindFontFamily(const char* sjisFace) { return FontSystem::FindFamily(sjisFace); }

int SdlGlKit::CreateFontObject(const char* face, int size, int thickness, int type, int, int p6,
                               int, int) {
    if (size <= 0) return -1;
    if (!fontSystem_) fontSystem_ = std::make_unique<FontSystem>();
    std::unique_ptr<Font> f = fontSystem_->CreateFont(face ? face : "", size, thickness, type, p6);
    if (!f) return -1;
    const int h = nextFont_++;
    fonts_[h] = std::move(f);
    return h;
}

int SdlGlKit::DeleteFontObject(int font) {
    auto it = fonts_.find(font);
    if (it == fonts_.end()) return -1;
    // Its glyphs stay in the atlas until it fills; their keys are unique.
    renderer_.Flush();
    fonts_.erase(it);
    return 0;
}

void SdlGlKit::DrawGlyph(Font&, const Glyph& g, bool edge, int x, int y, const Paint& p) {
    if (g.width <= 0 || g.height <= 0) return;
    const std::vector<uint8_t>& cov = edge ? g.edge : g.coverage;
    if (cov.empty()) return;
    const GlyphAtlas::Slot* slot =
        atlas_.Place(renderer_, static_cast<uint64_t>(g.id) << 1 | (edge ? 1 : 0), g.width, g.height, cov);
    if (!slot) return;
    const Texture* tex = atlas_.texture();
    uint32_t* idx;
    uint32_t base;
    Vertex* v = renderer_.Begin(StateFor(tex), 4, 6, &idx, &base);
    const float k = 1.0f / static_cast<float>(atlas_.Size());
    const float x0 = static_cast<float>(x + g.left), y0 = static_cast<float>(y + g.cellTop);
    const float x1 = x0 + g.width, y1 = y0 + g.height;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i)
        v[i] = Vertex{xs[i], ys[i], float(kUnitUv[i][0]), float(kUnitUv[i][1]), slot->x * k,
                      slot->y * k, slot->w * k, slot->h * k, p.r, p.g, p.b, p.a, 0, {0, 0, 0}};
    const uint32_t q[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) idx[i] = base + q[i];
}

int SdlGlKit::DrawTextWithFont(int x, int y, const char* sjis, uint32_t colour, int font,
                               uint32_t edgeColour) {
    auto it = fonts_.find(font);
    if (it == fonts_.end() || !sjis || !initialised_) return -1;
    if (!Drawing()) return 0;
    Font& f = *it->second;
    std::vector<PlacedGlyph>& placed = Scratch<PlacedGlyph>();
    f.Layout(sjis, -1, placed);
    // The outline of edged fonts goes under every glyph of the line.
    if (f.EdgeWidth() > 0) {
        const Paint pe = MakePaint(edgeColour & 0xFFFFFF);
        for (const PlacedGlyph& pg : placed) DrawGlyph(f, *pg.glyph, true, x + pg.penX, y, pe);
    }
    const Paint p = MakePaint(colour & 0xFFFFFF);
    for (const PlacedGlyph& pg : placed) DrawGlyph(f, *pg.glyph, false, x + pg.penX, y, p);
    return 0;
}

int SdlGlKit::MeasureTextWidth(const char* sjis, int byteLength, int font) {
    auto it = fonts_.find(font);
    if (it == fonts_.end() || !sjis) return -1;
    return it->second->Measure(sjis, byteLength);
}

bool SdlGlKit::PrepareDrawing() { return initialised_ && renderer_.Ready() && renderer_.WarmUpStep(); }

}  // namespace sdlgl

double SdlGlWarmUp(Kit& k) {
    auto* s = dynamic_cast<sdlgl::SdlGlKit*>(&k);
    if (!s || !s->renderer().Ready()) return -1;
    return s->renderer().WarmUp();
}
