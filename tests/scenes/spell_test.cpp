/*
 * Tests for the spell practice menu scene, Scene_Spell, driven through the MenuSceneTest helpers
 * that run frames, press buttons and collect draw calls. Each test seeds g_spellResults so that
 * chosen difficulties count as met in the main game. It then enters the scene and walks the steps
 * stage, spell, difficulty and character, checking the cursors, the sounds played, what is drawn
 * and the game state left for the stage. Settle runs frames until stepDelay and spellDelay are
 * both zero, because presses made while either is above zero are ignored.
 */
#include "scenes/spell.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "menu_scene_fixture.h"

namespace {

using namespace menu_test;

// Shared fixture for the spell menu: both stages open, plus helpers to seed attempts and to read
// the cursor and drawn digits.
class SpellTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        // Stage 2 is opened so the stage cursor can reach it. The locked-stage test closes it
        // again.
        g_scoreData.unlock[UnlockFlag::Stage1] = 1;
        g_scoreData.unlock[UnlockFlag::Stage2] = 1;
    }
    // Returns a writable reference to the main-game attempt counter for character c, spell s and
    // difficulty d. Any nonzero value makes that difficulty count as met.
    static int32_t& Attempts(int c, int s, int d) { return g_spellResults.gameAttempts[SpellResults::Index(c, s, d)]; }
    static std::string Enabled(const MenuCursor& m) {
        std::string out;
        // One character per difficulty, '1' where the cursor allows it. For example, "100101"
        // means difficulties 0, 3 and 5 can be chosen.
        for (int d = 0; d < 6; ++d) out += m.enabled[d] ? '1' : '0';
        return out;
    }
    // Frames until input is taken again after a change of step or spell.
    void Settle(Scene_Spell& s) {
        while (s.stepDelay > 0 || s.spellDelay > 0) Frame(s);
    }
    // The tiny digits drawn on row y from x0 to x1, left to right.
    static std::string TinyDigits(const std::vector<DrawCall>& calls, int y, int x0, int x1) {
        // Pairs of x and digit, so sorting puts them in left-to-right order.
        std::vector<std::pair<int, int>> found;
        for (const DrawCall& c : calls)
            for (int d = 0; d < 10; ++d)
                if (c.img == ImageTable.At(Cell::Digits10, d) && c.y == y && c.x >= x0 && c.x < x1)
                    found.push_back({c.x, d});
        std::sort(found.begin(), found.end());
        std::string out;
        // Three 9 cells found at rising x on the row read as "999".
        for (const auto& f : found) out += static_cast<char>('0' + f.second);
        return out;
    }
};

// Scans stage index 1, spell position 1. Stage 2 starts at spell 4, so this is spell 5.
TEST_F(SpellTest, TheScanEnablesTheDifficultiesMetInTheMainGameAndPicksOne) {
    struct Attempt {
        int character, difficulty;
    };
    struct Case {
        const char* name;
        std::vector<Attempt> attempts;   // of stage 2's second spell (spell 5)
        int32_t preferred;
        const char* enabled;
        // Set to 1 only when no difficulty of the spell was met.
        uint8_t noRecord;
        // Expected cursor after the scan. It starts on 1, so the first case shows that the cursor
        // is left alone.
        int32_t cursor;   // the difficulty cursor starts on 1
    } cases[] = {
        {"never met: nothing to choose, the cursor stays", {}, 3, "000000", 1, 1},
        {"the preferred difficulty is kept", {{0, 0}, {1, 3}, {2, 5}}, 3, "100101", 0, 3},
        {"else the first met: first character, lowest difficulty", {{1, 0}, {0, 4}, {0, 2}}, 5, "101010", 0, 2},
        {"the preferred one met by a later character", {{0, 4}, {2, 1}}, 1, "010010", 0, 1},
        {"any character opens a difficulty", {{2, 5}}, 0, "000001", 0, 5},
    };
    // Case 3 worked through: difficulties 0, 2 and 4 are met, and the preferred 5 is not.
    // Character 0 is checked first and its lowest met difficulty is 2, so the cursor goes to 2
    // rather than to character 1's difficulty 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_spellResults.Clear();
        // Any nonzero count marks the difficulty as met. 2 is as good as 1.
        for (const Attempt& a : c.attempts) Attempts(a.character, 5, a.difficulty) = 2;
        // Practice attempts and captures and other spells do not open a difficulty.
        g_spellResults.practiceAttempts[SpellResults::Index(0, 5, 1)] = 4;
        g_spellResults.gameCaptures[SpellResults::Index(0, 5, 1)] = 1;
        Attempts(0, 4, 1) = 1;
        Attempts(0, 6, 1) = 1;
        Scene_Spell s;
        s.difficultyCursor.current = 1;
        s.ScanPlayedDifficulties(1, 1, c.preferred);
        EXPECT_EQ(Enabled(s.difficultyCursor), c.enabled);
        EXPECT_EQ(s.noRecord, c.noRecord);
        EXPECT_EQ(s.difficultyCursor.current, c.cursor);
    }
    // The back item has no spells.
    Scene_Spell s;
    // Scanning the back item leaves everything disabled and flags that there is no record.
    s.ScanPlayedDifficulties(Scene_Spell::kBackItem, 0, 2);
    EXPECT_EQ(s.noRecord, 1);
    EXPECT_EQ(Enabled(s.difficultyCursor), "000000");
}

