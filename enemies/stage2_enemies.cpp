/*
 * Implements the second stage's small enemies and two spawners, with each pattern's numbers read
 * from a six-row table indexed by Level(). Each Update moves the unit, either by fixed per-frame
 * rules or by a state plus counter, and then calls its Fire. Most periodic volleys go through Due,
 * which adds a random firePhase to age so that units spawned together don't fire in step. Ghost2
 * drops Spirit2 units across the field, and the two generators spawn Elf2 and Kedama2 at fixed
 * intervals. Crow2 tags its bullets with a group from NextGroup, and its death bomb uses that same
 * group.
 */
#include "enemies/stage2_enemies.h"

#include "enemies/enemy_parts.h"
#include "framework/helpers.h"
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

// The small fluff balls and fairies fire only inside this box, lower on higher
// difficulties (and, each by its own rule, not while the ship is close).
bool InFiringBox(const Enemy& e) {
    // The bottom edge drops with difficulty: 340 at Level 1 and 500 at Level 5.
    const int32_t bottom = 300 + 40 * Level();
    return e.x >= 20 && e.x <= 400 && e.y >= 20 && e.y <= bottom;
}

// ---- rows, one a difficulty ----

struct DragonFly2Row {
    int32_t pairs;       // pairs after the first bullet
    double spread;       // angle between neighbouring pairs
    double speed;        // of the first bullet
    double speedStep;    // speed change from pair to pair
};
// For example, Level 2 fires the first bullet at 3.5 and then 8 pairs that slow by 0.1 each, down
// to 2.7. Levels 4 and 5 have a positive step, so their outer pairs are faster than the first
// bullet.
constexpr DragonFly2Row kDragonFly2[6] = {
    {3, 0.085, 3.3, -0.2}, {5, 0.07, 3.4, -0.15}, {8, 0.05, 3.5, -0.1},
    {11, 0.04, 3.7, -0.05}, {10, 0.032, 3.0, 0.2}, {10, 0.04, 3.2, 0.3},
};

// A volley every `interval` frames: a fan of `count` at `spacing`.
struct FanRow {
    int32_t interval;
    int32_t count;
    double spacing;
    double speed;
};
// Decelerating fans: they start at three times the speed and lose a quarter of it a
// frame for eight frames.
constexpr FanRow kKedama2[6] = {
    {300, 3, 0.03, 1.8}, {300, 3, 0.04, 1.8}, {200, 5, 0.03, 2}, {120, 5, 0.04, 2.15}, {90, 7, 0.03, 2.3},
    {90, 7, 0.04, 2.5},
};
// The first stage's fluff-ball aim, silent.
constexpr FanRow kKedama3[6] = {
    {1000, 0, 0, 0}, {1000, 0, 0, 0}, {200, 1, 0, 2.4}, {120, 1, 0, 3}, {90, 2, 0.03, 3.6}, {90, 3, 0.03, 4},
};

struct Crow2Row {
    int32_t spray;      // frames of each 120 that spray
    int32_t interval;
    int32_t count;      // fan straight down
    double spacing;
    double speed;
};
// For example, Level 2 (spray 60, interval 8) fires at p = 1, 9, …, 57, which is 8 fans in each
// 120-frame cycle.
constexpr Crow2Row kCrow2[6] = {
    {40, 10, 3, 2, 3.2}, {50, 10, 3, 2, 3.3}, {60, 8, 3, 2, 3.5},
    {70, 8, 5, 1, 3.6},  {80, 6, 5, 1, 3.9},  {90, 6, 7, 0.7, 4.0},
};

struct Ghost2Row {
    int32_t interval;     // between rings
    int32_t ringSize;
    double ringSpeed;     // movement 37's speed parameter
    int32_t spirits;
    int32_t spiritGap;    // frames between dropped spirits
    double spread;        // half-width of the spirits' line
    double spiritDrop;    // vertical jitter
};
// For example, Level 2 drops 6 spirits, one each time spawnTimer reaches 1, 14, 27, 40, 53 and 66.
constexpr Ghost2Row kGhost2[6] = {
    {180, 12, 2.4, 3, 20, 120, 30}, {150, 16, 3.2, 4, 16, 150, 35}, {135, 18, 4.0, 6, 13, 175, 40},
    {115, 20, 4.8, 8, 10, 180, 45}, {100, 24, 5.0, 12, 7, 180, 50}, {90, 28, 5.2, 16, 4, 180, 55},
};

