// The stage scene: one object per played stage. It is the stage's field (the
// sixteen pools and what the objects share, stage/field.h) and runs it: it reads
// one InputFrame a frame (live and recorded, or played back from a replay), runs
// the play step that walks every pool or the stage's menus, draws the layers in
// their order, and decides when the stage ends and which scene follows. It serves every game mode: story,
// stage practice, spell practice, replay and demo playback.
#pragma once

#include <cstdint>
#include <memory>

#include "enemies/boss.h"
#include "enemies/enemy.h"
#include "enemies/stage_script.h"
#include "framework/menu_widgets.h"
#include "framework/replay_file.h"
#include "framework/scene_base.h"
#include "framework/task_list.h"
#include "play/clear_board.h"
#include "stage/background/back_manager.h"
#include "stage/bullets/draw_batch.h"
#include "stage/bullets/attack.h"
#include "stage/bullets/laser.h"
#include "stage/effects/barrier.h"
#include "stage/effects/leaf.h"
#include "stage/effects/messages.h"
#include "stage/effects/particle.h"
#include "stage/field.h"
#include "stage/object.h"
#include "stage/player/bomb.h"
#include "stage/player/homing.h"
#include "stage/player/item.h"
#include "stage/player/ship.h"
#include "stage/player/shot.h"

namespace StageSubState {
constexpr int32_t Play = 0;
constexpr int32_t Pause = 1;
constexpr int32_t Continue = 2;            // continue, or practice over
constexpr int32_t PracticeRecordOver = 3;  // practice game over with a new record: name entry
constexpr int32_t ReplayGameOver = 4;
constexpr int32_t StageClear = 5;
constexpr int32_t PracticeOver = 6;
constexpr int32_t PracticeRecordClear = 7; // practice cleared with a new record: name entry
constexpr int32_t ReplayFinished = 8;
constexpr int32_t SpellPracticeOver = 9;
constexpr int32_t GameOver = 10;           // no continue: on to the result
}  // namespace StageSubState

// The page of the stage's menus: what the menu shows and reads.
namespace StageMenuPage {
constexpr int32_t Pause = 0;                // continue, restart, back to the title
constexpr int32_t ConfirmRestart = 1;
constexpr int32_t ConfirmTitle = 2;
constexpr int32_t PracticeClear = 3;        // retry, save the replay, back to the title
constexpr int32_t PracticeClearRecord = 4;  // name entry for a practice record, cleared
constexpr int32_t PracticeOver = 5;         // as PracticeClear, after a game over
constexpr int32_t PracticeOverRecord = 6;   // name entry for a practice record, game over
constexpr int32_t Continue = 7;             // continue or give up
constexpr int32_t SpellPause = 8;           // continue, restart, back to the spell choice
constexpr int32_t SpellPracticeOver = 9;    // restart or back to the spell choice
constexpr int32_t None = 10;
}  // namespace StageMenuPage

class Scene_Stage : public Scene_Base, public StageField {
public:
    static constexpr int32_t kMaxRuns = kMaxReplayRuns;

    Scene_Stage();
    ~Scene_Stage() override;

    bool Enter(bool skipAllowed) override;
    int32_t Update() override;
    void Draw() const override;
    bool Leave() override;

    // ---- what the objects ask of the stage ----
    // The stage ends 45 frames from now.
    void ScheduleEnd() override;
    // The stage is cleared: the clear board starts.
    void StartStageClear() override;
    void PrepareStageClear() override;
    // A boss fight's pictures come back once a boss is due within this many
    // stage frames (or is on the field).
    static constexpr int32_t kBossFightLeadFrames = 300;
    void PrepareBossFightAhead();
    // The last life was lost (or a spell practice ended).
    void OnGameOver() override;
    bool ClearBoardRuns() const override { return subState == StageSubState::StageClear; }
    void TriggerExtraScenery() override;
    // ---- the gauge and the release (release.cpp) ----
    void AddGauge(uint16_t value, bool fromShip, bool withBoss, bool raw) override;
    void StartRelease() override;
    // The release timer of one play frame.
    void UpdateRelease();
    void EndRelease(bool withAward = true) override;
    float FlashLevel() const override;
    // Extra lives at score thresholds (every scene frame but in spell practice).
    void UpdateExtends();

    // The boss on the field, or null; Present: only while it is present.
    Boss* CurrentBoss() const { return static_cast<Boss*>(CurrentBossUnit()); }
    Boss* PresentBoss() const { return static_cast<Boss*>(PresentBossUnit()); }

