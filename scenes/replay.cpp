// The replay screen's logic: the slot scan, the two modes' states, saving a play as
// a replay and the hand-over to the stage for playback.
#include "scenes/replay.h"

#include <string>
#include <vector>

#include "framework/config.h"
#include "framework/file_util.h"
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/resources.h"
#include "platform/kit.h"

namespace {

void PlayOk() { PlaySe(SE_System_OK, true); }
void PlayCancel() { PlaySe(SE_System_Cancel, true); }

// Matching previous to current and clearing framesSinceChange lets the cursor start without a
// pending move.
void PlaceCursor(MenuCursor& cursor, int32_t item) {
    cursor.current = item;
    cursor.previous = item;
    cursor.framesSinceChange = 0;
}

}  // namespace

Scene_Replay::Scene_Replay() {
    yesNoCursor.Setup(2, false, true);
    slotCursor.Setup(kReplaySlots, true, true);
    stageCursor.Setup(2, true, true);
}

bool Scene_Replay::Enter(bool allowSkip) {
    AppendLogLine("リプレイ画面へ遷移しました。\n");
    Scene_Base::Enter(allowSkip);
    nextScene = 0;
    leaveFrames = 0;
    framesInState = 0;
    GameState& gs = g_gameState;
    // 1 when browsing replays, 0 when entered after a play to save one.
    viewMode = gs.mode == GameMode::ReplayBrowse ? 1 : 0;

    // A missing folder is made; its slots are all empty then.
    for (ReplayInfo& s : slots) s = ReplayInfo();
    // A folder that could not be made is only logged; the slots are still read and keep their
    // reset values when unread.
    if (!CreateDataFolder("rpy")) AppendLogLine("リプレイのフォルダを作成できませんでした。\n");
    // Slot n is read from file number n + 1.
    for (int32_t n = 0; n < kReplaySlots; ++n) ReadReplayInfoFile(ReplaySlotPath(n + 1).c_str(), slots[n]);

    if (viewMode) {
        state = ReplayMenuState::SlotList;
        int32_t first = -1;
        // Only valid slots can be chosen, and the cursor starts on the first of them.
        for (int32_t n = 0; n < kReplaySlots; ++n) {
            const bool valid = slots[n].status == ReplayStatus::Valid;
            slotCursor.enabled[n] = valid ? 1 : 0;
            if (valid && first < 0) first = n;
        }
        // With no valid slot the NoReplays state shows and the cursor rests on 0.
        if (first < 0) {
            AppendLogLine("リプレイデータが存在しません。\n");
            state = ReplayMenuState::NoReplays;
            first = 0;
        }
        // Back from a playback: on the replay just played, while it is still there.
        const int32_t last = gs.replaySlot - 1;
        // replaySlot counts from 1; 0 gives -1 and is skipped, as is a slot no longer valid.
        if (last >= 0 && last < kReplaySlots && slotCursor.enabled[last]) first = last;
        PlaceCursor(slotCursor, first);
    } else {
        nameEntry = NameEntry();
        // Saving: a failed input record or replay info gives the error state, a stage practice
        // goes straight to the slot list, and anything else first asks whether to save, with yes
        // highlighted.
        if (gs.replaySaveFailed) {
            AppendLogLine("ステージの入力記録を書き出せなかったため、リプレイは保存できません。\n");
            state = ReplayMenuState::ReplayError;
        } else if (!BuildCurrentInfo()) {
            AppendLogLine("リプレイの情報を作成できませんでした。\n");
            state = ReplayMenuState::ReplayError;
        } else if (gs.mode == GameMode::StagePractice) {
            state = ReplayMenuState::SlotList;
            PlaceCursor(yesNoCursor, 1);
        } else {
            state = ReplayMenuState::AskSave;
            PlaceCursor(yesNoCursor, 0);
        }
    }
    saveAttempted = 0;
    AppendLogLine("リプレイ画面の初期化を終了しました。\n");
    return true;
}

bool Scene_Replay::Leave() {
    // In save mode the stage start and input record files of stages 0..2 are deleted whether or
    // not a replay was saved; browsing leaves them.
    if (!viewMode) {
        for (int stage = 0; stage <= 2; ++stage) {
            DeleteDataFile(StageStartPath(stage).c_str());
            DeleteDataFile(InputRecordPath(stage).c_str());
        }
    }
    AppendLogLine("リプレイ画面を終了しました。\n");
    return true;
}

bool Scene_Replay::BuildCurrentInfo() { return BuildReplayInfo(g_gameState, GetTodayYmd(), current); }

bool Scene_Replay::SaveReplay(int32_t slot) {
    if (slot < 0 || slot >= kReplaySlots) return false;
    for (int i = 0; i < 8; ++i) {
        const int32_t code = nameEntry.letters[i];
        // Negative letter codes are stored as 0.
        current.name[i] = static_cast<uint16_t>(code < 0 ? 0 : code);
    }
    const std::string path = ReplaySlotPath(slot + 1);
    std::vector<std::string> lines;
    const bool saved = SaveReplayFromStageRecords(path.c_str(), current, g_config.shotType, g_gameState.seed,
                                                  [&](const std::string& line) { lines.push_back(line); });
    if (saved) {
        ReplayInfo::Copy(slots[slot], current);
        lines.push_back("リプレイを正しく保存しました。");
    } else {
        // The step that failed comes just before the closing failure line.
        const std::string why = lines.size() >= 2 ? lines[lines.size() - 2] : std::string();
        AppendLogLine((path + ": " + (why.empty() ? std::string() : why + " ") + "リプレイを保存できませんでした。\n").c_str());
    }
    std::string log;
    for (const std::string& line : lines) log += line + "\n";
    // The save log is replaced on every attempt, successful or not.
    if (!WriteFileAtomic(kSaveLogPath, log.data(), log.size()))
        AppendLogLine("リプレイ保存の記録を書き出せませんでした。\n");
    return saved;
}

