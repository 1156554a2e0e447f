/*
 * Runs the stage scene from entry to exit. The constructor allocates the replay-run buffer. Enter
 * resets the play state, then either stamps a new seed or loads a replay, creates the object pools
 * and loads the stage data. Each Update reads input, recording it or playing it back, then
 * advances either play or the menus, and UpdateFlow picks the next scene. Leave releases
 * everything and, for story and stage practice, writes the input record. Most state is shared
 * through g_gameState, and the released flag keeps ReleaseAll from freeing the same resources
 * twice across Leave and the destructor.
 */
#include "play/stage_scene.h"

#include <cstdio>

#include "framework/config.h"
#include "framework/data_pack.h"
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/input.h"
#include "framework/random.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "platform/kit.h"
#include "stage/rules.h"

namespace {

// Size of the render target the field is drawn into, created in LoadStageData.
constexpr int32_t kFieldImageWidth = 440;
constexpr int32_t kFieldImageHeight = 560;

void PlayOk() { PlaySe(SE_System_OK, true); }
void PlayCancel() { PlaySe(SE_System_Cancel, true); }

// The cell of a pool: its class's size; enemies and bosses take the cells of their
// largest classes.
template <class T>
size_t PoolCellBytes(const Pool<T>&) {
    // Every pool without its own overload gets cells of exactly its element size.
    return sizeof(T);
}
// These non-template overloads are exact matches, so they win over the template for enemy and boss
// pools.
size_t PoolCellBytes(const Pool<Enemy>&) { return EnemyCellBytes(); }
size_t PoolCellBytes(const Pool<Boss>&) { return kBossCellBytes; }

// The stage-practice best of the played character, difficulty and stage.
ScoreEntry& PracticeEntry() {
    const GameState& gs = g_gameState;
    // Entries are grouped as six difficulty slots per character and two stages per slot; for
    // example character 1, difficulty 2, stage 1 gives (6 + 2) * 2 + 0 = 16. The clamps keep any
    // result inside the table, so character 0, difficulty 0, stage 0 gives -1 and reads entry 0.
    int32_t i = (gs.character * 6 + gs.difficulty) * 2 + gs.stage - 1;
    if (i < 0) i = 0;
    if (i >= ScoreData::kPracticeCount) i = ScoreData::kPracticeCount - 1;
    return g_scoreData.practiceBest[i];
}

}  // namespace

// Directions come from fixed pad bits, while the four actions come from the configured buttons 0
// to 3; button 4 is read separately by ReadInput as pause.
uint8_t PackInput(uint32_t held) {
    uint8_t b = 0;
    if (held & PadBit::Up) b |= InputBit::Up;
    if (held & PadBit::Down) b |= InputBit::Down;
    if (held & PadBit::Left) b |= InputBit::Left;
    if (held & PadBit::Right) b |= InputBit::Right;
    const int32_t* buttons = g_config.buttons;
    if (held & static_cast<uint32_t>(buttons[0])) b |= InputBit::Shot;
    if (held & static_cast<uint32_t>(buttons[1])) b |= InputBit::Slow;
    if (held & static_cast<uint32_t>(buttons[2])) b |= InputBit::Bomb;
    if (held & static_cast<uint32_t>(buttons[3])) b |= InputBit::Switch;
    return b;
}

// ---- life ------------------------------------------------------------------------

Scene_Stage::Scene_Stage() {
    menuCursor.Setup(3, true, true);
    confirmCursor.Setup(2, true, true);
    continueCursor.Setup(2, true, true);
    // Allocated without throwing: a null buffer is only detected by Enter, which then refuses to
    // start the stage.
    replayRuns.reset(new (std::nothrow) ReplayRun[kMaxRuns]);
    if (replayRuns)
        for (int32_t i = 0; i < kMaxRuns; ++i) replayRuns[i] = ReplayRun{0, 127, 127, 127};
    // Open runs here and again on every Enter.
    Open();
}

