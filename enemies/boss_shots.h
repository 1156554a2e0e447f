// Small builders the boss patterns share: a point on a ray.
#pragma once

#include "framework/vmath.h"

namespace boss_shots {

// x + distance x sin a and y + distance x cos a.
inline float RayX(float x, float angle, float distance) {
    return vmath::Add(x, vmath::Mul(distance, vmath::Sin(angle)));
}
inline float RayY(float y, float angle, float distance) {
    return vmath::Add(y, vmath::Mul(distance, vmath::Cos(angle)));
}

}  // namespace boss_shots
