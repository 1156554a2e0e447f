// Bombs and bullet clears: timed area effects on the field. The stage's passes apply
// them to bullets, laser generators, enemies and bosses.
#pragma once

#include <cstdint>

#include "framework/task_list.h"

class Attack;
class Character;
class PLaserGenerator;

class MyBomb : public Task {
public:
    MyBomb(int32_t kind, float x, float y, int32_t duration)
        : duration(duration), x(x), y(y), kind(kind) {}

    // One frame; false when the bomb is over.
    bool Update();
    // What the bomb does to a bullet this frame: 0 nothing, 1 erase, 2 cancel,
    // 3 collect a cancelled bullet.
    int32_t HitBullet(const Attack& bullet) const;
    // True when the bomb cuts the generator.
    bool CutGenerator(PLaserGenerator& generator);

    int32_t duration = 0;   // lifetime, radius or parameter by kind
    float x = 0;
    float y = 0;
    int32_t kind = 0;
    int32_t age = 0;
};

// A bomb of the ship: its bombs and death bombs, the blast of its death and the clears
// that end its states. owner is the ship the bomb follows or reads (null for none).
// Nothing when the pool refuses.
void SpawnBomb(int32_t kind, float x, float y, int32_t duration, const Character* owner);

// A bomb the stage script makes (erase, reward-less kill, collect), not following
// the ship. Nothing when the pool refuses.
void SpawnStageBomb(int32_t kind, float x, float y, int32_t duration);
