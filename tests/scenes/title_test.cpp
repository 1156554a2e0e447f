/*
 * Tests for the title scene, Scene_Title: the opening delay, the main menu cursor, the chain of
 * new-game screens, the first-run and demo menus, the options screens, drawing, and a full run
 * through Scene_Base::Run. SetUp fixes the window settings and fills the string table with "L<n>",
 * so any text drawn can be matched to its line number. Open enters the scene and ends the opening
 * with a decide press, and every later test starts from there. Presses take an optional count of
 * frames run after them, which lets cursors with repeat timers or slides finish before the next
 * input.
 */
#include "scenes/title.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/config.h"
#include "framework/file_util.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/input.h"
#include "framework/records.h"
#include "framework/replay_file.h"
#include "framework/resources.h"
#include "demo_fixture.h"
#include "harness.h"
#include "menu_scene_fixture.h"

namespace {

using namespace menu_test;

// Title fixture: a known window configuration, numbered string-table lines, and readers for the
// files and sounds the scene writes.
class TitleTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        // An 800x600 window with window size 3 and screen type 2. The display tests start from
        // these values.
        g_config.windowSize = 3;
        g_config.screenType = 2;
        g_config.windowWidth = 800;
        g_config.windowHeight = 600;
        ClearStringTable();
        for (int i = 0; i < kStringLines; ++i)
            std::snprintf(StringTable.line[i], sizeof StringTable.line[i], "L%d", i);
    }

    // Enters the title and ends the opening with the decide button.
    void Open(Scene_Title& t) {
        ASSERT_TRUE(t.Enter(false));
        Press(t, kDecide);
        ASSERT_EQ(t.inputAccepted, 1);
    }
    // Looks up the headless kit's record for a sound handle so its volume level can be checked.
    const HeadlessKit::Sound& Sound(int32_t handle) { return *hk->FindSound(handle); }
    // True while the first BGM entry, the title music, is playing.
    bool MusicPlaying() { return hk->IsSoundPlaying(SoundTable.bgm[0].handle) == 1; }
    std::string ConfigText() {
        std::vector<uint8_t> b = dir->Read("config.ini");
        return std::string(b.begin(), b.end());
    }
    std::string LogText() {
        std::vector<uint8_t> b = dir->Read("Log.txt");
        return std::string(b.begin(), b.end());
    }
    // Writes demo n through the shared demo fixture so that StartDemo can load it.
    void WriteDemo(int n) { WriteTestDemo(n); }
};

// ---- main menu ---------------------------------------------------------------------

TEST_F(TitleTest, MainMenuSkipsTheDisabledItemAndWrapsBothWays) {
    Scene_Title t;
    Open(t);
    EXPECT_EQ(t.screen, TitleScreen::MainMenu);
    // The decide press only ended the opening and did not select item 0.
    EXPECT_EQ(t.mainCursor.current, 0);   // the press that ended the opening decided nothing

    // Item 7 is disabled, so down goes from 6 to 8, then wraps to 0.
    const int down[] = {1, 2, 3, 4, 5, 6, 8, 0};
    for (int expected : down) {
        Press(t, kDown);
        EXPECT_EQ(t.mainCursor.current, expected);
    }
    // Up wraps from 0 to 8 and again skips the disabled 7.
    const int up[] = {8, 6, 5};
    for (int expected : up) {
        Press(t, kUp);
        EXPECT_EQ(t.mainCursor.current, expected);
    }
}

TEST_F(TitleTest, OpeningIgnoresTheMenuUntilAcceptedAndAcceptsAfter300Frames) {
    Scene_Title t;
    ASSERT_TRUE(t.Enter(false));
    // During the opening, menu presses are ignored and the cursor stays on 0.
    Press(t, kDown);
    EXPECT_EQ(t.mainCursor.current, 0);
    while (t.frameCount < 300) Frame(t);
    // Input is accepted only on the frame after frameCount reaches 300.
    EXPECT_EQ(t.inputAccepted, 0);
    Frame(t);
    EXPECT_EQ(t.inputAccepted, 1);
}

TEST_F(TitleTest, QuittingTakesAtMostTwoCancelsAndFadesOutOver90Frames) {
    Scene_Title t;
    Open(t);
    Press(t, kDown);
    Press(t, kDown);
    ASSERT_TRUE(MusicPlaying());   // started at frame 3

    // The first cancel only moves the cursor to Quit and plays the cancel sound. Nothing leaves
    // yet.
    Press(t, kCancel);
    EXPECT_EQ(t.mainCursor.current, TitleMainItem::Quit);
    EXPECT_EQ(Plays(SE_System_Cancel), 1);
    EXPECT_EQ(t.nextScene, 0);

    // Cancel on Quit acts as decide. The frame returns 0, the next scene becomes Quit, and the
    // quit sound plays.
    EXPECT_EQ(Frame(t, kCancel), 0);
    EXPECT_EQ(t.nextScene, SceneId::Quit);
    EXPECT_EQ(Plays(SE_Spell_Failed), 1);

    // The music fades with the leave: (1 - 0.02 x 10) x 80 = 64 after ten frames.
    for (int i = 0; i < 10; ++i) Frame(t);
    EXPECT_EQ(Sound(SoundTable.bgm[0].handle).level, VolumeLevel(64));
    // Frozen menus while leaving: a press does nothing.
    Press(t, kDown, 0);
    EXPECT_EQ(t.mainCursor.current, TitleMainItem::Quit);

    // The ten fade frames and the ignored press have used 11 of the 90 leave frames.
    EXPECT_EQ(FramesUntilLeave(t), 90 - 11);   // 90 frames after the decision
    EXPECT_EQ(t.leaveFrames, Scene_Title::kLeaveFrames);

    // Leave stops the title music and writes the end-of-title line to the log.
    EXPECT_TRUE(t.Leave());
    EXPECT_FALSE(MusicPlaying());
    EXPECT_NE(LogText().find("タイトル画面を終了しました。"), std::string::npos);
}

