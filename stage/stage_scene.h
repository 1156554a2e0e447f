// The stage scene: one object per played stage. It owns every game object of the
// stage in sixteen fixed pools, reads one InputFrame a frame (live and recorded, or
// played back from a replay), runs the play step or the stage's menus, and decides
// when the stage ends and which scene follows. It serves every game mode: story,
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
#include "stage/background/back_manager.h"
#include "stage/bullets/attack.h"
#include "stage/bullets/laser.h"
#include "stage/clear_board.h"
#include "stage/effects/barrier.h"
#include "stage/effects/leaf.h"
#include "stage/effects/messages.h"
#include "stage/effects/particle.h"
#include "stage/object.h"
#include "stage/player/bomb.h"
#include "stage/player/homing.h"
#include "stage/player/item.h"
#include "stage/player/ship.h"
#include "stage/player/shot.h"
#include "stage/talk.h"

// Bits of InputFrame.buttons.
namespace InputBit {
constexpr uint8_t Up = 0x01;
constexpr uint8_t Down = 0x02;
constexpr uint8_t Left = 0x04;
constexpr uint8_t Right = 0x08;
constexpr uint8_t Shot = 0x10;
constexpr uint8_t Slow = 0x20;
constexpr uint8_t Bomb = 0x40;
constexpr uint8_t Switch = 0x80;   // polarity switch
}  // namespace InputBit

// One frame of game input: the only input of every stage object.
struct InputFrame {
    uint8_t buttons = 0;
    uint8_t pressed = 0;     // buttons not held in the last played frame
    uint8_t stickX = 127;    // stick x + 127
    uint8_t stickY = 127;    // stick y + 127
};

// Packs the pad's held bits into InputFrame.buttons (directions and the four game
// buttons; the pause button never enters the frame).
uint8_t PackInput(uint32_t padHeld);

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

class Scene_Stage : public Scene_Base {
public:
    static constexpr int32_t kMaxRuns = kMaxReplayRuns;

    Scene_Stage();
    ~Scene_Stage() override;

    bool Enter(bool skipAllowed) override;
    int32_t Update() override;
    void Draw() const override;
    bool Leave() override;

    // Talk states: 1 and 2 hold the time line; 4, 8, 16 run beside play. Ends a
    // running release first unless the state is 2.
    void SetTalkState(int32_t state);
    // The stage ends 45 frames from now.
    void ScheduleEnd();
    // The stage is cleared: the clear board starts.
    void StartStageClear();
    // The last life was lost (or a spell practice ended).
    void OnGameOver();
    // ---- the gauge and the release (release.cpp) ----
    // Adds to the gauge: from the ship's aura (fromShip, withBoss), items, cancel
    // points, or raw (the overcharged ship). Pays its points and feeds a running
    // release.
    void AddGauge(uint16_t value, bool fromShip, bool withBoss, bool raw);
    // The bomb button with a ready gauge, or the full-gauge save.
    void StartRelease();
    // The release timer of one play frame.
    void UpdateRelease();
    // Ends a running release; withAward pays (timer + 5000) x 100 points.
    void EndRelease(bool withAward = true);
    // 0..1: how bright the release flash is (also widens the ship's aura).
    float FlashLevel() const;
    // Extra lives at score thresholds (every scene frame but in spell practice).
    void UpdateExtends();

    // The ship and the boss on the field, or null.
    MyShip* Ship() const { return ship.Get(); }
    Boss* CurrentBoss() const { return boss.Get(); }
    // The boss while it is present on the field, else null.
    Boss* PresentBoss() const { return bossPresent ? boss.Get() : nullptr; }
    bool ReleaseRuns() const { return releaseTimer > 0; }

    // ---- the pools ----
    Pool<MyShip> myShipList;
    Pool<MyShot> myShotList;
    Pool<MyBomb> myBombList;
    Pool<Enemy> enemyList;
    Pool<EShot> eshotList;
    Pool<Laser> laserList;
    Pool<PLaser> plaserList;
    Pool<PLaserGenerator> generatorList;
    Pool<Information> informationList;
    Pool<Particle> particleList;
    Pool<Item> itemList;
    Pool<Boss> bossList;
    Pool<Barrier> barrierList;
    Pool<OmbrelParticle> leafList;
    Pool<GlobalInfo> globalInfoList;
    Pool<HomingAttack> homingList;

    int32_t fieldScreen = 0;
    int32_t effectScreen = 0;
    uint8_t released = 1;

    Handle<MyShip> ship;
    Handle<Boss> boss;
    StageScript script;

    int32_t replayMode = -1;   // -1, or the mode of the replay being played
    uint8_t shotOption = 0;
    uint8_t recordBroken = 0;
    int32_t menuPage = 10;
    MenuCursor menuCursor;
    MenuCursor confirmCursor;
    MenuCursor continueCursor;
    NameEntry nameEntry;

    InputFrame input;
    uint8_t lastPlayedButtons = 0;   // buttons of the last played frame
    ReplayRun replayRun{0, 127, 127, 0};   // length 0: no run started yet
    std::unique_ptr<ReplayRun[]> replayRuns;

    int32_t stageFrame = 0;
    int32_t freezeFrames = 0;
    Talk talk;
    uint8_t bossPresent = 0;
    uint8_t stageFinished = 0;
    uint8_t cameraHold = 0;
    int32_t endFrame = 0;
    std::unique_ptr<StageClearBoard> clearBoard;
    BackManager background;
    int32_t subState = StageSubState::Play;

    int32_t releaseTimer = 0;
    uint16_t releaseFrames = 0;
    uint16_t flashCountdown = 0;
    int16_t leafVariant = 0;
    uint16_t absorbCount = 0;
    uint32_t absorbValueSum = 0;
    uint16_t spawnCounter = 0;
    uint8_t spellActive = 0;
    uint8_t seeThroughA = 0;
    uint8_t seeThroughB = 0;

    // Play steps run so far (tools compare runs step by step: menu frames are not
    // played, so scene frames of a recording and its playback differ).
    int32_t playSteps = 0;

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
    void DrawBackground() const;
    void DrawObjects() const;
    void DrawFlash() const;
    void DrawMenu() const;
    // Enemies of layers first down to last; layer 11 draws the bosses first.
    void DrawEnemies(int32_t first, int32_t last) const;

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
    bool HaveHomingAttacksLanded() const;

    // Recording and playback.
    void RecordInput();
    void PlaybackInput();
    void SaveStageStart();
    bool SaveInputChunk();
    bool LoadReplay();

private:
    bool PracticeRecordBeaten(bool orEqual) const;
    void StoreRun();
    // Every falling leaf starts fading.
    void FadeLeaves();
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
