/*
 * Exercises the result scene after a game. It checks how a finished story game ranks in the
 * top-ten table for its character and difficulty, the name entry for a ranked score, and the table
 * being written only on Leave. It also checks whether the scene moves on to the replay scene or
 * the title, and what it draws. Story fills g_gameState with a character-1, difficulty-3 game,
 * Entry reads that table's row by rank, and TypeABC enters a three-letter name once the no-input
 * frames have passed.
 */
#include "scenes/result.h"

#include "menu_scene_fixture.h"

namespace {

using namespace menu_test;

class ResultTest : public MenuSceneTest {
protected:
    // A finished story game of character 1 at difficulty 3.
    void Story(int32_t scoreLow, int32_t scoreHigh = 0, uint16_t stage = 2) {
        GameState& gs = g_gameState;
        gs.mode = GameMode::Story;
        gs.character = 1;
        gs.difficulty = 3;
        gs.scoreLow = scoreLow;
        gs.scoreHigh = scoreHigh;
        gs.stage = stage;
    }
    // Rank runs from 1 to 10 within the table for character 1 at difficulty 3.
    const ScoreEntry& Entry(const ScoreData& s, int rank) { return s.ranking[ScoreData::RankingIndex(1, 3, rank)]; }
    // Types the letters A, B, C (codes 1..3) and ends the name.
    void TypeABC(Scene_Result& r) {
        Press(r, kDecide);
        Press(r, kRight);
        Press(r, kDecide);
        Press(r, kRight);
        Press(r, kDecide);
        Press(r, kSlow);
        Press(r, kDecide);
    }
};

TEST_F(ResultTest, RankIsThePlaceBelowEveryEntryTheScoreDoesNotBeat) {
    // Default table: 1,000,000 at rank 1 down to 550,000 at rank 10; ranks 3 and 4 tie.
    g_scoreData.ranking[ScoreData::RankingIndex(1, 3, 4)].scoreLow = 900000;
    // A score ranks just below every entry it does not beat. 1,000,000 equals rank 1, so it ranks
    // 2; 900000 equals the tied ranks 3 and 4, so it ranks 5. Equalling the tenth gives -1, and
    // any high part of 1 beats every low part.
    struct Case {
        const char* name;
        uint16_t mode;
        int32_t low, high;
        int32_t rank;
    } cases[] = {
        {"above all", GameMode::Story, 1000001, 0, 1},
        {"high part wins", GameMode::Story, 0, 1, 1},
        {"equal to the first ranks below it", GameMode::Story, 1000000, 0, 2},
        {"equal to a tie ranks below both", GameMode::Story, 900000, 0, 5},
        {"one point more than the tenth", GameMode::Story, 550001, 0, 10},
        {"equal to the tenth is eleventh", GameMode::Story, 550000, 0, -1},
        {"below the tenth", GameMode::Story, 549999, 0, -1},
        {"a continued game ranks by its score", GameMode::Story, 700003, 0, 7},
        {"not a story game", GameMode::StagePractice, 2000000, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Story(c.low, c.high);
        g_gameState.mode = c.mode;
        Scene_Result r;
        ASSERT_TRUE(r.Enter(false));
        EXPECT_EQ(r.rank, c.rank);
        // A ranked score starts at step 2 for name entry, an unranked one at step 1.
        EXPECT_EQ(r.step, c.rank > 0 ? 2 : 1);
    }
}

TEST_F(ResultTest, ANameEnteredIsStoredInTheScoreFileOnLeaving) {
    // 960000 ranks second, so the old second moves down to third and the old ninth becomes tenth.
    Story(960000, 0, 3);
    const ScoreEntry oldSecond = Entry(g_scoreData, 2);
    const ScoreEntry oldNinth = Entry(g_scoreData, 9);
    Scene_Result r;
    ASSERT_TRUE(r.Enter(false));
    ASSERT_EQ(r.rank, 2);

    // The first 120 frames take no input.
    Press(r, kDecide, 0);
    EXPECT_EQ(r.nameEntry.length, 0);
    while (r.frameCount < Scene_Result::kFadeFrames - 1) Frame(r);
    TypeABC(r);
    // Finishing the name returns to step 1 without choosing a scene; the next Decide does that.
    EXPECT_EQ(r.step, 1);
    EXPECT_EQ(r.nextScene, 0);
    const int ok = Plays(SE_System_OK);
    Press(r, kDecide, 0);
    EXPECT_EQ(Plays(SE_System_OK), ok + 1);
    EXPECT_EQ(r.nextScene, SceneId::Replay);   // the replay can be saved
    EXPECT_EQ(FramesUntilLeave(r), Scene_Result::kFadeFrames);
    EXPECT_FALSE(dir->Exists(ScoreData::kPath));   // written only when the scene is left

    ASSERT_TRUE(r.Leave());
    ScoreData saved;
    ASSERT_TRUE(saved.Load());
    const ScoreEntry& e = Entry(saved, 2);
    const int32_t name[8] = {1, 2, 3, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(e.name[i], name[i]) << i;
    EXPECT_EQ(e.scoreLow, 960000);
    EXPECT_EQ(e.stage, 3);
    EXPECT_GT(e.date, 20000000);
    EXPECT_EQ(Entry(saved, 3).scoreLow, oldSecond.scoreLow);
    EXPECT_EQ(Entry(saved, 10).scoreLow, oldNinth.scoreLow);   // the old tenth dropped out
    EXPECT_EQ(saved.ranking[ScoreData::RankingIndex(1, 2, 2)].scoreLow, 950000);   // other tables untouched
}

TEST_F(ResultTest, AContinuedGameShowsTheNoticeAndGoesToTheTitle) {
    Story(700003, 0, 1);
    // With no replay to save, the scene goes to the title instead of the replay scene.
    g_gameState.replaySavable = 0;
    Scene_Result r;
    ASSERT_TRUE(r.Enter(false));
    ASSERT_EQ(r.rank, 7);
    const std::string notice = "コンティニューしているため、リプレイは保存できません";
    // The notice is hidden at frame 44 and drawn at frame 45 in the 14-point font.
    Idle(r, 44);
    EXPECT_EQ(FindText(Drawn(r), notice), nullptr);   // frame 44: hidden
    Frame(r);
    const std::vector<DrawCall> calls = Drawn(r);
    const DrawCall* shown = FindText(calls, notice);   // frame 45: shown
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->img, FontHandles.font14);

    while (r.frameCount < Scene_Result::kFadeFrames - 1) Frame(r);
    TypeABC(r);
    Press(r, kDecide, 0);
    EXPECT_EQ(r.nextScene, SceneId::Title);
    EXPECT_EQ(FramesUntilLeave(r), Scene_Result::kFadeFrames);
    ASSERT_TRUE(r.Leave());
    ScoreData saved;
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(Entry(saved, 7).scoreLow, 700003);
}

TEST_F(ResultTest, AScoreThatDoesNotRankWritesNothing) {
    // 550000 equals the tenth entry, so it does not rank; nothing is written, but the replay scene
    // still follows.
    Story(550000);
    Scene_Result r;
    ASSERT_TRUE(r.Enter(false));
    while (r.frameCount < Scene_Result::kFadeFrames - 1) Frame(r);
    Press(r, kDecide, 0);
    EXPECT_EQ(r.nextScene, SceneId::Replay);
    ASSERT_TRUE(r.Leave());
    EXPECT_FALSE(dir->Exists(ScoreData::kPath));
}

TEST_F(ResultTest, DrawsTheStageReachedAndOnlyTheLowPartOfTheScore) {
    struct Case {
        uint16_t stage;
        int32_t picture;
    } cases[] = {{1, ImageTable.At(Cell::ResultStages, 0)},
                 {2, ImageTable.At(Cell::ResultStages, 1)},
                 {3, ImageTable.At(Cell::ResultAllClear)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // Even with a high part of 1, only the low part's digits are drawn, ending at x 450. Stage
        // 3 shows the all-clear picture instead of a stage one.
        Story(23456789, 1, c.stage);
        Scene_Result r;
        ASSERT_TRUE(r.Enter(false));
        const std::vector<DrawCall> calls = Drawn(r);
        EXPECT_TRUE(DrewImage(calls, c.picture, 270, 184));
        EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::ResultCharNames, 1), 370, 100));
        EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::DifficultyLit, 3), 330, 142));
        EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::Ranks, 0), 190, 320));
        int right = 0;
        EXPECT_EQ(DigitsOnRow(calls, 226, &right), "23456789");
        EXPECT_EQ(right, 450);
    }
}

TEST_F(ResultTest, TheNamePromptBlinksOverTheLetterGrid) {
    Story(2000000);
    Scene_Result r;
    ASSERT_TRUE(r.Enter(false));
    // The prompt is drawn at frame 39 and hidden at frame 40, while the grid's and the name's
    // first letters are drawn at their set positions.
    Idle(r, 39);
    std::vector<DrawCall> calls = Drawn(r);
    EXPECT_NE(FindText(calls, "名前を入力"), nullptr);
    // The grid's first letter at its corner, the name's first letter at (280, 320).
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::Letters, 1), 100, 360));
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::Letters, 1), 280, 320));
    Frame(r);
    EXPECT_EQ(FindText(Drawn(r), "名前を入力"), nullptr);
}

}  // namespace
