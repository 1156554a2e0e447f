// Vessane's last two spells: spell 2 (lasers, bursts where they began, rings and a
// barrier ring; another pattern from difficulty 3 on) and spell 3 (two families of
// rim bullets closing in on the centre, then rings from the boss as she walks).
#include "enemies/boss_shots.h"
#include "enemies/boss_vessane1.h"
#include "framework/game_state.h"
#include "framework/random.h"
#include "framework/vmath.h"
#include "stage/bullets/attack.h"
#include "stage/bullets/laser.h"
#include "stage/effects/barrier.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;
using boss_shots::RayX;
using boss_shots::RayY;
using G = BulletFamily;

namespace {

// Spell 2 on difficulties 0-2.
struct Spell2Row {
    // laserTime is both each laser's duration and the frame of the 360-frame cycle at which the
    // bursts fire; lasers is the count per side, spaced laserSpread apart and centred on the
    // frozen aim.
    int32_t laserTime, lasers;
    // offset is the whole angle between the two sides, since each side is shifted by half of it:
    // row 0 puts its single laser per side 0.55 either side of the aim.
    double laserSpread, offset, laserSpeed;
    // emitters counts the burst's middle bullets including the star, so 3 gives one star and two
    // trail emitters; emitEvery is handed to the emitters' move as their trail interval.
    int32_t emitters, emitEvery;
    double emitSpeed, emitSpread;
    // Every ringPeriod frames a ring of ringRays rays goes out, each ray ringRows rows of two
    // bullets.
    int32_t ringPeriod, ringRays, ringRows;
    // ringGap is the angle between neighbouring bullets of a ray; speed is ringSpeed plus ringStep
    // per row.
    double ringGap, ringSpeed, ringStep;
};
// Pattern3 indexes this directly with the difficulty, so it must only run on difficulties 0 to 2.
constexpr Spell2Row kSpell2[3] = {
    {200, 1, 0, 1.1, 10, 2, 3, 1.0, 0, 110, 4, 4, 0.045, 3.0, 0.5},
    {180, 1, 0, 1.0, 13, 3, 3, 1.2, 0, 100, 6, 5, 0.05, 2.3, 0.65},
    {180, 2, 0.25, 1.2, 16, 3, 2, 1.4, 0.1, 88, 6, 7, 0.055, 2.2, 0.4},
};

// Spell 2 on difficulties 3-5.
struct Spell2HardRow {
    // period is the length of the repeating cycle; lasers is the count per side.
    int32_t period, lasers;
    // Laser j on each side sits laserBase + laserGap*j from x = 210.
    double laserBase, laserGap, laserSpeed;
    int32_t emitters;
    double emitSpeed, emitSpread;
    // waves rings start at cycle frames 170, 170 + waveStep, and so on, each leaning waveTurn more
    // than the last.
    int32_t waves, waveStep;
    double waveTurn;
    // ringRadius is truncated to an int before use.
    int32_t ringCount;
    double ringRadius, ringSpeed;
};
// Indexed by difficulty minus 3, so only difficulties 3 to 5 may use it.
constexpr Spell2HardRow kSpell2Hard[3] = {
    {360, 2, 120, 60, 16, 3, 2.0, 0.6, 2, 30, 0.3, 45, 80, 2.0},
    {340, 2, 120, 60, 16, 4, 2.2, 0.75, 2, 30, 0.3, 60, 90, 2.2},
    {320, 3, 100, 50, 20, 4, 2.3, 0.8, 3, 20, 0.2, 75, 100, 2.5},
};

// Spell 3: the two rim families (period, speed, rays, turn, start angle, swirl).
struct RimFamily {
    int32_t period;
    double speed;
    int32_t rays;
    // turn is how far the volley's base angle moves per frame after the start; swirl shifts every
    // start point by a fixed length toward angle a + 0.8.
    double turn, start, swirl;
};
struct Spell3Row {
    // start is the phaseFrame at which regular volleys begin; earlier frames prefill the rim.
    int32_t start;
    RimFamily family[2];
};
// Indexed by difficulty 0 to 5 with no check.
constexpr Spell3Row kSpell3[6] = {
    {140, {{9, 0.5, 3, 0.002, -0.1, 30}, {9, 0.5, 3, 0.002, 0.1, 30}}},
    {120, {{9, 0.6, 3, 0.0032, 0.12, 22}, {9, 0.6, 3, 0.003, 0, 10}}},
    {100, {{9, 0.75, 3, 0.004, 0, 20}, {8, 0.75, 3, 0.0035, 0, 30}}},
    {90, {{8, 0.8, 3, 0.0048, 0, 20}, {7, 1.0, 3, 0.004, 0, 30}}},
    {85, {{7, 1.6, 3, 0.0064, 0, 30}, {7, 1.0, 5, 0.0042, 0.7, 30}}},
    {82, {{6, 1.8, 3, 0.0077, 0, 30}, {6, 1.2, 5, 0.0051, 0.7, 30}}},
};

// Layer list given to SpawnEShot for every rim bullet except the flagged spinning ones, which keep
// their own layers.
constexpr uint8_t kRimLayers[4] = {2, 2, 1, 1};

// One straight bullet with velocity (0, speed) at (x, y).
EShotParam Falling(float x, float y, float speed, BulletGraphic graphic, int32_t valueClass) {
    // Fields not named here keep their defaults.
    EShotParam p{.x = x, .y = y, .vy = speed, .graphic = graphic, .valueClass = valueClass};
    p.SetMove(MoveStraight());
    return p;
}

// A burst where a laser began: a bullet, an absorbable one, emitters that leave
// bullets behind them, and another bullet. `at` places straight bullet number n of
// the burst.
template <class Place>
void Burst(Place at, int32_t emitters, BulletGraphic first, BulletGraphic star, int32_t starValue,
           BulletGraphic emitter, double e1, double e2, int32_t every, BulletGraphic trail) {
    // Bullet 0 of the burst, always value class 10; the middle ones are bullet 1 and the last
    // bullet 2.
    SpawnEShot(at(0, first, 10));
    for (int32_t b = 0; b < emitters; ++b) {
        // The first emitter slot is always the star, so one emitter yields a burst with no trail
        // emitters.
        if (b == 0) {
            SpawnEShot(at(1, star, starValue));
            continue;
        }
        EShotParam p = at(1, emitter, 11);
        p.SetMove(MoveScatterAccelerating(vmath::F(e1), vmath::F(e2), 0.03f, every, trail));
        SpawnEShot(p);
    }
    SpawnEShot(at(2, first, 10));
}

}  // namespace

