/*
 * Runs the boss Vessane through a seventeen-entry phase table. Each override switches on the phase
 * index: InitPhase places her and sets flags, PhaseExtras moves her, UpdatePattern fires attacks 0
 * to 4, and IsPhaseOver ends the phases that no attack drives. Attack records are looked up by
 * attack number, and PhaseOfAttack maps that number back to a phase. Aims are stored in angleA and
 * angleB on a volley's first frame, so every later frame of that volley shares one aim. The
 * waypoint walk keeps its state in waypoints, moveTo and sideToggle, which InitPhase, MoveAttack4
 * and WalkWaypoints all change.
 */
#include "enemies/boss_vessane1.h"

#include <iterator>

#include "enemies/boss_shots.h"
#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/bullets/attack.h"
#include "stage/bullets/laser.h"
#include "stage/effects/messages.h"
#include "stage/field.h"
#include "stage/player/ship.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;
using boss_shots::RayX;
using boss_shots::RayY;
using G = BulletFamily;

namespace {

using PK = int32_t;
constexpr PK kPhases[] = {
    PhaseKinds::Free,         PhaseKinds::Talk,  PhaseKinds::Free,         PhaseKinds::Talk,
    PhaseKinds::AttackIntro,  PhaseKinds::Attack, PhaseKinds::SpellDeclare, PhaseKinds::Spell,
    PhaseKinds::AttackIntro,  PhaseKinds::Attack, PhaseKinds::SpellDeclare, PhaseKinds::Spell,
    PhaseKinds::Pause,        PhaseKinds::SpellDeclare, PhaseKinds::Spell,  PhaseKinds::Free,
    PhaseKinds::Talk,
};

// Her attacks in order are the phases that introduce or declare one: attack n
// starts at the n-th of them.
constexpr int32_t kAttackCount = [] {
    // Counts 5 with this table: AttackIntro at phases 4 and 8, and SpellDeclare at 6, 10 and 13.
    // The static_assert in AttackRecord ties the record table to this count.
    int32_t n = 0;
    for (PK k : kPhases) n += k == PhaseKinds::AttackIntro || k == PhaseKinds::SpellDeclare ? 1 : 0;
    return n;
}();

// Maps attacks 0..4 to phases 4, 6, 8, 10 and 13. The post-increment compares before counting, so
// attack 0 matches the first introducing phase. Any attack number past the last gives -1.
constexpr int32_t PhaseOfAttack(int32_t attack) {
    int32_t n = 0;
    for (int32_t phase = 0; phase < static_cast<int32_t>(std::size(kPhases)); ++phase) {
        const PK k = kPhases[phase];
        if (k != PhaseKinds::AttackIntro && k != PhaseKinds::SpellDeclare) continue;
        if (n++ == attack) return phase;
    }
    return -1;
}

// Can be null. WalkWaypoints checks for this, and with no ship it steps toward the lower waypoint.
const MyShip* StageShip() { return Field().Ship(); }

// Attack 0, by difficulty.
struct Attack0Row {
    // lo..hi are the speed multiples of sideSpeed for the side volleys. p1 and p2 feed the aimed
    // spread that replaces the slow start. fanTurn and fanBase are fractions of pi.
    int32_t start, period, active, interval, lo, hi;
    double sideSpeed, p1, p2;
    int32_t fans, fanStep;
    double fanTurn, fanBase, fanSpeed;
    int32_t laserPeriod, laserCooldown, laserDuration;
};
// Example for difficulty 0: side volleys begin after frame 240 in 360-frame cycles and fire at
// cycle frames 1 and 61 of the 120 active ones. Each volley uses k = 2..3, giving speeds 4.4 and
// 6.6 on both sides, so four bullets.
constexpr Attack0Row kAttack0[6] = {
    {240, 360, 120, 60, 2, 3, 2.2, 1.5, 0, 3, 60, -0.2, 0.65, 1.0, 180, 90, 120},
    {240, 360, 150, 50, 2, 3, 2.2, 1.8, 0, 4, 40, -0.14, 0.66, 1.2, 150, 90, 120},
    {200, 300, 180, 36, 2, 4, 1.8, 2.0, 0.05, 5, 30, -0.12, 0.67, 1.5, 130, 80, 120},
    {180, 270, 180, 30, 2, 4, 1.8, 2.4, 0.1, 6, 25, -0.1, 0.68, 1.5, 105, 70, 100},
    {160, 240, 180, 30, 3, 5, 1.5, 3.0, 0.2, 8, 20, -0.07, 0.69, 2.0, 90, 65, 90},
    {120, 180, 180, 20, 3, 6, 1.3, 3.2, 0.3, 10, 15, -0.05, 0.70, 2.5, 80, 55, 80},
};

// Spell 1, by difficulty.
struct Spell1Row {
    int32_t rows;
    double keep, rowSpeed, rowSlow, rowTurn, narrow;
    int32_t rings, ringCount;
    double ringSpeed, ringSlow, twist;
    int32_t waves, waveStep, flowerRings, flowerCount;
    double petalTurn, flowerSpeed, waveSlow, petalSlow;
    int32_t mark;
};
// keep compares with a bullet's distance from its row's end. With keep 5.5 and at most 7 rows that
// distance peaks at 3, so rows on difficulties 0..2 never take the plain graphic. On difficulty 3
// (keep 1.75, 7 rows), the middle three bullets of the last row take it. A mark of 1 never marks a
// petal, because b % 1 is always 0.
constexpr Spell1Row kSpell1[6] = {
    {5, 5.5, 5.0, 0.1, 0.09, 0.3, 1, 6, 4.0, 0, 0, 2, 5, 10, 10, 1.0, 1.5, 0.2, 0.09, 1},
    {6, 5.5, 5.5, 0.1, 0.09, 0.3, 1, 12, 4.5, 0, 0, 2, 5, 10, 12, 1.1, 1.55, 0.22, 0.08, 1},
    {7, 5.5, 5.75, 0.1, 0.1, 0.4, 1, 30, 4.8, 0, 0, 2, 5, 10, 14, 1.2, 1.6, 0.25, 0.07, 20},
    {7, 1.75, 6.0, 0.12, 0.1, 0.4, 1, 40, 5.0, 0, 0, 3, 4, 10, 16, 1.3, 1.65, 0.14, 0.06, 8},
    {8, 2.25, 6.2, 0.16, 0.1, 0.45, 2, 40, 5.2, 1, 0.03, 3, 4, 8, 18, 1.35, 1.7, 0.15, 0.055, 8},
    {9, 2.75, 6.5, 0.2, 0.115, 0.45, 2, 50, 5.4, 1, 0.05, 3, 4, 8, 20, 1.4, 1.75, 0.16, 0.05, 7},
};

// Attack 2, by difficulty.
struct Attack2Row {
    int32_t period, count;
    double turn, reach, speed, delay;
    int32_t ringPeriod, ringCount;
    double ringSpeed;
};
constexpr Attack2Row kAttack2[6] = {
    {55, 8, 0.006, 0.5, 3.2, 0.2, 32, 4, 2.7},   {45, 11, 0.008, 0.42, 3.6, 0.4, 28, 5, 3.2},
    {35, 14, 0.011, 0.35, 3.8, 0.55, 22, 6, 3.6}, {45, 18, 0.014, 0.28, 4.0, 0.65, 16, 8, 4.0},
    {38, 24, 0.017, 0.29, 4.5, 0.72, 13, 10, 4.25}, {32, 30, 0.02, 0.28, 5.2, 0.79, 10, 11, 4.45},
};

}  // namespace

