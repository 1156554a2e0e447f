/*
 * Builds and draws the distant dome. Build lays a (rows + 1) x (columns + 1) grid of vertices on a
 * band of a sphere and two index triangles per cell. SetMaterial then spreads texture coordinates
 * over that grid, and Draw sends it out with light and fog off. Build must run before SetMaterial,
 * because Build sets every u and v back to zero. Draw does nothing until built is set and both
 * arrays exist.
 */
#include "stage/background/dome_mesh.h"

#include <new>

#include "framework/vmath.h"

namespace {

// The unit vector of (x, y, z); a zero vector stays zero.
void Normalize(float& x, float& y, float& z) {
    const float xx = vmath::Mul(x, x);
    const float yy = vmath::Mul(y, y);
    const float zz = vmath::Mul(z, z);
    const float sum = vmath::Add(xx, yy);
    const float all = vmath::Add(sum, zz);
    const float length = vmath::Sqrtf(all);
    // A zero length, or a NaN, fails the test and leaves the vector as it was, so there is no
    // division by zero.
    if (!(length > 0)) return;
    x = vmath::Div(x, length);
    y = vmath::Div(y, length);
    z = vmath::Div(z, length);
}

}  // namespace

DomeMesh::DomeMesh() {
    const ColorF white{1.0f, 1.0f, 1.0f, 1.0f};
    material = Material{white, white, white, white, 1.0f};
}

bool DomeMesh::Build(float r, float low, float high, float half, float mid) {
    // Only a negative radius is refused; zero builds a grid collapsed to one point.
    if (r < 0) return false;
    radius = r;
    lowest = low;
    highest = high;
    halfWidth = half;
    centre = mid;
    vertexCount = kVertexCount;
    rows = kGridRows;
    columns = kGridColumns;
    // The reset frees any earlier grid; with nothrow, a failed allocation gives null instead of
    // throwing.
    vertices.reset(new (std::nothrow) Vertex3D[kVertexCount]);
    if (!vertices) return false;
    // The grey is read from level only here, so a later change to level shows only after another
    // Build.
    const uint32_t grey = PackColorU8(level, level, level, 255);
    const float span = vmath::Sub(highest, lowest);
    const float width = vmath::Mul(2, halfWidth);
    // Row i sits at latitude lowest + (highest - lowest) * i / rows; for example, with lowest 0,
    // highest 1 and 20 rows, row 10 is at 0.5. Its ring has horizontal radius r cos t and height r
    // sin t.
    for (int32_t i = 0; i <= rows; ++i) {
        const float rise = vmath::Mul(span, i);
        const float part = vmath::Div(rise, rows);
        const float t = vmath::Add(lowest, part);
        const float ring = vmath::Mul(radius, vmath::Cos(t));
        const float height = vmath::Mul(radius, vmath::Sin(t));
        for (int32_t j = 0; j <= columns; ++j) {
            const float across = vmath::Mul(width, j);
            const float share = vmath::Div(across, columns);
            const float left = vmath::Sub(share, halfWidth);
            // Column j runs from centre - halfWidth at j = 0 to centre + halfWidth at j = columns;
            // with centre 0, halfWidth 1 and 20 columns, j = 10 gives longitude 0, which lies on
            // +z (sin 0 = 0, cos 0 = 1).
            const float p = vmath::Add(left, centre);
            Vertex3D& v = vertices[j + (columns + 1) * i];
            v.x = vmath::Mul(ring, vmath::Sin(p));
            v.y = height;
            v.z = vmath::Mul(ring, vmath::Cos(p));
            // Normals point back to the centre, toward the viewer inside the dome.
            v.nx = -v.x;
            v.ny = -v.y;
            v.nz = -v.z;
            Normalize(v.nx, v.ny, v.nz);
            v.diffuse = grey;
            v.highlight = grey;
            v.u = v.v = v.u2 = v.v2 = 0;
        }
    }
    const int32_t triangles = rows * columns * 2;
    // At 20 x 20 this is 800 triangles; the test keeps the count inside the uint16_t it is stored
    // in.
    if (triangles >= 65535) {
        vertices.reset();
        return false;
    }
    triangleCount = static_cast<uint16_t>(triangles);
    indices.reset(new (std::nothrow) uint16_t[3 * static_cast<size_t>(triangles)]);
    // On this failure built is not set here, so Draw still refuses a grid without indices.
    if (!indices) return false;
    auto at = [this](int32_t row, int32_t column) { return static_cast<uint16_t>(column + (columns + 1) * row); };
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            uint16_t* cell = &indices[6 * static_cast<size_t>(j + columns * i)];
            // Each cell's six indices form (i,j),(i+1,j),(i,j+1) and (i,j+1),(i+1,j),(i+1,j+1),
            // two triangles that share the cell's diagonal.
            cell[0] = at(i, j);
            cell[1] = at(i + 1, j);
            cell[2] = at(i, j + 1);
            cell[3] = at(i, j + 1);
            cell[4] = at(i + 1, j);
            cell[5] = at(i + 1, j + 1);
        }
    built = 1;
    return true;
}

bool DomeMesh::SetMaterial(int32_t image) {
    textureScaleU = 1.0f;
    textureScaleV = 1.0f;
    texture = image;
    if (vertices)
        for (int32_t i = 0; i <= rows; ++i) {
            // v is textureScaleV on the bottom row and 0 on the top row; u runs from 0 to
            // textureScaleU across the columns.
            const float down = vmath::Div(i, rows);
            const float up = vmath::Sub(1, down);
            const float v = vmath::Mul(up, textureScaleV);
            for (int32_t j = 0; j <= columns; ++j) {
                const float across = vmath::Mul(textureScaleU, j);
                Vertex3D& vertex = vertices[j + (columns + 1) * i];
                vertex.u = vmath::Div(across, columns);
                vertex.v = v;
            }
        }
    const ColorF white{1.0f, 1.0f, 1.0f, 1.0f};
    material = Material{white, white, white, white, 1.0f};
    kit().SetDefaultMaterial(material);
    return true;
}

void DomeMesh::Draw() const {
    if (!built || !vertices || !indices) return;
    Kit& k = kit();
    // Light and fog are switched back on afterwards, whatever their state was before the call.
    k.EnableDefaultLight(0);
    k.EnableFog(0);
    k.DrawIndexedTriangles2D(vertices.get(), vertexCount, indices.get(), triangleCount,
                             texture == 0 ? kNoTexture : texture, 0);
    k.EnableFog(1);
    k.EnableDefaultLight(1);
}