TEST_F(SpellTest, ASpellNeverMetCannotBeChosenAndDecidePlaysOnlyTheCancelSound) {
    // Character 1 met spell 1 at difficulty 4, so of stage 1's four spells only spell 1 has a
    // record.
    Attempts(1, 1, 4) = 1;   // stage 1's second spell, met at difficulty 4
    Scene_Spell s;
    ASSERT_TRUE(s.Enter(false));
    Press(s, kDecide, 0);
    ASSERT_EQ(s.step, SpellStep::Spell);
    // Stage 1 starts at spell 0, and its spell cursor covers four spells.
    EXPECT_EQ(s.firstSpell, 0);
    EXPECT_EQ(s.spellCursor.count, 4);
    Settle(s);
    ASSERT_EQ(s.noRecord, 1);   // the first spell was never met
    const int ok = Plays(SE_System_OK), cancel = Plays(SE_System_Cancel);
    // Deciding on a spell with no record keeps the step and plays the cancel sound instead of OK.
    Press(s, kDecide);
    EXPECT_EQ(s.step, SpellStep::Spell);
    EXPECT_EQ(Plays(SE_System_Cancel), cancel + 1);
    EXPECT_EQ(Plays(SE_System_OK), ok);
    // Its rows show no names; the next spell shows its name at 4 and takes difficulty 4.
    const SpellNames savedNames = g_spellNames;
    for (int n = 0; n < SpellNames::kCount; ++n)
        std::snprintf(g_spellNames.names[n], sizeof g_spellNames.names[n], "spell%d", n);
    std::vector<DrawCall> calls = Drawn(s);
    // An unmet spell draws the placeholder text on each of its six rows. Each row is drawn four
    // times, giving 24 calls.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const DrawCall& c) { return c.text == "？？？？？？？？？？？？"; }),
              6 * 4);   // six rows, each in four stripes
    // Moving to spell 1 starts the spell delay and rescans, which puts the cursor on difficulty 4,
    // the only one met.
    Press(s, kRight, 0);
    EXPECT_EQ(s.spellCursor.current, 1);
    EXPECT_EQ(s.spellDelay, Scene_Spell::kSpellDelay);
    EXPECT_EQ(s.noRecord, 0);
    EXPECT_EQ(s.difficultyCursor.current, 4);
    calls = Drawn(s);
    // Names are indexed by spell × 6 + difficulty: 1 × 6 + 4 = 10 is drawn, and the unmet 9 is
    // not.
    EXPECT_NE(FindText(calls, g_spellNames.Get(1 * 6 + 4)), nullptr);
    EXPECT_EQ(FindText(calls, g_spellNames.Get(1 * 6 + 3)), nullptr);
    g_spellNames = savedNames;
}

TEST_F(SpellTest, ChoosingASpellDifficultyAndCharacterStartsThePracticeAndReturnsToIt) {
    // Spell 6 is stage 2's third spell (4 + 2). It was met by character 0 at difficulty 1 and by
    // character 1 at difficulty 3.
    Attempts(0, 6, 1) = 1;
    Attempts(1, 6, 3) = 2;
    g_gameState = GameState();
    Scene_Spell s;
    ASSERT_TRUE(s.Enter(false));
    Press(s, kDown);            // stage 2
    Press(s, kDecide, 0);
    ASSERT_EQ(s.step, SpellStep::Spell);
    // Input waits 20 frames after the change of step.
    Press(s, kRight, 0);
    EXPECT_EQ(s.spellCursor.current, 0);
    Settle(s);
    Press(s, kRight);
    Settle(s);
    Press(s, kRight);
    Settle(s);
    ASSERT_EQ(s.spellCursor.current, 2);
    EXPECT_EQ(Enabled(s.difficultyCursor), "010100");
    // The cursor lands on difficulty 1, the first one met.
    EXPECT_EQ(s.difficultyCursor.current, 1);   // 2 was not met: the first met
    // Down skips the unmet difficulty 2 and lands on 3.
    Press(s, kDown);
    EXPECT_EQ(s.difficultyCursor.current, 3);
    Press(s, kDecide, 0);
    ASSERT_EQ(s.step, SpellStep::Character);
    Settle(s);
    Press(s, kDown);
    ASSERT_EQ(s.characterCursor.current, 1);
    while (s.characterCursor.repeatTimer > 0) Frame(s);
    const int decision = Plays(SE_System_OK);
    Press(s, kDecide, 0);
    EXPECT_EQ(Plays(SE_System_OK), decision);   // the character's decide is silent
    // The leave takes kLeaveFrames frames after the decide frame.
    EXPECT_EQ(FramesUntilLeave(s), Scene_Spell::kLeaveFrames + 1);
    EXPECT_EQ(s.nextScene, SceneId::Stage);
    const GameState& gs = g_gameState;
    EXPECT_EQ(gs.mode, GameMode::SpellPractice);
    EXPECT_EQ(gs.practiceSpell, 6);
    EXPECT_EQ(gs.difficulty, 3);
    EXPECT_EQ(gs.character, 1);

    // The stage's practice of spell 6 (Sprelle's section) comes back to the list.
    g_gameState.practiceSection = 4;
    Scene_Spell back;
    ASSERT_TRUE(back.Enter(false));
    EXPECT_EQ(back.step, SpellStep::Character);
    EXPECT_EQ(back.stageCursor.current, 1);
    EXPECT_EQ(back.firstSpell, 4);
    // Stage 2 holds spells 4 to 8, which is five spells, and spell 6 is position 2 among them.
    EXPECT_EQ(back.spellCursor.count, 5);
    EXPECT_EQ(back.spellCursor.current, 2);
    EXPECT_EQ(back.difficultyCursor.current, 3);
    EXPECT_EQ(back.characterCursor.current, 1);
    EXPECT_EQ(back.noRecord, 0);
    // The header reads spell 3 of 5.
    const std::vector<DrawCall> calls = Drawn(back);
    int right = 0;
    // The header digits read "3" and "5" (the third spell of five), and the slash is drawn at x
    // 710 on the same row.
    EXPECT_EQ(DigitsOnRow(calls, 35, &right), "35");
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::Digits20Slash), 710, 35));
    // Back to the spell: the same spell and difficulty.
    Press(back, kCancel);
    EXPECT_EQ(back.step, SpellStep::Spell);
    EXPECT_EQ(back.spellCursor.current, 2);
    EXPECT_EQ(back.difficultyCursor.current, 3);
}

