/*
 * Checks the stage scene's rules apart from drawing: how a game over picks its menu, how a stage's
 * end leads to the next scene, continues and restarts, shots against enemies and bosses, the field
 * limits, recording and playing back replay runs, pause and demo-skip input, frozen play, the
 * clear board's bonus, unreadable replays, and the Field accessor once a stage is gone. The scene
 * reads and writes global config, game state, score data and pad input, so the fixture resets all
 * of them before building a fresh Scene_Stage for each test. Most tests run a table of cases in a
 * loop, with SCOPED_TRACE naming the failing case.
 */
#include "play/stage_scene.h"

#include <gtest/gtest.h>

#include "framework/config.h"
#include "framework/file_util.h"
#include "framework/game_state.h"
#include "framework/input.h"
#include "framework/records.h"
#include "framework/replay_file.h"
#include "harness.h"

namespace {

// An enemy that stands still with a hit radius of 10.
struct StillEnemy : Enemy {
    // hp 1000 keeps the enemy alive through any of these tests: a type-0 shot at power 0 leaves
    // 975. The flags are the protection bits that ProtectionFlagsDecideWhetherAShotIsUsedUp
    // varies.
    StillEnemy(float x, float y, uint8_t f) : Enemy(x, y) {
        hp = 1000;
        flags = f;
    }
    // A fixed radius of 10 makes the hit distance easy to work out: HitTestsCountATouchAsAHit puts
    // a shot exactly 34 away.
    float HitRadius() const override { return 10; }
    // Always alive, so no collision pass skips it, whatever its hp.
    bool IsAlive() const override { return true; }
};

struct StillBoss : Boss {
    // The Boss constructor is not given a position here, so x and y are set in the body.
    StillBoss(float x, float y) : Boss(0, 1) {
        this->x = x;
        this->y = y;
        hp = 1000;
    }
    float HitRadius() const override { return 10; }
    bool IsAlive() const override { return true; }
};

class StageSceneTest : public KitTest {
protected:
    // The globals are reset before the scene is built, so nothing one test leaves in them reaches
    // the next. The task lists must exist before anything is spawned into them.
    void SetUp() override {
        KitTest::SetUp();
        g_config = Config();
        g_gameState = GameState();
        g_scoreData.Reset();
        g_padInput = PadInput();
        stage = std::make_unique<Scene_Stage>();
        ASSERT_TRUE(stage->CreateTaskLists());
    }
    // The scene is destroyed first, while the harness it was built under is still set up.
    void TearDown() override {
        stage.reset();
        KitTest::TearDown();
    }
    // Spawns n motionless type-0 shots at one point. The assertion fails the test if Spawn returns
    // null rather than letting it go on short of shots.
    void Shots(int n, float x, float y) {
        for (int i = 0; i < n; ++i) ASSERT_NE(stage->myShotList.Spawn(0, x, y, 0.0f, 0.0f, 0), nullptr);
    }
    std::unique_ptr<Scene_Stage> stage;
};

// Story with 12345600 offers the continue menu (page 7), but 12345699 goes to the game-over page.
// Stage practice against a record of 500 offers a continue at 500 and the record-over page (6) at
// 501. Replay playback switches the mode to ReplayBrowse. A demo leaves sub-state, page and mode
// untouched.
TEST_F(StageSceneTest, GameOverChoosesTheMenuByMode) {
    struct Case {
        uint16_t mode;
        int32_t scoreLow;
        int32_t subState, menuPage;
        uint16_t modeAfter;
    };
    const Case cases[] = {
        {GameMode::Story, 12345600, StageSubState::Continue, 7, GameMode::Story},
        {GameMode::Story, 12345699, StageSubState::GameOver, 10, GameMode::Story},   // 99 continues used
        {GameMode::StagePractice, 500, StageSubState::Continue, 5, GameMode::StagePractice},   // ties do not count
        {GameMode::StagePractice, 501, StageSubState::PracticeRecordOver, 6, GameMode::StagePractice},
        {GameMode::ReplayPlayback, 0, StageSubState::ReplayGameOver, 10, GameMode::ReplayBrowse},
        {GameMode::SpellPractice, 0, StageSubState::SpellPracticeOver, 9, GameMode::SpellPractice},
        {GameMode::DemoPlay, 0, StageSubState::Play, 10, GameMode::DemoPlay},
    };
    g_gameState.stage = 1;
    g_scoreData.practiceBest[0].scoreLow = 500;   // character 0, difficulty 0, stage 1
    // scoreHigh 0 makes the stored record exactly 500.
    g_scoreData.practiceBest[0].scoreHigh = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " score " << c.scoreLow);
        stage->subState = StageSubState::Play;
        // Page 10 is set before each case, so a case that does not touch the page, like the demo,
        // still reads 10.
        stage->menuPage = 10;
        g_gameState.mode = c.mode;
        g_gameState.scoreLow = c.scoreLow;
        stage->OnGameOver();
        EXPECT_EQ(stage->subState, c.subState);
        EXPECT_EQ(stage->menuPage, c.menuPage);
        EXPECT_EQ(g_gameState.mode, c.modeAfter);
    }
}

