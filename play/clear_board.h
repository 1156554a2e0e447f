// The stage-clear board: pays the stage bonus over 390 frames while it shows the
// stage's report, then waits for the shot button to close.
#pragma once

#include <cstdint>

class Scene_Stage;

// What a frame of the board reports.
enum class BoardReport : int32_t {
    GoOn,      // still counting or showing
    Closed,    // the board is closed
    Counted,   // the bonus has just been counted
};

class StageClearBoard {
public:
    static constexpr int32_t kCountFrames = 390;
    StageClearBoard(Scene_Stage& owner, int32_t stage);

    // One play frame: GoOn, Closed, or Counted the frame the bonus is all paid.
    BoardReport Update();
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
