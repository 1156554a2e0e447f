#include "stage/effects/particle.h"

// Particles come with their kinds; until then none is made.
void SpawnParticle(int32_t, float, float, float, float, int32_t) {}
