// The boss base: the phase machine, attacks and their results, the spell history,
// the spell background's ripple and the defeat effect, the attack cycle and the
// homing gauge.
#include "enemies/boss.h"

#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/random.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "stage/effects/barrier.h"
#include "stage/effects/messages.h"
#include "stage/effects/particle.h"
#include "stage/field.h"
#include "stage/player/bomb.h"
#include "stage/player/homing.h"
#include "stage/player/item.h"
#include "stage/player/ship.h"
#include "stage/ripple.h"
#include "stage/rules.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {

// Every caller in this file tests the returned ship for null before using it, since the field may
// hold no ship.
MyShip* StageShip() { return Field().Ship(); }

}  // namespace

// The static_cast does no check, so the result is only usable when the field's current boss unit
// was made as a Boss; a null unit stays null.
Boss* CurrentBoss() { return static_cast<Boss*>(Field().CurrentBossUnit()); }

Boss* PresentBoss() { return static_cast<Boss*>(Field().PresentBossUnit()); }

// hp starts at 1 and stays there until StartAttack refills it to attack.maxHp, and the attack
// defaults set here are replaced by SetAttackParams at the first intro or declaration frame. The
// boss registers with the field last, after all its own fields are set.
Boss::Boss(int32_t practiceSpell, int32_t bossNumber) : Unit(330.0f, -100.0f) {
    kind = bossNumber;
    hp = 1;
    flags = 0;
    damageFactor = 1.0f;
    attack.timeLimit = 3600;
    attack.maxHp = 1000;
    attack.bonus = 100000;
    attack.damageCap = 10000;
    // A practice run starts at phase -1 with the PracticeStart kind; after 120 frames
    // RunTransition advances the phase and starts the given spell.
    if (practiceSpell != 0) {
        phase = -1;
        phaseKind = PhaseKinds::PracticeStart;
    }
    difficulty = g_gameState.difficulty;
    this->practiceSpell = practiceSpell;
    Field().BossArrives(*this);
}

Boss::~Boss() = default;

// ---- phases ----------------------------------------------------------------------------

int32_t Boss::PhaseKind() const {
    // Any phase outside the table maps to Free, including -1, the -2 that EndAttack sets in spell
    // practice, and the 999 set after a practice ends.
    const std::span<const int32_t> table = PhaseTable();
    if (phase < 0 || phase >= static_cast<int32_t>(table.size())) return PhaseKinds::Free;
    return table[phase];
}

// EndAttack advances attackIndex, so the next call reads the record of the following attack.
void Boss::SetAttackParams() { AttackRecord(attackIndex, g_gameState.difficulty, attack); }

// On an index outside the table, out is left untouched and false is returned.
bool AttackRecordFrom(std::span<const BossAttackParams> table, int32_t n, BossAttackParams& out) {
    if (n < 0 || n >= static_cast<int32_t>(table.size())) return false;
    out = table[static_cast<size_t>(n)];
    return true;
}

// Resets the motion and every per-phase counter, then rereads phaseKind from the table for the
// current phase, so it must run after phase has been changed.
void Boss::ClearPhaseCounters() {
    vx = 0;
    vy = 0;
    phaseFrame = 0;
    attackFrame = 0;
    patternCounter = 0;
    damageTaken = 0;
    moveFrame = 0;
    moving = 0;
    phaseKind = PhaseKind();
    if (MyShip* s = StageShip()) {
        // A queued volley is dropped.
        s->homingCharge = 0;
        s->homingPower = 0;
    }
}

// Callers that need a kind the table does not give, such as PracticeEnd, overwrite phase or
// phaseKind after this call.
void Boss::NextPhase() {
    ++phase;
    ClearPhaseCounters();
}

// InitPhase runs after the counters are cleared; a Talk phase sets the field's talk state to 1,
// and the Talk transition waits for the field to bring it back to 0.
void Boss::AfterPhaseChange() {
    InitPhase();
    if (phaseKind == PhaseKinds::Talk) Field().SetTalkState(1);
}

