// Small builders the boss patterns share: a point on a ray and a curved-laser head
// with the fields every boss pattern fills.
#pragma once

#include <cstdint>

#include "framework/vmath.h"
#include "stage/bullets/attack.h"
#include "stage/bullets/laser.h"

namespace boss_shots {

// x + distance x sin a and y + distance x cos a.
inline float RayX(float x, float angle, float distance) {
    return vmath::Add(x, vmath::Mul(distance, vmath::Sin(angle)));
}
inline float RayY(float y, float angle, float distance) {
    return vmath::Add(y, vmath::Mul(distance, vmath::Cos(angle)));
}

// What a boss's laser head differs in; every other field stays as made (layers
// 4, 3, 1, 1, no owner).
struct LaserHead {
    float x = 0;
    float y = 0;
    float heading = 0;
    float speed = 0;
    uint8_t pathMode = 0;   // 0 straight on; 2 turning by `step` a frame
    float step = 0;
    int32_t kind = 0;
    int32_t nodeMode = 0;
    int32_t duration = 0;
    uint16_t cooldown = 0;
    uint8_t polarityA = 0;
    uint8_t polarityB = 0;
};

// A laser head from the stage's generator pool (ending over 30 frames); null when
// the pool refuses.
PLaserGenerator* SpawnGenerator(const LaserHead& head);

}  // namespace boss_shots
