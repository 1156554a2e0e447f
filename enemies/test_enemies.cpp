/*
 * Five test enemies, each steered by its Update once a frame. The still targets wait until age
 * 121, then count a pattern frame t from 1 and read their numbers from a six-row table indexed by
 * Level(), so Level() must lie in 0..5. Dummy4 hands the same frame count to its TwinRings member.
 * Dummy2 instead reacts to the ship's position and keeps a handle to the barrier ring it makes and
 * moves each frame.
 */
#include "enemies/test_enemies.h"

#include "enemies/enemy_parts.h"
#include "framework/random.h"
#include "framework/vmath.h"
#include "stage/bullets/attack.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;
using namespace enemy_parts;
using G = BulletFamily;

namespace {

// One row per Level(): pair n of `pairs` fires at t = every * n.
struct Dummy1Row {
    int32_t pairs;       // around the circle
    int32_t every;       // frames between pairs
    int32_t duration;
    double turn;         // each laser heads this much further to its side
};
constexpr Dummy1Row kDummy1[6] = {
    {7, 3, 120, 0.4}, {9, 2, 120, 0.5}, {11, 2, 120, 0.6}, {15, 2, 150, 0.8}, {19, 1, 150, 1.0}, {25, 1, 190, 1.8},
};

// Dummy3's pairs of gravity shots, all fired at t = 1.
constexpr int32_t kFountain[6] = {5, 8, 12, 16, 24, 40};   // pairs

// Fans fire when t % period equals 1, 1 + gap, ... for `bursts` fans, and stop after t = last.
struct Dummy5Row {
    int32_t last;      // frames of firing
    int32_t period;
    int32_t bursts;    // fans at the start of each period
    int32_t gap;       // frames between them
    int32_t count;
    double spread;     // fan spacing, in half turns
    double speed;
};
constexpr Dummy5Row kDummy5[6] = {
    {340, 180, 6, 10, 6, 0.35, 1.8}, {380, 200, 7, 9, 6, 0.3, 1.9},   {400, 140, 9, 8, 6, 0.27, 1.9},
    {420, 150, 13, 7, 8, 0.25, 2.0}, {440, 160, 15, 6, 8, 0.23, 2.1}, {440, 165, 25, 5, 9, 0.2, 2.2},
};

// The frames of a still target's pattern: t = 1 at age 121.
int32_t PatternFrame(const Enemy& e) { return e.age - 120; }

}  // namespace

// The layer is ignored, so every layer it is called for draws the same target.
void TestEnemy::DrawInLayer(int32_t) const { DrawFluffTarget(*this); }

// ---- Dummy1 ----------------------------------------------------------------------------

Dummy1::Dummy1(float px, float py) { Init(*this, TestEnemyKind::Target, 500, 4, 0, px, py); }

void Dummy1::Update() {
    const int32_t t = PatternFrame(*this);
    if (t > 0) Fire(t);
}

void Dummy1::Fire(int32_t t) {
    const Dummy1Row& row = kDummy1[Level()];
    // The aim is taken once, so later pairs keep the first direction even if the ship moves.
    if (t == 1) aimAngle = AngleToShip(x, y);
    for (int32_t n = 1; n <= row.pairs; ++n) {
        // Row 0: pairs 7, every 3, so pairs fire at t = 3, 6, ..., 21 and no pair fires after
        // that.
        if (t != row.every * n) continue;
        for (int32_t s = -1; s <= 1; s += 2) {
            const float step = Mul(Mul(2 * s, vmath::kPi), n);
            // Pair n sits at 2πn/pairs on either side of the aim, so the two halves of the ring
            // mirror each other.
            const float a = Add(aimAngle, Div(step, row.pairs));
            EnemyLaser laser;
            laser.x = Add(x, Mul(40, vmath::Sin(a)));
            laser.y = Add(y, Mul(40, vmath::Cos(a)));
            // Each laser starts 40 px out along its angle and bends further out by `turn` toward
            // its own side.
            laser.heading = Add(a, Mul(row.turn, s));
            laser.speed = 3;
            laser.duration = row.duration;
            // Kind 0 on the negative side, 1 on the positive side.
            laser.kind = s < 0 ? 0 : 1;
            FireLaser(*this, laser);
        }
    }
}

// ---- Dummy2 ----------------------------------------------------------------------------

Dummy2::Dummy2(float px) {
    Init(*this, TestEnemyKind::Obstacle, 1, 4, static_cast<uint8_t>(UnitFlag::ShotsPass | UnitFlag::Armoured), px, -40);
    vy = 1.8f;
}