// The counters go up first, so the first Update after ClearPhaseCounters sees phaseFrame and
// attackFrame at 1, the frame the transitions use to load attack parameters. The gauge decays on
// every frame, whatever the phase.
void Boss::Update() {
    ++phaseFrame;
    ++attackFrame;
    const int32_t kindNow = PhaseKind();
    if (kindNow == PhaseKinds::SpellDeclare || kindNow == PhaseKinds::Spell) UpdateSpellBackground();
    // PhaseKind() returns Free for phase -1, so this keeps the practice start kind in force until
    // the transition moves on.
    if (phase == -1) phaseKind = PhaseKinds::PracticeStart;
    if (phaseKind != PhaseKinds::Free && RunTransition()) AfterPhaseChange();
    // Free phases have no transition of their own and advance only when IsPhaseOver reports the
    // end.
    if (phaseKind == PhaseKinds::Free && IsPhaseOver()) {
        NextPhase();
        AfterPhaseChange();
    }
    PhaseExtras();
    UpdateMove();
    UpdatePattern();
    DecayGauge();
}

// Scans the phases after the current one (from 0 when phase is negative) for a SpellDeclare.
// Example: table {Talk, SpellDeclare, Spell} at phase 1 scans only index 2 and returns true.
bool Boss::LastSpellDeclared() const {
    const std::span<const int32_t> table = PhaseTable();
    for (int32_t p = phase < 0 ? 0 : phase + 1; p < static_cast<int32_t>(table.size()); ++p)
        if (table[p] == PhaseKinds::SpellDeclare) return false;
    return true;
}

// True means the phase changed and Update must run AfterPhaseChange. The practice cases return
// false even when they advance, so InitPhase is not called for them.
bool Boss::RunTransition() {
    StageField& s = Field();
    switch (phaseKind) {
    case PhaseKinds::AttackIntro:
    case PhaseKinds::Entrance: {
        if (attackFrame == 1) SetAttackParams();
        // The transition fires when waited reaches 91, after 90 full frames of entrance or intro.
        const int32_t waited = phaseKind == PhaseKinds::Entrance ? phaseFrame : attackFrame;
        if (waited <= 90) return false;
        barrier.Reset();   // the old ring fades by itself
        // StartAttack calls NextPhase itself, moving from the intro or declaration into the attack
        // or spell phase.
        StartAttack();
        return true;
    }
    case PhaseKinds::SpellDeclare:
        if (attackFrame == 1) {
            PlaySe(SE_Spell_Assert, true);
            SetAttackParams();
            // The stage clear is prepared on the first declaration frame of a stage boss's last
            // spell.
            if (IsStageBoss() && LastSpellDeclared()) s.PrepareStageClear();
        }
        if (phaseFrame <= 240) return false;
        barrier.Reset();
        StartAttack();
        return true;
    case PhaseKinds::Attack: return TransitionAttack();
    case PhaseKinds::Spell: return TransitionSpell();
    case PhaseKinds::Pause:
        if (phaseFrame <= 120) return false;
        NextPhase();
        return true;
    case PhaseKinds::Talk:
        if (s.TalkState() != 0) return false;
        NextPhase();
        return true;
    case PhaseKinds::PracticeStart:
        if (phaseFrame > 120) {
            NextPhase();
            StartPractice(practiceSpell);
        }
        return false;
    case PhaseKinds::PracticeEnd:
        // The flash comes at frame 60; from frame 181 the phase is set to 999 and the field ends
        // the game.
        if (phaseFrame == 60) SpawnParticle(ParticleKind::kHitFlash, x, y, 0, 0, 0);
        if (phaseFrame > 180) {
            NextPhase();
            phase = 999;
            s.OnGameOver();
        }
        return false;
    default: return false;
    }
}

// Codes returned: 8 when there is no ship or its capture flag is cleared, 11 when homing damage
// reached maxHp, 10 when it reached half, else 7. Example: maxHp 1000 and homingDamage 600 give
// 10.
int32_t Boss::JudgeAttack() const {
    const MyShip* s = StageShip();
    if (!s || !s->captureFlag) return 8;
    if (homingDamage >= attack.maxHp) return 11;
    if (homingDamage >= attack.maxHp / 2) return 10;
    return 7;
}

