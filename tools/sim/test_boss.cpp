/*
 * Implements the test boss, whose phases follow kPhases by index (0 Entrance, 1 Attack, 2 Pause, 3
 * SpellDeclare, 4 Spell, 5 Free). InitPhase sets the move or attack cycle as each phase begins.
 * UpdatePattern fires a ring at the start of each cycle step, but only in phases 1 and 4.
 * IsPhaseOver ends only phase 5, 100 frames after it starts. TestBossStandIn points boss makers
 * 1..4 at MakeTestBoss while it lives.
 */
#include "test_boss.h"

#include "framework/vmath.h"
#include "platform/kit.h"
#include "play/stage_scene.h"
#include "stage/bullets/attack.h"

// Rows are read by attack number through AttackRecordFrom: row 0 (spellId -1) is the normal attack
// and row 1 is spell 0.
const BossAttackParams TestBoss::kAttacks[2] = {
    // spellId, timeLimit, maxHp, bonus, immune, dropClass, damageCap, volley, gauge
    {-1, 600, 1500, 60000, 0, 3, 60000, 1.0f, 1.0f},
    {0, 900, 2000, 90000, 0, 2, 80000, 1.0f, 1.0f},
};

TestBoss::TestBoss(int32_t practiceSpell, int32_t bossNumber) : Boss(practiceSpell, bossNumber) {
    phaseCount = PhaseCount();
    attacksLeft = 2;
    if (practiceSpell == 0) phaseKind = PhaseKind();
    MoveTo(90, 210, 110);
}

void TestBoss::InitPhase() {
    switch (phase) {
    case 0: MoveTo(90, 210, 110); break;
    case 1: SetAttackCycle(40, 40, 30, 0, 0); break;
    case 4: SetAttackCycle(50, 30, 0, 0, 0); break;
    case 5: MoveTo(90, 210, 60); break;
    default: break;
    }
}

bool TestBoss::IsPhaseOver() {
    if (phase != 5) return false;
    DefeatEffect();
    return phaseFrame > 100;
}

void TestBoss::PhaseExtras() {
    if (phase == 4) Wander();
}

void TestBoss::UpdatePattern() {
    if (phase != 1 && phase != 4) return;
    // A ring at the start of every step; the spell's rings turn and carry group-500
    // bullets.
    if (CycleStep() < 0 || CycleFrame() != 0) return;
    // The normal attack fires 12 bullets per ring and the spell fires 16.
    const int32_t n = phase == 1 ? 12 : 16;
    // Each ring turns 0.21 rad past the last: the third ring (counter 2) starts at 0.42.
    const float turn = vmath::Mul(static_cast<float>(patternCounter), 0.21);
    for (int32_t i = 0; i < n; ++i) {
        // The bullets are spaced 2π/n apart, about 0.524 rad when n is 12.
        const float a = vmath::Add(turn, vmath::Div(vmath::Mul(6.28318, static_cast<float>(i)), static_cast<float>(n)));
        // In the spell, the odd indices (8 of the 16) use the star graphic.
        const BulletGraphic graphic = phase == 4 && i % 2 == 1 ? BulletFamily::kStar + 2 : PairA(BulletFamily::kSmall);
        FireEShot(*this, 2.0f, a, graphic, 0, 0, 0, 0);
    }
    ++patternCounter;
}

void TestBoss::StartPractice(int32_t /*spell*/) {
    // Straight to the spell's declaration.
    phase = 2;
    // Attack index 1 selects the spell's row of kAttacks, and phase 2 is the Pause entry that
    // NextPhase moves on from.
    attackIndex = 1;
    NextPhase();
    InitPhase();
}

void TestBoss::DrawInLayer(int32_t /*layer*/) const {
    Kit& k = kit();
    // The sprite is drawn 10 px right of and below the truncated position, as two filled circles
    // of radius 30 and 18.
    const int32_t cx = vmath::TruncToInt(x) + 10;
    const int32_t cy = vmath::TruncToInt(y) + 10;
    k.SetBlendMode(kBlendAlpha, 255);
    k.DrawCircleShape(cx, cy, 30, MakeDisplayColor(120, 60, 160), 1);
    k.DrawCircleShape(cx, cy, 18, MakeDisplayColor(230, 200, 255), 1);
    // Blending is set back to none, so the alpha mode does not carry into later draws.
    k.SetBlendMode(kBlendNone, 255);
}

// Pool<Boss> hands out fixed-size cells, so a larger TestBoss would fail to build here.
static_assert(sizeof(TestBoss) <= kBossCellBytes, "a boss fits the boss pool's cells");

// The boss number is always 1, whichever id the maker was registered for.
Boss* MakeTestBoss(Pool<Boss>& pool, int32_t practiceSpell) { return pool.Spawn<TestBoss>(practiceSpell, 1); }

TestBossStandIn::TestBossStandIn() {
    // previous_ is indexed by boss id, so slot 0 is never used. The destructor puts each saved
    // maker back for the same ids.
    for (int32_t id = 1; id <= 4; ++id) previous_[id] = SetBossMaker(id, MakeTestBoss);
}

TestBossStandIn::~TestBossStandIn() {
    for (int32_t id = 1; id <= 4; ++id) SetBossMaker(id, previous_[id]);
}
