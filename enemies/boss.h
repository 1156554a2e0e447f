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
    // The chain meter's share of a gauge gain (its rules come with the bosses).
    void AddGauge(int32_t /*amount*/) {}
    // The factor on the ship's gauge gains while the boss is on the field.
    float DamageFactor() const { return 1.0f; }
    // The kind of the running phase (2 attack, 4 spell, ...).
    int32_t PhaseKind() const { return phaseKind; }
    // The boss's part of the score panel, its display over the field and its spell
    // background (they come with the boss display).
    void DrawGauge() const {}
    void DrawHud() const {}
    void DrawSpellBackground() const {}

    int32_t pendingDamage = 0;
    int32_t gaugeMeter = 0;
    int32_t chainLevel = 0;
    int32_t volleyCount = 0;
    int32_t chainTimer = 0;
    int32_t phaseKind = 0;
    int32_t attackFrame = 0;
    int32_t damageTaken = 0;
    int32_t homingDamage = 0;
};

// Creates boss number id (1..4) with a practice spell (0 in stage scripts); nothing
// for another id, or while a boss is on the field.
void CreateBossById(int32_t id, int32_t practiceSpell);
