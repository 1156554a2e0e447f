/*
 * Exercises the replay scene in its two modes through the MenuSceneTest fixture: browsing saved
 * slots from the title, and saving the play just finished. The helpers lay out the files a
 * finished play leaves behind (per-stage start and input records) along with the global play
 * state. SaveSlot turns these into a finished slot file, then clears the records and restores
 * g_gameState so each test sets up its own play. Tests drive the scene with Press, Idle and Frame,
 * then check its state, cursors, sounds and log lines. They also pick draw calls out by screen
 * position, and read written slots back with LoadReplayFile.
 */
#include "scenes/replay.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "menu_scene_fixture.h"

namespace {

using namespace menu_test;

// Builds n identical input runs that differ only in the button byte, so each stage's record can be
// told apart by its run count and buttons; for example, Runs(3, 2) gives three runs with buttons
// 2.
std::vector<ReplayRun> Runs(int n, uint8_t buttons) {
    std::vector<ReplayRun> r(static_cast<size_t>(n));
    for (ReplayRun& run : r) run = {buttons, 127, 127, 9};
    return r;
}

// Adds helpers that write the records a play leaves, prebuild slot files, and probe draw calls by
// screen position.
class ReplayTest : public MenuSceneTest {
protected:
    // The per-stage records a story game leaves when it reached `stage` (3: both
    // stages cleared): stage s started with score 1000 s and seed 10 + s, gained
    // 100 s + 1 points and recorded s + 1 runs.
    void WriteStoryRecords(uint16_t stage) {
        // The bound caps at 2: stage 3 writes stages 1 and 2, while stage 1 writes only stage 1.
        // Stage 2 thus starts with score 2000 and seed 12, gains 201 points and records 3 runs.
        for (int s = 1; s <= (stage < 2 ? stage : 2); ++s) {
            StageStartRecord start;
            start.scoreLow = 1000 * s;
            start.lives = 3;
            start.seed = 10 + s;
            ASSERT_TRUE(WriteStageStart(StageStartPath(s).c_str(), start));
            auto runs = Runs(s + 1, static_cast<uint8_t>(s));
            // Stage 1 gains 101 and stage 2 gains 201, the values later expected in
            // r.current.scoreLow[0..1] and on the stage-choice row.
            ASSERT_TRUE(WriteInputRecord(s, 100 * s + 1, 0, runs.data(), s + 1));
        }
    }
    // A practice leaves only an input record for its one stage, with no stage-start record; its
    // four runs are the frame count the save log later reports.
    void WritePracticeRecords(int stage) {
        auto runs = Runs(4, 3);
        ASSERT_TRUE(WriteInputRecord(stage, 77, 0, runs.data(), 4));
    }
    // The play state after a story game or practice.
    void Played(uint16_t mode, uint16_t stage, int32_t score) {
        GameState& gs = g_gameState;
        gs.mode = mode;
        gs.stage = stage;
        gs.difficulty = 4;
        gs.character = 1;
        gs.scoreLow = score;
        // The saved practice replay's seed is checked against this value.
        gs.seed = 4321;
    }
    // Saves a replay into slot n (1..15) as the scene would, then clears the records.
    void SaveSlot(int n, uint16_t mode, uint16_t stage, int32_t score) {
        // Kept and restored at the end so building a slot leaves the test's own play state as it
        // was.
        const GameState saved = g_gameState;
        Played(mode, stage, score);
        if (mode == GameMode::Story) WriteStoryRecords(stage);
        else WritePracticeRecords(stage);
        ReplayInfo info;
        // The fixed second argument is what the slot's date field later reads back.
        ASSERT_TRUE(BuildReplayInfo(g_gameState, 20240315, info));
        // The folder has to exist before the slot file can be written into it.
        ASSERT_TRUE(CreateDataFolder("rpy"));
        ASSERT_TRUE(SaveReplayFromStageRecords(ReplaySlotPath(n).c_str(), info, 0, g_gameState.seed, {}));
        // Both stages' records go whatever the mode, so leftovers from building a slot never feed
        // the scene under test.
        for (int s = 1; s <= 2; ++s) {
            DeleteDataFile(StageStartPath(s).c_str());
            DeleteDataFile(InputRecordPath(s).c_str());
        }
        g_gameState = saved;
    }
    // Raw bytes of a slot file, used both to damage it in place and to compare it before and after
    // a save.
    std::vector<uint8_t> Slot(int n) { return dir->Read(ReplaySlotPath(n)); }
    // Enters the replay screen from the title.
    void Browse(Scene_Replay& r) {
        // This mode makes Enter open the browsing list (viewMode 1) instead of the save list.
        g_gameState.mode = GameMode::ReplayBrowse;
        ASSERT_TRUE(r.Enter(false));
    }
    // Types the letters A and B and ends the name.
    void TypeAB(Scene_Replay& r) {
        Press(r, kDecide);
        Press(r, kRight);
        Press(r, kDecide);
        Press(r, kSlow);
        Press(r, kDecide);
    }
    // Tints of the glyphs drawn on slot row `row` (0..14) of the list.
    static std::set<uint32_t> RowTints(const std::vector<DrawCall>& calls, int row) {
        // Slot row r's glyphs sit at y 80 + 32 r, so row 1 is at y 112; only images at x 100 or
        // further right count.
        std::set<uint32_t> tints;
        for (const DrawCall& c : calls)
            if (c.op == "DrawImage" && c.y == 80 + 32 * row && c.x >= 100) tints.insert(c.tint);
        return tints;
    }
    // Returns the strength of the full-screen 800 by 600 opaque black alpha rectangle, or 0 when
    // it is not drawn, so tests can follow the darkening cover's fade.
    static int CoverStrength(const std::vector<DrawCall>& calls) {
        for (const DrawCall& c : calls)
            if (c.op == "DrawRectangle" && c.x == 0 && c.y == 0 && c.x2 == 800 && c.y2 == 600 && c.colour == 0xFF000000u &&
                c.blend == kBlendAlpha)
                return c.strength;
        return 0;
    }
};

// ---- view mode -------------------------------------------------------------------------

TEST_F(ReplayTest, TheListMarksASlotValidOnlyAfterTheFullCheck) {
    // Five slots are built, and then three of them are spoiled, each in a different way.
    SaveSlot(1, GameMode::StagePractice, 1, 5000);
    SaveSlot(2, GameMode::StagePractice, 1, 5000);
    SaveSlot(3, GameMode::StagePractice, 1, 5000);
    SaveSlot(5, GameMode::Story, 3, 9000);
    SaveSlot(6, GameMode::StagePractice, 1, 5000);
    std::vector<uint8_t> damaged = Slot(2);
    damaged[64] ^= 1;   // the version word
    dir->Write(ReplaySlotPath(2), damaged);
    std::vector<uint8_t> truncated = Slot(3);
    truncated.resize(truncated.size() - 4);   // the header and summary are whole
    dir->Write(ReplaySlotPath(3), truncated);
    std::vector<uint8_t> badName = Slot(6);
    badName[98] = 81;   // a name code with no glyph
    dir->Write(ReplaySlotPath(6), badName);

    Scene_Replay r;
    Browse(r);
    EXPECT_EQ(r.viewMode, 1);
    EXPECT_EQ(r.state, ReplayMenuState::SlotList);
    // Status per slot 1..7: 3 for a replay that passed every check, 2 for a file present but
    // failing one, 1 for no file. Only status 3 is enabled, so slots 2, 3 and 6 are listed but
    // skipped by the cursor.
    const uint16_t status[7] = {3, 2, 2, 1, 3, 2, 1};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(r.slots[i].status, status[i]) << i;
        EXPECT_EQ(r.slotCursor.enabled[i], status[i] == 3 ? 1 : 0) << i;
    }
    EXPECT_TRUE(Logged("バージョン違いのリプレイが確認されました。"));
    EXPECT_TRUE(Logged("リプレイデータの長さの異常が確認されました。"));
    EXPECT_TRUE(Logged("レコードネームの異常が確認されました。"));

