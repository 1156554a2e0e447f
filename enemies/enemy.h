// Enemies: every small enemy and boss sub-object is an Enemy in the stage's enemy
// pool. The stage's passes damage them and, when their hit points run out or they
// mark themselves, run the kill routine and their on-death operation.
#pragma once

#include <cstdint>

#include "stage/object.h"

struct StageEvent;

class Enemy : public Unit {
public:
    using Unit::Unit;
    bool IsAlive() const override { return IsInField(); }

    // Called after the kill routine, before the enemy is deleted.
    virtual void OnDeath() {}
    // The kill routine: counters, drops, score, sound and burst (silent: none of them).
    void Explode(bool silent);

    uint8_t layer = 0;      // draw layer 1..16
    uint8_t killMark = 0;   // set by the enemy's own behaviour: the stage kills it
};

// Creates the enemy class of an event's id in the enemy pool (nothing for an id that
// names no class, or when the pool refuses).
void CreateEnemyById(const StageEvent& event);
