// The stage-clear board: pays the stage bonus over 390 frames while it shows the
// stage's report, then waits for the shot button to close.
#pragma once

#include <cstdint>

class Scene_Stage;

class StageClearBoard {
public:
    static constexpr int32_t kCountFrames = 390;
    StageClearBoard(Scene_Stage& owner, int32_t stage);

    // One play frame: 0 go on, 1 closed, 2 the bonus has just been counted.
    int32_t Update();
    // The report on the field image, in its coordinates.
    void Draw() const;

    Scene_Stage& owner;
    int32_t frame = 0;
    int32_t closeFrames = 0;
    int32_t countFrames = kCountFrames;
    int32_t bonus = 0;
    int32_t share = 0;
    int32_t remainder = 0;
    int32_t paid = 0;   // bonus paid so far
};
