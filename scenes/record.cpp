/*
 * Runs the records screen as a small state machine over RecordStep views driven by three
 * MenuCursors. Update handles one view per frame and returns Stay until a leave has run past 30
 * frames; stepDelay after a change of view and changeDelay after a change of character or
 * difficulty each swallow input for their frames. Draw cross-slides the previous and current views
 * while stepDelay counts down, and the tables read entries from g_scoreData through the
 * RankingIndex and PracticeIndex lookups, changing nothing.
 */
#include "scenes/record.h"

#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "platform/kit.h"
#include "scenes/menu_draw.h"

namespace {

// Order matches mainCursor: 0 story records, 1 practice records, 2 back.
const char* const kMenuItems[3] = {"Ambrevelの記録を見る", "練習の記録を見る", "戻る"};
const char* const kDifficultyNames[6] = {"花水木 (Easy)",    "銀杏 (Simple)",  "紅葉 (Normal)",
                                         "錦木 (Hard)",      "山椒 (Lunatic)", "彼岸花 (Overdrive)"};
const char* const kCharacterNames[3] = {"Bravika", "Peldrin", "Quorra"};

constexpr int32_t kLabelHeight = 34;

// Two centred help lines at y 525 and 555 with a grey-32 shadow.
void Prompts(const char* first, const char* second) {
    const uint32_t white = MakeDisplayColor(255, 255, 255);
    DrawCentredShadowedText(525, first, white, FontHandles.font24, 32);
    DrawCentredShadowedText(555, second, white, FontHandles.font24, 32);
}

// One line of a table: the eight name glyphs from x 198 and the low part of the score
// right-aligned at 650.
void EntryLine(const ScoreEntry& e, int32_t offset, int32_t y) {
    const int32_t* letters = ImageTable.Set(Cell::Letters);
    for (int j = 0; j < 8; ++j) {
        const int32_t code = e.name[j];
        // Only glyph codes 0..80 are drawn; any other code leaves its place empty.
        if (code >= 0 && code <= 80) kit().DrawImage(offset + 198 + 20 * j, y, letters[code], 1);
    }
    DrawScoreDigits(e.scoreLow, offset + 650, y);
}

}  // namespace

Scene_Record::Scene_Record() {
    mainCursor.Setup(3, true, true);
    characterCursor.Setup(3, false, true, 1);
    difficultyCursor.Setup(6, true, true);
}

bool Scene_Record::Enter(bool allowSkip) {
    Scene_Base::Enter(allowSkip);
    nextScene = 0;
    leaveFrames = 0;
    // Rechecked on every entry, so the third character can be chosen only once the unlock flag is
    // set.
    characterCursor.enabled[2] = g_scoreData.unlock[UnlockFlag::ThirdCharacter] != 0;
    return true;
}

int32_t Scene_Record::Update() {
    // Taken before this frame's input, so a leave decided now is returned on a later frame, and
    // only once leaveFrames passes 30.
    const int32_t result = leaveFrames > 30 ? nextScene : SceneId::Stay;
    // Each delay eats one frame and all input with it; stepDelay runs out before changeDelay is
    // counted.
    if (stepDelay > 0) {
        --stepDelay;
        return SceneId::Stay;
    }
    if (changeDelay > 0) {
        --changeDelay;
        return SceneId::Stay;
    }
    switch (step) {
    case RecordStep::Menu: {
        const MenuResult r = mainCursor.Update();
        // Items 0 and 1 open their table; any other result, whether deciding on back or
        // cancelling, leaves for the title.
        if (r == MenuResult::Decided && mainCursor.current <= 1) {
            PlaySe(SE_System_OK, true);
            stepDelay = kStepDelay;
            // Each table opens on difficulty 2 and the first character, with previous matched to
            // current so no slide starts.
            difficultyCursor.current = difficultyCursor.previous = 2;
            characterCursor.current = characterCursor.previous = 0;
            step = mainCursor.current == 0 ? RecordStep::Story : RecordStep::Practice;
            previousStep = RecordStep::Menu;
        } else if (r != MenuResult::None) {
            PlaySe(SE_System_Cancel, true);
            nextScene = SceneId::Title;
            leaveFrames = 0;
            step = RecordStep::Leaving;
            previousStep = RecordStep::Menu;
        }
        break;
    }
    case RecordStep::Story:
    case RecordStep::Practice: {
        const int32_t difficulty = difficultyCursor.current;
        difficultyCursor.Update();
        const int32_t character = characterCursor.current;
        const MenuResult r = characterCursor.Update();
        // Both cursors are updated each frame; a change in either starts a 10-frame pause.
        if (difficultyCursor.current != difficulty || characterCursor.current != character)
            changeDelay = kChangeDelay;
        if (r == MenuResult::Cancelled) {
            // previousStep holds the table so Draw slides it out while the menu slides in.
            previousStep = step;
            step = RecordStep::Menu;
            stepDelay = kStepDelay;
        }
        break;
    }
    default: break;
    }
    return result;
}

