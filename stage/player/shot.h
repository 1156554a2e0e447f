// The player's shots: thirteen types that differ in steering, hit radius, damage, look
// and the spark they leave. The ship's firing routine and character 0's bomb make
// them; the stage moves them and deletes a shot on every hit (no shot pierces).
#pragma once

#include <cstdint>

#include "stage/object.h"

class MyShip;

class MyShot : public Character {
public:
    MyShot(int32_t type, float x, float y, float vx, float vy, int32_t variant)
        : Character(x, y, vx, vy), type(type), variant(variant) {}

    // Steering by type; runs before the step, so age counts the steps taken.
    void Update() override;
    bool IsAlive() const override { return IsInField(); }
    void Draw() const override;
    // Drawn over what lies beneath (homing shots, side shots, missiles) rather than
    // added onto it; the shot layer draws these first, then the added ones, which
    // then go out together whatever their order.
    bool DrawnOver() const { return type == 3 || type == 10 || type == 11; }
    // Damage of one hit at the shot's age (truncated; may be 0 or below).
    int32_t Damage() const;

    int32_t type = 0;
    Handle<MyShip> ship;    // the firing ship, for the types that home (3, 12)
    Handle<Unit> target;    // the ship's target, copied each frame by those types
    int32_t variant = 0;    // sprite, lane, hit-effect choice or timing by type
};

// The spark (and sound) a shot leaves where it hits a unit of radius R at (ux, uy).
void SpawnShotHitEffect(const MyShot& shot, float ux, float uy, float radius);