void Dummy2::Update() {
    float sx = 0;
    float sy = 0;
    const bool ship = ShipPosition(sx, sy);
    // It stops only while the ship is found and lies above it (smaller y), and only once.
    if (!stopped && ship && sy < y) {
        stopped = 1;
        vx = 0;
        vy = 0;
    }
    // Once stopped it counts ten frames (the stop frame the first), then slides.
    if (stopped) {
        if (stopTimer < 10) {
            ++stopTimer;
        } else if (stopTimer == 10) {
            // Set once: stopTimer 11 keeps this branch from running again. It slides left if the
            // ship is to its left, else right.
            vx = ship && sx < x ? -1.0f : 1.0f;
            stopTimer = 11;
        }
    }
    // The ring radius grows from 28 to 40 over the first 12 frames. With no ring yet it makes one
    // this frame and starts following it on the next.
    if (Barrier* b = ring.Get()) b->Follow(static_cast<float>((age < 12 ? age : 12) + 28), x, y);
    else ring = MakeBarrier(*this, BarrierColour::Purple, 28);
}

// ---- Dummy3 ----------------------------------------------------------------------------

Dummy3::Dummy3(float px, float py) { Init(*this, TestEnemyKind::Target, 500, 4, 0, px, py); }

void Dummy3::Update() {
    const int32_t t = PatternFrame(*this);
    if (t > 0) Fire(t);
}

void Dummy3::Fire(int32_t t) {
    if (t != 1) return;
    const int32_t pairs = kFountain[Level()];
    for (int32_t n = 0; n < pairs; ++n) {
        GetRandomUpTo(100);   // drawn and not used
        const float a = RandomUnit();
        const float b = RandomUnit();
        const float q = RandomSigned();
        const float ab = Mul(a, b);
        // The angle falls below the first constant by up to the second times |a·b|. The speed
        // spreads by 0.6 times q around 2.4.
        const float e = Sub(3.12588205, Mul(0.7853975, ab < 0 ? -ab : ab));
        const float v = Add(2.4, Mul(0.6, q));
        for (int32_t s = -1; s <= 1; s += 2) {
            // The s = -1 and s = +1 shots share speed and angle but mirror vx and use the two
            // members of the medium pair.
            EShotParam p{.x = x,
                         .y = y,
                         .vx = Mul(s * v, vmath::Sin(e)),
                         .vy = Mul(v, vmath::Cos(e)),
                         .graphic = PairMember(G::kMedium, s < 0),
                         .valueClass = 1};
            p.SetMove(MoveGravity(0.05f));
            SpawnEShot(p);
        }
    }
}

// ---- Dummy4 ----------------------------------------------------------------------------

Dummy4::Dummy4(float px, float py) { Init(*this, TestEnemyKind::Target, 500, 4, 0, px, py); }

void Dummy4::Update() {
    // Same timing as PatternFrame: the rings see frame 1 at age 121.
    if (age >= 121) arms.Fire(*this, age - 120);
}

// ---- Dummy5 ----------------------------------------------------------------------------

Dummy5::Dummy5(float px, float py, uint8_t flag) { Init(*this, TestEnemyKind::Target, 1500, 4, FlagBit(flag), px, py); }

void Dummy5::Update() {
    const int32_t t = PatternFrame(*this);
    if (t > 0) Fire(t);
}

void Dummy5::Fire(int32_t t) {
    const Dummy5Row& row = kDummy5[Level()];
    if (t > row.last) return;
    const int32_t c = t % row.period;
    for (int32_t j = 0; j < row.bursts; ++j) {
        // Row 0: period 180, gap 10, 6 bursts give fans at t = 1, 11, ..., 51, then 181 to 231,
        // and nothing after t = 340.
        if (c != row.gap * j + 1) continue;
        // Centre index of the fan: count 6 gives 2.5, so k = 0..5 sits at -2.5..2.5 spread steps.
        const float half = Div(row.count - 1, 2);
        for (int32_t k = 0; k < row.count; ++k) {
            // The angle is in half turns times π: row 0, k = 0 gives -2.5 × 0.35 × π.
            const float angle = Mul(Mul(Sub(k, half), row.spread), vmath::kPi);
            FireEShot(*this, static_cast<float>(row.speed), angle, PairByFlag(*this, G::kRice), 10, 0, 0, 0);
        }
    }
}
