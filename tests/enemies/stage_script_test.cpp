#include "enemies/stage_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "framework/file_util.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "harness.h"
#include "play/stage_scene.h"

namespace {

struct Ev {
    int32_t kind, frame;
    uint16_t id;
    int32_t arg1 = 0, arg2 = 0, arg3 = 0, difficulty = 0;
    uint8_t flag = 0;
};

constexpr int32_t kAutoCount = INT32_MIN;

std::vector<uint8_t> Entry(const std::vector<Ev>& events, int32_t recordSize = 32, int32_t count = kAutoCount) {
    ByteWriter w;
    w.I32(recordSize);
    w.I32(count == kAutoCount ? static_cast<int32_t>(events.size()) : count);
    for (const Ev& e : events) {
        w.I32(e.kind);
        w.I32(e.frame);
        w.U16(e.id);
        w.U16(0);
        w.I32(e.arg1);
        w.I32(e.arg2);
        w.I32(e.arg3);
        w.I32(e.difficulty);
        w.U8(e.flag);
        w.U8(0);
        w.U16(0);
    }
    return w.bytes;
}

class StageScriptTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        g_gameState = GameState();
        stage = std::make_unique<Scene_Stage>();
        ASSERT_TRUE(stage->CreateTaskLists());
    }
    void TearDown() override {
        stage.reset();
        KitTest::TearDown();
    }
    void Load(const std::vector<Ev>& events) {
        auto bytes = Entry(events);
        ASSERT_TRUE(stage->script.Load(bytes.data(), bytes.size()));
    }
    // Runs Dispatch for frames 0..last (inclusive) and records the banners' values
    // made in each frame.
    std::vector<std::pair<int, int>> Fired(int difficulty, int last) {
        std::vector<std::pair<int, int>> fired;
        for (int f = 0; f <= last; ++f) {
            stage->globalInfoList.Clear();
            stage->script.Dispatch(difficulty, f);
            stage->globalInfoList.ForEach([&](const GlobalInfo& g) { fired.emplace_back(f, g.value); });
        }
        return fired;
    }
    std::unique_ptr<Scene_Stage> stage;
};

TEST_F(StageScriptTest, LoadReadsRecordsAndRejectsBadEntries) {
    Load({{6, 5, 10, 7, 8, 9, -3, 1}});
    ASSERT_EQ(stage->script.items.size(), 1u);
    const StageEvent& e = stage->script.items[0];
    EXPECT_EQ(e.kind, 6);
    EXPECT_EQ(e.frame, 5);
    EXPECT_EQ(e.id, 10);
    EXPECT_EQ(e.arg1, 7);
    EXPECT_EQ(e.arg2, 8);
    EXPECT_EQ(e.arg3, 9);
    EXPECT_EQ(e.difficulty, -3);
    EXPECT_EQ(e.flag, 1);
    EXPECT_EQ(stage->script.cursor, 0);

    Load({});
    EXPECT_EQ(stage->script.cursor, -1);   // empty list: finished from the start

    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto shortOne = Entry({{6, 1, 10}});
    shortOne.pop_back();
    const Bad bad[] = {{"record size", Entry({{6, 1, 10}}, 28)},
                       {"negative count", Entry({}, 32, -2)},
                       {"count past the entry", Entry({{6, 1, 10}}, 32, 2)},
                       {"cut record", shortOne},
                       {"no header", {32, 0, 0}}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_FALSE(stage->script.Load(b.bytes.data(), b.bytes.size()));
        EXPECT_EQ(stage->script.cursor, -1);
        stage->script.Dispatch(0, 1);   // nothing to do, nothing breaks
    }
}

TEST_F(StageScriptTest, DispatchFiresDueEventsInOrderAndPassesOverLateOnes) {
    // Two events of frame 2 fire in file order; frame 4 waits for its frame even
    // though a later record carries frame 3 (never reached: the walk stops at 4).
    Load({{6, 2, 10, 1}, {6, 2, 10, 2}, {6, 4, 10, 3}, {6, 3, 10, 4}, {6, 6, 10, 5}});
    EXPECT_EQ(Fired(0, 4), (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {4, 3}}));
    // Frame 5 was never dispatched: 6 is next; the frame-3 record was passed over.
    stage->globalInfoList.Clear();
    stage->script.Dispatch(0, 7);   // 6 went by while nothing called Dispatch
    EXPECT_EQ(stage->globalInfoList.Count(), 0);
    EXPECT_EQ(stage->script.cursor, -1);
}