struct Spirit2Row {
    int32_t wait;       // frames after it becomes shootable
    int32_t count;      // fan around the aim
    double spacing;
    int32_t rows;       // along each direction
    double rowStep;     // speed added a row
};
constexpr Spirit2Row kSpirit2[6] = {
    {80, 1, 0, 4, 1}, {60, 1, 0, 5, 0.9}, {55, 1, 0, 6, 0.8}, {50, 3, 1.2, 6, 0.8}, {45, 3, 1.1, 9, 0.6},
    {42, 5, 1, 8, 0.7},
};

struct Elf2Row {
    int32_t interval;   // 1 never fires
    double speed;       // end speed of the accelerating shot
};
// An interval of 1 never fires because any value mod 1 is 0, and Due needs the remainder to be 1.
constexpr Elf2Row kElf2[6] = {{1, 0}, {70, 2.2}, {45, 2.4}, {30, 3}, {22, 3.6}, {14, 4}};

// A fan of decelerating bullets from the enemy: start speed 3v, losing v/4 a frame
// for 8 frames.
void DeceleratingFan(const Enemy& e, const FanRow& row, BulletGraphic graphic) {
    // The aim is taken once, so every bullet in the fan is spread around the same angle toward the
    // ship.
    const float a = AngleToShip(e.x, e.y);
    for (int32_t j = 0; j < row.count; ++j) {
        EShotParam p{.x = e.x, .y = e.y, .graphic = graphic, .valueClass = 4};
        // After 8 frames the speed is 3v − 8·v/4 = v. For a row speed of 2, the bullet starts at 6
        // and settles at 2.
        p.SetMove(MoveRampSpeed(FanAngle(a, j, row.count, row.spacing), Mul(3, row.speed), Mul(0.25, row.speed), 8));
        SpawnEShot(p);
    }
}

// Whether a periodic volley is due: (phase + age) mod interval = 1 (an interval
// of 0 or less never fires).
bool Due(int32_t phase, int32_t age, int32_t interval) { return interval > 0 && (phase + age) % interval == 1; }

}  // namespace

// ---- DragonFly2 ------------------------------------------------------------------------

DragonFly2::DragonFly2(float px, float ty, bool left) : targetY(ty), exitLeft(left ? 1 : 0) {
    // The unit spawns 60 above the top edge and falls at 6 until it passes targetY.
    Init(*this, Stage2Kind::DragonFly2, 650 + 60 * Level(), 4, 0, px, -60);
    vy = 6;
}

void DragonFly2::Update() {
    switch (state) {
    case 0:
        if (y > targetY) {
            vx = 0;
            vy = 0;
            state = 1;
        }
        break;
    case 1:
        ++counter;
        // Fire gets t = counter − 15, so it is called every frame from counter 15 on. The first
        // bullet goes out at t = 0, one pair follows on each later frame, and once t passes
        // row.pairs the calls return early.
        if (counter > 14) Fire(counter - 15);
        if (counter > 180) {
            state = 2;
            vx = exitLeft ? -3.5f : 3.5f;
            vy = 3;
        }
        break;
    default: break;
    }
}

void DragonFly2::Fire(int32_t t) {
    const DragonFly2Row& row = kDragonFly2[Level()];
    // The aim is stored before the pairs check, so every pair uses the ship's position from the
    // frame of the first bullet.
    if (t == 0) aim = AngleToShip(x, y);
    if (t > row.pairs) return;
    if (t == 0) {
        FireEShot(*this, static_cast<float>(row.speed), aim, G::kSpin + 3, 1, 0, 0, 0);
        return;
    }
    // At Level 0 and t = 3, the speed is 3.3 − 0.6 = 2.7 and the pair sits at aim ± 0.255.
    const float speed = Add(row.speed, Mul(t, row.speedStep));
    const float off = Mul(t, row.spread);
    const float dx = exitLeft ? -1.0f : 1.0f;
    // The two calls pass opposite booleans to PairMember, and exitLeft swaps which member goes to
    // which side.
    FireEShot(*this, speed, Sub(aim, off), PairMember(G::kRice, !exitLeft), 6, dx, 0, 0);
    FireEShot(*this, speed, Add(aim, off), PairMember(G::kRice, exitLeft), 6, dx, 0, 0);
}

