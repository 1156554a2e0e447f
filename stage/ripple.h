// The screen ripple: a textured triangle grid over the play field through which
// the spell backgrounds draw their backdrop, its texture coordinates drifting
// with the boss's age so the picture flows across the field.
#pragma once

#include <cstdint>

#include "platform/kit.h"

struct RippleRecord {
    float values[15];   // [0] position x, [1] speed, the rest unread by the mapping
    float time;
};

struct RippleMesh {
    Vertex2D* vertices = nullptr;
    uint16_t triangleCount = 0;
    float x0 = 0, y0 = 0, width = 0, height = 0;
    uint16_t columns = 0, rows = 0;
    int32_t texture = 0;
    int32_t textureWidth = 0;
    float textureHeight = 0;
    int32_t screenImage = 0;
    uint8_t useScreenImage = 0;
    float scaleU = 1, scaleV = 1;
    float wrapWidth = 0;
    uint8_t enabled = 0;

    static constexpr int kColumns = 20;
    static constexpr int kRows = 28;
    static constexpr int kVertexCount = kColumns * kRows * 6;   // 3360

    bool Create(float x0, float y0, float width, float height);
    bool SetScreen(int32_t image, float scale);
    // time, speed, then fourteen values the mapping does not read.
    bool AddRipple(float time, float speed, const float rest[14]);
    void Free();
    // The grid's outline as triangles (the grid's picture, while no seam is
    // kept): its inner rectangle and each row's zigzag ends. The vertex count.
    static constexpr int kOutlineVertices = (2 + 2 * kRows) * 3;   // 174
    int OutlineTriangles(Vertex2D out[kOutlineVertices]) const;
};

extern RippleMesh RippleMeshes[3];

void ResetRippleMeshes();
// Makes the ripple at start-up; true, also when the ripple had to stay off.
bool InitRipple();
void FreeRipple();
void DrawRipple();
// The entry the bosses call every frame: drifts the picture by the boss's age.
bool AddRipple(float time);
