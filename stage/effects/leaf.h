// The release's falling leaves.
#pragma once

#include <cstdint>

#include "framework/task_list.h"

class OmbrelParticle : public Task {
public:
    int32_t variant = 0;
    int32_t seed = 0;
    int32_t time = 0;
    int32_t fadeIn = 0;
    int32_t fadeOut = 0;
};
