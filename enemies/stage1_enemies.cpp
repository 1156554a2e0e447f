#include "enemies/stage1_enemies.h"

#include "enemies/enemy_parts.h"
#include "enemies/stage_script.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/bullets/attack.h"
#include "stage/effects/particle.h"
#include "stage/player/bomb.h"
#include "stage/player/ship.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

// The difficulty tables hold decimals: a table that enters a step is double, so its
// value takes part unrounded; one that only fills a float field or parameter is float.

using namespace enemy_parts;

namespace {

int32_t Min3(int32_t a, int32_t b, int32_t c) {
    const int32_t m = a < b ? a : b;
    return m < c ? m : c;
}

}  // namespace

// ---- Elf1 ------------------------------------------------------------------------------

Elf1::Elf1(float px, uint8_t direction, uint8_t flag) {
    Init(*this, 1001, 75, 3, FlagBit(flag), px, -30);
    const int32_t b = direction != 0 ? direction - 9 : GetRandomUpTo(15) - 8;
    const int32_t k = b < 0 ? -b : b + 1;
    const float spread = Mul(0.1032236714285714, k);
    const float h = Add(spread, 0.2199113);
    heading = b < 0 ? -h : h;
    vx = Mul(8, vmath::Sin(heading));
    vy = Mul(8, vmath::Cos(heading));
}

void Elf1::Update() {
    if (age >= 6 && age <= 89) {
        vx = Mul(vx, 0.95);
        vy = Mul(vy, 0.95);
    }
    if (age >= 61 && (vx < 0 ? -vx : vx) < 4) vx = Add(vx, vx <= 0 ? -0.01 : 0.01);
    if (!fired[0] && y > 0) {
        fired[0] = 1;
        Fire(0);
    }
    if (!fired[1] && (x <= 40 || x >= 380)) {
        fired[1] = 1;
        Fire(1);
    }
}

void Elf1::Fire(int32_t volley) {
    // Rows R, fan N, base speed B, row step S, aim jitter J, fan spacing W; volley 0
    // then volley 1, by difficulty.
    static const int32_t R[12] = {1, 1, 1, 2, 2, 2, 0, 0, 1, 1, 1, 2};
    static const int32_t N[12] = {3, 5, 8, 8, 10, 12, 0, 0, 1, 3, 5, 5};
    static const double B[12] = {1.8, 1.8, 2.0, 1.2, 1.2, 0.9, 0, 0, 2, 2, 2, 2};
    static const double S[12] = {0, 0, 0, 1.4, 1.4, 1.4, 0, 0, 0, 0, 0, 0.3};
    static const double J[12] = {0.2, 0.2, 0.2, 0.25, 0.3, 0.3, 0, 0, 0, 0, 0, 0.1};
    static const double W[12] = {0.12, 0.12, 0.12, 0.14, 0.14, 0.14, 0, 0, 0, 0, 0.3, 0.3};
    const int32_t i = volley == 0 ? Level() : Level() + 6;
    const float u = RandomSigned();
    const float a = Add(AngleToShip(x, y), Mul(u, J[i]));
    const uint16_t graphic = volley == 0 ? ByFlag(*this, 201, 202) : 203;
    for (int32_t r = 0; r < R[i]; ++r) {
        const float speed = Add(B[i], Mul(r, S[i]));
        for (int32_t j = 0; j < N[i]; ++j) FireEShot(*this, speed, FanAngle(a, j, N[i], W[i]), graphic, 7, 0, 0, 0);
    }
    FiringSound();
}

void Elf1::OnDeath() { SpawnBomb(MyBombKind::Both, x, y, 40 - 3 * Level(), nullptr); }

void Elf1::DrawInLayer(int32_t) const { DrawElf(*this); }

// ---- Crow1 -----------------------------------------------------------------------------

Crow1::Crow1(float px, float py, uint8_t v) : variant(v) {
    Init(*this, 1002, 80, 2, 0, px, py);
    firePhase = GetRandomUpTo(200) + 5;
}

void Crow1::Update() {
    if (variant == 0) {
        vx = 2;
        vy = 0;
    } else if (variant == 1) {
        vx = -2;
        vy = 0;
    }
    if (20 < x && x < 400 && 20 < y && y < 520) Fire();
}

