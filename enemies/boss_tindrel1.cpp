#include "enemies/boss_tindrel1.h"

#include "enemies/boss_orbelk1.h"
#include "enemies/boss_shots.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/bullets/attack.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;
using G = BulletFamily;

namespace {

constexpr int32_t kPhases[] = {
    PhaseKinds::Entrance, PhaseKinds::Attack, PhaseKinds::SpellDeclare, PhaseKinds::Spell, PhaseKinds::Free,
};

// The phases by what they hold.
constexpr int32_t kPhaseWebs = 1;        // the normal attack, wandering
constexpr int32_t kPhaseDeclare = 2;     // back to her place while the spell is declared
constexpr int32_t kPhaseSpirals = 3;     // the spell

// Attack 0 by difficulty: web throws (period, webs a side) and aimed fans (period,
// bullets, spacing, speed).
struct WebThrowRow {
    int32_t period;
    int32_t webs;
    int32_t fanPeriod;
    int32_t fanCount;
    double fanStep;
    double fanSpeed;
};
constexpr WebThrowRow kWebThrow[6] = {
    {210, 5, 160, 5, 0.1, 1.2},    {190, 5, 140, 7, 0.09, 1.22},  {175, 6, 125, 9, 0.075, 1.25},
    {165, 7, 110, 11, 0.062, 1.28}, {157, 7, 100, 14, 0.054, 1.31}, {150, 8, 92, 17, 0.05, 1.35},
};

// The normal attack's web by difficulty: speed (per age, base), bullets (rate on the
// square of the age), scatter (per age), spread of the launch line, launch speed
// (base, spread) and the two waits.
struct Web2Row {
    double accel, speed, rate, scatter, spread, launch, launchSpread;
    int32_t wait, ramp;
};
constexpr Web2Row kWeb2[6] = {
    {0.04, 2.0, 0.003, 0.1, 0.001, 2.4, 0.1, 120, 120},
    {0.05, 2.2, 0.0033, 0.13, 0.0015, 2.6, 0.15, 160, 105},
    {0.057, 2.4, 0.0037, 0.17, 0.002, 2.9, 0.21, 180, 95},
    {0.063, 2.6, 0.005, 0.21, 0.003, 3.2, 0.29, 200, 86},
    {0.07, 2.8, 0.006, 0.26, 0.004, 3.55, 0.44, 220, 80},
    {0.08, 3.0, 0.0075, 0.32, 0.005, 4.0, 0.65, 235, 75},
};

// The spell by difficulty: the web fan (webs, swing, spacing, jitter) and the
// spirals (count, spacing in frames, spread of their places).
struct SpellRow {
    int32_t webs;
    double swing, step, jitter;
    int32_t spirals, spiralGap;
    double spiralSpread;
};
constexpr SpellRow kSpell[6] = {
    {4, 0.2, 1.4, 0, 2, 80, 2.5},     {5, 0.26, 1.1, 0, 2, 70, 2.5},    {5, 0.32, 1.1, 0.02, 2, 60, 1.5},
    {6, 0.4, 0.95, 0.04, 3, 55, 1.5}, {7, 0.44, 0.8, 0.06, 3, 50, 1.1}, {8, 0.46, 0.7, 0.08, 4, 40, 1.1},
};

// A spiral by difficulty: lifetime, bullets a frame, radius (per bullet left, base),
// every how many bullets a marked one, launch speed (base, less per bullet).
struct SpiralRow {
    int32_t life;
    double rate, radiusStep, radiusBase;
    int32_t mark;
    double launch, launchLoss;
};
constexpr SpiralRow kSpiral[6] = {
    {60, 2.7, 0.6, 2.5, 15, 2.6, 0.006},  {70, 3.3, 0.45, 1.5, 12, 2.85, 0.004},
    {80, 3.9, 0.32, 1.0, 9, 3.1, 0.003},  {86, 4.5, 0.22, 0.6, 8, 3.4, 0.002},
    {92, 5.1, 0.16, 0.5, 7, 3.7, 0.0014}, {83, 4.2, 0.27, 0.8, 8, 3.3, 0.0017},
};

// k (r - 50) / 50 for a draw r of 0..100: -k .. k.
float Swing(double k, int32_t r) { return Div(Mul(k, r - 50), 50.0); }

Pool<Enemy>* EnemyPool() { return &Field().enemyList; }

// A waiting bullet: it creeps for `wait` frames, then speeds up along `heading` by
// `gain` a frame over `ramp` frames.
void SpawnWaitingBullet(float x, float y, BulletGraphic graphic, int32_t valueClass, float heading, float gain,
                        int32_t wait, int32_t ramp, float startSpeed) {
    EShotParam p = EShotAlong(x, y, heading, startSpeed, graphic, MoveType::kCruiseThenAccelerate, valueClass);
    if (startSpeed == 0) {
        p.vx = 0;
        p.vy = 0;
    }
    p.SetMove(MoveCruiseThenAccelerate(0.01f, heading, gain, wait, ramp));
    SpawnEShot(p);
}

// What a web scatters this frame: the bullets its age has reached (the total by age
// t is trunc(rate t^2)), each at a random point of a random ray out to `reach`, none
// within `clearance` of the ship. Returns through `make` for each point kept.
template <typename Make>
void ScatterFromWeb(const Enemy& web, double rate, double reachPerAge, float clearance, Make make) {
    if (!(0 < web.x && web.x < kFieldWidth && 0 < web.y && web.y < kFieldHeight)) return;
    const int32_t r0 = GetRandomUpTo(100);
    const float ray = Swing(vmath::kPi, r0);
    const int32_t a = web.age;
    const int32_t n = vmath::TruncToInt(Mul(rate, (a + 1) * (a + 1))) - vmath::TruncToInt(Mul(rate, a * a));
    const float reach = Mul(reachPerAge, a);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r1 = GetRandomUpTo(100);
        const float dist = Div(Mul(reach, r1), 100.0);
        const float px = boss_shots::RayX(web.x, ray, dist);
        const float py = boss_shots::RayY(web.y, ray, dist);
        if (!(DistanceToShip(px, py) > clearance)) continue;
        const int32_t r2 = GetRandomUpTo(100);
        const int32_t r3 = GetRandomUpTo(100);
        make(px, py, r2, r3);
    }
}

}  // namespace