// ---- the boss ----------------------------------------------------------------------------

Boss_Vessane1::Boss_Vessane1(int32_t practiceSpell) : Boss(practiceSpell, 2) {
    // Outside spell practice she keeps the position the base gives her, and phases 0 and 2 bring
    // her in.
    phaseCount = static_cast<int32_t>(std::size(kPhases));
    attacksLeft = kAttackCount;
    if (g_gameState.mode == GameMode::SpellPractice) {
        x = 210;
        y = -100;
        MoveTo(120, 210, 120);
    }
}

std::span<const int32_t> Boss_Vessane1::PhaseTable() const { return kPhases; }

bool Boss_Vessane1::AttackRecord(int32_t n, int32_t d, BossAttackParams& out) const {
    struct Row {
        int32_t spellId, timeLimit, bonus, damageCap;
    };
    static constexpr Row kRows[5] = {
        {-1, 1800, 100000, 30000}, {1, 2400, 300000, 40000}, {-1, 1200, 150000, 30000},
        {2, 2700, 500000, 50000},  {3, 4500, 1000000, 100000},
    };
    static_assert(std::size(kRows) == kAttackCount, "a record for every attack of the phase table");
    if (n < 0 || n >= kAttackCount) return false;
    BossAttackParams a;
    a.spellId = kRows[n].spellId;
    a.timeLimit = kRows[n].timeLimit;
    a.bonus = kRows[n].bonus;
    a.damageCap = kRows[n].damageCap;
    a.immune = 0;
    a.dropClass = 3;
    a.volleyFactor = 1.0f;
    // Only the last attack on the hardest difficulty gets the larger gauge.
    a.gaugeFactor = n == 4 && d == 5 ? 1.2f : 1.0f;
    // Three of them grow with the difficulty.
    switch (n) {
    // Example: difficulty 0 gives trunc(4000 * 1.165) = 4660, and difficulty 5 gives trunc(6500 *
    // 1.165) = 7572. Attack 4 goes from 15564 up to trunc(16200 * 1.297) = 21011.
    case 0: a.maxHp = vmath::TruncToInt(Mul((d + 8) * 500, 1.165)); break;
    case 1: a.maxHp = 7787; break;
    case 2: a.maxHp = 4924; break;
    case 3: a.maxHp = vmath::TruncToInt(Mul((d + 15) * 500, 1.264)); break;
    default: a.maxHp = vmath::TruncToInt(Mul(840 * d + 12000, 1.297)); break;
    }
    out = a;
    return true;
}

