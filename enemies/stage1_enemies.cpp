/*
 * The stage 1 enemy classes. Each constructor fills the common fields through Init and may draw
 * random values; Update runs every frame, moves the enemy by its age or its own state counter and
 * calls its Fire methods. Each Fire method looks up a row of its difficulty table by Level() (six
 * rows, one per difficulty, except Tengu1's two split tables) and spawns enemy shots from it.
 * OnDeath leaves bombs or revenge bullets, and DrawInLayer draws the enemy with the shared looks
 * of enemy_parts.
 */
#include "enemies/stage1_enemies.h"

#include "enemies/enemy_parts.h"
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

// The difficulty rows hold decimals: a field that enters a step is double, so its
// value takes part unrounded; one that only fills a float field or parameter is float.

using namespace enemy_parts;
using G = BulletFamily;

namespace {

// The smallest of three values; DragonFly1 uses it to ramp its alpha in and out.
int32_t Min3(int32_t a, int32_t b, int32_t c) {
    const int32_t m = a < b ? a : b;
    return m < c ? m : c;
}

}  // namespace

// ---- Elf1 ------------------------------------------------------------------------------

Elf1::Elf1(float px, uint8_t direction, uint8_t flag) {
    Init(*this, 1001, 75, 3, FlagBit(flag), px, -30);
    // A nonzero direction gives b = direction - 9; zero draws a random b. The magnitude k never
    // reaches 0, since b = 0 gives k = 1. Example: direction 7 gives b = -2, k = 2 and h =
    // 0.2199113 + 0.2064473 = 0.4263586, so the heading is -0.4263586 at speed 8.
    const int32_t b = direction != 0 ? direction - 9 : GetRandomUpTo(15) - 8;
    const int32_t k = b < 0 ? -b : b + 1;
    const float spread = Mul(0.1032236714285714, k);
    const float h = Add(spread, 0.2199113);
    heading = b < 0 ? -h : h;
    vx = Mul(8, vmath::Sin(heading));
    vy = Mul(8, vmath::Cos(heading));
}

void Elf1::Update() {
    // From frame 6 to 89 the speed shrinks by 5% a frame.
    if (age >= 6 && age <= 89) {
        vx = Mul(vx, 0.95);
        vy = Mul(vy, 0.95);
    }
    // From frame 61, while |vx| is below 4 it gains 0.01 a frame in its own direction; a vx of 0
    // or less is pushed left.
    if (age >= 61 && (vx < 0 ? -vx : vx) < 4) vx = Add(vx, vx <= 0 ? -0.01 : 0.01);
    // The fired flags make each volley happen once: volley 0 on the first frame inside the top
    // edge, volley 1 on the first frame within 40 of a side wall.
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
    // Volley 0 when it enters the field, volley 1 at a side wall; by difficulty.
    struct Row {
        int32_t rows, count;
        double speed, rowStep, jitter, spacing;
    };
    static constexpr Row kVolleys[2][6] = {
        {{1, 3, 1.8, 0, 0.2, 0.12},
         {1, 5, 1.8, 0, 0.2, 0.12},
         {1, 8, 2.0, 0, 0.2, 0.12},
         {2, 8, 1.2, 1.4, 0.25, 0.14},
         {2, 10, 1.2, 1.4, 0.3, 0.14},
         {2, 12, 0.9, 1.4, 0.3, 0.14}},
        {{0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0},
         {1, 1, 2, 0, 0, 0},
         {1, 3, 2, 0, 0, 0},
         {1, 5, 2, 0, 0, 0.3},
         {2, 5, 2, 0.3, 0.1, 0.3}},
    };
    const Row& t = kVolleys[volley == 0 ? 0 : 1][Level()];
    // The jitter draw happens on every call, even for a row with no shots.
    const float u = RandomSigned();
    const float a = Add(AngleToShip(x, y), Mul(u, t.jitter));
    // Volley 0 takes the colour of the flag; volley 1 always uses the third rice graphic.
    const BulletGraphic graphic = volley == 0 ? PairByFlag(*this, G::kRice) : G::kRice + 2;
    for (int32_t r = 0; r < t.rows; ++r) {
        // Each row adds rowStep to the speed: difficulty 3, volley 0 fires rows at 1.2 and 2.6.
        const float speed = Add(t.speed, Mul(r, t.rowStep));
        for (int32_t j = 0; j < t.count; ++j)
            FireEShot(*this, speed, FanAngle(a, j, t.count, t.spacing), graphic, 7, 0, 0, 0);
    }
    FiringSound();
}

