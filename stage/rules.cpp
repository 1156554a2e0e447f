#include "stage/rules.h"

#include "framework/game_state.h"

namespace {

void AddToPair(int32_t& low, int32_t& high, int32_t amount) {
    // 64-bit while carrying, so a low part near its limit cannot overflow.
    const int64_t sum = static_cast<int64_t>(low) + amount;
    high += static_cast<int32_t>(sum / 100000000);
    low = static_cast<int32_t>(sum % 100000000);
}

}  // namespace

void AddScoreTo(GameState& state, int32_t amount) {
    AddToPair(state.scoreLow, state.scoreHigh, amount);
    AddToPair(state.stageScoreLow, state.stageScoreHigh, amount);
}

void AddScore(int32_t amount) { AddScoreTo(g_gameState, amount); }

int32_t GetSpellStartPower(int32_t spell) {
    static const int32_t kPower[21] = {2,  6,  8,  9,  14, 20, 22, 23, 24, 28, 32,
                                       34, 36, 38, 46, 50, 52, 54, 55, 56, 58};
    if (spell >= 0 && spell <= 20) return kPower[spell];
    return spell == 22 ? 60 : 0;
}