// Out-of-range numbers do nothing. Otherwise the attack's phase comes from PhaseOfAttack, so
// attack 3 lands on phase 10.
void Boss_Vessane1::JumpToAttack(int32_t n) {
    if (n < 0 || n >= kAttackCount) return;
    JumpToPhase(n, PhaseOfAttack(n), n == 1);
}

// Practice spells 1, 2 and 3 open attacks 1, 3 and 4, which are the records carrying those spell
// ids. Any other number jumps nowhere.
void Boss_Vessane1::StartPractice(int32_t spell) {
    if (spell == 1) JumpToAttack(1);
    else if (spell == 2) JumpToAttack(3);
    else if (spell == 3) JumpToAttack(4);
}

void Boss_Vessane1::InitPhase() {
    switch (phase) {
    case 2: MoveTo(120, 210, 120); break;
    case 4:
    case 8: MoveTo(90, 210, 120); break;
    case 6:
    case 10:
        SpawnInformation(CaptionKind::SpellPicture, 2);
        MoveTo(240, 210, 120);
        break;
    case 7:
        // Step and frame counters set here drive both MoveAttack1 and Pattern1. side starts at 0,
        // so the first dash goes to side 1.
        SetAttackCycle(225, 75, 0, 0, 0);
        side = 0;
        break;
    // Clearing NoDamage here opens her to shots as soon as attack 2 begins.
    case 9:
        // A phase begins at its frame 0, where the spells' waypoint walk lays its row
        // of five (the middle one where she stands) and starts with a wait.
        x = 210;
        y = 120;
        MoveAttackWaypoints();
        flags &= static_cast<uint8_t>(~UnitFlag::NoDamage);
        break;
    case 12: MoveTo(120, 211, 120); break;
    case 13:
        SpawnInformation(CaptionKind::SpellPicture, 2);
        MoveTo(240, 211, 357);
        break;
    case 14:
        // Shots do no harm until the walk begins.
        flags |= UnitFlag::NoDamage;
        break;
    default: break;
    }
}

// Phases other than 0, 2 and 15 never end here and are left to the attack flow.
bool Boss_Vessane1::IsPhaseOver() {
    switch (phase) {
    // Ends at once, leaving her off the top right so that phase 2's MoveTo brings her in.
    case 0:
        x = 330;
        y = -100;
        return true;
    case 2: return phaseFrame > 120;
    // Plays the defeat effect on every frame up to 240. After that she is halted and the stage's
    // talk state is set.
    case 15:
        DefeatEffect();
        if (phaseFrame <= 240) return false;
        vx = 0;
        vy = 0;
        Field().SetTalkState(1);
        return true;
    default: return false;
    }
}

