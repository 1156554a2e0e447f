/*
 * Runs the mid-boss Orbelk through a five-entry phase table: it descends from above, fires two
 * counter-turning rings of accelerating bullets in phase 1, lets out spirits during its
 * declaration in phase 2, rains falling bullets with aimed fans while wandering in phase 3, and in
 * phase 4 clears the field and leaves. Its hooks InitPhase, PhaseExtras, UpdatePattern and
 * IsPhaseOver all switch on the same phase number, and every per-difficulty table is indexed by
 * GetDifficultyIndex. The exit, practice-start and sprite-frame helpers take any Boss, so the
 * other mid-boss can use them too. Each spirit is a separate pooled enemy that keeps the boss's
 * phase frame from its creation as its firing rhythm.
 */
#include "enemies/boss_orbelk1.h"

#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/bullets/attack.h"
#include "stage/player/bomb.h"
#include "stage/player/item.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;
using G = BulletFamily;

namespace {

// Indexed by phase number, so the switches below read 1 as the attack, 2 as the declaration, 3 as
// the spell and 4 as the exit; phaseCount in the constructor must match its five entries.
constexpr int32_t kPhases[] = {
    PhaseKinds::Entrance, PhaseKinds::Attack, PhaseKinds::SpellDeclare, PhaseKinds::Spell, PhaseKinds::Free,
};

// Fills only these six fields; every other field of BossAttackParams keeps its default.
BossAttackParams MakeAttack(int32_t spellId, int32_t timeLimit, int32_t maxHp, int32_t bonus, uint16_t dropClass,
                            int32_t damageCap) {
    BossAttackParams a;
    a.spellId = spellId;
    a.timeLimit = timeLimit;
    a.maxHp = maxHp;
    a.bonus = bonus;
    a.dropClass = dropClass;
    a.damageCap = damageCap;
    return a;
}

// Row 0 is the normal attack (spell id -1) and row 1 is spell 0.
const BossAttackParams kAttacks[] = {
    MakeAttack(-1, 2100, 4000, 60000, 3, 60000),
    MakeAttack(0, 3000, 7437, 90000, 0, 80000),
};

// Attack 0, by difficulty: two rings of accelerating bullets whose starting angles
// turn, the first ring's one way and the second's the other.
struct RingRow {
    // Radians added to ringAngleA or taken from ringAngleB on each frame from frame 30 on; a
    // negative value turns both rings the other way.
    double turn;   // a frame
    // A ring fires on the frames where phaseFrame % period == 1, with count bullets spaced evenly
    // around the circle.
    int32_t period, count;
    double endSpeed;
};
struct RingsRow {
    RingRow first, second;
};
// Row 0: the first ring fires 3 bullets 120 degrees apart every 15 frames and the second 4 bullets
// every 15 frames; row 5 fires every 2 and 4 frames.
constexpr RingsRow kRings[6] = {
    {{0.005, 15, 3, 1.5}, {0.008, 15, 4, 2.5}},   {{-0.007, 10, 4, 1.8}, {-0.01, 10, 6, 3.0}},
    {{0.009, 7, 5, 2.0}, {0.012, 7, 8, 3.6}},     {{-0.035, 4, 4, 2.8}, {-0.005, 5, 10, 5.5}},
    {{0.035, 3, 5, 3.0}, {0.0065, 4, 12, 6.1}},   {{-0.04, 2, 5, 3.35}, {-0.008, 4, 14, 6.8}},
};

// The spirits of spell 0, by difficulty: pairs a side and their spacing, then the
// rows they fire (period, bullets, spacing, height jitter, speed and its spread).
struct SpiritRow {
    // Pair k (from 1) starts spacing x k pixels to each side of the boss.
    int32_t pairs, spacing;
    // Each row holds count bullets, gap pixels apart and centred on the spirit, and each bullet is
    // moved up to jitter pixels up or down.
    int32_t period, count, gap, jitter;
    double speed, spread;
};
constexpr SpiritRow kSpirits[6] = {
    {2, 80, 120, 6, 14, 6, 2.0, 0.0},    {3, 50, 110, 6, 14, 8, 2.0, 0.5},    {3, 50, 100, 7, 14, 10, 2.0, 0.1},
    {4, 40, 110, 7, 13, 11, 1.8, 0.24},  {5, 32, 120, 8, 13, 12, 1.6, 0.35},  {6, 26, 130, 8, 13, 13, 1.4, 0.4},
};

// Spell 0: the rain and the aimed fans.
struct RainRow {
    // Two drops are tried every period frames, each within reach pixels of the boss's x.
    int32_t period;
    int32_t reach;
    // Sideways drift, gravity and speed cap are each a base plus a random spread on either side.
    double drift, fall, fallSpread, limit, limitSpread;
    // The aimed volley has rows x cols bullets; row j ends at base + step x j.
    int32_t rows, cols;
    // spread is the angle between neighbouring columns.
    double spread, base, step;
};
// Row 0: drops every 20 frames within 5 pixels, gravity 0.3 +/- 0.05, capped at 3.0 +/- 0.5, and
// an aimed volley of one row of 2.
constexpr RainRow kRain[6] = {
    {20, 5, 0, 0.3, 0.05, 3.0, 0.5, 1, 2, 0.8, 2.0, 0},
    {17, 10, 0, 0.4, 0.06, 3.4, 0.6, 1, 2, 0.8, 2.5, 0},
    {13, 13, 0, 0.45, 0.075, 3.8, 0.75, 1, 3, 0.5, 3.0, 0},
    {10, 16, 0.05, 0.5, 0.1, 4.2, 1.0, 2, 3, 0.5, 2.2, 1.2},
    {7, 20, 0.1, 0.55, 0.15, 4.8, 1.5, 2, 5, 0.4, 2.4, 1.2},
    {5, 24, 0.15, 0.6, 0.2, 5.4, 2.0, 3, 5, 0.4, 2.0, 1.0},
};

}  // namespace

