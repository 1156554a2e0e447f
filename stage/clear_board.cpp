#include "stage/clear_board.h"

#include "framework/config.h"
#include "framework/input.h"
#include "stage/rules.h"
#include "stage/stage_scene.h"

StageClearBoard::StageClearBoard(Scene_Stage& stage, int32_t stageNumber) : owner(stage) {
    bonus = stageNumber * 1000000;
    share = bonus / kCountFrames;
    remainder = bonus % kCountFrames;
}

int32_t StageClearBoard::Update() {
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
        return 0;
    }
    if (before <= countFrames) {
        // The count is over: whatever fast-forward skipped is paid now, so the board
        // always pays its whole bonus.
        if (bonus > paid) AddScore(bonus - paid);
        paid = bonus;
        return 2;
    }
    // Closing reads the live pad: a replay never waits here.
    if ((g_padInput.pressed & static_cast<uint32_t>(g_config.buttons[0])) && closeFrames == 0) closeFrames = 1;
    return closeFrames > 40 ? 1 : 0;
}
