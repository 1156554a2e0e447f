#include "enemies/boss.h"

// The bosses come with their stages; until then no number names one.
void CreateBossById(int32_t, int32_t) {}
