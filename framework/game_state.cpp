#include "framework/game_state.h"

#include <cstdio>

#include "platform/kit.h"

GameState g_gameState;

namespace {

// Removes a per-stage record file; a missing one is no error.
void DeleteStageRecordFile(const char* gamePath) {
    char mapped[256];
    if (MapGamePath(gamePath, mapped, sizeof mapped)) std::remove(mapped);
}

}  // namespace

void ResetGameState(GameState& state, bool resetStage) {
    state.scoreLow = 0;
    state.scoreHigh = 0;
    state.runCount = 0;
    state.stageScoreLow = 0;
    state.stageScoreHigh = 0;
    state.extendIndex = 0;
    state.power = 0;
    state.gauge = 0;
    state.lives = 3;
    state.bombs = 3;
    if (resetStage) state.stage = 1;
    state.grazeTotal = 0;
    state.grazeStage = 0;
    state.specialItemsTotal = 0;
    state.absorbTotal = 0;
    state.absorbStage = 0;
    state.killsTotal = 0;
    state.itemsCollected = 0;
    state.bombsUsed = 0;
    state.deaths = 0;
    state.seed = 0;
    state.replaySaveFailed = 0;
    state.replaySavable = 1;

    // Record files of an earlier play; only stages 1 and 2 are ever written.
    for (int n = 0; n <= 9; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "dat\\stage%1d_ini", n);
        DeleteStageRecordFile(path);
        std::snprintf(path, sizeof path, "dat\\stage%1d_pry", n);
        DeleteStageRecordFile(path);
    }
}

void AdvanceStage(GameState& state) {
    state.stage = static_cast<uint16_t>(state.stage + 1);
    state.grazeStage = 0;
    state.absorbStage = 0;
    state.itemsCollected = 0;
    state.bombsUsed = 0;
    state.deaths = 0;
    state.seed = 0;
}

void PrimeGameState(GameState& state, uint16_t difficulty) {
    state.mode = GameMode::Story;
    state.difficulty = difficulty;
    state.character = 0;
    state.seed = 0;
    state.replaySlot = 0;
    state.practiceSpell = 0;
    state.practiceSection = 0;
    ResetGameState(state, true);
}