// The bomb value falls with difficulty: 40 at level 0, 25 at level 5.
void Elf1::OnDeath() { SpawnBomb(MyBombKind::Both, x, y, 40 - 3 * Level(), nullptr); }

void Elf1::DrawInLayer(int32_t) const { DrawElf(*this); }

// ---- Crow1 -----------------------------------------------------------------------------

Crow1::Crow1(float px, float py, uint8_t v) : variant(v) {
    Init(*this, 1002, 80, 2, 0, px, py);
    // A random offset added to age, so crows from the same event fire on different frames.
    firePhase = GetRandomUpTo(200) + 5;
}

void Crow1::Update() {
    // Variants 0 and 1 are held at speed 2 right or left every frame; other variants keep the
    // velocity they already have.
    if (variant == 0) {
        vx = 2;
        vy = 0;
    } else if (variant == 1) {
        vx = -2;
        vy = 0;
    }
    // It fires only while strictly inside 20..400 across and 20..520 down.
    if (20 < x && x < 400 && 20 < y && y < 520) Fire();
}

void Crow1::Fire() {
    struct Row {
        int32_t interval;
        float speed;
    };
    static constexpr Row kRows[6] = {{9999, 0}, {9999, 0}, {180, 3.0f}, {90, 3.5f}, {30, 3.8f}, {18, 4.0f}};
    const Row& t = kRows[Level()];
    // It fires when (phase + age) mod interval is 1: with interval 90 and phase 50, at ages 41,
    // 131, 221 and so on. The 9999 rows of levels 0 and 1 need a crow that lives that long.
    if ((firePhase + age) % t.interval != 1) return;
    // When the ship flies polarity A this picks member B of the pair, otherwise member A.
    FireEShot(*this, t.speed, AngleToShip(x, y), PairMember(G::kRice, ShipPolarityA()), 7, 0, 0, 0);
}

