// A digest of the stage's simulation state, for comparing runs: random words
// drawn, both score pairs, stock, power and gauge, the ship, every pool's count,
// every bullet, laser node, laser head, reflecting laser and particle, and the stage
// counters. Two runs that agree frame by frame agree here.
//
// The same values split by the part of the play they belong to give one digest a
// part, so a run that parts from another says where; a few plain values (score,
// lives, ship, pool counts, boss) say what it looks like there.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class Scene_Stage;

uint64_t StageStateHash(const Scene_Stage& stage);

// The parts of the play the state hash is split into. Each value the hash takes
// goes into exactly one part's digest, in the hash's own order.
namespace StatePart {
constexpr int Random = 0;       // random words drawn
constexpr int Ship = 1;         // score, stock, the ship, its shots, bombs, homing attacks and items
constexpr int Bullets = 2;      // enemy bullets, lasers, laser nodes and generators, barriers
constexpr int Enemies = 3;      // enemies
constexpr int Boss = 4;         // bosses and their talks
constexpr int Background = 5;   // the stage's counters, its background, particles and leaves
constexpr int Count = 6;
}  // namespace StatePart

// The part's name as traces print it ("random", "ship", ...).
const char* StatePartName(int part);

struct StageStateSummary {
    uint64_t total = 0;                           // StageStateHash
    std::array<uint64_t, StatePart::Count> parts{};
    uint64_t draws = 0;                           // random words drawn
    int64_t score = 0;
    int32_t lives = 0;
    bool hasShip = false;
    float shipX = 0, shipY = 0;
    bool hasBoss = false;                         // the first boss's phase and hit points
    int32_t bossPhase = 0, bossHp = 0;
    struct PoolCount {
        const char* name;
        int32_t count;
    };
    std::vector<PoolCount> pools;                 // every pool, in the field's order
};

StageStateSummary SummariseStageState(const Scene_Stage& stage);
