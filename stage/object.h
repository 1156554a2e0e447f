// The object model of the stage: every moving thing is a Character living in one of
// the stage's pools; Unit adds what can be hit (enemies and bosses), Attack what
// hurts the ship (bullets and laser nodes). Also the field's shared tests: the field
// limits, angle and distance to the ship, the shot and bomb hit tests and the
// difficulty clamp.
//
// The field is 420 x 540 with its origin at the top left; it is drawn into a
// 440 x 560 image with a 10-pixel margin, so a field position draws at +10.
#pragma once

#include <cstdint>

#include "framework/task_list.h"

class MyShot;
class MyBomb;

constexpr float kFieldWidth = 420;
constexpr float kFieldHeight = 540;

class Character : public Task {
public:
    Character() = default;
    Character(float x, float y, float vx = 0, float vy = 0) : x(x), y(y), vx(vx), vy(vy) {}

    // Age + 1, position + velocity, then the alive test.
    virtual bool Step();
    // The class's behaviour of one frame.
    virtual void Update() {}
    // False when the object is to be removed.
    virtual bool IsAlive() const { return true; }
    // Plain draw (empty for objects drawn in layers).
    virtual void Draw() const {}
    // How far from the ship bullets aimed at this object start to fade (bosses
    // have their own).
    virtual float BulletFadeRadius() const { return 750.0f; }

    // False once the object has left the field far enough, or is heading away from it.
    bool IsInField() const;
    // Draws image first + (max(age - 1, 0) / period) mod frames of images, rotated and
    // scaled about (x + 10 + dx, y + 10 + dy).
    void DrawAnimated(const int32_t* images, float scale, uint16_t period, uint16_t frames,
                      uint16_t first, float angle, float dx, float dy) const;

    float x = 0;
    float y = 0;
    float vx = 0;
    float vy = 0;
    int32_t age = 0;
};

// Protection bits of Unit.flags as the hit tests read them.
namespace UnitFlag {
constexpr uint8_t Variant = 0x01;        // second colour (the enemy's event flag)
constexpr uint8_t ShotsPass = 0x02;      // shots pass, no homing target
constexpr uint8_t Armoured = 0x04;       // type-1 shots pass; bombs (but kind 2) do nothing
constexpr uint8_t NoDamage = 0x08;       // shots are used up without damage; no homing target
constexpr uint8_t Untouchable = 0x20;    // shots pass, bombs (but kind 2) do nothing
constexpr uint8_t NoShotDamage = 0x40;   // shots are used up without damage
constexpr uint8_t HomingBroken = 0x80;   // bosses: the attack was broken by a homing volley
}  // namespace UnitFlag

class Unit : public Character {
public:
    using Character::Character;
    // Draw in the unit's layer pass.
    virtual void DrawInLayer(int32_t /*layer*/) const {}
    virtual float HitRadius() const { return 0; }

    int32_t kind = 0;
    int32_t hp = 0;
    uint8_t flags = 0;
    float damageFactor = 1.0f;
};

// x < margin < 420 - margin and likewise for y.
bool IsInsideField(float x, float y, float margin);
// False when the point lies beyond the field shrunk by margin on a side and moves
// further out on that side.
bool IsHeadingIntoField(float x, float y, float vx, float vy, float margin);
// atan2(ship.x - x, ship.y - y); 0 with no ship.
float AngleToShip(float x, float y);
// The same angle unrounded, for a pattern that adds to it within one step.
double AimAtShip(float x, float y);
// sqrt(max(dx^2 + dy^2, 0.0001)) to the ship.
float DistanceToShip(float x, float y);
// GameState.difficulty clamped to 0..5.
int32_t GetDifficultyIndex();

// Shot against unit: 1 on a hit (the shot-hit effect is made here; the caller deals
// the damage), else 0.
int32_t HitShotTarget(const MyShot& shot, Unit& unit);
// Bomb against unit: deals the bomb's damage of this frame; true when the unit's hit
// points are used up (a kind-2 bomb reports a unit inside its radius at once).
bool HitBombTarget(const MyBomb& bomb, Unit& unit);
// The radius a shot type hits with.
float ShotHitRadius(int32_t type);
