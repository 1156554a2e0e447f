#include "framework/config.h"
#include "framework/scene_base.h"
#include "harness.h"

namespace {

// A scene whose frames take a scripted time and that leaves after n frames.
class TimedScene : public Scene_Base {
public:
    explicit TimedScene(HeadlessKit& k, std::vector<int> costs, int leaveAfter)
        : k_(k), costs_(std::move(costs)), leaveAfter_(leaveAfter) {}
    int32_t Update() override {
        int i = updates++;
        drawn.push_back(drawThisFrame != 0);
        if (i < static_cast<int>(costs_.size())) k_.AdvanceClock(costs_[i]);
        return updates >= leaveAfter_ ? SceneId::Title : SceneId::Stay;
    }
    void Draw() const override { ++draws; }
    int updates = 0;
    mutable int draws = 0;   // counts draws only; the scene itself stays unchanged
    std::vector<bool> drawn;

private:
    HeadlessKit& k_;
    std::vector<int> costs_;
    int leaveAfter_;
};

class FrameLoopTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        g_config = Config();
        g_config.windowWidth = 800;
        g_config.windowHeight = 600;
        g_config.fullScreen = 0;
        ScreenImage = hk->CreateRenderTargetImage(800, 600, 0);
    }
};

TEST_F(FrameLoopTest, WithoutSkippingEveryFrameIsDrawnAndPacedTo17Ms) {
    TimedScene scene(*hk, {5, 40, 0}, 3);
    scene.Enter(false);
    EXPECT_EQ(Scene_Base::Run(&scene), SceneId::Title);
    EXPECT_EQ(scene.draws, 3);
    EXPECT_EQ(hk->presentCount, 3);
    // 17 + 40 (late, no wait) + 17.
    EXPECT_EQ(hk->GetMillisecondClock(), 74);
    EXPECT_EQ(scene.frameCount, 3);
}

TEST_F(FrameLoopTest, ALateFrameSkipsTheNextDrawOnly) {
    // Frame 1 takes 40 ms: 23 ms late, more than a period, so frame 2 is updated
    // but not drawn; frame 2 starts later by that lateness and is on time, so
    // frame 3 is drawn again.
    TimedScene scene(*hk, {40, 0, 0, 0}, 4);
    scene.Enter(true);
    Scene_Base::Run(&scene);
    EXPECT_EQ(scene.drawn, (std::vector<bool>{true, false, true, true}));
}

TEST_F(FrameLoopTest, AfterFiveSkipsInARowSkippingStaysOff) {
    // Each frame overruns by more than the lateness carried into it.
    std::vector<int> costs;
    for (int i = 0; i < 12; ++i) costs.push_back(40 + 20 * i);
    TimedScene scene(*hk, costs, 12);
    scene.Enter(true);
    Scene_Base::Run(&scene);
    // Frame 1 drawn, frames 2-6 skipped, the sixth skip decision turns skipping
    // off and from then on every frame is drawn.
    std::vector<bool> want = {true, false, false, false, false, false, true, true, true, true, true, true};
    EXPECT_EQ(scene.drawn, want);
    EXPECT_EQ(scene.skipAllowed, 0);
}

TEST_F(FrameLoopTest, FirstFrameIdIsReturnedAfterDrawingAndAClosedWindowQuits) {
    TimedScene scene(*hk, {}, 1);
    scene.Enter(false);
    EXPECT_EQ(Scene_Base::Run(&scene), SceneId::Title);
    EXPECT_EQ(scene.draws, 1);

    TimedScene endless(*hk, {}, 1000);
    endless.Enter(false);
    hk->pumpBudget = 3;
    EXPECT_EQ(Scene_Base::Run(&endless), SceneId::Quit);
    EXPECT_EQ(endless.updates, 3);
}

TEST_F(FrameLoopTest, ScreenImageIsCopiedUnscaledOnlyAt800Wide) {
    for (int width : {800, 512}) {
        g_config.windowWidth = width;
        g_config.windowHeight = width * 3 / 4;
        hk->ClearCalls();
        TimedScene scene(*hk, {}, 1);
        scene.Enter(false);
        Scene_Base::Run(&scene);
        const DrawCall& copy = hk->calls.back();
        EXPECT_EQ(copy.target, kBackBuffer);
        EXPECT_EQ(copy.img, ScreenImage);
        if (width == 800) {
            EXPECT_EQ(copy.op, "DrawImage");
        } else {
            EXPECT_EQ(copy.op, "DrawImageStretched");
            EXPECT_EQ(copy.x2, 512);
            EXPECT_EQ(copy.y2, 384);
            EXPECT_EQ(copy.clip[2], 512);
        }
    }
}

}  // namespace
