// The movement types of enemy bullets: what a Normal bullet does each frame
// (EShot::UpdateNormal) and when it goes (EShot::IsAliveNormal). One switch on the
// movement number each, a few steps of float arithmetic per bullet; some types fire
// further bullets or replace the bullet by another.
//
// Shorthand of the comments: p1..p3 are param1..param3, i1, i2 iparam1, iparam2;
// "along a at s" sets the velocity s (sin a, cos a); "turn by t" adds t to the
// velocity's angle (RotateVector); "decelerate toward n" multiplies the velocity by
// (k - 1) / k with k = n - age, so a bullet slowed every frame stands still from
// age n - 1 on.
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

// A uniform draw in -1..1 in steps of 0.02.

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

// A bullet fired from (x, y), along a at s.
EShotParam Shot(float x, float y, float a, float s, uint16_t graphic, int32_t movement, int32_t valueClass) {
    EShotParam p;
    p.x = x;
    p.y = y;
    p.vx = Mul(s, vmath::Sin(a));
    p.vy = Mul(s, vmath::Cos(a));
    p.graphic = graphic;
    p.movement = movement;
    p.valueClass = valueClass;
    return p;
}

}  // namespace

void EShot::Decelerate(int32_t n, bool vyOnly) {
    const int32_t k = n - age;
    const float factor = Div(k - 1, k);
    if (!vyOnly) vx = Mul(vx, factor);
    vy = Mul(vy, factor);
}

// Fires one accelerating bullet (types 32 and 33): from 0.001 to 0.001 + p3 over 90
// frames along aim.
void EShot::FireLike32(float aim) {
    if (!EShotSlotFree()) return;
    EShotParam p = Shot(x, y, 0, 0, static_cast<uint16_t>(iparam1 & 0xFFFF), 15, valueClass);
    p.param1 = aim;
    p.param2 = 0.001f;
    p.param3 = Div(-param3, 90);
    p.iparam1 = 90;
    SpawnEShot(p);
}

// Types 42 and 43: a bullet along b that goes from speed 0.1 to p1 in 30 frames.
void EShot::FireRamp(float b, uint16_t shotGraphic) {
    if (!EShotSlotFree()) return;
    EShotParam p = Shot(x, y, b, param1, shotGraphic, 15, 0);
    p.param1 = b;
    p.param2 = 0.1f;
    p.param3 = Div(Sub(0.1, param1), 30);
    p.iparam1 = 30;
    p.TakeTarget(target);
    SpawnEShot(p);
}

// Types 40 and 41: every i1 frames while inside the field, one bullet in a random
// direction at a random speed; fast bullets scatter it along their path.
void EShot::FireScatter(bool accelerating) {
    if (iparam1 <= 0 || age % iparam1 != 0 || !IsInsideField(x, y, 0)) return;
    const float speed = GetVectorLength(vx, vy);
    const bool fast = speed >= 10;
    const float f1 = RandomSigned();
    const float f2 = RandomSigned();
    const float f3 = fast ? RandomSigned() : 0.0f;
    const float a = Mul(vmath::kPi, f1);
    const float s = Add(param1, Mul(param2, f2));
    float o = 0;
    if (fast) {
        const float t = Mul(iparam1, f3);
        o = Mul(t, 0.5);
    }
    EShotParam p;
    p.graphic = static_cast<uint16_t>(iparam2 & 0xFFFF);
    p.valueClass = 1;
    if (!accelerating) {
        p.x = Add(x, Mul(o, vmath::Sin(a)));
        p.y = Add(y, Mul(o, vmath::Cos(a)));
        p.vx = Mul(s, vmath::Sin(a));
        p.vy = Mul(s, vmath::Cos(a));
        p.movement = 0;
    } else {
        // A zero step would divide: no bullet then.
        if (param3 == 0) return;
        p.x = Add(x, Mul(o, vx));
        p.y = Add(y, Mul(o, vy));
        p.movement = 15;
        p.param1 = a;
        p.param2 = 0;
        p.param3 = -param3;
        const float frames = Div(vmath::TruncToInt(s), param3);
        p.iparam1 = AbsInt(vmath::TruncToInt(frames));
    }
    SpawnEShot(p);
}