// After ScheduleEnd the flow stays on the scene for 44 frames and moves on at the 45th. A story
// stage 1 reloads the stage and stage 2 goes to the ending. Replay playback finishes at once. A
// practice clear tying the record counts as a new record, unlike a game over with the same score.
TEST_F(StageSceneTest, TheEndOfAStageLeadsOnByMode) {
    struct Case {
        uint16_t mode;
        uint16_t stage;
        int32_t frames;      // scene frames after scheduling the end
        int32_t next;        // what the flow returns then
        int32_t subState;
    };
    const Case cases[] = {
        {GameMode::Story, 1, 44, SceneId::Stay, StageSubState::StageClear},
        {GameMode::Story, 1, 45, SceneId::Stage, StageSubState::StageClear},
        {GameMode::Story, 2, 45, SceneId::Ending, StageSubState::StageClear},
        {GameMode::ReplayPlayback, 1, 0, SceneId::Replay, StageSubState::ReplayFinished},
        {GameMode::DemoPlay, 1, 44, SceneId::Stay, StageSubState::StageClear},
        {GameMode::DemoPlay, 1, 45, SceneId::Title, StageSubState::StageClear},
        // A practice clear with exactly the record score is a new record.
        {GameMode::StagePractice, 1, 0, SceneId::Stay, StageSubState::PracticeRecordClear},
    };
    g_scoreData.practiceBest[0].scoreLow = 500;
    g_scoreData.practiceBest[0].scoreHigh = 0;
    g_gameState.scoreLow = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stage " << c.stage << " +" << c.frames);
        g_gameState.mode = c.mode;
        g_gameState.stage = c.stage;
        stage->subState = StageSubState::StageClear;
        // A fixed base of 1000 makes frameCount after adding c.frames equal to frames since the
        // end was scheduled.
        stage->frameCount = 1000;
        stage->ScheduleEnd();
        stage->frameCount += c.frames;
        EXPECT_EQ(stage->UpdateFlow(), c.next);
        EXPECT_EQ(stage->subState, c.subState);
        // Only story cases that actually leave the scene check that the stage number was advanced
        // and the scene marked finished.
        if (c.mode == GameMode::Story && c.next != SceneId::Stay) {
            EXPECT_EQ(g_gameState.stage, c.stage + 1);   // advanced for the next scene
            EXPECT_EQ(stage->stageFinished, 1);
        }
    }
    g_gameState.mode = GameMode::Story;
    stage->subState = StageSubState::GameOver;
    // A story game over leads to the result scene.
    EXPECT_EQ(stage->UpdateFlow(), SceneId::Result);
}

