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
