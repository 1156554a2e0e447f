#include "stage/ripple.h"

#include <cstdlib>
#include <cstring>

#include "framework/image_table.h"
#include "framework/vmath.h"

RippleMesh RippleMeshes[3];

void ResetRippleMeshes() {
    for (RippleMesh& m : RippleMeshes) {
        m.Free();
        m = RippleMesh{};
    }
}

void RippleMesh::Free() {
    std::free(vertices);
    vertices = nullptr;
    enabled = 0;
}

// Which corner of its cell each of the six vertices takes.
static bool CornerRight(int k) { return k == 2 || k == 3 || k == 5; }
static bool CornerDown(int row, int k) {
    return (row % 2 == 0) ? (k == 1 || k == 4 || k == 5) : (k == 0 || k == 2 || k == 3);
}

bool RippleMesh::Create(float left, float top, float w, float h) {
    if (!(w > 0) || !(h > 0)) return false;
    Free();
    vertices = static_cast<Vertex2D*>(std::calloc(kVertexCount, sizeof(Vertex2D)));
    if (!vertices) return false;
    x0 = left;
    y0 = top;
    width = w;
    height = h;
    columns = kColumns;
    rows = kRows;
    triangleCount = kVertexCount / 3;
    const float cw = w / kColumns;
    const float ch = h / kRows;
    Vertex2D* v = vertices;
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < kColumns; ++j)
            for (int k = 0; k < 6; ++k, ++v) {
                int sx = CornerRight(k) ? 1 : 0;
                int sy = CornerDown(i, k) ? 1 : 0;
                float sigma = ((i + sy) % 2 == 1) ? 1.0f : -1.0f;
                float colX = cw * static_cast<float>(j + sx);
                float shift = static_cast<float>(0.25 * cw) * sigma;
                float x = x0 + colX;
                v->x = x + shift;
                float rowY = ch * static_cast<float>(i + sy);
                v->y = y0 + rowY;
                v->b = v->g = v->r = v->a = 255;
            }
    enabled = 1;
    return true;
}

bool RippleMesh::SetScreen(int32_t image, float scale) {
    int w = 0, h = 0;
    if (!vertices || image <= 0 || kit().QueryImageSize(image, &w, &h) != 0 || w <= 0 || h <= 0)
        return false;
    texture = image;
    textureWidth = vmath::TruncToInt(static_cast<float>(w) * scale);
    textureHeight = static_cast<float>(h) * scale;
    for (int n = 0; n < kVertexCount; ++n) {
        float dx = vertices[n].x - x0;
        float dy = vertices[n].y - y0;
        vertices[n].u = dx / static_cast<float>(textureWidth);
        vertices[n].v = dy / textureHeight;
    }
    kit().SetCreateRenderableImages(0);
    screenImage = kit().CreateRenderTargetImage(w, h, 0);
    if (screenImage <= 0) screenImage = 0;   // none: the ripple draws its picture
    useScreenImage = 0;
    return true;
}

bool RippleMesh::AddRipple(float time, float speed, const float rest[14]) {
    if (!enabled || !vertices) return false;
    wrapWidth = rest ? rest[0] : 0.0f;
    const float travel = speed * time;
    for (int n = 0; n < kVertexCount; ++n) {
        float xr = vertices[n].x - x0;
        float xs = xr - travel;
        float ys = vertices[n].y - y0;
        float u = xs / static_cast<float>(textureWidth);
        vertices[n].u = u;
        vertices[n].v = ys / textureHeight;
        // Keep each triangle on one side of the texture seam.
        if (n % 3 != 0 && wrapWidth != 0) {
            float prev = vertices[n - 1].u;
            float d = u - prev;
            float half = wrapWidth / 2;
            if (d > half) vertices[n].u = u - wrapWidth;
            else if (-d > half) vertices[n].u = u + wrapWidth;
        }
    }
    return true;
}

