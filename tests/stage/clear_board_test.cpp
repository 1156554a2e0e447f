// The stage-clear board: its count at the edges (stage, fast-forward, presses, freeze,
// replays) and its report as drawn.
#include "play/clear_board.h"

#include <gtest/gtest.h>

#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/input.h"
#include "harness.h"
#include "play/stage_scene.h"

namespace {

// Each test starts from a default config, game state, pad input and freshly loaded image table,
// plus a stage scene whose task lists were created, so the board reads no values left over by an
// earlier test.
class ClearBoardTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        g_config = Config();
        g_gameState = GameState();
        g_padInput = PadInput();
        ResetImageTable();
        LoadImages();
        stage = std::make_unique<Scene_Stage>();
        ASSERT_TRUE(stage->CreateTaskLists());
    }
    // The stage is released before the globals are reset, so nothing in its teardown sees the
    // default state.
    void TearDown() override {
        stage.reset();
        g_gameState = GameState();
        g_padInput = PadInput();
        KitTest::TearDown();
    }
    // Updates until the board reports something other than GoOn; that result, and the
    // number of updates in `n`.
    BoardReport RunUntilReport(StageClearBoard& board, int& n) {
        BoardReport r = BoardReport::GoOn;
        // `n` starts at 1, so it counts the update that returned the report. The 1000 cap ends a
        // board that never reports with `r` still GoOn and `n` at 1000, which the caller's checks
        // then fail.
        for (n = 1; n < 1000 && (r = board.Update()) == BoardReport::GoOn; ++n) {
        }
        return r;
    }
    std::unique_ptr<Scene_Stage> stage;
};

TEST_F(ClearBoardTest, CountsItsBonusOnceAndClosesOnlyWhenTheCountIsOver) {
    struct Case {
        uint16_t stage;
        bool fastForward;
        int countUpdates;
        int32_t bonus;
        int closeUpdates;   // updates after the press until it reports closed
    };
    // The slow count takes 391 updates and closing 40; with fast-forward held these drop to 66 and
    // 7, while the bonus stays 2000000.
    const Case cases[] = {
        {2, false, 391, 2000000, 40},
        {2, true, 66, 2000000, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << (c.fastForward ? " fast" : ""));
        g_gameState = GameState();
        g_gameState.stage = c.stage;
        // 99500000 plus the 2000000 bonus is 101500000, which the check below expects as 1 in the
        // high part and 1500000 in the low part.
        g_gameState.scoreLow = 99500000;   // the bonus carries into the high part
        StageClearBoard board(*stage, c.stage);
        // Fast-forward is the Switch bit held on the stage's own input, not on the pad.
        stage->input.buttons = c.fastForward ? InputBit::Switch : 0;
        // A press during the count is ignored.
        g_padInput.pressed = static_cast<uint32_t>(g_config.buttons[0]);
        int n = 0;
        EXPECT_EQ(RunUntilReport(board, n), BoardReport::Counted);
        EXPECT_EQ(n, c.countUpdates);
        // closeFrames is still 0 after the count, showing the press during the count did not start
        // the close.
        EXPECT_EQ(board.closeFrames, 0);
        // The high part counts units of 100000000, so both parts together must equal the old score
        // plus the bonus.
        EXPECT_EQ(int64_t{g_gameState.scoreHigh} * 100000000 + g_gameState.scoreLow, 99500000 + int64_t{c.bonus});
        EXPECT_EQ(g_gameState.stageScoreLow, c.bonus);
        // Then it waits; the press closes it, fast-forward closes it sooner.
        g_padInput.pressed = 0;
        // Thirty updates with no press all stay GoOn: the counted board does not close by itself
        // in that span.
        for (int i = 0; i < 30; ++i) ASSERT_EQ(board.Update(), BoardReport::GoOn);
        g_padInput.pressed = static_cast<uint32_t>(g_config.buttons[0]);
        // The update that sees the press still reports GoOn; the close updates are counted from
        // the next one.
        EXPECT_EQ(board.Update(), BoardReport::GoOn);
        g_padInput.pressed = 0;
        EXPECT_EQ(RunUntilReport(board, n), BoardReport::Closed);
        EXPECT_EQ(n, c.closeUpdates);
        // The stage bonus is unchanged through the close, so closing adds nothing again.
        EXPECT_EQ(g_gameState.stageScoreLow, c.bonus);
    }
}

