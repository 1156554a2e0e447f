/*
 * Gives each player shot type its per-step steering, its damage, its sprite, and the spark and
 * sound it leaves on a hit, all chosen by a switch on MyShot::type. Update changes only velocity
 * and target, and type 3 also spawns a trail particle. Damage reads the shared game state's power
 * and the shot's own age, so a shot's value changes as it flies. The homing types (3 and 12) copy
 * their ship's target every step before steering. Type 11 shifts its timing by 5 steps per
 * variant, in both steering and drawing.
 */
#include "stage/player/shot.h"

#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/effects/particle.h"
#include "stage/field.h"
#include "stage/player/ship.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {


// Bounds come in as double and a bound is returned cast to float, e.g. Clamp(9, 2.5, 8) returns
// 8.0f; a NaN v fails both tests and comes back unchanged.
float Clamp(float v, double lo, double hi) {
    if (v < lo) return static_cast<float>(lo);
    if (v > hi) return static_cast<float>(hi);
    return v;
}

// Damage lines base + perPower x p - perAge x a of the types that have one.
struct DamageLine {
    double base, perPower, perAge;
};
// Indexed by type. Rows 8 and 12 are zero because Damage returns for those types before reading
// the table. E.g. type 0 at power 50 and age 10: 25.2 + 20 - 2 = 43.2, truncated to 43.
const DamageLine kDamage[13] = {
    {25.2, 0.4, 0.2},  {24, 0.36, 0.06},  {12, 0.17, 0.25}, {90, 1.4, 0.3},   {10, 0.12, 0.18},
    {19, 0.3, 0.15},   {15, 0.24, 0.12},  {17, 0.252, 0.138}, {0, 0, 0},      {30.6, 0.48, 0.12},
    {12, 0.2, 0.03},   {50, 1, 0.35},     {0, 0, 0},
};

// May be null; both homing cases check it before use.
MyShip* ShipOf(const MyShot& shot) { return shot.ship.Get(); }

}  // namespace

// ---- steering --------------------------------------------------------------------