// ---- the boss ----------------------------------------------------------------------------

Boss_Tindrel1::Boss_Tindrel1(int32_t practiceSpell) : Boss(practiceSpell, 3) {
    x = 210;
    y = -100;
    phaseCount = 5;
    attacksLeft = 2;
    phaseKind = PhaseKinds::Entrance;
    flags = 0;
    // Two draws whose values she never uses.
    GetRandomUpTo(100);
    GetRandomUpTo(100);
    MoveTo(g_gameState.mode == GameMode::SpellPractice ? 120 : 90, 210, 120);
}

std::span<const int32_t> Boss_Tindrel1::PhaseTable() const { return kPhases; }

bool Boss_Tindrel1::AttackRecord(int32_t n, int32_t difficulty, BossAttackParams& out) const {
    if (n < 0 || n > 1) return false;
    BossAttackParams a;
    if (n == 0) {
        a.spellId = -1;
        a.maxHp = 7145;
        a.bonus = 80000;
        a.dropClass = 3;
        a.damageCap = 30000;
    } else {
        a.spellId = 4;
        a.maxHp = 12427;
        a.bonus = 150000;
        a.dropClass = 0;
        a.damageCap = 40000;
        a.volleyFactor = 2.2f;
        // 0.2 more a difficulty, and another 0.2 on the hardest.
        const float more = difficulty == 5 ? 0.2f : 0.0f;
        a.gaugeFactor = Add(Add(1.0, Mul(0.2, difficulty)), more);
    }
    a.timeLimit = 2400;
    a.immune = 0;
    out = a;
    return true;
}

void Boss_Tindrel1::StartPractice(int32_t spell) { MidBossStartPractice(*this, spell); }
bool Boss_Tindrel1::IsPhaseOver() { return MidBossLeaves(*this); }

void Boss_Tindrel1::InitPhase() {
    if (phase == kPhaseDeclare) MoveTo(90, 210, 120);
}

void Boss_Tindrel1::PhaseExtras() {
    if (phase == kPhaseWebs) Wander();
}

void Boss_Tindrel1::UpdatePattern() {
    if (phase == kPhaseWebs) PatternWebsAndFans();
    else if (phase == kPhaseSpirals) PatternWebFanAndSpirals();
}