// ---- the boss ----------------------------------------------------------------------------

Boss_Orbelk1::Boss_Orbelk1(int32_t practiceSpell) : Boss(practiceSpell, 1) {
    // Centred in x and 100 pixels above the top, so it comes down out of sight.
    x = 210;
    y = -100;
    phaseCount = 5;
    // Matches the two rows of kAttacks.
    attacksLeft = 2;
    phaseKind = PhaseKinds::Entrance;
    flags = 0;
    const int32_t ra = GetRandomUpTo(100);
    // A draw of 0 gives -pi and 50 gives 0, so each ring starts at a random angle.
    ringAngleA = Div(Mul(vmath::kPi, ra - 50), 50.0);
    const int32_t rb = GetRandomUpTo(100);
    ringAngleB = Div(Mul(vmath::kPi, rb - 50), 50.0);
    // Down into the field, slower when a spell is practised.
    MoveTo(g_gameState.mode == GameMode::SpellPractice ? 120 : 90, 210, 120);
}

std::span<const int32_t> Boss_Orbelk1::PhaseTable() const { return kPhases; }
// The difficulty is ignored: both records are the same on every difficulty.
bool Boss_Orbelk1::AttackRecord(int32_t n, int32_t, BossAttackParams& out) const {
    return AttackRecordFrom(kAttacks, n, out);
}

void Boss_Orbelk1::StartPractice(int32_t spell) { MidBossStartPractice(*this, spell); }
// Phase 4 ends once the boss has flown above y -80; every other phase reports false here.
bool Boss_Orbelk1::IsPhaseOver() { return MidBossLeaves(*this); }

// Only the exit phase does anything on entry.
void Boss_Orbelk1::InitPhase() {
    // Leaving: a clear that takes every spirit with it.
    if (phase == 4) SpawnBomb(MyBombKind::Silent, x, y, 30, this);
}

void Boss_Orbelk1::PhaseExtras() {
    // Wander is called every frame of the spell but starts a new move only when the last one has
    // ended.
    if (phase == 3) Wander();
}

void Boss_Orbelk1::UpdatePattern() {
    switch (phase) {
    case 1: PatternRings(); break;
    // Called on every frame of the declaration; Spawn acts only on the frames its pairs are due.
    case 2: Orbelk1_Spirit::Spawn(*this); break;
    case 3: PatternRain(); break;
    default: break;
    }
}

