// Stage drawing through the headless recorder: the panel before the field, the
// field's layer order, the panel's counters and icons, the ship's looks, and the
// field blurred under a menu (held while the game stands still).
#include "play_fixture.h"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/image_table.h"
#include "framework/scene_base.h"

namespace {

class StageDrawTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ResetImageTable();
        LoadImages();
        ScreenImage = hk->CreateRenderTargetImage(800, 600, 0);
        stage->fieldScreen = hk->CreateRenderTargetImage(440, 560, 0);
        stage->released = 0;
        stage->frameCount = 500;   // past the fade-in
    }
    void TearDown() override {
        stage->released = 1;
        PlayTest::TearDown();
    }
    void Draw() {
        hk->ClearCalls();
        stage->Draw();
    }
    // Index of the first recorded draw of an image, or -1.
    int FirstDrawOf(int32_t img) const {
        for (size_t i = 0; i < hk->calls.size(); ++i)
            if (hk->calls[i].img == img) return static_cast<int>(i);
        return -1;
    }
    int CountOf(int32_t img) const {
        return static_cast<int>(std::count_if(hk->calls.begin(), hk->calls.end(),
                                              [&](const DrawCall& c) { return c.img == img; }));
    }
    std::string DigitsAt(Cell set, int y) const { return DrawnDigits(*hk, set, y); }
};

TEST_F(StageDrawTest, PanelFirstThenTheFieldInItsLayerOrder) {
    stage->myShotList.Spawn(0, 100.0f, 100.0f, 0.0f, -16.0f, 0);
    stage->itemList.Spawn(ItemKind::Point, 150.0f, 150.0f, false, 0.0f, 3);
    Draw();
    ASSERT_FALSE(hk->calls.empty());
    EXPECT_EQ(hk->calls[0].img, ImageTable.Of(Pic::StageBack));
    EXPECT_EQ(hk->calls[0].target, ScreenImage);

    const int shot = FirstDrawOf(ImageTable.At(Cell::ShotBravika, 0));
    const int item = FirstDrawOf(ImageTable.At(Cell::PointItems, 3));
    const int shipImage = FirstDrawOf(ImageTable.At(Cell::ShipFrames, 0));
    const int marker = FirstDrawOf(ImageTable.At(Cell::HitMarker, 0));
    const int field = FirstDrawOf(stage->fieldScreen);
    ASSERT_GE(shot, 0);
    EXPECT_LT(shot, item);
    EXPECT_LT(item, shipImage);
    EXPECT_LT(shipImage, marker);
    EXPECT_LT(marker, field);
    for (int i : {shot, item, shipImage, marker}) EXPECT_EQ(hk->calls[i].target, stage->fieldScreen);
    // Field objects draw at their position + 10; the field lands at (340, 20).
    EXPECT_EQ(hk->calls[shot].x, 110);
    EXPECT_EQ(hk->calls[shipImage].x, 220);
    EXPECT_EQ(hk->calls[shipImage].y, 500);
    EXPECT_EQ(hk->calls[field].x, 340);
    EXPECT_EQ(hk->calls[field].y, 20);
    EXPECT_EQ(hk->calls[field].target, ScreenImage);
}