    // With only indices 0 and 4 enabled, down moves from 0 to 4 and then wraps back to 0.
    EXPECT_EQ(r.slotCursor.current, 0);
    Press(r, kDown);
    EXPECT_EQ(r.slotCursor.current, 4);
    Press(r, kDown);
    EXPECT_EQ(r.slotCursor.current, 0);

    const std::vector<DrawCall> calls = Drawn(r);
    EXPECT_NE(FindText(calls, "再生するリプレイデータを選んで下さい。"), nullptr);
    const int32_t dash = ImageTable.At(Cell::Letters, 66);
    // Every damaged row, whichever check failed, carries the same drawn notice 2 pixels below its
    // row top; rows 1, 2 and 5 are slots 2, 3 and 6.
    int notices = 0;
    for (const DrawCall& c : calls)
        if (c.op == "DrawText" && c.text == "リプレイデータのバージョンが違います") {
            ++notices;
            EXPECT_TRUE(c.y == 80 + 32 * 1 + 2 || c.y == 80 + 32 * 2 + 2 || c.y == 80 + 32 * 5 + 2) << c.y;
        }
    EXPECT_EQ(notices, 3);
    for (const DrawCall& c : calls) {
        // The dash at x 100 marks empty rows only: row 3 (slot 4) and rows 6 onward (slots 7 to
        // 15).
        if (c.img == dash && c.x == 100) {
            EXPECT_TRUE(c.y == 80 + 32 * 3 || c.y >= 80 + 32 * 6) << c.y;
        }
        // The cursor row is white, the others dimmed.
        if (c.img == ImageTable.At(Cell::Letters, 18) && c.x == 210) {
            EXPECT_EQ(c.tint, c.y == 80 ? 0xFFFFFFu : 0x606060u) << c.y;
        }
    }
}