TEST_F(TitleTest, MenuItemsLeavingToOtherScenesSetTheBrowseMode) {
    struct Case {
        int downs;
        int32_t scene;
    } cases[] = {{2, SceneId::Spell}, {4, SceneId::Replay}, {5, SceneId::Record}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Scene_Title t;
        Open(t);
        for (int i = 0; i < c.downs; ++i) Press(t, kDown);
        Press(t, kDecide, 0);
        // Each of these exits switches the game mode to replay browsing before the 90-frame leave.
        EXPECT_EQ(g_gameState.mode, GameMode::ReplayBrowse);
        EXPECT_EQ(FramesUntilLeave(t), 90);
        EXPECT_EQ(t.nextScene, c.scene);
    }
}

// ---- new game --------------------------------------------------------------------------

TEST_F(TitleTest, DifficultyAndCharacterChoicesSetThePlayStateAndLeaveToTheStage) {
    struct Case {
        const char* name;
        // The new-game chain is main item, then difficulty, then character. Stage practice adds a
        // stage screen.
        int mainItem;           // 0 story, 1 stage practice
        int difficultyMoves;    // + down, - up, from the middle difficulty
        int characterDowns;
        bool stage2Open;
        int stageDowns;
        uint16_t mode, difficulty, character, stage;
    } cases[] = {
        {"story", 0, 1, 1, false, 0, GameMode::Story, 3, 1, 1},
        {"story, difficulty wraps to the sixth", 0, -3, 0, false, 0, GameMode::Story, 5, 0, 1},
        {"locked third character is skipped", 0, 0, 2, false, 0, GameMode::Story, 2, 0, 1},
        {"practice stage 2", 1, -2, 1, true, 1, GameMode::StagePractice, 0, 1, 2},
        {"locked stage 2 is skipped", 1, 0, 0, false, 1, GameMode::StagePractice, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unlock flag decides whether the practice stage cursor offers stage 2.
        g_scoreData.unlock[UnlockFlag::Stage2] = c.stage2Open ? 1 : 0;
        Scene_Title t;
        Open(t);
        for (int i = 0; i < c.mainItem; ++i) Press(t, kDown);
        Press(t, kDecide);
        ASSERT_EQ(t.screen, TitleScreen::Difficulty);
        for (int i = 0; i < c.difficultyMoves; ++i) Press(t, kDown);
        for (int i = 0; i < -c.difficultyMoves; ++i) Press(t, kUp);
        Press(t, kDecide);
        ASSERT_EQ(t.screen, TitleScreen::Character);
        // The character cursor waits 20 frames after each move.
        for (int i = 0; i < c.characterDowns; ++i) Press(t, kDown, 20);
        int32_t decision = Plays(SE_System_Decision);
        Press(t, kDecide, 0);
        if (c.mode == GameMode::StagePractice) {
            ASSERT_EQ(t.screen, TitleScreen::PracticeStage);
            // The stage screen remembers that it came from the character screen, which is where
            // cancel returns.
            EXPECT_EQ(t.previousScreen, TitleScreen::Character);
            EXPECT_EQ(t.practiceStageCursor.enabled[1], c.stage2Open ? 1 : 0);
            // One settling frame before the stage cursor accepts a move.
            Frame(t);
            for (int i = 0; i < c.stageDowns; ++i) Press(t, kDown);
            Press(t, kDecide, 0);
        }
        EXPECT_EQ(t.nextScene, SceneId::Stage);
        // Only the final decide that commits the play plays the decision sound, once.
        EXPECT_EQ(Plays(SE_System_Decision), decision + 1);
        EXPECT_EQ(g_gameState.mode, c.mode);
        EXPECT_EQ(g_gameState.difficulty, c.difficulty);
        EXPECT_EQ(g_gameState.character, c.character);
        EXPECT_EQ(g_gameState.stage, c.stage);
        EXPECT_EQ(FramesUntilLeave(t), 90);
        // Once the leave frames are used up, Update reports the stage scene.
        EXPECT_EQ(t.Update(), SceneId::Stage);
    }
}

// Leaving for a stage, the title shows its pictures until the fade is whole;
// from then it draws only black, its own pictures the stage does not draw go
// with the heap's free memory, and only then do the stage's start coming back.
// Leaving for another menu, the pictures stay.
TEST_F(TitleTest, TheTitlesPicturesGoOnceTheFadeIsWholeBeforeTheStagesComeBack) {
    const int32_t back = ImageTable.Of(Pic::TitleBack), bomb = ImageTable.Of(Pic::CMyBomb);
    for (const bool toStage : {true, false}) {
        SCOPED_TRACE(toStage ? "to a stage" : "to the spell practice menu");
        Scene_Title t;
        Open(t);
        // Two downs reach spell practice. Without them, decide opens story mode's difficulty
        // screen.
        if (!toStage) Press(t, kDown), Press(t, kDown);
        Press(t, kDecide);   // story, or the spell practice menu
        if (toStage) Press(t, kDecide), Press(t, kDecide, 0);   // difficulty, character
        ASSERT_EQ(t.nextScene, toStage ? SceneId::Stage : SceneId::Spell);
        while (t.leaveFrames < Scene_Title::kDarkFrom - 1) Frame(t);
        EXPECT_EQ(hk->releasedImages.count(back), 0u);
        EXPECT_EQ(hk->preparedParts.count(bomb), 0u) << "the stage's wait for the dark";
        const std::vector<DrawCall> fading = Drawn(t);
        // While fading, real images (handle > 0) are still drawn.
        EXPECT_TRUE(std::any_of(fading.begin(), fading.end(), [](const DrawCall& c) { return c.img > 0; }));
        const int returned = hk->memoryReturned;
        // This frame reaches kDarkFrom. Free memory is handed back exactly once, and only when
        // going to a stage is the title back image released and the bomb part prepared.
        Frame(t);
        EXPECT_EQ(hk->memoryReturned, returned + 1) << "the memory freed goes back before the next decodes";
        EXPECT_EQ(hk->releasedImages.count(back), toStage ? 1u : 0u);
        EXPECT_EQ(hk->preparedParts.count(bomb), toStage ? 1u : 0u);
        // From the dark frame on, every draw is black or has no image.
        for (const DrawCall& c : Drawn(t)) EXPECT_LE(c.img, 0) << c.op;
        EXPECT_EQ(FramesUntilLeave(t), Scene_Title::kLeaveFrames - Scene_Title::kDarkFrom);
        // Clears the kit's records so the second case starts from empty sets.
        hk->releasedImages.clear();
        hk->preparedParts.clear();
    }
}

TEST_F(TitleTest, CancelWalksBackThroughTheNewGameScreens) {
    Scene_Title t;
    Open(t);
    Press(t, kDown);
    Press(t, kDecide);   // stage practice
    Press(t, kDecide);   // difficulty
    Press(t, kDecide);   // character
    ASSERT_EQ(t.screen, TitleScreen::PracticeStage);
    const int32_t expected[] = {TitleScreen::Character, TitleScreen::Difficulty,
                                TitleScreen::MainMenu};
    for (int32_t s : expected) {
        // Each cancel steps back one screen and waits 20 frames. That makes three cancel sounds
        // and no scene change.
        Press(t, kCancel, 20);
        EXPECT_EQ(t.screen, s);
    }
    EXPECT_EQ(Plays(SE_System_Cancel), 3);
    EXPECT_EQ(t.nextScene, 0);
}

// ---- entry, first run and demos ---------------------------------------------------

TEST_F(TitleTest, EntryResetsThePlayAndDisablesTheLockedItems) {
    g_gameState.mode = GameMode::ReplayBrowse;
    g_gameState.difficulty = 4;
    g_gameState.scoreLow = 777;
    g_gameState.stage = 2;
    g_scoreData.unlock[UnlockFlag::SixthDifficulty] = 0;
    // Leftover stage files that Enter is expected to delete.
    dir->Write("dat\\stage1_ini", "x");
    dir->Write("dat\\stage2_pry", "x");

    Scene_Title t;
    // Entering with true allows skipping and resets the play to story mode, difficulty 2, stage 1
    // and a zero score.
    ASSERT_TRUE(t.Enter(true));
    EXPECT_EQ(t.skipAllowed, 1);
    EXPECT_EQ(g_gameState.mode, GameMode::Story);
    EXPECT_EQ(g_gameState.difficulty, 2);
    EXPECT_EQ(g_gameState.scoreLow, 0);
    EXPECT_EQ(g_gameState.stage, 1);
    EXPECT_FALSE(dir->Exists("dat\\stage1_ini"));
    EXPECT_FALSE(dir->Exists("dat\\stage2_pry"));
    EXPECT_TRUE(dir->Exists("dat\\spellresult.dat"));

    // The sixth-difficulty flag reads 1 after Enter even though it was cleared before. The
    // difficulty cursor follows it.
    EXPECT_EQ(g_scoreData.unlock[UnlockFlag::SixthDifficulty], 1);
    EXPECT_EQ(t.difficultyCursor.enabled[5], 1);
    EXPECT_EQ(t.difficultyCursor.current, 2);
    // Character 2, the extra item and the SptDraw display row are disabled by their locks.
    EXPECT_EQ(t.characterCursor.enabled[2], 0);
    EXPECT_EQ(t.mainCursor.enabled[TitleMainItem::Extra], 0);
    EXPECT_EQ(t.displayCursor.enabled[TitleDisplayItem::SptDraw], 0);
    EXPECT_EQ(t.screen, TitleScreen::MainMenu);

    // Setting the third-character unlock enables character 2 on the next entry.
    g_scoreData.unlock[UnlockFlag::ThirdCharacter] = 1;
    Scene_Title u;
    u.Enter(false);
    EXPECT_EQ(u.characterCursor.enabled[2], 1);
}

TEST_F(TitleTest, FreshRecordFileOpensTheFirstRunMenuAndStartClearsTheFlag) {
    // A reset record sets the first-run flag, so the scene opens on the first-run menu.
    g_scoreData.Reset();   // a fresh record: first-run flag set
    ASSERT_EQ(g_scoreData.unlock[UnlockFlag::FirstRun], 1);
    Scene_Title t;
    ASSERT_TRUE(t.Enter(false));
    EXPECT_EQ(t.screen, TitleScreen::FirstRunMenu);
    EXPECT_EQ(t.characterCursor.enabled[2], 0);
    EXPECT_EQ(t.mainCursor.enabled[TitleMainItem::Extra], 0);

    // The first-run menu accepts input on frame 61, not after the opening's 300.
    for (int i = 0; i < 60; ++i) Frame(t);
    EXPECT_EQ(t.inputAccepted, 0);
    Frame(t);
    EXPECT_EQ(t.inputAccepted, 1);

    Press(t, kCancel);   // puts the cursor on "start"
    EXPECT_EQ(t.firstRunCursor.current, TitleFirstRunItem::Start);
    // Start clears the flag, saves the score file at its full size, and reloads the title.
    Press(t, kDecide, 0);
    EXPECT_EQ(t.nextScene, SceneId::Title);
    EXPECT_EQ(g_scoreData.unlock[UnlockFlag::FirstRun], 0);
    std::vector<uint8_t> saved = dir->Read(ScoreData::kPath);
    ASSERT_EQ(saved.size(), static_cast<size_t>(ScoreData::kFileSize));
    EXPECT_EQ(saved[10376 + UnlockFlag::FirstRun], 0);
    EXPECT_EQ(FramesUntilLeave(t), 90);

    // The next title opens on the ordinary main menu.
    Scene_Title next;
    next.Enter(false);
    EXPECT_EQ(next.screen, TitleScreen::MainMenu);
}

TEST_F(TitleTest, FirstRunKeyConfigurationReturnsToTheFirstRunMenu) {
    g_scoreData.Reset();
    Scene_Title t;
    t.Enter(false);
    // 61 frames pass the first-run input delay before moving to the key configuration item.
    for (int i = 0; i < 61; ++i) Frame(t);
    Press(t, kDown);
    Press(t, kDown);   // key configuration
    Press(t, kDecide);
    ASSERT_EQ(t.screen, TitleScreen::KeyConfig);
    // Item 0 goes back without storing, so no config.ini is written, and it returns to the
    // first-run menu.
    Press(t, kDecide);   // item 0: back without storing
    EXPECT_EQ(t.screen, TitleScreen::FirstRunMenu);
    EXPECT_FALSE(dir->Exists("config.ini"));
}

TEST_F(TitleTest, AfterADemoTheTitleReopensOnThatDemo) {
    struct Case {
        bool firstRun;
        uint16_t stage;
        int32_t screen;
        int acceptedAfter;
    } cases[] = {
        {false, 2, TitleScreen::DemoMenu, 10},
        {false, 1, TitleScreen::DemoMenu, 10},
        {true, 2, TitleScreen::FirstRunMenu, 60},
    };
    for (const Case& c : cases) {
        // The trace value shows both fields. For example, 12 means first run and stage 2.
        SCOPED_TRACE(c.stage + 10 * c.firstRun);
        g_scoreData.unlock[UnlockFlag::FirstRun] = c.firstRun ? 1 : 0;
        g_gameState.mode = GameMode::DemoEnded;
        g_gameState.stage = c.stage;
        Scene_Title t;
        t.Enter(false);
        EXPECT_EQ(t.screen, c.screen);
        if (c.firstRun) {
            // The cursor lands on the demo just played: stage n selects row n − 1.
            EXPECT_EQ(t.firstRunCursor.current, c.stage - 1);
        } else {
            EXPECT_EQ(t.demoCursor.current, c.stage - 1);
            EXPECT_EQ(t.mainCursor.current, TitleMainItem::Demo);
        }
        // After a demo, input waits 10 frames, or 60 on the first-run menu.
        for (int i = 0; i < c.acceptedAfter; ++i) Frame(t);
        EXPECT_EQ(t.inputAccepted, 0);
        Frame(t);
        EXPECT_EQ(t.inputAccepted, 1);
    }
}

TEST_F(TitleTest, DemoMenuStartsAValidDemoAndStaysOnTheTitleForAMissingOne) {
    // Only demo 2 exists, so demo 1 fails and demo 2 plays.
    WriteDemo(2);
    Scene_Title t;
    Open(t);
    for (int i = 0; i < 3; ++i) Press(t, kDown);
    Press(t, kDecide);
    ASSERT_EQ(t.screen, TitleScreen::DemoMenu);
    EXPECT_EQ(t.demoCursor.current, 0);

    // Demo 1 is missing: a log line, the cancel sound, and the title stays.
    Press(t, kDecide);
    EXPECT_EQ(t.nextScene, 0);
    EXPECT_EQ(Plays(SE_System_Cancel), 1);
    EXPECT_NE(LogText().find("デモ1を再生できない"), std::string::npos);

    Press(t, kDown);
    Press(t, kDecide, 0);
    EXPECT_EQ(t.nextScene, SceneId::Stage);
    EXPECT_EQ(g_gameState.mode, GameMode::DemoPlay);
    // The stage and character come from the demo file that was written.
    EXPECT_EQ(g_gameState.stage, 2);
    EXPECT_EQ(g_gameState.character, 1);
}

// The demo and practice-stage rows carry the cursor mark, which glides to the
// current row beside its picture as in the first-run menu.
TEST_F(TitleTest, DemoAndPracticeStageScreensShowTheCursorMark) {
    g_scoreData.unlock[UnlockFlag::Stage1] = 1;
    g_scoreData.unlock[UnlockFlag::Stage2] = 1;
    Scene_Title t;
    Open(t);
    // Draws one frame and returns the positions of every rotated leaf mark.
    auto marks = [&] {
        hk->ClearCalls();
        t.Draw();
        std::vector<std::pair<int, int>> out;
        for (const DrawCall& c : hk->calls)
            if (c.op == "DrawImageRotated" && c.img == ImageTable.At(Cell::LeafA))
                out.push_back({c.x, c.y});
        return out;
    };
    using Marks = std::vector<std::pair<int, int>>;
    for (int i = 0; i < 3; ++i) Press(t, kDown);
    Press(t, kDecide);
    ASSERT_EQ(t.screen, TitleScreen::DemoMenu);
    // Each move waits 12 frames so the gliding mark reaches its row.
    Press(t, kDown, 12);
    // Demo rows are 41 pixels apart. The back row's mark sits 10 pixels further right, at x 130.
    EXPECT_EQ(marks(), (Marks{{120, 424}}));
    Press(t, kDown, 12);
    EXPECT_EQ(marks(), (Marks{{130, 465}}));   // on "back"

    Press(t, kCancel, 12);
    for (int i = 0; i < 2; ++i) Press(t, kUp);
    ASSERT_EQ(t.mainCursor.current, TitleMainItem::StagePractice);
    // Decides on stage practice, then difficulty, then character to reach the stage screen.
    Press(t, kDecide, 12);
    Press(t, kDecide, 12);
    Press(t, kDecide, 12);
    ASSERT_EQ(t.screen, TitleScreen::PracticeStage);
    // The practice stage mark stays at x 110 and moves down by 41 for each row.
    EXPECT_EQ(marks(), (Marks{{110, 383}}));
    Press(t, kDown, 12);
    EXPECT_EQ(marks(), (Marks{{110, 424}}));
}

TEST_F(TitleTest, DamagedDemoDoesNotStart) {
    // 200 bytes that are not a valid demo. StartDemo rejects them without changing scenes.
    dir->Write("dat\\demo1.rpy", std::string(200, '\x01'));
    Scene_Title t;
    t.Enter(false);
    EXPECT_FALSE(t.StartDemo(1));
    EXPECT_EQ(t.nextScene, 0);
    // Demo 3 has no file at all.
    EXPECT_FALSE(t.StartDemo(3));
    WriteDemo(1);
    EXPECT_TRUE(t.StartDemo(1));
    EXPECT_EQ(g_gameState.character, 0);
    EXPECT_EQ(t.nextScene, SceneId::Stage);
}

// ---- options -------------------------------------------------------------------------

class TitleOptionsTest : public TitleTest {
protected:
    // Opens the title and goes to the options.
    void OpenOptions(Scene_Title& t) {
        Open(t);
        // Up from item 0 wraps to 8, and the next up skips 7 and lands on Options.
        Press(t, kUp);
        Press(t, kUp);
        ASSERT_EQ(t.mainCursor.current, TitleMainItem::Options);
        Press(t, kDecide);
        ASSERT_EQ(t.screen, TitleScreen::Options);
    }
    // Holds the buttons for the given number of frames, then runs one frame with nothing held so
    // the repeat resets.
    void Hold(Scene_Title& t, uint32_t mask, int frames) {
        for (int i = 0; i < frames; ++i) Frame(t, mask);
        Frame(t);
    }
};

TEST_F(TitleOptionsTest, VolumesRepeatWhileHeldAndAreSavedOnlyBySaveAndReturn) {
    Scene_Title t;
    OpenOptions(t);
    // Held right: a step at once, again after 60 frames, then every 10.
    Hold(t, kRight, 71);
    EXPECT_EQ(g_config.bgmVolume, 83);
    Press(t, kLeft);
    EXPECT_EQ(g_config.bgmVolume, 82);
    Press(t, kDown);
    Press(t, kLeft);
    EXPECT_EQ(g_config.seVolume, 99);
    // Decide on a volume row adds one, and 100 wraps to 0.
    Press(t, kDecide);   // decide on a volume adds one, wrapping 100 -> 0
    EXPECT_EQ(g_config.seVolume, 100);
    Press(t, kDecide);
    EXPECT_EQ(g_config.seVolume, 0);

    // Cancel returns without writing the file, but the changed volumes stay in effect.
    Press(t, kCancel);
    EXPECT_EQ(t.screen, TitleScreen::MainMenu);
    EXPECT_FALSE(dir->Exists("config.ini"));
    EXPECT_EQ(g_config.bgmVolume, 82);   // still in effect

    // The 12 frames let the slide back to the main menu finish before opening the options again.
    Press(t, kDecide, 12);
    ASSERT_EQ(t.screen, TitleScreen::Options);
    Press(t, kUp);
    Press(t, kUp);   // save and return
    ASSERT_EQ(t.optionsCursor.current, TitleOptionItem::SaveAndReturn);
    Press(t, kDecide);
    EXPECT_EQ(t.screen, TitleScreen::MainMenu);
    const std::string ini = ConfigText();
    EXPECT_NE(ini.find("BGM=82"), std::string::npos) << ini;
    EXPECT_NE(ini.find("SE=0"), std::string::npos) << ini;
}

// A volume of 1 means one left press reaches 0.
TEST_F(TitleOptionsTest, MusicVolumeZeroStopsTheTitleMusicAndRaisingItRestartsIt) {
    g_config.bgmVolume = 1;
    Scene_Title t;
    OpenOptions(t);
    ASSERT_TRUE(MusicPlaying());
    Press(t, kLeft);
    EXPECT_EQ(g_config.bgmVolume, 0);
    // At volume 0 the title music stops. Raising it starts the music again at the new level.
    EXPECT_FALSE(MusicPlaying());
    Press(t, kRight);
    EXPECT_EQ(g_config.bgmVolume, 1);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_EQ(Sound(SoundTable.bgm[0].handle).level, VolumeLevel(1));
}

TEST_F(TitleOptionsTest, KeyConfigurationSwapsAssignsOnlySinglePressesAndStoresOnCancel) {
    Scene_Title t;
    OpenOptions(t);
    Press(t, kDown);
    Press(t, kDown);
    Press(t, kDecide);
    ASSERT_EQ(t.screen, TitleScreen::KeyConfig);
    // Row 1 edits button slot 0, which the expected values show is the shot button.
    Press(t, kDown);   // the shot button

    // Giving the shot button the bomb button's mask swaps the two. The press is
    // also the cancel button, which does nothing on this item.
    Press(t, 0x40);
    EXPECT_EQ(t.screen, TitleScreen::KeyConfig);
    EXPECT_EQ(t.editButtons[0], 0x40);
    EXPECT_EQ(t.editButtons[2], 0x10);
    // Two buttons at once, or a button with a direction, assign nothing.
    Press(t, 0x100 | 0x200);
    Press(t, 0x100 | kRight);
    EXPECT_EQ(t.editButtons[0], 0x40);
    // No other slot holds 0x8000, so it is assigned directly and slot 2 keeps 0x10.
    Press(t, 0x8000);
    EXPECT_EQ(t.editButtons[0], 0x8000);
    EXPECT_EQ(t.editButtons[2], 0x10);

    for (int i = 0; i < 5; ++i) Press(t, kDown);
    ASSERT_EQ(t.keyConfigCursor.current, TitleKeyItem::ShotType);
    Press(t, kRight);
    // Shot type steps 0 to 1. Two lefts go 1, 0, then wrap to 2.
    EXPECT_EQ(t.editShotType, 1);
    Press(t, kLeft);
    Press(t, kLeft);
    EXPECT_EQ(t.editShotType, 2);

    // Edits go only into editButtons until Store is chosen.
    EXPECT_EQ(g_config.buttons[0], 0x10);   // nothing stored yet
    Press(t, kDown);
    ASSERT_EQ(t.keyConfigCursor.current, TitleKeyItem::Store);
    Press(t, kCancel);   // store acts on cancel as on decide
    EXPECT_EQ(t.screen, TitleScreen::Options);
    const int32_t expected[5] = {0x8000, 0x20, 0x10, 0x80, 0x1000};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_config.buttons[i], expected[i]) << i;
    EXPECT_EQ(g_config.shotType, 2);
    // Store also writes config.ini with the buttons and the shot type.
    const std::string ini = ConfigText();
    EXPECT_NE(ini.find("button0=T"), std::string::npos) << ini;
    EXPECT_NE(ini.find("button2=A"), std::string::npos) << ini;
    EXPECT_NE(ini.find("shotType=anti"), std::string::npos) << ini;
}