// Only hp below zero ends the attack; hp 0 does not. chainTimer is set to -100 after the result,
// and DecayGauge counts it back up toward 0.
bool Boss::TransitionAttack() {
    const StageField& s = Field();
    int32_t message;
    if (flags & UnitFlag::HomingBroken) {
        // A broken attack waits for its volley to land; it has no time-out.
        if (!(s.IsOpen() && s.HaveHomingAttacksLanded()) || hp >= 0) return false;
        message = JudgeAttack();
        GiveAttackResult(message, attack.bonus);
        chainTimer = -100;
        return true;
    }
    if (hp < 0) {
        PlaySe(SE_Crash1, true);
        message = JudgeAttack();
    } else if (attackFrame > attack.timeLimit) {
        message = 9;
    } else {
        return false;
    }
    GiveAttackResult(message, attack.bonus);
    return true;
}

// Mirrors TransitionAttack with spell results; captureOk is read once before either path.
bool Boss::TransitionSpell() {
    const StageField& s = Field();
    const MyShip* ship = StageShip();
    const bool captureOk = ship && ship->captureFlag;
    int32_t result;
    if (flags & UnitFlag::HomingBroken) {
        if (!(s.IsOpen() && s.HaveHomingAttacksLanded()) || hp >= 0) return false;
        if (!captureOk) result = SpellResult::Failed;
        else if (homingDamage >= attack.maxHp) result = SpellResult::HomingFull;
        else if (homingDamage >= attack.maxHp / 2) result = SpellResult::HomingHalf;
        else result = SpellResult::Captured;
        GiveSpellResult(attack.spellId, result, attack.bonus);
        // Only the homing half and full results also end the release.
        if (result == SpellResult::HomingHalf || result == SpellResult::HomingFull) EndReleaseByBreak();
        chainTimer = -100;
        return true;
    }
    if (hp < 0) {
        PlaySe(SE_Crash1, true);
        result = captureOk ? SpellResult::Captured : SpellResult::Failed;
    } else if (attackFrame > attack.timeLimit) {
        result = SpellResult::TimedOut;
    } else {
        return false;
    }
    GiveSpellResult(attack.spellId, result, attack.bonus);
    return true;
}

// Does nothing while the field is closed; otherwise it breaks the release, empties the global
// gauge, puts the ship into Overcharged with its state frames restarted, and clears the boss's
// chain state.
void Boss::EndReleaseByBreak() {
    StageField& s = Field();
    if (!s.IsOpen()) return;
    s.BreakRelease();
    g_gameState.gauge = 0;
    if (MyShip* ship = s.Ship()) {
        ship->state = ShipState::Overcharged;
        ship->stateFrames = 0;
    }
    chainLevel = 0;
    gaugeMeter = 0;
    homingDamage = 0;
    chainTimer = 0;
}

// Untouchable is rewritten on every step: cleared while an attack runs, set otherwise. The
// countdown sounds at 600, 540, … 60 frames left, ten ticks. Once IsAlive fails the field is told
// the boss leaves and false is returned.
bool Boss::Step() {
    Character::Step();
    if (attackRunning) {
        flags &= static_cast<uint8_t>(~UnitFlag::Untouchable);
        const int32_t left = attack.timeLimit - attackFrame;
        // The last ten seconds are counted out.
        if (left >= 1 && left <= 600 && left % 60 == 0) PlaySe(SE_System_OK, true);
    } else {
        flags |= UnitFlag::Untouchable;
    }
    if (IsAlive()) return true;
    Field().BossLeaves();
    return false;
}

// The negative practice phases count as alive.
bool Boss::IsAlive() const { return phase <= phaseCount - 1; }

// ---- attacks and results ---------------------------------------------------------------

