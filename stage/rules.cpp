/*
 * Keeps the score as pairs of 32-bit parts that carry at 100,000,000, one pair for the game and
 * one for the stage, and turns score, bomb and power gains into extra lives, bombs, captions and
 * sounds through the shared g_gameState. Full bombs or full power spill over into points through
 * AddScore, so such gains can raise both score pairs. CheckExtend compares the game pair's whole
 * score with the next of seven thresholds and advances extendIndex by at most one per call.
 * AddAbsorb works on the stage field instead, feeding its gauge and absorb tally.
 */
#include "stage/rules.h"

#include "framework/game_state.h"
#include "framework/resources.h"
#include "stage/effects/messages.h"
#include "stage/effects/particle.h"
#include "stage/field.h"
#include "stage/player/ship.h"

namespace {

void AddToPair(int32_t& low, int32_t& high, int32_t amount) {
    // 64-bit while carrying, so a low part near its limit cannot overflow.
    const int64_t sum = static_cast<int64_t>(low) + amount;
    // E.g. low 99,999,000 plus 5,000 gives a sum of 100,004,000, so high gains 1 and low becomes
    // 4,000.
    high += static_cast<int32_t>(sum / 100000000);
    low = static_cast<int32_t>(sum % 100000000);
}

const int64_t kExtendThresholds[kExtendCount] = {5000000,  10000000,  20000000, 35000000,
                                                 60000000, 100000000, 200000000};

// A caption that follows the ship; nothing without a ship.
void ShipCaption(ParticleKind kind) {
    const MyShip* ship = Field().Ship();
    // The caption is spawned at (-100, -100) with the ship as its owner.
    if (ship) SpawnParticleWithOwner(kind, -100, -100, 0, *ship);
}

}  // namespace

void AddScoreTo(GameState& state, int32_t amount) {
    AddToPair(state.scoreLow, state.scoreHigh, amount);
    AddToPair(state.stageScoreLow, state.stageScoreHigh, amount);
}

void AddScore(int32_t amount) { AddScoreTo(g_gameState, amount); }

// Leaves the stage pair untouched, so the game and stage pairs can drift apart.
void AddGameScoreOnly(int32_t amount) { AddToPair(g_gameState.scoreLow, g_gameState.scoreHigh, amount); }

int64_t WholeScore(int32_t low, int32_t high) { return static_cast<int64_t>(high) * 100000000 + low; }

int64_t ExtendThreshold(int32_t index) {
    return index >= 0 && index < kExtendCount ? kExtendThresholds[index] : 0;
}

void CheckExtend() {
    GameState& gs = g_gameState;
    // An extendIndex of 7 or more means every threshold has been passed, and nothing more is
    // checked.
    if (gs.extendIndex < 0 || gs.extendIndex >= kExtendCount) return;
    if (WholeScore(gs.scoreLow, gs.scoreHigh) < kExtendThresholds[gs.extendIndex]) return;
    ExtendLife();
    ++gs.extendIndex;
}

void ExtendLife() {
    GameState& gs = g_gameState;
    if (gs.lives < 11) {
        PlaySe(SE_Item_Extend, true);
        SpawnInformation(CaptionKind::Extend, 0);
        ++gs.lives;
        return;
    }
    // Each of the three turns plays the bomb sound, also when it pays 1,000,000 points instead.
    // E.g. with 9 bombs: one bomb is added, then 2,000,000 points are paid.
    for (int i = 0; i < 3; ++i) {
        if (gs.bombs >= kMaxBombs) AddScore(1000000);
        else ++gs.bombs;
        PlaySe(SE_Item_Bomb, true);
    }
}

void AddBomb(bool withSound) {
    GameState& gs = g_gameState;
    if (gs.bombs >= kMaxBombs) {
        AddScore(1000000);
        return;
    }
    // The sound comes only when a bomb is actually added, not with the points.
    if (withSound) PlaySe(SE_Item_Bomb, true);
    ++gs.bombs;
}

void AddPower(int32_t amount) {
    GameState& gs = g_gameState;
    const int32_t before = gs.power / 8;
    gs.power += amount;
    const int32_t after = gs.power / 8;
    if (after > before) {
        // Levels 1, 3 and 5 get one caption kind and all other levels the other; e.g. power 15 + 2
        // = 17 moves level 1 to level 2.
        ShipCaption(after == 1 || after == 3 || after == 5 ? ParticleKind::kPowerUpOdd : ParticleKind::kPowerUp);
    }
    // The level is checked before the cap, and the whole amount is paid, not just the excess: 98 +
    // 5 pays 5,000 points and leaves power at 99.
    if (gs.power > 99) {
        AddScore(amount * 1000);
        gs.power = 99;
    }
}

int32_t GetSpellStartPower(int32_t spell) {
    static const int32_t kPower[21] = {2,  6,  8,  9,  14, 20, 22, 23, 24, 28, 32,
                                       34, 36, 38, 46, 50, 52, 54, 55, 56, 58};
    if (spell >= 0 && spell <= 20) return kPower[spell];
    // Spell 22 starts at 60; spell 21 and anything outside 0..22 start at 0.
    return spell == 22 ? 60 : 0;
}

// The 64-bit product keeps gauge x 100 from overflowing; e.g. 35,000 gives 70.
int32_t GaugePercent(int32_t gauge) { return static_cast<int32_t>(static_cast<int64_t>(gauge) * 100 / kGaugeMax); }

bool IsGaugeReadyAt(int32_t gauge) { return GaugePercent(gauge) >= (g_gameState.character == 2 ? 50 : 70); }

bool IsGaugeReady() { return IsGaugeReadyAt(g_gameState.gauge); }

int32_t AddAbsorb(int32_t value) {
    StageField& s = Field();
    // A closed field returns -1 without touching the gauge or the tally.
    if (!s.IsOpen()) return -1;
    s.AddGauge(static_cast<uint16_t>(value), false, false, false);
    ++s.absorbCount;
    s.absorbValueSum += static_cast<uint32_t>(value);
    // n stops at 24, so the last tally that returns a value is 576; e.g. the ninth absorb returns
    // 3.
    for (int32_t n = 0; n <= 24; ++n)
        if (s.absorbCount == n * n) return n;
    return -1;
}