void DragonFly2::DrawInLayer(int32_t) const {
    const int32_t f = 3 + Frame(age, 3, 3);
    const bool mirrored = exitLeft != 0;
    DrawCentred(*this, ImageTable.At(Cell::DragonflyGlow, f), kBlendAdd, 160, mirrored);
    // The additive glow is drawn before the body, so the body covers it.
    DrawCentred(*this, ImageTable.At(Cell::DragonflyBody, f), kBlendAlpha, 255, mirrored);
    EndDraw();
}

// ---- Kedama2 ---------------------------------------------------------------------------

Kedama2::Kedama2(float px, float py, uint8_t v, uint8_t flag) : variant(v) {
    // Only variants 0 and 1 get a starting fall speed. The random firePhase spreads the volleys of
    // a group.
    Init(*this, Stage2Kind::Kedama2, 150, 5, FlagBit(flag), px, py);
    if (v == 0 || v == 1) vy = 2.8f;
    firePhase = GetRandomUpTo(120);
}

void Kedama2::Update() {
    if (variant == 0 || variant == 1) {
        // Below y = 200 the fall slows by 0.05 a frame, so from 2.8 it drops under 1.5 after 27
        // frames. At that point vx is set once, to 1.5 or about −1.5, and because vx is then no
        // longer near zero, the check fails on every later frame.
        if (y > 200) vy = Sub(vy, 0.05);
        if (vy < 1.5 && (vx < 0 ? -vx : vx) < 0.01) vx = variant == 0 ? 1.5f : Sub(vx, 1.5);
    }
    if (InFiringBox(*this) && !(DistanceToShip(x, y) < 48)) Fire();
}

void Kedama2::Fire() {
    const FanRow& row = kKedama2[Level()];
    // With phase 37 and interval 90, the volley fires when age ≡ 54 (mod 90).
    if (!Due(firePhase, age, row.interval)) return;
    DeceleratingFan(*this, row, PairByFlag(*this, G::kMedium));
}

void Kedama2::DrawInLayer(int32_t) const { DrawSmallKedama(*this); }

// ---- Kedama3 ---------------------------------------------------------------------------

Kedama3::Kedama3(float px, float py, uint8_t v, uint8_t flag) : variant(v) {
    Init(*this, Stage2Kind::Kedama3, 140, 5, FlagBit(flag), px, py);
    if (v == 0 || v == 1) vy = 2;
    firePhase = GetRandomUpTo(120);
}

void Kedama3::Update() {
    KedamaDrift(*this, variant);
    if (InFiringBox(*this) && !(DistanceToShip(x, y) < 48)) Fire();
}

void Kedama3::Fire() {
    const FanRow& row = kKedama3[Level()];
    if (!Due(firePhase, age, row.interval)) return;
    const float a = AngleToShip(x, y);
    // These bullets keep a constant speed, unlike Kedama2's decelerating fan.
    for (int32_t j = 0; j < row.count; ++j)
        FireEShot(*this, static_cast<float>(row.speed), FanAngle(a, j, row.count, row.spacing),
                  PairByFlag(*this, G::kMedium), 0, 0, 0, 0);
}

void Kedama3::DrawInLayer(int32_t) const { DrawSmallKedama(*this); }

// ---- Crow2 -----------------------------------------------------------------------------

Crow2::Crow2(float px, float ty, uint8_t flag) : targetY(ty) {
    // The crow spawns above the screen, and while it arrives, shots do half damage.
    Init(*this, Stage2Kind::Crow2, 480 + 48 * Level(), 4, FlagBit(flag), px, -60);
    vy = 3.2f;
    damageFactor = 0.5f;
    group = NextGroup();
}