void Boss::StartAttack() {
    // A fresh attack: hp refilled, immune attacks let shots pass and take no damage, the ship's
    // capture flag set to 1 so a later loss shows in the judgement, a spell's attempt counted, and
    // the previous attack's chain, meter and broken flag cleared.
    hp = attack.maxHp;
    if (attack.immune) flags |= UnitFlag::ShotsPass | UnitFlag::NoDamage;
    damageFactor = 1.0f;
    flags &= static_cast<uint8_t>(~UnitFlag::Untouchable);
    NextPhase();
    if (MyShip* s = StageShip()) s->captureFlag = 1;
    if (attack.spellId != -1) {
        CountSpell(attack.spellId, false);
        Field().StartSpell();
    }
    flags &= static_cast<uint8_t>(~UnitFlag::HomingBroken);
    chainLevel = 0;
    gaugeMeter = 0;
    homingDamage = 0;
    chainTimer = 0;
    volleyCount = 0;
    attackStarted = 1;
    attackRunning = 1;
}

// attack is reset to defaults last, so callers compute the bonus before calling this.
void Boss::EndAttack(int32_t result) {
    --attacksLeft;
    ++attackIndex;
    attackRunning = 0;
    // The bullets of the attack are cancelled and made collectable.
    SpawnBomb(MyBombKind::AttackEnd, x, y, 30, this);
    SpawnBomb(MyBombKind::Collect, 0, 0, 45, nullptr);
    SpawnBomb(MyBombKind::Silent, x, y, 30, this);
    NextPhase();
    // In spell practice the boss goes to PracticeEnd at phase -2, which RunTransition closes 180
    // frames later.
    if (g_gameState.mode == GameMode::SpellPractice) {
        phase = -2;
        phaseKind = PhaseKinds::PracticeEnd;
    }
    flags |= UnitFlag::Untouchable;
    damageFactor = 1.0f;
    const bool full = result == SpellResult::Captured || result == SpellResult::HomingFull;
    // Drop class 3 gives 111 for a full result and 110 otherwise; class 2 gives 110 or 2; other
    // classes drop nothing.
    if (attack.dropClass == 3) DropItems(*this, full ? 111 : 110);
    else if (attack.dropClass == 2) DropItems(*this, full ? 110 : 2);
    attack = BossAttackParams{};
}

// Example: timeLimit 3600 and attackFrame 1600 give 2000 frames, a share of 1.5 and 150000 from a
// base of 100000; HomingFull gives 3600 - 320 = 3280 frames, share 2.14, 214000. At the time-out
// frame 3601 the share is 0.4995.
int32_t Boss::ComputeBonus(int32_t result, int32_t bonusBase) const {
    int32_t frames = attack.timeLimit - attackFrame;
    // A spell broken with full homing damage counts its frames one fifth.
    if (result == SpellResult::HomingFull) frames = attack.timeLimit - attackFrame / 5;
    const double share = static_cast<double>(frames) * 0.0005 + 0.5;
    return vmath::TruncToInt(share * static_cast<double>(bonusBase));
}

namespace {

// trunc(bonus x factor) down to a multiple of 100, added when not negative.
void PayBonus(int32_t bonus, double factor) {
    // Example: 123456 × 0.2 = 24691.2, truncated to 24691, then 24600.
    const int32_t points = vmath::TruncToInt(static_cast<double>(bonus) * factor) / 100 * 100;
    if (points >= 0) AddScore(points);
}

// Only the shown figure is capped; PayBonus receives the uncapped bonus.
int32_t Shown(int32_t bonus) { return bonus < 99999999 ? bonus : 99999999; }

}  // namespace

void Boss::GiveAttackResult(int32_t message, int32_t bonusBase) {
    const int32_t bonus = ComputeBonus(message, bonusBase);
    SpawnInformation(message, Shown(bonus));
    // Codes 8 and 9 pay a fifth, 10 pays seven tenths, the others the full bonus.
    const double factor = message == 8 || message == 9 ? 0.2 : message == 10 ? 0.7 : 1.0;
    PayBonus(bonus, factor);
    EndAttack(message);
}