TEST_F(TitleOptionsTest, DisplayCancelDiscardsAndStoreAppliesTheScreenSettings) {
    Scene_Title t;
    OpenOptions(t);
    for (int i = 0; i < 3; ++i) Press(t, kDown);
    Press(t, kDecide);
    ASSERT_EQ(t.screen, TitleScreen::Display);
    // Row 1 is the see-through opacity, starting at 8.
    Press(t, kDown);   // see-through opacity, 8
    Press(t, kRight);
    Press(t, kRight);
    Press(t, kRight);
    // Three rights go 9, 10, then wrap to 1. Left wraps 1 back to 10.
    EXPECT_EQ(t.editShotTrans, 1);   // 10 wraps to 1
    Press(t, kLeft);
    EXPECT_EQ(t.editShotTrans, 10);
    // Cancel drops the edits: the setting stays 8.
    Press(t, kCancel);
    EXPECT_EQ(t.screen, TitleScreen::Options);
    EXPECT_EQ(g_config.shotTrans, 8);

    Press(t, kDecide, 12);
    ASSERT_EQ(t.screen, TitleScreen::Display);
    // Reopening copies the current settings into the edit fields again.
    EXPECT_EQ(t.editShotTrans, 8);   // edits start from the settings again
    Press(t, kLeft);                 // item 1
    Press(t, kDown);
    // On the two-state row, decide acts as a right step, turning shotDraw off.
    Press(t, kDecide);               // item 2: decide is a right step
    Press(t, kDown);
    Press(t, kLeft);                 // item 3: 5 -> 4
    Press(t, kDown);
    // Row 4 is disabled, so down jumps to skip frame.
    EXPECT_EQ(t.displayCursor.current, TitleDisplayItem::SkipFrame);   // item 4 is skipped
    Press(t, kRight);
    Press(t, kDown);
    Press(t, kRight);                // window size 3 -> 4 (960x720)
    Press(t, kDown);
    // Screen type goes from 2 (window) to 1 (full screen). Store sets fullScreen and makes the kit
    // leave windowed mode.
    Press(t, kLeft);                 // screen mode: window -> full screen
    Press(t, kDown);
    Press(t, kDown);
    ASSERT_EQ(t.displayCursor.current, TitleDisplayItem::Store);
    Press(t, kDecide);
    EXPECT_EQ(t.screen, TitleScreen::Options);

    EXPECT_EQ(g_config.shotTrans, 7);
    EXPECT_EQ(g_config.shotDraw, 0);
    EXPECT_EQ(g_config.charaAlpha, 4);
    EXPECT_EQ(g_config.skipFrame, 1);
    EXPECT_EQ(g_config.windowSize, 4);
    EXPECT_EQ(g_config.screenType, 1);
    EXPECT_EQ(g_config.fullScreen, 1);
    EXPECT_EQ(hk->windowed, 0);
    EXPECT_FALSE(dir->Exists("config.ini"));   // written by "save and return"

    // Down from Options' first row reaches save and return, which writes the file.
    Press(t, kDown);
    Press(t, kDecide);
    const std::string ini = ConfigText();
    for (const char* kv : {"shotTrans=7", "shotDraw=false", "skipFrame=true", "windowSize=4",
                           "screenType=1"})
        EXPECT_NE(ini.find(kv), std::string::npos) << kv << "\n" << ini;
}

