/*
 * Runs the heavy enemies of the second stage: a tengu, a burning cart and two laser throwers, each
 * reading one row of a difficulty table indexed by Level(). Each Update is a small state machine
 * on state and a frame counter: enter, hold and fire, then leave. Tengu2::Fire and TwinRings::Fire
 * take a frame count and act only on frames that match the row's periods, so they must be called
 * once a frame with a count that rises by one. The two laser throwers share LaserThrower::Update,
 * which calls the subclass's Hold on each held frame.
 */
#include "enemies/stage2_large.h"

#include "enemies/enemy_parts.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/bullets/attack.h"
#include "stage/player/bomb.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;
using namespace enemy_parts;
using G = BulletFamily;

namespace {

// One difficulty's tengu pattern: ring volleys every ringEvery frames and needle bursts every
// burstEvery frames, both stopping once the counter passes `last`.
struct Tengu2Row {
    int32_t last;        // the pattern stops after this counter
    int32_t ringEvery;
    int32_t rows;        // rings a volley, fanned out
    int32_t ringSize;
    double rowTurn;      // angle between the rings of a volley
    double endSpeed;     // of the first ring
    double endStep;      // added a ring
    int32_t burstEvery;
    int32_t burst;       // bullets a burst
    double burstTurn;    // the burst's centre turns by this a frame
    double burstWidth;
    double burstSpeed;
    double burstJitter;
};
// Indexed by Level(), so Level() must stay in 0..5; level 0 fires 5 rings of 9 every 65 frames,
// level 5 fires 15 rings of 12 every 36.
constexpr Tengu2Row kTengu2[6] = {
    {240, 65, 5, 9, 0.042, 2.4, 0.12, 13, 5, 0.05, 0.1, 2.0, 0.06},
    {240, 55, 7, 9, 0.04, 2.4, 0.12, 12, 8, 0.054, 0.12, 2.2, 0.08},
    {275, 45, 9, 9, 0.035, 2.6, 0.112, 11, 12, 0.057, 0.135, 2.35, 0.1},
    {275, 40, 10, 10, 0.03, 2.7, 0.108, 10, 16, 0.062, 0.15, 2.5, 0.11},
    {300, 36, 12, 11, 0.027, 2.8, 0.104, 9, 20, 0.07, 0.17, 2.65, 0.125},
    {300, 36, 15, 12, 0.022, 2.8, 0.096, 8, 23, 0.076, 0.19, 2.75, 0.13},
};

// Each arm fires `waves` rings of ringSize bullets, waveGap frames apart, once every `period`
// frames.
struct TwinRingsRow {
    int32_t period;
    int32_t waveGap;
    int32_t waves;
    int32_t ringSize;
    double waveTurn;    // each wave of a volley turns on by this
    double waveSpeed;   // and changes speed by this
};
constexpr TwinRingsRow kTwinRings[6] = {
    {120, 1, 5, 5, 0.03, -0.2}, {100, 1, 5, 6, 0.04, -0.2},  {90, 1, 6, 6, 0.045, -0.22},
    {80, 2, 7, 7, 0.05, -0.2},  {70, 2, 8, 7, 0.056, -0.22}, {60, 2, 10, 8, 0.062, -0.24},
};

// Dummy2_2 reads count and spacing, Dummy2_5 reads every, and both read speed and duration.
struct LaserRow {
    int32_t every;      // Dummy2_5: frames between lasers
    int32_t count;      // Dummy2_2: fan at the ship
    double spacing;
    double speed;
    int32_t duration;
};
constexpr LaserRow kLasers[6] = {
    {20, 1, 0, 7, 40}, {12, 1, 0, 8, 40}, {8, 1, 0, 8.5, 44}, {5, 3, 0.8, 9, 48}, {3, 3, 0.7, 9, 52}, {2, 5, 0.45, 9, 55},
};

// A decelerating bullet: from `start` to `end` over ten frames.
EShotParam Decelerating(const Enemy& e, int32_t valueClass, BulletGraphic graphic, float angle, double start,
                        float end) {
    EShotParam p{.x = e.x, .y = e.y, .graphic = graphic, .valueClass = valueClass};
    // The speed drops by (start - end) / 10 a frame; for start 10 and end 2.4 that is 0.76 a
    // frame.
    p.SetMove(MoveRampSpeed(angle, static_cast<float>(start), Div(Sub(start, end), 10), 10));
    return p;
}

}  // namespace

// ---- Tengu2 ----------------------------------------------------------------------------

Tengu2::Tengu2(bool right, float tx, float py, uint8_t flag) : targetX(tx), fromRight(right ? 1 : 0) {
    // Health runs from 1450 at level 0 to 1975 at level 5; it starts at x 480 when coming from the
    // right, else at -60.
    Init(*this, Stage2Kind::Tengu2, 1450 + 105 * Level(), 8, FlagBit(flag), right ? 480.0f : -60.0f, py);
    vx = right ? -2.0f : 2.0f;
    // Until it halts, hits do 0.6 of their damage; only the right-hand tengu raises this to full
    // on halting.
    damageFactor = 0.6f;
}