TEST_F(ReplayTest, WithNothingToPlayAnyKeyReturnsToTheTitle) {
    Scene_Replay r;
    Browse(r);
    EXPECT_TRUE(dir->Exists("rpy"));   // the missing folder was made
    EXPECT_EQ(r.state, ReplayMenuState::NoReplays);
    EXPECT_TRUE(Logged("リプレイデータが存在しません。"));
    const std::vector<DrawCall> calls = Drawn(r);
    EXPECT_NE(FindText(calls, "リプレイデータがありません。"), nullptr);
    EXPECT_EQ(FindText(calls, "再生するリプレイデータを選んで下さい。"), nullptr);
    Press(r, kDecide, 0);
    // The key plays the cancel sound once and sends the scene to the title after kLeaveFrames
    // frames.
    EXPECT_EQ(Plays(SE_System_Cancel), 1);
    EXPECT_EQ(r.nextScene, SceneId::Title);
    EXPECT_EQ(FramesUntilLeave(r), Scene_Replay::kLeaveFrames);
}

TEST_F(ReplayTest, BackFromAPlaybackTheCursorIsOnTheReplayJustPlayed) {
    SaveSlot(2, GameMode::StagePractice, 1, 100);
    SaveSlot(9, GameMode::StagePractice, 1, 100);
    struct Case {
        uint16_t played;
        int32_t cursor;
    } cases[] = {{9, 8}, {0, 1}, {4, 1}};   // slot 4 is empty: the first valid one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played);
        g_gameState.replaySlot = c.played;
        Scene_Replay r;
        Browse(r);
        EXPECT_EQ(r.slotCursor.current, c.cursor);
    }
}