// After the continue, 12345600 becomes 1 and 3000001 becomes 2, while scoreHigh stays 4. Lives
// return to 3, and the replay can no longer be saved.
TEST_F(StageSceneTest, AContinueKeepsOnlyTheContinueCount) {
    g_gameState.mode = GameMode::Story;
    for (auto [before, after] : {std::pair{12345600, 1}, std::pair{3000001, 2}}) {
        g_gameState.scoreLow = before;
        g_gameState.scoreHigh = 4;
        g_gameState.lives = 0;
        stage->OnGameOver();
        ASSERT_EQ(stage->menuPage, 7);
        // Cursor entry 0 with the first configured button pressed picks the continue.
        stage->continueCursor.current = 0;
        g_padInput.pressed = static_cast<uint32_t>(g_config.buttons[0]);
        EXPECT_EQ(stage->UpdateMenu(), SceneId::Stay);
        EXPECT_EQ(stage->subState, StageSubState::Play);
        EXPECT_EQ(g_gameState.scoreLow, after);
        EXPECT_EQ(g_gameState.scoreHigh, 4);
        EXPECT_EQ(g_gameState.lives, 3);
        EXPECT_EQ(g_gameState.replaySavable, 0);
    }
}

// With Slow held, confirming the restart (cursor 1) lowers the difficulty from 3 to 2 and wraps 0
// round to 5. UpdateMenu returns SceneId::Stage so the stage is loaded again, keeping practice
// stage 2.
TEST_F(StageSceneTest, RestartWithSlowHeldLowersTheDifficulty) {
    for (auto [before, after] : {std::pair{3, 2}, std::pair{0, 5}}) {
        g_gameState.mode = GameMode::StagePractice;
        g_gameState.stage = 2;
        g_gameState.difficulty = static_cast<uint16_t>(before);
        stage->subState = StageSubState::Pause;
        stage->menuPage = 1;
        stage->confirmCursor.current = 1;
        stage->input.buttons = InputBit::Slow;
        g_padInput.pressed = static_cast<uint32_t>(g_config.buttons[0]);
        EXPECT_EQ(stage->UpdateMenu(), SceneId::Stage);
        EXPECT_EQ(g_gameState.difficulty, after);
        EXPECT_EQ(g_gameState.stage, 2);   // practice keeps its stage
    }
}

// Three shots sit on the enemy and three on the boss. One enemy pass removes one shot (6 to 5),
// the boss pass removes all three of its shots (5 to 2), and two more enemy passes take the last
// two.
TEST_F(StageSceneTest, AnEnemyTakesOneShotAFrameABossEveryShot) {
    stage->enemyList.Spawn<StillEnemy>(100.0f, 100.0f, uint8_t{0});
    stage->bossList.Spawn<StillBoss>(300.0f, 100.0f);
    Shots(3, 100, 100);
    Shots(3, 300, 100);
    stage->CollideShotsEnemies();
    EXPECT_EQ(stage->myShotList.Count(), 5);
    stage->CollideShotsBosses();
    EXPECT_EQ(stage->myShotList.Count(), 2);
    stage->CollideShotsEnemies();
    stage->CollideShotsEnemies();
    EXPECT_EQ(stage->myShotList.Count(), 0);
}

// With no flags a shot is used up and deals 25. With 0x02 or 0x20 it survives and deals nothing.
// With 0x08 or 0x40 it is used up but deals nothing. With 0x04 a type-1 shot survives harmlessly,
// while a type-0 shot is used up and deals its damage.
TEST_F(StageSceneTest, ProtectionFlagsDecideWhetherAShotIsUsedUp) {
    struct Case {
        uint8_t flags;
        int32_t shotType;
        bool usedUp;
        int32_t hpAfter;   // a fresh type-0 shot at power 0 deals 25
    };
    const Case cases[] = {{0x00, 0, true, 975},  {0x02, 0, false, 1000}, {0x20, 0, false, 1000},
                          {0x08, 0, true, 1000}, {0x40, 0, true, 1000},  {0x04, 1, false, 1000},
                          {0x04, 0, true, 975}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " type " << c.shotType);
        // Both lists are cleared each case, so shots and enemies from earlier cases cannot
        // collide.
        stage->enemyList.Clear();
        stage->myShotList.Clear();
        StillEnemy* e = stage->enemyList.Spawn<StillEnemy>(100.0f, 100.0f, c.flags);
        stage->myShotList.Spawn(c.shotType, 100.0f, 100.0f, 0.0f, 0.0f, 0);
        stage->CollideShotsEnemies();
        EXPECT_EQ(stage->myShotList.Count(), c.usedUp ? 0 : 1);
        EXPECT_EQ(e->hp, c.hpAfter);
    }
}