void Tengu2::Update() {
    if (state == 0) {
        if (fromRight ? x < targetX : x > targetX) {
            state = 1;
            vx = 0;
            vy = 0;
            // From the left it aims its rings and stays hard to hurt; from the right
            // it fires them straight down and takes full damage.
            if (fromRight) damageFactor = 1.0f;
            else storedAngle = AngleToShip(x, y);
        }
    } else if (state == 1) {
        // counter is 1 on the first held frame, which passes both `% n == 1` tests in Fire, so the
        // first volley and burst come at once.
        ++counter;
        Fire(counter);
        if (counter > 300) {
            state = 2;
            vx = fromRight ? -1.5f : 1.5f;
            vy = 0;
        }
    }
}

// Leaving, it flies out sideways: gone once past the field's side, or above its top.
bool Tengu2::IsAlive() const { return state >= 2 ? IsInField() && !(y < -50) : IsInField(); }

void Tengu2::Fire(int32_t c) {
    const Tengu2Row& row = kTengu2[Level()];
    if (c > row.last) return;
    // s sets which way each ring's bullets are laid out and which way the burst centre turns.
    const int32_t s = Variant(*this) ? 1 : -1;
    if (c % row.ringEvery == 1) {
        // Volleys alternate: even ones (the first is volley 0) mirror the fan with sigma -1 and
        // shift bullets by half a step, odd ones use sigma +1 and whole steps, so consecutive
        // volleys interleave.
        const int32_t sigma = rings % 2 == 1 ? 1 : -1;
        const double o = rings % 2 == 0 ? 0.5 : 0;
        // Rows are centred on storedAngle: with level 0's 5 rows half is 2, giving offsets -0.084
        // to +0.084 in steps of 0.042.
        const float half = Div(row.rows - 1, 2);
        const float sTurn = Mul(s, vmath::kTwoPi);   // a whole turn, signed, as a float
        for (int32_t r = 0; r < row.rows; ++r) {
            const float off = Mul(Sub(r, half), row.rowTurn);
            const float b = Add(storedAngle, Mul(off, sigma));
            // At level 0 the five rings end at 2.4, 2.52, 2.64, 2.76 and 2.88.
            const float end = Add(row.endSpeed, Mul(r, row.endStep));
            for (int32_t j = 0; j < row.ringSize; ++j) {
                const float turn = Mul(sTurn, j + o);
                const float angle = Add(b, Div(turn, row.ringSize));
                SpawnEShot(Decelerating(*this, 5, PairByFlag(*this, G::kRice), angle, 10, end));
            }
        }
        ++rings;
    }
    if (c % row.burstEvery == 1) {
        // The burst centre is an absolute angle that grows with the counter, not tied to
        // storedAngle or the ship.
        const float base = Mul(Mul(row.burstTurn, c), s);
        for (int32_t k = 0; k < row.burst; ++k) {
            // Four draws per bullet in this order; reordering them changes which value feeds the
            // position, angle and speed.
            const float u1 = RandomSigned();
            const float u2 = RandomSigned();
            const float u3 = RandomSigned();
            const float u4 = RandomSigned();
            const float end = Add(row.burstSpeed, Mul(row.burstJitter, u4));
            const BulletGraphic needle = ByFlag(*this, PairB(G::kNeedle), PairA(G::kNeedle));
            EShotParam p = Decelerating(*this, 2, needle, Add(base, Mul(row.burstWidth, u3)), 12, end);
            p.x = Add(x, Mul(20, u2));
            p.y = Add(y, Mul(20, u1));
            SpawnEShot(p);
        }
    }
}

void Tengu2::OnDeath() { SpawnBomb(MyBombKind::Both, x, y, 120, nullptr); }

void Tengu2::DrawInLayer(int32_t) const { DrawTengu(*this); }

// ---- Kasya1 and its twin rings ---------------------------------------------------------

void TwinRings::Fire(const Character& from, int32_t t) {
    const TwinRingsRow& row = kTwinRings[Level()];
    for (int32_t a = 0; a < 2; ++a) {
        const int32_t sigma = a == 0 ? 1 : -1;
        // Arm 0 turns by +0.1 and arm 1 by -0.1 on every call, so the two streams rotate against
        // each other.
        spin[a] = Add(spin[a], 0.1 * sigma);
        // Arm 1 runs half a period ahead: at level 0 (period 120) arm 0 fires on t = 1 to 5 and
        // 121 to 125, arm 1 on t = 61 to 65.
        const int32_t p = ((row.period * a) / 2 + t) % row.period;
        for (int32_t w = 0; w < row.waves; ++w) {
            // Wave w fires when the phase reaches waveGap * w + 1; at level 3 the seven waves come
            // on phases 1, 3, ..., 13.
            if (p != row.waveGap * w + 1) continue;
            // The first wave freezes the spin into volleyBase, so the whole volley shares one base
            // angle while spin keeps turning.
            if (w == 0) volleyBase[a] = spin[a];
            const float wave = Mul(Mul(w, row.waveTurn), sigma);
            const float base = Add(volleyBase[a], wave);
            // At level 0 the wave speeds are 3.5, 3.3, 3.1, 2.9 and 2.7.
            const float speed = Add(3.5, Mul(w, row.waveSpeed));
            for (int32_t j = 0; j < row.ringSize; ++j)
                FireEShot(from, speed, RingAngle(base, j, row.ringSize), PairMember(G::kSpin, a != 0), 7, 0, 0, 0);
        }
    }
}

