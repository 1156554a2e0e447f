// Homing volleys: shots that fly a curved path to the boss and land on it.
#pragma once

#include <cstdint>

#include "framework/task_list.h"

class HomingAttack : public Task {
public:
    // One frame; false when the volley is over.
    bool Update() { return false; }

    int32_t hitIndex = -1;   // -1 while still flying
    float targetX = 0;
    float targetY = 0;
};

// A homing attack from (x0, y0) to (x1, y1) of a kind with its damage; the hit plays
// its sound when asked. Nothing when the pool refuses.
void SpawnHomingAttack(float x0, float y0, float x1, float y1, int32_t kind, int32_t damage, bool sound);