void Scene_Record::Draw() const {
    Kit& k = kit();
    k.ResetBlendAndTint();
    DrawBackdrop(1, 127);
    // While leaving, the menu it was left from stays.
    const int32_t current = step == RecordStep::Leaving ? previousStep : step;
    const int32_t d = stepDelay;
    // With d counting down from 20, the old view moves from offset 0 to -380 as its alpha falls
    // from 160, while the new one moves from -400 to 0 and its alpha rises to 255.
    if (d > 0) DrawView(previousStep, 20 * d - 400, 8 * d);
    DrawView(current, -20 * d, 255 - 8 * d);
    k.ResetBlendAndTint();
    // The opening cover thins by 8 per frame and stops after frame 30, when it is at 15.
    if (frameCount <= 30) DrawBlackCover(255 - 8 * frameCount);
    // The leave cover is clamped to full from leaveFrames 29 (9 * 29 = 261).
    if (nextScene != 0) DrawBlackCover(9 * leaveFrames);
    k.ResetBlendAndTint();
}

void Scene_Record::DrawView(int32_t view, int32_t offset, int32_t alpha) const {
    if (alpha <= 0) return;
    // Negative or zero alphas were turned away above; only the top needs the clamp.
    kit().SetBlendMode(kBlendAlpha, alpha > 255 ? 255 : alpha);
    switch (view) {
    case RecordStep::Menu: DrawMenu(offset); break;
    case RecordStep::Story: DrawTable(false, offset); break;
    case RecordStep::Practice: DrawTable(true, offset); break;
    default: break;
    }
    kit().SetBlendMode(kBlendNone, 255);
}

void Scene_Record::DrawMenu(int32_t offset) const {
    for (int32_t j = 0; j < 3; ++j) {
        const int32_t y = 100 + 55 * j;
        // The chosen item is drawn as a gradient label, the others in grey 96.
        if (j == mainCursor.current)
            DrawGradientLabel(offset + 100, y, kMenuItems[j], FontHandles.font32, kLabelHeight);
        else
            kit().DrawTextWithFont(offset + 100, y, kMenuItems[j], MakeDisplayColor(96, 96, 96),
                                   FontHandles.font32, 0);
    }
    Prompts("見たい記録を上下キーで選択してください。", "キャンセルキーで終了します。");
}

void Scene_Record::DrawTable(bool practice, int32_t offset) const {
    Kit& k = kit();
    const int32_t font = FontHandles.font32;
    const int32_t difficulty = difficultyCursor.current;
    const int32_t character = characterCursor.current;
    DrawGradientLabel(offset + 168, 40, "難易度：", font, kLabelHeight);
    DrawGradientLabel(offset + 320, 40, kDifficultyNames[difficulty], font, kLabelHeight);
    DrawGradientLabel(offset + 98, 80, "使用キャラ：", font, kLabelHeight);
    DrawGradientLabel(offset + 320, 80, kCharacterNames[character], font, kLabelHeight);
    if (!practice) {
        // Ten rank rows 30 pixels apart from y 150; a negative index leaves the row with its rank
        // image only.
        for (int32_t r = 0; r < 10; ++r) {
            const int32_t y = 150 + 30 * r;
            k.DrawImage(offset + 110, y, ImageTable.At(Cell::Ranks, r), 1);
            const int index = ScoreData::RankingIndex(character, difficulty, r + 1);
            if (index >= 0) EntryLine(g_scoreData.ranking[index], offset, y);
        }
    } else {
        // Stage 1 and stage 2 bests at y 190 and 270, each with its stage label 40 pixels above.
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t y = 190 + 80 * i;
            k.DrawImage(offset + 110, y - 40, ImageTable.At(i == 0 ? Cell::StageLabel1 : Cell::StageLabel2), 1);
            const int index = ScoreData::PracticeIndex(character, difficulty, i + 1);
            if (index >= 0) EntryLine(g_scoreData.practiceBest[index], offset, y);
        }
    }
    Prompts("上下キーで難易度、左右キーでキャラを変更します。", "キャンセルキーで戻ります。");
}