TEST_F(ReplayTest, APracticeReplayPlaysAtOnceAStoryOneAsksForTheFirstStage) {
    SaveSlot(1, GameMode::StagePractice, 2, 100);
    SaveSlot(2, GameMode::Story, 1, 200);   // ended in stage 1
    SaveSlot(3, GameMode::Story, 3, 300);   // cleared both stages
    struct Case {
        int downs;
        bool practice;
        bool secondStage;   // stage 2 can be chosen
    } cases[] = {{0, true, false}, {1, false, false}, {2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downs);
        g_gameState.replaySlot = 0;
        Scene_Replay r;
        Browse(r);
        for (int i = 0; i < c.downs; ++i) Press(r, kDown);
        const int ok = Plays(SE_System_OK);
        Press(r, kDecide, 0);
        if (c.practice) {
            EXPECT_EQ(Plays(SE_System_OK), ok);   // no sound
        } else {
            EXPECT_EQ(Plays(SE_System_OK), ok + 1);
            ASSERT_EQ(r.state, ReplayMenuState::StageChoice);
            EXPECT_EQ(r.stageCursor.enabled[1], c.secondStage ? 1 : 0);
            const std::vector<DrawCall> calls = Drawn(r);
            const int top = Scene_Replay::kStageChoiceTop;
            EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::StageLabel1), 120, top));
            // The second stage's label is drawn only when that stage can be chosen.
            EXPECT_EQ(DrewImage(calls, ImageTable.At(Cell::StageLabel2), 120, top + 40), c.secondStage);
            int right = 0;
            EXPECT_EQ(DigitsOnRow(calls, top + 10, &right), "101");   // stage 1's score
            // The score's digits end at x 680.
            EXPECT_EQ(right, 680);
            // Nothing runs under the stage rows: the chosen slot's row alone
            // stands above them at y 80, no other slot's row is drawn.
            EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const DrawCall& d) {
                return d.op == "DrawImage" && d.y >= 80 && d.y < 112;
            }));
            for (const DrawCall& d : calls) {
                if (d.op != "DrawImage" || d.y < 112) continue;
                const bool stageRow = d.y >= top && d.y < top + 80;
                EXPECT_TRUE(stageRow) << "an image at y " << d.y << " besides the stage rows";
            }
            Press(r, kDown);
            // With stage 2 disabled, down leaves the cursor on stage 1.
            EXPECT_EQ(r.stageCursor.current, c.secondStage ? 1 : 0);
            Press(r, kDecide, 0);
        }
        EXPECT_EQ(r.nextScene, SceneId::Stage);
        EXPECT_EQ(g_gameState.mode, GameMode::ReplayPlayback);
        // The playback slot is the 1-based number of the row picked.
        EXPECT_EQ(g_gameState.replaySlot, c.downs + 1);
        if (!c.practice) {
            EXPECT_EQ(g_gameState.stage, c.secondStage ? 2 : 1);
        }
        EXPECT_EQ(FramesUntilLeave(r), Scene_Replay::kLeaveFrames);
        EXPECT_TRUE(r.Leave());
    }
}

TEST_F(ReplayTest, CancelInTheStageChoiceGoesBackToTheList) {
    SaveSlot(1, GameMode::Story, 3, 300);
    Scene_Replay r;
    Browse(r);
    Press(r, kDecide);
    ASSERT_EQ(r.state, ReplayMenuState::StageChoice);
    // Cancel in the stage choice plays the cancel sound, while cancel in the list leaves without
    // one, so the count stays at 1.
    Press(r, kCancel);
    EXPECT_EQ(r.state, ReplayMenuState::SlotList);
    EXPECT_EQ(Plays(SE_System_Cancel), 1);
    Press(r, kCancel, 0);   // leaves the list silently
    EXPECT_EQ(r.nextScene, SceneId::Title);
    EXPECT_EQ(Plays(SE_System_Cancel), 1);
}

// ---- save mode ---------------------------------------------------------------------------