void Crow1::Fire() {
    static const int32_t I[6] = {9999, 9999, 180, 90, 30, 18};
    static const float V[6] = {0, 0, 3.0f, 3.5f, 3.8f, 4.0f};
    const int32_t d = Level();
    if ((firePhase + age) % I[d] != 1) return;
    FireEShot(*this, V[d], AngleToShip(x, y), ShipPolarityA() ? 202 : 201, 7, 0, 0, 0);
}

void Crow1::OnDeath() {
    // Revenge: a fan of rows of bullets that slow, wait, then speed toward the ship.
    static const int32_t N[6] = {0, 1, 3, 3, 5, 7};
    static const double W[6] = {0, 0, 1, 1, 0.65, 0.65};
    static const int32_t R[6] = {0, 1, 1, 2, 2, 2};
    static const double S[6] = {0, 0, 0, 0.2, 0.2, 0.15};
    constexpr double kSpeedChange = (1.5 - 0.15) / 30;
    const int32_t d = Level();
    const float a = AngleToShip(x, y);
    const uint16_t graphic = ShipPolarityA() ? 113 : 114;
    for (int32_t j = 0; j < N[d]; ++j) {
        const float angle = FanAngle(a, j, N[d], W[d]);
        for (int32_t r = 0; r < R[d]; ++r) {
            const float m = Add(1, Mul(r, S[d]));
            EShotParam p = BulletAt(*this, MoveType::kCruiseThenAccelerate, 0, graphic);
            p.SetMove(MoveCruiseThenAccelerate(Mul(0.15, m), angle, Mul(kSpeedChange, m), 75, 30));
            SpawnEShot(p);
        }
    }
}

void Crow1::DrawInLayer(int32_t) const {
    const int32_t f = Frame(age, 6, 3);
    const bool mirrored = vx < 0;
    DrawCentred(*this, ImageTable.At(Cell::CrowGlow, f), kBlendAdd, 127, mirrored);
    DrawCentred(*this, ImageTable.At(Cell::CrowBody, f), kBlendAlpha, 255, mirrored);
    EndDraw();
}

// ---- Kedama1 ---------------------------------------------------------------------------

Kedama1::Kedama1(float px, float py, uint8_t v, uint8_t flag) : variant(v) {
    Init(*this, 1003, 120, 5, FlagBit(flag), px, py);
    if (v == 0 || v == 1) vy = 2;
    firePhase = GetRandomUpTo(120);
}

void Kedama1::Update() {
    const int32_t d = Level();
    KedamaDrift(*this, variant);
    const int32_t m = 20 - 5 * d;
    if (m < x && x < 420 - m && m < y && y < 540 - m && y < 510 + 3 * d && !(DistanceToShip(x, y) < 48)) Fire();
}

void Kedama1::Fire() {
    static const int32_t I[6] = {1000, 1000, 200, 120, 90, 90};
    static const int32_t N[6] = {0, 0, 1, 1, 2, 3};
    static const double W[6] = {0, 0, 0, 0, 0.03, 0.03};
    static const float V[6] = {0, 0, 2.4f, 3, 3.6f, 4};
    const int32_t d = Level();
    if ((firePhase + age) % I[d] != 1) return;
    const float a = AngleToShip(x, y);
    for (int32_t j = 0; j < N[d]; ++j) FireEShot(*this, V[d], FanAngle(a, j, N[d], W[d]), ByFlag(*this, 107, 108), 0, 0, 0, 0);
    FiringSound();
}

void Kedama1::OnDeath() {
    SpawnBomb(Variant(*this) ? MyBombKind::PolarityB : MyBombKind::PolarityA, x, y, 2 * (15 - Level()), nullptr);
}

void Kedama1::DrawInLayer(int32_t) const { DrawSmallKedama(*this); }

// ---- OoKedama1 -------------------------------------------------------------------------

OoKedama1::OoKedama1(float px, float ty, uint8_t flag) : targetY(ty) {
    Init(*this, 1004, 900 + 80 * Level(), 4, FlagBit(flag), px, -60);
    vy = 3;
}

