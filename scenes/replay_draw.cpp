// The replay screen's drawing: the slot rows under the heading, the dimming cover of
// the dialogs, the question, name entry, stage choice and notices, and the fades.
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/resources.h"
#include "platform/kit.h"
#include "scenes/menu_draw.h"
#include "scenes/replay.h"

namespace {

ReplayRowArt RowArt() {
    ReplayRowArt art;
    art.letters = ImageTable.Set(Cell::Letters);
    art.digits20 = ImageTable.Set(Cell::Digits20);
    art.font14 = FontHandles.font14;
    return art;
}

uint32_t White() { return MakeDisplayColor(255, 255, 255); }

// A notice in white (the edge colour is the kit's; it draws no outline).
void Notice(int32_t x, int32_t y, const char* text) {
    kit().DrawTextWithFont(x, y, text, White(), FontHandles.font24, MakeDisplayColor(16, 16, 16));
}

void Tint(int32_t grey) { kit().SetTintColor(grey, grey, grey); }

}  // namespace

void Scene_Replay::Draw() const {
    Kit& k = kit();
    k.ResetBlendAndTint();
    DrawBackdrop(viewMode ? 0 : g_gameState.character, 127);
    if (state != ReplayMenuState::NoReplays)
        DrawCentredShadowedText(20,
                                viewMode ? "再生するリプレイデータを選んで下さい。"
                                         : "リプレイを保存する場所を選んで下さい。",
                                White(), FontHandles.font24, 32);
    if (state == ReplayMenuState::NoReplays) {
        Notice(200, 200, "リプレイデータがありません。");
    } else {
        // Choosing a story replay's stage, the chosen slot's row stands alone
        // above the stage rows (the list would run under them).
        if (state != ReplayMenuState::StageChoice) DrawSlotRows();
        // The list dims under a dialog and brightens again when it is back.
        if (state == ReplayMenuState::SlotList) {
            DrawBlackCover(127 - 6 * framesInState);
        } else {
            const int32_t limit = state == ReplayMenuState::NameEntry ? 215 : 127;
            const int32_t rising = 6 * framesInState;
            DrawBlackCover(rising < limit ? rising : limit);
        }
        switch (state) {
        case ReplayMenuState::AskSave: DrawQuestion("リプレイを保存しますか？"); break;
        case ReplayMenuState::ConfirmOverwrite: DrawQuestion("データを上書きしますか？"); break;
        case ReplayMenuState::NameEntry: {
            const int32_t* letters = ImageTable.Set(Cell::Letters);
            DrawReplayInfo(200, current, false, RowArt());
            nameEntry.DrawName(200, 240, letters, 20, frameCount, true);
            nameEntry.DrawGrid(140, 300, letters, frameCount);
            break;
        }
        case ReplayMenuState::StageChoice: DrawStageChoice(); break;
        case ReplayMenuState::ReplayError: Notice(160, 200, "リプレイデータにエラーが発生しました。"); break;
        default: break;
        }
    }
    k.ResetBlendAndTint();
    if (frameCount <= 30) DrawBlackCover(255 - 8 * frameCount);
    if (nextScene != 0) DrawBlackCover(4 * leaveFrames);
    k.ResetBlendAndTint();
}

void Scene_Replay::DrawSlotRows() const {
    const ReplayRowArt art = RowArt();
    // Only the list itself marks the cursor's row; under a dialog the rows are plain.
    const bool marked = state == ReplayMenuState::SlotList;
    for (int32_t i = 0; i < kReplaySlots; ++i) {
        Tint(!marked || i == slotCursor.current ? 255 : 96);
        DrawReplayInfo(80 + 32 * i, slots[i], true, art);
    }
    Tint(255);
}

void Scene_Replay::DrawQuestion(const char* question) const {
    const int32_t font = FontHandles.font24;
    DrawGradientLabel(200, 200, question, font, 24);
    const char* answers[2] = {"はい", "いいえ"};
    for (int32_t i = 0; i < 2; ++i) {
        Tint(i == yesNoCursor.current ? 255 : 96);
        DrawGradientLabel(200 + 100 * i, 300, answers[i], font, 24);
    }
    Tint(255);
}

void Scene_Replay::DrawStageChoice() const {
    Kit& k = kit();
    const ReplayInfo& info = slots[slotCursor.current];
    const int32_t stages = info.stage < 2 ? info.stage : 2;
    Tint(255);
    DrawReplayInfo(80, info, true, RowArt());
    for (int32_t i = 0; i < stages; ++i) {
        Tint(i == stageCursor.current ? 255 : 127);
        k.DrawImage(120, kStageChoiceTop + 40 * i, ImageTable.At(i == 0 ? Cell::StageLabel1 : Cell::StageLabel2), 1);
        DrawScoreDigits(info.scoreLow[i], 680, kStageChoiceTop + 10 + 40 * i);
    }
    Tint(255);
}
