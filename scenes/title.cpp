// The title's logic: entry, the leave with its music fade, the opening, and one step
// of each sub-screen a frame. Drawing is in title_draw.cpp.
#include "scenes/title.h"

#include <cstdio>

#include "framework/config.h"
#include "framework/file_util.h"
#include "framework/game_state.h"
#include "framework/input.h"
#include "framework/records.h"
#include "framework/replay_file.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"

namespace {

// The masks a game button can take in the key configuration, in the order they are
// tested (and named in the string table).
constexpr int32_t kAssignableMasks[12] = {0x10,  0x20,  0x40,  0x80,   0x100,  0x200,
                                          0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};

// The display settings' defaults: see-through opacity 8, alternative drawing on,
// character picture at half opacity, style "chara", no frame skipping, and the screen
// of a fresh settings file: 800x600, asked at every start.
constexpr uint8_t kDefaultShotTrans = 8, kDefaultShotDraw = 1, kDefaultCharaAlpha = 5,
                  kDefaultSptDraw = 0, kDefaultSkipFrame = 0, kDefaultWindowSize = 3,
                  kDefaultScreenType = 0;

// Both sounds pass true as the second argument, as every other sound call in this scene does.
void PlayOk() { PlaySe(SE_System_OK, true); }
void PlayCancel() { PlaySe(SE_System_Cancel, true); }

// The first-run flag stays nonzero until the Start item of the first-run menu clears it and saves
// the score file, so the first-run menu keeps coming back on every entry until then.
bool FirstRun() { return g_scoreData.unlock[UnlockFlag::FirstRun] != 0; }

// Example: ClampItem(g_gameState.stage - 1, 0, 1) turns stage 2 into item 1, and stage 0 (giving
// -1) into item 0.
int32_t ClampItem(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// A linear search for an exact match, so 0x100 gives 4, while a combined mask such as 0x30 gives
// -1. DrawKeyConfig draws no button name for -1.
int32_t TitleMaskIndex(int32_t mask) {
    for (int i = 0; i < 12; ++i)
        if (kAssignableMasks[i] == mask) return i;
    return -1;
}

// Each cursor gets the item count of its screen, so the item constants in the header must stay in
// step with these Setup calls.
Scene_Title::Scene_Title() {
    mainCursor.Setup(TitleMainItem::Count, true, true);
    difficultyCursor.Setup(6, true, true);
    // Setting previous as well as current makes DrawCursorMark, which glides from previous to
    // current, show the mark still on item 2 at the first draw.
    difficultyCursor.current = difficultyCursor.previous = 2;
    characterCursor.Setup(3, true, true, 20);
    optionsCursor.Setup(TitleOptionItem::Count, true, true);
    practiceStageCursor.Setup(2, true, true);
    demoCursor.Setup(3, true, true);
    keyConfigCursor.Setup(TitleKeyItem::Count, true, true);
    displayCursor.Setup(TitleDisplayItem::Count, true, true);
    firstRunCursor.Setup(TitleFirstRunItem::Count, true, true);
}

// Runs on every return to the title, including the re-entry after the first-run menu's Start item.
bool Scene_Title::Enter(bool allowSkip) {
    AppendLogLine("タイトル画面へ遷移しました。\n");
    Scene_Base::Enter(allowSkip);
    // A nonzero nextScene means a leave is under way for both Update and Draw, so it is cleared
    // before anything else runs.
    nextScene = 0;
    leaveFrames = 0;
    // The opening replays on every entry: the menus stay inert until Update sets this again.
    inputAccepted = 0;
    // Returns at once if Prepare already made the layer.
    MakeBackdropLayer();

    // Back from a demo: reopen on the demo that just played.
    if (g_gameState.mode == GameMode::DemoEnded) {
        // The stage a demo played maps to the menu item of that demo: stage 1 to item 0 and stage
        // 2 to item 1. Both the first-run menu and the demo menu hold the two demos as items 0 and
        // 1.
        const int32_t demo = ClampItem(g_gameState.stage - 1, 0, 1);
        if (FirstRun()) {
            screen = TitleScreen::FirstRunMenu;
            firstRunCursor.current = demo;
        } else {
            mainCursor.current = TitleMainItem::Demo;
            demoCursor.current = demo;
            screen = TitleScreen::DemoMenu;
        }
    }

    PrimeGameState(g_gameState, 2);

    // A failed save is only logged; the entry continues.
    if (!g_spellResults.Save()) AppendLogLine("スペルカードの記録を保存できませんでした。\n");
    // This flag is set here, so the enable check below turns the sixth difficulty on at every
    // entry.
    g_scoreData.unlock[UnlockFlag::SixthDifficulty] = 1;

    // The stage-start and input-record files of both stages are deleted at every entry.
    for (int stage = 1; stage <= 2; ++stage) {
        DeleteDataFile(StageStartPath(stage).c_str());
        DeleteDataFile(InputRecordPath(stage).c_str());
    }

    // Enabled items are recomputed from the unlock flags at each entry, so an unlock won in play
    // shows on the next return.
    characterCursor.enabled[2] = g_scoreData.unlock[UnlockFlag::ThirdCharacter] != 0;
    difficultyCursor.enabled[5] = g_scoreData.unlock[UnlockFlag::SixthDifficulty] != 0;
    // Extra is disabled here, and StepMainMenu also ignores a decide on it.
    mainCursor.enabled[TitleMainItem::Extra] = 0;
    displayCursor.enabled[TitleDisplayItem::SptDraw] = 0;

    // With the first-run flag set, the first-run menu is the opening screen on every entry, not
    // only after a demo.
    if (FirstRun()) {
        screen = TitleScreen::FirstRunMenu;
        demoCursor.current = ClampItem(g_gameState.stage - 1, 0, 1);
    }
    return true;
}

void Scene_Title::MakeBackdropLayer() {
    // A positive handle means the layer already exists.
    if (backdropLayer_ > 0) return;
    Kit& k = kit();
    // Renderable creation is switched on only around this one call, so images made later are
    // created as before.
    k.SetCreateRenderableImages(1);
    backdropLayer_ = k.CreateRenderTargetImage(800, 600, 0);
    k.SetCreateRenderableImages(0);
    // -1 matches no grey, so the first DrawPictureAndLogo fills the layer before copying it.
    backdropGrey_ = -1;
}

bool Scene_Title::Leave() {
    // Only the title music is stopped, and only when it is still playing.
    const int32_t music = SoundTable.bgm[0].handle;
    if (kit().IsSoundPlaying(music) == 1) StopBgm(0);
    if (backdropLayer_ > 0) kit().DeleteImage(backdropLayer_, 0);
    // The handle goes back to 0 so that a later Enter or Prepare makes a fresh layer.
    backdropLayer_ = 0;
    backdropGrey_ = -1;
    AppendLogLine("タイトル画面を終了しました。\n");
    return true;
}

bool Scene_Title::StartDemo(int32_t n) {
    // Numbers outside 1..2 are rejected with no sound and no log line.
    if (n < 1 || n > 2) return false;
    // A demo that cannot be played keeps the title; the reader logs what is wrong.
    ReplayFile demo;
    const std::string path = DemoReplayPath(n);
    // The replay is read only to find out whether it loads; the local copy is destroyed when the
    // function returns.
    if (!LoadReplayFile(path.c_str(), demo)) {
        char line[128];
        std::snprintf(line, sizeof line, "デモ%dを再生できないため、タイトル画面に戻ります。\n", n);
        AppendLogLine(line);
        PlayCancel();
        return false;
    }
    g_gameState.stage = static_cast<uint16_t>(n);
    // Demo 1 uses character 0 and demo 2 uses character 1.
    g_gameState.character = n == 1 ? 0 : 1;
    g_gameState.mode = GameMode::DemoPlay;
    LeaveTo(SceneId::Stage);
    return true;
}

void Scene_Title::GoTo(int32_t nextScreen) {
    // While slideFrames is nonzero, Draw shows previousScreen fading out under screen fading in.
    previousScreen = screen;
    screen = nextScreen;
    // Update then counts 2..11 and sets 0 at 12, so a slide lasts 11 frames.
    slideFrames = 1;
}

void Scene_Title::LeaveTo(int32_t sceneId) {
    nextScene = sceneId;
    // The leave is measured from zero, so a second LeaveTo restarts the fade.
    leaveFrames = 0;
}

int32_t Scene_Title::Update() {
    if (nextScene != 0) {
        // The music fades out over the first 50 frames of the leave.
        const float factor = vmath::Sub(1.0, vmath::Mul(0.02, leaveFrames));
        const int32_t v = vmath::TruncToInt(vmath::Mul(factor, g_config.bgmVolume));
        if (v > 0) SetBgmVolume(v, 0);
        // During the leave the menus never step, because of the early return.
        return leaveFrames >= kLeaveFrames ? nextScene : SceneId::Stay;
    }

    // Runs before StepScreen, which reads this frame's side steps.
    UpdateSideSteps();

    // The title music starts on frame 3 of the scene.
    if (frameCount == 3) PlayBgm(0, false);

    if (inputAccepted) StepScreen();

    // The counter advances after StepScreen, so a GoTo made this frame shows at slideFrames 2 on
    // the first draw.
    if (slideFrames != 0 && ++slideFrames >= kSlideFrames) slideFrames = 0;

    if (!inputAccepted) {
        // The opening ends after 300 frames, or earlier on a new press of the first configured
        // button.
        if (frameCount > 300 || (g_padInput.pressed & static_cast<uint32_t>(g_config.buttons[0])) != 0)
            inputAccepted = 1;
        // The first-run menu and the return from a demo skip most of the opening: after 60 frames
        // and after 10 frames.
        if (FirstRun() && frameCount > 60) inputAccepted = 1;
        if (screen == TitleScreen::DemoMenu && frameCount > 10) inputAccepted = 1;
    }
    return SceneId::Stay;
}

void Scene_Title::UpdateSideSteps() {
    rightStep_ = leftStep_ = false;
    const uint32_t held = g_padInput.held;
    // Releasing both sides restarts the repeat schedule.
    if ((held & (PadBit::Right | PadBit::Left)) == 0) {
        sideHoldFrames = 0;
        return;
    }
    ++sideHoldFrames;
    const int32_t n = sideHoldFrames;
    // Steps fire on the first held frame, then from frame 61 every 10 frames (61, 71, ...), and
    // past frame 120 also every 4 frames (121, 125, 129, 131, ...).
    const bool fire = n == 1 || (n > 60 && n % 10 == 1) || (n > 120 && n % 4 == 1);
    if (!fire) return;
    // With both sides held, right wins.
    if (held & PadBit::Right) rightStep_ = true;
    else leftStep_ = true;
}

void Scene_Title::StepScreen() {
    // Only the current sub-screen steps; an unknown screen value does nothing.
    switch (screen) {
    case TitleScreen::MainMenu: StepMainMenu(); break;
    case TitleScreen::Difficulty: StepDifficulty(); break;
    case TitleScreen::Character: StepCharacter(); break;
    case TitleScreen::PracticeStage: StepPracticeStage(); break;
    case TitleScreen::DemoMenu: StepDemoMenu(); break;
    case TitleScreen::Options: StepOptions(); break;
    case TitleScreen::KeyConfig: StepKeyConfig(); break;
    case TitleScreen::Display: StepDisplay(); break;
    case TitleScreen::FirstRunMenu: StepFirstRun(); break;
    default: break;
    }
}

void Scene_Title::StepMainMenu() {
    const MenuResult r = mainCursor.Update();
    const int32_t item = mainCursor.current;
    // Cancel first moves the cursor to Quit; a cancel while already on Quit falls through and
    // quits like a decide.
    if (r == MenuResult::Cancelled) {
        if (item != TitleMainItem::Quit) {
            PlayCancel();
            mainCursor.MoveTo(TitleMainItem::Quit);
            return;
        }
    } else if (r != MenuResult::Decided) {
        return;
    }
    // Decide, or a cancel on the quit item.
    if (item == TitleMainItem::Quit) {
        PlaySe(SE_Spell_Failed, true);
        LeaveTo(SceneId::Quit);
        return;
    }
    // Returns without a sound, so a decide on Extra has no effect at all.
    if (item == TitleMainItem::Extra) return;   // never selectable
    PlayOk();
    GameState& gs = g_gameState;
    switch (item) {
    case TitleMainItem::Story:
        gs.mode = GameMode::Story;
        GoTo(TitleScreen::Difficulty);
        break;
    case TitleMainItem::StagePractice:
        gs.mode = GameMode::StagePractice;
        GoTo(TitleScreen::Difficulty);
        break;
    case TitleMainItem::SpellPractice:
        gs.mode = GameMode::ReplayBrowse;
        LeaveTo(SceneId::Spell);
        break;
    case TitleMainItem::Demo:
        gs.mode = GameMode::StagePractice;
        // The demo menu always opens on its first demo.
        demoCursor.current = 0;
        GoTo(TitleScreen::DemoMenu);
        break;
    case TitleMainItem::Replays:
        gs.mode = GameMode::ReplayBrowse;
        LeaveTo(SceneId::Replay);
        break;
    case TitleMainItem::Records:
        gs.mode = GameMode::ReplayBrowse;
        LeaveTo(SceneId::Record);
        break;
    case TitleMainItem::Options:
        GoTo(TitleScreen::Options);
        break;
    default: break;
    }
}

void Scene_Title::StepDifficulty() {
    const MenuResult r = difficultyCursor.Update();
    if (r == MenuResult::Decided) {
        PlayOk();
        // The cursor index is stored as the difficulty, 0..5.
        g_gameState.difficulty = static_cast<uint16_t>(difficultyCursor.current);
        GoTo(TitleScreen::Character);
    } else if (r == MenuResult::Cancelled) {
        PlayCancel();
        GoTo(TitleScreen::MainMenu);
    }
}

void Scene_Title::StepCharacter() {
    const MenuResult r = characterCursor.Update();
    if (r == MenuResult::Decided) {
        // The character is stored before the mode check, so both practice and story use it.
        g_gameState.character = static_cast<uint16_t>(characterCursor.current);
        if (g_gameState.mode == GameMode::StagePractice) {
            PlayOk();
            // The practice screen has no entry step of its own, so its locks are refreshed here.
            // Example: stage 1 locked, stage 2 open, cursor on 0: the cursor moves to 1. With both
            // locked it rests on 1 and StepPracticeStage refuses the decide.
            practiceStageCursor.enabled[0] = g_scoreData.unlock[UnlockFlag::Stage1] != 0;
            practiceStageCursor.enabled[1] = g_scoreData.unlock[UnlockFlag::Stage2] != 0;
            // Never rest on a locked stage.
            if (!practiceStageCursor.enabled[practiceStageCursor.current])
                practiceStageCursor.current = practiceStageCursor.enabled[0] ? 0 : 1;
            // The practice stages show at once, without a slide.
            previousScreen = TitleScreen::Character;
            screen = TitleScreen::PracticeStage;
        } else {
            // Story leaves straight to the stage with the decision sound instead of the OK sound.
            PlaySe(SE_System_Decision, true);
            LeaveTo(SceneId::Stage);
        }
    } else if (r == MenuResult::Cancelled) {
        PlayCancel();
        GoTo(TitleScreen::Difficulty);
    } else {
        const int32_t d = g_padInput.menuDirection;
        // Directions 1..3 clear the flag and 7..9 set it; other values leave it as it was.
        // DrawCharacter passes it on to DrawCharacterChoice.
        if (d >= 1 && d <= 3) characterMovedUp = 0;
        else if (d >= 7 && d <= 9) characterMovedUp = 1;
    }
}

void Scene_Title::StepPracticeStage() {
    const MenuResult r = practiceStageCursor.Update();
    if (r == MenuResult::Decided) {
        const int32_t item = practiceStageCursor.current;
        if (!practiceStageCursor.enabled[item]) return;   // every stage locked
        PlaySe(SE_System_Decision, true);
        // Item 0 is stage 1 and item 1 is stage 2.
        g_gameState.stage = static_cast<uint16_t>(item + 1);
        LeaveTo(SceneId::Stage);
    } else if (r == MenuResult::Cancelled) {
        PlayCancel();
        GoTo(TitleScreen::Character);
    }
}

void Scene_Title::StepDemoMenu() {
    const MenuResult r = demoCursor.Update();
    if (r == MenuResult::Decided) {
        const int32_t item = demoCursor.current;
        if (item <= 1) {
            // If the demo cannot start, StartDemo has already played the cancel sound and the demo
            // menu stays.
            StartDemo(item + 1);
        } else {
            PlayOk();
            GoTo(TitleScreen::MainMenu);
        }
    } else if (r == MenuResult::Cancelled) {
        PlayCancel();
        GoTo(TitleScreen::MainMenu);
    }
}

void Scene_Title::StepOptions() {
    const MenuResult r = optionsCursor.Update();
    if (r == MenuResult::Cancelled) {
        // Volumes changed here stay in effect; only "save and return" writes the file.
        PlayCancel();
        GoTo(TitleScreen::MainMenu);
        return;
    }
    Config& cfg = g_config;
    switch (optionsCursor.current) {
    case TitleOptionItem::MusicVolume: {
        if (r == MenuResult::Decided) {
            // Decide raises the volume by one and wraps 100 to 0, then restarts the title music.
            cfg.bgmVolume = static_cast<uint8_t>((cfg.bgmVolume + 1) % 101);
            PlayBgm(0, true);
        } else if (rightStep_) {
            cfg.bgmVolume = static_cast<uint8_t>((cfg.bgmVolume + 1) % 101);
        } else if (leftStep_) {
            // Adding 100 modulo 101 steps down by one and wraps 0 to 100.
            cfg.bgmVolume = static_cast<uint8_t>((cfg.bgmVolume + 100) % 101);
        }
        // The title music follows the setting at once: silent at 0, back when raised.
        if (cfg.bgmVolume != 0) {
            if (kit().IsSoundPlaying(SoundTable.bgm[0].handle) != 1) PlayBgm(0, false);
            SetBgmVolume(cfg.bgmVolume, 0);
        } else {
            // At 0 the music is stopped rather than played silently.
            StopBgm(0);
        }
        break;
    }
    case TitleOptionItem::EffectVolume:
        if (r == MenuResult::Decided) {
            cfg.seVolume = static_cast<uint8_t>((cfg.seVolume + 1) % 101);
        } else {
            // Every 60 frames the OK sound plays at the effect volume while this row is selected.
            if (frameCount % 60 == 0) PlayOk();   // a sample at the current volume
            if (rightStep_) cfg.seVolume = static_cast<uint8_t>((cfg.seVolume + 1) % 101);
            else if (leftStep_) cfg.seVolume = static_cast<uint8_t>((cfg.seVolume + 100) % 101);
        }
        break;
    case TitleOptionItem::KeyConfig:
        if (r == MenuResult::Decided) {
            PlayOk();
            OpenKeyConfig();
        }
        break;
    case TitleOptionItem::Display:
        if (r == MenuResult::Decided) {
            PlayOk();
            OpenDisplay();
        }
        break;
    case TitleOptionItem::SaveAndReturn:
        if (r == MenuResult::Decided) {
            // SaveConfig plays its own OK or cancel sound, and the screen returns to the main menu
            // even when the save failed.
            SaveConfig();
            GoTo(TitleScreen::MainMenu);
        }
        break;
    default: break;
    }
}

void Scene_Title::SaveConfig() {
    if (g_config.Save()) {
        PlayOk();
    } else {
        // On failure the settings in memory stay as they are; only the file is left unwritten.
        AppendLogLine("設定ファイル config.ini を保存できませんでした。\n");
        PlayCancel();
    }
}

void Scene_Title::OpenKeyConfig() {
    // The buttons and shot type are copied into edit fields, so Back leaves the settings
    // untouched.
    for (int i = 0; i < 5; ++i) editButtons[i] = g_config.buttons[i];
    editShotType = g_config.shotType;
    GoTo(TitleScreen::KeyConfig);
}

// The copy into edit fields lets Back and cancel drop every change made on this screen.
void Scene_Title::OpenDisplay() {
    const Config& cfg = g_config;
    editShotTrans = cfg.shotTrans;
    editShotDraw = cfg.shotDraw;
    editCharaAlpha = cfg.charaAlpha;
    editSptDraw = cfg.sptDraw;
    editSkipFrame = cfg.skipFrame;
    editWindowSize = cfg.windowSize;
    editScreenType = cfg.screenType;
    GoTo(TitleScreen::Display);
}

void Scene_Title::LeaveKeyConfig() {
    // Returns to the menu the key configuration was opened from, judged by the first-run flag.
    GoTo(FirstRun() ? TitleScreen::FirstRunMenu : TitleScreen::Options);
}

void Scene_Title::StepKeyConfig() {
    const int32_t before = keyConfigCursor.current;
    const uint32_t pressed = g_padInput.pressed;
    if (before >= TitleKeyItem::FirstButton && before < TitleKeyItem::FirstButton + 5) {
        // Exactly one assignable button newly pressed: it becomes this game button's,
        // and the game button that had it takes this one's old mask.
        const int32_t slot = before - TitleKeyItem::FirstButton;
        for (int32_t mask : kAssignableMasks) {
            // The newly pressed bits must equal one mask exactly, so two buttons pressed in the
            // same frame assign nothing. Example: slot 0 holds 0x10 and slot 2 holds 0x40;
            // pressing 0x40 on slot 0 gives slot 0 0x40 and slot 2 0x10.
            if (pressed != static_cast<uint32_t>(mask)) continue;
            for (int j = 0; j < 5; ++j)
                if (j != slot && editButtons[j] == mask) editButtons[j] = editButtons[slot];
            editButtons[slot] = mask;
            break;
        }
    }
    if (before == TitleKeyItem::ShotType) {
        // Right adds one and left adds two modulo 3: from 0, left gives 2. Both in one frame leave
        // it unchanged.
        if (pressed & PadBit::Right) editShotType = static_cast<uint8_t>((editShotType + 1) % 3);
        if (pressed & PadBit::Left) editShotType = static_cast<uint8_t>((editShotType + 2) % 3);
    }

    // Decide and cancel act alike here; they are the stored buttons, not the edited ones.
    const MenuResult r = keyConfigCursor.Update();
    if (r != MenuResult::Decided && r != MenuResult::Cancelled) return;
    switch (keyConfigCursor.current) {
    case TitleKeyItem::Back:
        PlayCancel();
        LeaveKeyConfig();
        break;
    case TitleKeyItem::Store:
        // The edits are stored and the screen is left even if the file save fails.
        for (int i = 0; i < 5; ++i) g_config.buttons[i] = editButtons[i];
        g_config.shotType = editShotType;
        SaveConfig();
        LeaveKeyConfig();
        break;
    default: break;
    }
}

void Scene_Title::DisplaySideStep(int32_t item, bool right) {
    switch (item) {
    case TitleDisplayItem::ShotTrans:
        // Opacity runs 1..10 and wraps at both ends: 10 right gives 1, 1 left gives 10.
        if (right) editShotTrans = static_cast<uint8_t>(editShotTrans >= 10 ? 1 : editShotTrans + 1);
        else editShotTrans = static_cast<uint8_t>(editShotTrans <= 1 ? 10 : editShotTrans - 1);
        break;
    case TitleDisplayItem::ShotDraw: editShotDraw = editShotDraw ? 0 : 1; break;
    case TitleDisplayItem::CharaAlpha:
        // Character opacity runs 0..10; left adds 10 modulo 11, so 0 left gives 10.
        editCharaAlpha = static_cast<uint8_t>((editCharaAlpha + (right ? 1 : 10)) % 11);
        break;
    case TitleDisplayItem::SptDraw:
        editSptDraw = static_cast<uint8_t>((editSptDraw + (right ? 1 : 2)) % 3);
        break;
    case TitleDisplayItem::SkipFrame: editSkipFrame = editSkipFrame ? 0 : 1; break;
    case TitleDisplayItem::WindowSize:
        // Five window sizes, 0..4; left adds 4 modulo 5.
        editWindowSize = static_cast<uint8_t>((editWindowSize + (right ? 1 : 4)) % 5);
        break;
    case TitleDisplayItem::ScreenType:
        editScreenType = static_cast<uint8_t>((editScreenType + (right ? 1 : 2)) % 3);
        break;
    default: break;
    }
}

void Scene_Title::StoreDisplay() {
    Config& cfg = g_config;
    // The drawing settings are stored every time; the window mode is touched only when size or
    // mode changed.
    cfg.shotTrans = editShotTrans;
    cfg.shotDraw = editShotDraw;
    cfg.charaAlpha = editCharaAlpha;
    cfg.sptDraw = editSptDraw;
    cfg.skipFrame = editSkipFrame;

    if (cfg.windowSize == editWindowSize && cfg.screenType == editScreenType) return;
    cfg.windowSize = editWindowSize;
    cfg.screenType = editScreenType;
    // The new screen mode applies at once. "Ask at every start" keeps the mode in use
    // until the next start asks again.
    if (cfg.screenType == 1) cfg.fullScreen = 1;
    else if (cfg.screenType == 2) cfg.fullScreen = 0;
    // In full screen the stored window width and height keep their old values.
    if (!cfg.fullScreen) {
        int w = 0, h = 0;
        Config::WindowSizeOf(cfg.windowSize, w, h);
        cfg.windowWidth = w;
        cfg.windowHeight = h;
    }
    // A failed mode change is only logged; the new values stay stored.
    if (!cfg.ApplyWindowMode()) AppendLogLine("画面モードを変更できませんでした。\n");
}

void Scene_Title::StepDisplay() {
    const MenuResult r = displayCursor.Update();
    const int32_t item = displayCursor.current;
    if (r == MenuResult::Decided) {
        switch (item) {
        case TitleDisplayItem::Back:
            PlayCancel();
            GoTo(TitleScreen::Options);
            break;
        case TitleDisplayItem::Defaults:
            // Defaults change only the edit fields; nothing is stored until Store is decided.
            editShotTrans = kDefaultShotTrans;
            editShotDraw = kDefaultShotDraw;
            editCharaAlpha = kDefaultCharaAlpha;
            editSptDraw = kDefaultSptDraw;
            editSkipFrame = kDefaultSkipFrame;
            editWindowSize = kDefaultWindowSize;
            editScreenType = kDefaultScreenType;
            PlayOk();
            break;
        case TitleDisplayItem::Store:
            // Stored into the settings; the file is written by "save and return".
            StoreDisplay();
            PlayOk();
            GoTo(TitleScreen::Options);
            break;
        default:
            // A decide on a value row steps it as right does.
            DisplaySideStep(item, true);
            break;
        }
    } else if (r == MenuResult::Cancelled) {
        PlayCancel();
        GoTo(TitleScreen::Options);
    } else if (rightStep_) {
        DisplaySideStep(item, true);
    } else if (leftStep_) {
        DisplaySideStep(item, false);
    }
}

void Scene_Title::StepFirstRun() {
    const MenuResult r = firstRunCursor.Update();
    if (r == MenuResult::Cancelled) {
        PlayCancel();
        // Cancel never leaves this menu; it moves the cursor to Start.
        firstRunCursor.MoveTo(TitleFirstRunItem::Start);
        return;
    }
    if (r != MenuResult::Decided) return;
    switch (firstRunCursor.current) {
    case TitleFirstRunItem::Demo1:
    case TitleFirstRunItem::Demo2:
        // Items 0 and 1 start demos 1 and 2.
        StartDemo(firstRunCursor.current + 1);
        break;
    case TitleFirstRunItem::KeyConfig:
        PlayOk();
        OpenKeyConfig();
        break;
    case TitleFirstRunItem::Start:
        // Clearing the flag and saving lets the next entry open on the main menu; the leave to the
        // title scene runs Enter again with the full opening.
        g_scoreData.unlock[UnlockFlag::FirstRun] = 0;
        if (!g_scoreData.Save()) AppendLogLine("スコアファイルを保存できませんでした。\n");
        PlayOk();
        LeaveTo(SceneId::Title);
        break;
    default: break;
    }
}