TEST_F(TitleOptionsTest, DisplayDefaultsAndAWindowSizeTakeEffect) {
    g_config.shotTrans = 3;
    g_config.skipFrame = 1;
    Scene_Title t;
    OpenOptions(t);
    for (int i = 0; i < 3; ++i) Press(t, kDown);
    Press(t, kDecide);
    // Up wraps from row 0 to Store, and the next up reaches Defaults.
    Press(t, kUp);   // store
    Press(t, kUp);   // defaults
    ASSERT_EQ(t.displayCursor.current, TitleDisplayItem::Defaults);
    // Defaults reset the edits to a fresh file's values: window size 3 and screen type 0 (ask).
    Press(t, kDecide);
    // The screen of a fresh settings file: 800x600, asked at every start.
    EXPECT_EQ(t.editWindowSize, 3);
    EXPECT_EQ(t.editScreenType, 0);
    Press(t, kUp);
    Press(t, kUp);
    // Window size 3 goes to 2, which is 640x480.
    Press(t, kLeft);    // window size 3 -> 2
    Press(t, kDown);
    Press(t, kDown);
    Press(t, kDown);
    ASSERT_EQ(t.displayCursor.current, TitleDisplayItem::Store);
    Press(t, kDecide);
    EXPECT_EQ(g_config.shotTrans, 8);
    EXPECT_EQ(g_config.skipFrame, 0);
    EXPECT_EQ(g_config.windowSize, 2);
    EXPECT_EQ(g_config.screenType, 0);
    // Screen type 0 means ask at the next start, so fullScreen stays 0 and the window is resized
    // to 640x480 now.
    EXPECT_EQ(g_config.fullScreen, 0);   // asked at the next start
    EXPECT_EQ(g_config.windowWidth, 640);
    EXPECT_EQ(hk->screenW, 640);
    EXPECT_EQ(hk->screenH, 480);
}

