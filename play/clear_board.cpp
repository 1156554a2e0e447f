#include "play/clear_board.h"

#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/input.h"
#include "platform/kit.h"
#include "play/stage_scene.h"
#include "stage/rules.h"

StageClearBoard::StageClearBoard(Scene_Stage& stage, int32_t stageNumber) : owner(stage) {
    bonus = stageNumber * 1000000;
    share = bonus / kCountFrames;
    remainder = bonus % kCountFrames;
}

BoardReport StageClearBoard::Update() {
    const int32_t before = frame;
    ++frame;
    if (closeFrames > 0) ++closeFrames;
    // The polarity switch fast-forwards, from the played input, so a replay does too.
    if (owner.input.buttons & InputBit::Switch) {
        frame += 5;
        if (closeFrames > 0) closeFrames += 5;
    }
    if (frame <= countFrames) {
        int32_t pay = share >= 0 ? share : 0;
        if (frame <= remainder) ++pay;
        AddScore(pay);
        paid += pay;
        return BoardReport::GoOn;
    }
    if (before <= countFrames) {
        // The count is over: whatever fast-forward skipped is paid now, so the board
        // always pays its whole bonus.
        if (bonus > paid) AddScore(bonus - paid);
        paid = bonus;
        return BoardReport::Counted;
    }
    // Closing reads the live pad: a replay never waits here.
    if ((g_padInput.pressed & static_cast<uint32_t>(g_config.buttons[0])) && closeFrames == 0) closeFrames = 1;
    return closeFrames > 40 ? BoardReport::Closed : BoardReport::GoOn;
}

// ---- drawing ------------------------------------------------------------------------------

namespace {

struct Stretch {
    Cell cell;
    int32_t x1, y1, x2, y2;
};

void DrawStretched(const Stretch& s) {
    kit().DrawImageStretched(s.x1, s.y1, s.x2, s.y2, ImageTable.At(s.cell), 1);
}

// A counter column: its label from y 155 down, then its value (at most 9999) one
// digit under the other from y 310, without leading zeros.
void DrawColumn(int32_t x, Cell label, int32_t value) {
    Kit& k = kit();
    const int32_t h = CellRect(label).h / 2;
    k.DrawImageStretched(x, 155, x + 30, 155 + h, ImageTable.At(label), 1);
    if (value > 9999) value = 9999;
    if (value < 0) value = 0;
    int32_t y = 310;
    bool leading = true;
    for (int32_t unit = 1000; unit >= 1; unit /= 10) {
        const int32_t d = value / unit % 10;
        if (d == 0 && leading && unit > 1) continue;
        leading = false;
        k.DrawImageStretched(x, y, x + 30, y + 25, ImageTable.At(Cell::Digits60, d), 1);
        y += 25;
    }
}

}  // namespace

void StageClearBoard::Draw() const {
    Kit& k = kit();
    const GameState& gs = g_gameState;
    // Each part fades in at its own time; closing fades them all out alike.
    auto strength = [&](int32_t fadeIn) {
        const int32_t v = closeFrames > 0 ? 244 - 6 * closeFrames : fadeIn;
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    const int32_t f = frame;

    k.SetBlendMode(kBlendAlpha, strength(8 * f));
    k.DrawImageStretched(10, 110, 430, 425, ImageTable.At(Cell::BoardPlate), 1);

    k.SetBlendMode(kBlendSub, strength(8 * f - 480));
    DrawStretched({Cell::ReportTitle, 345, 120, 390, 300});

    k.SetBlendMode(kBlendSub, strength(8 * f - 960));
    if (gs.stage == 1) {
        DrawStretched({Cell::ReportOrnament, 305, 185, 335, 215});
        DrawStretched({Cell::ReportPlace1, 305, 230, 335, 350});
        DrawStretched({Cell::ReportCrossed, 305, 350, 335, 410});
    } else if (gs.stage == 2) {
        DrawStretched({Cell::ReportOrnament, 305, 245, 335, 275});
        DrawStretched({Cell::ReportForestCrossed, 305, 290, 335, 410});
    }

    // Six counters read from right to left, each 37.5 pixels left of the one before,
    // cut to whole pixels: x 247, 209, 171, 133, 95, 57.
    const struct {
        Cell label;
        int32_t value;
    } columns[6] = {{Cell::ReportDeaths, gs.deaths},         {Cell::ReportBombs, gs.bombsUsed},
                    {Cell::ReportItems, gs.itemsCollected},  {Cell::ReportAbsorbed, gs.absorbStage},
                    {Cell::ReportGrazes, gs.grazeStage},     {Cell::ReportPower, gs.power}};
    int32_t x = 285;
    for (int32_t m = 0; m < 6; ++m) {
        x -= 38;
        k.SetBlendMode(kBlendSub, strength(8 * (f - 30 * m) - 1400));
        DrawColumn(x, columns[m].label, columns[m].value);
    }
    k.SetBlendMode(kBlendNone, 255);
}