// At 34 apart the shot and enemy just touch and count as a hit; half a pixel farther they do not.
TEST_F(StageSceneTest, HitTestsCountATouchAsAHit) {
    StillEnemy* e = stage->enemyList.Spawn<StillEnemy>(100.0f, 100.0f, uint8_t{0});
    MyShot* touching = stage->myShotList.Spawn(0, 134.0f, 100.0f, 0.0f, 0.0f, 0);   // 24 + 10 away
    MyShot* apart = stage->myShotList.Spawn(0, 134.5f, 100.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(HitShotTarget(*touching, *e), 1);
    EXPECT_EQ(HitShotTarget(*apart, *e), 0);
}

// IsInField depends on direction as well as position. At x -130 a particle that is still or moving
// right is inside, but one moving left is out. At x 550 a still particle is inside, but one moving
// right is out. Beyond about -513, 933 in x or -513, 1053 in y a particle is out whichever way it
// moves. Stored difficulties above 5 clamp to index 5.
TEST_F(StageSceneTest, FieldLimitsAndDifficultyClamp) {
    struct Case {
        float x, y, vx, vy;
        bool inField;
    };
    const Case cases[] = {{-130, 100, 1, 0, true},  {-130, 100, 0, 0, true},  {-130, 100, -1, 0, false},
                          {550, 100, 0, 0, true},   {550, 100, 1, 0, false},  {100, 670, 0, 1, false},
                          {100, -500, 0, -1, true}, {-513, 100, 1, 0, false}, {933, 100, -1, 0, false},
                          {100, -513, 0, 1, false}, {100, 1053, 0, -1, false}};
    for (const Case& c : cases) {
        Particle p(ParticleKind::kNone, c.x, c.y, c.vx, c.vy);
        EXPECT_EQ(p.IsInField(), c.inField) << c.x << "," << c.y << " moving " << c.vx << "," << c.vy;
    }
    for (auto [stored, index] : {std::pair{0, 0}, std::pair{5, 5}, std::pair{6, 5}, std::pair{65535, 5}}) {
        g_gameState.difficulty = static_cast<uint16_t>(stored);
        EXPECT_EQ(GetDifficultyIndex(), index);
    }
}

// 300 Shot frames split into runs of 255 and 45. The following neutral frame starts a new run that
// stays in progress and is not counted in runCount.
TEST_F(StageSceneTest, RecordingKeepsRunsOf255Frames) {
    stage->Reset();
    stage->input = InputFrame{InputBit::Shot, 0, 127, 127};
    for (int i = 0; i < 300; ++i) stage->RecordInput();
    stage->input.buttons = 0;
    stage->RecordInput();
    ASSERT_EQ(g_gameState.runCount, 2);
    EXPECT_EQ(stage->replayRuns[0].length, 255);
    EXPECT_EQ(stage->replayRuns[1].length, 45);
    EXPECT_EQ(stage->replayRuns[1].buttons, InputBit::Shot);
    EXPECT_EQ(stage->replayRun.length, 1);   // the run in progress

    // Playback gives the same frames back, then neutral input past the stored runs.
    g_gameState.runCount = 0;
    stage->replayRun = ReplayRun{};
    int shots = 0;
    // 400 frames read past the 300 stored ones; the rest come back with no buttons and the stick
    // still at 127.
    for (int i = 0; i < 400; ++i) {
        stage->PlaybackInput();
        if (stage->input.buttons == InputBit::Shot) ++shots;
        else EXPECT_EQ(stage->input.buttons, 0);
        EXPECT_EQ(stage->input.stickX, 127);
    }
    EXPECT_EQ(shots, 300);
}

TEST_F(StageSceneTest, EveryButtonValueIsRecordedAndPlayedBackFrameForFrame) {
    // Stretches of input; 0xFF is all eight inputs held, a frame like any other,
    // at the start, in the middle and at the end of the stream.
    struct Stretch {
        uint8_t buttons, stickX, stickY;
        int frames;
    };
    // The stretches store as 1 + 2 + 1 + 1 + 2 + 1 + 1 = 9 runs: the 300- and 260-frame stretches
    // each need a 255-frame run plus a remainder.
    const Stretch stretches[] = {{0xFF, 127, 127, 3}, {InputBit::Shot, 127, 127, 300}, {0xFF, 0, 254, 40},
                                 {0, 127, 127, 1},    {0xFF, 0, 254, 260},             {0x7F, 127, 127, 2},
                                 {0xFF, 127, 127, 1}};
    std::vector<InputFrame> frames;
    for (const Stretch& s : stretches)
        for (int i = 0; i < s.frames; ++i) frames.push_back(InputFrame{s.buttons, 0, s.stickX, s.stickY});

    // The data folder is created before any save is attempted.
    ASSERT_TRUE(CreateDataFolder("dat"));
    g_gameState.mode = GameMode::StagePractice;
    g_gameState.stage = 1;
    stage->Reset();
    for (const InputFrame& f : frames) {
        stage->input = f;
        stage->RecordInput();
    }
    ASSERT_TRUE(stage->SaveInputChunk());   // stores the run in progress as well
    ASSERT_EQ(g_gameState.runCount, 9);     // 300 and 260 frames take two runs each
    EXPECT_EQ(stage->replayRuns[0].buttons, 0xFF);
    EXPECT_EQ(stage->replayRuns[0].length, 3);
    EXPECT_EQ(stage->replayRuns[8].buttons, 0xFF);
    EXPECT_EQ(stage->replayRuns[8].length, 1);
    // Leaving again stores nothing twice.
    EXPECT_TRUE(stage->SaveInputChunk());
    EXPECT_EQ(g_gameState.runCount, 9);

    g_gameState.runCount = 0;
    stage->replayRun = ReplayRun{};
    for (size_t i = 0; i < frames.size(); ++i) {
        stage->PlaybackInput();
        ASSERT_EQ(stage->input.buttons, frames[i].buttons) << "frame " << i;
        ASSERT_EQ(stage->input.stickX, frames[i].stickX) << "frame " << i;
        ASSERT_EQ(stage->input.stickY, frames[i].stickY) << "frame " << i;
    }
    stage->PlaybackInput();
    EXPECT_EQ(stage->input.buttons, 0);   // neutral past the stream
}

// Pause works only in Play and Pause: it opens page 0, or page 8 in spell practice, and pressing
// it again while paused resumes play. A demo ignores pause, and its shot skip schedules the end
// only after frame 180.
TEST_F(StageSceneTest, PauseOnlyFromPlayAndPauseAndADemoSkipsOnlyAfterItsStart) {
    // Mode, sub-state, pause or shot pressed, frame; then the sub-state, the menu page
    // and whether the stage's end is scheduled.
    struct Case {
        uint16_t mode;
        int32_t subState;
        bool pause, shot;
        int32_t frame;
        int32_t subStateAfter, menuPage;
        bool ends;
    };
    const int32_t play = StageSubState::Play, paused = StageSubState::Pause;
    const Case cases[] = {
        {GameMode::Story, play, true, false, 200, paused, 0, false},
        {GameMode::StagePractice, play, true, false, 200, paused, 0, false},
        {GameMode::ReplayPlayback, play, true, false, 200, paused, 0, false},
        {GameMode::SpellPractice, play, true, false, 200, paused, 8, false},
        {GameMode::Story, paused, true, false, 200, play, 10, false},
        {GameMode::Story, StageSubState::StageClear, true, false, 200, StageSubState::StageClear, 10, false},
        {GameMode::Story, StageSubState::GameOver, true, false, 200, StageSubState::GameOver, 10, false},
        {GameMode::DemoPlay, play, true, false, 200, play, 10, false},      // a demo never pauses
        {GameMode::DemoPlay, play, false, true, 181, play, 10, true},       // the shot skips it ...
        {GameMode::DemoPlay, play, false, true, 180, play, 10, false},      // ... once it has run 180 frames
        {GameMode::Story, play, false, true, 500, play, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " sub-state " << c.subState << " frame " << c.frame);
        stage->Reset();
        g_gameState.mode = c.mode;
        stage->subState = c.subState;
        stage->menuPage = 10;
        stage->frameCount = c.frame;
        stage->endFrame = 0;
        // The pad is reset each case, and held mirrors pressed, so both views see the same
        // buttons.
        g_padInput = PadInput();
        if (c.pause) g_padInput.pressed |= static_cast<uint32_t>(g_config.buttons[4]);
        if (c.shot) g_padInput.pressed |= static_cast<uint32_t>(g_config.buttons[0]);
        g_padInput.held = g_padInput.pressed;
        stage->ReadInput();
        EXPECT_EQ(stage->subState, c.subStateAfter);
        EXPECT_EQ(stage->menuPage, c.menuPage);
        EXPECT_EQ(stage->endFrame != 0, c.ends);
    }
}

// With all kMaxRuns runs used, a frame with new buttons cannot open another run. runCount stays
// put and the replay is marked unsavable.
TEST_F(StageSceneTest, RecordingPastTheLastRunStopsAndMarksTheReplayUnsavable) {
    stage->Reset();
    g_gameState.runCount = Scene_Stage::kMaxRuns;
    stage->replayRun = ReplayRun{1, 127, 127, 3};
    stage->input = InputFrame{2, 0, 127, 127};
    stage->RecordInput();
    EXPECT_EQ(g_gameState.runCount, Scene_Stage::kMaxRuns);
    EXPECT_EQ(g_gameState.replaySavable, 0);
    // Playback past the end of the stream stays neutral.
    stage->replayRun.length = 0;
    // An exhausted run at the end of the stream yields neutral buttons without moving past the
    // last run.
    stage->PlaybackInput();
    EXPECT_EQ(stage->input.buttons, 0);
    EXPECT_EQ(g_gameState.runCount, Scene_Stage::kMaxRuns);
}

// After 302 updates stageFrame is 302 and endFrame is still 0, so the Flow event at frame 100 was
// passed over. The Control event at 302 is what brings cameraHold from 1 to 0 on the 303rd update.
TEST_F(StageSceneTest, FrozenPlayPassesOverTheEventsOfItsFrames) {
    // A notice at frame 1 freezes play for 300 frames; the event of frame 100 is lost,
    // the one of frame 302 runs.
    std::vector<StageEvent> events(3);
    events[0].kind = StageEventKind::TextNotice;
    events[0].frame = 1;
    events[1].kind = StageEventKind::Flow;
    events[1].frame = 100;
    events[1].id = 1;
    events[2].kind = StageEventKind::Control;
    events[2].frame = 302;
    events[2].id = 10;
    stage->script.items = events;
    stage->script.Rewind();
    stage->cameraHold = 1;
    for (int i = 0; i < 302; ++i) stage->UpdatePlay();
    EXPECT_EQ(stage->stageFrame, 302);
    EXPECT_EQ(stage->endFrame, 0);
    EXPECT_EQ(stage->cameraHold, 1);
    stage->UpdatePlay();
    EXPECT_EQ(stage->cameraHold, 0);

    // A boss or the clear board stop the stage frame; the play step goes on.
    const int32_t before = stage->stageFrame;
    stage->bossPresent = 1;
    stage->UpdatePlay();
    stage->bossPresent = 0;
    stage->clearBoard = std::make_unique<StageClearBoard>(*stage, 1);
    stage->UpdatePlay();
    EXPECT_EQ(stage->stageFrame, before);
    EXPECT_EQ(stage->clearBoard->frame, 1);
}

// For stage 1 the bonus is paid as 390 shares of 2564 plus a remainder of 40, 999960 + 40 =
// 1000000. The count finishes on update 391 normally, or on update 66 with Switch held.
TEST_F(StageSceneTest, TheClearBoardPaysItsWholeBonus) {
    struct Case {
        bool fastForward;
        int32_t countUpdates;   // updates until the count is reported
    };
    for (const Case c : {Case{false, 391}, Case{true, 66}}) {
        SCOPED_TRACE(c.fastForward);
        g_gameState = GameState();
        g_gameState.stage = 1;
        StageClearBoard board(*stage, 1);
        EXPECT_EQ(board.share, 2564);
        EXPECT_EQ(board.remainder, 40);
        stage->input.buttons = c.fastForward ? InputBit::Switch : 0;
        int updates = 0;
        BoardReport result = BoardReport::GoOn;
        while (result != BoardReport::Counted && updates < 1000) {
            result = board.Update();
            ++updates;
        }
        EXPECT_EQ(updates, c.countUpdates);
        EXPECT_EQ(g_gameState.scoreLow, 1000000);
        EXPECT_EQ(g_gameState.stageScoreLow, 1000000);
        // It waits for the shot button, pressed on the pad, then closes 40 updates later.
        for (int i = 0; i < 50; ++i) EXPECT_EQ(board.Update(), BoardReport::GoOn);
        // Switch is released, so the wait depends only on the pad press of the first button. The
        // board then closes on the 40th update after the press.
        stage->input.buttons = 0;
        g_padInput.pressed = static_cast<uint32_t>(g_config.buttons[0]);
        EXPECT_EQ(board.Update(), BoardReport::GoOn);
        g_padInput.pressed = 0;
        int closing = 1;
        while (board.Update() == BoardReport::GoOn) ++closing;
        EXPECT_EQ(closing, 40);
    }
}

// A missing replay in slot 3, a damaged one, slot 16, and a missing or damaged demo all end on the
// first Update. Replays return to the replay scene in ReplayBrowse mode; demos return to the title
// with the mode set to DemoEnded. Leave still succeeds afterwards.
TEST_F(StageSceneTest, AReplayThatCannotBeReadSendsThePlayerBack) {
    struct Case {
        uint16_t mode;
        uint16_t slot;
        const char* file;   // written damaged when set
        int32_t next;
        uint16_t modeAfter;
    };
    const Case cases[] = {
        {GameMode::ReplayPlayback, 3, nullptr, SceneId::Replay, GameMode::ReplayBrowse},
        {GameMode::ReplayPlayback, 3, "rpy\\ombrel_replay03.rpy", SceneId::Replay, GameMode::ReplayBrowse},
        {GameMode::ReplayPlayback, 16, nullptr, SceneId::Replay, GameMode::ReplayBrowse},
        {GameMode::DemoPlay, 0, nullptr, SceneId::Title, GameMode::DemoEnded},
        {GameMode::DemoPlay, 0, "dat\\demo1.rpy", SceneId::Title, GameMode::DemoEnded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << (c.file ? c.file : "missing"));
        // The damaged file is 200 bytes of 0x7f written where the replay is looked for.
        if (c.file) dir->Write(c.file, std::string(200, '\x7f'));
        g_gameState = GameState();
        g_gameState.mode = c.mode;
        g_gameState.replaySlot = c.slot;
        g_gameState.stage = 1;
        // A fresh scene per case runs its own Enter and Leave, and Field() refers to it while it
        // lives.
        Scene_Stage s;
        ASSERT_TRUE(s.Enter(false));
        EXPECT_EQ(s.Update(), c.next);
        EXPECT_EQ(g_gameState.mode, c.modeAfter);
        EXPECT_TRUE(s.Leave());
        EXPECT_EQ(&Field(), &s);
    }
}

// While a scene exists, Field() refers to it and is open. Once it is destroyed, Field() still
// returns an object, but it is closed, has no ship, and offers no free particle slot.
TEST(FieldTest, IsEmptyWhenTheStageGoes) {
    {
        Scene_Stage s;
        EXPECT_EQ(&Field(), &s);
        EXPECT_TRUE(Field().IsOpen());
    }
    EXPECT_FALSE(Field().IsOpen());
    EXPECT_EQ(Field().Ship(), nullptr);
    EXPECT_FALSE(Field().particleList.HasFreeSlot());
}

}  // namespace