// Every row of the display settings, the window size and screen mode among them,
// takes its label from the string table; so do the screen mode's values.
TEST_F(TitleOptionsTest, DisplayRowsAndScreenModesAreStringTableLines) {
    Scene_Title t;
    OpenOptions(t);
    for (int i = 0; i < 3; ++i) Press(t, kDown);
    Press(t, kDecide, 12);
    ASSERT_EQ(t.screen, TitleScreen::Display);
    // Draws once and returns each label or value drawn at x 106 or x 440 as "text@x,y".
    auto texts = [&] {
        hk->ClearCalls();
        t.Draw();
        std::vector<std::string> out;
        for (const DrawCall& c : hk->calls)
            if (c.op == "DrawText" && (c.x == 106 || c.x == 440))
                out.push_back(c.text + "@" + std::to_string(c.x) + "," + std::to_string(c.y));
        return out;
    };
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    const char* const rows[TitleDisplayItem::Count] = {"L37", "L38", "L39", "L40", "L41",
                                                       "L42", "L130", "L131", "L43", "L44"};
    std::vector<std::string> drawn = texts();
    for (int i = 0; i < TitleDisplayItem::Count; ++i)
        EXPECT_TRUE(has(drawn, std::string(rows[i]) + "@106," + std::to_string(200 + 30 * i))) << i;
    // The window size value at y 380 depends on the width of the primary screen.
    EXPECT_TRUE(has(drawn, "640x480@440,380") || has(drawn, "800x600@440,380"));
    // Screen modes: ask, full screen, window are lines 132 to 134.
    for (int mode = 0; mode < 3; ++mode) {
        // Changing only the edit value redraws the screen mode row with its line, 132 + mode.
        t.editScreenType = static_cast<uint8_t>(mode);
        EXPECT_TRUE(has(texts(), "L" + std::to_string(132 + mode) + "@440,410")) << mode;
    }
}