void Boss_Vessane1::PhaseExtras() {
    switch (phase) {
    case 4: FadeMusicInto(1, 2); break;
    case 7: MoveAttack1(); break;
    case 9: MoveAttack2(); break;
    case 11: MoveAttackWaypoints(); break;
    case 14: MoveAttack4(); break;
    default: break;
    }
}

// Attack 3 has two versions, and difficulties 3 and up take the hard one.
void Boss_Vessane1::UpdatePattern() {
    switch (phase) {
    case 5: Pattern0(); break;
    case 7: Pattern1(); break;
    case 9: Pattern2(); break;
    case 11:
        if (GetDifficultyIndex() < 3) Pattern3();
        else Pattern3Hard();
        break;
    case 14: Pattern4(); break;
    default: break;
    }
}

// ---- music and movement --------------------------------------------------------------------

void Boss_Vessane1::MoveAttack1() {
    const int32_t step = CycleStep();
    const int32_t t = CycleFrame();
    if (step == 0) {
        // Step 0 runs in 75-frame blocks: she stands still for 20 frames, then starts a 55-frame
        // dash that ends as the next block begins.
        const int32_t u = t % 75;
        if (u < 20) {
            vx = 0;
            vy = 0;
        } else if (u == 20) {
            // A dash to the other side.
            side = side ? 0 : 1;
            // Example: a draw of 10 gives tx = 90. On side 0 it is mirrored about 210 to 420 - 90
            // = 330.
            int32_t tx = 80 + GetRandomUpTo(40);
            if (side == 0) tx = 420 - tx;
            const int32_t ty = 80 + GetRandomUpTo(20);
            MoveTo(55, static_cast<float>(tx), static_cast<float>(ty));
        }
    } else if (step == 1) {
        if (t == 20) MoveTo(55, 210, 120);
    } else if (step == 2) {
        vx = 0;
        vy = 0;
    }
}

void Boss_Vessane1::WalkWaypoints(int32_t count, int32_t stepFrames, int32_t waitFrames) {
    if (moving) return;
    // Runs only between moves, alternating a step and a wait. sideToggle is set for a step and
    // clear for a wait, which holds her at her current waypoint for waitFrames.
    if (sideToggle) {
        const MyShip* s = StageShip();
        int32_t next;
        // Steps toward the ship's side and bounces at the ends. With count 5, from waypoint 4
        // while the ship is to her right, she goes to 3; from 0 while it is to her left, she goes
        // to 1.
        if (s && x < s->x) next = moveTo + 1 >= count ? count - 2 : moveTo + 1;
        else next = moveTo - 1 < 0 ? 1 : moveTo - 1;
        MoveToWaypoint(stepFrames, next, 1);
    } else {
        MoveToWaypoint(waitFrames, moveTo, 2);
    }
    sideToggle = sideToggle ? 0 : 1;
}

void Boss_Vessane1::MoveAttack2() { WalkWaypoints(5, 60, 90); }

// This walk is timed by attackFrame, but SpriteFrame picks her poses by phaseFrame.
void Boss_Vessane1::MoveAttack4() {
    const int32_t a = attackFrame;
    if (a < 200) return;
    if (a == 200) {
        MoveTo(160, 210, 100);
    } else if (a == 360) {
        // A row of six along the top; the walk starts where she stands.
        for (int32_t k = -2; k <= 3; ++k) {
            // k = -2..3 spreads the six points 60 apart from x = 60 to 360, each within 25 of that
            // and within 10 of y = 70. These points fill waypoints[0..5].
            const int32_t ra = GetRandomUpTo(100);
            const int32_t rb = GetRandomUpTo(100);
            const float wx = Add(Add(210.0, Mul(60.0, k - 0.5)), Div(static_cast<float>(25 * (ra - 50)), 50.0));
            const float wy = Add(70.0, Div(static_cast<float>(10 * (rb - 50)), 50.0));
            waypoints[k + 2] = Waypoint{wx, wy};
        }
        // Replacing the middle point with her own place makes the walk start where she stands. The
        // cleared sideToggle makes its first move a wait.
        waypoints[2] = Waypoint{x, y};
        moveTo = 2;
        flags &= static_cast<uint8_t>(~UnitFlag::NoDamage);
        sideToggle = 0;
    } else if (a > 360) {
        WalkWaypoints(6, 75, 120);
    }
}

