// The dialogue: its command interpreter, how long a line shows in each kind of talk,
// how the player skips it, how a talk holds the time line, and its windows as drawn.
#include "stage/talk.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/content_packs.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/resources.h"
#include "harness.h"
#include "play/stage_scene.h"

namespace {

using content::TalkRec;

constexpr int16_t kEnd = TalkCommand::End, kIdle = TalkCommand::Idle, kSay = TalkCommand::Say,
                  kSlide = TalkCommand::SlideOut, kIntro = TalkCommand::Introduce, kPause = TalkCommand::Pause;

TalkRec Rec(int16_t command, int16_t param = 0, const char* a = "", const char* b = "") {
    return TalkRec{command, a, b, param, 0};
}

class TalkTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ResetImageTable();
        LoadImages();
        ResetFontHandles();
        ChooseFontFace();
        ASSERT_TRUE(CreateFonts());
    }
    // A talk over these lines (record 0 first), started in `state`.
    void Start(const std::vector<TalkRec>& recs, int32_t state) {
        const std::vector<uint8_t> bytes = content::StoryEntryBytes(recs);
        talk = Talk();
        ASSERT_TRUE(talk.Load(bytes.data(), bytes.size()));
        talk.state = state;
    }
    // Updates until the cursor leaves `line`; the number of updates it took.
    int UpdatesOn(int32_t line, const InputFrame& in = {}) {
        int n = 0;
        while (talk.lines.cursor == line && n < 1000) {
            talk.Update(in);
            ++n;
        }
        return n;
    }
    Talk talk;
};