void Boss_Orbelk1::PatternRings() {
    // No shots in the first 30 frames, and the angles start turning only then.
    if (phaseFrame < 30) return;
    const RingsRow& t = kRings[GetDifficultyIndex()];
    ringAngleA = Add(ringAngleA, t.first.turn);
    ringAngleB = Sub(ringAngleB, t.second.turn);
    // Both rings use the same remainder of 1, so rings with equal periods fire on the same frame;
    // the sound plays only with the second ring.
    if (phaseFrame % t.first.period == 1) {
        for (int32_t i = 0; i < t.first.count; ++i) {
            // Bullet i sits at 2 pi x i / count past the ring's angle, e.g. 72 degrees apart for 5
            // bullets.
            const float a = Add(Div(Mul(vmath::kTwoPi, i), t.first.count), ringAngleA);
            FireAccelEShot(*this, 4, 0.1f, vmath::F(t.first.endSpeed), 40, a, PairA(G::kSpin), 0, 0);
        }
    }
    if (phaseFrame % t.second.period == 1) {
        for (int32_t i = 0; i < t.second.count; ++i) {
            const float a = Add(Div(Mul(vmath::kTwoPi, i), t.second.count), ringAngleB);
            FireAccelEShot(*this, 4, 0.1f, vmath::F(t.second.endSpeed), 40, a, PairB(G::kSpin), 0, 0);
        }
        PlaySe(SE_EShot_Normal2, true);
    }
}

void Boss_Orbelk1::PatternRain() {
    const int32_t d = GetDifficultyIndex();
    const RainRow& t = kRain[d];
    if (phaseFrame % t.period == 1) {
        for (int32_t n = 0; n < 2; ++n) {
            const int32_t r1 = GetRandomUpTo(100);
            // A draw of 0 puts the drop reach pixels left of the boss and 50 puts it straight
            // below.
            const float bx = Add(x, Div(static_cast<float>(t.reach * (r1 - 50)), 50.0));
            // A drop outside the field's width is skipped before its other random values are
            // drawn, and it does not advance patternCounter.
            if (!(-20 < bx && bx < 440)) continue;
            const int32_t r2 = GetRandomUpTo(100);
            const int32_t r3 = GetRandomUpTo(100);
            const int32_t r4 = GetRandomUpTo(100);
            const int32_t r5 = GetRandomUpTo(100);
            // Starts between y -30 and about 70; every third bullet spawned is the large orb.
            EShotParam p{.x = bx,
                         .y = static_cast<float>(20 + (r3 - 50)),
                         .vx = Div(Mul(t.drift, r2 - 50), 50.0),
                         .graphic = patternCounter % 3 == 1 ? PairA(G::kOrbBig) : PairA(G::kOrb),
                         .valueClass = 4};
            const float fall = Add(t.fall, Div(Mul(t.fallSpread, r4 - 50), 50.0));
            const float limit = Add(t.limit, Div(Mul(t.limitSpread, r5 - 50), 50.0));
            p.SetMove(MoveGravityCapped(fall, limit));
            SpawnEShot(p);
            ++patternCounter;
        }
    }
    // Frames 80, 180, 280 and so on fire a fan aimed at the ship.
    if (phaseFrame % 100 == 80) {
        const float aim = AngleToShip(x, y);
        for (int32_t j = 0; j < t.rows; ++j) {
            const float end = Add(t.base, Mul(t.step, j));
            for (int32_t i = 0; i < t.cols; ++i) {
                // u centres the columns on the aim: 3 columns give -1, 0 and 1, and 2 columns give
                // -0.5 and 0.5.
                const double u = i - (t.cols - 1) / 2.0;
                const double au = u < 0 ? -u : u;
                const float a = Add(aim, Mul(t.spread, u));
                // Only the first row uses stars, for columns with 0.4 < |u| < 1.1: both columns of
                // 2, the outer two of 3, and the columns at u = -1 and 1 of 5.
                const BulletGraphic graphic = j == 0 && 0.4 < au && au < 1.1 ? PairB(G::kStar) : PairB(G::kOrbBig);
                FireAccelEShot(*this, 12, 10.0f, end, 10, a, graphic, 0, 0);
            }
        }
        PlaySe(SE_EShot_Normal4, true);
    }
}

