#include "scenes/ending.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "framework/replay_file.h"
#include "menu_scene_fixture.h"
#include "scenes/menu_draw.h"
#include "scenes/replay.h"
#include "scenes/result.h"

namespace {

using namespace menu_test;

constexpr uint32_t kFast = 0x80;   // the default fourth button (polarity switch)

class EndingTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        g_gameState.mode = GameMode::Story;
        g_gameState.stage = 3;
    }
    static std::string Lines(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += l + "\r\n";
        return out;
    }
    // Story and credit files of `story` and `credits` lines, every line the same.
    void WriteTexts(int story, int credits, const std::string& storyLine = "あい",
                    const std::string& creditLine = "クレジット") {
        for (int c = 1; c <= 2; ++c)
            dir->Write("dat\\ending_story" + std::to_string(c) + ".dat",
                       Lines(std::vector<std::string>(story, storyLine)));
        dir->Write("dat\\ending_credit.dat", Lines(std::vector<std::string>(credits, creditLine)));
    }
    // Frames (no drawing) until the scene names the next one, holding `held`.
    int FramesToLeave(Scene_Ending& e, uint32_t held, int limit = 20000) {
        for (int f = 1; f <= limit; ++f) {
            hk->padButtons = held;
            UpdatePadInput();
            if (RunSceneFrames(e, 1, false) != 0) return f;
        }
        return -1;
    }
    // The text itself, drawn over its shadow: the last draw of it.
    static const DrawCall* Face(const std::vector<DrawCall>& calls, const std::string& text) {
        const DrawCall* found = nullptr;
        for (const DrawCall& c : calls)
            if (c.op == "DrawText" && c.text == text) found = &c;
        return found;
    }
    // The play state and the per-stage records of a story game that cleared both
    // stages at difficulty 3 with 1,234,560 points, the best of its table.
    void ClearedStoryGame(uint16_t character) {
        GameState& gs = g_gameState;
        PrimeGameState(gs, 3);
        gs.character = character;
        gs.stage = 3;
        gs.scoreLow = 1234560;
        gs.seed = 4321;
        for (int s = 1; s <= 2; ++s) {
            StageStartRecord start;
            start.scoreLow = 300000 * (s - 1);
            start.lives = 3;
            start.seed = 10 + s;
            ASSERT_TRUE(WriteStageStart(StageStartPath(s).c_str(), start));
            const std::vector<ReplayRun> runs(3, ReplayRun{static_cast<uint8_t>(s), 127, 127, 9});
            ASSERT_TRUE(WriteInputRecord(s, 300000 + 60000 * (s - 1), 0, runs.data(), 3));
        }
    }
    static std::string MapPath(const std::string& gamePath) {
        std::string path;
        MapGamePath(gamePath.c_str(), path);
        return path;
    }
    void Step(Scene_Ending& e, int frames) {
        hk->padButtons = 0;
        UpdatePadInput();
        for (int f = 0; f < frames; ++f) RunSceneFrames(e, 1, false);
    }
};