Scene_Stage::~Scene_Stage() {
    // ReleaseAll sets released, so a scene that has already been left is not released again.
    if (!released) ReleaseAll();
}

bool Scene_Stage::Enter(bool allowSkip) {
    AppendLogLine("ステージ画面へ遷移しました。\n");
    Scene_Base::Enter(allowSkip);
    Open();
    script.Clear();
    talk = Talk();
    background.Init(this);
    if (!replayRuns) {
        AppendLogLine("ステージの入力記録を確保できませんでした。\n");
        return false;
    }
    // Reset must come before LoadReplay, because it clears every run and runCount; LoadReplay then
    // refills the runs.
    Reset();

    const uint16_t mode = g_gameState.mode;
    if (mode == GameMode::Story || mode == GameMode::StagePractice || mode == GameMode::SpellPractice) {
        // SaveStageStart takes the seed from the clock; LoadStageData seeds the generator with it
        // below.
        SaveStageStart();
    } else if (mode == GameMode::ReplayPlayback || mode == GameMode::DemoPlay) {
        if (!LoadReplay()) {
            // A replay or demo that cannot be played never ends the program: back to
            // where it was chosen, on the first update.
            script.Clear();
            background.Release();
            if (mode == GameMode::ReplayPlayback) {
                AppendLogLine("リプレイを再生できないため、リプレイ画面に戻ります。\n");
                g_gameState.mode = GameMode::ReplayBrowse;
                failedNext = SceneId::Replay;
            } else {
                AppendLogLine("デモを再生できないため、タイトル画面に戻ります。\n");
                g_gameState.mode = GameMode::DemoEnded;
                failedNext = SceneId::Title;
            }
            // Returning true lets the scene start without pools or stage data; its first Update
            // returns failedNext before touching any of them.
            return true;
        }
        // The pictures kept for the stage follow the character and stage the replay names.
        KeepPicturesFor(PictureSceneOf(SceneId::Stage, g_gameState));
    }

    // The steps short-circuit, so spell results are saved only once the pools exist, and stage
    // data is loaded only after a successful save.
    if (!CreateTaskLists() || !g_spellResults.Save() || !LoadStageData()) {
        ReleaseAll();
        return false;
    }
    // Cleared only on a complete entry, so every failure path above leaves the scene marked by
    // ReleaseAll.
    released = 0;
    return true;
}

void Scene_Stage::Reset() {
    GameState& gs = g_gameState;
    subState = StageSubState::Play;
    recordBroken = 0;
    stageFrame = 0;
    endFrame = 0;
    gs.stageScoreLow = 0;
    gs.stageScoreHigh = 0;
    clearBoard.reset();
    replayRun.length = 0;
    // Story and replay modes keep the lives and bombs already held in g_gameState.
    switch (gs.mode) {
    case GameMode::StagePractice:
        gs.lives = 6;
        gs.bombs = 3;
        break;
    case GameMode::SpellPractice:
        gs.lives = 1;
        gs.bombs = 0;
        gs.gauge = 40000;
        break;
    case GameMode::DemoPlay:
        gs.lives = 3;
        gs.bombs = 3;
        break;
    default: break;
    }
    // Playing stage 1, 2 or 3 unlocks its entry.
    if (gs.stage >= 1 && gs.stage <= 3) g_scoreData.unlock[gs.stage - 1] = 1;
    shotOption = g_config.shotType;
    // Every run becomes neutral with zero length, and runCount 0 makes recording start in slot 0.
    for (int32_t i = 0; i < kMaxRuns; ++i) replayRuns[i] = ReplayRun{0, 127, 127, 0};
    gs.runCount = 0;
}

namespace {
// Capacities in the pools' order.
constexpr int32_t kPoolCapacity[] = {2, 300, 30, 100, 4096, 100, 3000, 100, 10, 3000, 1024, 2, 60, 500, 3, 30};
}  // namespace