int32_t Boss_Orbelk1::SpriteFrame() const { return MidBossFrame(*this); }

void Boss_Orbelk1::DrawInLayer(int32_t) const {
    const int32_t f = SpriteFrame();
    if (f < 0) return;
    // The top-left corner is 29 pixels up and left of the boss's position.
    kit().DrawImage(vmath::TruncToInt(x) - 29, vmath::TruncToInt(y) - 29, ImageTable.At(Cell::Orbelk, f), 1);
}

// ---- shared with the other mid-boss --------------------------------------------------------

int32_t MidBossFrame(const Boss& boss) {
    // -1 means draw nothing.
    if (boss.phase == -2 && boss.phaseFrame > 60) return -1;
    // Frames 3 and 4 alternate every 6 frames during the first 50 frames of age: ages 0 to 5 show
    // 3, ages 6 to 11 show 4.
    if (boss.phase == 0 && boss.age < 50) return 3 + (boss.age / 6) % 2;
    if (boss.phase == 4 && boss.phaseFrame >= 40) return 5;
    static constexpr int32_t kIdle[4] = {0, 1, 0, 2};
    // A negative age shows as 0; each idle frame lasts 10 frames.
    const int32_t shown = boss.age < 0 ? 0 : boss.age;
    return kIdle[(shown / 10) % 4];
}

// Returns true only in phase 4, once the boss is above y -80.
bool MidBossLeaves(Boss& boss) {
    if (boss.phase != 4) return false;
    if (boss.phaseFrame < 60) {
        boss.vx = 0;
        boss.vy = 0;
    } else if (boss.phaseFrame == 60) {
        // On frame 60 the velocity is already zero from the frames before it.
        DropItems(boss, 5);
    } else {
        // Climbing 2 pixels a frame takes 100 frames to get from y 120 past -80.
        boss.vy = -2;
    }
    return boss.y < -80;
}

void MidBossStartPractice(Boss& boss, int32_t spell) {
    // Spell 1 jumps to attack 1 at phase 2, the declaration; any other value leaves the fight as
    // it is.
    if (spell == 1) boss.JumpToPhase(1, 2, false);
}

// ---- the spirits ---------------------------------------------------------------------------

Orbelk1_Spirit::Orbelk1_Spirit(float x, float y, float speed, int32_t spawnFrame, int32_t delay)
    : Enemy(x, y), speed(speed), spawnFrame(spawnFrame), delay(delay) {
    // One hit point, but its flags let shots pass and block damage, so the spirit is removed only
    // by other means.
    kind = kClassCode;
    hp = 1;
    flags = UnitFlag::ShotsPass | UnitFlag::Armoured | UnitFlag::NoDamage;
    damageFactor = 1.0f;
    layer = 3;
}

// Spawns both spirits of every pair due on this frame; a pair is due on exactly one phase frame.
void Orbelk1_Spirit::Spawn(const Boss& boss) {
    Pool<Enemy>& pool = Field().enemyList;
    const SpiritRow& t = kSpirits[GetDifficultyIndex()];
    const int32_t n = t.pairs;
    for (int32_t k = 1; k <= n; ++k) {
        // Pairs 8 frames apart around frame 30, the innermost first.
        const double due = (k - n / 2.0) * 8 + 30;
        if (boss.phaseFrame != due) continue;
        // Each pair starts 40 x sin(2k) pixels above the boss, a negative value placing it below.
        const float rise = Mul(40.0, vmath::Sin(2.0 * k));
        for (int32_t s = -1; s <= 1; s += 2) {
            // A full pool skips that side only; no random value is drawn for it.
            if (!pool.HasFreeSlot()) continue;
            const float u = RandomSigned();
            const float sx = Add(boss.x, static_cast<float>(t.spacing * k * s));
            const float sy = Sub(boss.y, rise);
            // The left spirit heads left and the right one right, at 1.5 plus a random part.
            const float speed = Add(Mul(1.5, s), u);
            // The wait is 100 + 40 x (pairs - k): with 3 pairs the innermost waits 180 frames and
            // the outermost 100, so the outer pairs move first.
            pool.Spawn<Orbelk1_Spirit>(sx, sy, speed, boss.phaseFrame, 100 + 40 * (n - k));
        }
    }
}

