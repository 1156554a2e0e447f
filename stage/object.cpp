/*
 * Implements the motion, drawing and hit tests shared by stage objects. Character::Step advances
 * age and position and then asks the virtual IsAlive. The free helpers read the field limits, and
 * reach the ship through Field(); with no ship they fall back to neutral answers. HitShotTarget
 * only decides contact and spawns the effect. HitBombTarget works out each bomb kind's damage for
 * this frame, subtracts it from hp and pays the score.
 */
#include "stage/object.h"

#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/effects/particle.h"
#include "stage/field.h"
#include "stage/player/bomb.h"
#include "stage/player/ship.h"
#include "stage/player/shot.h"
#include "stage/rules.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

// Age rises before the move, so after the first Step age is 1, which DrawAnimated's age - 1 maps
// to the first frame.
bool Character::Step() {
    ++age;
    x = Add(x, vx);
    y = Add(y, vy);
    return IsAlive();
}

// Objects more than 128 past the left or right edge, or below 668 (540 + 128), are dropped only
// while moving further out. The box from -512 to 932 by -512 to 1052 (420 or 540 plus 512) drops
// them whatever their velocity.
bool Character::IsInField() const {
    if (x < -128 && vx < 0) return false;
    if (x > 548 && vx > 0) return false;
    if (y > 668 && vy > 0) return false;
    if (x < -512 || y < -512 || x > 932 || y > 1052) return false;
    return true;
}

void Character::DrawAnimated(const int32_t* images, float scale, uint16_t period, uint16_t frames,
                             uint16_t first, float angle, float dx, float dy) const {
    // A zero period or frame count would divide by zero in the index.
    if (!images || period == 0 || frames == 0) return;
    const int32_t shown = age - 1 > 0 ? age - 1 : 0;
    // For example, age 7, period 3, frames 4 and first 2 give shown 6, 6 / 3 = 2, 2 mod 4 = 2, so
    // the index is 4.
    const int32_t index = first + (shown / period) % frames;
    const float cx = Add(Add(x, 10.0), dx);
    const float cy = Add(Add(y, 10.0), dy);
    kit().DrawImageRotated(vmath::TruncToInt(cx), vmath::TruncToInt(cy), scale, angle,
                           images[index], 1, 0);
}

// The comparisons are strict, so a point exactly on the shrunk edge counts as outside; with margin
// 20, x must lie in (20, 400).
bool IsInsideField(float x, float y, float margin) {
    return margin < x && x < Sub(kFieldWidth, margin) && margin < y && y < Sub(kFieldHeight, margin);
}

// A point beyond an edge still passes if it stands still or moves back in on that side.
bool IsHeadingIntoField(float x, float y, float vx, float vy, float margin) {
    if (x < margin && vx < 0) return false;
    if (y < margin && vy < 0) return false;
    if (x > Sub(kFieldWidth, margin) && vx > 0) return false;
    if (y > Sub(kFieldHeight, margin) && vy > 0) return false;
    return true;
}

float AngleToShip(float x, float y) {
    const MyShip* ship = Field().Ship();
    if (!ship) return 0;
    return GetAngleTo(x, y, ship->x, ship->y);
}

double AimAtShip(float x, float y) {
    const MyShip* ship = Field().Ship();
    if (!ship) return 0;
    // dx is passed first, so angle 0 points down the field (+y), matching the Sin for vx and Cos
    // for vy used when spawning.
    return vmath::Atan2(Sub(ship->x, x), Sub(ship->y, y));
}

float DistanceToShip(float x, float y) {
    const MyShip* ship = Field().Ship();
    // With no ship, the point is measured against itself.
    if (!ship) return GetDistance(x, y, x, y);
    return GetDistance(ship->x, ship->y, x, y);
}

int32_t GetDifficultyIndex() {
    const int32_t d = g_gameState.difficulty;
    return d < 0 ? 0 : (d > 5 ? 5 : d);
}

float ShotHitRadius(int32_t type) {
    static const float kRadius[13] = {24, 48, 24, 24, 16, 18, 18, 20, 18, 18, 16, 20, 8};
    // Unknown types hit with radius 0, so only the unit's radius counts.
    return type >= 0 && type < 13 ? kRadius[type] : 0;
}

int32_t HitShotTarget(const MyShot& shot, Unit& unit) {
    if (unit.flags & (UnitFlag::ShotsPass | UnitFlag::Untouchable)) return 0;
    if (shot.type == 1 && (unit.flags & UnitFlag::Armoured)) return 0;
    const float d = GetDistance(unit.x, unit.y, shot.x, shot.y);
    const float radius = unit.HitRadius();
    // Touching counts as a hit: d 40, shot type 0 (24) and unit radius 16 give gap 0.
    const float gap = Sub(Sub(d, ShotHitRadius(shot.type)), radius);
    if (gap > 0) return 0;
    SpawnShotHitEffect(shot, unit.x, unit.y, radius);
    return 1;
}

