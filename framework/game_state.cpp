/*
 * Holds the program's single GameState and the functions that set it up for a new play or stage.
 * PrimeGameState fills in the title's choices and then calls ResetGameState with the stage reset.
 * ResetGameState clears the play's counters and removes the per-stage record files through
 * MapGamePath. AdvanceStage clears only the per-stage counters. The practice-spell lookup maps
 * indexes 0..21 to boss sections through a fixed table.
 */
#include "framework/game_state.h"

#include <cstdio>

#include "platform/kit.h"

GameState g_gameState;

namespace {

// Removes a per-stage record file; a missing one is no error.
void DeleteStageRecordFile(const char* gamePath) {
    char mapped[256];
    // When mapping fails nothing is removed, and the result of std::remove is not checked, so a
    // missing file passes silently.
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
    // The choices are set first because ResetGameState leaves mode, difficulty, character, slot
    // and practice fields untouched.
    ResetGameState(state, true);
}

bool FindPracticeSpell(int32_t spellIndex, PracticeSpellPlace& out) {
    static const PracticeSpellPlace kPlaces[22] = {
        {1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {5, 1}, {6, 1},
        {6, 2}, {6, 3}, {6, 4}, {7, 1}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 6}, {8, 7}};
    // Cleared before the range check, so a rejected index leaves a zero place, as the header
    // promises.
    out = {};
    if (spellIndex < 0 || spellIndex > 21) return false;
    out = kPlaces[spellIndex];
    return true;
}

int32_t PracticeSpellStage(int32_t spellIndex) {
    // Example: index 5 gives place {4, 1}, and (4+1)/2 = 2, so stage 2. Index 21 gives section 8,
    // so (8+1)/2 = 4. A bad index gives a zero place and the function returns 0 without reading
    // it.
    PracticeSpellPlace place;
    // Two boss sections a stage: the mid-boss's, then the stage boss's.
    return FindPracticeSpell(spellIndex, place) ? (place.section + 1) / 2 : 0;
}
