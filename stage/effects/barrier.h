// Barrier rings that bosses and enemies carry.
#pragma once

#include <cstdint>

#include "framework/task_list.h"

class Barrier : public Task {
public:
    int32_t frame = 0;
    int32_t life = 0;
};