TEST_F(TalkTest, EntriesLoadWhole) {
    std::vector<uint8_t> bytes = content::StoryEntryBytes({Rec(kEnd), Rec(kSay, 10, "a", "b")});
    ASSERT_TRUE(talk.Load(bytes.data(), bytes.size()));
    EXPECT_EQ(talk.lines.Count(), 2);
    EXPECT_EQ(talk.lines.cursor, 0);
    EXPECT_EQ(talk.lines.items[1].param, 10);
    EXPECT_STREQ(talk.lines.items[1].text[1], "b");
    // Another record size, or records past the entry's end, load nothing.
    std::vector<uint8_t> shortEntry(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(talk.Load(shortEntry.data(), shortEntry.size()));
    EXPECT_EQ(talk.lines.Count(), 0);
    EXPECT_EQ(talk.lines.cursor, -1);
    bytes[0] = 131;
    EXPECT_FALSE(talk.Load(bytes.data(), bytes.size()));
    const std::vector<uint8_t> empty = content::StoryEntryBytes({});
    ASSERT_TRUE(talk.Load(empty.data(), empty.size()));
    EXPECT_EQ(talk.lines.cursor, -1);
}

TEST_F(TalkTest, CommandsReadOnUntilALineShowsOrTheReadingStops) {
    struct Case {
        const char* what;
        std::vector<TalkRec> lines;
        int updates;
        int32_t state, cursor;
        uint8_t active;
    };
    const Case cases[] = {
        // Record 0 is passed over: the first update reads record 1.
        {"a speaker line waits", {Rec(kEnd), Rec(kSay, 52, "x"), Rec(kEnd)}, 1, 1, 1, 1},
        {"idle and introduction read on", {Rec(kEnd), Rec(kIdle), Rec(kIntro, 1), Rec(kSay, 10, "x")}, 1, 1, 3, 1},
        {"end stops the talk", {Rec(kEnd), Rec(kEnd), Rec(kSay, 10, "x")}, 1, 0, 1, 0},
        {"a pause ends the frame", {Rec(kEnd), Rec(kPause), Rec(kSay, 10, "x")}, 1, 1, 1, 0},
        {"after a pause the next frame reads on", {Rec(kEnd), Rec(kPause), Rec(kSay, 10, "x")}, 2, 1, 2, 1},
        {"an unknown command ends the talk but reads on", {Rec(kEnd), Rec(7), Rec(kSay, 10, "x")}, 1, 0, 2, 1},
        {"lines that run out leave the state", {Rec(kEnd), Rec(kIdle)}, 1, 1, -1, 0},
        {"a talk that starts over reads record 0", {Rec(kEnd), Rec(kIdle)}, 2, 0, 0, 0},
        {"an empty entry stops at once", {}, 1, 1, -1, 0},
        {"a slide-out waits", {Rec(kEnd), Rec(kSlide), Rec(kEnd)}, 41, 1, 1, 1},
        {"a slide-out waits 40 frames", {Rec(kEnd), Rec(kSlide), Rec(kEnd)}, 42, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.lines, 1);
        for (int i = 0; i < c.updates; ++i) talk.Update({});
        EXPECT_EQ(talk.state, c.state);
        EXPECT_EQ(talk.lines.cursor, c.cursor);
        EXPECT_EQ(talk.active, c.active);
    }
}

TEST_F(TalkTest, ASpeakerLineSetsItsWindow) {
    Start({Rec(kEnd), Rec(kSay, 10, "ab", "cde"), Rec(kSay, 63, "\x82\xa0"), Rec(kSay, -15, "z")}, 2);
    talk.Update({});
    EXPECT_EQ(talk.current.side, 1);
    EXPECT_EQ(talk.current.portrait, 1);
    EXPECT_EQ(talk.current.expression, 0);
    EXPECT_EQ(talk.current.font, FontHandles.font16);
    EXPECT_STREQ(talk.current.lines[1], "cde");
    EXPECT_EQ(talk.current.widths[0], 16);   // 8 a half-width letter in the 16-pixel font
    EXPECT_EQ(talk.current.widths[1], 24);
    EXPECT_EQ(talk.current.visible, 1);
    UpdatesOn(1);
    // The shown line moved to the previous window; portrait 6 speaks from the right.
    EXPECT_STREQ(talk.previous.lines[0], "ab");
    EXPECT_EQ(talk.current.side, 0);
    EXPECT_EQ(talk.current.portrait, 6);
    EXPECT_EQ(talk.current.expression, 3);
    EXPECT_EQ(talk.current.widths[0], 16);
    EXPECT_EQ(talk.current.lines[1][0], 0);
    UpdatesOn(2);
    // A damaged parameter names no portrait and draws none.
    EXPECT_EQ(talk.current.side, 0);
    EXPECT_GT(talk.current.portrait, 12);
}

TEST_F(TalkTest, ADamagedLineIsCutAtACharacterBoundary) {
    // Text fields with no end inside them: the first all letters, the second
    // with a double-byte character that would straddle the 63-byte limit.
    std::vector<uint8_t> bytes = content::StoryEntryBytes({Rec(kEnd), Rec(kSay, 10, "x")});
    uint8_t* text = &bytes[8 + TalkLine::kBytes + 2];
    std::memset(text, 'A', 128);
    text[64 + 62] = 0x82;
    ASSERT_TRUE(talk.Load(bytes.data(), bytes.size()));
    talk.state = 2;
    talk.Update({});
    EXPECT_EQ(std::strlen(talk.current.lines[0]), 63u);
    EXPECT_EQ(std::strlen(talk.current.lines[1]), 62u);
    EXPECT_EQ(talk.current.widths[1], 62 * 8);
}

TEST_F(TalkTest, EachKindShowsALineForItsOwnTime) {
    InputFrame shot;
    shot.pressed = InputBit::Shot;
    shot.buttons = InputBit::Shot;
    InputFrame hurry;
    hurry.buttons = InputBit::Switch;
    struct Case {
        int32_t state;
        InputFrame input;
        int shownFor;   // updates the line is shown, counting the one that reads it
    };
    const Case cases[] = {
        {1, {}, 301}, {2, {}, 301}, {8, {}, 301}, {4, {}, 170}, {16, {}, 127},
        // The player follows a talk of kind 1 only: shot ends the line, also while
        // it slides in; the switch hurries it along.
        {1, shot, 1}, {1, hurry, 6}, {2, shot, 301}, {8, hurry, 301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " buttons " << int(c.input.buttons));
        Start({Rec(kEnd), Rec(kSay, 10, "x"), Rec(kSay, 20, "y"), Rec(kEnd)}, c.state);
        talk.Update(c.input);
        ASSERT_EQ(talk.lines.cursor, 1);
        EXPECT_EQ(UpdatesOn(1, c.input), c.shownFor);
    }
    // A shot pressed late in a line ends it in the next frame.
    Start({Rec(kEnd), Rec(kSay, 10, "x"), Rec(kSay, 20, "y")}, 1);
    for (int i = 0; i < 100; ++i) talk.Update({});
    talk.Update(shot);
    EXPECT_EQ(talk.lines.cursor, 1);
    talk.Update({});
    EXPECT_EQ(talk.lines.cursor, 2);
}

class TalkStageTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        g_gameState = GameState();
        stage = std::make_unique<Scene_Stage>();
        ASSERT_TRUE(stage->CreateTaskLists());
    }
    void TearDown() override {
        stage.reset();
        TalkTest::TearDown();
    }
    std::unique_ptr<Scene_Stage> stage;
};