bool Scene_Stage::CreateTaskLists() {
    // A pool is made only while those before it were.
    bool ok = true;
    // i advances even after a failure, so each pool stays paired with its own capacity entry.
    size_t i = 0;
    ForEachPool([&](auto& pool) {
        // Once ok is false, the later pools' Create is not called.
        ok = ok && pool.Create(kPoolCapacity[i], PoolCellBytes(pool));
        ++i;
    });
    if (!ok) {
        AppendLogLine("ステージのオブジェクト領域を確保できませんでした。\n");
        return false;
    }
    // A failed spawn fails Enter, which then calls ReleaseAll on the pools already made.
    MyShip* s = myShipList.Spawn(210.0f, 490.0f);
    if (!s) return false;
    ship = Handle<MyShip>::Of(s);
    return true;
}

bool Scene_Stage::LoadStageData() {
    GameState& gs = g_gameState;
    // Seeded before the background is loaded: its first rows of scenery draw from
    // the generator, so they belong to the stage's sequence and replay with it.
    SeedRandom(gs.seed);
    auto loadScript = [&](int32_t index) {
        return ParseDataPackEntry(StagePack, kStagePackKey, index,
                              [&](const uint8_t* d, size_t n) { return script.Load(d, n); });
    };
    auto loadTalk = [&](int32_t index) {
        return ParseDataPackEntry(StoryPack, kStoryPackKey, index,
                              [&](const uint8_t* d, size_t n) { return talk.Load(d, n); });
    };
    bool ok = false;
    switch (gs.mode) {
    case GameMode::Story:
    case GameMode::StagePractice:
    case GameMode::ReplayPlayback:
        // Dialogue entries run three a stage, one per character.
        ok = loadScript(gs.stage - 1) && loadTalk(3 * (gs.stage - 1) + gs.character) &&
             background.LoadStage(gs.stage);
        break;
    case GameMode::SpellPractice:
        ok = script.MakeSpellPractice(gs.practiceSpell);
        if (!ok) AppendLogLine("スペルカード練習の番号が範囲外です。\n");
        // Power is set even when MakeSpellPractice failed; spell numbers above 22 start at 0.
        gs.power = gs.practiceSpell <= 22 ? GetSpellStartPower(gs.practiceSpell) : 0;
        ok = ok && background.LoadStage(1);
        break;
    case GameMode::DemoPlay:
        // The demos' dialogue entries follow the six of the story.
        ok = loadScript(gs.stage + 1) && loadTalk(gs.stage + 5) && background.LoadStage(1);
        break;
    default: break;
    }
    if (!ok) {
        AppendLogLine("ステージデータの読み込みに失敗しました。\n");
        return false;
    }
    Kit& k = kit();
    // The renderable-image setting is on only while the targets are created and is switched back
    // off afterwards.
    k.SetCreateRenderableImages(1);
    fieldScreen = k.CreateRenderTargetImage(kFieldImageWidth, kFieldImageHeight, 0);
    panelLayer = CreatePanelLayer();
    panelLayerDrawn = false;
    k.SetCreateRenderableImages(0);
    // A failed panel layer is not fatal: DrawPanelBackdrop then returns false and the panel draws
    // the logo directly.
    if (fieldScreen <= 0) {
        AppendLogLine("ステージの描画先の画像を作成できませんでした。\n");
        return false;
    }
    // replayMode 1 marks a practice replay, and LoadReplay has already set it by now; for example
    // stage 3 starts at power 25.
    if (gs.mode == GameMode::StagePractice || (gs.mode == GameMode::ReplayPlayback && replayMode == 1)) {
        static const int32_t kStartPower[4] = {0, 10, 25, 40};
        if (gs.stage >= 1 && gs.stage <= 4) gs.power = kStartPower[gs.stage - 1];
    }
    return true;
}

