// The stage's scoring rules: the two-part score (below 100,000,000 and hundreds of
// millions), kept for the whole game and for the current stage; extra lives at score
// thresholds, bombs, power and the gauge's readiness. The gauge and the release
// themselves are the stage's (StageField::AddGauge, StartRelease ...).
#pragma once

#include <cstdint>

struct GameState;

constexpr int32_t kGaugeMax = 50000;
constexpr int32_t kMaxBombs = 10;
constexpr int32_t kExtendCount = 7;

// Adds to both score pairs (game and stage); each pair carries into its high part at
// 100,000,000. Callers pass amounts >= 0.
void AddScore(int32_t amount);
void AddScoreTo(GameState& state, int32_t amount);
// Adds to the game score alone (grazes), with the same carry.
void AddGameScoreOnly(int32_t amount);

// The whole score of a pair: high x 100,000,000 + low.
int64_t WholeScore(int32_t low, int32_t high);
// The score at which extra life i (0..6) comes.
int64_t ExtendThreshold(int32_t index);
// One extra life when the whole score has reached the next threshold (at most one a
// frame).
void CheckExtend();

// An extra life; with 11 lives or more, three bombs (or 1,000,000 points for each
// bomb beyond 10) instead.
void ExtendLife();
// One bomb more, or 1,000,000 points with 10 bombs already.
void AddBomb(bool withSound);
// Adds power; a new power level (every 8) shows its caption; power beyond 99 is paid
// as amount x 1000 points.
void AddPower(int32_t amount);
// The power a spell practice starts with.
int32_t GetSpellStartPower(int32_t spell);

// trunc(gauge x 100 / 50000).
int32_t GaugePercent(int32_t gauge);
// The gauge reaches the release: 70 % for characters 0 and 1, 50 % for character 2.
bool IsGaugeReady();
bool IsGaugeReadyAt(int32_t gauge);

// Cancel points reaching the ship: gauge, the absorb tally; n when the tally has just
// reached n squared (n = 0..24), else -1.
int32_t AddAbsorb(int32_t value);