bool InitRipple() {
    ResetRippleMeshes();
    RippleMesh& m = RippleMeshes[0];
    if (!m.Create(-20, -10, 460, 560)) {
        // Without its grid the ripple stays off; start-up goes on.
        AppendLogLine("波紋効果の頂点を確保できないため、波紋効果を無効にします。\n");
        return true;
    }
    if (!m.SetScreen(ImageTable.Of(Pic::Sippou), 1.0f)) {
        // Without its picture the ripple stays off; spell backgrounds then skip it.
        m.enabled = 0;
        AppendLogLine("波紋用の画像がないため、波紋効果を無効にします。\n");
    }
    return true;
}

void FreeRipple() {
    for (RippleMesh& m : RippleMeshes) m.Free();
}

// The vertex of cell (row, column) at its right or left, lower or upper corner.
static const Vertex2D& CellCorner(const RippleMesh& m, int row, int column, bool right, bool down) {
    const Vertex2D* cell = m.vertices + (row * RippleMesh::kColumns + column) * 6;
    for (int k = 0; k < 6; ++k)
        if (CornerRight(k) == right && CornerDown(row, k) == down) return cell[k];
    return cell[0];
}

// A vertex at one vertex's x (and u) and another's y (and v): the picture
// follows the position, so the point gets the grid's own coordinates there.
static Vertex2D Across(const Vertex2D& alongX, const Vertex2D& alongY) {
    Vertex2D v = alongX;
    v.y = alongY.y;
    v.v = alongY.v;
    return v;
}

int RippleMesh::OutlineTriangles(Vertex2D out[kOutlineVertices]) const {
    // Every other line of the grid starts a quarter of a cell further in: the
    // rectangle between the inner ends, then each row's two zigzag ends.
    const int last = kColumns - 1;
    const Vertex2D& top = CellCorner(*this, 0, 0, false, false);
    const Vertex2D& bottom = CellCorner(*this, kRows - 1, 0, false, true);
    const Vertex2D& innerLeft = CellCorner(*this, 0, 0, false, true);   // line 1 starts further in
    const Vertex2D& innerRight = CellCorner(*this, 0, last, true, false);   // line 0 ends further in
    int n = 0;
    const Vertex2D tl = Across(innerLeft, top), tr = Across(innerRight, top);
    const Vertex2D bl = Across(innerLeft, bottom), br = Across(innerRight, bottom);
    for (const Vertex2D& v : {tl, bl, tr, tr, bl, br}) out[n++] = v;
    for (int i = 0; i < kRows; ++i)
        for (int side = 0; side < 2; ++side) {
            const int column = side == 0 ? 0 : last;
            const Vertex2D& up = CellCorner(*this, i, column, side == 1, false);
            const Vertex2D& down = CellCorner(*this, i, column, side == 1, true);
            const bool upOuter = side == 0 ? up.x < down.x : up.x > down.x;
            const Vertex2D& outer = upOuter ? up : down;
            const Vertex2D& inner = upOuter ? down : up;
            out[n++] = outer;
            out[n++] = inner;
            out[n++] = Across(inner, outer);
        }
    return n;
}

void DrawRipple() {
    const RippleMesh& m = RippleMeshes[0];
    if (!m.enabled || !m.vertices) return;
    const int32_t picture = m.useScreenImage && m.screenImage > 0 ? m.screenImage : m.texture;
    kit().SetTextureWrapMode(1);
    if (m.wrapWidth != 0) {   // seams kept apart: the grid as it stands
        kit().DrawVertexArray3D(m.vertices, RippleMesh::kVertexCount, Primitive::TriangleList, picture, 0);
        return;
    }
    // The picture lies flat over the grid, its texture coordinates following
    // the position alone, so the grid draws as its outline: 58 triangles for
    // the GL to set up instead of 1,120, and one diagonal across the field (a
    // software GL fills the blocks of pixels along a seam once a triangle).
    Vertex2D outline[RippleMesh::kOutlineVertices];
    const int n = m.OutlineTriangles(outline);
    kit().DrawVertexArray3D(outline, n, Primitive::TriangleList, picture, 0);
}

bool AddRipple(float time) {
    RippleMesh& m = RippleMeshes[0];
    if (!m.enabled) return false;
    static const float rest[14] = {};
    return m.AddRipple(time, 1.0f, rest);
}
