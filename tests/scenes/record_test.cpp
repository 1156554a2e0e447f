#include "scenes/record.h"

#include "menu_scene_fixture.h"

namespace {

using namespace menu_test;

class RecordTest : public MenuSceneTest {
protected:
    void Open(Scene_Record& r) { ASSERT_TRUE(r.Enter(false)); }
    // Waits out the delay after a change.
    void Settle(Scene_Record& r) {
        while (r.stepDelay > 0 || r.changeDelay > 0) Frame(r);
    }
    // Opens a view from the menu: item 0 story records, 1 practice records.
    void OpenView(Scene_Record& r, int item) {
        for (int i = 0; i < item; ++i) Press(r, kDown);
        Press(r, kDecide, 0);
        Settle(r);
    }
};

TEST_F(RecordTest, TheMenuOpensEachViewOnTheThirdDifficultyAndFirstCharacter) {
    Scene_Record r;
    Open(r);
    OpenView(r, 1);
    EXPECT_EQ(r.step, RecordStep::Practice);
    EXPECT_EQ(r.previousStep, RecordStep::Menu);
    EXPECT_EQ(Plays(SE_System_OK), 1);
    // Move somewhere, go back, and come in again: it starts over.
    Press(r, kDown);
    Settle(r);
    Press(r, kRight);
    Settle(r);
    EXPECT_EQ(r.difficultyCursor.current, 3);
    EXPECT_EQ(r.characterCursor.current, 1);
    Press(r, kCancel, 0);
    EXPECT_EQ(r.step, RecordStep::Menu);
    EXPECT_EQ(r.previousStep, RecordStep::Practice);
    EXPECT_EQ(r.stepDelay, Scene_Record::kStepDelay);
    EXPECT_EQ(Plays(SE_System_Cancel), 0);   // going back is silent
    Settle(r);
    EXPECT_EQ(r.mainCursor.current, 1);
    Press(r, kUp);
    Press(r, kDecide, 0);
    EXPECT_EQ(r.step, RecordStep::Story);
    EXPECT_EQ(r.difficultyCursor.current, 2);
    EXPECT_EQ(r.characterCursor.current, 0);
}

TEST_F(RecordTest, AChangeWaitsTenFramesAndTheLockedCharacterIsSkipped) {
    Scene_Record r;
    Open(r);
    OpenView(r, 0);
    Press(r, kLeft, 0);   // wraps past the locked third character to the second
    EXPECT_EQ(r.characterCursor.current, 1);
    EXPECT_EQ(r.changeDelay, Scene_Record::kChangeDelay);
    Press(r, kDown, 0);   // ignored during the delay
    EXPECT_EQ(r.difficultyCursor.current, 2);
    Settle(r);
    Press(r, kDown, 0);
    EXPECT_EQ(r.difficultyCursor.current, 3);

    g_scoreData.unlock[UnlockFlag::ThirdCharacter] = 1;
    Scene_Record open;
    Open(open);
    OpenView(open, 0);
    Press(open, kLeft);
    EXPECT_EQ(open.characterCursor.current, 2);
}

TEST_F(RecordTest, CancelInTheMenuLeavesAtOnceForTheTitle) {
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        Scene_Record r;
        Open(r);
        for (int i = 0; i < item; ++i) Press(r, kDown);
        // Decide on "back" leaves just as cancel does.
        Press(r, item == 2 ? kDecide : kCancel, 0);
        EXPECT_EQ(r.step, RecordStep::Leaving);
        EXPECT_EQ(r.nextScene, SceneId::Title);
        EXPECT_EQ(FramesUntilLeave(r), Scene_Record::kLeaveFrames);
    }
    EXPECT_EQ(Plays(SE_System_Cancel), 3);
}

TEST_F(RecordTest, TheStoryViewShowsTheTopTenOfTheChosenTable) {
    const int index = ScoreData::RankingIndex(1, 3, 4);
    g_scoreData.ranking[index].scoreLow = 23456789;   // of a score of 123,456,789
    g_scoreData.ranking[index].scoreHigh = 1;
    g_scoreData.ranking[index].name[0] = 26;
    Scene_Record r;
    Open(r);
    OpenView(r, 0);
    Press(r, kDown);
    Settle(r);
    Press(r, kRight);
    Settle(r);
    const std::vector<DrawCall> calls = Drawn(r);
    EXPECT_NE(FindText(calls, "錦木 (Hard)"), nullptr);
    EXPECT_NE(FindText(calls, "Peldrin"), nullptr);
    for (int k = 0; k < 10; ++k) EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::Ranks, k), 110, 150 + 30 * k)) << k;
    int right = 0;
    EXPECT_EQ(DigitsOnRow(calls, 150, &right), "1000000");
    EXPECT_EQ(right, 650);
    EXPECT_EQ(DigitsOnRow(calls, 240), "23456789");   // the low part only
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::Letters, 26), 198, 240));
    EXPECT_EQ(DigitsOnRow(calls, 420), "550000");
}

TEST_F(RecordTest, ThePracticeViewShowsBothStageBests) {
    g_scoreData.practiceBest[ScoreData::PracticeIndex(0, 2, 2)].scoreLow = 1234;
    Scene_Record r;
    Open(r);
    OpenView(r, 1);
    const std::vector<DrawCall> calls = Drawn(r);
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::StageLabel1), 110, 150));
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::StageLabel2), 110, 230));
    EXPECT_EQ(DigitsOnRow(calls, 190), "1000000");
    EXPECT_EQ(DigitsOnRow(calls, 270), "1234");
    // Default names: entry 4 of the practice table (character 0, difficulty 2, stage 1)
    // is default name 0, entry 5 default name 1.
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::Letters, 13), 198, 190));
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::Letters, 21), 198, 270));
}

TEST_F(RecordTest, AChangeOfViewSlidesBothViews) {
    Scene_Record r;
    Open(r);
    Press(r, kDecide, 0);   // story records; the delay starts at 20
    ASSERT_EQ(r.stepDelay, Scene_Record::kStepDelay);
    Idle(r, 10);
    ASSERT_EQ(r.stepDelay, 10);
    const std::vector<DrawCall> calls = Drawn(r);
    // d = 10: the menu leaves at 20 d - 400 = -200 with alpha 80, the records come in
    // shifted left by 200 with alpha 175.
    const DrawCall* menu = FindText(calls, "練習の記録を見る");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->x, 100 - 200);
    EXPECT_EQ(menu->strength, 80);
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::Ranks, 0), 110 - 200, 150));
    for (const DrawCall& c : calls) {
        if (c.img == ImageTable.At(Cell::Ranks, 0)) {
            EXPECT_EQ(c.strength, 175);
        }
    }
}

}  // namespace