void Boss::GiveSpellResult(int32_t spellId, int32_t result, int32_t bonusBase) {
    // The bonus is computed with the result as given, before the range check below.
    const int32_t bonus = ComputeBonus(result, bonusBase);
    static constexpr SeId kSounds[5] = {SE_Spell_Get, SE_Spell_Failed, SE_Spell_Timeout, SE_Spell_Absorb,
                                        SE_Spell_Doteat};
    static constexpr double kFactors[5] = {1.0, 0.2, 0.2, 0.7, 1.0};
    // Out-of-range results become Failed so the two tables are never indexed outside their five
    // entries.
    if (result < 0 || result > 4) result = SpellResult::Failed;
    if (result == SpellResult::Captured || result == SpellResult::HomingHalf || result == SpellResult::HomingFull)
        CountSpell(spellId, true);
    if (result == SpellResult::HomingHalf) AddPower(1);
    if (result == SpellResult::HomingFull) AddPower(3);
    PlaySe(kSounds[result], true);
    SpawnGlobalInfo(BannerKind::SpellResult + result, Shown(bonus));
    PayBonus(bonus, kFactors[result]);
    Field().EndSpell();
    EndAttack(result);
}

// Story and stage practice count into the game tallies, spell practice into the practice tallies,
// and other modes count nothing.
void Boss::CountSpell(int32_t spellId, bool capture) const {
    const GameState& gs = g_gameState;
    const int index = SpellResults::Index(gs.character, spellId, gs.difficulty);
    if (index < 0) return;
    SpellResults& r = g_spellResults;
    if (gs.mode == GameMode::Story || gs.mode == GameMode::StagePractice) {
        SpellResults::CountOne((capture ? r.gameCaptures : r.gameAttempts)[index]);
    } else if (gs.mode == GameMode::SpellPractice) {
        SpellResults::CountOne((capture ? r.practiceCaptures : r.practiceAttempts)[index]);
    }
}

// Sets the attack and phase directly and loads their parameters, without ClearPhaseCounters, so
// the frame counters keep running. Gathering puts every waypoint on the boss's new position.
void Boss::JumpToPhase(int32_t attackNumber, int32_t to, bool gatherWaypoints) {
    attackIndex = attackNumber;
    phase = to;
    phaseKind = PhaseKind();
    x = 210;
    y = 120;
    if (gatherWaypoints) {
        for (Waypoint& w : waypoints) w = Waypoint{210, 120};
        moveTo = kWaypoints - 1;
    }
    SetAttackParams();
    InitPhase();
}

// ---- music -------------------------------------------------------------------------------

void Boss::FadeMusicInto(int32_t stageTheme, int32_t bossTheme) const {
    // Example: bgmVolume 80 at phaseFrame 10 gives 80 × 0.8 = 64. From frame 50 the factor reaches
    // 0, so no volume is set until the tracks switch at frame 60.
    if (phaseFrame < 60) {
        const float left = Sub(1.0, Mul(0.02, phaseFrame));
        int32_t v = vmath::TruncToInt(Mul(static_cast<float>(g_config.bgmVolume), left));
        if (v > 100) v = 100;
        if (v > 0) SetBgmVolume(v, stageTheme);
    } else if (phaseFrame == 60) {
        StopBgm(stageTheme);
        PlayBgm(bossTheme, false);
    }
}

// ---- spell background and defeat -----------------------------------------------------

void Boss::UpdateSpellBackground() { AddRipple(static_cast<float>(age)); }

