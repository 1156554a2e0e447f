// The spell practice selection: the stage, then a spell of that stage with a
// difficulty, then the character; then the stage plays that one spell. A spell can
// be practised only at a difficulty at which some character met it in the main game.
// The list shows each spell's name and every character's attempts and captures.
// After a practice the stage comes back here, at the character, on the same choices.
#pragma once

#include <cstdint>

#include "framework/menu_widgets.h"
#include "framework/scene_base.h"

// The selection's steps (Scene_Spell.step).
namespace SpellStep {
constexpr int32_t Stage = 0, Spell = 1, Character = 2, Leaving = 3;
}

class Scene_Spell : public Scene_Base {
public:
    static constexpr int32_t kStageCount = 2;
    static constexpr int32_t kSpellsPerStage[kStageCount] = {4, 5};
    static constexpr int32_t kBackItem = 2;          // the stage menu's third item
    static constexpr int32_t kStepDelay = 20;        // input waits after a change of step
    static constexpr int32_t kSpellDelay = 10;       // ... and after a change of spell
    static constexpr int32_t kLeaveFrames = 30;      // the fade before the next scene
    static constexpr int32_t kOpeningFrames = 30;

    // Opens at the stage, or, back from a spell practice, at the character on the
    // spell, difficulty and character last practised.
    Scene_Spell();
    // Locks the stages not yet reached and the third character until she is freed.
    bool Enter(bool skipAllowed) override;
    int32_t Update() override;
    void Draw() const override;

    // The spell menu holds the stage's spells; firstSpell is the stage's first spell id.
    void FillSpellMenu(int32_t stage);
    // Enables the difficulties at which any character attempted spell `spell` of
    // `stage` in the main game and puts the difficulty cursor on `preferred` when it
    // is one of them, else on the first found (first character, lowest difficulty
    // first). noRecord tells when there is none.
    void ScanPlayedDifficulties(int32_t stage, int32_t spell, int32_t preferred);

    MenuCursor stageCursor;        // stage 1, stage 2, back
    MenuCursor spellCursor;        // the spells of the chosen stage
    MenuCursor difficultyCursor;
    MenuCursor characterCursor;
    int32_t firstSpell = 0;
    int32_t stepDelay = 0;
    int32_t spellDelay = 0;
    int32_t step = SpellStep::Stage;
    int32_t previousStep = SpellStep::Leaving;
    uint8_t noRecord = 1;          // no difficulty of the shown spell can be practised
    uint8_t characterMovedUp = 0;  // the last character move went upward

private:
    void LeaveTo(int32_t sceneId);
    void StepStage();
    void StepSpell();
    void StepCharacter();

    // Drawing (spell_draw.cpp).
    void DrawStages() const;
    void DrawSpellRows() const;
    void DrawCharacterStep() const;
    void DrawHeader() const;
    // Difficulty d's name, the spell's name at it and, when met, every character's
    // history, on the row at y; the history icons at iconY, the counters at countY.
    void DrawSpellRow(int32_t d, int32_t y, int32_t iconY, int32_t countY) const;
};