TEST_F(ReplayTest, APracticeIsSavedIntoAnEmptySlotWithoutTheQuestion) {
    Played(GameMode::StagePractice, 2, 98765);
    WritePracticeRecords(2);
    Scene_Replay r;
    // Without ReplayBrowse, Enter opens save mode and builds r.current from the play state and its
    // records.
    ASSERT_TRUE(r.Enter(false));
    EXPECT_EQ(r.viewMode, 0);
    EXPECT_EQ(r.state, ReplayMenuState::SlotList);
    EXPECT_EQ(r.yesNoCursor.current, 1);
    EXPECT_EQ(r.current.mode, ReplayMode::Practice);
    EXPECT_EQ(r.current.scoreLow[0], 98765);   // the practised stage's score is the final one
    EXPECT_EQ(r.current.scoreLow[2], 98765);
    EXPECT_NE(FindText(Drawn(r), "リプレイを保存する場所を選んで下さい。"), nullptr);

    // Down moves to slot 2, which is empty, so Decide goes straight to name entry.
    Press(r, kDown);
    Press(r, kDecide);
    ASSERT_EQ(r.state, ReplayMenuState::NameEntry);   // slot 2 is empty: no question
    TypeAB(r);
    EXPECT_EQ(r.state, ReplayMenuState::SlotList);
    EXPECT_EQ(r.saveAttempted, 1);
    EXPECT_EQ(Plays(SE_System_OK), 2);

    // The row shows the new replay at once, and the file is a whole practice replay.
    EXPECT_EQ(r.slots[1].status, ReplayStatus::Valid);
    // The name holds the letters typed, A as code 1 and B as code 2; the B is drawn at x 260 on
    // row 1.
    EXPECT_EQ(r.slots[1].name[1], 2);
    EXPECT_TRUE(DrewImage(Drawn(r), ImageTable.At(Cell::Letters, 2), 260, 80 + 32));
    ReplayFile file;
    ASSERT_TRUE(LoadReplayFile(ReplaySlotPath(2).c_str(), file));
    EXPECT_EQ(file.header.mode, ReplayMode::Practice);
    EXPECT_EQ(file.header.stage, 2);
    EXPECT_EQ(file.header.difficulty, 4);
    EXPECT_EQ(file.header.name[0], 1);
    EXPECT_EQ(file.practice.seed, 4321);
    EXPECT_EQ(file.practice.scoreLow, 98765);
    // The four runs written by WritePracticeRecords.
    EXPECT_EQ(file.stages[0].runs.size(), 4u);
    const std::string log = FileText(Scene_Replay::kSaveLogPath);
    EXPECT_NE(log.find("ステージ2のデータを書き出しました。\n書き込みフレーム数:4\n"), std::string::npos);
    EXPECT_NE(log.find("リプレイを正しく保存しました。\n"), std::string::npos);

    // Once a save was tried, cancel leaves for the title; the records go with it.
    Press(r, kCancel, 0);
    EXPECT_EQ(r.nextScene, SceneId::Title);
    EXPECT_EQ(FramesUntilLeave(r), Scene_Replay::kLeaveFrames);
    EXPECT_TRUE(r.Leave());
    // Leaving deletes the play's input records.
    EXPECT_FALSE(dir->Exists(InputRecordPath(2)));
    EXPECT_TRUE(Logged("リプレイ画面を終了しました。"));
}

TEST_F(ReplayTest, SavingOverAValidReplayAsksFirst) {
    SaveSlot(1, GameMode::StagePractice, 1, 5);
    Played(GameMode::Story, 3, 123456);
    WriteStoryRecords(3);
    Scene_Replay r;
    ASSERT_TRUE(r.Enter(false));
    // A story play opens on the save question, with the cursor on its first choice.
    ASSERT_EQ(r.state, ReplayMenuState::AskSave);
    EXPECT_EQ(r.yesNoCursor.current, 0);
    // Under the question no row is marked; the list marks the cursor's row.
    const std::vector<DrawCall> asking = Drawn(r);
    for (int row : {0, 1, 14}) EXPECT_EQ(RowTints(asking, row), std::set<uint32_t>{0xFFFFFFu}) << row;
    EXPECT_EQ(r.current.scoreLow[0], 101);   // the stages' scores from their records
    EXPECT_EQ(r.current.scoreLow[1], 201);
    EXPECT_EQ(r.current.scoreLow[2], 123456);
    // Accepting the question opens the slot list, where the cursor row is white and the others are
    // dimmed.
    Press(r, kDecide);
    ASSERT_EQ(r.state, ReplayMenuState::SlotList);
    const std::vector<DrawCall> listed = Drawn(r);
    EXPECT_EQ(RowTints(listed, 0), std::set<uint32_t>{0xFFFFFFu});
    EXPECT_EQ(RowTints(listed, 1), std::set<uint32_t>{0x606060u});

    // "No" goes back to the list.
    Press(r, kDecide);
    // A valid slot asks before it is overwritten, and the cursor starts on the second choice.
    ASSERT_EQ(r.state, ReplayMenuState::ConfirmOverwrite);
    EXPECT_EQ(r.yesNoCursor.current, 1);
    Idle(r, 9);
    EXPECT_EQ(CoverStrength(Drawn(r)), 60);   // rising by 6 a frame
    const int cancels = Plays(SE_System_Cancel);
    Press(r, kDecide);
    EXPECT_EQ(r.state, ReplayMenuState::SlotList);
    EXPECT_EQ(Plays(SE_System_Cancel), cancels + 1);
    EXPECT_EQ(CoverStrength(Drawn(r)), 127 - 6);   // and fading again

    // Deleting past the first letter also goes back.
    Press(r, kDecide);
    Press(r, kLeft);
    Press(r, kDecide);
    ASSERT_EQ(r.state, ReplayMenuState::NameEntry);
    Idle(r, 40);
    EXPECT_EQ(CoverStrength(Drawn(r)), 215);
    Press(r, kCancel);
    EXPECT_EQ(r.state, ReplayMenuState::SlotList);
    // Cancelling out of name entry with no letters typed counts as no save attempt.
    EXPECT_EQ(r.saveAttempted, 0);

    Press(r, kDecide);
    Press(r, kLeft);
    Press(r, kDecide);
    // This time the name is finished, so the story replay replaces the practice one in slot 1.
    TypeAB(r);
    EXPECT_EQ(r.slots[0].mode, ReplayMode::Story);
    ReplayFile file;
    ASSERT_TRUE(LoadReplayFile(ReplaySlotPath(1).c_str(), file));
    EXPECT_EQ(file.header.stage, 3);
    EXPECT_EQ(file.stageCount, 2);
    EXPECT_EQ(file.story.scoreLow[1], 201);
    EXPECT_EQ(file.story.scoreLow[2], 123456);
    // Seed 12 is stage 2's start seed, 10 + 2 from WriteStoryRecords.
    EXPECT_EQ(file.stages[1].start.seed, 12);
}