void Crow1::OnDeath() {
    // Revenge: a fan of rows of bullets that slow, wait, then speed toward the ship.
    struct Row {
        int32_t count;
        double spacing;
        int32_t rows;
        double rowStep;
    };
    static constexpr Row kRows[6] = {
        {0, 0, 0, 0}, {1, 0, 1, 0}, {3, 1, 1, 0}, {3, 1, 2, 0.2}, {5, 0.65, 2, 0.2}, {7, 0.65, 2, 0.15},
    };
    // The change rate comes to 1.35 / 30 = 0.045.
    constexpr double kSpeedChange = (1.5 - 0.15) / 30;
    const Row& t = kRows[Level()];
    const float a = AngleToShip(x, y);
    const BulletGraphic graphic = PairMember(G::kLarge, !ShipPolarityA());
    for (int32_t j = 0; j < t.count; ++j) {
        const float angle = FanAngle(a, j, t.count, t.spacing);
        for (int32_t r = 0; r < t.rows; ++r) {
            // Row r scales both the start speed and its change: at difficulty 5, row 1 gives m =
            // 1.15, so 0.1725 and about 0.0518.
            const float m = Add(1, Mul(r, t.rowStep));
            EShotParam p{.x = x, .y = y, .graphic = graphic, .valueClass = 0};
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
    // Only variants 0 and 1 start falling; other variants keep vy 0.
    if (v == 0 || v == 1) vy = 2;
    firePhase = GetRandomUpTo(120);
}

void Kedama1::Update() {
    const int32_t d = Level();
    KedamaDrift(*this, variant);
    // The margin shrinks with difficulty (20 at level 0, -5 at level 5), so on the hardest level
    // it also fires just outside the field; it also stops below 510 + 3d and within 48 of the
    // ship.
    const int32_t m = 20 - 5 * d;
    if (m < x && x < 420 - m && m < y && y < 540 - m && y < 510 + 3 * d && !(DistanceToShip(x, y) < 48)) Fire();
}

void Kedama1::Fire() {
    struct Row {
        int32_t interval, count;
        double spacing;
        float speed;
    };
    static constexpr Row kRows[6] = {
        {1000, 0, 0, 0}, {1000, 0, 0, 0}, {200, 1, 0, 2.4f}, {120, 1, 0, 3}, {90, 2, 0.03, 3.6f}, {90, 3, 0.03, 4},
    };
    const Row& t = kRows[Level()];
    if ((firePhase + age) % t.interval != 1) return;
    const float a = AngleToShip(x, y);
    for (int32_t j = 0; j < t.count; ++j)
        FireEShot(*this, t.speed, FanAngle(a, j, t.count, t.spacing), PairByFlag(*this, G::kMedium), 0, 0, 0, 0);
    FiringSound();
}

void Kedama1::OnDeath() {
    // The bomb takes the colour of the flag; its value is 30 at level 0 and 20 at level 5.
    SpawnBomb(Variant(*this) ? MyBombKind::PolarityB : MyBombKind::PolarityA, x, y, 2 * (15 - Level()), nullptr);
}

void Kedama1::DrawInLayer(int32_t) const { DrawSmallKedama(*this); }

// ---- OoKedama1 -------------------------------------------------------------------------

OoKedama1::OoKedama1(float px, float ty, uint8_t flag) : targetY(ty) {
    // Hit points grow by 80 a level (1300 at level 5); it enters from 60 above the field falling
    // at 3.
    Init(*this, 1004, 900 + 80 * Level(), 4, FlagBit(flag), px, -60);
    vy = 3;
}

void OoKedama1::Update() {
    switch (state) {
    case 0:
        // It takes half damage while it comes down.
        damageFactor = 0.5f;
        // Braking starts 60 above the hold line; at 0.075 a frame from vy 3 it comes to rest about
        // 41 frames later.
        if (BrakeToHold(*this, Sub(targetY, 60), 0.075)) state = 1;
        break;
    case 1:
        damageFactor = 1.0f;
        ++counter;
        Fire(counter);
        // After 210 frames of holding it drifts right at 1.5 while the default case lowers vy by
        // 0.1 each frame.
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
    // Rings of waves: each wave's speed steps on from the first, and its twist turns
    // the other way from the wave before.
    struct Row {
        double speed, waveStep;
        int32_t reach;
        float twist;
        int32_t waveInterval, count, waves;
    };
    static constexpr Row kRows[6] = {
        {1.7, 0, 45, 0, 1, 24, 1},           {1.8, 0, 45, 0, 80, 16, 2},
        {2.0, -0.2, 60, 0.2f, 70, 28, 2},    {2.25, -0.2, 70, 0.3f, 50, 32, 3},
        {2.5, -0.16, 75, 0.4f, 35, 32, 4},   {2.8, -0.16, 80, 0.65f, 25, 30, 5},
    };
    const Row& t = kRows[Level()];
    // The aim is fixed at counter 60, so every wave shares it.
    if (c == 60) aim = AngleToShip(x, y);
    for (int32_t w = 0; w < t.waves; ++w) {
        // Wave w fires at counter 60 + waveInterval * w: level 3 fires at 60, 110 and 160.
        if (c != 60 + t.waveInterval * w) continue;
        for (int32_t j = 0; j < t.count; ++j) {
            const float step = Mul(vmath::kTwoPi, j);
            const float angle = Add(aim, Div(step, t.count));
            // Each wave adds waveStep to the speed: level 4, wave 3 gives 2.5 - 0.48 = 2.02.
            const float speed = Add(t.speed, Mul(w, t.waveStep));
            EShotParam p{.x = x, .y = y, .graphic = PairByFlag(*this, G::kSpin), .valueClass = 3};
            // The twist's sign alternates: even waves get -twist, odd waves +twist.
            p.SetMove(MoveBurstTurnThenGo(angle, w % 2 == 1 ? t.twist : -t.twist, speed, t.reach, 60));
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
    // The start heading is a quarter pi to either side of straight down, at speed 2.2: about 1.556
    // on each axis.
    const double a = turn ? -vmath::kQuarterPi : vmath::kQuarterPi;
    vx = Mul(2.2, vmath::Sin(a));
    vy = Mul(2.2, vmath::Cos(a));
    // Each ghost draws its own turn rate between 27 and 33.
    turnRate = Add(30, Mul(3, RandomSigned()));
}

void Ghost1::Update() {
    // It turns for its first 600 frames, the sign chosen by turn, then flies straight.
    if (age < 600) RotateVectorByMinutes(vx, vy, turn ? turnRate : -turnRate);
    if (-20 < x && x < 440 && -20 < y && y < 560) Fire();
    // The ring grows from 32 to 48 over the first 16 frames and is made at 32 once the ghost is
    // inside the field with a margin of -10.
    KeepFlagRing(ring, *this, IsInsideField(x, y, -10), static_cast<float>(32 + (age < 16 ? age : 16)), 32);
}

void Ghost1::Fire() {
    struct Row {
        int32_t interval, rows, count;
        double rowStep;
        int32_t ramp;
        int32_t colourSwap;   // period of the volley in the other colour; 0 never
    };
    static constexpr Row kRows[6] = {
        {3, 1, 1, 0, 12, 0},    {2, 1, 1, 0, 12, 0},     {3, 2, 2, 0.3, 13, 0},
        {2, 2, 2, 0.3, 15, 10}, {2, 3, 3, 0.25, 18, 8}, {2, 4, 3, 0.25, 22, 5},
    };
    const Row& t = kRows[Level()];
    int32_t colour = Variant(*this) ? 1 : 0;
    // volleys counts the volleys fired; a count whose remainder by colourSwap is 1 uses the other
    // colour, so at level 3 volleys 1, 11, 21 swap.
    if (t.colourSwap != 0 && volleys % t.colourSwap == 1) colour = 1 - colour;
    if (age % t.interval != 1) return;
    const int32_t dir = turn ? 1 : -1;
    const float side = Mul(vmath::kHalfPi, dir);
    // Atan2(vx, vy) recovers the heading in the same sin/cos convention the velocity was built
    // with; a quarter turn is added toward the turning side.
    const float b = Add(vmath::Atan2(vx, vy), side);
    const float ox = Sub(x, 10 * dir);
    const float oy = Add(y, 15);
    // Firing frames alternate between even and odd rows: with interval 2, age 1 gives 1 mod 4 = 1
    // (even rows) and age 3 gives 3 (odd rows).
    const int32_t parity = age % (2 * t.interval) == 1 ? 0 : 1;   // even rows, then odd rows
    for (int32_t r = parity; r < t.rows; r += 2) {
        const float rowStep = Mul(r, t.rowStep);
        const float m = Add(1, rowStep);
        for (int32_t j = 0; j < t.count; ++j) {
            const float step = Mul(vmath::kTwoPi, j);
            const float angle = Add(b, Div(step, t.count));
            EShotParam p{.x = ox, .y = oy, .graphic = G::kRice + colour, .valueClass = 9};
            p.SetMove(MoveCruiseThenAccelerate(0.1f, angle, Mul(0.1, m), 45, t.ramp));
            SpawnEShot(p);
        }
    }
    ++volleys;
}

void Ghost1::DrawInLayer(int32_t) const { DrawGhost(*this); }

// ---- Spirit1 ---------------------------------------------------------------------------

Spirit1::Spirit1(float px, float py, bool v, uint8_t flag) : side(px > 210 ? 1 : 0), variant(v ? 1 : 0) {
    // It starts with ShotsPass and Armoured set; side records whether it started right of x 210.
    Init(*this, 1006, 120, 8, static_cast<uint8_t>(UnitFlag::ShotsPass | UnitFlag::Armoured | FlagBit(flag)), px, py);
}

void Spirit1::Update() {
    if (age == 60) {
        // All flags are cleared at age 60, just before the single volley.
        flags = 0;
        Fire();
    }
    if (age > 240) {
        vy = Add(vy, 0.01);
        // After frame 240 it sinks and drifts toward the middle: a spirit that started on the
        // right accelerates left, and one that started on the left accelerates right.
        vx = Add(vx, side == 0 ? 0.03 : -0.03);
    }
}

void Spirit1::Fire() {
    struct Row {
        int32_t rays, layers;
        double layerTurn, layerSlow;
    };
    static constexpr Row kRows[6] = {
        {6, 1, 0, 0}, {8, 1, 0, 0}, {6, 2, 0.4, 0.3}, {8, 2, 0.3, 0.3}, {8, 3, 0.2, 0.24}, {8, 4, 0.16, 0.2},
    };
    const Row& t = kRows[Level()];
    const int32_t dir = side ? 1 : -1;
    // A false variant shifts every ray by half a ray step.
    const float o = variant ? 0.0f : 0.5f;
    const BulletGraphic graphic = PairByFlag(*this, G::kOrb);
    for (int32_t j = 0; j < t.rays; ++j) {
        const float ray = Add(j, o);
        const float turnOf = Mul(ray, vmath::kTwoPi);
        const float b = Div(turnOf, t.rays);
        for (int32_t k = 0; k < t.layers; ++k) {
            // Each extra layer changes the end speed by layerSlow, faster for a right-side spirit
            // and slower for a left one: level 5, layer 3 gives 1.6 or 0.4.
            const float slow = Mul(dir * k, t.layerSlow);
            const float endSpeed = Add(1, slow);
            FireAccelEShot(*this, 0, 10, endSpeed, 10, Add(b, Mul(k, t.layerTurn)), graphic, 0, 0);
        }
    }
}

void Spirit1::DrawInLayer(int32_t) const { DrawSpirit(*this); }

// ---- DragonFly1 ------------------------------------------------------------------------

DragonFly1::DragonFly1(float px, float py, uint8_t flag) {
    Init(*this, 1007, 550, 8, static_cast<uint8_t>(UnitFlag::ShotsPass | UnitFlag::Armoured | FlagBit(flag)), px, py);
    // The group number is put on every aimed shot this dragonfly fires.
    group = NextGroup();
    const MyShip* s = Field().Ship();
    // facing is 1 while the ship is to its left; with no ship it is 0.
    facing = s && s->x < x ? 1 : 0;
}

void DragonFly1::Update() {
    const MyShip* s = Field().Ship();
    facing = s && s->x < x ? 1 : 0;
    if (age == 1) SpawnParticle(ParticleKind::kDragonflyTrail, x, y);
    if (age < 60) {
        damageFactor = 0.3f;
        // For the first 60 frames ShotsPass and Armoured are cleared each frame, so it can be hit,
        // at 0.3 damage.
        flags = static_cast<uint8_t>(flags & ~(UnitFlag::ShotsPass | UnitFlag::Armoured));
        vy = Add(vy, 0.2);
        // vy gains 0.2 every frame and loses 0.4 on 12 frames of every 24, so it bobs while it
        // comes down.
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
    if (age == 350) SpawnParticle(ParticleKind::kDragonflyTrail, x, y);
}

// Its life ends at age 360 even inside the field.
bool DragonFly1::IsAlive() const { return age < 360 && IsInField(); }

void DragonFly1::Fire(int32_t t) {
    struct Row {
        int32_t interval, shots;
        double speed;   // of the first shot; shot k flies k times as fast
    };
    static constexpr Row kRows[6] = {{12, 1, 4.4}, {10, 1, 4.7}, {8, 1, 5}, {6, 2, 3}, {8, 2, 3.3}, {6, 3, 2.4}};
    const Row& row = kRows[Level()];
    // t counts from 0 at age 90, so the first shot leaves on that frame.
    if (t % row.interval != 0) return;
    // Shots leave from a mouth 13 units to the side it faces.
    const float mouth = facing ? -13.0f : 13.0f;
    const float a = AngleToShip(Add(x, mouth), y);
    for (int32_t k = 1; k <= row.shots; ++k)
        FireEShot(*this, Mul(k, row.speed), a, PairByFlag(*this, G::kSpin), 4, mouth, 0, static_cast<uint8_t>(group));
    FiringSound(SE_EShot_Wind);
}

void DragonFly1::Fire2(int32_t t) {
    // Fans of waves; each wave's end speed is lower by a step than the one before.
    struct Row {
        int32_t waveInterval, waves, count;
        double spacing, endSpeed, endStep;
    };
    static constexpr Row kRows[6] = {
        {0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0},         {20, 1, 2, 0.3, 2, 0},
        {20, 2, 4, 0.25, 2, 0.4},   {12, 2, 6, 0.2, 2.2, 0.5},  {7, 3, 6, 0.18, 2.4, 0.4},
    };
    const Row& row = kRows[Level()];
    const float mouth = facing ? -13.0f : 13.0f;
    for (int32_t w = 1; w <= row.waves; ++w) {
        // Wave w (counting from 1) fires at t = waveInterval * w; level 5 fires at 7, 14 and 21 of
        // its 30 frames.
        if (t != row.waveInterval * w) continue;
        const float a = AngleToShip(Add(x, 13), y);
        const float e = Sub(row.endSpeed, Mul(w, row.endStep));
        for (int32_t j = 0; j < row.count; ++j) {
            EShotParam p{.x = Add(x, mouth), .y = y, .graphic = G::kSpin + 3, .valueClass = 1};
            p.SetMove(MoveRampSpeed(FanAngle(a, j, row.count, row.spacing), Add(10, e), 1.0f, 10));
            SpawnEShot(p);
        }
    }
}

void DragonFly1::DrawInLayer(int32_t) const {
    // The alpha climbs by 25 a frame to 255 at age 11 and falls by 25 a frame over the last frames
    // before 360.
    const int32_t alpha = Min3(25 * age, 25 * (360 - age), 255);
    if (alpha <= 0) return;
    const int32_t f = Frame(age, 3, 3);
    const bool mirrored = facing != 0;
    const bool firing = age >= 90 && age < 330;
    DrawCentred(*this, ImageTable.At(Cell::DragonflyGlow, f), kBlendAdd, firing ? alpha : alpha / 3, mirrored);
    DrawCentred(*this, ImageTable.At(Cell::DragonflyBody, f), kBlendAlpha, alpha, mirrored);
    if (firing) {
        // While firing, an extra glow pulses in scale between about 0.95 and 1.25.
        const float pulse = Add(1.1, Mul(0.15, vmath::Sin(Mul(0.3, age))));
        DrawCentred(*this, ImageTable.At(Cell::DragonflyGlow, f), kBlendAdd, alpha / 2, mirrored, pulse);
    }
    EndDraw();
}

// ---- Tengu1 ----------------------------------------------------------------------------

Tengu1::Tengu1(float px, float ty, uint8_t flag) : targetY(ty) {
    // Hit points grow by 70 a level; it enters from 40 above the field at 3.5.
    Init(*this, 1008, 1000 + 70 * Level(), 8, FlagBit(flag), px, -40);
    vy = 3.5f;
    group = NextGroup();
}

void Tengu1::Update() {
    if (state == 0) {
        // It stops dead on the first frame past targetY, with no braking.
        if (y > targetY) {
            vx = 0;
            vy = 0;
            state = 1;
        }
    } else if (state == 1) {
        ++counter;
        // Levels up to 3 use FireNormal's four rows, levels 4 and 5 FireHard's two, so each table
        // is indexed only by its own levels.
        if (Level() <= 3) FireNormal(counter);
        else FireHard(counter);
        FireExtra(counter);
        // After 300 frames of holding it climbs out at 1.5.
        if (counter > 300) {
            state = 2;
            vx = 0;
            vy = -1.5f;
        }
    }
    // The barrier is kept from age 40 while it holds, and only moved along once it leaves.
    if (state < 2 && age > 40) KeepBarrier(ring, *this, BarrierColour::Purple, 64, x, y);
    else if (state >= 2) MoveBarrier(ring, x, y);
}

// Once leaving, it lives until it is above y -50 rather than until it leaves the field.
bool Tengu1::IsAlive() const { return state >= 2 ? !(y < -50) : IsInField(); }

void Tengu1::FireNormal(int32_t c) {
    // Difficulties 0 to 3 (the harder two fire FireHard's rings instead).
    struct Row {
        int32_t interval, last, shots;
        double speed, speedStep;
    };
    static constexpr Row kRows[4] = {
        {8, 200, 2, 3.5, 1}, {6, 240, 3, 3.5, 0.8}, {4, 270, 5, 3.2, 0.7}, {3, 300, 8, 3, 0.6},
    };
    const Row& t = kRows[Level()];
    // It fires when the counter mod interval is 1, up to `last`.
    if (c % t.interval != 1 || c >= t.last) return;
    const float u = RandomSigned();
    const float spin = Add(u, c);
    // The volley angle is (u + c) * 2.481856, so each volley turns by a large step plus a random
    // part.
    const float angle = Mul(spin, 2.481856);
    // Shot k flies speedStep faster than shot k - 1: level 3 goes from 3.0 up to 7.2.
    for (int32_t k = 0; k < t.shots; ++k)
        FireEShot(*this, Add(t.speed, Mul(k, t.speedStep)), angle, PairByFlag(*this, G::kSpin), 5, 0, 0,
                  static_cast<uint8_t>(group));
}

void Tengu1::FireHard(int32_t c) {
    // Difficulties 4 and 5.
    struct Row {
        int32_t interval, last, count;
        double speed;
        int32_t turnFrames;
    };
    static constexpr Row kRows[2] = {{22, 260, 10, 3.6, 150}, {16, 300, 16, 4.4, 110}};
    const Row& t = kRows[Level() - 4];
    if (c % t.interval != 1 || c >= t.last) return;
    const float base = Mul(vmath::kPi, RandomSigned());
    for (int32_t j = 0; j < t.count; ++j) {
        const float step = Mul(vmath::kTwoPi, j);
        const float aj = Add(base, Div(step, t.count));
        // Each ray fires two bullets, 0.5 to either side, turning in opposite directions.
        for (int32_t s = -1; s <= 1; s += 2) {
            const float u2 = RandomSigned();
            const float a = Add(aj, Mul(0.5, s));
            EShotParam p = EShotAlong(x, y, a, t.speed, PairByFlag(*this, G::kSpin), MoveType::kTurnForFrames, 5);
            const float wobble = Add(1, Mul(0.1, u2));
            const float frames = Mul(wobble, t.turnFrames);
            const float turnRate = Mul(s, 1.0995565);
            // The per-frame turn is the full 1.0995565 divided by a frame count that varies by 10%
            // per bullet; the turn lasts 50 + turnFrames frames.
            p.SetMove(MoveTurnForFrames(Div(turnRate, frames), 50 + t.turnFrames));
            p.group = static_cast<uint8_t>(group);
            SpawnEShot(p);
        }
    }
}

void Tengu1::FireExtra(int32_t c) {
    // Aimed fans in waves, once a period.
    struct Row {
        int32_t period, waveGap, waves, count;
        double spacing;
        float speed;
    };
    static constexpr Row kRows[6] = {
        {130, 8, 3, 1, 0, 3.5f},   {100, 8, 3, 1, 0, 4.2f},    {100, 7, 3, 3, 0.5, 4.4f},
        {75, 7, 5, 3, 0.5, 4.6f},  {75, 6, 6, 5, 0.4, 4.8f},   {60, 5, 8, 5, 0.35, 5},
    };
    const Row& t = kRows[Level()];
    for (int32_t w = 0; w < t.waves; ++w) {
        // Wave w fires at counter mod period = waveGap * w + 5: level 5 fires at 5, 10, ... 40 of
        // every 60.
        if (c % t.period != t.waveGap * w + 5) continue;
        if (w == 0) aim = AngleToShip(x, y);
        // Here the flag picks member A and no flag member B.
        const BulletGraphic graphic = ByFlag(*this, PairB(G::kSpin), PairA(G::kSpin));
        for (int32_t j = 0; j < t.count; ++j)
            FireEShot(*this, t.speed, FanAngle(aim, j, t.count, t.spacing), graphic, 0, 0, 0,
                      static_cast<uint8_t>(group));
    }
}

void Tengu1::OnDeath() {
    // A bomb of the tengu's own group, then a collect bomb of value 30 at the origin.
    SpawnBomb(MyBombKind::Group, x, y, group, nullptr);
    SpawnBomb(MyBombKind::Collect, 0, 0, 30, nullptr);
}

void Tengu1::DrawInLayer(int32_t) const { DrawTengu(*this); }