Kasya1::Kasya1(float px, float py) { Init(*this, Stage2Kind::Kasya1, 500, 4, 0, px, py); }

void Kasya1::Update() {
    // age - 120 gives t = 1 on the first firing frame, as TwinRings::Fire expects; the first 120
    // frames are quiet.
    if (age >= 121) arms.Fire(*this, age - 120);
}

void Kasya1::DrawInLayer(int32_t) const {
    DrawCentred(*this, ImageTable.At(Cell::KasyaWheel, 0), kBlendAlpha, 255, false, 1, arms.spin[0]);
    DrawCentred(*this, ImageTable.At(Cell::KasyaBody, 0), kBlendAlpha, 255, false);
    EndDraw();
}

// ---- the laser throwers ----------------------------------------------------------------

LaserThrower::LaserThrower(int32_t k, float px, float ty, uint8_t flag) : targetY(ty) {
    // Health is 2200 at level 0 and 3200 at level 5; it starts at y -60 and falls at 3 a frame.
    Init(*this, k, 200 * (11 + Level()), 4, FlagBit(flag), px, -60);
    vy = 3;
}

void LaserThrower::Update() {
    switch (state) {
    case 0:
        if (BrakeToHold(*this, Sub(targetY, 60), 0.075)) state = 1;
        break;
    case 1:
        // Hold runs before the increment, so with counter starting at 65535 the first held frame
        // sees 65535 and the next sees 0.
        Hold();
        ++counter;
        // counter passes 210 on the 212th held frame.
        if (counter > 210) {
            state = 2;
            vx = 1.5f;
            vy = 0;
        }
        break;
    // Each leaving frame takes 0.1 from vy, so it climbs ever faster while drifting right.
    default: vy = Sub(vy, 0.1); break;
    }
    // The radius argument grows from 32 to 48 over the first 16 frames of age, then stays at 48.
    KeepFlagRing(ring, *this, IsInsideField(x, y, -10), static_cast<float>(32 + (age < 16 ? age : 16)), 32);
}

void LaserThrower::FireLaserAt(float angle, double speed, int32_t duration) {
    EnemyLaser laser;
    // Sine goes to x and cosine to y, so angle 0 starts the laser 45 pixels along +y.
    laser.x = Add(x, Mul(45, vmath::Sin(angle)));
    laser.y = Add(y, Mul(45, vmath::Cos(angle)));
    laser.heading = angle;
    laser.speed = static_cast<float>((speed < 0 ? -speed : speed) < 0.001 ? 6 : speed);
    laser.duration = duration;
    laser.kind = Variant(*this) ? 1 : 0;
    FireLaser(*this, laser);
}

void LaserThrower::DrawInLayer(int32_t) const { DrawFluffTarget(*this); }

Dummy2_2::Dummy2_2(float px, float ty, uint8_t flag) : LaserThrower(Stage2Kind::Dummy2_2, px, ty, flag) {}

void Dummy2_2::Hold() {
    // counter is 1 on the third held frame (65535, 0, then 1), so the fan fires once.
    if (counter == 1) Fire();
}

void Dummy2_2::Fire() {
    const LaserRow& row = kLasers[Level()];
    const float a = AngleToShip(x, y);
    for (int32_t j = 0; j < row.count; ++j) FireLaserAt(FanAngle(a, j, row.count, row.spacing), row.speed, row.duration);
}

Dummy2_5::Dummy2_5(float px, float ty, uint8_t flag) : LaserThrower(Stage2Kind::Dummy2_5, px, ty, flag) {
    laserPhase = static_cast<uint16_t>(GetRandomUpTo(10));
}

void Dummy2_5::Hold() { Fire(counter); }

void Dummy2_5::Fire(int32_t c) {
    const LaserRow& row = kLasers[Level()];
    // Fires only when counter is a multiple of `every`, so at level 5 on every other frame.
    if (c % row.every != 0) return;
    RandomSigned();   // drawn and not used
    const float u = RandomSigned();
    // laserPhase 2 gives 37.69908 / 7, about 5.386.
    const float turn = Div(Mul(18.84954, laserPhase), 7);
    FireLaserAt(Add(Mul(0.3, u), turn), row.speed, row.duration);
    ++laserPhase;
}