void Scene_Stage::ReleaseAll() {
    background.FreeCamera();
    background.ReleaseStage();
    // Pool by pool in their order, oldest object first.
    ForEachPool([](auto& pool) { pool.Release(); });
    clearBoard.reset();
    script.Clear();
    background.Release();
    talk = Talk();
    ship.Reset();
    boss.Reset();
    Kit& k = kit();
    k.SetCreateRenderableImages(1);
    // Ids are zeroed below, so a later call deletes nothing twice.
    if (fieldScreen > 0) k.DeleteImage(fieldScreen, 0);
    if (panelLayer > 0) k.DeleteImage(panelLayer, 0);
    if (menuBackdrop > 0) k.DeleteImage(menuBackdrop, 0);
    k.SetCreateRenderableImages(0);
    fieldScreen = 0;
    panelLayer = 0;
    menuBackdrop = 0;
    menuBackdropStep = -1;
    released = 1;
}

bool Scene_Stage::Leave() {
    // An already released scene skips releasing, stopping music and saving.
    if (released) {
        AppendLogLine("ステージ画面を終了しました。\n");
        return true;
    }
    // replayRuns is not freed by ReleaseAll, so SaveInputChunk can still write the runs after the
    // release.
    ReleaseAll();
    for (int i = 0; i < kBgmCount; ++i) StopBgm(i);
    switch (g_gameState.mode) {
    case GameMode::Story:
    case GameMode::StagePractice:
        // A failed write only sets a flag in the game state; leaving the scene still succeeds.
        if (!SaveInputChunk()) g_gameState.replaySaveFailed = 1;
        // Score data is written only when a practice record was set during this stage.
        if (recordBroken && !g_scoreData.Save()) AppendLogLine("スコアデータを保存できませんでした。\n");
        break;
    case GameMode::DemoPlay:
        g_gameState.mode = GameMode::DemoEnded;
        break;
    default: break;
    }
    AppendLogLine("ステージ画面を終了しました。\n");
    return true;
}

// ---- one frame ----------------------------------------------------------------------

int32_t Scene_Stage::Update() {
    // Set only by a failed replay or demo load in Enter.
    if (failedNext != 0) return failedNext;
    ReadInput();
    // The three playing states advance the simulation; every other state runs the menus, and a
    // scene change from a menu skips UpdateFlow.
    if (subState == StageSubState::Play || subState == StageSubState::StageClear ||
        subState == StageSubState::GameOver) {
        UpdatePlay();
        PrepareBossFightAhead();
    } else {
        const int32_t r = UpdateMenu();
        if (r != 0) return r;
    }
    return UpdateFlow();
}

void Scene_Stage::ReadInput() {
    const uint16_t mode = g_gameState.mode;
    const PadInput& pad = g_padInput;
    if (mode == GameMode::Story || mode == GameMode::StagePractice || mode == GameMode::ReplayPlayback ||
        mode == GameMode::SpellPractice) {
        // Only these modes can pause, so a demo never pauses.
        if (pad.pressed & static_cast<uint32_t>(g_config.buttons[4])) {
            if (subState == StageSubState::Play) {
                subState = StageSubState::Pause;
                menuPage = mode == GameMode::SpellPractice ? StageMenuPage::SpellPause : StageMenuPage::Pause;
                menuCursor.current = 0;
            } else if (subState == StageSubState::Pause) {
                subState = StageSubState::Play;
            }
        }
    }
    // A demo can be skipped with the shot button after frame 180, and only once, since ScheduleEnd
    // sets endFrame.
    if (mode == GameMode::DemoPlay && frameCount > 180 && endFrame == 0 &&
        (pad.pressed & static_cast<uint32_t>(g_config.buttons[0]))) {
        ScheduleEnd();
    }

    const bool playing = subState == StageSubState::Play || subState == StageSubState::StageClear ||
                         subState == StageSubState::GameOver;
    if (!playing) {
        // Menus read the live pad and leave the played input's history alone, so a
        // paused game replays exactly.
        input.buttons = PackInput(pad.held);
        // Offsetting by 127 puts a centred stick at 127, the same value neutral runs hold.
        input.stickX = static_cast<uint8_t>(pad.stickX + 127);
        input.stickY = static_cast<uint8_t>(pad.stickY + 127);
        input.pressed = 0;
        return;
    }
    // Replays and demos take input from the stored runs; the other modes read the pad and append
    // it to the record.
    if (mode == GameMode::ReplayPlayback || mode == GameMode::DemoPlay) {
        PlaybackInput();
    } else {
        input.buttons = PackInput(pad.held);
        input.stickX = static_cast<uint8_t>(pad.stickX + 127);
        input.stickY = static_cast<uint8_t>(pad.stickY + 127);
        RecordInput();
    }
    // Bits held now but not on the last played frame; for example last 0b0011 and now 0b0110 give
    // 0b0100. Only played frames update lastPlayedButtons.
    input.pressed = static_cast<uint8_t>(input.buttons & ~lastPlayedButtons);
    lastPlayedButtons = input.buttons;
}