void OoKedama1::Update() {
    switch (state) {
    case 0:
        damageFactor = 0.5f;
        if (BrakeToHold(*this, Sub(targetY, 60), 0.075)) state = 1;
        break;
    case 1:
        damageFactor = 1.0f;
        ++counter;
        Fire(counter);
        if (counter > 210) {
            state = 2;
            vx = 1.5f;
            vy = 0;
        }
        break;
    default: vy = Sub(vy, 0.1); break;
    }
    // The ring is up from the hold (or the approach to it) on, and follows it out.
    KeepFlagRing(ring, *this, state != 0 || y > Sub(targetY, 60), 48, 48);
}

void OoKedama1::Fire(int32_t c) {
    // Base speed B, wave step S, wait P, twist T, wave interval I, ring size N, waves Wv.
    static const double B[6] = {1.7, 1.8, 2.0, 2.25, 2.5, 2.8};
    static const double S[6] = {0, 0, -0.2, -0.2, -0.16, -0.16};
    static const int32_t P[6] = {45, 45, 60, 70, 75, 80};
    static const float T[6] = {0, 0, 0.2f, 0.3f, 0.4f, 0.65f};
    static const int32_t I[6] = {1, 80, 70, 50, 35, 25};
    static const int32_t N[6] = {24, 16, 28, 32, 32, 30};
    static const int32_t Wv[6] = {1, 2, 2, 3, 4, 5};
    const int32_t d = Level();
    if (c == 60) aim = AngleToShip(x, y);
    for (int32_t w = 0; w < Wv[d]; ++w) {
        if (c != 60 + I[d] * w) continue;
        for (int32_t j = 0; j < N[d]; ++j) {
            EShotParam p = BulletAt(*this, MoveType::kBurstTurnThenGo, 3, ByFlag(*this, 251, 252));
            const float step = Mul(vmath::kTwoPi, j);
            const float turn = w % 2 == 1 ? T[d] : -T[d];
            p.SetMove(MoveBurstTurnThenGo(Add(aim, Div(step, N[d])), turn, Add(B[d], Mul(w, S[d])), P[d], 60));
            SpawnEShot(p);
        }
    }
}

void OoKedama1::DrawInLayer(int32_t) const {
    const Cell cell = Variant(*this) ? Cell::KedamaLargeB : Cell::KedamaLargeA;
    DrawCentred(*this, ImageTable.At(cell, Frame(age, 8, 3)), kBlendAlpha, 255, vx < 0);
    EndDraw();
}

// ---- Ghost1 ----------------------------------------------------------------------------

Ghost1::Ghost1(float px, float py, bool t, uint8_t flag) : turn(t ? 1 : 0) {
    Init(*this, 1005, 550, 3, FlagBit(flag), px, py);
    const double a = turn ? -vmath::kQuarterPi : vmath::kQuarterPi;
    vx = Mul(2.2, vmath::Sin(a));
    vy = Mul(2.2, vmath::Cos(a));
    turnRate = Add(30, Mul(3, RandomSigned()));
}

void Ghost1::Update() {
    if (age < 600) RotateVectorByMinutes(vx, vy, turn ? turnRate : -turnRate);
    if (-20 < x && x < 440 && -20 < y && y < 560) Fire();
    KeepFlagRing(ring, *this, IsInsideField(x, y, -10), static_cast<float>(32 + (age < 16 ? age : 16)), 32);
}

void Ghost1::Fire() {
    // Interval I, rows R, ring size N, row step S, wait Q, colour swap period P.
    static const int32_t I[6] = {3, 2, 3, 2, 2, 2};
    static const int32_t R[6] = {1, 1, 2, 2, 3, 4};
    static const int32_t N[6] = {1, 1, 2, 2, 3, 3};
    static const double S[6] = {0, 0, 0.3, 0.3, 0.25, 0.25};
    static const int32_t Q[6] = {12, 12, 13, 15, 18, 22};
    static const int32_t P[6] = {0, 0, 0, 10, 8, 5};
    const int32_t d = Level();
    int32_t colour = Variant(*this) ? 1 : 0;
    if (P[d] != 0 && volleys % P[d] == 1) colour = 1 - colour;
    if (age % I[d] != 1) return;
    const int32_t dir = turn ? 1 : -1;
    const float side = Mul(vmath::kHalfPi, dir);
    const float b = Add(vmath::Atan2(vx, vy), side);
    const float ox = Sub(x, 10 * dir);
    const float oy = Add(y, 15);
    const int32_t parity = age % (2 * I[d]) == 1 ? 0 : 1;   // even rows, then odd rows
    for (int32_t r = parity; r < R[d]; r += 2) {
        const float rowStep = Mul(r, S[d]);
        const float m = Add(1, rowStep);
        for (int32_t j = 0; j < N[d]; ++j) {
            EShotParam p = BulletAt(*this, MoveType::kCruiseThenAccelerate, 9, static_cast<uint16_t>(201 + colour));
            p.x = ox;
            p.y = oy;
            const float step = Mul(vmath::kTwoPi, j);
            const float angle = Add(b, Div(step, N[d]));
            p.SetMove(MoveCruiseThenAccelerate(0.1f, angle, Mul(0.1, m), 45, Q[d]));
            SpawnEShot(p);
        }
    }
    ++volleys;
}

