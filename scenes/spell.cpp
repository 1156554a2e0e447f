// The spell practice selection's logic: the three steps, their delays and the scan
// of the difficulties a spell can be practised at. Drawing is in spell_draw.cpp.
#include "scenes/spell.h"

#include "framework/game_state.h"
#include "framework/input.h"
#include "framework/records.h"
#include "framework/resources.h"

namespace {

int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

Scene_Spell::Scene_Spell() {
    stageCursor.Setup(3, true, true);
    spellCursor.Setup(0, false, true);
    difficultyCursor.Setup(6, true, true);
    characterCursor.Setup(3, true, true, 20);

    const GameState& gs = g_gameState;
    // A nonzero practiceSection means the stage has just returned from a practice. Section 1 or 2
    // maps to stage index 0, and section 3 maps to (3-1)/2 = 1.
    if (gs.practiceSection != 0) {
        // Back from a practice: the boss section tells the stage (two sections a stage).
        const int32_t stage = ClampInt((gs.practiceSection - 1) / 2, 0, kStageCount - 1);
        step = SpellStep::Character;
        stageCursor.current = stage;
        difficultyCursor.current = ClampInt(gs.difficulty, 0, 5);
        characterCursor.current = ClampInt(gs.character, 0, 2);
        FillSpellMenu(stage);
        // practiceSpell is a global spell id, so the stage's firstSpell, which FillSpellMenu has
        // just set, must be subtracted to get the menu row.
        spellCursor.current = ClampInt(gs.practiceSpell - firstSpell, 0, spellCursor.count - 1);
        // Passing the practised difficulty as preferred puts the cursor back on it when it is
        // still enabled.
        ScanPlayedDifficulties(stage, spellCursor.current, gs.difficulty);
    }
}

bool Scene_Spell::Enter(bool allowSkip) {
    Scene_Base::Enter(allowSkip);
    nextScene = 0;
    leaveFrames = 0;
    // The locks are read again on every Enter, so unlocks earned in play show up on return.
    characterCursor.enabled[2] = g_scoreData.unlock[UnlockFlag::ThirdCharacter] != 0;
    stageCursor.enabled[0] = g_scoreData.unlock[UnlockFlag::Stage1] != 0;
    stageCursor.enabled[1] = g_scoreData.unlock[UnlockFlag::Stage2] != 0;
    stageCursor.enabled[kBackItem] = 1;
    // Never open on a locked stage: back is always there.
    if (step == SpellStep::Stage && !stageCursor.enabled[stageCursor.current])
        stageCursor.current = stageCursor.enabled[0] ? 0 : stageCursor.enabled[1] ? 1 : kBackItem;
    return true;
}

// For stage index 1 this gives count 5, rows 0..4 enabled and firstSpell 4, since stage 0 has 4
// spells.
void Scene_Spell::FillSpellMenu(int32_t stage) {
    if (stage < 0 || stage >= kStageCount) return;
    const int32_t n = kSpellsPerStage[stage];
    spellCursor.count = n;
    for (int32_t i = 0; i < MenuCursor::kMaxItems; ++i) spellCursor.enabled[i] = i < n ? 1 : 0;
    firstSpell = 0;
    for (int32_t t = 0; t < stage; ++t) firstSpell += kSpellsPerStage[t];
}

void Scene_Spell::ScanPlayedDifficulties(int32_t stage, int32_t spell, int32_t preferred) {
    // The flag is set and every difficulty disabled before the range check, so an out-of-range
    // stage ends with nothing enabled and noRecord 1.
    noRecord = 1;
    for (int32_t d = 0; d < 6; ++d) difficultyCursor.enabled[d] = 0;
    if (stage < 0 || stage >= kStageCount) return;   // the back item
    int32_t first = 0;
    for (int32_t t = 0; t < stage; ++t) first += kSpellsPerStage[t];
    const int32_t s = first + spell;
    int32_t chosen = -1;
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t d = 0; d < 6; ++d) {
            const int index = SpellResults::Index(c, s, d);
            // Only attempts in the main game count here; practice results do not.
            if (index < 0 || g_spellResults.gameAttempts[index] <= 0) continue;
            difficultyCursor.enabled[d] = 1;
            noRecord = 0;
            // The first hit, in character then difficulty order, is kept unless preferred is hit.
            // If character 0 met difficulties 1 and 3, preferred 3 gives 3 and preferred 2 gives
            // 1.
            if (d == preferred || chosen < 0) chosen = d;
        }
    }
    // A spell with no recorded difficulty leaves the cursor where it was.
    if (noRecord == 0 && chosen >= 0) {
        difficultyCursor.previous = difficultyCursor.current;
        difficultyCursor.current = chosen;
    }
}