// ---- drawing -------------------------------------------------------------------------

TEST_F(TitleTest, MainMenuDrawsTheCurrentItemLitAndTheDisabledOneDark) {
    Scene_Title t;
    Open(t);
    Press(t, kDown);
    // Twelve frames let the slide from the press finish before drawing.
    for (int i = 0; i < 12; ++i) Frame(t);
    hk->ClearCalls();
    t.Draw();
    int items = 0;
    for (const DrawCall& c : hk->calls) {
        for (int k = 0; k < TitleMainItem::Count; ++k) {
            const bool lit = c.img == ImageTable.At(Cell::MenuItemsLit, k);
            if (!lit && c.img != ImageTable.At(Cell::MenuItems, k)) continue;
            ++items;
            // Item k is drawn at (470 + 12k, 180 + 40k).
            EXPECT_EQ(c.x, 470 + 12 * k);
            EXPECT_EQ(c.y, 180 + 40 * k);
            EXPECT_EQ(lit, k == 1) << k;
            // The current item is white. The disabled extra item is 0x404040, and every other item
            // is 0xA0A0A0.
            const uint32_t tint = k == 1 ? 0xFFFFFF : k == TitleMainItem::Extra ? 0x404040 : 0xA0A0A0;
            EXPECT_EQ(c.tint, tint) << k;
        }
    }
    // Nine items are drawn, each once, lit or unlit.
    EXPECT_EQ(items, 9);
    // The help line of the current item, centred 12 pixels right.
    bool help = false;
    for (const DrawCall& c : hk->calls)
        if (c.op == "DrawText" && c.text == "L1" && c.colour == 0xFFFFFFFF) {
            help = true;
            // The current item's help line is centred and shifted 12 right: (800 − 24) / 2 + 12 =
            // 400 for "L1".
            EXPECT_EQ(c.x, (800 - 24) / 2 + 12);
        }
    EXPECT_TRUE(help);
}

