// The spell practice selection's drawing: the backdrop, the step on show sliding in
// after a change of step, the spell rows with names and history, the header with the
// spell's number, the prompts and the black covers.
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "platform/kit.h"
#include "scenes/menu_draw.h"
#include "scenes/spell.h"

namespace {

// The short difficulty names of the list.
constexpr const char* kDifficultyNames[6] = {"花水木", "銀杏", "紅葉", "錦木", "山椒", "彼岸花"};
constexpr const char* kUnknownName = "？？？？？？？？？？？？";

void Prompt(int32_t y, const char* text) {
    DrawCentredShadowedText(y, text, MakeDisplayColor(255, 255, 255), FontHandles.font24, 32);
}

// A name in four stripes fading from `from` to `to`, 24 pixels high.
void StripedName(int32_t x, int32_t y, const char* text, uint32_t from, uint32_t to) {
    DrawGradientString(from, to, 4, text, FontHandles.font24, x, y, 24, MakeDisplayColor(16, 16, 16));
}

void WhiteName(int32_t x, int32_t y, const char* text) {
    StripedName(x, y, text, MakeDisplayColor(255, 255, 255), MakeDisplayColor(191, 191, 191));
}

// How far some character got with spell s at difficulty d.
struct SpellMet {
    bool attempted = false;   // in the main game
    bool captured = false;    // in the main game or in practice
};

SpellMet MetAt(int32_t s, int32_t d) {
    SpellMet m;
    for (int32_t c = 0; c < 3; ++c) {
        const int index = SpellResults::Index(c, s, d);
        if (index < 0) continue;
        if (g_spellResults.gameAttempts[index] > 0) m.attempted = true;
        if (g_spellResults.gameCaptures[index] > 0 || g_spellResults.practiceCaptures[index] > 0)
            m.captured = true;
    }
    return m;
}

void Counter(int32_t value, int32_t x, int32_t y) {
    DrawNumber(SpellResults::Shown(value), x, y, ImageTable.Set(Cell::Digits10), 10, 15, 3, AlignRight,
               LeadingZeros::No, Separators::No, 1.0f);
}

// One character's block: the emblem, then captures / attempts in the main game and
// in practice.
void HistoryBlock(int32_t c, int32_t s, int32_t d, int32_t x, int32_t iconY, int32_t countY) {
    const int index = SpellResults::Index(c, s, d);
    if (index < 0) return;
    Kit& k = kit();
    k.DrawImage(x, iconY, ImageTable.At(Cell::CharEmblems, c), 1);
    const SpellResults& r = g_spellResults;
    Counter(r.gameCaptures[index], x + 144, countY);
    k.DrawImage(x + 145, countY, ImageTable.At(Cell::Digits10Slash), 1);
    Counter(r.gameAttempts[index], x + 185, countY);
    Counter(r.practiceCaptures[index], x + 231, countY);
    k.DrawImage(x + 232, countY, ImageTable.At(Cell::Digits10Slash), 1);
    Counter(r.practiceAttempts[index], x + 273, countY);
}

}  // namespace

void Scene_Spell::Draw() const {
    Kit& k = kit();
    k.ResetBlendAndTint();
    DrawBackdrop(1, 127);

    // After a change of step the new step slides in from the right and fades in;
    // after a change of spell the rows fade in.
    int32_t alpha = 255;
    if (stepDelay > 0) alpha = 255 - 8 * stepDelay;
    else if (spellDelay > 0) alpha = 255 - 25 * spellDelay;
    k.SetBlendMode(kBlendAlpha, alpha);
    switch (step) {
    case SpellStep::Stage:
        DrawStages();
        break;
    case SpellStep::Spell:
        DrawHeader();
        DrawSpellRows();
        break;
    case SpellStep::Character:
        DrawHeader();
        DrawCharacterStep();
        break;
    default:
        break;
    }
    k.ResetBlendAndTint();

    if (frameCount < kOpeningFrames) DrawBlackCover(255 - 8 * frameCount);
    if (nextScene != 0) DrawBlackCover(9 * leaveFrames);
    k.ResetBlendAndTint();
}