void Scene_Spell::LeaveTo(int32_t sceneId) {
    nextScene = sceneId;
    leaveFrames = 0;
}

int32_t Scene_Spell::Update() {
    // While leaving, nothing else runs; the scene id is returned once leaveFrames passes
    // kLeaveFrames.
    if (nextScene != 0) return leaveFrames > kLeaveFrames ? nextScene : SceneId::Stay;
    // The step delay and then the spell delay each use up frames before any menu sees input.
    if (stepDelay > 0) {
        --stepDelay;
        return SceneId::Stay;
    }
    if (spellDelay > 0) {
        --spellDelay;
        return SceneId::Stay;
    }
    switch (step) {
    case SpellStep::Stage: StepStage(); break;
    case SpellStep::Spell: StepSpell(); break;
    case SpellStep::Character: StepCharacter(); break;
    default: break;
    }
    return SceneId::Stay;
}

void Scene_Spell::StepStage() {
    const MenuResult r = stageCursor.Update();
    const int32_t item = stageCursor.current;
    if (r == MenuResult::Decided && item < kBackItem) {
        // Deciding a locked stage does nothing.
        if (!stageCursor.enabled[item]) return;   // every stage locked: only back moves on
        PlaySe(SE_System_OK, true);
        step = SpellStep::Spell;
        spellCursor.current = 0;
        previousStep = SpellStep::Stage;
        stepDelay = kStepDelay;
        FillSpellMenu(item);
        // A new stage starts on its first spell, with difficulty 2 preferred.
        ScanPlayedDifficulties(item, 0, 2);
    } else if (r == MenuResult::Decided || (r == MenuResult::Cancelled && item == kBackItem)) {
        PlaySe(SE_System_Cancel, true);
        step = SpellStep::Leaving;
        previousStep = SpellStep::Stage;
        LeaveTo(SceneId::Title);
    } else if (r == MenuResult::Cancelled) {
        PlaySe(SE_System_Cancel, true);
        stageCursor.MoveTo(kBackItem);
    }
}

void Scene_Spell::StepSpell() {
    const int32_t stage = stageCursor.current;
    const int32_t before = spellCursor.current;
    const MenuResult r = spellCursor.Update();
    if (r == MenuResult::Decided) {
        // A spell with no playable difficulty cannot be chosen, and only the cancel sound plays.
        if (noRecord) {
            PlaySe(SE_System_Cancel, true);
        } else {
            PlaySe(SE_System_OK, true);
            step = SpellStep::Character;
            previousStep = SpellStep::Spell;
            stepDelay = kStepDelay;
        }
    } else if (r == MenuResult::Cancelled) {
        step = SpellStep::Stage;
        previousStep = SpellStep::Spell;
        stepDelay = kStepDelay;
    }
    // On a spell change the difficulties are rescanned with the current one preferred and the rows
    // fade in again. Otherwise the difficulty cursor takes this frame's input.
    if (spellCursor.current != before) {
        spellDelay = kSpellDelay;
        ScanPlayedDifficulties(stage, spellCursor.current, difficultyCursor.current);
    } else if (!noRecord) {
        difficultyCursor.Update();   // its decide and cancel belong to the spell menu
    }
}

void Scene_Spell::StepCharacter() {
    const MenuResult r = characterCursor.Update();
    if (r == MenuResult::Decided) {
        GameState& gs = g_gameState;
        gs.mode = GameMode::SpellPractice;
        gs.character = static_cast<uint16_t>(characterCursor.current);
        gs.difficulty = static_cast<uint16_t>(difficultyCursor.current);
        // The global spell id that the stage plays.
        gs.practiceSpell = firstSpell + spellCursor.current;
        LeaveTo(SceneId::Stage);
    } else if (r == MenuResult::Cancelled) {
        step = SpellStep::Spell;
        stepDelay = kStepDelay;
        previousStep = SpellStep::Character;
        // Going back rebuilds the spell step for the current stage and spell and keeps the chosen
        // difficulty when it is still enabled.
        FillSpellMenu(stageCursor.current);
        ScanPlayedDifficulties(stageCursor.current, spellCursor.current, difficultyCursor.current);
    } else {
        const int32_t d = g_padInput.menuDirection;
        // Direction values 1 to 3 clear the flag and 7 to 9 set it; DrawCharacterChoice is given
        // it.
        if (d >= 1 && d <= 3) characterMovedUp = 0;
        else if (d >= 7 && d <= 9) characterMovedUp = 1;
    }
}