// Waits delay frames at rest, then moves at its fixed horizontal speed and fires each frame.
void Orbelk1_Spirit::Update() {
    if (delay > 0) {
        vx = 0;
        vy = 0;
        --delay;
    } else {
        vx = speed;
        // The bob has a 45-frame period, timed by age, which also counts the frames spent waiting.
        const float t = Div(Mul(vmath::kTwoPi, age), 45.0);
        vy = Mul(2.0, vmath::Cos(t));
        Fire();
    }
    // Wrapping happens only in the direction of travel: a spirit leaving past -40 on the left
    // reappears at 460, and one leaving past 460 on the right reappears at -40.
    if (vx < 0 && x < -40) x = 460;
    else if (vx > 0 && x > 460) x = -40;
}

void Orbelk1_Spirit::Fire() {
    const SpiritRow& t = kSpirits[GetDifficultyIndex()];
    // Drawn before the rhythm check, so every moving frame uses a random value whether or not it
    // fires.
    const int32_t r0 = GetRandomUpTo(100);
    // The rhythm is the boss's phase frame at creation plus the spirit's age.
    if ((spawnFrame + age) % t.period != 1) return;
    const int32_t count = t.count;
    // All bullets of a row share one speed: the base plus up to spread either way.
    const float v = Add(t.speed, Div(Mul(t.spread, r0 - 50), 50.0));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t ri = GetRandomUpTo(100);
        // Offsets are centred on the spirit: 6 bullets 14 apart sit at -35, -21, -7, 7, 21 and 35.
        const float dx = Mul(i - (count - 1) / 2.0, t.gap);
        const float dy = Div(static_cast<float>(t.jitter * (ri - 50)), 50.0);
        FireEShot(*this, v, 0, PairB(G::kRice), 7, dx, dy, 0);
    }
}

void Orbelk1_Spirit::DrawInLayer(int32_t) const {
    Kit& k = kit();
    // The drawn frame lags age by one and never goes below 0.
    const int32_t shown = age - 1 > 0 ? age - 1 : 0;
    const int32_t ix = vmath::TruncToInt(x);
    const int32_t iy = vmath::TruncToInt(y);
    // The glows are centred on the body's cell.
    const int32_t cx = ix + 11;
    const int32_t cy = iy + 11;
    // The subtractive shadow deepens by 2 a frame up to 64, reached at age 32.
    const int32_t shadow = 2 * age < 64 ? 2 * age : 64;
    k.SetBlendMode(kBlendSub, shadow);
    k.DrawImageRotated(vmath::TruncToInt(Add(x, 13.0)), vmath::TruncToInt(Add(y, 21.0)), 1.3, 0,
                       ImageTable.At(Cell::SpiritShadow, (shown / 12) % 4), 1, 0);
    // For the first 60 frames two additive glows grow (to scale 3.54 and 1) while the outer one
    // fades from 128 to 0 and the inner one rises to full; the body is alpha-blended in over the
    // same time.
    if (age < 60) {
        k.SetBlendMode(kBlendAdd, 128 - 128 * age / 60);
        k.DrawImageRotated(cx, cy, 0.06 * age, 0, ImageTable.At(Cell::SpiritGlow, (shown / 120) % 4), 1, 0);
        k.SetBlendMode(kBlendAdd, 255 * age / 60);
        k.DrawImageRotated(cx, cy, age / 60.0, 0, ImageTable.At(Cell::SpiritGlow, (shown / 5) % 4), 1, 0);
        k.SetBlendMode(kBlendAlpha, 255 * age / 60);
    } else {
        k.SetBlendMode(kBlendAdd, 255);
        k.DrawImage(ix - 9, iy - 9, ImageTable.At(Cell::SpiritGlow, (shown / 5) % 4), 1);
        k.SetBlendMode(kBlendNone, 255);
    }
    // The body cycles four cells, 8 frames each, whatever blend the branch above left set.
    k.DrawImage(ix - 9, iy - 9, ImageTable.At(Cell::SpiritBody, (shown / 8) % 4), 1);
    k.SetBlendMode(kBlendNone, 255);
}
