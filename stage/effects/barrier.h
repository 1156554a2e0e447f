// Barrier rings that bosses and enemies carry.
#pragma once

#include <cstdint>

#include "framework/task_list.h"

class Barrier : public Task {
public:
    float x = 0;
    float y = 0;
    float radius = 0;
    int32_t life = 0;
    int32_t frame = 0;
    int32_t colour = 0;   // 0 red (polarity A passes), 1 blue (B passes), 2 purple (none)
};
