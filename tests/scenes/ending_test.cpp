#include "scenes/ending.h"

#include <string>
#include <vector>

#include "menu_scene_fixture.h"
#include "scenes/menu_draw.h"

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

TEST_F(EndingTest, MissingTextsFailTheEntryAndTheThirdCharacterGoesStraightToTheResult) {
    {
        Scene_Ending e;
        EXPECT_FALSE(e.Enter(false));
        EXPECT_TRUE(Logged("エンディングストーリーの読み込みに失敗しました。"));
    }
    dir->Write("dat\\ending_story1.dat", Lines({"あい"}));
    {
        Scene_Ending e;
        EXPECT_FALSE(e.Enter(false));
        EXPECT_TRUE(Logged("クレジットの読み込みに失敗しました。"));
    }
    // No texts needed for the third character: the result screen at the first frame.
    dir->Write("dat\\ending_story1.dat", "");
    g_gameState.character = 2;
    Scene_Ending e;
    ASSERT_TRUE(e.Enter(false));
    EXPECT_EQ(FramesToLeave(e, 0, 5), 1);
    EXPECT_EQ(e.nextScene, SceneId::Result);
}

}  // namespace
