// Orbelk, the mid-boss of stage 1: it comes down from the top, fights one normal
// attack (two turning rings of accelerating bullets) and one spell (a rain of falling
// bullets with aimed fans, while it wanders), and leaves upward scattering items.
// While the spell is declared it lets out pairs of spirits that drift across the
// field and drop rows of bullets until the spell ends.
#pragma once

#include <cstdint>
#include <span>

#include "enemies/boss.h"
#include "enemies/enemy.h"

class Boss_Orbelk1 : public Boss {
public:
    explicit Boss_Orbelk1(int32_t practiceSpell);

    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 40.0f; }
    std::span<const int32_t> PhaseTable() const override;
    bool AttackRecord(int32_t n, int32_t difficulty, BossAttackParams& out) const override;
    bool IsStageBoss() const override { return false; }
    void InitPhase() override;
    bool IsPhaseOver() override;
    void PhaseExtras() override;
    void UpdatePattern() override;
    void StartPractice(int32_t spell) override;
    void DrawSpellBackground() const override { DrawRippleBackground(); }

    // The sprite frame (0..5) shown this frame, -1 for none.
    int32_t SpriteFrame() const;

    float ringAngleA = 0;   // turning base of the first ring of attack 0
    float ringAngleB = 0;   // turning base of the second ring

private:
    void PatternRings();
    void PatternRain();
};

// The two mid-bosses leave, start spell practice and choose their frames alike.
// The frame (0..5) shown this frame, -1 for none: coming in 3 and 4 by turns, 5
// leaving, else the idle cycle 0, 1, 0, 2; nothing after a practised spell.
int32_t MidBossFrame(const Boss& boss);
// The exit phase (4): stand 60 frames, scatter the items, fly up and out.
bool MidBossLeaves(Boss& boss);
// Spell practice of the mid-boss's one spell (1): straight to its declaration.
void MidBossStartPractice(Boss& boss, int32_t spell);

// A spirit the mid-boss lets out while declaring its spell. It waits, then drifts
// sideways with a bob, wrapping round the field's sides, and drops rows of bullets;
// nothing hits it, and it lasts until a boss's bullet clear takes it away.
class Orbelk1_Spirit : public Enemy {
public:
    static constexpr int32_t kClassCode = 10021;

    Orbelk1_Spirit(float x, float y, float speed, int32_t spawnFrame, int32_t delay);

    void Update() override;
    bool IsAlive() const override { return true; }
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 0.0f; }
    int32_t ScoreValue() const override { return 0; }
    int32_t DropKind() const override { return 0; }
    int32_t DeathEffect() const override { return 1; }

    // Every frame of the declaration: the pairs whose frame has come, innermost first.
    static void Spawn(const Boss& boss);

    float speed = 0;          // horizontal speed once it moves
    int32_t spawnFrame = 0;   // the boss's phase frame at creation: its firing rhythm
    int32_t delay = 0;        // frames left to wait

private:
    void Fire();
};