void MyShot::Update() {
    switch (type) {
    case 1:
        // vy falls by 0.3 every step with no cap, so the shot bends ever faster toward negative y.
        vy = Sub(vy, 0.3);
        break;
    case 3: {
        // Homing: slows, then speeds up toward the ship's target (or a point above the
        // ship), turning less as it ages; it leaves a trail.
        float s = GetVectorLength(vx, vy);
        // Speed is multiplied by 0.9 while age is below 15, with a floor of 0.1; from age 15 on it
        // grows and is capped at 15.
        if (age < 15) {
            s = Mul(0.9, s);
            if (s < 0.1) s = vmath::F(0.1);
        } else {
            s = Mul(age < 25 ? 1.3160740129524924 : 1.03, s);   // 3^(1/4), then 1.03
            if (s > 15) s = 15;
        }
        MyShip* sh = ShipOf(*this);
        target = sh ? sh->target : Handle<Unit>();
        // The turn rate shrinks with age: 0.28 at age 0, 0.014 at age 19, and from age 20 on the
        // floor of 0.01 holds.
        float turn = Mul(20 - age, 0.014);
        if (turn < 0.01) turn = vmath::F(0.01);
        // With neither target nor ship, the aim point is 216 above the shot itself, so the shot
        // keeps turning toward negative y.
        float aimX = x;
        float aimY = Sub(y, 216);
        if (const Unit* u = target.Get()) {
            aimX = u->x;
            aimY = u->y;
        } else if (sh) {
            aimX = sh->x;
            aimY = Sub(sh->y, 216);
        }
        // Atan2 takes (vx, vy) to match the Sin-for-x, Cos-for-y rebuild below, so heading and
        // theta share one angle convention.
        const float heading = vmath::F(vmath::Atan2(vx, vy));
        const float theta = TurnToward(heading, GetAngleTo(x, y, aimX, aimY), turn);
        vx = Mul(s, vmath::Sin(theta));
        vy = Mul(s, vmath::Cos(theta));
        // Both values are drawn every step whether or not a particle spawns; the third draw
        // happens only when a slot is free.
        const float d1 = RandomSigned();
        const float d2 = RandomSigned();
        if (Field().particleList.HasFreeSlot()) {
            const int32_t value = vmath::TruncToInt(Mul(GetRandom01(), 20));
            // The trail speed is s scaled by 1 + 0.2 x d2, and its direction is theta plus 0.12 x
            // d1; the velocity is negated so the particle drifts back from the shot.
            const float m = Mul(Add(1, Mul(0.2, d2)), s);
            const float back = Add(theta, Mul(0.12, d1));
            SpawnParticle(ParticleKind::kShotHit, x, y, Mul(-m, vmath::Sin(back)), Mul(-m, vmath::Cos(back)), value);
        }
        break;
    }
    case 8: {
        // Release darts burst out, nearly stop, hover and shoot off.
        float f = 1;
        // Variant spreads the factors: variant 3 brakes by 0.645 for ages 0..13. Ages 60..74
        // multiply by 1.42 + 0.005 x (variant % 4). All other ages take the break and leave the
        // velocity alone.
        if (age < 14) f = Sub(0.66, Mul(0.005, variant % 5));
        else if (age >= 60 && age < 75) f = Add(1.42, Mul(0.005, variant % 4));
        else break;
        vx = Mul(vx, f);
        vy = Mul(vy, f);
        break;
    }
    case 11:
        // Missiles brake, turn upward and accelerate, then fly at full speed.
        if (age < 5 * variant + 15) {
            vx = Mul(vx, 0.8);
            vy = Mul(vy, 0.8);
        } else {
            vx = 0;
            if (age < 5 * variant + 40) vy = Sub(vy, 0.5);
            else vy = vmath::F(-12.5);
        }
        break;
    case 12: {
        // Swimmers steer gently toward the target, faster when it lies ahead.
        MyShip* sh = ShipOf(*this);
        target = sh ? sh->target : Handle<Unit>();
        const Unit* u = target.Get();
        // Without a target the velocity is left as it is.
        if (!u) break;
        const float g = GetAngleTo(x, y, u->x, u->y);
        const float w = WrapAngle(-g);
        const float off = Div(w < 0 ? -w : w, 3.14159);
        // off is the wrapped angle's size over pi. The speed change e is -0.05 when off is 0.33 or
        // below and +0.05 when off is 0.67 or above; e.g. off 0.6 gives (0.1 x 0.3) = +0.03.
        const float e = Clamp(Mul(Sub(off, 0.5), 0.3), -0.05, 0.05);
        // Speed stays within 2.5..8, and the turn limit passed to TurnToward is a fixed 0.04
        // rather than the age-based rate of type 3.
        const float s = Clamp(Add(GetVectorLength(vx, vy), e), 2.5, 8);
        const float theta = TurnToward(vmath::F(vmath::Atan2(vx, vy)), g, vmath::F(0.04));
        vx = Mul(s, vmath::Sin(theta));
        vy = Mul(s, vmath::Cos(theta));
        break;
    }
    default: break;
    }
}

// ---- damage --------------------------------------------------------------------------

int32_t MyShot::Damage() const {
    const int32_t p = g_gameState.power;
    if (type == 8) {
        // Speed relative to 9 scales the hit: at speed 9 and power 50, 1 x (27 + 19) = 46. A
        // nearly stopped dart truncates to 0.
        const float speed = Div(GetVectorLength(vx, vy), 9);
        return vmath::TruncToInt(Mul(speed, Add(27, Mul(0.38, p))));
    }
    if (type == 12) {
        // Before age 121, late is 0.1, so fade is 0.999 and a swimmer at power 50 deals
        // trunc(79.92) = 79. At age 170 fade is 0.5, giving 40; at age 220 it is 0; later ages
        // give negative damage.
        const double late = age - 120 > 0.1 ? static_cast<double>(age - 120) : 0.1;
        const float fade = Sub(1, Mul(0.01, late));
        return vmath::TruncToInt(Mul(fade, Add(40, Mul(0.8, p))));
    }
    // Types outside 0..12 score 0 instead of reading past the table's 13 rows.
    if (type < 0 || type > 12) return 0;
    const DamageLine& l = kDamage[type];
    const float grown = Add(l.base, Mul(l.perPower, p));
    return vmath::TruncToInt(Sub(grown, Mul(l.perAge, age)));
}

// ---- drawing ------------------------------------------------------------------------