// Radius 54 round the boss's current position; each pattern calls it at its end every frame so the
// ring follows her.
void Boss_Vessane1::KeepRing(int32_t colour) { KeepBarrier(barrier, *this, colour, 54, x, y); }

// ---- spell 2, difficulties 0-2 ---------------------------------------------------------------

void Boss_Vessane1::Pattern3() {
    const Spell2Row& t = kSpell2[GetDifficultyIndex()];
    // Rings use phaseFrame directly; lasers and bursts use its position g in a 360-frame cycle.
    const int32_t f = phaseFrame;
    const int32_t g = f % 360;
    // For row 2 (two lasers, spread 0.25) j = 0 and 1 give -0.125 and +0.125, each then shifted by
    // ±0.6 for the side.
    auto laserAngle = [&](int32_t side, int32_t j) {
        const float spread = Mul(j - (t.lasers - 1) / 2.0, t.laserSpread);
        return Add(Add(spread, angleA), Mul(Mul(0.5, t.offset), side));
    };
    // Launch point and aim are stored so the bursts fired laserTime frames later start where the
    // lasers began, even after she has moved.
    if (g == 1) {
        anchorX = x;
        anchorY = y;
        angleA = AngleToShip(x, y);
        for (int32_t side = -1; side <= 1; side += 2) {
            for (int32_t j = 0; j < t.lasers; ++j) {
                const float a = laserAngle(side, j);
                LaserHead gen;
                // Each laser starts 40 units out from her along its heading.
                gen.x = RayX(anchorX, a, 40);
                gen.y = RayY(anchorY, a, 40);
                gen.heading = a;
                gen.speed = vmath::F(t.laserSpeed);
                gen.kind = 17;
                gen.nodeMode = 5;
                gen.duration = t.laserTime;
                gen.cooldown = 80;
                gen.polarityB = 1;
                SpawnGenerator(gen);
            }
        }
    }
    if (g == t.laserTime) {
        // Two bursts a side, whatever the number of lasers.
        for (int32_t side = -1; side <= 1; side += 2) {
            // Always two per side: with one laser per side the spread term is zero, so both bursts
            // land on the same angle.
            for (int32_t j = 0; j < 2; ++j) {
                const float a = laserAngle(side, j);
                const float bx = RayX(anchorX, a, 40);
                const float by = RayY(anchorY, a, 40);
                const float speed = vmath::F(t.laserSpeed);
                // The placement ignores the bullet number, so all three straight bullets start at
                // one point and travel along the laser's heading at its speed.
                Burst([&](int32_t, BulletGraphic graphic, int32_t valueClass) {
                          return EShotAlong(bx, by, a, speed, graphic, MoveType::kStraight, valueClass);
                      },
                      t.emitters, PairB(G::kOrb), PairB(G::kStar), 0, PairB(G::kHidden), t.emitSpeed, t.emitSpread,
                      t.emitEvery, PairB(G::kOrb));
            }
        }
    }
    if (f % t.ringPeriod == 1) {
        // The fan's turn direction flips with each ring, since patternCounter is incremented after
        // every ring.
        const double sigma = patternCounter % 2 != 0 ? -1 : 1;
        const float turn = Mul(sigma, t.ringGap);
        for (int32_t r = 0; r < t.ringRays; ++r) {
            for (int32_t q = 0; q < t.ringRows; ++q) {
                for (int32_t w = 0; w <= 1; ++w) {
                    const float aim = AngleToShip(x, y);
                    // With four rows, q = 0 gives offsets -2 and -1, q = 3 gives 1 and 2, so
                    // neighbouring rows share angles and differ only in speed.
                    const double offset = (w - 0.5) + (q - (t.ringRows - 1) / 2.0);
                    const float ray = Add(Div(Mul(vmath::kTwoPi, r), t.ringRays), aim);
                    const float a = Add(ray, Mul(turn, offset));
                    // Row 0, q = 0, w = 0 gives 3.0 - 0.05 = 2.95; q = 3, w = 1 gives 3.0 + 1.5 +
                    // 0.05 = 4.55.
                    const float speed = Add(Add(t.ringSpeed, Mul(t.ringStep, q)), Mul(0.1, w - 0.5));
                    // A star only on the fastest bullet of each even-numbered ray.
                    const bool star = q == t.ringRows - 1 && w == 1 && r % 2 == 0;
                    SpawnEShot(EShotAlong(RayX(x, a, 25), RayY(y, a, 25), a, speed, PairA(star ? G::kStar : G::kDagger),
                                          MoveType::kStraight, 5));
                }
            }
        }
        ++patternCounter;
    }
    KeepRing(BarrierColour::Blue);
}