namespace {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

bool HitBombTarget(const MyBomb& bomb, Unit& unit) {
    // Silent bombs ignore the protection flags.
    if ((unit.flags & (UnitFlag::Armoured | UnitFlag::Untouchable)) && bomb.kind != MyBombKind::Silent) return false;
    const float d = GetDistance(bomb.x, bomb.y, unit.x, unit.y);
    const int32_t targetAge = unit.age;
    int32_t damage = 0;
    switch (bomb.kind) {
    case MyBombKind::Silent: {
        if (bomb.duration == 0) return false;
        // Reach grows from 1 to 751 over the duration: age 60 of 120 gives 375 + 1 = 376. This
        // case returns before any damage or score, so true means inside reach.
        const int32_t reach = static_cast<int32_t>(static_cast<int64_t>(bomb.age) * 750 / bomb.duration) + 1;
        return d < static_cast<float>(reach);
    }
    case MyBombKind::Peldrin:
        // No damage for the bomb's first 60 frames.
        if (bomb.age <= 60) break;
        {
            // (180 - d) / 10 clamped to 0..18: d 100 gives 8; beyond 180 gives 0.
            const float raw = Div(Sub(180.0, d), 10.0);
            damage = vmath::TruncToInt(Clamp(raw, 0, 18));
            const float toUnit = GetAngleTo(bomb.x, bomb.y, unit.x, unit.y);
            const float jitter = RandomSigned();
            const float a = Add(Add(toUnit, jitter), vmath::kHalfPi);
            if (damage > 0) {
                if (targetAge % 10 == 1 && Field().particleList.HasFreeSlot()) {
                    SpawnParticle(ParticleKind::kUnitHitSpark, unit.x, unit.y, vmath::F(vmath::Sin(a)),
                                  vmath::F(vmath::Cos(a)), 10 + GetRandomUpTo(20));
                }
                if (targetAge % 13 == 1) PlaySe(SE_BombHit_Peldrin, true);
            }
        }
        break;
    case MyBombKind::Quorra: {
        // Grows with the unit's age, not the bomb's: 0.0012 x age² caps at 3 at age 50, so the
        // radius reaches 150. At age 20, r is 24, and d 12 gives damage 2.
        const float ageSq = Mul(static_cast<float>(targetAge), static_cast<float>(targetAge));
        float grow = Mul(0.0012, ageSq);
        if (grow > 3) grow = 3;
        const float r = Mul(50.0, grow);
        const float raw = r > 0 ? Div(Mul(4.0, Sub(r, d)), r) : 0.0f;
        damage = vmath::TruncToInt(Clamp(raw, 0, 6));
        const MyShip* ship = Field().Ship();
        const float base = ship ? GetAngleTo(ship->x, ship->y, unit.x, unit.y) : 0.0f;
        const float jitter = Div(Mul(1.2, static_cast<float>(GetRandomUpTo(100) - 50)), 50.0);
        const float a = Add(base, jitter);
        if (damage > 0 && targetAge % 10 == 3 * bomb.duration + 1) {
            if (Field().particleList.HasFreeSlot()) {
                SpawnParticle(ParticleKind::kUnitHitStar, unit.x, unit.y, Mul(2.0, vmath::F(vmath::Sin(a))),
                              Mul(2.0, vmath::F(vmath::Cos(a))), GetRandomUpTo(2));
            }
            PlaySe(SE_BombHit_Quorra, true);
        }
        break;
    }
    case MyBombKind::Fenwyl: {
        // Half-width 2 x age, capped at 80 from age 40; any unit inside this vertical strip takes
        // a flat 8.
        const float band = static_cast<float>(2 * targetAge < 80 ? 2 * targetAge : 80);
        const float dx = Sub(unit.x, bomb.x);
        if ((dx < 0 ? -dx : dx) < band) {
            damage = 8;
            if (targetAge % 3 == 0 && GetRandomUpTo(4) == targetAge % 5 &&
                Field().particleList.HasFreeSlot()) {
                const float t = Div(Mul(vmath::kPi, static_cast<float>(GetRandomUpTo(100) - 50)), 50.0);
                const float px = Add(unit.x, Mul(vmath::Sin(t), unit.HitRadius()));
                SpawnParticle(ParticleKind::kUnitHitStreak, px, Add(unit.y, 80.0), 0, 0, 0);
            }
        }
        break;
    }
    case MyBombKind::Dallimer: {
        // v is full within 100 and falls to 0 at 600: d 350 gives 0.5, so damage 2 and flash alpha
        // 127.
        const float v = Clamp(Div(Sub(600.0, d), 500.0), 0, 1);
        damage = vmath::TruncToInt(Mul(4.0, v));
        if (damage > 0 && targetAge % 6 == 0)
            SpawnParticle(ParticleKind::kUnitHitFlash, unit.x, unit.y, 0, 0, vmath::TruncToInt(Mul(255.0, v)));
        break;
    }
    default: break;
    }
    // Scaled by damageFactor and truncated; a negative result removes no hp.
    const int32_t dealt = vmath::TruncToInt(Mul(unit.damageFactor, static_cast<float>(damage)));
    unit.hp -= dealt > 0 ? dealt : 0;
    if (static_cast<int64_t>(dealt) * 100 >= 0) AddScore(dealt * 100);
    // True whenever hp is at or below 0, even if this frame dealt nothing.
    return unit.hp <= 0;
}
