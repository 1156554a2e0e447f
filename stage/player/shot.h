// The player's shots: thirteen types that differ in steering, hit radius, damage
// and look. The stage moves them and deletes a shot on every hit.
#pragma once

#include <cstdint>

#include "stage/object.h"

class MyShot : public Character {
public:
    MyShot(int32_t type, float x, float y, float vx, float vy, int32_t variant)
        : Character(x, y, vx, vy), type(type), variant(variant) {}

    bool IsAlive() const override { return IsInField(); }
    // Damage of one hit at the shot's age.
    int32_t Damage() const;

    int32_t type = 0;
    int32_t variant = 0;
};

// The spark a shot leaves where it hits a unit.
void SpawnShotHitEffect(float x, float y, float radius);