// ---- spell 2, difficulties 3-5 ---------------------------------------------------------------

void Boss_Vessane1::Pattern3Hard() {
    const int32_t d = GetDifficultyIndex();
    // e must be 0 to 2, so this pattern needs difficulty 3 or above.
    const int32_t e = d - 3;
    const Spell2HardRow& t = kSpell2Hard[e];
    const int32_t g = phaseFrame % t.period;
    auto laserX = [&](int32_t side, int32_t j) {
        // Difficulty 5, side -1: x = 110, 60, 10; side +1: 310, 360, 410.
        return Add(210.0, Mul(side, Add(t.laserBase, Mul(t.laserGap, j))));
    };
    if (g == 1) {
        for (int32_t side = -1; side <= 1; side += 2) {
            for (int32_t j = 0; j < t.lasers; ++j) {
                LaserHead gen;
                gen.x = laserX(side, j);
                // Lasers start at the top with heading 0.
                gen.y = 20;
                gen.heading = 0;
                gen.speed = vmath::F(t.laserSpeed);
                gen.kind = 16;
                gen.nodeMode = 5;
                // Fixed duration of 180 matches the burst frame g == 180 below.
                gen.duration = 180;
                gen.cooldown = 80;
                gen.polarityA = 1;
                SpawnGenerator(gen);
            }
        }
    }
    if (g == 180) {
        // The burst's three straight bullets are stacked at these heights above each laser's x and
        // fall at the laser's speed.
        static constexpr float kBurstY[3] = {8, 14, 20};
        for (int32_t side = -1; side <= 1; side += 2) {
            for (int32_t j = 0; j < t.lasers; ++j) {
                const float bx = laserX(side, j);
                const float speed = vmath::F(t.laserSpeed);
                Burst([&](int32_t n, BulletGraphic graphic,
                          int32_t valueClass) { return Falling(bx, kBurstY[n], speed, graphic, valueClass); },
                      t.emitters, PairA(G::kOrb), PairA(G::kStar), 12, PairA(G::kHidden), t.emitSpeed, t.emitSpread,
                      2, PairA(G::kOrb));
            }
        }
    }
    // Rings that open round her, pause, and leave sideways, turning opposite ways.
    for (int32_t n = 0; n < t.waves; ++n) {
        // Row 0 starts its two waves at g = 170 and 200.
        if (g != 170 + t.waveStep * n) continue;
        // Row 0: π/2 - 0.15 for the first wave and π/2 + 0.15 for the second.
        const float lean = Add(Mul(n - (t.waves - 1) / 2.0, t.waveTurn), vmath::kHalfPi);
        for (int32_t side = -1; side <= 1; side += 2) {
            for (int32_t k = 0; k < t.ringCount; ++k) {
                EShotParam p{.x = x, .y = y, .graphic = PairB(G::kRice), .valueClass = 2};
                // The 0.02 nudge keeps the two sides' bullets from sharing angles.
                const float angle = Add(Div(Mul(vmath::kTwoPi, k), t.ringCount), Mul(0.02, side));
                const float turn = Mul(side, lean);
                p.SetMove(MoveBurstTurnThenGo(angle, turn, vmath::F(t.ringSpeed), vmath::TruncToInt(t.ringRadius), 60));
                SpawnEShot(p);
            }
        }
    }
    // Aimed fans, faster each time; the last carries two stars.
    const int32_t n = d == 5 ? 7 : 5;
    const int32_t m = d == 5 ? 2 : 1;
    // 0.4 on difficulty 3, shrinking by 0.05 per level.
    const float step = Sub(0.4, Mul(0.05, e));
    // 2d + 6 fans, three frames apart from g = 20: difficulty 3 fires twelve, the last at g = 53.
    for (int32_t w = 0; w <= 2 * d + 5; ++w) {
        if (g != 20 + 3 * w) continue;
        const float aim = AngleToShip(x, y);
        const float speed = Add(1.0, Mul(0.5, w));
        for (int32_t k = 0; k < n; ++k) {
            const double off = k - (n - 1) / 2.0;
            const bool star = w == 2 * d + 5 && (off == 1 || off == -1);
            // Angles run from aim - m*step to aim + (n - 1 - m)*step, e.g. aim - 0.4 to aim + 1.2
            // on difficulty 3.
            const float a = Add(aim, Mul(k - m, step));
            SpawnEShot(EShotAlong(x, y, a, speed, PairB(star ? G::kStar : G::kDagger), MoveType::kStraight, 1));
        }
    }
    KeepRing(BarrierColour::Red);
}