void Boss_Tindrel1::PatternWebsAndFans() {
    const int32_t d = GetDifficultyIndex();
    const WebThrowRow& t = kWebThrow[d];
    Pool<Enemy>* pool = EnemyPool();
    if (attackFrame % t.period == 20 && pool) {
        // Even volleys high and close, odd ones low and wide; the coloured side swaps.
        const bool odd = patternCounter % 2 == 1;
        const float reach = odd ? 160.0f : 80.0f;
        const float wy = odd ? 180.0f : 60.0f;
        for (int32_t c = 0; c < 2; ++c) {
            const int32_t r0 = GetRandomUpTo(100);
            const float wx = c == 0 ? Sub(210.0, reach) : Add(210.0, reach);
            const bool variant = (c == 1) == odd;
            for (int32_t i = 0; i < t.webs; ++i) {
                if (!pool->HasFreeSlot()) continue;
                const int32_t ri = GetRandomUpTo(100);
                const float a = Add(Add(Div(Mul(vmath::kTwoPi, i), t.webs), Swing(vmath::kPi, r0)), Swing(0.3, ri));
                pool->Spawn<Tindrel1_Web2>(wx, wy, variant, a);
            }
        }
        ++patternCounter;
    }
    if (attackFrame % t.fanPeriod == 1) {
        // The aim enters each bullet's angle unrounded.
        const double aim = AimAtShip(x, y);
        for (int32_t i = 0; i < t.fanCount; ++i) {
            const float a = Add(aim, Mul(i - (t.fanCount - 1) / 2.0, t.fanStep));
            SpawnEShot(EShotAlong(x, y, a, vmath::F(t.fanSpeed), G::kLarge + 2, MoveType::kStraight, 4));
        }
    }
}

void Boss_Tindrel1::PatternWebFanAndSpirals() {
    const int32_t d = GetDifficultyIndex();
    const SpellRow& t = kSpell[d];
    const int32_t f = attackFrame % 360;
    Pool<Enemy>* pool = EnemyPool();
    if (!pool) return;
    if (f == 1) {
        // A fan of webs opening upward.
        const int32_t r0 = GetRandomUpTo(100);
        for (int32_t i = 0; i < t.webs; ++i) {
            if (!pool->HasFreeSlot()) continue;
            const int32_t ri = GetRandomUpTo(100);
            float a = Add(vmath::kPi, Swing(t.swing, r0));
            a = Add(a, Mul(t.step, i - (t.webs - 1) / 2.0));
            a = Add(a, Swing(t.jitter, ri));
            pool->Spawn<Tindrel1_Web1>(x, y, a);
        }
    }
    for (int32_t j = 0; j < t.spirals; ++j) {
        if (f != t.spiralGap * j + 40) continue;
        // The draw comes whether or not a spiral can be made.
        const int32_t r = GetRandomUpTo(100);
        const float a = Add(Add(vmath::kPi, Swing(0.3, r)), Mul(t.spiralSpread, j - (t.spirals - 1) / 2.0));
        const float sx = boss_shots::RayX(x, a, 150);
        const float sy = boss_shots::RayY(y, a, 50);
        Tindrel1_Spiral::Spawn(sx, sy, sx < 210 ? 1 : 0, patternCounter % 2 == 0);
        ++patternCounter;
    }
}

// ---- drawing -------------------------------------------------------------------------------

int32_t Boss_Tindrel1::SpriteFrame() const { return MidBossFrame(*this); }

void Boss_Tindrel1::DrawInLayer(int32_t) const {
    const int32_t f = SpriteFrame();
    if (f < 0) return;
    Kit& k = kit();
    // The thread she hangs from, down from the top of the field.
    const int32_t bottom = vmath::TruncToInt(y);
    const uint32_t white = MakeDisplayColor(255, 255, 255);
    k.SetBlendMode(kBlendAlpha, 224);
    k.DrawLineSegment(vmath::TruncToInt(Add(x, 8.0)), 0, vmath::TruncToInt(Add(x, 8.0)), bottom, white);
    k.SetBlendMode(kBlendAlpha, 128);
    k.DrawLineSegment(vmath::TruncToInt(Add(x, 9.0)), 0, vmath::TruncToInt(Add(x, 9.0)), bottom, white);
    k.SetBlendMode(kBlendNone, 255);
    k.DrawImage(vmath::TruncToInt(x) - 49, vmath::TruncToInt(y) - 49, ImageTable.At(Cell::Tindrel, f), 1);
}

// ---- the emitters ----------------------------------------------------------------------------

TindrelEmitter::TindrelEmitter(float x, float y, bool variant) : Enemy(x, y) {
    hp = 1;
    flags = static_cast<uint8_t>(UnitFlag::ShotsPass | UnitFlag::Armoured | UnitFlag::NoDamage |
                                 (variant ? UnitFlag::Variant : 0));
    damageFactor = 1.0f;
    layer = 3;
}

Tindrel1_Web1::Tindrel1_Web1(float x, float y, float angle) : TindrelEmitter(x, y, false), angle(angle) {
    kind = kClassCode;
}