// ---- attack 0 ------------------------------------------------------------------------------

void Boss_Vessane1::Pattern0() {
    const Attack0Row& t = kAttack0[GetDifficultyIndex()];
    const int32_t f = phaseFrame;
    // Side volleys that stop, then set off toward the ship.
    if (f > t.start) {
        // The cycle is counted from t.start, so the side volleys lag behind the fans and lasers,
        // which count from frame 0.
        const int32_t i = (f - t.start) % t.period;
        if (i < t.active) {
            if (i == 1) angleA = AngleToShip(x, y);
            if (i % t.interval == 1) {
                for (int32_t k = t.lo; k <= t.hi; ++k) {
                    const float v = Mul(t.sideSpeed, k);
                    for (int32_t s = -1; s <= 1; s += 2) {
                        const float turn = Mul(1.884954, s);
                        // x and y take different angles.
                        EShotParam p{.x = x,
                                     .y = y,
                                     .vx = Mul(vmath::Sin(Add(angleA, turn)), v),
                                     .vy = Mul(vmath::Cos(Sub(angleA, turn)), v),
                                     .graphic = PairA(G::kDagger),
                                     .valueClass = 1};
                        p.SetMove(MoveSlowThenReplace(60, MoveAimSpreadAtStart(vmath::F(t.p1), vmath::F(t.p2))));
                        SpawnEShot(p);
                    }
                }
            }
        }
    }
    // Fans that open out and fly off across their rays.
    const int32_t j = f % t.period;
    // Taken on the same frame as fan 0, before the loop, so every fan of the cycle shares this
    // aim.
    if (j == 1) angleB = AngleToShip(x, y);
    const float turnStep = Mul(vmath::kPi, t.fanTurn);
    const float turnBase = Mul(vmath::kPi, t.fanBase);
    for (int32_t n = 0; n < t.fans; ++n) {
        if (j != t.fanStep * n + 1) continue;
        // Example for difficulty 0: fans at cycle frames 1, 61 and 121 open by 0.65, 0.45 and 0.25
        // times pi. Each fan is three mirrored pairs, so six bullets.
        const float spread = Add(Mul(turnStep, n), turnBase);
        for (int32_t k = 3; k <= 5; ++k) {
            for (int32_t s = -1; s <= 1; s += 2) {
                const float a = Add(Mul(s, spread), angleB);
                EShotParam p = EShotAlong(x, y, a, 0.01, PairB(G::kDagger), MoveType::kBurstTurnThenGo, 1);
                const float turn = Mul(-vmath::kHalfPi, s);
                // k = 3..5 gives 135, 180 and 225 for the three pairs of a fan.
                p.SetMove(MoveBurstTurnThenGo(a, turn, vmath::F(t.fanSpeed), vmath::TruncToInt(45.0 * k), 60));
                SpawnEShot(p);
            }
        }
    }
    // An aimed laser.
    if (f % t.laserPeriod == 1) {
        // The laser head starts 50 out along the aim and is rebuilt every laserPeriod frames.
        const float a = AngleToShip(x, y);
        LaserHead g;
        g.x = RayX(x, a, 50);
        g.y = RayY(y, a, 50);
        g.heading = a;
        g.speed = 10;
        g.kind = 7;
        g.nodeMode = 4;
        g.duration = t.laserDuration;
        g.cooldown = static_cast<uint16_t>(t.laserCooldown);
        SpawnGenerator(g);
    }
}

// ---- spell 1 -------------------------------------------------------------------------------

void Boss_Vessane1::Pattern1() {
    const int32_t step = CycleStep();
    const int32_t t0 = CycleFrame();
    // In step 0 the rows fall in the first 20 frames of each 75-frame block, while MoveAttack1
    // holds her still. t0 > 20 leaves out the first block, and t0 / 75 == 2 narrows the third.
    if (step == 0 && t0 > 20 && t0 % 75 < 20) Spell1RowsAndRings(t0 % 75, t0 / 75 == 2);
    else if (step == 1 && t0 < 20) Spell1RowsAndRings(t0, false);
    else if (step == 2 && t0 < 20) Spell1Flowers(t0);
}