// A save that fails, at a step or at its very end (the disk full when the whole
// checked replay is written), keeps the old replay byte for byte and says why.
TEST_F(ReplayTest, AFailedSaveKeepsTheOldReplayByteForByte) {
    // The path is written with a backslash, as the scene logs it.
    const std::string slotPath = "rpy\\ombrel_replay01.rpy";
    const struct {
        const char* name;
        bool fillsTheDisk;         // needs /dev/full
        std::function<void()> spoil;
        std::string saveLogTail;   // the failing step and the closing line
        std::string logLine;
    } cases[] = {
        {"stage 2's input record says 3 runs but holds 2", false,
         [&] {
             // Cutting the last 4 bytes leaves stage 2's record with fewer runs than its header
             // states.
             std::vector<uint8_t> pry = dir->Read(InputRecordPath(2));
             pry.resize(pry.size() - 4);
             dir->Write(InputRecordPath(2), pry);
         },
         "dat\\stage2_pryの結合に失敗しました。\nファイルの書き出しに失敗しました。\n",
         slotPath + ": dat\\stage2_pryの結合に失敗しました。 リプレイを保存できませんでした。"},
        {"the disk is full at the final write", true,
         [&] { ASSERT_EQ(symlink("/dev/full", (dir->path() + "/rpy/ombrel_replay01.rpy.tmp").c_str()), 0); },
         "書き込みフレーム数:3\nファイル" + slotPath + "の書き込みに失敗しました。\nファイルの書き出しに失敗しました。\n",
         slotPath + ": ファイル" + slotPath + "の書き込みに失敗しました。 リプレイを保存できませんでした。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The disk-full case is skipped where the device cannot be opened for writing. Writes to
        // it fail, so the symlink makes the temporary slot file unwritable.
        if (c.fillsTheDisk && access("/dev/full", W_OK) != 0) continue;
        SaveSlot(1, GameMode::StagePractice, 1, 5);
        const std::vector<uint8_t> old = Slot(1);
        Played(GameMode::Story, 3, 123456);
        WriteStoryRecords(3);
        c.spoil();

        Scene_Replay r;
        ASSERT_TRUE(r.Enter(false));
        Press(r, kDecide);   // yes, save
        Press(r, kDecide);   // slot 1
        Press(r, kLeft);
        Press(r, kDecide);   // overwrite
        const int ok = Plays(SE_System_OK), cancels = Plays(SE_System_Cancel);
        TypeAB(r);
        // A failed save ends on the cancel sound instead of OK.
        EXPECT_EQ(Plays(SE_System_OK), ok);   // the end plays cancel
        EXPECT_EQ(Plays(SE_System_Cancel), cancels + 1);
        EXPECT_EQ(r.state, ReplayMenuState::SlotList);
        EXPECT_EQ(r.saveAttempted, 1);

        // The slot's bytes are unchanged, and the temporary file was removed.
        EXPECT_EQ(Slot(1), old);
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir->path() + "/rpy")) {
            ++files;
            EXPECT_EQ(e.path().filename(), "ombrel_replay01.rpy");
        }
        EXPECT_EQ(files, 1u);   // no temp file left behind
        // The list row still shows the old practice replay with the date field it was built with.
        EXPECT_EQ(r.slots[0].mode, ReplayMode::Practice);   // the row as it was
        EXPECT_EQ(r.slots[0].date, 20240315);
        const std::string log = FileText(Scene_Replay::kSaveLogPath);
        // The save log starts with the file-creation step and ends with the failing step and the
        // closing line, with no success line.
        EXPECT_EQ(log.find("ファイル" + slotPath + "を作成しました。\n"), 0u);   // the steps in order
        ASSERT_GE(log.size(), c.saveLogTail.size());
        EXPECT_EQ(log.substr(log.size() - c.saveLogTail.size()), c.saveLogTail);
        EXPECT_EQ(log.find("リプレイを正しく保存しました。"), std::string::npos);
        EXPECT_TRUE(Logged(c.logLine));

        // A save was attempted, so cancel leaves for the title.
        Press(r, kCancel, 0);
        EXPECT_EQ(r.nextScene, SceneId::Title);
        EXPECT_TRUE(r.Leave());
    }
}

