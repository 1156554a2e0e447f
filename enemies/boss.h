// Bosses: one at a time in the stage's boss pool, with their phases and spells. The
// stage reads the boss's phase for the release and the gauge and lets homing
// volleys land on it.
#pragma once

#include <cstdint>

#include "stage/object.h"

class HomingAttack;

class Boss : public Unit {
public:
    using Unit::Unit;
    // Shoots a homing volley at the boss (an absorbed group-500 bullet in a release).
    void LaunchHomingVolley() {}
    // A volley reaching the boss.
    void CheckHomingHit(HomingAttack&) {}

    int32_t pendingDamage = 0;
    int32_t gaugeMeter = 0;
    int32_t chainLevel = 0;
    int32_t volleyCount = 0;
    int32_t chainTimer = 0;
};

// Creates boss number id (1..4) with a practice spell (0 in stage scripts); nothing
// for another id, or while a boss is on the field.
void CreateBossById(int32_t id, int32_t practiceSpell);
