// Bosses: one at a time in the stage's boss pool. The base walks a per-boss table of
// phase kinds (entrance, talks, pauses, attack introductions, spell declarations,
// attacks, spells, defeat), starts and ends attacks with their hit points and time
// limits, pays their results, keeps the spell history, runs the attack cycle the
// patterns read and the homing gauge, moves between waypoints and draws the boss's
// display. A boss class gives its phase and attack tables and its own operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "stage/object.h"

class Barrier;
class HomingAttack;

// The values a phase table holds.
namespace PhaseKinds {
constexpr int32_t Free = 0;           // the class's IsPhaseOver ends it
constexpr int32_t AttackIntro = 1;    // loads the next attack, starts it after 90 frames
constexpr int32_t Attack = 2;
constexpr int32_t SpellDeclare = 3;   // loads the spell, starts it after 240 frames
constexpr int32_t Spell = 4;
constexpr int32_t Pause = 5;          // 120 frames of rest
constexpr int32_t Talk = 6;           // a stage dialogue runs
constexpr int32_t Entrance = 7;       // like AttackIntro, counted on the phase frame
constexpr int32_t PracticeStart = 8;  // spell practice: 120 frames, then the practised spell
constexpr int32_t PracticeEnd = 9;    // spell practice: the end after the spell
}  // namespace PhaseKinds

// How a spell ended.
namespace SpellResult {
constexpr int32_t Captured = 0;
constexpr int32_t Failed = 1;
constexpr int32_t TimedOut = 2;
constexpr int32_t HomingHalf = 3;
constexpr int32_t HomingFull = 4;
}  // namespace SpellResult

// The record of one attack: loaded whole when it is announced, reset whole at its end.
struct BossAttackParams {
    int32_t spellId = -1;       // spell 0..8, -1 for a normal attack
    int32_t timeLimit = 0;      // frames
    int32_t maxHp = 0;          // hit points it starts with
    int32_t bonus = 0;          // base of the result bonus
    uint8_t immune = 0;         // cannot be shot down; ends by time-out
    uint16_t dropClass = 0;     // items at the end: 0 none, 2 or 3
    int32_t damageCap = 0;      // gauge gain at which the damage factor reaches its floor
    float volleyFactor = 1.0f;  // on the homing volley's power per shot
    float gaugeFactor = 1.0f;   // on the chain meter's gain
};

struct Waypoint {
    float x = 0;
    float y = 0;
};

// Bytes of one boss pool cell: every boss class fits in it.
constexpr size_t kBossCellBytes = 4096;

class Boss : public Unit {
public:
    static constexpr int32_t kWaypoints = 11;

    // Takes its place as the stage's boss. practiceSpell 0 walks the phase table from
    // phase 0; another value waits 120 frames and jumps to that spell.
    Boss(int32_t practiceSpell, int32_t bossNumber);
    ~Boss() override;

    void Update() override;
    // Age, position, then the alive test below.
    bool Step() override;
    // False once the boss has walked past its last phase.
    bool IsAlive() const override;

    // ---- what a boss class gives ----
    // The phase table (phase kinds by Boss.phase).
    virtual std::span<const int32_t> PhaseTable() const { return {}; }
    // The record of attack n on a difficulty; false (out untouched) for an n that
    // names none of the boss's attacks.
    virtual bool AttackRecord(int32_t /*n*/, int32_t /*difficulty*/, BossAttackParams& /*out*/) const {
        return false;
    }
    virtual bool IsStageBoss() const { return false; }
    virtual void DrawHudExtra() const {}
    virtual int32_t PhaseCount() const { return static_cast<int32_t>(PhaseTable().size()); }
    // Set-up when a phase begins (moves, barriers, attack cycle).
    virtual void InitPhase() {}
    // End test of a Free phase.
    virtual bool IsPhaseOver() { return false; }
    // Per-phase work before the movement step (music, movement routines).
    virtual void PhaseExtras() {}
    // The bullet pattern of the current phase.
    virtual void UpdatePattern() {}
    // Spell practice: straight to the declaration of that spell.
    virtual void StartPractice(int32_t /*spell*/) {}
    // The spell background, drawn into the field image before the objects.
    virtual void DrawSpellBackground() const {}
    // Bullets aimed at the boss fade against its own radius.
    float BulletFadeRadius() const override { return auxFloat; }

    // ---- the phase machine ----
    // Loads Boss.attack with the record of Boss.attackIndex on the game's difficulty;
    // an index past the boss's attacks leaves it.
    void SetAttackParams();
    // The kind of the current phase: Free for a negative phase or one past the table.
    int32_t PhaseKind() const;
    // No spell declaration follows the current phase in the table.
    bool LastSpellDeclared() const;
    void NextPhase();
    void StartAttack();
    void EndAttack(int32_t result);
    // Normal attacks: message 7..11 and its bonus base.
    void GiveAttackResult(int32_t message, int32_t bonusBase);
    void GiveSpellResult(int32_t spellId, int32_t result, int32_t bonusBase);
    // The bonus of an attack ended now with that result (messages 7..11 for a normal
    // attack, SpellResult values for a spell).
    int32_t ComputeBonus(int32_t result, int32_t bonusBase) const;

