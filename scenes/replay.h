// The replay screen: the fifteen replay slots "rpy\ombrel_replay%02d.rpy". In view
// mode (from the title, or back from a playback) the player picks a valid replay and,
// for a story replay, the stage to start from, and the stage plays it. In save mode
// (after a story game or from the stage-practice menu) the play just finished can be
// saved into a slot under an eight-letter name; the replay is assembled from the
// per-stage record files the stage wrote, which are deleted when the screen is left.
#pragma once

#include <cstdint>

#include "framework/menu_widgets.h"
#include "framework/replay_file.h"
#include "framework/scene_base.h"

// Scene_Replay.state.
namespace ReplayMenuState {
constexpr int32_t AskSave = 0;
constexpr int32_t SlotList = 1;
constexpr int32_t NameEntry = 2;
constexpr int32_t ConfirmOverwrite = 3;
constexpr int32_t StageChoice = 4;
constexpr int32_t NoReplays = 5;
constexpr int32_t ReplayError = 6;
}  // namespace ReplayMenuState

class Scene_Replay : public Scene_Base {
public:
    static constexpr int32_t kLeaveFrames = 61;
    // The stage choice's first row, below the chosen slot's row at y 80.
    static constexpr int32_t kStageChoiceTop = 140;
    static constexpr const char* kSaveLogPath = "dat\\saveReplayLog.txt";

    Scene_Replay();
    // Reads every slot, then: view mode opens the list (or the notice that there is
    // nothing to play); save mode builds the summary of the play just finished and
    // asks whether to save it (a stage practice goes straight to the list).
    bool Enter(bool skipAllowed) override;
    // Outside view mode the per-stage record files are deleted.
    bool Leave() override;
    int32_t Update() override;
    void Draw() const override;

    // Fills `current` with the play just finished. False when a story stage's input
    // record cannot be read.
    bool BuildCurrentInfo();
    // Saves the play into slot 0..14 under the entered name; the slot's file is
    // replaced only when every step succeeded. The steps go to "dat\saveReplayLog.txt".
    bool SaveReplay(int32_t slot);
    void ReturnToTitle();

    int32_t state = ReplayMenuState::AskSave;
    int32_t framesInState = 0;
    MenuCursor yesNoCursor;    // 0 yes, 1 no
    MenuCursor slotCursor;
    MenuCursor stageCursor;
    ReplayInfo slots[kReplaySlots];
    ReplayInfo current;
    NameEntry nameEntry;
    uint8_t viewMode = 0;
    uint8_t saveAttempted = 0;

private:
    void StepSlotList();
    void LeaveTo(int32_t sceneId);
    void DrawSlotRows() const;
    void DrawQuestion(const char* question) const;
    void DrawStageChoice() const;
};