void Ghost1::DrawInLayer(int32_t) const { DrawGhost(*this); }

// ---- Spirit1 ---------------------------------------------------------------------------

Spirit1::Spirit1(float px, float py, bool v, uint8_t flag) : side(px > 210 ? 1 : 0), variant(v ? 1 : 0) {
    Init(*this, 1006, 120, 8, static_cast<uint8_t>(UnitFlag::ShotsPass | UnitFlag::Armoured | FlagBit(flag)), px, py);
}

void Spirit1::Update() {
    if (age == 60) {
        flags = 0;
        Fire();
    }
    if (age > 240) {
        vy = Add(vy, 0.01);
        vx = Add(vx, side == 0 ? 0.03 : -0.03);
    }
}

void Spirit1::Fire() {
    // Rays N, layers L, layer turn A, layer slowdown G.
    static const int32_t N[6] = {6, 8, 6, 8, 8, 8};
    static const int32_t L[6] = {1, 1, 2, 2, 3, 4};
    static const double A[6] = {0, 0, 0.4, 0.3, 0.2, 0.16};
    static const double G[6] = {0, 0, 0.3, 0.3, 0.24, 0.2};
    const int32_t d = Level();
    const int32_t dir = side ? 1 : -1;
    const float o = variant ? 0.0f : 0.5f;
    const uint16_t graphic = ByFlag(*this, 231, 232);
    for (int32_t j = 0; j < N[d]; ++j) {
        const float ray = Add(j, o);
        const float turnOf = Mul(ray, vmath::kTwoPi);
        const float b = Div(turnOf, N[d]);
        for (int32_t k = 0; k < L[d]; ++k) {
            const float slow = Mul(dir * k, G[d]);
            const float endSpeed = Add(1, slow);
            FireAccelEShot(*this, 0, 10, endSpeed, 10, Add(b, Mul(k, A[d])), graphic, 0, 0);
        }
    }
}

void Spirit1::DrawInLayer(int32_t) const { DrawSpirit(*this); }

// ---- DragonFly1 ------------------------------------------------------------------------

DragonFly1::DragonFly1(float px, float py, uint8_t flag) {
    Init(*this, 1007, 550, 8, static_cast<uint8_t>(UnitFlag::ShotsPass | UnitFlag::Armoured | FlagBit(flag)), px, py);
    group = NextGroup();
    const MyShip* s = Field().Ship();
    facing = s && s->x < x ? 1 : 0;
}

void DragonFly1::Update() {
    const MyShip* s = Field().Ship();
    facing = s && s->x < x ? 1 : 0;
    if (age == 1) SpawnParticle(64, x, y);
    if (age < 60) {
        damageFactor = 0.3f;
        flags = static_cast<uint8_t>(flags & ~(UnitFlag::ShotsPass | UnitFlag::Armoured));
        vy = Add(vy, 0.2);
        if ((age + 6) % 24 > 11) vy = Sub(vy, 0.4);
    } else if (age < 90) {
        damageFactor = 1.0f;
        vx = 0;
        vy = 0;
    } else if (age < 330) {
        Fire(age - 90);
    } else if (age < 360) {
        Fire2(age - 330);
    }
    if (age == 350) SpawnParticle(64, x, y);
}

bool DragonFly1::IsAlive() const { return age < 360 && IsInField(); }