void Tindrel1_Web1::Update() {
    const float speed = Add(4.5, Mul(0.3, age));
    vx = Mul(vmath::Sin(angle), speed);
    vy = Mul(vmath::Cos(angle), speed);
    const float clearance = static_cast<float>((10 - g_gameState.difficulty) * 8);
    ScatterFromWeb(*this, 0.03, 0.8, clearance, [&](float px, float py, int32_t r2, int32_t r3) {
        const float heading = Add(angle, Swing(Mul(0.008, age), r2));
        const float gain = Div(Add(3.0, Swing(0.8, r3)), 80.0);
        SpawnWaitingBullet(px, py, G::kRice + 2, 10, heading, gain, 240, 80, 0);
    });
}

Tindrel1_Web2::Tindrel1_Web2(float x, float y, bool variant, float angle)
    : TindrelEmitter(x, y, variant), angle(angle) {
    kind = kClassCode;
}

void Tindrel1_Web2::Update() {
    const Web2Row& t = kWeb2[GetDifficultyIndex()];
    const float speed = Add(Mul(t.accel, age), t.speed);
    vx = Mul(vmath::Sin(angle), speed);
    vy = Mul(vmath::Cos(angle), speed);
    const float clearance = static_cast<float>(50 - 8 * g_gameState.difficulty);
    const BulletGraphic graphic = PairMember(G::kRice, (flags & UnitFlag::Variant) != 0);
    ScatterFromWeb(*this, t.rate, t.scatter, clearance,
                   [&](float px, float py, int32_t r2, int32_t r3) {
                       const float heading = Add(angle, Swing(Mul(t.spread, age), r2));
                       const float gain = Div(Add(t.launch, Swing(t.launchSpread, r3)), t.ramp);
                       SpawnWaitingBullet(px, py, graphic, 4, heading, gain, t.wait, t.ramp, 0);
                   });
}

Tindrel1_Spiral::Tindrel1_Spiral(float x, float y, uint8_t side, bool variant)
    : TindrelEmitter(x, y, variant), side(side) {
    kind = kClassCode;
}

Tindrel1_Spiral* Tindrel1_Spiral::Spawn(float x, float y, uint8_t side, bool variant) {
    Pool<Enemy>* pool = EnemyPool();
    if (!pool || !pool->HasFreeSlot()) return nullptr;
    Tindrel1_Spiral* s = pool->Spawn<Tindrel1_Spiral>(x, y, side, variant);
    if (!s) return nullptr;
    const int32_t r = GetRandomUpTo(100);
    const float turn = Add(0.3, Div(Mul(Mul(0.05, GetDifficultyIndex()), r), 100.0));
    s->angle = side ? turn : -turn;
    return s;
}

int32_t Tindrel1_Spiral::BulletsLaid(int32_t difficulty) {
    const SpiralRow& t = kSpiral[difficulty < 0 ? 0 : difficulty > 5 ? 5 : difficulty];
    return vmath::TruncToInt(Mul(t.rate, t.life + 1));
}

bool Tindrel1_Spiral::IsAlive() const { return age <= kSpiral[GetDifficultyIndex()].life; }

void Tindrel1_Spiral::Update() {
    const int32_t dd = GetDifficultyIndex();
    const SpiralRow& t = kSpiral[dd];
    const int32_t k0 = vmath::TruncToInt(Mul(t.rate, age));
    const int32_t k1 = vmath::TruncToInt(Mul(t.rate, age + 1));
    const int32_t total = vmath::TruncToInt(Mul(t.life, t.rate));
    const bool variant = flags & UnitFlag::Variant;
    for (int32_t k = k0; k < k1; ++k) {
        // The spiral tightens while it is laid.
        const int32_t m = total - k;
        const float r = Add(Mul(t.radiusStep, m), t.radiusBase);
        const float turn = Div(1.8, r);
        angle = side ? Sub(angle, turn) : Add(angle, turn);
        BulletGraphic graphic = PairMember(G::kRice, variant);
        if (k == 0) graphic = PairMember(G::kStar, variant);
        else if (k % t.mark == 1) graphic = G::kSpin + 3;
        const float gain = Div(Mul(1.2, Sub(t.launch, Mul(t.launchLoss, k))), 40.0);
        SpawnWaitingBullet(boss_shots::RayX(x, angle, r), boss_shots::RayY(y, angle, r), graphic, dd > 2 ? 2 : 5,
                           angle, gain, m, 40, 0.1f);
    }
}