TEST_F(StageDrawTest, ScoreCountersAndGauge) {
    g_gameState.scoreHigh = 1;
    g_gameState.scoreLow = 23;
    g_gameState.grazeTotal = 12345;
    g_gameState.absorbTotal = 7;
    g_gameState.specialItemsTotal = 0;
    g_gameState.power = 5;
    g_gameState.gauge = 25000;
    g_gameState.extendIndex = 2;
    Draw();
    EXPECT_EQ(DigitsAt(Cell::Digits20, 90), "100000023");   // the whole score
    EXPECT_EQ(DigitsAt(Cell::Digits20, 50), "100000023");   // better than the best
    EXPECT_EQ(DigitsAt(Cell::Digits14, 122), "20000000");   // the next extend
    EXPECT_EQ(DigitsAt(Cell::Digits14, 270), "0");
    EXPECT_EQ(DigitsAt(Cell::Digits14, 294), "7");
    EXPECT_EQ(DigitsAt(Cell::Digits14, 318), "9999");       // capped
    EXPECT_EQ(DigitsAt(Cell::Digits40, 160), "05");
    EXPECT_EQ(DigitsAt(Cell::Digits20, 230), "50");
    // The gauge bar: half of its 300 px, dim while not ready.
    const int bar = FirstDrawOf(ImageTable.At(Cell::GaugeFill));
    ASSERT_GE(bar, 0);
    EXPECT_EQ(hk->calls[bar].w, 150);
    EXPECT_EQ(hk->calls[bar].strength, 96);
    EXPECT_EQ(CountOf(ImageTable.At(Cell::ReleaseFill)), 0);

    // A release shows its timer twice; after the last extend no next one shows.
    g_gameState.gauge = 40000;
    stage->releaseTimer = 30000;
    g_gameState.extendIndex = 7;
    Draw();
    EXPECT_EQ(hk->calls[FirstDrawOf(ImageTable.At(Cell::GaugeFill))].strength, 255);
    EXPECT_EQ(CountOf(ImageTable.At(Cell::ReleaseFill)), 2);
    EXPECT_EQ(hk->calls[FirstDrawOf(ImageTable.At(Cell::ReleaseFill))].w, 150);
    EXPECT_EQ(DigitsAt(Cell::Digits14, 122), "");
}

TEST_F(StageDrawTest, TheGaugePercentageStaysInsideTheGaugeBox) {
    // Gauge, and the digits shown; every glyph within x 260..313 and y 230..260, the
    // digits ending where the sign starts.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"}, {2500, "5"}, {17000, "34"}, {38500, "77"}, {49999, "99"}, {50000, "100"}};
    const int32_t sign = ImageTable.At(Cell::Digits20Percent);
    for (auto [gauge, digits] : cases) {
        SCOPED_TRACE(gauge);
        g_gameState.gauge = gauge;
        Draw();
        EXPECT_EQ(DigitsAt(Cell::Digits20, 230), digits);
        int signX = -1, digitsEnd = -1;
        for (const DrawCall& c : hk->calls) {
            bool digit = false;
            for (int d = 0; d < 10; ++d) digit = digit || c.img == ImageTable.At(Cell::Digits20, d);
            if (!(digit && c.y == 230) && c.img != sign) continue;
            EXPECT_GE(c.x, 260);
            EXPECT_LE(c.x2, 313);
            EXPECT_EQ(c.y, 230);
            EXPECT_LE(c.y2, 260);
            if (c.img == sign) signX = c.x;
            else digitsEnd = std::max(digitsEnd, c.x2);
        }
        EXPECT_EQ(digitsEnd, signX);
    }
}

