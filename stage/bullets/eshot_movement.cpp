// The movement types of enemy bullets: what a Normal bullet does each frame
// (EShot::UpdateNormal) and when it goes (EShot::IsAliveNormal, the query, and
// EShot::StepLifetimeNormal, the test of the frame's step, which also acts). One
// row a type in a table indexed by the type (eshot_param.h names them): its update,
// its alive rule and what its alive test does (some types fire further bullets,
// replace the bullet by another, play a sound or draw random numbers as it goes).
//
// Shorthand of the comments: p1..p3 are param1..param3, i1, i2 iparam1, iparam2;
// "along a at s" sets the velocity s (sin a, cos a); "turn by t" adds t to the
// velocity's angle (RotateVector); "decelerate toward n" multiplies the velocity by
// (k - 1) / k with k = n - age, so a bullet slowed every frame stands still from
// age n - 1 on.
#include <iterator>

#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "stage/bullets/attack.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {

// Velocity s (sin a, cos a). A decimal speed constant is passed as a double and
// takes part unrounded.
void Along(Character& c, float a, double s) {
    c.vx = Mul(s, vmath::Sin(a));
    c.vy = Mul(s, vmath::Cos(a));
}

// The common alive rule.
bool Common(const EShot& s) { return s.IsInField() && s.age <= 3000; }

// 2 n / d as the ramps compute it.
float TwiceOver(float n, float d) {
    const float t = Mul(2, n);
    return Div(t, d);
}

// Velocity toward (tx, ty) + r (sin a, cos a), so that the step lands there.
void OntoCircle(Character& c, float tx, float ty, float r, float a) {
    const float ox = Mul(r, vmath::Sin(a));
    const float oy = Mul(r, vmath::Cos(a));
    c.vx = Sub(Add(tx, ox), c.x);
    c.vy = Sub(Add(ty, oy), c.y);
}

// 6.28318 / n (a turn in n frames).
float TurnPerFrame(int32_t n) { return Div(6.28318, n); }