void DragonFly1::Fire(int32_t t) {
    static const int32_t I[6] = {12, 10, 8, 6, 8, 6};
    static const int32_t R[6] = {1, 1, 1, 2, 2, 3};
    static const double V[6] = {4.4, 4.7, 5, 3, 3.3, 2.4};
    const int32_t d = Level();
    if (t % I[d] != 0) return;
    const float mouth = facing ? -13.0f : 13.0f;
    const float a = AngleToShip(Add(x, mouth), y);
    for (int32_t k = 1; k <= R[d]; ++k)
        FireEShot(*this, Mul(k, V[d]), a, ByFlag(*this, 251, 252), 4, mouth, 0, static_cast<uint8_t>(group));
    FiringSound(SE_EShot_Wind);
}

void DragonFly1::Fire2(int32_t t) {
    // Wave interval J, waves Wv, fan N at spacing S, end speed E0 less Es a wave.
    static const int32_t J[6] = {0, 0, 20, 20, 12, 7};
    static const int32_t Wv[6] = {0, 0, 1, 2, 2, 3};
    static const int32_t N[6] = {0, 0, 2, 4, 6, 6};
    static const double S[6] = {0, 0, 0.3, 0.25, 0.2, 0.18};
    static const double E0[6] = {0, 0, 2, 2, 2.2, 2.4};
    static const double Es[6] = {0, 0, 0, 0.4, 0.5, 0.4};
    const int32_t d = Level();
    const float mouth = facing ? -13.0f : 13.0f;
    for (int32_t w = 1; w <= Wv[d]; ++w) {
        if (t != J[d] * w) continue;
        const float a = AngleToShip(Add(x, 13), y);
        const float e = Sub(E0[d], Mul(w, Es[d]));
        for (int32_t j = 0; j < N[d]; ++j) {
            EShotParam p = BulletAt(*this, MoveType::kRampSpeed, 1, 254);
            p.x = Add(x, mouth);
            p.SetMove(MoveRampSpeed(FanAngle(a, j, N[d], S[d]), Add(10, e), 1.0f, 10));
            SpawnEShot(p);
        }
    }
}

void DragonFly1::DrawInLayer(int32_t) const {
    const int32_t alpha = Min3(25 * age, 25 * (360 - age), 255);
    if (alpha <= 0) return;
    const int32_t f = Frame(age, 3, 3);
    const bool mirrored = facing != 0;
    const bool firing = age >= 90 && age < 330;
    DrawCentred(*this, ImageTable.At(Cell::DragonflyGlow, f), kBlendAdd, firing ? alpha : alpha / 3, mirrored);
    DrawCentred(*this, ImageTable.At(Cell::DragonflyBody, f), kBlendAlpha, alpha, mirrored);
    if (firing) {
        const float pulse = Add(1.1, Mul(0.15, vmath::Sin(Mul(0.3, age))));
        DrawCentred(*this, ImageTable.At(Cell::DragonflyGlow, f), kBlendAdd, alpha / 2, mirrored, pulse);
    }
    EndDraw();
}

// ---- Tengu1 ----------------------------------------------------------------------------

Tengu1::Tengu1(float px, float ty, uint8_t flag) : targetY(ty) {
    Init(*this, 1008, 1000 + 70 * Level(), 8, FlagBit(flag), px, -40);
    vy = 3.5f;
    group = NextGroup();
}

void Tengu1::Update() {
    if (state == 0) {
        if (y > targetY) {
            vx = 0;
            vy = 0;
            state = 1;
        }
    } else if (state == 1) {
        ++counter;
        if (Level() <= 3) FireNormal(counter);
        else FireHard(counter);
        FireExtra(counter);
        if (counter > 300) {
            state = 2;
            vx = 0;
            vy = -1.5f;
        }
    }
    if (state < 2 && age > 40) KeepBarrier(ring, *this, BarrierColour::Purple, 64, x, y);
    else if (state >= 2) MoveBarrier(ring, x, y);
}

bool Tengu1::IsAlive() const { return state >= 2 ? !(y < -50) : IsInField(); }

void Tengu1::FireNormal(int32_t c) {
    static const int32_t I[4] = {8, 6, 4, 3};
    static const int32_t L[4] = {200, 240, 270, 300};
    static const int32_t N[4] = {2, 3, 5, 8};
    static const double B[4] = {3.5, 3.5, 3.2, 3};
    static const double S[4] = {1, 0.8, 0.7, 0.6};
    const int32_t d = Level();
    if (c % I[d] != 1 || c >= L[d]) return;
    const float u = RandomSigned();
    const float spin = Add(u, c);
    const float angle = Mul(spin, 2.481856);
    for (int32_t k = 0; k < N[d]; ++k)
        FireEShot(*this, Add(B[d], Mul(k, S[d])), angle, ByFlag(*this, 251, 252), 5, 0, 0, static_cast<uint8_t>(group));
}