TEST_F(EndingTest, PagesTakeTheirLinesInTurnAndMissingLinesAreEmpty) {
    dir->Write("dat\\ending_story1.dat", Lines({"s0", "s1", "s2", "s3", "s4", "s5", "s6"}));
    dir->Write("dat\\ending_credit.dat", Lines({"c0", "c1", "c2", "c3", "c4"}));
    Scene_Ending e;
    ASSERT_TRUE(e.Enter(false));
    EXPECT_TRUE(Logged("エンディングの初期化を終了しました。"));
    struct Case {
        int32_t page, kind, storyBase, storyCount, creditBase, creditCount;
        const char* firstStory;   // the page's first and last story line, first credit line
        const char* lastStory;
        const char* firstCredit;
        uint8_t creditsDone;
    } cases[] = {
        {0, EndingPageKind::Logo, 0, 0, 0, 0, "s0", "", "c0", 0},
        {1, EndingPageKind::StoryAndCredits, 0, 5, 0, 4, "s0", "s4", "c0", 0},
        {2, EndingPageKind::StoryAndCredits, 5, 5, 4, 3, "s5", "", "c4", 0},
        {3, EndingPageKind::StoryAndCredits, 10, 3, 7, 2, "", "", "", 0},
        {16, EndingPageKind::StoryOnly, 66, 4, 46, 0, "", "", "", 1},
        {17, EndingPageKind::StoryAndCredits, 70, 5, 46, 2, "", "", "", 0},
        {18, EndingPageKind::Logo, 75, 0, 48, 0, "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        while (e.page < c.page) e.NextPage();
        EXPECT_EQ(e.pageKind, c.kind);
        EXPECT_EQ(e.storyBase, c.storyBase);
        EXPECT_EQ(e.storyCount, c.storyCount);
        EXPECT_EQ(e.creditBase, c.creditBase);
        EXPECT_EQ(e.creditCount, c.creditCount);
        EXPECT_STREQ(e.StoryLine(0), c.firstStory);
        EXPECT_STREQ(e.StoryLine(c.storyCount - 1), c.lastStory);
        EXPECT_STREQ(e.CreditLine(0), c.firstCredit);
        EXPECT_EQ(e.creditsDone, c.creditsDone);
    }
    // The second character's pages follow her own table.
    g_gameState.character = 1;
    dir->Write("dat\\ending_story2.dat", Lines({"t0"}));
    Scene_Ending second;
    ASSERT_TRUE(second.Enter(false));
    while (second.page < 17) second.NextPage();
    EXPECT_EQ(second.storyBase, 66);
    EXPECT_EQ(second.storyCount, 4);
}

TEST_F(EndingTest, TheWholeEndingRunsItsFramesAndFastForwardShortensEveryWait) {
    // Ten story lines of two characters and five credit lines; the rest are empty.
    // Page 1 (five lines of two characters, four credits): the story types 3 frames a
    // character and one more to end a line (9 frames), waits 90 after four lines and
    // 150 after the last: 45 + 510 + 1; the credits wait 41 + 120 + 80 + 80 + 120 + 1;
    // then 60 more: 616 frames after the logo's 480.
    WriteTexts(10, 5);
    {
        Scene_Ending e;
        ASSERT_TRUE(e.Enter(false));
        Step(e, 480);
        EXPECT_EQ(e.page, 1);
        Step(e, 615);
        EXPECT_EQ(e.page, 1);
        Step(e, 1);
        EXPECT_EQ(e.page, 2);
    }
    struct Case {
        uint16_t character;
        uint32_t held;
        int frames;   // until the result screen, the 120 frames of the fade included
    } cases[] = {
        {0, 0, 10194},
        {0, kFast, 615},
        {1, 0, 9751},
        {1, kFast, 593},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character << (c.held ? " fast" : ""));
        g_gameState.character = c.character;
        Scene_Ending e;
        ASSERT_TRUE(e.Enter(false));
        EXPECT_EQ(FramesToLeave(e, c.held), c.frames);
        EXPECT_EQ(e.nextScene, SceneId::Result);
        EXPECT_EQ(e.page, Scene_Ending::kPageCount);
        EXPECT_TRUE(e.Leave());
    }
    EXPECT_TRUE(Logged("エンディング画面を終了しました。"));
}

TEST_F(EndingTest, MarkedLinesAreFollowedSoonerAndASmallCreditLineLosesItsMark) {
    struct Case {
        const char* name;
        const char* firstStory;    // story line 0 of page 1
        const char* secondCredit;  // credit line 1 of page 1
        int storyNext;             // page frame at which story line 1 starts
        int thirdCredit;           // ... at which credit line 2 shows
    } cases[] = {
        {"plain", "あい", "まんなか", 100, 242},
        {"story line ending with the mark", "あい_", "まんなか", 20, 242},
        {"a mark elsewhere changes nothing", "あ_い", "ま_んなか", 100, 242},
        {"credit line starting with the mark", "あい", "_小さな行", 100, 267},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir->Write("dat\\ending_story1.dat", Lines({c.firstStory, "あい", "あい", "あい", "あい"}));
        dir->Write("dat\\ending_credit.dat", Lines({"見出し", c.secondCredit, "三行目", "四行目"}));
        Scene_Ending e;
        ASSERT_TRUE(e.Enter(false));
        Step(e, 480);
        ASSERT_EQ(e.page, 1);
        int storyNext = -1, thirdCredit = -1;
        for (int f = 1; f <= 400 && (storyNext < 0 || thirdCredit < 0); ++f) {
            Step(e, 1);
            if (storyNext < 0 && e.storyCursor == 1) storyNext = f;
            if (thirdCredit < 0 && e.creditCursor == 2) thirdCredit = f;
        }
        EXPECT_EQ(storyNext, c.storyNext);
        EXPECT_EQ(thirdCredit, c.thirdCredit);
        // The story shows the mark as typed; a marked credit line is small and unmarked.
        const std::vector<DrawCall> calls = Drawn(e);
        EXPECT_NE(FindText(calls, c.firstStory), nullptr);
        const bool small = c.secondCredit[0] == '_';
        const DrawCall* credit = Face(calls, small ? c.secondCredit + 1 : c.secondCredit);
        ASSERT_NE(credit, nullptr);
        EXPECT_EQ(credit->img, small ? FontHandles.font14 : FontHandles.font24);
        EXPECT_EQ(credit->y, 100 + 54);
        EXPECT_EQ(credit->x + MenuTextWidth(credit->text.c_str(), credit->img), 600);
        const DrawCall* heading = FindText(calls, "見出し");
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->img, FontHandles.font40);
    }
}

TEST_F(EndingTest, TheLineBeingTypedShowsItsTypedCharacters) {
    WriteTexts(5, 4, "あいうえ");
    Scene_Ending e;
    ASSERT_TRUE(e.Enter(false));
    Step(e, 480 + 7);   // two characters typed
    ASSERT_EQ(e.typedChars, 2);
    std::vector<DrawCall> calls = Drawn(e);
    const DrawCall* line = Face(calls, "あい");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x, 60);
    EXPECT_EQ(line->y, 360);
    EXPECT_EQ(FindText(calls, "あいうえ"), nullptr);
    // Whole once five characters are typed (frame 15), then the wait of 90 ends when
    // 91 frames have gathered.
    Step(e, 15 + 91 - 7);
    ASSERT_EQ(e.storyCursor, 1);
    calls = Drawn(e);
    EXPECT_NE(FindText(calls, "あいうえ"), nullptr);
}

