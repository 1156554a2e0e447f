// Sprelle, the boss of stage 2, a night-bird singer. She comes down from the top,
// fights a normal attack of sweeping fans, talks, turns the stage's music into her
// theme, and fights four spells with a second normal attack (a double sweep) among
// them; during two spells the field goes dark outside a window round the player.
// She falls with the stage boss's explosions before a closing talk.
//
// Her phases, attack table, moves, sprite and the two normal attacks live in
// boss_sprelle1.cpp; the four spells (their patterns and the things they launch)
// in boss_sprelle1_spells.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "enemies/boss.h"
#include "enemies/enemy.h"

// A turning spray of her sixth spell on one difficulty: bullets a frame, angle
// spread, speed and its spread, turn a frame.
struct SprelleSpray {
    float rate, angleSpread, speed, speedSpread, turn;
};

class Boss_Sprelle1 : public Boss {
public:
    // Her phases by what they hold.
    enum Phase : int32_t {
        kEntrance = 0,
        kSweeps = 1,          // attack 0
        kToCentre = 2,        // 121 frames
        kTalk = 3,
        kDeclareSpell5 = 4,   // and the music change
        kSpell5 = 5,
        kIntroDoubleSweep = 6,
        kDoubleSweep = 7,     // attack 2
        kDeclareSpell6 = 8,
        kSpell6 = 9,
        kRestBeforeSpell7 = 10,
        kDeclareSpell7 = 11,
        kSpell7 = 12,
        kRestBeforeSpell8 = 13,
        kDeclareSpell8 = 14,
        kSpell8 = 15,
        kDefeat = 16,         // 241 frames
        kClosingTalk = 17,
    };

    // The lit window's radius when there is no darkness; below kDarkFrom it is drawn.
    static constexpr float kNoDarkness = 750.0f;
    static constexpr double kDarkFrom = 740.0;

    explicit Boss_Sprelle1(int32_t practiceSpell);

    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 60.0f; }
    std::span<const int32_t> PhaseTable() const override;
    void SetAttackParams() override;
    bool IsStageBoss() const override { return true; }
    void InitPhase() override;
    bool IsPhaseOver() override;
    void PhaseExtras() override;
    void UpdatePattern() override;
    void StartPractice(int32_t spell) override;
    // The veil and ripple of every spell, and the darkness round the player's ship.
    void DrawSpellBackground() const override;

    // Straight to the declaration of attack n (1, 3, 4 or 5: spells 5 to 8), at
    // (210, 120).
    void JumpToAttack(int32_t n);

    // The record of attack n (0 and up) on a difficulty; false for a negative n.
    static bool AttackParams(int32_t n, int32_t difficulty, BossAttackParams& out);

    // The sprite cell (0..14) shown this frame, -1 for none, and whether it is mirrored.
    int32_t SpriteCell(bool& mirrored) const;

    // The darkness round the ship (the lit window's square and the blend strength).
    void DrawDarkness() const;

    uint8_t sideFlag = 0;         // side of the next move and sweep, and of spell 5's turns
    float baseAngle = 0;          // base direction of the sweeps and rings
    float baseAngle2 = 0;         // second base direction (spells 6 and 7)
    int32_t ringTimer = 0;        // countdown of spell 7's ring
    int32_t aimedRingTimer = 0;   // countdown of spell 7's aimed ring

private:
    // Moves of the normal attacks: a move to one side, a wait, a move to the other.
    void MoveNonSpell();
    // Attack 0: fans swept while she moves.
    void Pattern0();
    // Attack 2: a double sweep every 240 frames.
    void Pattern2();

    // The spells (boss_sprelle1_spells.cpp).
    // Spell 5: the walk, the growing ring and the darkness closing in; spiral
    // volleys and the birds.
    void MoveAttack1();
    void Pattern1();
    // Spell 6: curtains, a stream from the top, a spray and its counter-spray; and
    // the ring growing round her.
    void Pattern3();
    void Spell6Ring();
    // One turning spray of spell 6 (the spray, or the counter-spray).
    void Spray(const SprelleSpray& row, float& angle, uint16_t graphic, bool clockwise);
    void Pattern4();
    void Pattern5();
    // A spell that is not built yet ends the moment it starts (no result, no items).
    void SkipSpell();
};

// The maker of boss number 4.
Boss* MakeBoss_Sprelle1(Pool<Boss>& pool, int32_t practiceSpell);

// A bird of spell 5: it flies out sideways, turns at a side wall and fires up and
// down while it crosses back, then leaves the field. Nothing hits it.
class Sprelle1_Bird1 : public Enemy {
public:
    static constexpr int32_t kClassCode = 10026;

    // Draws its firing phase (one draw).
    Sprelle1_Bird1(const Boss& owner, float x, float y, float speed, float angle, bool special);

    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 0.0f; }
    int32_t ScoreValue() const override { return 0; }
    int32_t DropKind() const override { return 0; }
    int32_t DeathEffect() const override { return 1; }

    Handle<Character> owner;   // the boss: the target its bullets record
    int32_t delay = 0;         // 0..120 added to the age in its firing rhythm
    uint8_t bounced = 0;       // it has turned at a side wall and fires
    uint8_t special = 0;       // other bullets, and a group-500 one now and then

private:
    void Fire();
};