TEST_F(StageDrawTest, LifeAndBombIcons) {
    struct Case {
        uint16_t lives, bombs;
        int lifeIcons, smallLifeIcons, bombIcons, smallBombIcons;
    };
    const Case cases[] = {{3, 3, 2, 0, 3, 0},  {5, 5, 4, 0, 5, 0},  {6, 6, 0, 5, 0, 6},
                          {12, 10, 0, 10, 0, 10}, {1, 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        g_gameState.lives = c.lives;
        g_gameState.bombs = c.bombs;
        Draw();
        EXPECT_EQ(CountOf(ImageTable.At(Cell::LifeIcon)), c.lifeIcons) << c.lives;
        EXPECT_EQ(CountOf(ImageTable.At(Cell::LifeIconSmall)), c.smallLifeIcons) << c.lives;
        EXPECT_EQ(CountOf(ImageTable.At(Cell::BombIcon)), c.bombIcons) << c.bombs;
        EXPECT_EQ(CountOf(ImageTable.At(Cell::BombIconSmall)), c.smallBombIcons) << c.bombs;
    }
}

TEST_F(StageDrawTest, TheShipsLooksFollowItsState) {
    // Polarity B: blue rings and marker.
    ship->polarity = 1;
    Draw();
    EXPECT_EQ(CountOf(ImageTable.At(Cell::PolarityRings, 2)), 1);
    EXPECT_EQ(CountOf(ImageTable.At(Cell::PolarityRings, 0)), 0);
    EXPECT_EQ(CountOf(ImageTable.At(Cell::HitMarker, 1)), 1);
    // Moving left shows the left-leaning frames.
    ship->vx = -3;
    ship->age = 8;
    Draw();
    EXPECT_EQ(CountOf(ImageTable.At(Cell::ShipFrames, 3 + 1)), 1);
    // During a release the marker is stretched to 29 x 29.
    stage->releaseTimer = 100;
    ship->state = ShipState::Normal;
    Draw();
    const DrawCall& m = hk->calls[FirstDrawOf(ImageTable.At(Cell::HitMarker, 1))];
    EXPECT_EQ(m.op, "DrawImageStretched");
    EXPECT_EQ(m.x2 - m.x, 29);
    // Respawning, the ship blinks every two frames; dying, it shows nothing.
    ship->state = ShipState::Respawning;
    int shown = 0;
    for (int age = 0; age < 8; ++age) {
        ship->age = age;
        Draw();
        shown += CountOf(ImageTable.At(Cell::ShipFrames, 3 + (age - 1 > 0 ? (age - 1) / 7 : 0)));
    }
    EXPECT_EQ(shown, 4);
    ship->state = ShipState::Dying;
    Draw();
    EXPECT_EQ(CountOf(ImageTable.At(Cell::HitMarker, 1)), 0);
    // Character 0 bombing leaves four red ghosts.
    ship->state = ShipState::Bombing;
    ship->vx = 0;
    ship->age = 1;
    Draw();
    EXPECT_EQ(CountOf(ImageTable.At(Cell::ShipFrames, 0)), 5);
}

TEST_F(StageDrawTest, UnderAMenuTheFieldIsBlurredAndDarkened) {
    stage->subState = StageSubState::Pause;
    stage->menuPage = 0;
    Draw();
    EXPECT_EQ(CountOf(stage->fieldScreen), 3);
    for (const DrawCall& c : hk->calls) {
        if (c.img != stage->fieldScreen) continue;
        EXPECT_EQ(c.strength, 127);
    }
    // At the clear board it is drawn plainly.
    stage->subState = StageSubState::StageClear;
    Draw();
    EXPECT_EQ(CountOf(stage->fieldScreen), 1);
}

// Under a menu the blurred field is composed once and copied in again while the
// game stands still; a play step, the field's fade-in or an end fading it out
// has it composed again.
TEST_F(StageDrawTest, UnderAMenuTheBlurredFieldIsHeldWhileTheGameStandsStill) {
    struct Case {
        const char* what;
        int32_t frameCount, endFrame;
        bool stepBetween, held;
    };
    const Case cases[] = {
        {"standing still", 500, 0, false, true},
        {"a play step between", 500, 0, true, false},
        {"fading in", 100, 0, false, false},
        {"fading out", 500, 520, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage->subState = StageSubState::Pause;
        stage->menuPage = 0;
        stage->menuBackdropStep = -1;
        stage->frameCount = c.frameCount;
        stage->endFrame = c.endFrame;
        Draw();
        ASSERT_EQ(CountOf(stage->fieldScreen), 3);
        if (c.stepBetween) ++stage->playSteps;
        ++stage->frameCount;
        Draw();
        const bool fieldDrawn = std::any_of(hk->calls.begin(), hk->calls.end(),
                                            [&](const DrawCall& d) { return d.target == stage->fieldScreen; });
        EXPECT_EQ(fieldDrawn, !c.held);
        EXPECT_EQ(CountOf(stage->fieldScreen), c.held ? 0 : 3);
        EXPECT_EQ(CountOf(stage->menuBackdrop), c.held ? 1 : 0);
    }
    // Back in play the field is drawn again, and the next menu composes it anew.
    stage->endFrame = 0;
    stage->subState = StageSubState::Play;
    Draw();
    EXPECT_EQ(CountOf(stage->fieldScreen), 1);
    stage->subState = StageSubState::Pause;
    Draw();
    EXPECT_EQ(CountOf(stage->fieldScreen), 3);
}

}  // namespace