// ---- spell 3 ---------------------------------------------------------------------------------

void Boss_Vessane1::Pattern4() {
    // Both families run from the first frame; the boss's own rings join only after attack frame
    // 360.
    Spell3Family(0);
    Spell3Family(1);
    if (attackFrame > 360) Spell3BossRings();
}

void Boss_Vessane1::Spell3Family(int32_t family) {
    const int32_t d = GetDifficultyIndex();
    const Spell3Row& row = kSpell3[d];
    const RimFamily& fam = row.family[family];
    const int32_t f = phaseFrame;
    // t is the frame count since the row's start; zero or below means the prefill branch.
    const int32_t t = f - row.start;
    // Family 1 turns one way, family 2 the other.
    const double turnSign = family == 0 ? 1 : -1;
    // Difficulties 2 and above use value class 10 for the needles, lower ones 8.
    const int32_t valueClass = d > 1 ? 10 : 8;
    // Where a rim bullet at angle a and radius r starts.
    auto startX = [&](float a, float r) {
        // Points lie on a circle of radius r round (210, 360), sin for x and cos for y, plus the
        // swirl offset.
        return Add(Add(210.0, Mul(r, vmath::Sin(a))), Mul(fam.swirl, vmath::Sin(Add(a, 0.8))));
    };
    auto startY = [&](float a, float r) {
        return Add(Add(360.0, Mul(r, vmath::Cos(a))), Mul(fam.swirl, vmath::Cos(Add(a, 0.8))));
    };
    // It waits almost still, then speeds up toward the centre; only some bombs touch it.
    auto rim = [&](float a, float r, BulletGraphic graphic, int32_t value, int32_t wait, bool ownLayers) {
        EShotParam p{.x = startX(a, r), .y = startY(a, r), .graphic = graphic, .valueClass = value};
        // The heading a + π points from the start point back toward (210, 360), ignoring the
        // swirl.
        p.SetMove(MoveCruiseThenAccelerate(0.00001f, Add(a, vmath::kPi), Div(fam.speed, 75.0), wait, 75));
        // SpawnEShot may return null; the flag is only set on a spawned bullet.
        EShot* b = ownLayers ? SpawnEShot(p) : SpawnEShot(p, 0, kRimLayers);
        if (b) b->flags |= AttackFlag::BombKinds6And10;
    };
    if (t > 0) {
        if (f % fam.period != 0) return;
        // Every 30th volley uses the spinning graphic with value class 0 and keeps its own layers.
        const bool flagged = f % (30 * fam.period) == 0;
        // Row 0, family 0, t = 100: -0.1 + 0.002*100 = 0.1.
        const float base = Add(fam.start, Mul(turnSign, Mul(fam.turn, t)));
        for (int32_t k = 0; k < fam.rays; ++k) {
            const float a = Add(Div(Mul(vmath::kTwoPi, k), fam.rays), base);
            if (flagged) rim(a, 380, PairMember(G::kSpin, family == 0), 0, 10, true);
            else rim(a, 380, PairMember(G::kNeedleGlow, family == 0), valueClass, 10, false);
        }
        return;
    }
    // Before the start: the rings that would already be on their way, one a frame,
    // with a clear space round the ship.
    const int32_t k0 = vmath::TruncToInt(Div(380.0, fam.speed)) / fam.period;
    if (f <= row.start - k0) return;
    const int32_t w = row.start - f;
    // Radius such a ring would have reached at full speed: row 0, w = 84 gives 380 - 84*9*0.5 = 2.
    const float r = Sub(380.0, Mul(w * fam.period, fam.speed));
    // The base angle that volley would have had, turned back w periods.
    const float base = Sub(fam.start, Mul(turnSign, Mul(Mul(fam.turn, fam.period), w)));
    // 80 units on difficulty 0 down to 30 on difficulty 5; prefill bullets inside it are not
    // spawned.
    const float clear = static_cast<float>((8 - d) * 10);
    for (int32_t k = 0; k < fam.rays; ++k) {
        const float a = Add(Div(Mul(vmath::kTwoPi, k), fam.rays), base);
        if (DistanceToShip(startX(a, r), startY(a, r)) > clear)
            rim(a, r, PairMember(G::kNeedleGlow, family == 0), valueClass, 10 + w, false);
    }
}