int32_t Scene_Stage::UpdateFlow() {
    GameState& gs = g_gameState;
    // Music starts on frame 3: stage 1 plays track 1 and stage 2 plays track 3.
    if (frameCount == 3) {
        switch (gs.mode) {
        case GameMode::Story:
        case GameMode::StagePractice:
        case GameMode::ReplayPlayback:
            if (gs.stage == 1) PlayBgm(1, false);
            else if (gs.stage == 2) PlayBgm(3, false);
            break;
        case GameMode::SpellPractice:
            if (gs.practiceSection >= 1 && gs.practiceSection <= 4) PlayBgm(gs.practiceSection, false);
            break;
        case GameMode::DemoPlay: PlayBgm(1, false); break;
        default: break;
        }
    }
    if (gs.mode != GameMode::SpellPractice) UpdateExtends();
    // Game over is checked before the end frame, so it leads to the results even while an end is
    // scheduled.
    if (subState == StageSubState::GameOver) return SceneId::Result;
    if (endFrame == 0) return SceneId::Stay;
    switch (gs.mode) {
    case GameMode::Story:
        // Waits for the end frame that ScheduleEnd sets 45 frames ahead. The stage number is read
        // before AdvanceStage changes it, so clearing stage 2 leads to the ending.
        if (frameCount >= endFrame) {
            stageFinished = 1;
            const uint16_t stage = gs.stage;
            AdvanceStage(gs);
            // Clearing the last stage of a story game leads to the ending.
            return stage == 2 ? SceneId::Ending : SceneId::Stage;
        }
        return SceneId::Stay;
    case GameMode::StagePractice:
        if (subState == StageSubState::StageClear) {
            menuCursor.current = 0;
            // A clear counts a tie as a new record, while a game over needs a strictly higher
            // score.
            if (PracticeRecordBeaten(true)) {
                subState = StageSubState::PracticeRecordClear;
                menuPage = StageMenuPage::PracticeClearRecord;
                recordBroken = 1;
            } else {
                menuPage = StageMenuPage::PracticeClear;
                subState = StageSubState::PracticeOver;
            }
        }
        return SceneId::Stay;
    case GameMode::ReplayPlayback:
        // A replay returns to the replay screen on the first frame that has an end frame set.
        subState = StageSubState::ReplayFinished;
        gs.mode = GameMode::ReplayBrowse;
        return SceneId::Replay;
    case GameMode::DemoPlay:
        return frameCount >= endFrame ? SceneId::Title : SceneId::Stay;
    default:
        return SceneId::Stay;
    }
}

bool Scene_Stage::PracticeRecordBeaten(bool orEqual) const {
    const GameState& gs = g_gameState;
    const ScoreEntry& best = PracticeEntry();
    // The score is held as two words: the high words decide unless they are equal, and then the
    // low words do.
    if (gs.scoreHigh != best.scoreHigh) return gs.scoreHigh > best.scoreHigh;
    return orEqual ? gs.scoreLow >= best.scoreLow : gs.scoreLow > best.scoreLow;
}

