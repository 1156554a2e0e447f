/*
 * Tests ResetGameState and AdvanceStage on a state taken from PlayedState. ResetGameState clears
 * score, counters, seed and the failed-save flag, gives back 3 lives and 3 bombs, marks the replay
 * savable and moves the stage to 1 only when asked. It keeps difficulty, character, mode, replay
 * slot and practice choices, and it deletes dat\stageN_ini and dat\stageN_pry for single-digit N.
 * AdvanceStage moves one stage on and clears only the per-stage counters and the seed.
 */
#include "framework/game_state.h"

#include <cstdio>

#include "harness.h"

namespace {

// A state in the middle of a game: every field away from its start value.
GameState PlayedState() {
    GameState s;
    s.difficulty = 4;
    s.character = 2;
    s.scoreLow = 12345678;
    s.scoreHigh = 1;
    s.runCount = 900;
    s.stageScoreLow = 5000000;
    s.stageScoreHigh = 0;
    s.extendIndex = 2;
    s.power = 80;
    s.gauge = 40000;
    s.lives = 1;
    s.bombs = 7;
    s.stage = 2;
    s.mode = GameMode::ReplayPlayback;
    s.grazeTotal = 300;
    s.grazeStage = 120;
    s.specialItemsTotal = 9;
    s.absorbTotal = 4000;
    s.absorbStage = 1500;
    s.killsTotal = 210;
    s.itemsCollected = 77;
    s.bombsUsed = 3;
    s.deaths = 2;
    s.seed = 987654;
    s.replaySlot = 12;
    // Both replay flags start opposite to their reset values, 0 and 1, so the reset must really
    // set them.
    s.replaySaveFailed = 1;
    s.practiceSpell = 5;
    s.practiceSection = 6;
    s.replaySavable = 0;
    return s;
}

class GameStateTest : public KitTest {};

TEST_F(GameStateTest, ResetStartsANewPlayAndKeepsTheSetUp) {
    for (bool resetStage : {false, true}) {
        SCOPED_TRACE(resetStage);
        GameState s = PlayedState();
        // Run with and without the stage reset, since every other expectation is the same in both.
        ResetGameState(s, resetStage);
        EXPECT_EQ(s.scoreLow, 0);
        EXPECT_EQ(s.scoreHigh, 0);
        EXPECT_EQ(s.runCount, 0);
        EXPECT_EQ(s.stageScoreLow, 0);
        EXPECT_EQ(s.stageScoreHigh, 0);
        EXPECT_EQ(s.extendIndex, 0);
        EXPECT_EQ(s.power, 0);
        EXPECT_EQ(s.gauge, 0);
        EXPECT_EQ(s.lives, 3);
        EXPECT_EQ(s.bombs, 3);
        EXPECT_EQ(s.grazeTotal, 0);
        EXPECT_EQ(s.grazeStage, 0);
        EXPECT_EQ(s.specialItemsTotal, 0);
        EXPECT_EQ(s.absorbTotal, 0);
        EXPECT_EQ(s.absorbStage, 0);
        EXPECT_EQ(s.killsTotal, 0);
        EXPECT_EQ(s.itemsCollected, 0);
        EXPECT_EQ(s.bombsUsed, 0);
        EXPECT_EQ(s.deaths, 0);
        EXPECT_EQ(s.seed, 0);
        EXPECT_EQ(s.replaySaveFailed, 0);
        EXPECT_EQ(s.replaySavable, 1);
        // The stage only when asked: replay loading sets it from the file first.
        EXPECT_EQ(s.stage, resetStage ? 1 : 2);
        // The set-up of the play stays.
        EXPECT_EQ(s.difficulty, 4);
        EXPECT_EQ(s.character, 2);
        EXPECT_EQ(s.mode, GameMode::ReplayPlayback);
        EXPECT_EQ(s.replaySlot, 12);
        EXPECT_EQ(s.practiceSpell, 5);
        EXPECT_EQ(s.practiceSection, 6);
    }
}

TEST_F(GameStateTest, ResetDeletesTheRecordFilesOfEveryStageNumber) {
    // Writes the record files for a few stage numbers; after the reset, every number from 0 to 9
    // is checked.
    for (int n : {0, 1, 2, 9}) {
        char path[32];
        std::snprintf(path, sizeof path, "dat\\stage%d_ini", n);
        dir->Write(path, std::string("x"));
        std::snprintf(path, sizeof path, "dat\\stage%d_pry", n);
        dir->Write(path, std::string("x"));
    }
    dir->Write("dat\\stage10_ini", std::string("x"));   // not a stage record name
    dir->Write("dat\\score.dat", std::string("x"));
    GameState s;
    ResetGameState(s, true);
    for (int n = 0; n <= 9; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "dat\\stage%d_ini", n);
        EXPECT_FALSE(dir->Exists(path)) << path;
        std::snprintf(path, sizeof path, "dat\\stage%d_pry", n);
        EXPECT_FALSE(dir->Exists(path)) << path;
    }
    EXPECT_TRUE(dir->Exists("dat\\stage10_ini"));
    // Files outside the stageN record pattern must survive the reset.
    EXPECT_TRUE(dir->Exists("dat\\score.dat"));
    ResetGameState(s, true);   // nothing left to delete: no error
}

TEST_F(GameStateTest, AdvanceStageClearsOnlyThePerStageCounters) {
    GameState s = PlayedState();
    s.stage = 1;
    // Stage 1 becomes 2, and the counters of the stage just played are cleared.
    AdvanceStage(s);
    EXPECT_EQ(s.stage, 2);
    EXPECT_EQ(s.grazeStage, 0);
    EXPECT_EQ(s.absorbStage, 0);
    EXPECT_EQ(s.itemsCollected, 0);
    EXPECT_EQ(s.bombsUsed, 0);
    EXPECT_EQ(s.deaths, 0);
    // The seed is cleared along with the per-stage counters.
    EXPECT_EQ(s.seed, 0);
    // The finished stage's score stays until the next stage clears it at entry.
    EXPECT_EQ(s.stageScoreLow, 5000000);
    // Run totals, lives, bombs, power and gauge carry over into the next stage.
    EXPECT_EQ(s.scoreLow, 12345678);
    EXPECT_EQ(s.scoreHigh, 1);
    EXPECT_EQ(s.lives, 1);
    EXPECT_EQ(s.bombs, 7);
    EXPECT_EQ(s.power, 80);
    EXPECT_EQ(s.gauge, 40000);
    EXPECT_EQ(s.extendIndex, 2);
    EXPECT_EQ(s.grazeTotal, 300);
    EXPECT_EQ(s.absorbTotal, 4000);
    EXPECT_EQ(s.killsTotal, 210);
    EXPECT_EQ(s.runCount, 900);
    AdvanceStage(s);
    EXPECT_EQ(s.stage, 3);   // both stages cleared
}

}  // namespace
