// The distant dome of the 3D background: a textured band of a sphere around the
// camera (21 x 21 vertices), drawn without light and fog behind everything else.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/kit.h"

class DomeMesh {
public:
    static constexpr uint16_t kGridRows = 20;
    static constexpr uint16_t kGridColumns = 20;
    static constexpr int32_t kVertexCount = (kGridRows + 1) * (kGridColumns + 1);

    DomeMesh();

    // Lays the grid: latitudes lowest..highest (radians, bottom row first),
    // longitudes centre - halfWidth .. centre + halfWidth, longitude 0 on +z.
    // False for a negative radius or when the arrays cannot be had.
    bool Build(float radius, float lowest, float highest, float halfWidth, float centre);
    // The picture over the whole grid, its top on the highest latitude. Returns true.
    bool SetMaterial(int32_t image);
    void Draw() const;

    std::unique_ptr<Vertex3D[]> vertices;
    Material material;
    std::unique_ptr<uint16_t[]> indices;
    uint16_t vertexCount = 0;
    uint16_t triangleCount = 0;
    uint8_t built = 0;
    int32_t level = 255;   // grey of the vertex colours Build writes
    float radius = 0, lowest = 0, highest = 0, halfWidth = 0, centre = 0;
    uint16_t rows = 1, columns = 1;
    int32_t texture = 0;   // 0: untextured
    float textureScaleU = 1.0f, textureScaleV = 1.0f;
};
