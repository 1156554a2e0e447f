#include "stage/player/shot.h"

int32_t MyShot::Damage() const { return 0; }

void SpawnShotHitEffect(float, float, float) {}