void MyShot::Draw() const {
    Kit& k = kit();
    const int32_t cx = vmath::TruncToInt(x) + 10;
    const int32_t cy = vmath::TruncToInt(y) + 10;
    // vy is negated here, unlike in Update, so sprite angles are taken against the opposite
    // vertical direction.
    const float heading = vmath::F(vmath::Atan2(vx, -vy));
    // Each sprite is drawn rotated and scaled about (cx, cy); every case sets its blend mode
    // before calling this.
    auto sprite = [&](Cell cell, int32_t index, double scale, double angle) {
        k.DrawImageRotated(cx, cy, scale, angle, ImageTable.At(cell, index), 1, 0);
    };
    switch (type) {
    case 0:
    case 1:
        k.SetBlendMode(kBlendAdd, 159);
        // Type 1 always uses frame 0; type 0 picks its frame by variant.
        sprite(Cell::ShotBravika, type == 1 ? 0 : variant, 0.8, heading);
        break;
    case 3:
        k.SetBlendMode(kBlendAlpha, 191);
        sprite(Cell::ShotHoming, 0, 1, heading);
        break;
    case 4:
        SetBlendWhite(kBlendAdd, 128);
        sprite(Cell::NeedleShots, variant, 0.6, heading);
        break;
    case 5:
    case 6:
        k.SetBlendMode(kBlendAdd, 191);
        sprite(Cell::CompanionShots, variant, 0.6, heading);
        break;
    case 7:
        k.SetBlendMode(kBlendAdd, 191);
        sprite(Cell::PetalA, 0, 0.45, 0);
        break;
    case 8:
        k.SetBlendMode(kBlendAdd, 96);
        sprite(Cell::ReleaseDarts, variant % 3, 0.8, heading);
        break;
    case 9:
        // Alpha rises by 4 per step of age and holds at 128 from age 32.
        SetBlendWhite(kBlendAdd, 4 * age < 128 ? 4 * age : 128);
        // The frame is variant - 10 in the same cell that type 4 uses.
        sprite(Cell::NeedleShots, variant - 10, 1.2, heading);
        break;
    case 10:
        k.SetBlendMode(kBlendNone, 255);
        sprite(Cell::SideShot, 0, 1, heading);
        break;
    case 11: {
        const int32_t left = vmath::TruncToInt(x) - 9;
        const int32_t top = vmath::TruncToInt(y) - 9;
        // The flame flickers on even ages after 5 x variant + 15 and burns steadily from 5 x
        // variant + 40. E.g. variant 2 flickers on ages 26..48 and is steady from 50, in step with
        // the boost phases in Update.
        if (age >= 5 * variant + 40 || (age > 5 * variant + 15 && age % 2 == 0)) {
            k.SetBlendMode(kBlendAdd, 255);
            k.DrawImage(left, top, ImageTable.At(Cell::MissileFlame), 1);
        }
        k.SetBlendMode(kBlendNone, 255);
        k.DrawImage(left, top, ImageTable.At(Cell::MissileBody), 1);
        break;
    }
    case 12: {
        k.SetBlendMode(kBlendAdd, 96);
        // Swimmers ignore heading: their angle rocks by up to 0.2 with sin(0.06 x age).
        const float wobble = Mul(0.2, vmath::Sin(Mul(0.06, age)));
        sprite(Cell::SwimmerShots, variant, 1, wobble);
        break;
    }
    // Unknown types set no blend mode, so they return before the reset.
    default: return;
    }
    k.ResetBlendAndTint();
}

// ---- hit effects ------------------------------------------------------------------------

