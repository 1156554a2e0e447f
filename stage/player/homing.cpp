#include "stage/player/homing.h"

// Homing attacks come with their flight; until then none is made.
void SpawnHomingAttack(float, float, float, float, int32_t, int32_t, bool) {}