TEST_F(StageScriptTest, DifficultyConditionsAreConsumedWhenTheyFail) {
    struct Case {
        int32_t condition;
        std::vector<int> fires;   // difficulties on which it fires
    };
    const Case cases[] = {{0, {0, 1, 2, 3, 4, 5}}, {3, {3, 4, 5}}, {5, {5}}, {-1, {0}}, {-2, {0, 1}}};
    for (const Case& c : cases) {
        for (int d = 0; d <= 5; ++d) {
            SCOPED_TRACE(testing::Message() << "condition " << c.condition << " difficulty " << d);
            Load({{6, 1, 10, 9, 0, 0, c.condition}});
            auto fired = Fired(d, 3);
            const bool expected = std::find(c.fires.begin(), c.fires.end(), d) != c.fires.end();
            EXPECT_EQ(fired.size(), expected ? 1u : 0u);
            EXPECT_EQ(stage->script.cursor, -1);   // consumed either way
        }
    }
}

TEST_F(StageScriptTest, EventKindsReachTheStage) {
    Load({{2, 0, 1}, {2, 0, 10}, {7, 0, 0}, {12, 0, 0}, {4, 1, 1}, {9, 2, 3}, {8, 2, 0}});
    stage->cameraHold = 1;
    stage->script.Dispatch(0, 0);
    EXPECT_EQ(stage->talk.state, 2);
    EXPECT_EQ(stage->cameraHold, 0);
    EXPECT_EQ(stage->script.cursor, 4);   // kinds 7 and 12 consumed, doing nothing
    stage->frameCount = 100;
    stage->script.Dispatch(0, 1);
    EXPECT_EQ(stage->endFrame, 145);
    stage->script.Dispatch(0, 2);
    EXPECT_EQ(stage->freezeFrames, 300);
    ASSERT_EQ(stage->globalInfoList.Count(), 1);
    EXPECT_EQ(stage->globalInfoList.First()->kind, 20);
    EXPECT_EQ(stage->globalInfoList.First()->value, 3);
    EXPECT_EQ(stage->background.extraObjects, 1);

    StageEvent nothing;
    nothing.kind = 7;
    EXPECT_FALSE(nothing.Execute());
    nothing.kind = 10;
    EXPECT_FALSE(nothing.Execute());
    nothing.kind = 1;   // a boss number that names no boss still counts as done
    nothing.id = 99;
    EXPECT_TRUE(nothing.Execute());
}

TEST_F(StageScriptTest, BossBombAndInformationEvents) {
    // An enemy event with the number of the stage-1 boss makes that boss.
    Load({{0, 0, 2, 0}});
    stage->script.Dispatch(0, 0);
    ASSERT_EQ(stage->bossList.Count(), 1);
    EXPECT_EQ(stage->bossList.First()->kind, 2);

    // Bomb effects: id, then the bomb made (kind, x, y, duration); id 1 makes none.
    struct Bomb {
        int32_t id, kind;
        float x, y;
        int32_t duration;
    };
    for (const Bomb& b : {Bomb{0, 0, 210, 270, 20}, Bomb{2, 2, 210, 270, 20}, Bomb{3, 3, 0, 0, 2},
                          Bomb{1, -1, 0, 0, 0}}) {
        SCOPED_TRACE(b.id);
        stage->myBombList.Clear();
        Load({{3, 0, static_cast<uint16_t>(b.id)}});
        stage->script.Dispatch(0, 0);
        const MyBomb* made = stage->myBombList.First();
        if (b.kind < 0) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(KindNumber(made->kind), b.kind);
        EXPECT_EQ(made->x, b.x);
        EXPECT_EQ(made->y, b.y);
        EXPECT_EQ(made->duration, b.duration);
    }

    // Field messages take the event's value, except ids 100-103, which take 0.
    for (auto [id, value] : {std::pair{99, 7}, {100, 0}, {101, 0}, {103, 0}, {104, 7}}) {
        stage->informationList.Clear();
        Load({{5, 0, static_cast<uint16_t>(id), 7}});
        stage->script.Dispatch(0, 0);
        ASSERT_EQ(stage->informationList.Count(), 1) << id;
        EXPECT_EQ(stage->informationList.First()->kind, id);
        EXPECT_EQ(stage->informationList.First()->value, value) << id;
    }
}