TEST_F(TalkStageTest, AHoldingTalkStopsTheTimeLineUntilItEnds) {
    // Talk events of each kind at stage frame 1: the holding kinds keep the stage
    // frame there until their two lines are over, the others let it run on.
    struct Case {
        uint16_t controlId;
        int32_t state;
        bool shoot;        // press shot every other frame
        int heldUpdates;   // updates the stage frame stands at 1
    };
    const Case cases[] = {
        {0, 1, false, 602}, {1, 2, false, 602}, {3, 8, false, 0}, {2, 4, false, 0},
        {0, 1, true, 4},     // two lines skipped with two presses
        {1, 2, true, 602},   // the player cannot skip a talk of kind 2
    };
    const std::vector<uint8_t> bytes =
        content::StoryEntryBytes({Rec(kEnd), Rec(kSay, 10, "a"), Rec(kSay, 50, "b"), Rec(kEnd)});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.controlId << (c.shoot ? " shooting" : ""));
        stage->talk = Talk();
        ASSERT_TRUE(stage->talk.Load(bytes.data(), bytes.size()));
        std::vector<StageEvent> events(1);
        events[0].kind = StageEventKind::Control;
        events[0].frame = 1;
        events[0].id = c.controlId;
        stage->script.items = events;
        stage->script.Rewind();
        stage->stageFrame = 0;
        stage->input = InputFrame();
        stage->UpdatePlay();   // frame 0
        stage->UpdatePlay();   // frame 1: the talk starts and reads its first line
        EXPECT_EQ(stage->talk.state, c.state);
        int held = 0;
        for (int i = 0; stage->stageFrame == 1 && i < 1000; ++i) {
            stage->input.pressed = (c.shoot && i % 2 == 0) ? InputBit::Shot : 0;
            stage->UpdatePlay();
            ++held;
        }
        EXPECT_EQ(held, c.heldUpdates);
        if (c.state & 3) {
            EXPECT_EQ(stage->talk.state, 0);
        }
        stage->talk.state = 0;
    }
}

// ---- drawing -------------------------------------------------------------------------------

std::vector<DrawCall> Drawn(const HeadlessKit& hk, const std::string& op) {
    std::vector<DrawCall> out;
    for (const DrawCall& c : hk.calls)
        if (c.op == op) out.push_back(c);
    return out;
}