TEST_F(SpellTest, StagesNotReachedAreLockedAndCancelGoesToBackThenTheTitle) {
    g_scoreData.unlock[UnlockFlag::Stage2] = 0;
    Scene_Spell s;
    ASSERT_TRUE(s.Enter(false));
    const std::vector<DrawCall> calls = Drawn(s);
    // Rows are 55 pixels apart from y 100. The locked stage 2 row shows the locked label instead
    // of its stage label.
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::StageLabel1), 100, 100));
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::LockedLabel), 100, 155));
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::BackLabel), 100, 210));
    // The locked stage is disabled, so down goes straight from stage 1 to the back item.
    Press(s, kDown);
    EXPECT_EQ(s.stageCursor.current, Scene_Spell::kBackItem);   // stage 2 skipped
    Press(s, kUp);
    const int cancel = Plays(SE_System_Cancel);
    // Cancel on a stage moves the cursor to the back item without leaving the scene.
    Press(s, kCancel);
    EXPECT_EQ(s.stageCursor.current, Scene_Spell::kBackItem);
    EXPECT_EQ(s.nextScene, 0);
    // A second cancel, now on the back item, leaves for the title. Both cancels play the cancel
    // sound.
    Press(s, kCancel, 0);
    EXPECT_EQ(Plays(SE_System_Cancel), cancel + 2);
    EXPECT_EQ(s.step, SpellStep::Leaving);
    EXPECT_EQ(FramesUntilLeave(s), Scene_Spell::kLeaveFrames + 1);
    EXPECT_EQ(s.nextScene, SceneId::Title);
}

TEST_F(SpellTest, HistoryCountersAreDrawnWithinThreeDigits) {
    // Character 0 at difficulty 2 of spell 0: counters from a damaged file.
    const int i = SpellResults::Index(0, 0, 2);
    g_spellResults.gameCaptures[i] = -7;
    g_spellResults.gameAttempts[i] = 123456;
    g_spellResults.practiceCaptures[i] = 5;
    g_spellResults.practiceAttempts[i] = 1000;
    Scene_Spell s;
    ASSERT_TRUE(s.Enter(false));
    Press(s, kDecide, 0);
    Settle(s);
    // Difficulty 2 is the only one with a record, so the scan chooses it.
    ASSERT_EQ(s.difficultyCursor.current, 2);
    const std::vector<DrawCall> calls = Drawn(s);
    // Two characters: the first block starts 100 pixels in, at x 190; row 2 is at y 230.
    const int y = 100 + 65 * 2 + 38;
    EXPECT_TRUE(DrewImage(calls, ImageTable.At(Cell::CharEmblems, 0), 190, 100 + 65 * 2 + 32));
    // Column ranges hold main-game captures, main-game attempts, practice captures and practice
    // attempts. -7 is drawn as 0, and 123456 and 1000 are drawn as 999.
    EXPECT_EQ(TinyDigits(calls, y, 190, 190 + 145), "0");
    EXPECT_EQ(TinyDigits(calls, y, 190 + 145, 190 + 186), "999");
    EXPECT_EQ(TinyDigits(calls, y, 190 + 186, 190 + 232), "5");
    EXPECT_EQ(TinyDigits(calls, y, 190 + 232, 190 + 274), "999");
    // Every draw call used a real image handle, never -1.
    for (const DrawCall& c : calls) EXPECT_NE(c.img, -1) << c.op << " at " << c.x << "," << c.y;
}

}  // namespace