TEST_F(TitleTest, ASlideFadesTheOldScreenOutAndTheNewOneIn) {
    Scene_Title t;
    Open(t);
    for (int i = 0; i < 12; ++i) Frame(t);
    Press(t, kDecide, 0);   // to the difficulty screen
    Frame(t);
    // The decide frame plus one more frame gives slideFrames 3.
    ASSERT_EQ(t.slideFrames, 3);
    // Which draws of the main menu's item 0 and of the current difficulty there are,
    // with their x and strength.
    auto draws = [&](int32_t img) {
        hk->ClearCalls();
        t.Draw();
        std::vector<std::pair<int, int>> out;
        for (const DrawCall& c : hk->calls)
            if (c.img == img) out.push_back({c.x, c.strength});
        return out;
    };
    const int32_t menu = ImageTable.At(Cell::MenuItemsLit, 0);
    const int32_t difficulty = ImageTable.At(Cell::DifficultyLit, 2);
    // Leaving screen at o = 3, arriving one at o = 9 (fully faded).
    EXPECT_EQ(draws(menu), (std::vector<std::pair<int, int>>{{470 - 9, 255 - 90}}));
    EXPECT_TRUE(draws(difficulty).empty());
    for (int i = 0; i < 7; ++i) Frame(t);
    ASSERT_EQ(t.slideFrames, 10);
    // Leaving screen gone, arriving one at o = 2.
    EXPECT_TRUE(draws(menu).empty());
    // The arriving screen at o = 2 is 6 pixels left and 60 weaker than its place at x 480 + 24.
    EXPECT_EQ(draws(difficulty), (std::vector<std::pair<int, int>>{{480 - 6 + 24, 255 - 60}}));
    Frame(t);
    Frame(t);
    // After two more frames the slide has ended, and the difficulty sits at full strength.
    ASSERT_EQ(t.slideFrames, 0);
    EXPECT_EQ(draws(difficulty), (std::vector<std::pair<int, int>>{{480 + 24, 255}}));
}

