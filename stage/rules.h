// The stage's scoring rules: the two-part score (below 100,000,000 and hundreds of
// millions), kept for the whole game and for the current stage.
#pragma once

#include <cstdint>

struct GameState;

// Adds to both score pairs (game and stage); each pair carries into its high part at
// 100,000,000. Callers pass amounts >= 0.
void AddScore(int32_t amount);
void AddScoreTo(GameState& state, int32_t amount);

// The power a spell practice starts with.
int32_t GetSpellStartPower(int32_t spell);