void Boss_Vessane1::Spell1RowsAndRings(int32_t t, bool narrowed) {
    const Spell1Row& r = kSpell1[GetDifficultyIndex()];
    if (t == 1) angleA = AngleToShip(x, y);
    // Rows that widen by one bullet every two frames.
    for (int32_t c = 1; c <= r.rows; ++c) {
        if (t != 2 * c) continue;
        const double h = (c - 1) / 2.0;
        const float speed = Sub(r.rowSpeed, Mul(r.rowSlow, c - 1));
        for (int32_t i = 0; i < c; ++i) {
            const double u = i - h;
            const double w = h - (u < 0 ? -u : u);
            float turn = Mul(r.rowTurn, u);
            if (narrowed) turn = Mul(turn, r.narrow);
            BulletGraphic graphic = w >= r.keep ? G::kSpin + 3 : PairB(G::kSpin);
            if (c == r.rows && (i == 0 || i == c - 1)) graphic = PairB(G::kStar);
            SpawnEShot(EShotAlong(x, y, Add(angleA, turn), speed, graphic, MoveType::kStraight, 4));
        }
    }
    // Rings, twisted away from the side she stands on.
    if (t == 8) {
        // sigma is +1 when she stands right of centre, so each further ring's angle grows by
        // twist; on the left it shrinks.
        const int32_t sigma = x > 210 ? 1 : -1;
        for (int32_t j = 0; j < r.rings; ++j) {
            const float speed = Sub(r.ringSpeed, Mul(r.ringSlow, j));
            for (int32_t k = 0; k < r.ringCount; ++k) {
                const float base = Add(angleA, Div(Mul(vmath::kTwoPi, k), r.ringCount));
                const float a = Add(base, Mul(sigma * j, r.twist));
                SpawnEShot(EShotAlong(x, y, a, speed, PairB(G::kMedium), MoveType::kStraight, 0));
            }
        }
    }
}

void Boss_Vessane1::Spell1Flowers(int32_t t) {
    const Spell1Row& r = kSpell1[GetDifficultyIndex()];
    static constexpr uint8_t kMarkLayers[4] = {9, 0, 0, 0};
    for (int32_t n = 0; n < r.waves; ++n) {
        // Waves fire on frames waveStep * n + 10. With two or three waves spaced 4 or 5 apart,
        // they all fall inside the 20 frames Pattern1 allows.
        if (t != r.waveStep * n + 10) continue;
        const float waveSpeed = Sub(r.flowerSpeed, Mul(r.waveSlow, n));
        for (int32_t ring = 0; ring < r.flowerRings; ++ring) {
            for (int32_t b = 0; b < r.flowerCount; ++b) {
                // Each ring takes its own 1/flowerRings slice of the circle, and petalTurn bends
                // the petals across it.
                const float sum = Add(Mul(r.petalTurn, b), r.flowerCount * ring);
                const float a = Div(Mul(vmath::kTwoPi, sum), r.flowerRings * r.flowerCount);
                // Alternate waves reverse which end of a petal is slowest. Example for difficulty
                // 0, wave 0: b = 0 has order 10 and flies at 1.5 - 0.9 = 0.6, while b = 9 flies at
                // 1.41.
                const int32_t order = n % 2 == 0 ? r.flowerCount - b : b;
                const float speed = Sub(waveSpeed, Mul(r.petalSlow, order));
                const bool marked = b % r.mark == 1;
                const BulletGraphic graphic = marked ? G::kRice + 3 : PairA(G::kRice);
                const EShotParam p =
                    EShotAlong(RayX(x, a, 30), RayY(y, a, 30), a, speed, graphic, MoveType::kStraight, 5);
                if (marked) SpawnEShot(p, 0, kMarkLayers);
                else SpawnEShot(p);
            }
        }
    }
}

// ---- attack 2 ------------------------------------------------------------------------------