void EShot::UpdateNormal() {
    // The start delay holds the age (the bullet still moves).
    if (delay > 0) {
        --delay;
        --age;
    }
    const float p1 = param1;
    const int32_t i1 = iparam1;
    const int32_t i2 = iparam2;
    switch (movement) {
    case 1:
        if (age == 1) {
            vx = param1;
            vy = param2;
        }
        break;
    case 2:
    case 4:
        if (age == 1) Along(*this, param2, p1);
        break;
    case 5: RotateVector(vx, vy, p1); break;
    case 6:
        if (age < i1) RotateVector(vx, vy, p1);
        break;
    case 7:
        if (age < i1) {
            RotateVector(vx, vy, p1);
        } else if (age == i1) {
            const float f = Div(param2, GetVectorLength(vx, vy));
            vx = Mul(vx, f);
            vy = Mul(vy, f);
        }
        break;
    case 8: RotateVector(vx, vy, Sub(p1, Mul(age, param2))); break;
    case 9:
        if (age == 120) {
            const float a = AngleToShip(x, y);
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
                if (EShotSlotFree()) SpawnEShot(Shot(x, y, a, speeds[i], 203, 0, 1));
            }
        }
        break;
    case 10:
        if (age < i1) {
            x = Sub(x, vx);
            y = Sub(y, vy);
        }
        break;
    case 11:
        if (age == i1) Along(*this, AngleToShip(x, y), p1);
        break;
    case 12: Along(*this, param2, Add(p1, Mul(age, param3))); break;
    case 13:
        vx = Mul(vx, p1);
        vy = Mul(vy, p1);
        break;
    case 14:
        if (age < i1) {
            Along(*this, param2, p1);
        } else if (age < i1 + i2) {
            Along(*this, param2, Add(p1, Mul(age - i1, param3)));
        }
        break;
    case 15:
        if (age < i1) param2 = Sub(param2, param3);
        Along(*this, p1, param2);
        break;
    case 16:
        if (age < i2) {
            Along(*this, p1, 0.01);
        } else {
            if (age < i1 + i2) param2 = Sub(param2, param3);
            Along(*this, p1, param2);
        }
        break;
    case 17: vy = Add(vy, p1); break;
    case 18: {
        const float v = Add(vy, p1);
        vy = v < param2 ? v : param2;
        break;
    }
    case 19: {
        const float hx = Mul(param2, vmath::Sin(p1));
        vx = Mul(Add(hx, vx), param3);
        // The vertical part takes the angle p2.
        const float hy = Mul(param2, vmath::Cos(param2));
        vy = Mul(Add(hy, vy), param3);
        break;
    }
    case 21:
        if (age != i2) Decelerate(i2);
        break;
    case 22:
        if (age == 1) Along(*this, AngleToShip(x, y), p1);
        break;
    case 23:
        if (age == 1) Along(*this, GetAngleTo(x, y, param2, param3), p1);
        break;
    case 24:
        if (age == 1) {
            const float f = RandomSigned();
            Along(*this, Add(AngleToShip(x, y), Mul(param2, f)), p1);
        }
        break;
    case 25:
        if (age == 1) Along(*this, Add(AngleToShip(x, y), param2), p1);
        break;
    case 28:
        if (iparam1 > 0) {
            if (x < 0 || x > kFieldWidth) {
                vx = -vx;
                --iparam1;
            }
            if (y < 0) {
                vy = -vy;
                --iparam1;
            }
        }
        break;
    case 29:
        if (x < 0) {
            Along(*this, Sub(vmath::kHalfPi, param2), p1);
            movement = 0;
        } else if (x > kFieldWidth) {
            Along(*this, Sub(param2, vmath::kHalfPi), p1);
            movement = 0;
        }
        break;
    case 30:
        if (age == 1) Along(*this, p1, TwiceOver(i1, i2));
        else if (age < i2 - 1) Decelerate(i2);
        else if (age < i2 + 20) Along(*this, Add(p1, param2), 0.001);
        else if (age == i2 + 20) Along(*this, Add(p1, param2), param3);
        break;
    case 31:
        if (age == 1) {
            Along(*this, p1, TwiceOver(i1, i2));
        } else if (age < i2) {
            Decelerate(i2);
        } else if (age < i2 + 4) {
            // x takes the angle p1, y the angle p2.
            vx = Mul(0.001, vmath::Sin(p1));
            vy = Mul(0.001, vmath::Cos(param2));
        } else if (age <= i2 + 64) {
            const float a = Add(p1, param2);
            const float ax = Div(Mul(vmath::Sin(a), param3), 60);
            const float ay = Div(Mul(vmath::Cos(a), param3), 60);
            vx = Add(vx, ax);
            vy = Add(vy, ay);
        }
        break;
    case 32:
        if (age == 1) {
            Along(*this, p1, TwiceOver(param2, i2));
        } else if (age < i2) {
            Decelerate(i2);
        } else {
            Along(*this, p1, 0.01);
            if (age == i2 + 19) FireLike32(AngleToShip(x, y));
        }
        break;
    case 33:
        if (age == 1) {
            // The creator gives a unit direction.
            const float f = TwiceOver(param2, i2);
            vx = Mul(vx, f);
            vy = Mul(vy, f);
        } else if (age < i2) {
            Decelerate(i2);
        } else {
            // Both parts take the sine.
            const float s = Mul(0.01, vmath::Sin(p1));
            vx = s;
            vy = s;
            if (age == i2 + 19) FireLike32(Add(AngleToShip(x, y), p1));
        }
        break;
    case 34:
        if (age == 1) Along(*this, p1, Div(Mul(2, i1), 60));
        else if (age < 59) Decelerate(60);
        else if (age < i2 + 60) Along(*this, Add(p1, param2), 0.001);
        else if (age == i2 + 60) Along(*this, Add(p1, param2), param3);
        break;
    case 36:
        if (age == 1) Along(*this, p1, param2);
        else if (age < i1) Decelerate(i1);
        else if (age < i1 + i2) Along(*this, p1, Mul(age - i1 + 1, param3));
        break;
    case 37:
        if (age == 1) {
            Along(*this, p1, param2);
        } else if (age < i1 - 1) {
            Decelerate(i1);
        } else if (age < i1 + i2) {
            Along(*this, p1, 0.03);
        } else if (age < i1 + i2 + 40) {
            const float s = Div(Mul(age - i1 - i2 + 1, param3), 40);
            Along(*this, p1, s);
        }
        break;
    case 38: {
        float tx, ty;
        if (!target.Position(tx, ty)) break;
        const float phase = Div(Mul(age, 6.28318), i1);
        float r = Sub(1.0, vmath::Cos(phase));
        r = Mul(r, param3);
        r = Mul(r, 0.5);
        r = Add(r, param2);
        OntoCircle(*this, tx, ty, r, p1);
        if (i2 != 0) param1 = Add(param1, TurnPerFrame(i2));
        break;
    }
    case 39: {
        float tx, ty;
        if (age < i1) {
            float g = Mul(2, param3);
            g = Mul(g, i1 - age);
            g = Div(g, i1);
            g = Div(g, i1);
            param1 = Add(param1, g);
        }
        if (age > i1 && i2 != 0) param2 = Add(param2, TurnPerFrame(i2));
        if (target.Position(tx, ty)) OntoCircle(*this, tx, ty, param1, param2);
        break;
    }
    case 40: FireScatter(false); break;
    case 41: FireScatter(true); break;
    case 42:
        if (age == 1) Along(*this, param2, 0.001);
        if (age == i1) {
            for (int k = 0; k < 2; ++k) FireRamp(Add(param2, Mul(k, vmath::kPi)), static_cast<uint16_t>(i2 & 0xFFFF));
        }
        break;
    case 43:
        if (age == i1) {
            for (int k = -1; k <= 1; k += 2) FireRamp(Add(param2, Mul(k, param3)), k < 0 ? 416 : 417);
        }
        break;
    case 44:
        if (age == 1) {
            vx = 0;
            vy = -2;
        } else if (age < i1 - 1) {
            Decelerate(i1, true);
        } else if (age == i1 - 1) {
            vx = 0;
            vy = 0;
            const float r = GetRandomSigned(i2);
            param3 = Add(AngleToShip(x, y), Mul(r, param2));
        } else if (age < i1 + 60) {
            const float ax = Div(Mul(vmath::Sin(param3), p1), 60);
            const float ay = Div(Mul(vmath::Cos(param3), p1), 60);
            vx = Add(vx, ax);
            vy = Add(vy, ay);
        }
        break;
    case 45:
    case 46:
    case 47:
        if (age == 1) {
            Along(*this, p1, Div(Mul(i1, 2.4), 40));
        } else if (age < 40) {
            Decelerate(40);
        } else if (age < 60) {
            Along(*this, p1, 0.001);
        } else if (age <= 100) {
            Along(*this, param2, Div(Mul(age - 60, param3), 40));
        }
        // One reflection a frame from age 60 on.
        if (age >= 60 && iparam2 > 0) {
            if (x < 0) {
                vx = -vx;
                x = -x;
                --iparam2;
            } else if (x > kFieldWidth) {
                vx = -vx;
                x = Sub(840, x);
                --iparam2;
            } else if (y < 0) {
                vy = -vy;
                y = -y;
                --iparam2;
            } else if (y > kFieldHeight) {
                vy = -vy;
                y = Sub(1080, y);
                --iparam2;
            }
        }
        break;
    case 48: {
        if (age == 1) {
            Along(*this, p1, param2);
            break;
        }
        if (age < i1) param1 = Add(param1, TurnPerFrame(i2));
        const float s = Sub(param2, Mul(param3, age));
        if (s > 0.35) Along(*this, param1, s);
        else Along(*this, param1, 0.35);
        break;
    }
    case 49:
        --iparam2;
        if (iparam2 <= 0) {
            // A firing interval of 0 or less never fires.
            const float margin = static_cast<float>(-10 * GetDifficultyIndex());
            if (i1 > 0 && y < Sub(kFieldHeight, param3) && IsInsideField(x, y, margin) && EShotSlotFree()) {
                SpawnEShot(Shot(x, y, AngleToShip(x, y), p1, 201, 0, 9));
            }
            iparam2 = i1;
        }
        break;
    case 51:
        if (age < i1) Along(*this, param2, p1);
        else if (age < i1 + 120) Along(*this, param2, Add(p1, Mul(age - i1, param3)));
        break;
    case 52: {
        param3 = Add(param3, p1);
        float tx, ty;
        if (!target.Position(tx, ty)) break;
        vx = 0;
        vy = 0;
        const int64_t grow = static_cast<int64_t>(i2 + 12) * age;
        const float r = Add(param2, static_cast<float>(grow));
        x = Add(tx, Mul(r, vmath::Sin(param3)));
        y = Add(ty, Mul(r, vmath::Cos(param3)));
        break;
    }
    case 53:
        if (age != i1) Decelerate(i1);
        break;
    case 57:
        if (vy < -p1) {
            vy = Add(vy, Mul(3, param2));
        } else if (vy < param3) {
            vy = Add(vy, param2);
        }
        break;
    case 60:
    case 61: {
        float tx, ty;
        if (target.Position(tx, ty)) OntoCircle(*this, tx, ty, param2, p1);
        param1 = Add(param1, param3);
        break;
    }
    case 62: {
        float tx, ty;
        float share = Div(age, i1);
        if (share > 1) share = 1;
        const float r = Mul(param3, share);
        if (target.Position(tx, ty)) OntoCircle(*this, tx, ty, r, p1);
        param1 = Add(param1, param2);
        break;
    }
    case 63:
        if (age == 1) {
            Along(*this, p1, TwiceOver(param2, i1));
        } else if (age != i1) {
            Decelerate(i1);
        } else if (EShotSlotFree()) {
            EShotParam p = Shot(x, y, 0, 0, static_cast<uint16_t>(i2 & 0xFFFF), 64, 1);
            p.param1 = Add(p1, param3);
            SpawnEShot(p);
        }
        break;
    case 64:
        if (age == 1) {
            static const float kSpeed[5] = {0.8f, 0.9f, 1.0f, 1.2f, 1.5f};
            const int32_t d = GetDifficultyIndex();
            if (d < 5) param2 = kSpeed[d];
        }
        Along(*this, p1, param2);
        break;
    case 65:
        if (age == 1) {
            param2 = Mul(WrapAngle(AngleToShip(x, y)), 0.5);
            Along(*this, param2, 0.01);
        }
        if (age == i1) Along(*this, param2, p1);
        break;
    case 66: {
        float ox, oy;
        if (rideOn.Position(ox, oy)) {
            vx = Sub(Add(ox, p1), x);
            vy = Sub(Add(oy, param2), y);
        }
        break;
    }
    default: break;   // 0, 3, 20, 26, 27, 35, 50, 54-56, 58, 59, 67 and unknown types
    }
}