// Explosions fall on frames 4, 17, 24, 37, 44 and 57, six in all. Example: f = 4 and r1 = 50 give
// 20 + 10 + 50 = 80 pixels, with the vertical reach scaled by 0.8.
void Boss::DefeatEffect() {
    if (!IsStageBoss()) return;
    const int32_t f = phaseFrame;
    if (f < 60 && (f % 20 == 4 || f % 20 == 17)) {
        // The draws and the sound come whether or not a particle can be made.
        const int32_t r1 = GetRandomUpTo(100);
        const int32_t r2 = GetRandomUpTo(100);
        const float dist = Add(Add(20.0f, Div(static_cast<float>(20 * r1), 100.0f)), static_cast<float>(50 * (f % 3)));
        const float swing = Mul(0.5f, Div(static_cast<float>(r2 - 50), 50.0f));
        const float turns = Add(Add(static_cast<float>(f % 2), 0.5f), swing);
        const float a = Mul(3.14159, turns);
        PlaySe(SE_Crash1, true);
        const float px = Add(x, Mul(dist, vmath::Sin(a)));
        const float py = Add(y, Mul(Mul(0.8, dist), vmath::Cos(a)));
        SpawnParticle(ParticleKind::kDeathExplosion, px, py, 0, 0, 0);
    }
    auto debris = [&](ParticleKind kind, int32_t offset) {
        // The free slot is checked before the random draw, so a full particle list also consumes
        // no random value.
        if (!Field().particleList.HasFreeSlot()) return;
        const int32_t value = GetRandomUpTo(6) + offset;
        SpawnParticle(kind, x, y, 0, 0, value);
    };
    if (f == 70) {
        SpawnParticle(ParticleKind::kBossBlast, x, y, 0, 0, 0);
        PlaySe(SE_Crash4, true);
        for (int32_t o : {0, 20, 40}) debris(ParticleKind::kBossShock, o + 7);
    } else if (f == 80) {
        for (int32_t o : {-3, 17, 37}) debris(ParticleKind::kBossSmoke, o);
    }
}

// ---- the attack cycle ------------------------------------------------------------------

void Boss::SetAttackCycle(int32_t d0, int32_t d1, int32_t d3, int32_t d4, int32_t d5) {
    // Slot 2 is always 60 frames and slots 6 to 9 are empty.
    const int32_t durations[10] = {d0, d1, 60, d3, d4, d5, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) cycle[i] = durations[i];
}

namespace {

// Position m inside the cycle, or -1 when the cycle has no length.
int32_t CycleOffset(const int32_t (&cycle)[10], int32_t phaseFrame, int32_t delay) {
    // Example: cycle {30, 20, 60, 40, 10, 0} with delay 10 at phaseFrame 70 gives total 160 and
    // offset 60.
    int32_t total = 0;
    for (int32_t d : cycle) total += d;
    if (total <= 0) return -1;
    return (phaseFrame - delay) % total;
}

}  // namespace

int32_t Boss::CycleStep() const {
    // With the example above the running sums are 30, 50, 110, so offset 60 falls in slot 2;
    // zero-length slots never match because the sum does not grow.
    if (phaseFrame < cycleDelay) return -1;
    const int32_t m = CycleOffset(cycle, phaseFrame, cycleDelay);
    if (m < 0) return -1;
    int32_t sum = 0;
    for (int32_t i = 0; i < 10; ++i) {
        sum += cycle[i];
        if (m < sum) return i;
    }
    return -1;
}

int32_t Boss::CycleFrame() const {
    // Same example: slot 2 begins at 50, so the frame within it is 10. Before the delay or with an
    // empty cycle, phaseFrame is returned as is.
    if (phaseFrame < cycleDelay) return phaseFrame;
    const int32_t m = CycleOffset(cycle, phaseFrame, cycleDelay);
    if (m < 0) return phaseFrame;
    int32_t before = 0;
    for (int32_t i = 0; i < 10; ++i) {
        if (m < before + cycle[i]) return m - before;
        before += cycle[i];
    }
    return m;
}

// ---- the homing gauge -------------------------------------------------------------------

void Boss::RaiseChain() {
    // The meter is capped at 15000. The chain level is raised before the volley, so the volley's
    // power uses the new level.
    gaugeMeter += 10000;
    if (gaugeMeter > 15000) gaugeMeter = 15000;
    ++chainLevel;
    ++volleyCount;
    chainTimer = 20;
    LaunchHomingVolley();
}

void Boss::AddGauge(int32_t amount) {
    // Only a live chain gains. Example: gaugeFactor 1 and amount 400 add 1000.
    if (gaugeMeter <= 0 || chainLevel <= 0) return;
    const int32_t before = gaugeMeter;
    const float scaled = Mul(attack.gaugeFactor, static_cast<float>(amount));
    const float gain = Mul(scaled, 2.5);
    gaugeMeter = vmath::TruncToInt(Add(gain, static_cast<float>(gaugeMeter)));
    // A meter already above the top keeps growing.
    if (before <= 10000 && gaugeMeter > 10000) gaugeMeter = 10000;
}