TEST_F(ReplayTest, NothingCanBeSavedWhenThePlayLeftNoUsableRecord) {
    struct Case {
        const char* name;
        uint16_t mode;
        bool recordFailed;
        bool writeRecords;
    } cases[] = {
        {"the stage could not write its input", GameMode::Story, true, true},
        {"a story stage's input record is missing", GameMode::Story, false, false},
        {"a practice's input write failed", GameMode::StagePractice, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played(c.mode, 1, 100);
        // The flag marks that the stage failed to write its input during play.
        g_gameState.replaySaveFailed = c.recordFailed ? 1 : 0;
        // The second case writes no records, so the story stage's input record is missing.
        if (c.writeRecords && c.mode == GameMode::Story) WriteStoryRecords(1);
        if (c.writeRecords && c.mode == GameMode::StagePractice) WritePracticeRecords(1);
        Scene_Replay r;
        ASSERT_TRUE(r.Enter(false));
        // Any of these leaves the scene in its error state, and leaving deletes the stage records.
        EXPECT_EQ(r.state, ReplayMenuState::ReplayError);
        EXPECT_NE(FindText(Drawn(r), "リプレイデータにエラーが発生しました。"), nullptr);
        Press(r, kCancel);
        EXPECT_EQ(r.nextScene, SceneId::Title);
        EXPECT_TRUE(r.Leave());
        EXPECT_FALSE(dir->Exists(StageStartPath(1)));
        EXPECT_FALSE(dir->Exists(InputRecordPath(1)));
    }
}

// All three routes end at the title without writing slot 1. In the third, Decide accepts the
// question, cancel in the list asks again with the cursor on no, and Decide takes it.
TEST_F(ReplayTest, DecliningTheSaveReturnsToTheTitle) {
    struct Case {
        const char* name;
        std::vector<uint32_t> presses;
    } cases[] = {
        {"no", {kRight, kDecide}},
        {"cancel at the question", {kCancel}},
        {"cancel in the list asks again, on no", {kDecide, kCancel, kDecide}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played(GameMode::Story, 1, 100);
        WriteStoryRecords(1);
        Scene_Replay r;
        ASSERT_TRUE(r.Enter(false));
        for (uint32_t p : c.presses) Press(r, p);
        EXPECT_EQ(r.nextScene, SceneId::Title);
        EXPECT_FALSE(dir->Exists(ReplaySlotPath(1)));
    }
}

}  // namespace