void Scene_Spell::DrawStages() const {
    Kit& k = kit();
    const int32_t x = 100 - 20 * stepDelay;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t grey = i == stageCursor.current ? 255 : 96;
        k.SetTintColor(grey, grey, grey);
        int32_t picture;
        if (i == kBackItem) picture = ImageTable.At(Cell::BackLabel);
        else if (!stageCursor.enabled[i]) picture = ImageTable.At(Cell::LockedLabel);
        else picture = ImageTable.At(i == 0 ? Cell::StageLabel1 : Cell::StageLabel2);
        k.DrawImage(x, 100 + 55 * i, picture, 1);
    }
    k.SetTintColor(255, 255, 255);
    Prompt(525, "ステージを上下キーで選択してください。");
}

void Scene_Spell::DrawHeader() const {
    Kit& k = kit();
    const int32_t stage = stageCursor.current;
    if (stage < 0 || stage >= kStageCount) return;
    const int32_t shift = 20 * stepDelay;
    k.DrawImage(50 - shift, 30, ImageTable.At(stage == 0 ? Cell::StageLabel1 : Cell::StageLabel2), 1);
    k.DrawImage(600 - shift, 35, ImageTable.At(Cell::SpellLabel), 1);
    const int32_t* digits = ImageTable.Set(Cell::Digits20);
    DrawNumber(spellCursor.current + 1, 710 - shift, 35, digits, 20, 30, 2, AlignRight, LeadingZeros::No,
               Separators::No, 1.0f);
    k.DrawImage(710 - shift, 35, ImageTable.At(Cell::Digits20Slash), 1);
    DrawNumber(kSpellsPerStage[stage], 730 - shift, 35, digits, 20, 30, 2, AlignLeft, LeadingZeros::No,
               Separators::No, 1.0f);
}

void Scene_Spell::DrawSpellRow(int32_t d, int32_t y, int32_t iconY, int32_t countY) const {
    const int32_t x = 90 - 20 * stepDelay;
    const int32_t s = firstSpell + spellCursor.current;
    WhiteName(x, y, kDifficultyNames[d]);
    const SpellMet met = MetAt(s, d);
    if (met.captured)
        StripedName(x + 150, y, g_spellNames.Get(6 * s + d), MakeDisplayColor(255, 255, 191),
                    MakeDisplayColor(191, 191, 63));
    else if (met.attempted)
        WhiteName(x + 150, y, g_spellNames.Get(6 * s + d));
    else
        WhiteName(x + 150, y, kUnknownName);
    if (!met.attempted && !met.captured) return;
    // Two blocks sit 100 pixels further right than three.
    const bool third = g_scoreData.unlock[UnlockFlag::ThirdCharacter] != 0;
    const int32_t blocks = third ? 3 : 2;
    const int32_t left = x + (third ? 0 : 100);
    for (int32_t c = 0; c < blocks; ++c) HistoryBlock(c, s, d, left + 210 * c, iconY, countY);
}

void Scene_Spell::DrawSpellRows() const {
    for (int32_t d = 0; d < 6; ++d) {
        const int32_t y = 100 + 65 * d;
        DrawSpellRow(d, y, y + 32, y + 38);
    }
    if (!noRecord) DrawMenuMark(false, 80 - 20 * stepDelay, 95 + 65 * difficultyCursor.current, frameCount);
    Prompt(525, "スペルを左右キーで選択してください。");
    Prompt(555, "難易度を上下キーで選択してください。");
}

void Scene_Spell::DrawCharacterStep() const {
    DrawSpellRow(difficultyCursor.current, 100, 128, 138);
    // The strips fade in with the step as well as with a change of character.
    const int32_t drop = 255 * stepDelay / kStepDelay;
    const int32_t alpha = 255 - drop > 0 ? 255 - drop : 0;
    kit().SetBlendMode(kBlendAlpha, alpha);
    const bool still = characterCursor.repeatTimer <= 0;
    DrawCharacterChoice(characterCursor, characterMovedUp != 0, 100 - 20 * stepDelay, 360, alpha, drop,
                        still && nextScene == 0, frameCount);
    Prompt(525, "キャラを上下キーで選択してください。");
}
