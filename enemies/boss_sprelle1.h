// Sprelle, the boss of stage 2, a night-bird singer. She comes down from the top,
// fights a normal attack of sweeping fans, talks, turns the stage's music into her
// theme, and fights four spells with a second normal attack (a double sweep) among
// them; during two spells the field goes dark outside a window round the player.
// She falls with the stage boss's explosions before a closing talk.
//
// Her phases, attack table, moves, sprite, darkness and the two normal attacks live
// in boss_sprelle1.cpp; the four spells (their patterns and the things they
// launch) in boss_sprelle1_spells.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "enemies/boss.h"
#include "enemies/enemy.h"
#include "stage/bullets/eshot_param.h"
#include "stage/effects/barrier.h"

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
    // Every n from 0 has a record: those past her table repeat her last normal attack's.
    bool AttackRecord(int32_t n, int32_t difficulty, BossAttackParams& out) const override;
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
    void Spray(const SprelleSpray& row, float& angle, BulletGraphic graphic, bool clockwise);
    // Spell 7: turning lasers, side streams, two timed rings and aimed volleys.
    void Pattern4();
    void Spell7Volleys();
    // Spell 8: blind loves to fixed and aimed points, hearts, the darkness.
    void Pattern5();
};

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

// A blind love of spell 8: it glides toward its point inside a small purple ring
// and bursts after 120 frames into a star-shaped ring. Nothing but a kind-2 bomb
// takes it (then it does not burst).
class Sprelle1_BlindLove : public Enemy {
public:
    static constexpr int32_t kClassCode = 10025;
    static constexpr int32_t kLifetime = 120;

    // flags: 6, or 7 for the second colour.
    Sprelle1_BlindLove(const Boss& owner, float x, float y, float targetX, float targetY, uint8_t flags);

    void Update() override;
    // Age, position, then the alive test; the burst when its time has come.
    bool Step() override;
    bool IsAlive() const override { return age <= lifetime; }
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 0.0f; }
    int32_t ScoreValue() const override { return 0; }
    int32_t DropKind() const override { return 0; }
    int32_t DeathEffect() const override { return 1; }

    // The ring of bullets it bursts into.
    void Burst();

    int32_t difficulty = 0;      // at launch: its ring's radius and its burst
    Handle<Character> owner;     // the boss: the target of the burst
    Handle<Barrier> barrier;     // its ring
    float targetX = 0;
    float targetY = 0;
    int32_t lifetime = kLifetime;
};

// A heart of spell 8: an invisible emitter that lays, over its first frames, a heart
// of still bullets pointing at the ship; at its age 60 the whole heart flies that
// way. Shots and bombs hit it like any enemy; a lost heart lays no more.
class Sprelle1_Heart : public Enemy {
public:
    static constexpr int32_t kClassCode = 10025;
    static constexpr int32_t kLifetime = 90;

    // variant 2 takes the second colour.
    Sprelle1_Heart(const Boss& owner, float x, float y, float angle, int32_t variant);

    // Age, then the heart's row of this age while it lives.
    bool Step() override;
    bool IsAlive() const override { return age < kLifetime; }
    float HitRadius() const override { return 0.0f; }
    int32_t ScoreValue() const override { return 0; }
    int32_t DropKind() const override { return 0; }
    int32_t DeathEffect() const override { return 1; }

    // Bullets a whole heart lays on a difficulty.
    static int32_t BulletsLaid(int32_t difficulty);

    Handle<Character> owner;   // the boss: the target of its bullets (not the core's)
    float angle = 0;           // toward the ship at launch: the way it points and flies

private:
    void Fire();
};