// The picture and the logo go into a layer of their own only when the logo's grey
// changes; every frame copies the layer onto its screen first, and Leave frees it.
TEST_F(TitleTest, PictureAndLogoAreDrawnAgainOnlyWhenTheLogoGreyChanges) {
    // A temporary screen target, so draws aimed at ScreenImage can be told apart. It is restored
    // at the end.
    const int32_t savedScreen = ScreenImage;
    ScreenImage = hk->CreateRenderTargetImage(800, 600, 0);
    Scene_Title t;
    Open(t);
    for (int i = 0; i < 12; ++i) Frame(t);
    const int32_t back = ImageTable.Of(Pic::TitleBack), logo = ImageTable.At(kTitleLogoParts[13]);
    int32_t layer = 0;
    // One frame: the greys the logo was drawn in.
    auto frame = [&](uint32_t held = 0) {
        hk->ClearCalls();
        Frame(t, held);
        std::vector<int> greys;
        bool copied = false;
        for (const DrawCall& c : hk->calls) {
            if (c.op == "DrawImage" && c.target == ScreenImage && !copied) {
                copied = true;   // the screen's first picture is the layer, copied
                layer = c.img;
                EXPECT_EQ(c.x, 0);
                EXPECT_EQ(c.blend, kBlendNone);
                EXPECT_EQ(c.tint, 0xFFFFFFu);
            }
            // The back picture and the logo are only ever drawn into the layer.
            if (c.img == back || c.img == logo) {
                EXPECT_EQ(c.target, layer);
            }
            if (c.img == logo) greys.push_back(static_cast<int>(c.tint & 0xFF));
        }
        EXPECT_TRUE(copied);
        return greys;
    };
    // With no change of grey the layer is reused, and the logo is not redrawn.
    EXPECT_EQ(frame(), std::vector<int>{});
    EXPECT_EQ(frame(kDecide), std::vector<int>{});   // to the difficulty screen: the grey holds
    for (int i = 0; i < 12; ++i) Frame(t);
    // Going to the character screen dims the logo by 10 per slide frame. The first frame drawn is
    // at 235.
    EXPECT_EQ(frame(kDecide), std::vector<int>{235});   // to the character screen: it dims
    for (int s = 3; s < Scene_Title::kSlideFrames; ++s) EXPECT_EQ(frame(), std::vector<int>{255 - 10 * s});
    // The slide ends at 127. The frame after it has nothing to redraw.
    EXPECT_EQ(frame(), std::vector<int>{127});
    EXPECT_EQ(frame(), std::vector<int>{});
    EXPECT_TRUE(t.Leave());
    int w = 0, h = 0;
    // After Leave the layer handle no longer exists.
    EXPECT_EQ(hk->QueryImageSize(layer, &w, &h), -1);
    hk->DeleteImage(ScreenImage, 0);
    ScreenImage = savedScreen;
}

// ---- the whole loop ----------------------------------------------------------------

// Feeds the pad from a script keyed by frame number, set before that frame's input read.
class ScriptedTitle : public Scene_Title {
public:
    // The script pairs a frame number with the buttons held during that frame.
    ScriptedTitle(HeadlessKit& k, std::vector<std::pair<int, uint32_t>> script)
        : k_(k), script_(std::move(script)) {}
    int32_t Update() override {
        const int32_t r = Scene_Title::Update();
        // Sets the pad after each update for the next frame's input read. Frames not in the script
        // get no buttons.
        k_.padButtons = 0;
        for (const auto& [frame, mask] : script_)
            if (frame == frameCount + 1) k_.padButtons = mask;
        return r;
    }

private:
    HeadlessKit& k_;
    std::vector<std::pair<int, uint32_t>> script_;
};

TEST_F(TitleTest, RunsInTheFrameLoopFromOpeningToQuit) {
    const int32_t savedScreen = ScreenImage;
    ScreenImage = hk->CreateRenderTargetImage(800, 600, 0);
    // Decide on frame 5 ends the opening. Cancel on frame 8 moves to Quit, and cancel on frame 11
    // decides it.
    ScriptedTitle t(*hk, {{5, kDecide}, {8, kCancel}, {11, kCancel}});
    hk->padButtons = 0;
    ASSERT_TRUE(t.Enter(false));
    EXPECT_EQ(Scene_Base::Run(&t), SceneId::Quit);
    // The eleven scripted frames plus the 90 leave frames, each presented once.
    EXPECT_EQ(t.frameCount, 11 + 90);
    EXPECT_EQ(hk->presentCount, 11 + 90);
    EXPECT_TRUE(t.Leave());
    ScreenImage = savedScreen;
}

}  // namespace
