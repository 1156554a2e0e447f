// The 3D background: camera scripts, ground pieces and scenery of the stage. Its
// simulation runs with the play step (it draws from the game's random numbers).
#pragma once

#include <cstdint>

class BackManager {
public:
    // Loads the camera script and scenery of a stage (1 or 2). False when they
    // cannot be read.
    bool LoadStage(int32_t stage);
    // One play frame of the camera; true when the pieces move on.
    bool Update();
    bool ScrollObjects();
    bool UpdateDrawList();
    // The next row of ground also places the section's extra scenery.
    void TriggerExtraObjects() { extraTrigger = 1; }
    void FreeCamera();
    void ReleaseStage();
    void Release();

    uint8_t extraTrigger = 0;
};