TEST_F(ClearBoardTest, TheStageRunsTheBoardUnlessFrozenAndAReplayEndsAfterTheCount) {
    g_gameState.mode = GameMode::ReplayPlayback;
    stage->frameCount = 500;
    stage->clearBoard = std::make_unique<StageClearBoard>(*stage, 1);
    stage->freezeFrames = 10;
    // During the ten frozen updates the board never advances and no bonus reaches the score.
    for (int i = 0; i < 10; ++i) stage->UpdatePlay();
    EXPECT_EQ(stage->clearBoard->frame, 0);
    EXPECT_EQ(g_gameState.scoreLow, 0);
    for (int i = 0; i < 390; ++i) stage->UpdatePlay();
    EXPECT_EQ(stage->endFrame, 0);
    // After the freeze this is the 391st board update, the one that ends the count; in replay
    // playback the stage then finishes the replay and sets endFrame to 1.
    stage->UpdatePlay();
    EXPECT_EQ(stage->subState, StageSubState::ReplayFinished);
    EXPECT_EQ(stage->endFrame, 1);
    // Outside a replay the board waits for its press.
    g_gameState.mode = GameMode::Story;
    stage->subState = StageSubState::StageClear;
    stage->endFrame = 0;
    stage->clearBoard = std::make_unique<StageClearBoard>(*stage, 1);
    // Five hundred updates without a press leave endFrame at 0 and the board still held.
    for (int i = 0; i < 500; ++i) stage->UpdatePlay();
    EXPECT_EQ(stage->endFrame, 0);
    ASSERT_TRUE(stage->clearBoard);
    g_padInput.pressed = static_cast<uint32_t>(g_config.buttons[0]);
    stage->UpdatePlay();
    g_padInput.pressed = 0;
    // The board is gone within 41 updates after the press, in line with the 40 close updates
    // measured in the first test.
    for (int i = 0; i < 41; ++i) stage->UpdatePlay();
    EXPECT_FALSE(stage->clearBoard);
}

// ---- drawing -------------------------------------------------------------------------------

struct Drawn {
    // Corners, blend mode and strength of one recorded stretched draw.
    int x1, y1, x2, y2;
    int blend, strength;
};

// Collects, in call order, every stretched draw of one image from the headless kit's log.
std::vector<Drawn> DrawsOf(const HeadlessKit& hk, int32_t img) {
    std::vector<Drawn> out;
    for (const DrawCall& c : hk.calls)
        if (c.op == "DrawImageStretched" && c.img == img) out.push_back({c.x, c.y, c.x2, c.y2, c.blend, c.strength});
    return out;
}

TEST_F(ClearBoardTest, ItsPartsFadeInInTurnAndOutTogether) {
    g_gameState.stage = 1;
    StageClearBoard board(*stage, 1);
    struct Case {
        int frame, closeFrames;
        int plate, title, labels, column0, column1;
    };
    // Parts fade in at different frames: at frame 20 only the plate shows (160), at 130 the labels
    // are at 80, at 200 the first column is at 200. While closing all parts share one strength,
    // 214 after 5 frames and 0 after 41.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {20, 0, 160, 0, 0, 0, 0},
        {100, 0, 255, 255, 0, 0, 0},
        {130, 0, 255, 255, 80, 0, 0},
        {200, 0, 255, 255, 255, 200, 0},
        {400, 0, 255, 255, 255, 255, 255},
        {400, 5, 214, 214, 214, 214, 214},
        {400, 41, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " closing " << c.closeFrames);
        // frame and closeFrames are set directly to put the board at each point without running
        // updates.
        board.frame = c.frame;
        board.closeFrames = c.closeFrames;
        hk->ClearCalls();
        board.Draw();
        const auto plate = DrawsOf(*hk, ImageTable.At(Cell::BoardPlate));
        ASSERT_EQ(plate.size(), 1u);
        EXPECT_EQ(plate[0].blend, kBlendAlpha);
        EXPECT_EQ(plate[0].strength, c.plate);
        const auto title = DrawsOf(*hk, ImageTable.At(Cell::ReportTitle));
        ASSERT_EQ(title.size(), 1u);
        EXPECT_EQ(title[0].blend, kBlendSub);
        EXPECT_EQ(title[0].strength, c.title);
        EXPECT_EQ(DrawsOf(*hk, ImageTable.At(Cell::ReportPlace1))[0].strength, c.labels);
        EXPECT_EQ(DrawsOf(*hk, ImageTable.At(Cell::ReportDeaths))[0].strength, c.column0);
        EXPECT_EQ(DrawsOf(*hk, ImageTable.At(Cell::ReportBombs))[0].strength, c.column1);
        // Drawing ends with the blend mode back at kBlendNone, so later draws are not blended by
        // the board.
        EXPECT_EQ(hk->blendMode(), kBlendNone);
    }
}