void Crow2::Update() {
    switch (state) {
    case 0:
        damageFactor = 0.5f;
        // The crow brakes toward 48 above targetY and starts firing once BrakeToHold reports that
        // it is holding.
        if (BrakeToHold(*this, Sub(targetY, 48), 0.10666667)) state = 1;
        break;
    case 1:
        ++counter;
        damageFactor = 1.0f;
        Fire(counter);
        // After 240 frames it leaves sideways at 1.5. In state 2, vy drops by 0.1 a frame, so the
        // crow speeds up in the direction of decreasing y.
        if (counter > 240) {
            state = 2;
            vx = 1.5f;
            vy = 0;
        }
        break;
    // damageFactor is not set in this state, so it stays at 1.0 from state 1.
    default: vy = Sub(vy, 0.1); break;
    }
    // The ring appears once the crow has stopped or has passed 48 above targetY.
    KeepFlagRing(ring, *this, state != 0 || y > Sub(targetY, 48), 48, 48);
}

void Crow2::Fire(int32_t c) {
    const Crow2Row& row = kCrow2[Level()];
    // The counter runs from 1 to 240, which gives two 120-frame spray cycles.
    const int32_t p = c % 120;
    if (p >= row.spray || p % row.interval != 1) return;
    for (int32_t j = 0; j < row.count; ++j)
        FireEShot(*this, static_cast<float>(row.speed), FanAngle(0, j, row.count, row.spacing),
                  PairByFlag(*this, G::kRice), 9, 0, 0, static_cast<uint8_t>(group));
}

void Crow2::OnDeath() {
    // The group bomb carries the same group that Fire put on the crow's bullets.
    SpawnBomb(MyBombKind::Group, x, y, group, nullptr);
    SpawnBomb(MyBombKind::Collect, 0, 0, 30, nullptr);
}

void Crow2::DrawInLayer(int32_t) const {
    const int32_t f = Frame(age, 6, 3);
    const bool mirrored = vx < 0;
    Kit& k = kit();
    if (Variant(*this)) k.SetTintColor(255, 150, 150);
    else k.SetTintColor(150, 170, 255);
    DrawCentred(*this, ImageTable.At(Cell::CrowGlow, 3 + f), kBlendAdd, 160, mirrored);
    // The tint is reset to white so that only the glow is coloured and the body is drawn untinted.
    k.SetTintColor(255, 255, 255);
    DrawCentred(*this, ImageTable.At(Cell::CrowBody, (Variant(*this) ? 6 : 3) + f), kBlendAlpha, 255, mirrored);
    EndDraw();
}

// ---- Ghost2 ----------------------------------------------------------------------------

Ghost2::Ghost2(float px, float py, bool t, uint8_t flag) : turn(t ? 1 : 0) {
    Init(*this, Stage2Kind::Ghost2, 1250 + 120 * Level(), 3, FlagBit(flag), px, py);
    // The angle is ±1.256636 rad, so the start velocity is about (±1.43, 0.46): mostly sideways
    // and slowly falling.
    const double a = turn ? -1.256636 : 1.256636;
    vx = Mul(1.5, vmath::Sin(a));
    vy = Mul(1.5, vmath::Cos(a));
    const float u = RandomSigned();
    // Each ghost gets its own curve: 9 plus 0.7 times a RandomSigned value, passed each frame to
    // RotateVectorByMinutes.
    turnRate = Add(9, Mul(0.7, u));
    firePhase = GetRandomUpTo(120);
    group = NextGroup();
}

void Ghost2::Update() {
    // The ghost curves only for its first 600 frames and then flies straight.
    if (age < 600) RotateVectorByMinutes(vx, vy, turn ? turnRate : -turnRate);
    if (spawnTimer > 0) ++spawnTimer;
    else if (turn ? x < 280 : x > 140) spawnTimer = 1;
    // Spirits and rings are handled only inside a 20-unit margin around the field, and rings need
    // the inner 0–420 × 0–540 box as well.
    if (-20 < x && x < 440 && -20 < y && y < 560) SpawnSpirits();
}