void EShot::Replace(int32_t newMovement, bool keepLayers) {
    if (!EShotSlotFree()) return;
    EShotParam p = Shot(x, y, 0, 0, graphic, newMovement, 1);
    p.param1 = param1;
    p.param2 = param2;
    p.param3 = param3;
    p.TakeTarget(target);
    p.group = static_cast<uint8_t>(group);
    const uint8_t layers[4] = {layerPart1, layerPart1SeeThrough, layerPart2, layerPart2SeeThrough};
    SpawnEShot(p, keepLayers ? 0 : 1, layers);
}

bool EShot::IsAliveNormal() {
    if (movement == 67) return false;
    if (graphic == 900) return true;
    switch (movement) {
    case 4: return age < iparam1;
    case 6:
    case 7:
    case 8: return age < iparam1 || Common(*this);
    case 9: return age <= 120 && Common(*this);
    case 20:
    case 21:
        if (age <= iparam2) return true;
        Replace(iparam1, movement == 21);
        return false;
    case 26: {
        float nx, ny, nvx, nvy;
        bool keepLayers = false;
        if (x < 0) {
            nx = -x, ny = y, nvx = -vx, nvy = vy;
            keepLayers = true;
        } else if (x > kFieldWidth) {
            nx = Sub(840, x), ny = y, nvx = -vx, nvy = vy;
        } else if (y < 0) {
            nx = x, ny = -y, nvx = vx, nvy = -vy;
        } else {
            return Common(*this);
        }
        if (EShotSlotFree()) {
            EShotParam p;
            p.x = nx;
            p.y = ny;
            p.vx = nvx;
            p.vy = nvy;
            p.graphic = static_cast<uint16_t>(iparam1 & 0xFFFF);
            p.movement = 0;
            p.valueClass = 1;
            p.TakeTarget(target);
            const uint8_t layers[4] = {layerPart1, layerPart1SeeThrough, layerPart2, layerPart2SeeThrough};
            SpawnEShot(p, keepLayers ? 0 : 1, layers);
        }
        return false;
    }
    case 27:
        if (x < 0 || x > kFieldWidth || y < 0) {
            PlaySe(SE_EShot_Move, true);
            if (EShotSlotFree()) {
                EShotParam p = Shot(x, y, 0, 0, static_cast<uint16_t>(iparam1 & 0xFFFF), 22, 1);
                p.param1 = param1;
                SpawnEShot(p);
            }
            return false;
        }
        return Common(*this);
    case 28: return IsInsideField(x, y, -100);
    case 32:
    case 33: return age < iparam2 + 20 && Common(*this);
    case 38: return age <= iparam1 && Common(*this);
    case 42:
    case 43:
    case 52:
    case 63: return age <= iparam1;
    case 48: return IsInsideField(x, y, -40) && Common(*this);
    case 50:
        // The draw of some graphic types reads p3.
        param3 = 0;
        return Common(*this);
    case 51:
        if (vy < 0 && y < 0 && 0 < x && x < kFieldWidth) {
            const float f1 = RandomSigned();
            const float f2 = RandomSigned();
            if (EShotSlotFree()) {
                const int32_t d = GetDifficultyIndex();
                EShotParam p;
                p.x = x;
                p.y = 0;
                p.vx = Mul(f2, Add(0.3, Mul(0.1, d)));
                const float down = Add(5, Mul(0.4, d));
                p.vy = Add(down, Mul(Mul(0.2, d), f1));
                p.graphic = iparam2 == 1 ? 502 : 232;
                p.movement = 0;
                p.valueClass = 3;
                const uint8_t layers[4] = {10, 10, 9, 9};
                SpawnEShot(p, 0, layers);
            }
            return false;
        }
        return Common(*this);
    case 58:
        if (age <= iparam2) return Common(*this);
        PlaySe(SoundHandle{iparam1}, true);
        return false;
    case 59: return IsInsideField(x, y, -800);
    case 60: return IsInsideField(x, y, -400);
    case 62: return IsInsideField(x, y, static_cast<float>(-iparam2));
    case 64:
        if (x < -128 && vx < 0) return false;
        if (y < -128 && vy < 0) return false;
        if (x > 548 && vx > 0) return false;
        if (y > 668 && vy > 0) return false;
        return true;
    case 65: return x >= -400 && x <= 820 && y >= -400 && y <= 940;
    case 66: return age <= iparam2 && Common(*this);
    default: return Common(*this);
    }
}
