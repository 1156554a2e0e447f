// The play state: one global record of the current play (who plays, how, the
// score, stock, counters and the stage's random seed). Menu scenes set it up, the
// stage plays on it, the result and replay scenes read it afterwards.
#pragma once

#include <cstdint>

// Values of GameState.mode.
namespace GameMode {
constexpr uint16_t Story = 0;           // main game from stage 1
constexpr uint16_t StagePractice = 1;   // one stage from the practice menu
constexpr uint16_t ReplayPlayback = 2;  // a saved replay plays
constexpr uint16_t SpellPractice = 3;   // one spell from the spell practice scene
constexpr uint16_t DemoPlay = 5;        // a demo replay plays
constexpr uint16_t ReplayBrowse = 7;    // outside play; the replay scene only lists and plays
constexpr uint16_t DemoEnded = 8;       // a demo stage was left; the title reopens its demo menu
}  // namespace GameMode

struct GameState {
    uint16_t difficulty = 0;         // 0..5
    uint16_t character = 0;          // 0 Bravika, 1 Peldrin, 2 Quorra
    int32_t scoreLow = 0;            // score modulo 100,000,000
    int32_t scoreHigh = 0;           // score in units of 100,000,000
    int32_t runCount = 0;            // input runs written or read in this stage
    int32_t stageScoreLow = 0;       // score gained in the current stage, low part
    int32_t stageScoreHigh = 0;      // ... and high part
    int32_t extendIndex = 0;         // next extra-life threshold
    int32_t power = 0;               // 0..99
    int32_t gauge = 0;               // 0..50000
    uint16_t lives = 3;
    uint16_t bombs = 3;              // at most 10
    uint16_t stage = 1;              // 1..2; 3 once both stages are cleared
    uint16_t mode = GameMode::Story;
    int32_t grazeTotal = 0;          // this game
    int32_t grazeStage = 0;          // this stage
    int32_t specialItemsTotal = 0;   // items of kind 0 collected this game
    int32_t absorbTotal = 0;         // same-polarity bullets absorbed this game
    int32_t absorbStage = 0;         // ... this stage
    int32_t killsTotal = 0;          // enemies killed this game
    int32_t itemsCollected = 0;      // items picked up this stage
    int32_t bombsUsed = 0;           // bombs started this stage, death bombs included
    int32_t deaths = 0;              // ship deaths this stage
    int32_t seed = 0;                // random seed of the current stage
    uint16_t replaySlot = 0;         // 1..15 of the replay played or last chosen; 0 none
    uint8_t replaySaveFailed = 0;    // the stage could not write its input record file
    int32_t practiceSpell = 0;       // spell chosen in spell practice
    int32_t practiceSection = 0;     // boss section 1..8 of the last practised spell
    uint8_t replaySavable = 1;       // cleared once a continue is used
};

// The one play state of the program.
extern GameState g_gameState;

// Starts a new play: score, stock, power, gauge, the game totals and per-stage
// counters, seed and the replay flags go back to their start values; the stage
// goes back to 1 only when resetStage is set. Difficulty, character, mode,
// replay slot and practice choices stay. Also deletes the per-stage record files
// "dat\stage%1d_ini" and "dat\stage%1d_pry" of stages 0 to 9 left by an earlier play.
void ResetGameState(GameState& state, bool resetStage);

// Starts afresh from the title's choices: a story game at the given difficulty
// with the first character, no seed, replay slot or practice choice, then a
// full reset (stage 1).
void PrimeGameState(GameState& state, uint16_t difficulty);

// Moves a story game to its next stage: stage + 1, the per-stage counters and the
// seed cleared; score, stage score, stock, power, gauge and game totals kept.
void AdvanceStage(GameState& state);

// Where a spell of the spell practice (0..21) is fought: the boss section that
// brings it (1..8, two a stage) and its place among that section's attacks.
struct PracticeSpellPlace {
    int32_t section = 0;
    int32_t spell = 0;
};
// False (and a zero place) for an index outside 0..21.
bool FindPracticeSpell(int32_t spellIndex, PracticeSpellPlace& out);
// The stage whose boss fights the practised spell; 0 outside 0..21.
int32_t PracticeSpellStage(int32_t spellIndex);