void Ghost2::SpawnSpirits() {
    const int32_t d = Level();
    const Ghost2Row& row = kGhost2[d];
    // Rings: a slow ring of the flag's other colour threaded between a ring of
    // bullets that burst out and settle.
    if (0 < x && x < 420 && 0 < y && y < 540 && Due(firePhase, age, row.interval)) {
        const float b = Mul(vmath::kPi, RandomSigned());
        for (int32_t j = 0; j < row.ringSize; ++j) {
            EShotParam p{.x = x, .y = y, .graphic = d <= 1 ? G::kRice + 3 : G::kLongGrain + 3, .valueClass = 1};
            p.SetMove(MoveBurstPauseThenAccelerate(RingAngle(b, j, row.ringSize), 10, static_cast<float>(row.ringSpeed),
                                                   10, 100));
            p.group = static_cast<uint8_t>(group);
            SpawnEShot(p);
            const BulletGraphic other = ByFlag(*this, PairB(G::kRice), PairA(G::kRice));
            // The offset j + 0.5 puts each slow bullet halfway between two neighbours of the first
            // ring.
            FireEShot(*this, 1.2f, RingAngle(b, j + 0.5, row.ringSize), other, 1, 0, 0, 0);
        }
    }
    // Spirits: a line across the field, dropped one by one from the side it came in.
    const float half = Div(row.spirits - 1, 2);
    const float halfSize = half < 0 ? -half : half;
    const int32_t dir = turn ? -1 : 1;
    for (int32_t k = 0; k < row.spirits; ++k) {
        // Each spirit is dropped on exactly one value of spawnTimer.
        if (spawnTimer != row.spiritGap * k + 1) continue;
        // If no enemy slot is free, that spirit is skipped for good, because spawnTimer has
        // already moved past its value.
        if (!EnemySlotFree()) continue;
        const float u = RandomSigned();
        const float off = Sub(k, half);
        const float reach = Div(Mul(off, row.spread), halfSize);
        const float sx = Add(210, Mul(dir, reach));
        const float sy = Add(y, Mul(row.spiritDrop, u));
        SpawnEnemy<Spirit2>(sx, sy, FlagByte(*this));
    }
}

void Ghost2::OnDeath() { SpawnBomb(MyBombKind::Both, x, y, 120, nullptr); }

void Ghost2::DrawInLayer(int32_t) const { DrawGhost(*this); }

// ---- Spirit2 ---------------------------------------------------------------------------

Spirit2::Spirit2(float px, float py, uint8_t flag) {
    // The spirit starts with shots passing through and armoured, and both are cleared at age 60.
    Init(*this, Stage2Kind::Spirit2, 120, 8,
         static_cast<uint8_t>(UnitFlag::ShotsPass | UnitFlag::Armoured | FlagBit(flag)), px, py);
}

void Spirit2::Update() {
    if (age == 60) flags = static_cast<uint8_t>(flags & ~(UnitFlag::ShotsPass | UnitFlag::Armoured));
    // At Level 0 it fires at age 140 and is then marked with killMark.
    if (age == kSpirit2[Level()].wait + 60) {
        Fire();
        killMark = 1;
    }
}

void Spirit2::Fire() {
    const Spirit2Row& row = kSpirit2[Level()];
    const float a = AngleToShip(x, y);
    for (int32_t j = 0; j < row.count; ++j) {
        const float angle = FanAngle(a, j, row.count, row.spacing);
        for (int32_t r = 0; r < row.rows; ++r)
            FireEShot(*this, Add(1.2, Mul(r, row.rowStep)), angle, PairByFlag(*this, G::kRice), 9, 0, 0, 0);
    }
}

void Spirit2::DrawInLayer(int32_t) const { DrawSpirit(*this); }

// ---- Elf2 ------------------------------------------------------------------------------

Elf2::Elf2(float px, float py, uint8_t v, uint8_t flag) : variant(v) {
    Init(*this, Stage2Kind::Elf2, 90, 5, FlagBit(flag), px, py);
    // 1, 2: slow arcs down and out to the right or left; 3, 4: fast steep dives.
    const double slant = v <= 2 ? vmath::kQuarterPi : 0.942477;
    const double speed = v <= 2 ? 6 : 12;
    // Variant 0, or any variant above 4, keeps whatever velocity Init set.
    if (v >= 1 && v <= 4) {
        const float sx = Mul(speed, vmath::Sin(slant));
        vx = v % 2 == 1 ? sx : -sx;
        vy = Mul(speed, vmath::Cos(slant));
    }
    firePhase = GetRandomUpTo(120);
}