// |v| without overflow for the most negative value.
int32_t AbsInt(int32_t v) {
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

// A graphic number kept in an integer parameter.
BulletGraphic GraphicIn(int32_t iparam) { return BulletGraphic::FromNumber(static_cast<uint16_t>(iparam & 0xFFFF)); }

// Both decelerations share this: (k - 1) / k with k = n - age.
void Decelerate(EShot& s, int32_t n, bool vyOnly = false) {
    const int32_t k = n - s.age;
    const float factor = Div(k - 1, k);
    if (!vyOnly) s.vx = Mul(s.vx, factor);
    s.vy = Mul(s.vy, factor);
}

// Velocity + (sin a, cos a) x gain / 60: gain in all over 60 frames.
void SpeedUpAlong(EShot& s, float a, float gain) {
    const float ax = Div(Mul(vmath::Sin(a), gain), 60);
    const float ay = Div(Mul(vmath::Cos(a), gain), 60);
    s.vx = Add(s.vx, ax);
    s.vy = Add(s.vy, ay);
}

// The four draw layers of the bullet, for a successor that keeps them.
struct Layers {
    uint8_t bytes[4];
    explicit Layers(const EShot& s)
        : bytes{s.layerPart1, s.layerPart1SeeThrough, s.layerPart2, s.layerPart2SeeThrough} {}
};

// ---- bullets the movement types make ---------------------------------------------------

// Fires one accelerating bullet (types 32 and 33): from 0.001 to 0.001 + p3 over 90
// frames along aim.
void FireLike32(const EShot& s, float aim) {
    if (!EShotSlotFree()) return;
    EShotParam p = EShotAlong(s.x, s.y, 0, 0, GraphicIn(s.iparam1), 0, s.valueClass);
    p.SetMove(MoveRampSpeed(aim, 0.001f, Div(-s.param3, 90), 90));
    SpawnEShot(p);
}

// Types 42 and 43: a bullet along b that goes from speed 0.1 to p1 in 30 frames.
void FireRamp(const EShot& s, float b, BulletGraphic shotGraphic) {
    if (!EShotSlotFree()) return;
    EShotParam p = EShotAlong(s.x, s.y, b, s.param1, shotGraphic, 0, 0);
    p.SetMove(MoveRampSpeed(b, 0.1f, Div(Sub(0.1, s.param1), 30), 30));
    p.TakeTarget(s.target);
    SpawnEShot(p);
}

// Types 40 and 41: every i1 frames while inside the field, one bullet in a random
// direction at a random speed; fast bullets scatter it along their path.
void FireScatter(const EShot& s, bool accelerating) {
    if (s.iparam1 <= 0 || s.age % s.iparam1 != 0 || !IsInsideField(s.x, s.y, 0)) return;
    const float speed = GetVectorLength(s.vx, s.vy);
    const bool fast = speed >= 10;
    const float f1 = RandomSigned();
    const float f2 = RandomSigned();
    const float f3 = fast ? RandomSigned() : 0.0f;
    const float a = Mul(vmath::kPi, f1);
    const float v = Add(s.param1, Mul(s.param2, f2));
    float o = 0;
    if (fast) {
        const float t = Mul(s.iparam1, f3);
        o = Mul(t, 0.5);
    }
    EShotParam p{.graphic = GraphicIn(s.iparam2), .valueClass = 1};
    if (!accelerating) {
        p.x = Add(s.x, Mul(o, vmath::Sin(a)));
        p.y = Add(s.y, Mul(o, vmath::Cos(a)));
        p.vx = Mul(v, vmath::Sin(a));
        p.vy = Mul(v, vmath::Cos(a));
        p.movement = MoveType::kStraight;
    } else {
        // A zero step would divide: no bullet then.
        if (s.param3 == 0) return;
        p.x = Add(s.x, Mul(o, s.vx));
        p.y = Add(s.y, Mul(o, s.vy));
        const float frames = Div(vmath::TruncToInt(v), s.param3);
        p.SetMove(MoveRampSpeed(a, 0, -s.param3, AbsInt(vmath::TruncToInt(frames))));
    }
    SpawnEShot(p);
}

// A still bullet at this one's position taking its place (types 20, 21).
void Replace(const EShot& s, bool keepLayers) {
    if (!EShotSlotFree()) return;
    EShotParam p = EShotAlong(s.x, s.y, 0, 0, s.graphic, s.iparam1, 1);
    p.param1 = s.param1;
    p.param2 = s.param2;
    p.param3 = s.param3;
    p.TakeTarget(s.target);
    p.group = static_cast<uint8_t>(s.group);
    const Layers layers(s);
    SpawnEShot(p, keepLayers ? 0 : 1, layers.bytes);
}

// ---- the update of each movement type ---------------------------------------------------
// Run by EShot::UpdateNormal after the delay; the order of the steps in each is the
// order of play.

void UpdateVelocityAtStart(EShot& s) {
    if (s.age == 1) {
        s.vx = s.param1;
        s.vy = s.param2;
    }
}

void UpdateAlongAtStart(EShot& s) {
    if (s.age == 1) Along(s, s.param2, s.param1);
}

void UpdateTurn(EShot& s) { RotateVector(s.vx, s.vy, s.param1); }

void UpdateTurnForFrames(EShot& s) {
    if (s.age < s.iparam1) RotateVector(s.vx, s.vy, s.param1);
}

void UpdateTurnThenSetSpeed(EShot& s) {
    if (s.age < s.iparam1) {
        RotateVector(s.vx, s.vy, s.param1);
    } else if (s.age == s.iparam1) {
        const float f = Div(s.param2, GetVectorLength(s.vx, s.vy));
        s.vx = Mul(s.vx, f);
        s.vy = Mul(s.vy, f);
    }
}

void UpdateTurnEasing(EShot& s) { RotateVector(s.vx, s.vy, Sub(s.param1, Mul(s.age, s.param2))); }

void UpdateFireAtShipAt120(EShot& s) {
    if (s.age != 120) return;
    const float a = AngleToShip(s.x, s.y);
    float speeds[2] = {0, 0};
    int n = 0;
    switch (GetDifficultyIndex()) {
    case 0:
    case 1: speeds[n++] = 3; break;
    case 2: speeds[n++] = 3.5f; break;
    case 3: speeds[n++] = 4; break;
    case 4:
        speeds[n++] = 3;
        speeds[n++] = 4;
        break;
    default: break;
    }
    for (int i = 0; i < n; ++i) {
        if (!EShotSlotFree()) continue;
        SpawnEShot(EShotAlong(s.x, s.y, a, speeds[i], BulletFamily::kRice + 2, MoveType::kStraight, 1));
    }
}

void UpdateHoldThenGo(EShot& s) {
    if (s.age < s.iparam1) {
        s.x = Sub(s.x, s.vx);
        s.y = Sub(s.y, s.vy);
    }
}

void UpdateAimAtFrame(EShot& s) {
    if (s.age == s.iparam1) Along(s, AngleToShip(s.x, s.y), s.param1);
}

void UpdateAccelerate(EShot& s) { Along(s, s.param2, Add(s.param1, Mul(s.age, s.param3))); }

void UpdateScaleVelocity(EShot& s) {
    s.vx = Mul(s.vx, s.param1);
    s.vy = Mul(s.vy, s.param1);
}

void UpdateCruiseThenAccelerate(EShot& s) {
    const int32_t i1 = s.iparam1;
    if (s.age < i1) {
        Along(s, s.param2, s.param1);
    } else if (s.age < i1 + s.iparam2) {
        Along(s, s.param2, Add(s.param1, Mul(s.age - i1, s.param3)));
    }
}

void UpdateRampSpeed(EShot& s) {
    if (s.age < s.iparam1) s.param2 = Sub(s.param2, s.param3);
    Along(s, s.param1, s.param2);
}

void UpdateWaitThenRampSpeed(EShot& s) {
    if (s.age < s.iparam2) {
        Along(s, s.param1, 0.01);
    } else {
        if (s.age < s.iparam1 + s.iparam2) s.param2 = Sub(s.param2, s.param3);
        Along(s, s.param1, s.param2);
    }
}

void UpdateGravity(EShot& s) { s.vy = Add(s.vy, s.param1); }

void UpdateGravityCapped(EShot& s) {
    const float v = Add(s.vy, s.param1);
    s.vy = v < s.param2 ? v : s.param2;
}

void UpdateDrift(EShot& s) {
    const float hx = Mul(s.param2, vmath::Sin(s.param1));
    s.vx = Mul(Add(hx, s.vx), s.param3);
    // The vertical part takes the angle p2.
    const float hy = Mul(s.param2, vmath::Cos(s.param2));
    s.vy = Mul(Add(hy, s.vy), s.param3);
}

void UpdateSlowThenReplace(EShot& s) {
    if (s.age != s.iparam2) Decelerate(s, s.iparam2);
}

void UpdateAimAtStart(EShot& s) {
    if (s.age == 1) Along(s, AngleToShip(s.x, s.y), s.param1);
}

void UpdateAimAtPointAtStart(EShot& s) {
    if (s.age == 1) Along(s, GetAngleTo(s.x, s.y, s.param2, s.param3), s.param1);
}

void UpdateAimSpreadAtStart(EShot& s) {
    if (s.age == 1) {
        const float f = RandomSigned();
        Along(s, Add(AngleToShip(s.x, s.y), Mul(s.param2, f)), s.param1);
    }
}

void UpdateAimOffsetAtStart(EShot& s) {
    if (s.age == 1) Along(s, Add(AngleToShip(s.x, s.y), s.param2), s.param1);
}

void UpdateBounce(EShot& s) {
    if (s.iparam1 <= 0) return;
    if (s.x < 0 || s.x > kFieldWidth) {
        s.vx = -s.vx;
        --s.iparam1;
    }
    if (s.y < 0) {
        s.vy = -s.vy;
        --s.iparam1;
    }
}

void UpdateReenterFromSide(EShot& s) {
    if (s.x < 0) {
        Along(s, Sub(vmath::kHalfPi, s.param2), s.param1);
        s.movement = MoveType::kStraight;
    } else if (s.x > kFieldWidth) {
        Along(s, Sub(s.param2, vmath::kHalfPi), s.param1);
        s.movement = MoveType::kStraight;
    }
}

void UpdateBurstTurnThenGo(EShot& s) {
    const int32_t i2 = s.iparam2;
    if (s.age == 1) Along(s, s.param1, TwiceOver(s.iparam1, i2));
    else if (s.age < i2 - 1) Decelerate(s, i2);
    else if (s.age < i2 + 20) Along(s, Add(s.param1, s.param2), 0.001);
    else if (s.age == i2 + 20) Along(s, Add(s.param1, s.param2), s.param3);
}

void UpdateBurstTurnThenAccelerate(EShot& s) {
    const int32_t i2 = s.iparam2;
    if (s.age == 1) {
        Along(s, s.param1, TwiceOver(s.iparam1, i2));
    } else if (s.age < i2) {
        Decelerate(s, i2);
    } else if (s.age < i2 + 4) {
        // x takes the angle p1, y the angle p2.
        s.vx = Mul(0.001, vmath::Sin(s.param1));
        s.vy = Mul(0.001, vmath::Cos(s.param2));
    } else if (s.age <= i2 + 64) {
        SpeedUpAlong(s, Add(s.param1, s.param2), s.param3);
    }
}

void UpdateBurstThenFireAimed(EShot& s) {
    const int32_t i2 = s.iparam2;
    if (s.age == 1) {
        Along(s, s.param1, TwiceOver(s.param2, i2));
    } else if (s.age < i2) {
        Decelerate(s, i2);
    } else {
        Along(s, s.param1, 0.01);
        if (s.age == i2 + 19) FireLike32(s, AngleToShip(s.x, s.y));
    }
}

void UpdateBurstSwayThenFireAimed(EShot& s) {
    const int32_t i2 = s.iparam2;
    if (s.age == 1) {
        // The creator gives a unit direction.
        const float f = TwiceOver(s.param2, i2);
        s.vx = Mul(s.vx, f);
        s.vy = Mul(s.vy, f);
    } else if (s.age < i2) {
        Decelerate(s, i2);
    } else {
        // Both parts take the sine.
        const float v = Mul(0.01, vmath::Sin(s.param1));
        s.vx = v;
        s.vy = v;
        if (s.age == i2 + 19) FireLike32(s, Add(AngleToShip(s.x, s.y), s.param1));
    }
}

void UpdateBurst60TurnThenGo(EShot& s) {
    const int32_t i2 = s.iparam2;
    if (s.age == 1) Along(s, s.param1, Div(Mul(2, s.iparam1), 60));
    else if (s.age < 59) Decelerate(s, 60);
    else if (s.age < i2 + 60) Along(s, Add(s.param1, s.param2), 0.001);
    else if (s.age == i2 + 60) Along(s, Add(s.param1, s.param2), s.param3);
}

void UpdateBurstThenAccelerate(EShot& s) {
    const int32_t i1 = s.iparam1;
    if (s.age == 1) Along(s, s.param1, s.param2);
    else if (s.age < i1) Decelerate(s, i1);
    else if (s.age < i1 + s.iparam2) Along(s, s.param1, Mul(s.age - i1 + 1, s.param3));
}

void UpdateBurstPauseThenAccelerate(EShot& s) {
    const int32_t i1 = s.iparam1;
    const int32_t i2 = s.iparam2;
    if (s.age == 1) {
        Along(s, s.param1, s.param2);
    } else if (s.age < i1 - 1) {
        Decelerate(s, i1);
    } else if (s.age < i1 + i2) {
        Along(s, s.param1, 0.03);
    } else if (s.age < i1 + i2 + 40) {
        const float v = Div(Mul(s.age - i1 - i2 + 1, s.param3), 40);
        Along(s, s.param1, v);
    }
}

void UpdateOrbitSwinging(EShot& s) {
    float tx, ty;
    if (!s.target.Position(tx, ty)) return;
    const float phase = Div(Mul(s.age, 6.28318), s.iparam1);
    float r = Sub(1.0, vmath::Cos(phase));
    r = Mul(r, s.param3);
    r = Mul(r, 0.5);
    r = Add(r, s.param2);
    OntoCircle(s, tx, ty, r, s.param1);
    if (s.iparam2 != 0) s.param1 = Add(s.param1, TurnPerFrame(s.iparam2));
}

void UpdateOrbitWidening(EShot& s) {
    const int32_t i1 = s.iparam1;
    float tx, ty;
    if (s.age < i1) {
        float g = Mul(2, s.param3);
        g = Mul(g, i1 - s.age);
        g = Div(g, i1);
        g = Div(g, i1);
        s.param1 = Add(s.param1, g);
    }
    if (s.age > i1 && s.iparam2 != 0) s.param2 = Add(s.param2, TurnPerFrame(s.iparam2));
    if (s.target.Position(tx, ty)) OntoCircle(s, tx, ty, s.param1, s.param2);
}

void UpdateScatter(EShot& s) { FireScatter(s, false); }
void UpdateScatterAccelerating(EShot& s) { FireScatter(s, true); }

void UpdateSplitOpposite(EShot& s) {
    if (s.age == 1) Along(s, s.param2, 0.001);
    if (s.age == s.iparam1) {
        for (int k = 0; k < 2; ++k) FireRamp(s, Add(s.param2, Mul(k, vmath::kPi)), GraphicIn(s.iparam2));
    }
}

void UpdateSplitFork(EShot& s) {
    if (s.age == s.iparam1) {
        for (int k = -1; k <= 1; k += 2) {
            FireRamp(s, Add(s.param2, Mul(k, s.param3)), PairMember(BulletFamily::kFadeRice, k > 0));
        }
    }
}

void UpdateRiseThenLunge(EShot& s) {
    const int32_t i1 = s.iparam1;
    if (s.age == 1) {
        s.vx = 0;
        s.vy = -2;
    } else if (s.age < i1 - 1) {
        Decelerate(s, i1, true);
    } else if (s.age == i1 - 1) {
        s.vx = 0;
        s.vy = 0;
        const float r = GetRandomSigned(s.iparam2);
        s.param3 = Add(AngleToShip(s.x, s.y), Mul(r, s.param2));
    } else if (s.age < i1 + 60) {
        SpeedUpAlong(s, s.param3, s.param1);
    }
}

void UpdateBurstThenReflect(EShot& s) {
    if (s.age == 1) {
        Along(s, s.param1, Div(Mul(s.iparam1, 2.4), 40));
    } else if (s.age < 40) {
        Decelerate(s, 40);
    } else if (s.age < 60) {
        Along(s, s.param1, 0.001);
    } else if (s.age <= 100) {
        Along(s, s.param2, Div(Mul(s.age - 60, s.param3), 40));
    }
    // One reflection a frame from age 60 on.
    if (s.age < 60 || s.iparam2 <= 0) return;
    if (s.x < 0) {
        s.vx = -s.vx;
        s.x = -s.x;
    } else if (s.x > kFieldWidth) {
        s.vx = -s.vx;
        s.x = Sub(840, s.x);
    } else if (s.y < 0) {
        s.vy = -s.vy;
        s.y = -s.y;
    } else if (s.y > kFieldHeight) {
        s.vy = -s.vy;
        s.y = Sub(1080, s.y);
    } else {
        return;
    }
    --s.iparam2;
}

void UpdateTurnSlowing(EShot& s) {
    if (s.age == 1) {
        Along(s, s.param1, s.param2);
        return;
    }
    if (s.age < s.iparam1) s.param1 = Add(s.param1, TurnPerFrame(s.iparam2));
    const float v = Sub(s.param2, Mul(s.param3, s.age));
    if (v > 0.35) Along(s, s.param1, v);
    else Along(s, s.param1, 0.35);
}

void UpdateShootAtShip(EShot& s) {
    --s.iparam2;
    if (s.iparam2 > 0) return;
    const int32_t i1 = s.iparam1;
    // A firing interval of 0 or less never fires.
    const float margin = static_cast<float>(-10 * GetDifficultyIndex());
    if (i1 > 0 && s.y < Sub(kFieldHeight, s.param3) && IsInsideField(s.x, s.y, margin) && EShotSlotFree()) {
        const float aim = AngleToShip(s.x, s.y);
        SpawnEShot(EShotAlong(s.x, s.y, aim, s.param1, BulletFamily::kRice, MoveType::kStraight, 9));
    }
    s.iparam2 = i1;
}

void UpdateRiseThenRain(EShot& s) {
    const int32_t i1 = s.iparam1;
    if (s.age < i1) Along(s, s.param2, s.param1);
    else if (s.age < i1 + 120) Along(s, s.param2, Add(s.param1, Mul(s.age - i1, s.param3)));
}

void UpdateSpiralAroundTarget(EShot& s) {
    s.param3 = Add(s.param3, s.param1);
    float tx, ty;
    if (!s.target.Position(tx, ty)) return;
    s.vx = 0;
    s.vy = 0;
    const int64_t grow = static_cast<int64_t>(s.iparam2 + 12) * s.age;
    const float r = Add(s.param2, static_cast<float>(grow));
    s.x = Add(tx, Mul(r, vmath::Sin(s.param3)));
    s.y = Add(ty, Mul(r, vmath::Cos(s.param3)));
}

void UpdateSlowToStop(EShot& s) {
    if (s.age != s.iparam1) Decelerate(s, s.iparam1);
}

void UpdateArc(EShot& s) {
    if (s.vy < -s.param1) {
        s.vy = Add(s.vy, Mul(3, s.param2));
    } else if (s.vy < s.param3) {
        s.vy = Add(s.vy, s.param2);
    }
}

void UpdateCircleTarget(EShot& s) {
    float tx, ty;
    if (s.target.Position(tx, ty)) OntoCircle(s, tx, ty, s.param2, s.param1);
    s.param1 = Add(s.param1, s.param3);
}

void UpdateCircleTargetWidening(EShot& s) {
    float tx, ty;
    float share = Div(s.age, s.iparam1);
    if (share > 1) share = 1;
    const float r = Mul(s.param3, share);
    if (s.target.Position(tx, ty)) OntoCircle(s, tx, ty, r, s.param1);
    s.param1 = Add(s.param1, s.param2);
}

void UpdateSlowThenRelease(EShot& s) {
    const int32_t i1 = s.iparam1;
    if (s.age == 1) {
        Along(s, s.param1, TwiceOver(s.param2, i1));
    } else if (s.age != i1) {
        Decelerate(s, i1);
    } else if (EShotSlotFree()) {
        EShotParam p = EShotAlong(s.x, s.y, 0, 0, GraphicIn(s.iparam2), 0, 1);
        p.SetMove(MoveSpeedByDifficulty(Add(s.param1, s.param3), 0));
        SpawnEShot(p);
    }
}

void UpdateSpeedByDifficulty(EShot& s) {
    if (s.age == 1) {
        static const float kSpeed[5] = {0.8f, 0.9f, 1.0f, 1.2f, 1.5f};
        const int32_t d = GetDifficultyIndex();
        if (d < 5) s.param2 = kSpeed[d];
    }
    Along(s, s.param1, s.param2);
}

void UpdateHalfAimThenGo(EShot& s) {
    if (s.age == 1) {
        s.param2 = Mul(WrapAngle(AngleToShip(s.x, s.y)), 0.5);
        Along(s, s.param2, 0.01);
    }
    if (s.age == s.iparam1) Along(s, s.param2, s.param1);
}

void UpdateRideOn(EShot& s) {
    float ox, oy;
    if (s.rideOn.Position(ox, oy)) {
        s.vx = Sub(Add(ox, s.param1), s.x);
        s.vy = Sub(Add(oy, s.param2), s.y);
    }
}

// ---- the alive rule of each movement type ---------------------------------------------
// A query: the bullet stays while it holds. What a type does as the test runs
// (replacements, sounds, random draws) is its act, below.

bool Never(const EShot&) { return false; }
bool BeforeI1(const EShot& s) { return s.age < s.iparam1; }
bool BeforeI1OrCommon(const EShot& s) { return s.age < s.iparam1 || Common(s); }
bool UntilI1(const EShot& s) { return s.age <= s.iparam1; }
bool UntilI1AndCommon(const EShot& s) { return s.age <= s.iparam1 && Common(s); }
bool UntilI2(const EShot& s) { return s.age <= s.iparam2; }
bool UntilI2AndCommon(const EShot& s) { return s.age <= s.iparam2 && Common(s); }
bool Until120AndCommon(const EShot& s) { return s.age <= 120 && Common(s); }
bool BeforeI2Plus20AndCommon(const EShot& s) { return s.age < s.iparam2 + 20 && Common(s); }
bool Within100(const EShot& s) { return IsInsideField(s.x, s.y, -100); }
bool Inside40AndCommon(const EShot& s) { return IsInsideField(s.x, s.y, -40) && Common(s); }
bool Within400(const EShot& s) { return IsInsideField(s.x, s.y, -400); }
bool Within800(const EShot& s) { return IsInsideField(s.x, s.y, -800); }
bool WithinI2(const EShot& s) { return IsInsideField(s.x, s.y, static_cast<float>(-s.iparam2)); }

// Beyond a side or the top, where types 26 and 27 turn into another bullet.
bool AtSideOrTop(const EShot& s) { return s.x < 0 || s.x > kFieldWidth || s.y < 0; }
bool InsideOrCommon(const EShot& s) { return !AtSideOrTop(s) && Common(s); }

// Leaving through the top (type 51).
bool LeavesTop(const EShot& s) { return s.vy < 0 && s.y < 0 && 0 < s.x && s.x < kFieldWidth; }
bool UnlessLeavesTop(const EShot& s) { return !LeavesTop(s) && Common(s); }

bool NotHeadingFarOut(const EShot& s) {
    if (s.x < -128 && s.vx < 0) return false;
    if (s.y < -128 && s.vy < 0) return false;
    if (s.x > 548 && s.vx > 0) return false;
    if (s.y > 668 && s.vy > 0) return false;
    return true;
}

bool WithinWideBox(const EShot& s) { return s.x >= -400 && s.x <= 820 && s.y >= -400 && s.y <= 940; }

// ---- what the alive test of a type does -------------------------------------------------
// Called with the rule's answer after it was asked.

void ReplaceWhenDone(EShot& s, bool alive) {
    if (!alive) Replace(s, s.movement == MoveType::kSlowThenReplace);
}

// Type 26: off the left wall the successor keeps the old layers, off the right wall and
// the top it takes its graphic's own.
void ReflectAsGraphic(EShot& s, bool) {
    float nx, ny, nvx, nvy;
    bool keepLayers = false;
    if (s.x < 0) {
        nx = -s.x, ny = s.y, nvx = -s.vx, nvy = s.vy;
        keepLayers = true;
    } else if (s.x > kFieldWidth) {
        nx = Sub(840, s.x), ny = s.y, nvx = -s.vx, nvy = s.vy;
    } else if (s.y < 0) {
        nx = s.x, ny = -s.y, nvx = s.vx, nvy = -s.vy;
    } else {
        return;
    }
    if (!EShotSlotFree()) return;
    EShotParam p{.x = nx, .y = ny, .vx = nvx, .vy = nvy, .graphic = GraphicIn(s.iparam1),
                 .movement = MoveType::kStraight, .valueClass = 1};
    p.TakeTarget(s.target);
    const Layers layers(s);
    SpawnEShot(p, keepLayers ? 0 : 1, layers.bytes);
}

void ReaimAtWall(EShot& s, bool) {
    if (!AtSideOrTop(s)) return;
    PlaySe(SE_EShot_Move, true);
    if (!EShotSlotFree()) return;
    EShotParam p = EShotAlong(s.x, s.y, 0, 0, GraphicIn(s.iparam1), 0, 1);
    p.SetMove(MoveAimAtStart(s.param1));
    SpawnEShot(p);
}

// The draw of some graphic types reads p3.
void ClearParam3(EShot& s, bool) { s.param3 = 0; }

// Type 51: two draws, then a bullet raining down from the top edge.
void RainFromTop(EShot& s, bool) {
    if (!LeavesTop(s)) return;
    const float f1 = RandomSigned();
    const float f2 = RandomSigned();
    if (!EShotSlotFree()) return;
    const int32_t d = GetDifficultyIndex();
    const BulletGraphic graphic = PairB(s.iparam2 == 1 ? BulletFamily::kStar : BulletFamily::kOrb);
    EShotParam p{.x = s.x, .y = 0, .graphic = graphic, .movement = MoveType::kStraight, .valueClass = 3};
    p.vx = Mul(f2, Add(0.3, Mul(0.1, d)));
    const float down = Add(5, Mul(0.4, d));
    p.vy = Add(down, Mul(Mul(0.2, d), f1));
    const uint8_t layers[4] = {10, 10, 9, 9};
    SpawnEShot(p, 0, layers);
}

// Type 58: the sound plays as the bullet goes at age i2 + 1 (not when it leaves the
// field earlier).
void SoundAtEnd(EShot& s, bool) {
    if (s.age > s.iparam2) PlaySe(SoundHandle{s.iparam1}, true);
}

// ---- the table ------------------------------------------------------------------------

struct MoveRow {
    int32_t type;
    void (*update)(EShot&);          // null: straight
    bool (*alive)(const EShot&);     // the alive rule
    void (*act)(EShot&, bool alive); // null: the test only asks
};

namespace M = MoveType;
constexpr MoveRow kMoves[] = {
    {M::kStraight, nullptr, Common, nullptr},
    {M::kVelocityAtStart, UpdateVelocityAtStart, Common, nullptr},
    {M::kAlongAtStart, UpdateAlongAtStart, Common, nullptr},
    {M::kStraight3, nullptr, Common, nullptr},
    {M::kAlongForFrames, UpdateAlongAtStart, BeforeI1, nullptr},
    {M::kTurn, UpdateTurn, Common, nullptr},
    {M::kTurnForFrames, UpdateTurnForFrames, BeforeI1OrCommon, nullptr},
    {M::kTurnThenSetSpeed, UpdateTurnThenSetSpeed, BeforeI1OrCommon, nullptr},
    {M::kTurnEasing, UpdateTurnEasing, BeforeI1OrCommon, nullptr},
    {M::kFireAtShipAt120, UpdateFireAtShipAt120, Until120AndCommon, nullptr},
    {M::kHoldThenGo, UpdateHoldThenGo, Common, nullptr},
    {M::kAimAtFrame, UpdateAimAtFrame, Common, nullptr},
    {M::kAccelerate, UpdateAccelerate, Common, nullptr},
    {M::kScaleVelocity, UpdateScaleVelocity, Common, nullptr},
    {M::kCruiseThenAccelerate, UpdateCruiseThenAccelerate, Common, nullptr},
    {M::kRampSpeed, UpdateRampSpeed, Common, nullptr},
    {M::kWaitThenRampSpeed, UpdateWaitThenRampSpeed, Common, nullptr},
    {M::kGravity, UpdateGravity, Common, nullptr},
    {M::kGravityCapped, UpdateGravityCapped, Common, nullptr},
    {M::kDrift, UpdateDrift, Common, nullptr},
    {M::kReplaceAfter, nullptr, UntilI2, ReplaceWhenDone},
    {M::kSlowThenReplace, UpdateSlowThenReplace, UntilI2, ReplaceWhenDone},
    {M::kAimAtStart, UpdateAimAtStart, Common, nullptr},
    {M::kAimAtPointAtStart, UpdateAimAtPointAtStart, Common, nullptr},
    {M::kAimSpreadAtStart, UpdateAimSpreadAtStart, Common, nullptr},
    {M::kAimOffsetAtStart, UpdateAimOffsetAtStart, Common, nullptr},
    {M::kReflectAsGraphic, nullptr, InsideOrCommon, ReflectAsGraphic},
    {M::kReaimAtWall, nullptr, InsideOrCommon, ReaimAtWall},
    {M::kBounce, UpdateBounce, Within100, nullptr},
    {M::kReenterFromSide, UpdateReenterFromSide, Common, nullptr},
    {M::kBurstTurnThenGo, UpdateBurstTurnThenGo, Common, nullptr},
    {M::kBurstTurnThenAccelerate, UpdateBurstTurnThenAccelerate, Common, nullptr},
    {M::kBurstThenFireAimed, UpdateBurstThenFireAimed, BeforeI2Plus20AndCommon, nullptr},
    {M::kBurstSwayThenFireAimed, UpdateBurstSwayThenFireAimed, BeforeI2Plus20AndCommon, nullptr},
    {M::kBurst60TurnThenGo, UpdateBurst60TurnThenGo, Common, nullptr},
    {M::kStraight35, nullptr, Common, nullptr},
    {M::kBurstThenAccelerate, UpdateBurstThenAccelerate, Common, nullptr},
    {M::kBurstPauseThenAccelerate, UpdateBurstPauseThenAccelerate, Common, nullptr},
    {M::kOrbitSwinging, UpdateOrbitSwinging, UntilI1AndCommon, nullptr},
    {M::kOrbitWidening, UpdateOrbitWidening, Common, nullptr},
    {M::kScatter, UpdateScatter, Common, nullptr},
    {M::kScatterAccelerating, UpdateScatterAccelerating, Common, nullptr},
    {M::kSplitOpposite, UpdateSplitOpposite, UntilI1, nullptr},
    {M::kSplitFork, UpdateSplitFork, UntilI1, nullptr},
    {M::kRiseThenLunge, UpdateRiseThenLunge, Common, nullptr},
    {M::kBurstThenReflect, UpdateBurstThenReflect, Common, nullptr},
    {M::kBurstThenReflect46, UpdateBurstThenReflect, Common, nullptr},
    {M::kBurstThenReflect47, UpdateBurstThenReflect, Common, nullptr},
    {M::kTurnSlowing, UpdateTurnSlowing, Inside40AndCommon, nullptr},
    {M::kShootAtShip, UpdateShootAtShip, Common, nullptr},
    {M::kStraightPlainDraw, nullptr, Common, ClearParam3},
    {M::kRiseThenRain, UpdateRiseThenRain, UnlessLeavesTop, RainFromTop},
    {M::kSpiralAroundTarget, UpdateSpiralAroundTarget, UntilI1, nullptr},
    {M::kSlowToStop, UpdateSlowToStop, Common, nullptr},
    {M::kStraight54, nullptr, Common, nullptr},
    {M::kStraight55, nullptr, Common, nullptr},
    {M::kStraight56, nullptr, Common, nullptr},
    {M::kArc, UpdateArc, Common, nullptr},
    {M::kSoundAtEnd, nullptr, UntilI2AndCommon, SoundAtEnd},
    {M::kStraightFarOut, nullptr, Within800, nullptr},
    {M::kCircleTarget, UpdateCircleTarget, Within400, nullptr},
    {M::kCircleTargetInField, UpdateCircleTarget, Common, nullptr},
    {M::kCircleTargetWidening, UpdateCircleTargetWidening, WithinI2, nullptr},
    {M::kSlowThenRelease, UpdateSlowThenRelease, UntilI1, nullptr},
    {M::kSpeedByDifficulty, UpdateSpeedByDifficulty, NotHeadingFarOut, nullptr},
    {M::kHalfAimThenGo, UpdateHalfAimThenGo, WithinWideBox, nullptr},
    {M::kRideOn, UpdateRideOn, UntilI2AndCommon, nullptr},
    {M::kVanish, nullptr, Never, nullptr},
};

constexpr bool RowsInTypeOrder() {
    for (int32_t i = 0; i < M::kCount; ++i) {
        if (kMoves[i].type != i) return false;
    }
    return true;
}
static_assert(std::size(kMoves) == M::kCount && RowsInTypeOrder(), "one row a movement type, in order");

// Every number without a row flies straight under the common rule.
constexpr MoveRow kOtherType{M::kNone, nullptr, Common, nullptr};

const MoveRow& RowOf(int32_t movement) {
    return movement >= 0 && movement < M::kCount ? kMoves[movement] : kOtherType;
}

}  // namespace

void EShot::UpdateNormal() {
    // The start delay holds the age (the bullet still moves).
    if (delay > 0) {
        --delay;
        --age;
    }
    if (const auto update = RowOf(movement).update) update(*this);
}

bool EShot::IsAliveNormal() const {
    if (movement == MoveType::kVanish) return false;
    if (graphic == BulletFamily::kAnchor) return true;
    return RowOf(movement).alive(*this);
}

bool EShot::StepLifetimeNormal() {
    if (movement == MoveType::kVanish) return false;
    if (graphic == BulletFamily::kAnchor) return true;
    const MoveRow& row = RowOf(movement);
    const bool alive = row.alive(*this);
    if (row.act) row.act(*this, alive);
    return alive;
}