void Tengu1::FireHard(int32_t c) {
    static const int32_t I[2] = {22, 16};
    static const int32_t L[2] = {260, 300};
    static const int32_t N[2] = {10, 16};
    static const double V[2] = {3.6, 4.4};
    static const int32_t T[2] = {150, 110};
    const int32_t h = Level() - 4;
    if (c % I[h] != 1 || c >= L[h]) return;
    const float base = Mul(vmath::kPi, RandomSigned());
    for (int32_t j = 0; j < N[h]; ++j) {
        const float step = Mul(vmath::kTwoPi, j);
        const float aj = Add(base, Div(step, N[h]));
        for (int32_t s = -1; s <= 1; s += 2) {
            const float u2 = RandomSigned();
            const float a = Add(aj, Mul(0.5, s));
            EShotParam p = BulletAt(*this, MoveType::kTurnForFrames, 5, ByFlag(*this, 251, 252));
            p.vx = Mul(V[h], vmath::Sin(a));
            p.vy = Mul(V[h], vmath::Cos(a));
            const float wobble = Add(1, Mul(0.1, u2));
            const float frames = Mul(wobble, T[h]);
            const float turnRate = Mul(s, 1.0995565);
            p.SetMove(MoveTurnForFrames(Div(turnRate, frames), 50 + T[h]));
            p.group = static_cast<uint8_t>(group);
            SpawnEShot(p);
        }
    }
}

void Tengu1::FireExtra(int32_t c) {
    // Period P, wave gap G, waves Wv, fan N at spacing S, speed V.
    static const int32_t P[6] = {130, 100, 100, 75, 75, 60};
    static const int32_t G[6] = {8, 8, 7, 7, 6, 5};
    static const int32_t Wv[6] = {3, 3, 3, 5, 6, 8};
    static const int32_t N[6] = {1, 1, 3, 3, 5, 5};
    static const double S[6] = {0, 0, 0.5, 0.5, 0.4, 0.35};
    static const float V[6] = {3.5f, 4.2f, 4.4f, 4.6f, 4.8f, 5};
    const int32_t d = Level();
    for (int32_t w = 0; w < Wv[d]; ++w) {
        if (c % P[d] != G[d] * w + 5) continue;
        if (w == 0) aim = AngleToShip(x, y);
        for (int32_t j = 0; j < N[d]; ++j)
            FireEShot(*this, V[d], FanAngle(aim, j, N[d], S[d]), ByFlag(*this, 252, 251), 0, 0, 0,
                      static_cast<uint8_t>(group));
    }
}

void Tengu1::OnDeath() {
    SpawnBomb(MyBombKind::Group, x, y, group, nullptr);
    SpawnBomb(MyBombKind::Collect, 0, 0, 30, nullptr);
}

void Tengu1::DrawInLayer(int32_t) const { DrawTengu(*this); }

// ---- creation --------------------------------------------------------------------------

void CreateStage1Enemy(const StageEvent& e) {
    Pool<Enemy>& pool = Field().enemyList;
    const float x = static_cast<float>(e.arg1);
    const float y = static_cast<float>(e.arg2);
    const uint8_t low2 = static_cast<uint8_t>(e.arg2 & 0xFF);
    const uint8_t low3 = static_cast<uint8_t>(e.arg3 & 0xFF);
    switch (e.id) {
    case 1001: pool.Spawn<Elf1>(x, low2, e.flag); break;
    case 1002: pool.Spawn<Crow1>(x, y, low3); break;
    case 1003: pool.Spawn<Kedama1>(x, y, low3, e.flag); break;
    case 1004: pool.Spawn<OoKedama1>(x, y, e.flag); break;
    case 1005: pool.Spawn<Ghost1>(x, y, e.arg3 == 1, e.flag); break;
    case 1006: pool.Spawn<Spirit1>(x, y, e.arg3 == 0, e.flag); break;
    case 1007: pool.Spawn<DragonFly1>(x, y, e.flag); break;
    case 1008: pool.Spawn<Tengu1>(x, y, e.flag); break;
    default: break;
    }
}
