#include "framework/scene_base.h"

Scene_Base::~Scene_Base() {
    framePeriod = 17;
    frameCount = 0;
    frameStart = 0;
    lateness = 0;
    skipRun = 0;
    skipAllowed = 0;
    drawThisFrame = 1;
}

bool Scene_Base::Enter(bool allowSkip) {
    nextScene = 0;
    leaveFrames = 0;
    frameStart = 0;
    lateness = 0;
    skipRun = 0;
    framePeriod = 17;
    drawThisFrame = 1;
    skipAllowed = allowSkip ? 1 : 0;
    return true;
}