void Boss_Vessane1::Spell3BossRings() {
    const int32_t d = GetDifficultyIndex();
    const int32_t a = attackFrame;
    if (d == 0 || d == 1) {
        struct Ring {
            int32_t period, count;
            double speed;
        };
        static constexpr Ring kRings[2][2] = {{{475, 60, 0.6}, {397, 60, 0.9}}, {{240, 90, 1.2}, {173, 90, 1.6}}};
        for (int32_t i = 0; i <= 1; ++i) {
            const Ring& ring = kRings[d][i];
            // Ring 0 fires at attack frame 1 of its period, ring 1 at frame 51.
            if (a % ring.period != 1 + 50 * i) continue;
            // Ring 0 is shifted by -50*RandomUnit() in x, ring 1 by +50*RandomUnit(); y shifts by
            // a value from GetRandomUpTo(100) minus 50.
            const float dx = Mul(Mul(RandomUnit(), 50.0), i == 0 ? -1 : 1);
            const float dy = static_cast<float>(GetRandomUpTo(100) - 50);
            const float bx = Add(x, dx);
            const float by = Add(y, dy);
            // Sixty bullets give every = 12, so five stars per ring.
            const int32_t every = ring.count / 5;
            for (int32_t k = 0; k < ring.count; ++k) {
                const float angle = Div(Mul(vmath::kTwoPi, k), ring.count);
                const BulletGraphic graphic = (k % every == 0 ? G::kStar : G::kRice) + i;
                SpawnEShot(EShotAlong(bx, by, angle, vmath::F(ring.speed), graphic, MoveType::kStraight, 1));
            }
        }
    } else if (d == 3 || d == 5) {
        struct Wave {
            int32_t period, rows, count;
            double speed, turn;
        };
        static constexpr Wave kWaves[2][2] = {{{81, 11, 5, 1.8, 0.4}, {30, 6, 7, 2.5, 0.25}},
                                              {{53, 13, 6, 2.4, 0.35}, {25, 7, 10, 3.1, 0.3}}};
        for (int32_t s = 0; s <= 1; ++s) {
            const Wave& wave = kWaves[d == 5][s];
            // Wave 0 fires at frame 1 of its period, wave 1 at frame 13.
            if (a % wave.period != 12 * s + 1) continue;
            // The bases live in angleA and angleB, so each wave continues from where the last left
            // off.
            const float base = s == 0 ? angleA : angleB;
            for (int32_t q = 0; q < wave.rows; ++q) {
                const double off = q - (wave.rows - 1) / 2.0;
                // Rows fan 0.03 apart; with an odd row count the middle one has offset 0 and gets
                // stars in wave 0.
                const float a0 = Add(Mul(off, 0.03), base);
                BulletGraphic graphic = PairB(G::kRice);
                if (s == 0) graphic = PairA((off < 0 ? -off : off) < 0.1 ? G::kStar : G::kRice);
                for (int32_t k = 0; k < wave.count; ++k) {
                    const float angle = Add(Div(Mul(vmath::kTwoPi, k), wave.count), a0);
                    SpawnEShot(EShotAlong(x, y, angle, vmath::F(wave.speed), graphic, MoveType::kStraight, 1));
                }
            }
            // The two waves turn in opposite directions after each firing.
            if (s == 0) angleA = Add(angleA, wave.turn);
            else angleB = Sub(angleB, wave.turn);
        }
    } else if (moveMode == 2 && moveFrame % 6 == 1) {
        // Bouncing rings while she waits at a waypoint; the first of a wait has stars.
        const bool four = d == 4;
        // Difficulty 4 fires eight bullets faster and tilted more; difficulty 2 fires four.
        const int32_t n = four ? 8 : 4;
        const double tilt = four ? 0.08 : 0.05;
        const double speed = four ? 3.2 : 2.5;
        for (int32_t k = 0; k < n; ++k) {
            // Bullets sit between the even divisions of the circle: four bullets at π/4, 3π/4, …
            // plus 0.05.
            const float angle = Add(Div(Mul(k + 0.5, vmath::kTwoPi), n), tilt);
            const bool even = k % 2 == 0;
            BulletGraphic graphic = PairMember(G::kRice, even);
            // On difficulty 4 the star pair members are swapped relative to the rice ones.
            if (moveFrame == 1) graphic = PairMember(G::kStar, even != four);
            EShotParam p = EShotAlong(x, y, angle, speed, graphic, MoveType::kBounce, 4);
            p.SetMove(MoveBounce(20));
            SpawnEShot(p);
        }
    }
}