void Boss_Vessane1::Pattern2() {
    const Attack2Row& t = kAttack2[GetDifficultyIndex()];
    const int32_t f = phaseFrame;
    // Waves that open, stop, and each send a bullet at the ship.
    if (f % t.period == 1) {
        angleA = AngleToShip(x, y);
        // Within 2 * period, a wave on frame 1 gives s = 1 and one on frame period + 1 gives -1.
        // Negating the whole angle mirrors alternate waves across the vertical.
        const int32_t s = f % (2 * t.period) <= t.period ? 1 : -1;
        for (int32_t k = 1; k <= t.count; ++k) {
            const double u = k - (t.count - 1) / 2.0;
            const float a = Mul(s, Add(Add(angleA, Mul(0.1, u)), vmath::kQuarterPi));
            // The direction alone: the type scales it to its burst.
            EShotParam p{.x = x,
                         .y = y,
                         .vx = vmath::F(vmath::Sin(a)),
                         .vy = vmath::F(vmath::Cos(a)),
                         .graphic = PairA(G::kDagger),
                         .valueClass = 4};
            const float sway = Mul(Mul(t.turn, u), s);
            // Grows with the square of k. Example: difficulty 0, k = 8 reaches 0.5 * 64 + 30 = 62.
            const float reach = Add(Mul(t.reach, k * k), 30.0);
            const int32_t stop = vmath::TruncToInt(Add(Mul(t.delay, k), 60.0));
            p.SetMove(MoveBurstSwayThenFireAimed(sway, reach, vmath::F(t.speed), PairA(G::kSpin), stop));
            SpawnEShot(p);
        }
    }
    // The aimed ring trails the wave clock by 3 frames, on its own period.
    if (f % t.ringPeriod == 4) {
        const float aim = AngleToShip(x, y);
        for (int32_t k = 0; k < t.ringCount; ++k) {
            const float a = Add(aim, Div(Mul(vmath::kTwoPi, k), t.ringCount));
            SpawnEShot(EShotAlong(x, y, a, vmath::F(t.ringSpeed), PairB(G::kBigOrb), MoveType::kStraight, 5));
        }
    }
}

// ---- drawing -------------------------------------------------------------------------------

int32_t Boss_Vessane1::SpriteFrame(bool& mirrored) const {
    mirrored = false;
    // A negative phase hides her once its frame passes 60. Phase 16, and phase 15 after frame 89,
    // hide her too, along with the thread.
    if (phase == -2 && phaseFrame > 60) return -1;
    const int32_t pf = phaseFrame;
    // The walk of spells 2 and 3: stepping, waiting, or neither.
    auto walking = [&](bool& m) {
        m = moving && vx > 0;
        return moveMode == 1 ? 6 : moveMode == 2 ? 3 : 0;
    };
    int32_t base = 0;
    switch (phase) {
    case 2: base = 6; break;
    case 4: base = pf < 40 ? 9 : 3; break;
    case 5: base = 3; break;
    case 6:
    case 10:
        base = 9;
        mirrored = vx < 0;
        break;
    case 7: {
        const int32_t step = CycleStep();
        const int32_t t = CycleFrame();
        if (step == 0 || step == 1) {
            const int32_t u = step == 0 ? t % 75 : t;
            base = u < 5 ? 9 : u < 20 ? 3 : 6;
            mirrored = step == 0 ? side == 0 : side == 1;
        } else if (step == 2) {
            base = t < 11 ? 9 : 3;
            mirrored = side == 1;
        }
        break;
    }
    case 8:
    case 9:
    case 12:
    case 13: base = 9; break;
    case 11: base = walking(mirrored); break;
    case 14:
        if (pf < 200) base = 3;
        else if (pf < 360) base = 9;
        else base = walking(mirrored);
        break;
    case 15:
        if (pf > 89) return -1;
        base = 9;
        break;
    case 16: return -1;
    default: break;
    }
    // Each pose spans three images, stepping every 8 frames. Negative frames show the first image.
    const int32_t shown = pf < 0 ? 0 : pf;
    return base + (shown / 8) % 3;
}

void Boss_Vessane1::DrawInLayer(int32_t) const {
    bool mirrored = false;
    const int32_t f = SpriteFrame(mirrored);
    if (f < 0) return;
    const int32_t img = ImageTable.At(Cell::Vessane, f);
    const int32_t ix = vmath::TruncToInt(x);
    const int32_t iy = vmath::TruncToInt(y);
    // The mirrored image is placed one pixel further left and up than the plain one.
    if (mirrored) kit().DrawImageMirrored(ix - 50, iy - 50, img, 1);
    else kit().DrawImage(ix - 49, iy - 49, img, 1);
}
