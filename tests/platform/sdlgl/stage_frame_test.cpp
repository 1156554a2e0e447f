// A stage frame through the real renderer: the panel fills the screen, the field
// image lands at (340, 20) clipped to its window inside the frame, and the ship sits
// at its field position + 10 in it.
#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/scene_base.h"
#include "gl_fixture.h"
#include "play/stage_scene.h"

namespace {

using gltest::GlKitTest;

class StageFrameTest : public GlKitTest {
protected:
    void TearDown() override { ResetImageTable(); }
    // A stage in practice past its fade-in with a green panel and a solid red
    // ship; everything else draws nothing.
    void SetUpGreenPanelAndRedShip(Scene_Stage& stage) {
        g_config = Config();
        g_gameState = GameState();
        g_gameState.mode = GameMode::StagePractice;
        g_gameState.lives = 1;
        g_gameState.bombs = 0;
        ResetImageTable();
        ImageTable.pic[static_cast<int>(Pic::StageBack)] = Solid(800, 600, 0xFF20A040u);
        const int shipPicture = Solid(80, 80, 0xFFFF0000u);
        for (int i = 0; i < CellCount(Cell::ShipFrames); ++i)
            ImageTable.cell[CellIndex(Cell::ShipFrames, i)] = shipPicture;
        ASSERT_TRUE(stage.CreateTaskLists());
        ScreenImage = k().CreateRenderTargetImage(800, 600, 0);
        stage.fieldScreen = k().CreateRenderTargetImage(440, 560, 0);
        stage.released = 0;
        stage.frameCount = 500;
    }
};

TEST_F(StageFrameTest, PanelFieldAndShipWhereTheyBelong) {
    Scene_Stage stage;
    ASSERT_NO_FATAL_FAILURE(SetUpGreenPanelAndRedShip(stage));
    stage.Draw();
    stage.released = 1;

    int w = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(k().ReadTargetPixels(ScreenImage, px, &w));
    ASSERT_EQ(w, 800);
    auto at = [&](int x, int y) { return px.at(static_cast<size_t>(y) * w + x); };
    EXPECT_ARGB_NEAR(at(100, 400), 255, 0x20, 0xA0, 0x40, 2);   // panel
    EXPECT_ARGB_NEAR(at(790, 300), 255, 0x20, 0xA0, 0x40, 2);   // panel right of the field
    EXPECT_ARGB_NEAR(at(345, 300), 255, 0x20, 0xA0, 0x40, 2);   // field margin clipped away
    EXPECT_ARGB_NEAR(at(350, 300), 255, 255, 191, 155, 2);      // the frame's outer line
    EXPECT_ARGB_NEAR(at(356, 300), 255, 75, 56, 45, 2);         // its innermost over the empty field
    EXPECT_ARGB_NEAR(at(400, 100), 255, 0, 0, 0, 2);            // empty field
    EXPECT_ARGB_NEAR(at(560, 520), 255, 255, 0, 0, 2);          // the ship at (210, 490)
    EXPECT_ARGB_NEAR(at(560, 478), 255, 0, 0, 0, 2);            // above its 80 px picture
    ResetImageTable();
    ScreenImage = 0;
}

// Under a menu the field blurred and darkened is held after its first frame:
// the frames after look as the first did (the ship's blurred edges show a copy
// put a pixel out).
TEST_F(StageFrameTest, HeldMenuFieldLooksAsComposed) {
    Scene_Stage stage;
    ASSERT_NO_FATAL_FAILURE(SetUpGreenPanelAndRedShip(stage));
    stage.subState = StageSubState::Pause;
    stage.menuPage = 0;
    stage.Draw();
    const std::vector<uint32_t> composed = Pixels(ScreenImage);
    // The frame's lines over the darkened field: the outer one whole, the
    // innermost (alpha 75) over what the blurred copies left of the panel.
    EXPECT_ARGB_NEAR(composed.at(300 * 800 + 350), 255, 255, 191, 155, 2);
    EXPECT_ARGB_NEAR(composed.at(300 * 800 + 356), 255, 76, 63, 49, 2);
    ASSERT_GT(stage.menuBackdrop, 0);
    ASSERT_EQ(stage.menuBackdropStep, stage.playSteps);
    ++stage.frameCount;
    stage.Draw();
    EXPECT_EQ(Pixels(ScreenImage), composed);
    k().DeleteImage(stage.menuBackdrop, 0);
    stage.released = 1;
    ResetImageTable();
    ScreenImage = 0;
}

// The panel's backdrop and logo come from a layer drawn once; with the logo
// still and glowing (a release running) the screen is the one drawn whole.
TEST_F(StageFrameTest, PanelThroughItsLayerLooksAsDrawnWhole) {
    if (!std::filesystem::exists(std::filesystem::path(VELMORA_GAME_DIR) / "img.qzp")) GTEST_SKIP() << "content not built";
    g_config = Config();
    g_gameState = GameState();
    g_gameState.mode = GameMode::StagePractice;
    g_gameState.lives = 7;   // small icons, their last row beside the logo
    g_gameState.bombs = 8;
    g_gameState.grazeTotal = 8888;
    LoadGamePictures();
    Scene_Stage stage;
    ASSERT_TRUE(stage.CreateTaskLists());
    ScreenImage = k().CreateRenderTargetImage(800, 600, 0);
    stage.fieldScreen = k().CreateRenderTargetImage(440, 560, 0);
    stage.released = 0;
    for (int32_t release : {0, 30000}) {
        stage.releaseTimer = release;
        std::vector<uint32_t> screens[2];
        for (int layered = 0; layered < 2; ++layered) {
            stage.panelLayer = layered ? Scene_Stage::CreatePanelLayer() : 0;
            stage.panelLayerDrawn = false;
            for (stage.frameCount = 20; stage.frameCount < 22; ++stage.frameCount) stage.Draw();   // drawn, then kept
            screens[layered] = Pixels(ScreenImage);
            if (stage.panelLayer > 0) k().DeleteImage(stage.panelLayer, 0);
        }
        EXPECT_EQ(screens[0], screens[1]) << "release timer " << release;
    }
    stage.panelLayer = 0;
    stage.released = 1;
    ResetImageTable();
    ScreenImage = 0;
}

}  // namespace