void Scene_Replay::LeaveTo(int32_t sceneId) {
    nextScene = sceneId;
    leaveFrames = 0;
}

void Scene_Replay::ReturnToTitle() { LeaveTo(SceneId::Title); }

int32_t Scene_Replay::Update() {
    // Once a leave is set input is ignored, and the next scene is returned when leaveFrames
    // reaches kLeaveFrames.
    if (nextScene != 0) return leaveFrames >= kLeaveFrames ? nextScene : SceneId::Stay;
    GameState& gs = g_gameState;
    const int32_t before = state;
    switch (state) {
    case ReplayMenuState::AskSave: {
        const MenuResult r = yesNoCursor.Update();
        // Yes goes to the slot list; no or cancel returns to the title.
        if (r == MenuResult::Decided && yesNoCursor.current == 0) {
            PlayOk();
            PlaceCursor(yesNoCursor, 1);
            state = ReplayMenuState::SlotList;
        } else if (r != MenuResult::None) {
            PlayCancel();
            ReturnToTitle();
        }
        break;
    }
    case ReplayMenuState::SlotList: StepSlotList(); break;
    case ReplayMenuState::NameEntry: {
        const MenuResult r = nameEntry.Update();
        if (r == MenuResult::Decided) {
            // Saves into the highlighted slot; saveAttempted is set even on failure, so a later
            // cancel in the slot list leaves for the title.
            const bool saved = SaveReplay(slotCursor.current);
            saveAttempted = 1;
            if (saved) PlayOk();
            else PlayCancel();
            state = ReplayMenuState::SlotList;
        } else if (r == MenuResult::Cancelled) {
            PlayCancel();
            state = ReplayMenuState::SlotList;
        }
        break;
    }
    case ReplayMenuState::ConfirmOverwrite: {
        const MenuResult r = yesNoCursor.Update();
        // Yes opens name entry; no or cancel goes back to the slot list.
        if (r == MenuResult::Decided && yesNoCursor.current == 0) {
            PlayOk();
            state = ReplayMenuState::NameEntry;
        } else if (r != MenuResult::None) {
            PlayCancel();
            state = ReplayMenuState::SlotList;
        }
        break;
    }
    case ReplayMenuState::StageChoice: {
        const MenuResult r = stageCursor.Update();
        if (r == MenuResult::Decided) {
            gs.mode = GameMode::ReplayPlayback;
            // Both stage and replaySlot are stored counting from 1.
            gs.stage = static_cast<uint16_t>(stageCursor.current + 1);
            gs.replaySlot = static_cast<uint16_t>(slotCursor.current + 1);
            LeaveTo(SceneId::Stage);
        } else if (r == MenuResult::Cancelled) {
            PlayCancel();
            state = ReplayMenuState::SlotList;
        }
        break;
    }
    case ReplayMenuState::NoReplays:
    case ReplayMenuState::ReplayError:
        // Any input on these screens returns to the title.
        if (yesNoCursor.Update() != MenuResult::None) {
            PlayCancel();
            ReturnToTitle();
        }
        break;
    default: break;
    }
    // framesInState is 0 on the frame the state changes and counts up while it stays.
    framesInState = state == before ? framesInState + 1 : 0;
    return SceneId::Stay;
}

void Scene_Replay::StepSlotList() {
    GameState& gs = g_gameState;
    const MenuResult r = slotCursor.Update();
    const int32_t slot = slotCursor.current;
    if (viewMode) {
        // Browsing: cancel leaves for the title, and only a decision on a valid slot goes further.
        if (r == MenuResult::Cancelled) {
            ReturnToTitle();
            return;
        }
        if (r != MenuResult::Decided || slots[slot].status != ReplayStatus::Valid) return;
        const ReplayInfo& info = slots[slot];
        // A practice replay plays at once; a story replay first asks for the stage to start from.
        if (info.mode == ReplayMode::Practice) {
            gs.mode = GameMode::ReplayPlayback;
            gs.replaySlot = static_cast<uint16_t>(slot + 1);
            LeaveTo(SceneId::Stage);
            return;
        }
        PlayOk();
        // Only stages up to the replay's stage can be chosen: stage 1 enables the first only,
        // stage 2 both.
        for (int32_t i = 0; i < 2; ++i) stageCursor.enabled[i] = i < info.stage ? 1 : 0;
        PlaceCursor(stageCursor, 0);
        state = ReplayMenuState::StageChoice;
        return;
    }
    if (r == MenuResult::Decided) {
        PlayOk();
        PlaceCursor(yesNoCursor, 1);
        // An occupied slot asks before overwriting, with no highlighted; an empty one goes
        // straight to name entry.
        state = slots[slot].status == ReplayStatus::Valid ? ReplayMenuState::ConfirmOverwrite
                                                          : ReplayMenuState::NameEntry;
    } else if (r == MenuResult::Cancelled) {
        PlayCancel();
        // Cancelling after a save attempt leaves for the title; otherwise the save question is
        // asked again with no highlighted.
        if (saveAttempted) {
            ReturnToTitle();
        } else {
            PlaceCursor(yesNoCursor, 1);
            state = ReplayMenuState::AskSave;
        }
    }
}