// A cleared story game whose ending text is missing or damaged: the ending is
// skipped, never the game. The scene enters as the dispatcher makes it, leaves
// for the result screen at its first update with a log line naming the file,
// and the result screen and the replay screen then keep the score with its name
// and save the replay of both stages.
TEST_F(EndingTest, AMissingOrDamagedTextGoesStraightToTheResultAndKeepsTheGame) {
    const std::string story1 = "dat\\ending_story1.dat", story2 = "dat\\ending_story2.dat",
                      credit = Scene_Ending::kCreditPath;
    enum Damage { Missing, AFolder, TooLong, NulByte };
    struct Case {
        const char* name;
        uint16_t character;
        std::string file;
        Damage damage;
    } cases[] = {
        {"first story missing", 0, story1, Missing},
        {"second story missing", 1, story2, Missing},
        {"credits missing", 0, credit, Missing},
        {"a folder in the first story's place", 0, story1, AFolder},
        {"credits past 1 MiB", 1, credit, TooLong},
        {"second story holding a NUL", 1, story2, NulByte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateLogFile();
        g_scoreData.Reset();
        DeleteDataFile(ScoreData::kPath);
        DeleteDataFile(ReplaySlotPath(1).c_str());
        WriteTexts(75, 48);
        std::remove(MapPath(c.file).c_str());
        if (c.damage == AFolder) ASSERT_TRUE(CreateDataFolder(c.file.c_str()));
        if (c.damage == TooLong) dir->Write(c.file, std::string((1u << 20) + 1, 'a'));
        if (c.damage == NulByte) dir->Write(c.file, Lines({"あい", std::string("う\0え", 4)}));
        ClearedStoryGame(c.character);

        std::unique_ptr<Scene_Base> ending(CreateScene(SceneId::Ending));
        ASSERT_NE(ending, nullptr);
        ASSERT_TRUE(ending->Enter(false));
        EXPECT_EQ(FramesToLeave(static_cast<Scene_Ending&>(*ending), 0, 5), 1);
        EXPECT_EQ(ending->nextScene, SceneId::Result);
        EXPECT_TRUE(ending->Leave());
        EXPECT_TRUE(Logged(c.file + " を読み込めないため、エンディングを飛ばしてリザルト画面へ進みます。"));
        if (c.damage == AFolder) std::filesystem::remove(MapPath(c.file));

        // The result screen: rank 1 of the character's table, the name "ABC".
        Scene_Result result;
        ASSERT_TRUE(result.Enter(false));
        ASSERT_EQ(result.rank, 1);
        while (result.frameCount < Scene_Result::kFadeFrames - 1) Frame(result);
        for (const uint32_t key : {kDecide, kRight, kDecide, kRight, kDecide, kSlow, kDecide, kDecide})
            Press(result, key);
        ASSERT_EQ(result.nextScene, SceneId::Replay);
        FramesUntilLeave(result);
        ASSERT_TRUE(result.Leave());
        ScoreData saved;
        ASSERT_TRUE(saved.Load());
        const ScoreEntry& entry = saved.ranking[ScoreData::RankingIndex(c.character, 3, 1)];
        EXPECT_EQ(entry.scoreLow, 1234560);
        EXPECT_EQ(entry.stage, 3);
        EXPECT_EQ(std::vector<int32_t>(entry.name, entry.name + 4), (std::vector<int32_t>{1, 2, 3, 0}));

        // The replay screen: yes, the first slot, the name "A".
        Scene_Replay replay;
        ASSERT_TRUE(replay.Enter(false));
        ASSERT_EQ(replay.state, ReplayMenuState::AskSave);
        for (const uint32_t key : {kDecide, kDecide, kDecide, kSlow, kDecide}) Press(replay, key);
        EXPECT_EQ(replay.saveAttempted, 1);
        ReplayFile file;
        ASSERT_TRUE(LoadReplayFile(ReplaySlotPath(1).c_str(), file));
        EXPECT_EQ(file.header.mode, ReplayMode::Story);
        EXPECT_EQ(file.header.stage, 3);
        EXPECT_EQ(file.header.character, c.character);
        EXPECT_EQ(file.header.name[0], 1);
        EXPECT_EQ(file.story.scoreLow[2], 1234560);
        EXPECT_EQ(file.stageCount, 2);
        EXPECT_TRUE(replay.Leave());
    }
}

TEST_F(EndingTest, TheThirdCharacterGoesStraightToTheResultWithoutTexts) {
    g_gameState.character = 2;
    Scene_Ending e;
    ASSERT_TRUE(e.Enter(false));
    EXPECT_EQ(FramesToLeave(e, 0, 5), 1);
    EXPECT_EQ(e.nextScene, SceneId::Result);
    EXPECT_FALSE(Logged("読み込めないため"));
}

}  // namespace