void Scene_Stage::OnGameOver() {
    GameState& gs = g_gameState;
    switch (gs.mode) {
    case GameMode::Story:
        // A low score ending in 99 offers no continue. Each continue rewrites the low score to its
        // last two digits plus one, for example 1234502 becomes 3.
        if (gs.scoreLow % 100 == 99) {
            subState = StageSubState::GameOver;
        } else {
            subState = StageSubState::Continue;
            menuPage = StageMenuPage::Continue;
        }
        break;
    case GameMode::StagePractice:
        if (PracticeRecordBeaten(false)) {
            subState = StageSubState::PracticeRecordOver;
            menuPage = StageMenuPage::PracticeOverRecord;
            recordBroken = 1;
        } else {
            subState = StageSubState::Continue;
            menuPage = StageMenuPage::PracticeOver;
        }
        menuCursor.current = 0;
        break;
    case GameMode::ReplayPlayback:
        subState = StageSubState::ReplayGameOver;
        gs.mode = GameMode::ReplayBrowse;
        break;
    case GameMode::SpellPractice:
        subState = StageSubState::SpellPracticeOver;
        menuPage = StageMenuPage::SpellPracticeOver;
        menuCursor.current = 0;
        confirmCursor.current = 0;
        break;
    default: break;
    }
}

void Scene_Stage::TriggerExtraScenery() { background.TriggerExtraObjects(); }

void Scene_Stage::ScheduleEnd() {
    EndRelease();
    // The end comes 45 frames after it is scheduled.
    endFrame = frameCount + 45;
}

void Scene_Stage::PrepareStageClear() {
    // A spell practice ends with its spell: no board.
    if (g_gameState.mode != GameMode::SpellPractice) PrepareStageClearPictures();
}

void Scene_Stage::PrepareBossFightAhead() {
    if (bossFightPrepared) return;
    // Pictures are prepared once, as soon as a boss is present or the script has a fight due
    // within the lead frames.
    if (!CurrentBossUnit() && !script.BossFightWithin(g_gameState.difficulty, stageFrame, kBossFightLeadFrames))
        return;
    bossFightPrepared = 1;
    PrepareBossFightPictures(PictureSceneOf(SceneId::Stage, g_gameState));
}

void Scene_Stage::StartStageClear() {
    // Brought back by now, unless the stage had no boss to declare a last spell.
    PrepareStageClearPictures();
    EndRelease();
    // The old board is dropped before the new one is built.
    clearBoard.reset();
    subState = StageSubState::StageClear;
    clearBoard = std::make_unique<StageClearBoard>(*this, g_gameState.stage);
}

// ---- menus ------------------------------------------------------------------------------

