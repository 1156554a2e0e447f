// Enemies: every small enemy and boss sub-object is an Enemy in the stage's enemy
// pool. The stage's passes damage them and, when their hit points run out or they
// mark themselves, run the kill routine and their on-death operation.
//
// What a kill gives is four constants per class: the hit radius, the score, the
// item drop and the death effect (the burst of particles and the crash sound).
#pragma once

#include <cstddef>
#include <cstdint>

#include "stage/object.h"

struct StageEvent;

class Enemy : public Unit {
public:
    using Unit::Unit;
    bool IsAlive() const override { return IsInField(); }

    // Called after the kill routine, before the enemy is deleted.
    virtual void OnDeath() {}
    // Points of a kill; a negative value adds nothing.
    virtual int32_t ScoreValue() const { return -1; }
    // Item-drop pattern + 1 (1 one item, 2 two, 3 four, 4 eight); 0 drops nothing.
    virtual int32_t DropKind() const { return 0; }
    // Death effect 1..21 (the burst and whether the crash sounds); 0 none.
    virtual int32_t DeathEffect() const { return 0; }

    // The kill routine: kill count, items, score, crash sound and burst. A silent
    // kill (a bomb that gives no reward) only bursts.
    void Explode(bool silent);

    uint8_t layer = 0;      // draw layer 1..16
    uint8_t killMark = 0;   // set by the enemy's own behaviour: the stage kills it
};

// The particles of a death effect at a point; variant adds the second colour to
// the values that carry it (Unit.flags bit 0x01 of the dying enemy).
void BurstDeathEffect(int32_t effect, float x, float y, bool variant);

// The cell size of the enemy pool: room for the largest enemy class.
size_t EnemyCellBytes();

// Creates the enemy class of an event's id in the enemy pool (nothing for an id that
// names no class, or when the pool refuses).
void CreateEnemyById(const StageEvent& event);
