// Tindrel, the mid-boss of stage 2: a spider hanging from her thread. She comes down
// from the top, wanders toward the player's side throwing webs that scatter waiting
// bullets and firing aimed fans, then declares her one spell: a fan of webs thrown
// upward and spirals of bullets laid around her that all set off together. She
// leaves upward scattering items. The webs and spirals are invisible emitters in
// the enemy pool; nothing hits them.
#pragma once

#include <cstdint>
#include <span>

#include "enemies/boss.h"
#include "enemies/enemy.h"

class Boss_Tindrel1 : public Boss {
public:
    explicit Boss_Tindrel1(int32_t practiceSpell);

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
    // She keeps the stage's own background through her spell: no veil (the base's
    // empty DrawSpellBackground).

    // The sprite frame (0..5) shown this frame, -1 for none (the thread goes with it).
    int32_t SpriteFrame() const;

private:
    void PatternWebsAndFans();
    void PatternWebFanAndSpirals();
};

// What the three emitters share: invisible, untouchable, no score and no drop.
class TindrelEmitter : public Enemy {
public:
    TindrelEmitter(float x, float y, bool variant);

    float HitRadius() const override { return 0.0f; }
    int32_t ScoreValue() const override { return 0; }
    int32_t DropKind() const override { return 0; }
};

// The spell's web: flies out fast, speeding up, scattering bullets that wait long
// and then launch along its line, spread a little.
class Tindrel1_Web1 : public TindrelEmitter {
public:
    static constexpr int32_t kClassCode = 10022;

    Tindrel1_Web1(float x, float y, float angle);
    void Update() override;

    float angle = 0;
};

// The normal attack's web: slower; how far it scatters grows with its age.
class Tindrel1_Web2 : public TindrelEmitter {
public:
    static constexpr int32_t kClassCode = 10023;

    Tindrel1_Web2(float x, float y, bool variant, float angle);
    void Update() override;

    float angle = 0;
};

// A spiral laid bullet by bullet, tightening toward its centre; every bullet waits
// until the last is laid, then they all set off together.
class Tindrel1_Spiral : public TindrelEmitter {
public:
    static constexpr int32_t kClassCode = 10021;

    Tindrel1_Spiral(float x, float y, uint8_t side, bool variant);

    // Links a new spiral into the enemy pool (one draw for its turn once it has a
    // slot); null when the pool refuses.
    static Tindrel1_Spiral* Spawn(float x, float y, uint8_t side, bool variant);

    void Update() override;
    bool IsAlive() const override;
    int32_t DeathEffect() const override { return 1; }

    // Bullets a spiral lays over its life on a difficulty.
    static int32_t BulletsLaid(int32_t difficulty);

    float angle = 0;    // the turning direction of the next bullet
    uint8_t side = 0;   // set: laid the other way round
};
