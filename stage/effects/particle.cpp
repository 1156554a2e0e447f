#include "stage/effects/particle.h"

// Particles come with their kinds; until then none is made.
void SpawnParticle(int32_t, float, float, float, float, int32_t) {}
void SpawnParticle(int32_t, float, float) {}
void SpawnParticleWithOwner(int32_t, float, float, int32_t, const Character&) {}
void DrawParticleLayer(const Scene_Stage&, int) {}