TEST_F(TalkTest, AShownLineDrawsItsWindowPlatePortraitAndText) {
    Start({Rec(kEnd), Rec(kSay, 10, "ab", "cdef"), Rec(kSay, 73, "xyz"), Rec(kSay, 57, "p"), Rec(kSay, 69, "n")}, 2);
    struct Case {
        bool left;
        int plate;       // -1 none
        int portrait;    // -1 none
        const char* first;
    };
    const Case cases[] = {
        {true, 0, 1, "ab"},       // Bravika: plate 0 and her portrait, from the left
        {false, 6, 7, "xyz"},     // Orbelk: the shared plate 6, from the right
        {false, 4, -1, "p"},      // expression 7: plate without portrait
        {false, -1, -1, "n"},     // expression 9: neither
    };
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        if (i == 0) talk.Update({});
        else UpdatesOn(i);
        for (int f = 0; f < 40; ++f) talk.Update({});
        ASSERT_EQ(talk.lines.cursor, i + 1);
        hk->ClearCalls();
        talk.Draw();
        const auto windows = Drawn(*hk, c.left ? "DrawImage" : "DrawImageMirrored");
        ASSERT_GE(windows.size(), 2u);
        // The window twice at y 440: subtracted, then blended over.
        EXPECT_EQ(windows[0].x, c.left ? 10 : 30);
        EXPECT_EQ(windows[0].y, 440);
        EXPECT_EQ(windows[0].blend, kBlendSub);
        EXPECT_EQ(windows[0].strength, 191);
        EXPECT_EQ(windows[1].blend, kBlendAlpha);
        EXPECT_EQ(windows[1].strength, 224);
        const auto plain = Drawn(*hk, "DrawImage");
        const size_t plateAt = c.left ? 2 : 0;   // after the left window's two draws
        if (c.plate >= 0) {
            ASSERT_EQ(plain.size(), plateAt + 1);
            const DrawCall& p = plain[plateAt];
            EXPECT_EQ(p.img, ImageTable.At(Cell::NamePlates, c.plate));
            EXPECT_EQ(p.x, c.left ? 10 : 310);
            EXPECT_EQ(p.y, 370);
            EXPECT_EQ(p.strength, 255);
        } else {
            EXPECT_EQ(plain.size(), plateAt);
        }
        const auto portraits = Drawn(*hk, "DrawImageStretched");
        if (c.portrait > 0) {
            ASSERT_EQ(portraits.size(), 1u);
            EXPECT_EQ(portraits[0].img, ImageTable.At(Cell::Portraits, c.portrait - 1));
            EXPECT_EQ(portraits[0].x, c.left ? 140 : 240);
            EXPECT_EQ(portraits[0].y, 448);
            EXPECT_EQ(portraits[0].x2, c.left ? 200 : 300);
            EXPECT_EQ(portraits[0].y2, 538);
        } else {
            EXPECT_TRUE(portraits.empty());
        }
        const auto texts = Drawn(*hk, "DrawText");
        const size_t lines = talk.current.lines[1][0] ? 2 : 1;
        ASSERT_EQ(texts.size(), 2 * lines);   // dark, then white, at the same place
        const int width = static_cast<int>(std::strlen(c.first)) * 8;
        EXPECT_EQ(texts[0].text, c.first);
        EXPECT_EQ(texts[0].x, c.left ? 140 : 300 - width);
        EXPECT_EQ(texts[0].y, 476);
        EXPECT_EQ(texts[0].colour, MakeDisplayColor(16, 16, 16));
        EXPECT_EQ(texts[1].x, texts[0].x);
        EXPECT_EQ(texts[1].colour, MakeDisplayColor(255, 255, 255));
        if (lines == 2) {
            EXPECT_EQ(texts[2].y, 497);
        }
        EXPECT_EQ(hk->blendMode(), kBlendNone);
    }
}

TEST_F(TalkTest, ANewLineRisesInAsTheOldOneRisesAway) {
    Start({Rec(kEnd), Rec(kSay, 10, "a"), Rec(kSay, 50, "b")}, 2);
    talk.Update({});
    UpdatesOn(1);
    ASSERT_EQ(talk.frames, 1);
    struct Case {
        int frames;
        int newY, newStrength;    // window strength of the blended pass
        int oldY, oldStrength;
    };
    const Case cases[] = {
        {1, 508, 0, 428, 212},
        {10, 490, 0, 410, 112},
        {20, 470, 0, -1, 0},
        {30, 450, 112, -1, 0},
        {39, 432, 212, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        talk.frames = static_cast<uint16_t>(c.frames);
        hk->ClearCalls();
        talk.Draw();
        const auto fresh = Drawn(*hk, "DrawImageMirrored");   // Vessane speaks from the right
        ASSERT_EQ(fresh.size(), 2u);
        EXPECT_EQ(fresh[1].y, c.newY + 10);
        EXPECT_EQ(fresh[1].strength, c.newStrength);
        // Vessane's plate, then Bravika's window twice and her plate.
        const auto old = Drawn(*hk, "DrawImage");
        ASSERT_EQ(old.size(), 4u);
        if (c.oldY >= 0) {
            EXPECT_EQ(old[2].y, c.oldY + 10);
        }
        EXPECT_EQ(old[2].strength, c.oldStrength);
    }
}

}  // namespace