int32_t Scene_Stage::UpdateMenu() {
    GameState& gs = g_gameState;
    auto restart = [&](bool keepStage) {
        const uint16_t stage = gs.stage;
        // restart resets the game state and, when asked, keeps the current stage.
        ResetGameState(gs, true);
        if (keepStage) gs.stage = stage;
    };
    switch (subState) {
    case StageSubState::Pause:
        if (menuPage == StageMenuPage::Pause || menuPage == StageMenuPage::SpellPause) {
            const MenuResult r = menuCursor.Update();
            const int32_t item = menuCursor.current;
            // Item 0 and cancel both resume play.
            if (r == MenuResult::Cancelled || (r == MenuResult::Decided && item == 0)) {
                PlayCancel();
                subState = StageSubState::Play;
            } else if (r == MenuResult::Decided && menuPage == StageMenuPage::Pause) {
                PlayOk();
                // Item 1 asks to confirm a restart; any other item asks to confirm returning to
                // the title.
                menuPage = item == 1 ? StageMenuPage::ConfirmRestart : StageMenuPage::ConfirmTitle;
                confirmCursor.current = 0;
            } else if (r == MenuResult::Decided) {   // spell practice
                PlayOk();
                restart(false);
                // In spell practice, item 1 replays the spell and any other item goes to the spell
                // screen.
                return item == 1 ? SceneId::Stage : SceneId::Spell;
            }
        } else if (menuPage == StageMenuPage::ConfirmRestart || menuPage == StageMenuPage::ConfirmTitle) {
            const MenuResult r = confirmCursor.Update();
            // Item 0 of the confirmation means no and returns to the pause menu.
            if (r == MenuResult::Cancelled || (r == MenuResult::Decided && confirmCursor.current == 0)) {
                PlayCancel();
                menuPage = StageMenuPage::Pause;
            } else if (r == MenuResult::Decided && menuPage == StageMenuPage::ConfirmRestart) {
                PlayOk();
                restart(gs.mode == GameMode::StagePractice);
                // Restarting with the slow button held lowers the difficulty by one.
                if (input.buttons & InputBit::Slow) gs.difficulty = static_cast<uint16_t>((gs.difficulty + 5) % 6);
                return SceneId::Stage;
            } else if (r == MenuResult::Decided) {
                PlayOk();
                return SceneId::Title;
            }
        }
        return SceneId::Stay;
    case StageSubState::Continue:
        if (menuPage == StageMenuPage::Continue) {
            const MenuResult r = continueCursor.Update();
            if (r == MenuResult::Decided && continueCursor.current == 0) {
                // Continuing rewrites the low score to the continue count, restores three lives
                // and makes the stage unsavable as a replay.
                gs.scoreLow = gs.scoreLow % 100 + 1;
                gs.lives = 3;
                gs.replaySavable = 0;
                subState = StageSubState::Play;
                if (MyShip* s = Ship()) s->Respawn();
            } else if (r == MenuResult::Decided) {
                subState = StageSubState::GameOver;
            }
            return SceneId::Stay;
        }
        // A Continue state showing a practice page uses the practice menu below.
        [[fallthrough]];
    case StageSubState::PracticeOver: {
        const MenuResult r = menuCursor.Update();
        if (r != MenuResult::Decided) return SceneId::Stay;
        PlayOk();
        switch (menuCursor.current) {
        case 0: restart(true); return SceneId::Stage;
        // Item 1 goes to the replay scene with the mode set back to stage practice.
        case 1: gs.mode = GameMode::StagePractice; return SceneId::Replay;
        default: return SceneId::Title;
        }
    }
    case StageSubState::PracticeRecordOver:
    case StageSubState::PracticeRecordClear:
        // The new record is written into the entry only when the name is decided; the stage is
        // then offered the matching practice menu.
        if (nameEntry.Update() == MenuResult::Decided) {
            ScoreEntry& best = PracticeEntry();
            best.date = GetTodayYmd();
            for (int i = 0; i < 8; ++i) best.name[i] = nameEntry.letters[i];
            best.scoreLow = gs.scoreLow;
            best.scoreHigh = gs.scoreHigh;
            best.stage = static_cast<int16_t>(gs.stage);
            if (subState == StageSubState::PracticeRecordOver) {
                subState = StageSubState::Continue;
                menuPage = StageMenuPage::PracticeOver;
            } else {
                subState = StageSubState::PracticeOver;
                menuPage = StageMenuPage::PracticeClear;
            }
            menuCursor.current = 0;
        }
        return SceneId::Stay;
    case StageSubState::ReplayGameOver:
        // Replay game over returns straight to the replay screen.
        gs.mode = GameMode::ReplayBrowse;
        return SceneId::Replay;
    case StageSubState::SpellPracticeOver: {
        const MenuResult r = confirmCursor.Update();
        if (r != MenuResult::Decided) return SceneId::Stay;
        PlayOk();
        restart(false);
        // Item 0 retries the spell, and any other item goes to the spell screen.
        return confirmCursor.current == 0 ? SceneId::Stage : SceneId::Spell;
    }
    default:
        return SceneId::Stay;
    }
}