void Elf2::Update() {
    if (variant == 1 || variant == 2) {
        if (age < 15) {
            vx = Mul(vx, 0.95);
            vy = Mul(vy, 0.95);
        }
        // The turn rate falls from 0.004 by 0.00002 a frame and stays at 0 from age 200 on.
        const float q0 = Sub(0.004, Mul(0.00002, age));
        const float q = q0 > 0 ? q0 : 0.0f;
        RotateVector(vx, vy, variant == 1 ? -q : q);
    } else if (variant == 3 || variant == 4) {
        if (age < 30) {
            vx = Mul(vx, 0.95);
            vy = Mul(vy, 0.95);
        }
        // From age 91 the fast divers swerve sideways by 0.08 a frame, with variant 3 going left.
        if (age >= 91) vx = Add(vx, variant == 3 ? -0.08 : 0.08);
    }
    // The no-fire distance around the ship shrinks with difficulty, from 48 at Level 0 to 23 at
    // Level 5.
    if (InFiringBox(*this) && DistanceToShip(x, y) > 48 - 5 * Level()) Fire();
}

void Elf2::Fire() {
    const Elf2Row& row = kElf2[Level()];
    if (!Due(firePhase, age, row.interval)) return;
    FireAccelEShot(*this, 3, 0.2f, static_cast<float>(row.speed), 15, AngleToShip(x, y), PairByFlag(*this, G::kMedium),
                   0, 0);
}

// The bomb value is 30 at Level 0 and 20 at Level 5.
void Elf2::OnDeath() { SpawnBomb(MyBombKind::Both, x, y, 2 * (15 - Level()), nullptr); }

void Elf2::DrawInLayer(int32_t) const { DrawElf(*this); }

// ---- Elf2Generator ---------------------------------------------------------------------

Elf2Generator::Elf2Generator(float px, float py, uint8_t type, uint8_t flag) {
    Init(*this, Stage2Kind::Elf2Generator, 120, 5,
         static_cast<uint8_t>(UnitFlag::ShotsPass | UnitFlag::Armoured | UnitFlag::NoDamage), px, py);
    sideFlag = FlagBit(flag);
    // Types 1 and 2 spawn an elf every 20 frames, types 3 and 4 every 25, and the type is passed
    // on as the elf's variant.
    if (type >= 1 && type <= 4) {
        interval = type <= 2 ? 20 : 25;
        elfVariant = type;
        total = 12;
    }
}

void Elf2Generator::Update() {
    if (age % interval != 1) return;
    if (EnemySlotFree()) SpawnEnemy<Elf2>(x, y, elfVariant, sideFlag);
    // spawned counts every attempt, even when no slot was free, and the side flag also alternates
    // on every attempt.
    ++spawned;
    sideFlag = sideFlag ? 0 : 1;
}

// ---- Kedama2Generator ------------------------------------------------------------------

Kedama2Generator::Kedama2Generator(float px, uint8_t bits, uint8_t n, uint8_t flag) : count(n), patternBits(bits) {
    Init(*this, Stage2Kind::Kedama2Generator, 120, 5,
         static_cast<uint8_t>(UnitFlag::ShotsPass | UnitFlag::Armoured | UnitFlag::NoDamage | FlagBit(flag)), px,
         -40);
    // Bit 1 of the pattern selects 30 frames between spawns instead of 20.
    interval = (bits & 0x02) ? 30 : 20;
}

void Kedama2Generator::Update() {
    if (age % interval != 1) return;
    const int32_t s = x >= 210 ? -1 : 1;
    // e is taken from spawned before the increment, so the first spawn uses e = 1.
    const int32_t e = spawned % 2 == 0 ? 1 : -1;
    const bool mirrored = (patternBits & 0x01) != 0;
    const int32_t h = mirrored ? -1 : 1;
    // spawned is increased before the slot check, so a skipped spawn still flips e for the next
    // one.
    ++spawned;
    if (!EnemySlotFree()) return;
    // For an unmirrored generator on the left half, (−1)·1 = −1 gives variant 1. On the right half
    // the result is 1, which gives variant 0.
    const uint8_t variant = (mirrored ? 1 : -1) * s == -1 ? 1 : 0;
    // For example, at x = 100 with no pattern bits, the spawns alternate between x = 120 and x =
    // 80.
    SpawnEnemy<Kedama2>(Add(x, 20 * s * e * h), -40.0f, variant, FlagByte(*this));
}
