// A digest of the stage's simulation state, for comparing runs: random words
// drawn, both score pairs, stock, power and gauge, the ship, every pool's count,
// every bullet, laser node, laser head, reflecting laser and particle, and the stage
// counters. Two runs that agree frame by frame agree here.
#pragma once

#include <cstdint>

class Scene_Stage;

uint64_t StageStateHash(const Scene_Stage& stage);