void Boss::DecayGauge() {
    // At difficulty 5 the meter loses 125 a frame, so a full 15000 drains in 120 frames. The chain
    // timer moves one step toward 0 either way, and an empty meter drops the chain.
    gaugeMeter -= 100 + 5 * g_gameState.difficulty;
    if (gaugeMeter < 0) gaugeMeter = 0;
    if (chainTimer > 0) --chainTimer;
    else if (chainTimer < 0) ++chainTimer;
    if (gaugeMeter == 0) chainLevel = 0;
}

float Boss::VolleyPower(int32_t character, int32_t chainLevel) {
    // Example: character 1 at chain level 3 gives 50 × 1.25 × 1.25 = 78.125.
    float power = character == 0 ? 55.0f : 50.0f;
    const double rate = character == 2 ? 1.3 : 1.25;
    for (int32_t level = 1; level < chainLevel; ++level) power = Mul(power, rate);
    return power;
}

void Boss::LaunchHomingVolley() {
    const GameState& gs = g_gameState;
    const float power = Mul(VolleyPower(gs.character, chainLevel), attack.volleyFactor);
    // The higher thresholds never decide: the lowest that holds wins.
    int32_t homingClass = chainLevel > 3 ? 1 : 0;
    const int32_t p = gs.power;
    // Example: power 64 gives (64 - 48) / 8 + 3 = 5, plus a volleyCount of 2 makes 7 shots.
    const int32_t count = volleyCount + (p < 48 ? p / 8 : (p - 48) / 8 + 3);
    const float total = Mul(static_cast<float>(count), power);
    // When the whole volley would take more than the remaining hp, the attack breaks: play freezes
    // for 70 frames and the volley is sent as class 4.
    if (total > static_cast<float>(hp)) {
        flags |= UnitFlag::HomingBroken;
        Field().FreezePlay(70);
        PlaySe(SE_Absorb_Finish, true);
        SpawnGlobalInfo(BannerKind::HomingCutIn, gs.character);
        homingClass = 4;
    }
    if (MyShip* ship = StageShip()) ship->AddHomingCharge(count, vmath::TruncToInt(power), homingClass);
}

float Boss::DamageFactor() const {
    // With no cap the factor sits on its floor.
    if (attack.damageCap <= 0) return 0.25f;
    // Example: 2500 damage against a cap of 10000 gives 0.75 left and a factor of 1.0; the factor
    // ranges from 0.25 to 1.25.
    const float used = Div(static_cast<float>(damageTaken), static_cast<float>(attack.damageCap));
    float left = Sub(1.0f, used);
    if (left < 0) left = 0;
    return Add(left, 0.25f);
}

bool Boss::CheckHomingHit(HomingAttack& h) {
    // Untouchable or shots-pass bosses are skipped, and so is a homing shot that has already hit.
    if ((flags & (UnitFlag::Untouchable | UnitFlag::ShotsPass)) || h.hitIndex != -1) return false;
    // The point one step behind the head, clamped to the 200-entry path, is tested against the hit
    // radius.
    int32_t i = h.headIndex - 1;
    if (i < 0) i = 0;
    if (i > 199) i = 199;
    const float dx = Sub(h.pathX[i], x);
    const float dy = Sub(h.pathY[i], y);
    float sq = Add(Mul(dx, dx), Mul(dy, dy));
    // The floor keeps the square root's input above zero.
    if (sq < 0.0001f) sq = 0.0001f;
    const float d = vmath::Sqrtf(sq);
    if (d > HitRadius()) return false;
    // Each hit does at least 1 damage and scores 100 per damage point.
    const int32_t damage = h.damage > 1 ? h.damage : 1;
    homingDamage += damage;
    hp -= damage;
    AddScore(damage * 100);
    h.OnHit();
    // Only the breaking volley may bring the boss down.
    if (h.kind == 4 || h.kind == 9) h.SpawnHitParticle();
    else if (hp < 1) hp = 1;
    return true;
}