void SpawnShotHitEffect(const MyShot& shot, float ux, float uy, float radius) {
    Pool<Particle>& particles = Field().particleList;
    const float x = shot.x;
    const float y = shot.y;
    // The midpoint between shot and unit, where the ring hits appear.
    const float midX = Mul(Add(x, ux), 0.5);
    const float midY = Mul(Add(y, uy), 0.5);
    auto spark = [](ParticleKind kind, float px, float py, int32_t value) { SpawnParticle(kind, px, py, 0, 0, value); };
    auto colour = [&] {
        // The absolute value taken before the modulo keeps the result in 0..9; e.g. variant 1 with
        // a draw of 0 gives (0 + 2 + 9) % 10 = 1.
        const int32_t v = GetRandomUpTo(2) + 2 * shot.variant + 9;
        return (v < 0 ? -v : v) % 10;
    };
    // E.g. a draw of 75 gives pi x 25 / 50 = pi/2.
    auto randomAngle = [] { return Div(Mul(3.14159, GetRandomUpTo(100) - 50), 50); };
    switch (shot.type) {
    case 0: {
        // Variant picks one of five directions 2pi/5 apart. The large spark sits 10 out that way
        // and the small one 20 out the opposite way, both 4 higher, and each gets its own colour
        // draw.
        const float phi = Div(Mul(shot.variant, 6.28318), 5);
        const double s = vmath::Sin(phi);
        const double c = vmath::Cos(phi);
        int32_t v = colour();
        if (particles.HasFreeSlot()) {
            spark(ParticleKind::kShotSpark, Add(x, Mul(10, s)), Sub(Add(y, Mul(10, c)), 4), v);
        }
        v = colour();
        if (particles.HasFreeSlot()) {
            spark(ParticleKind::kShotSparkSmall, Sub(x, Mul(20, s)), Sub(Sub(y, Mul(20, c)), 4), v);
        }
        PlaySe(SE_ShotHit_Bravika, true);
        break;
    }
    case 1: {
        const float phi = randomAngle();
        const int32_t r = GetRandomUpTo(80);
        if (particles.HasFreeSlot())
            spark(ParticleKind::kShotStar, Add(ux, Mul(r, vmath::Sin(phi))), Add(uy, Mul(r, vmath::Cos(phi))), 0);
        // The sound plays only on ages 1, 6, 11 and so on, not on every hit.
        if (shot.age % 5 == 1) PlaySe(SE_BombHit_Bravika, true);
        break;
    }
    case 3: {
        const float phi = randomAngle();
        const float half = Div(radius, 2);
        // Variant 0 places its burst 8 from the shot with one kind; any other variant places it 24
        // away with the other kind. Both are raised by half the unit's radius.
        const double reach = shot.variant == 0 ? 8 : 24;
        if (particles.HasFreeSlot()) {
            const ParticleKind kind = shot.variant == 0 ? ParticleKind::kShotBurst : ParticleKind::kShotBurstAlt;
            spark(kind, Add(x, Mul(reach, vmath::Sin(phi))), Sub(Add(y, Mul(reach, vmath::Cos(phi))), half), 0);
        }
        PlaySe(SE_ShotHit_Peldrin, true);
        break;
    }
    case 4:
        if (particles.HasFreeSlot()) spark(ParticleKind::kShotDot, ux, uy, GetRandomUpTo(2));
        break;
    case 5:
    case 6:
        if (shot.variant == 0) {
            const float phi = randomAngle();
            const int32_t c = GetRandomUpTo(299);
            if (particles.HasFreeSlot()) {
                const float s = RandomSigned();
                // c / 100 offsets the kind from kDebris, and c itself is passed as the value; e.g.
                // c = 150 gives kDebris + 1.
                SpawnParticle(ParticleKind::kDebris + c / 100, Add(ux, Mul(12, vmath::Sin(phi))),
                              Add(uy, Mul(12, vmath::Cos(phi))), Mul(0.3, s), 0, c);
            }
            if (particles.HasFreeSlot()) spark(ParticleKind::kShotRingHit, midX, midY, 0);
            PlaySe(SE_ShotHit_Fenwyl, true);
        } else {
            spark(ParticleKind::kShotThrow, Sub(x, 10), y, 0);
            spark(ParticleKind::kShotThrow, Add(x, 10), y, 0);
            spark(ParticleKind::kShotRingHit, midX, midY, 1);
            PlaySe(SE_ShotHit_Dallimer, true);
        }
        break;
    case 7:
        PlaySe(SE_BombHit_Peldrin, true, true, 1.0f);
        break;
    case 8:
        PlaySe(SE_ShotHit_Bravika, true);
        break;
    case 9:
        if (particles.HasFreeSlot()) spark(ParticleKind::kShotRing, ux, uy, GetRandomUpTo(2));
        PlaySe(SE_ShotHit_Quorra, true);
        break;
    case 10:
    case 11:
        spark(ParticleKind::kShotBlink, x, y, 0);
        break;
    case 12:
        spark(ParticleKind::kShotRingHit, midX, midY, 0);
        break;
    default: break;
    }
}