    uint8_t released = 1;

    StageScript script;

    int32_t replayMode = -1;   // -1, or the mode of the replay being played
    uint8_t recordBroken = 0;
    int32_t menuPage = StageMenuPage::None;
    MenuCursor menuCursor;
    MenuCursor confirmCursor;
    MenuCursor continueCursor;
    NameEntry nameEntry;

    uint8_t lastPlayedButtons = 0;   // buttons of the last played frame
    ReplayRun replayRun{0, 127, 127, 0};   // length 0: no run started yet
    std::unique_ptr<ReplayRun[]> replayRuns;

    int32_t stageFrame = 0;
    uint8_t stageFinished = 0;
    int32_t endFrame = 0;
    std::unique_ptr<StageClearBoard> clearBoard;
    BackManager background;
    int32_t subState = StageSubState::Play;

    // Play steps run so far (tools compare runs step by step: menu frames are not
    // played, so scene frames of a recording and its playback differ).
    int32_t playSteps = 0;

    // The boss fight's pictures were asked for (the kit's, not play's).
    uint8_t bossFightPrepared = 0;

    // Where a stage that could not start goes on its first update (0: it started).
    int32_t failedNext = 0;

    // ---- the parts of a frame (stage_scene.cpp, stage_play.cpp, stage_input.cpp) ----
    void Reset();
    bool CreateTaskLists();
    bool LoadStageData();
    void ReadInput();
    int32_t UpdateMenu();
    int32_t UpdateFlow();
    void UpdatePlay();
    void ReleaseAll();

    // Drawing (stage_draw.cpp, stage_panel.cpp).
    void DrawPanel() const;
    static int32_t CreatePanelLayer();
    // The backdrop, and the panel layer over it where the logo lies (false:
    // the logo is to be drawn after the rest, as when it glows).
    bool DrawPanelBackdrop(bool logoGlows) const;
    void DrawBackground() const;
    void DrawObjects() const;
    void DrawFlash() const;
    void DrawMenu() const;
    // Enemies of layers first down to last; layer 11 draws the bosses first.
    void DrawEnemies(int32_t first, int32_t last) const;
    // The bullet and particle passes' sort storage, kept from frame to frame so a
    // busy frame does not grow it again; drawing alone uses it, the play never reads it.
    mutable drawbatch::Order drawOrder;
    // The panel's backdrop with the logo over it, where the logo lies: drawn
    // once and copied each frame the logo does not glow (0: none, drawn whole).
    int32_t panelLayer = 0;
    mutable bool panelLayerDrawn = false;
    // Under a menu the game stands still: the field, blurred and darkened as the
    // menu shows it, is held from the frame it was composed at (made when first
    // needed) and copied in again while no play step has run since, the field's
    // fade-in is over and no end fades it out.
    mutable int32_t menuBackdrop = 0;
    mutable int32_t menuBackdropStep = -1;   // the play step it shows; -1: none held
    bool MenuBackdropHeld() const;
    void HoldMenuBackdrop() const;

    // Play-step passes, in their order.
    void UpdateGenerators();
    void UpdateLeaves();
    void FindHomingTarget();
    void UpdateLasers();
    void UpdateBombs();
    void UpdateBarriers();
    void UpdateHomingAttacks();
    void UpdateStageClear();
    void CollectItems();
    void CollideShipBullets();
    void CollideShotsEnemies();
    void CollideShipBarriers();
    void RemoveMarkedEnemies();
    void CollideShotsBosses();
    void CollideBombsEnemies();
    void CollideBombsBosses();
    void CollideHomingBosses();
    void CollideBombsBullets();
    void UpdateInformation();
    void UpdateGlobalInfo();

    // Recording and playback.
    void RecordInput();
    void PlaybackInput();
    void SaveStageStart();
    bool SaveInputChunk();
    bool LoadReplay();

private:
    bool PracticeRecordBeaten(bool orEqual) const;
    void StoreRun();
    // The release is over: timer and flash, the ship and the boss's chain.
    void ResetRelease();
};

// Updates every object of a pool oldest first: its behaviour, then its step;
// deletes those whose step reports them dead.
template <class T>
void UpdateTaskList(Pool<T>& pool) {
    pool.Pass([](T& o) {
        o.Update();
        return !o.Step();
    });
}