    // ---- the attack cycle ----
    // durations: [d0, d1, 60, d3, d4, d5, 0, 0, 0, 0].
    void SetAttackCycle(int32_t d0, int32_t d1, int32_t d3, int32_t d4, int32_t d5);
    // Step 0..9 of the cycle, -1 before it starts (or when it has no length).
    int32_t CycleStep() const;
    // Frame inside the current step (the phase frame before the cycle starts).
    int32_t CycleFrame() const;

    // ---- the homing gauge ----
    // An absorbed group-500 bullet during a release: the meter and chain rise, a
    // volley goes out.
    void RaiseChain();
    void AddGauge(int32_t amount);
    void DecayGauge();
    void LaunchHomingVolley();
    // The factor on the ship's gauge gains while the boss is present.
    float DamageFactor() const;
    // A homing attack's head against the boss; true on a hit (damage dealt).
    bool CheckHomingHit(HomingAttack& homing);
    // Power per shot of a volley at a chain level for a character (factor 1.0).
    static float VolleyPower(int32_t character, int32_t chainLevel);

    // Straight to a phase (a spell practice's jump): the attack's record, the boss at
    // (210, 120), the phase's set-up; gathering puts every waypoint there too, with
    // the last one as the target.
    void JumpToPhase(int32_t attack, int32_t phase, bool gatherWaypoints);

    // ---- movement ----
    void MoveToWaypoint(int32_t frames, int32_t toIndex, int32_t mode);
    void MoveTo(int32_t frames, float tx, float ty);
    void UpdateMove();
    void Wander();
    void MoveAttackWaypoints();

    // ---- music ----
    // One frame of a boss's music change: the stage theme fades out over phase
    // frames 0..59, and at 60 it stops and the boss theme starts.
    void FadeMusicInto(int32_t stageTheme, int32_t bossTheme) const;

    // ---- spell background and defeat ----
    void UpdateSpellBackground();
    // The veil and the ripple shared by most bosses.
    void DrawRippleBackground() const;
    // The veil's strength this frame (0: none).
    int32_t SpellVeilStrength() const;
    // Explosions and debris of a defeated stage boss, one call a frame.
    void DefeatEffect();

    // ---- display ----
    void DrawHud() const;
    void DrawSpellName(int32_t spellId, int32_t fade) const;
    void DrawGauge() const;
    void DrawChain(int32_t x, int32_t y, float scale) const;

    uint8_t attackRunning = 0;
    int32_t phase = 0;
    int32_t phaseKind = 0;
    int32_t phaseCount = 0;
    int32_t attacksLeft = 99;
    int32_t attackIndex = 0;
    int32_t phaseFrame = -1;
    int32_t attackFrame = 0;
    uint8_t attackStarted = 0;
    int32_t practiceSpell = 0;
    Waypoint waypoints[kWaypoints];
    int32_t moveFrame = 0;
    int32_t moveDuration = 0;
    int32_t moveMode = 2;
    int32_t moveFrom = 0;
    int32_t moveTo = 0;
    uint8_t sideToggle = 0;
    uint8_t moving = 0;
    Handle<Barrier> barrier;   // the current ring, not owned
    BossAttackParams attack;
    int32_t patternCounter = 0;
    int32_t damageTaken = 0;
    int32_t cycle[10] = {100, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t cycleDelay = 0;
    int32_t chainLevel = 0;
    int32_t gaugeMeter = 0;
    int32_t chainTimer = 0;
    int32_t volleyCount = 0;
    int32_t homingDamage = 0;
    float auxFloat = 0;
    int32_t auxInt = 0;
    int32_t difficulty = 0;
    // Damage the stage deducts before the shots of the frame.
    int32_t pendingDamage = 0;

private:
    // The transition of the current kind; true when it changed the phase.
    bool RunTransition();
    bool TransitionAttack();
    bool TransitionSpell();
    // Message 7..11 of a normal attack shot down or broken.
    int32_t JudgeAttack() const;
    // The running release ends after a spell broken by homing (no score, no sound).
    void EndReleaseByBreak();
    void ClearPhaseCounters();
    void AfterPhaseChange();
    void CountSpell(int32_t spellId, bool capture) const;
};

// The record of attack n from a table of records that do not change with the
// difficulty; false for an n past the table.
bool AttackRecordFrom(std::span<const BossAttackParams> table, int32_t n, BossAttackParams& out);

// Makes a boss of a number on a slot of the stage's boss pool.
using BossMaker = Boss* (*)(Pool<Boss>& pool, int32_t practiceSpell);
// Puts a stand-in over the maker of boss number id (1..4) (null: the boss's own
// again); returns the maker it replaces.
BossMaker SetBossMaker(int32_t id, BossMaker maker);

// Creates boss number id (1..4) with a practice spell (0 in stage scripts); nothing
// for another id or while a boss is on the field.
void CreateBossById(int32_t id, int32_t practiceSpell);

// The boss of the field, or null; Present: only while it is present on the field.
Boss* CurrentBoss();
Boss* PresentBoss();