// What opens a boss fight, looked for ahead of the stage frame: a boss (by a
// boss event or an enemy event with a boss number) or a boss fight's own
// messages, due within the lead on the difficulty played and not passed over.
TEST_F(StageScriptTest, ABossFightIsSeenAheadOnlyWithinTheLead) {
    struct Case {
        const char* what;
        Ev event;
        int frame;
        bool seen;
    };
    const Case cases[] = {
        {"a boss event", {1, 400, 2}, 100, true},
        {"one frame too far", {1, 401, 2}, 100, false},
        {"due now", {1, 400, 2}, 400, true},
        {"an enemy event with a boss number", {0, 400, 3}, 100, true},
        {"an ordinary enemy", {0, 400, 20}, 100, false},
        {"a boss's title picture", {5, 400, 5}, 100, true},
        {"the stage's title call", {5, 400, 100}, 100, false},
        {"a spell result", {6, 400, 5}, 100, true},
        {"the homing cut-in", {6, 400, 11}, 100, true},
        {"the absorb tally", {6, 400, 10}, 100, false},
        {"not on this difficulty", {1, 400, 2, 0, 0, 0, 3}, 100, false},
    };
    for (const Case& c : cases) {
        Load({{2, 50, 10}, c.event});
        EXPECT_EQ(stage->script.BossFightWithin(1, c.frame, 300), c.seen) << c.what;
    }
    // Passed over (its frame went by) or after the walk ended: nothing ahead.
    Load({{1, 50, 2}, {2, 500, 10}});
    stage->script.Dispatch(1, 60);
    EXPECT_FALSE(stage->script.BossFightWithin(1, 60, 300));
    stage->script.Dispatch(1, 600);
    EXPECT_FALSE(stage->script.BossFightWithin(1, 600, 300));
}

// A stage lets a boss fight's pictures go at its start and has them back a
// lead ahead of the boss's event (or at once once a boss is on the field), so
// a demo that ends before its boss never brings them back.
TEST_F(StageScriptTest, ABossFightsPicturesComeBackAheadOfTheBoss) {
    hk->InitSystem();
    ResetImageTable();
    ASSERT_TRUE(LoadImages());
    const int32_t result = ImageTable.Of(Pic::SpellResult), cutIn = ImageTable.Of(Pic::ForceOut);
    struct Case {
        const char* what;
        std::vector<Ev> events;
        bool bossOnField;
        int back;   // the stage frame they are back by; -1: never within 600 frames
    };
    const Case cases[] = {
        {"a boss at 400", {{2, 10, 10}, {1, 400, 2}}, false, 100},
        {"no boss", {{2, 10, 10}, {0, 300, 20}}, false, -1},
        {"a boss made otherwise", {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage = std::make_unique<Scene_Stage>();
        ASSERT_TRUE(stage->CreateTaskLists());
        g_gameState.mode = GameMode::DemoPlay;
        g_gameState.character = 0;
        KeepPicturesFor(PictureScene::Stage1);
        ASSERT_EQ(hk->releasedImages.count(result), 1u);
        ASSERT_EQ(hk->releasedImages.count(cutIn), 1u);
        if (c.events.empty()) stage->script.Clear();
        else Load(c.events);
        if (c.bossOnField) CreateBossById(1, 0);
        int back = -1;
        for (int i = 0; i < 600 && back < 0; ++i) {
            stage->Update();
            if (hk->releasedImages.count(result) == 0) back = stage->stageFrame;
        }
        EXPECT_EQ(back, c.back);
        if (back < 0) continue;
        EXPECT_EQ(hk->releasedImages.count(cutIn), 0u);
        EXPECT_EQ(hk->preparedParts.count(cutIn), 1u) << "the cut-in of the character played only";
    }
}

TEST_F(StageScriptTest, SpellPracticeMakesABossEventAtFrame60) {
    ASSERT_TRUE(stage->script.MakeSpellPractice(5));
    EXPECT_EQ(g_gameState.practiceSection, 4);
    ASSERT_EQ(stage->script.items.size(), 10u);
    const StageEvent& e = stage->script.items[0];
    EXPECT_EQ(e.kind, StageEventKind::Boss);
    EXPECT_EQ(e.frame, 60);
    EXPECT_EQ(e.id, 4);
    EXPECT_EQ(e.arg1, 1);
    stage->script.Dispatch(0, 60);
    EXPECT_EQ(stage->script.cursor, -1);   // the nine empty events went by with it

    const std::pair<int, int> sections[] = {{0, 1}, {3, 2}, {4, 3}, {8, 4}, {9, 5}, {13, 6}, {14, 7}, {21, 8}};
    for (auto [index, section] : sections) {
        ASSERT_TRUE(stage->script.MakeSpellPractice(index));
        EXPECT_EQ(g_gameState.practiceSection, section) << index;
    }
    EXPECT_FALSE(stage->script.MakeSpellPractice(22));
    EXPECT_FALSE(stage->script.MakeSpellPractice(-1));
    EXPECT_EQ(stage->script.cursor, -1);
}

}  // namespace