TEST_F(ClearBoardTest, TheReportShowsItsStageAndSixCounters) {
    GameState& gs = g_gameState;
    gs.deaths = 12345;
    gs.bombsUsed = 7;
    gs.itemsCollected = 0;
    gs.absorbStage = 105;
    gs.grazeStage = 9999;
    gs.power = 40;
    for (uint16_t s : {1, 2}) {
        SCOPED_TRACE(s);
        gs.stage = s;
        StageClearBoard board(*stage, s);
        board.frame = 400;
        hk->ClearCalls();
        board.Draw();
        const auto ornament = DrawsOf(*hk, ImageTable.At(Cell::ReportOrnament));
        ASSERT_EQ(ornament.size(), 1u);
        // Stage 1 draws the ornament at y 185 with ReportPlace1 and ReportCrossed; stage 2 draws
        // it lower at 245 and uses ReportForestCrossed instead.
        if (s == 1) {
            EXPECT_EQ(ornament[0].y1, 185);
            ASSERT_EQ(DrawsOf(*hk, ImageTable.At(Cell::ReportPlace1)).size(), 1u);
            const auto crossed = DrawsOf(*hk, ImageTable.At(Cell::ReportCrossed));
            ASSERT_EQ(crossed.size(), 1u);
            EXPECT_EQ(crossed[0].y1, 350);
            EXPECT_EQ(crossed[0].y2, 410);
            EXPECT_TRUE(DrawsOf(*hk, ImageTable.At(Cell::ReportForestCrossed)).empty());
        } else {
            EXPECT_EQ(ornament[0].y1, 245);
            EXPECT_TRUE(DrawsOf(*hk, ImageTable.At(Cell::ReportPlace1)).empty());
            const auto forest = DrawsOf(*hk, ImageTable.At(Cell::ReportForestCrossed));
            ASSERT_EQ(forest.size(), 1u);
            EXPECT_EQ(forest[0].y1, 290);
        }
    }
    // Labels from y 155 at half their height; digits from y 310, top down.
    const struct {
        Cell label;
        int x, h;
        std::vector<int> digits;
    } columns[6] = {
        {Cell::ReportDeaths, 247, 120, {9, 9, 9, 9}}, {Cell::ReportBombs, 209, 150, {7}},
        {Cell::ReportItems, 171, 60, {0}},            {Cell::ReportAbsorbed, 133, 60, {1, 0, 5}},
        {Cell::ReportGrazes, 95, 60, {9, 9, 9, 9}},   {Cell::ReportPower, 57, 90, {4, 0}},
    };
    for (const auto& col : columns) {
        SCOPED_TRACE(col.x);
        const auto label = DrawsOf(*hk, ImageTable.At(col.label));
        ASSERT_EQ(label.size(), 1u);
        EXPECT_EQ(label[0].x1, col.x);
        EXPECT_EQ(label[0].x2, col.x + 30);
        EXPECT_EQ(label[0].y1, 155);
        EXPECT_EQ(label[0].y2, 155 + col.h);
        std::vector<int> shown;
        for (const DrawCall& c : hk->calls) {
            // Only draws in the column's x at or below y 310 count as its digits; the label above
            // lies outside that range.
            if (c.op != "DrawImageStretched" || c.x != col.x || c.y < 310) continue;
            for (int d = 0; d < 10; ++d)
                if (c.img == ImageTable.At(Cell::Digits60, d)) shown.push_back(d);
            // The k-th digit's top is 310 + 25 * (k - 1); the third digit of 105, for example,
            // starts at y 360.
            EXPECT_EQ(c.y, 310 + 25 * static_cast<int>(shown.size() - 1));
            EXPECT_EQ(c.y2, c.y + 25);
        }
        EXPECT_EQ(shown, col.digits);
    }
}

}  // namespace
