// A small boss for runs and tests before the real bosses exist: it flies in, fights
// one normal attack and, after a pause, declares and fights one spell, then leaves
// with the defeat effect. Its patterns fire rings of bullets on the attack cycle,
// group-500 bullets among them so a release can raise the homing chain.
#pragma once

#include <cstdint>

#include "enemies/boss.h"

class TestBoss : public Boss {
public:
    static constexpr int32_t kPhases[6] = {PhaseKinds::Entrance, PhaseKinds::Attack, PhaseKinds::Pause,
                                           PhaseKinds::SpellDeclare, PhaseKinds::Spell, PhaseKinds::Free};
    static const BossAttackParams kAttacks[2];

    TestBoss(int32_t practiceSpell, int32_t bossNumber);

    std::span<const int32_t> PhaseTable() const override { return kPhases; }
    bool AttackRecord(int32_t n, int32_t, BossAttackParams& out) const override {
        return AttackRecordFrom(kAttacks, n, out);
    }
    bool IsStageBoss() const override { return true; }
    float HitRadius() const override { return 40.0f; }
    void InitPhase() override;
    bool IsPhaseOver() override;
    void PhaseExtras() override;
    void UpdatePattern() override;
    void StartPractice(int32_t spell) override;
    void DrawSpellBackground() const override { DrawRippleBackground(); }
    void DrawInLayer(int32_t layer) const override;
};

// The maker SetBossMaker takes.
Boss* MakeTestBoss(Pool<Boss>& pool, int32_t practiceSpell);
// The test boss stands in for every boss number (1..4) until the guard goes.
class TestBossStandIn {
public:
    TestBossStandIn();
    ~TestBossStandIn();
    TestBossStandIn(const TestBossStandIn&) = delete;
    TestBossStandIn& operator=(const TestBossStandIn&) = delete;

private:
    BossMaker previous_[5] = {};
};
