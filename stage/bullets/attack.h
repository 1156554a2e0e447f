// What hurts the ship: enemy bullets (EShot) and the nodes of curved lasers (PLaser)
// share the Attack base with its state, flags and gauge value.
#pragma once

#include <cstdint>

#include "stage/object.h"

namespace AttackState {
constexpr int32_t Normal = 0;
constexpr int32_t Erased = 1;
constexpr int32_t Cancelled = 2;
constexpr int32_t Collected = 3;
constexpr int32_t Absorbed = 4;
}  // namespace AttackState

class Attack : public Character {
public:
    using Character::Character;
    // Collision radius against the ship.
    virtual float HitRadius() const { return 0; }
    // Gauge points the bullet gives when absorbed.
    virtual int32_t GaugeValue() const { return 0; }
    // True for the release group: absorbing one in a release feeds the boss's meter.
    virtual bool IsGroup500() const { return false; }

    int32_t state = AttackState::Normal;
    uint8_t flags = 0;   // 0x01 harmless, 0x04 indestructible
    uint8_t polarityA = 0;
    uint8_t polarityB = 0;
    uint8_t grazed = 0;   // set by the ship's first graze
    uint8_t delay = 0;    // frames before the bullet counts
};

class EShot : public Attack {
public:
    using Attack::Attack;
    bool IsAlive() const override { return IsInField(); }
};
