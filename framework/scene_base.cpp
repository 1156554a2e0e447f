#include "framework/scene_base.h"

#include <algorithm>

#include "framework/config.h"
#include "framework/frame_times.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/input.h"
#include "platform/kit.h"

int32_t ScreenImage = 0;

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
    picturesPrepared = 0;
    return true;
}

int32_t Scene_Base::Frame(bool draw) {
    Kit& k = kit();
    ++frameCount;
    if (nextScene != 0) ++leaveFrames;
    FrameTimes* times = FrameTimes::Active();
    const double t0 = times ? FrameTimes::NowMs() : 0;
    const int32_t result = Update();
    // The next scene is known from here: its pictures come back while this one
    // fades out, or once it shows only black, after this one's have gone. A
    // scene leaving on the frame that names the next one (the stage after its
    // own fade) still draws all it holds: the change itself brings the next
    // one's back once these have gone, rather than both held while it decodes.
    if (nextScene != 0 && !picturesPrepared) {
        const int32_t dark = DarkFromLeaveFrame();
        if (dark <= 0 || result != 0 || leaveFrames >= dark) {
            const PictureScene coming = PictureSceneOf(result != 0 ? result : nextScene, g_gameState);
            // In the dark this one's pictures and the heap's free memory go first.
            if (dark > 0) KeepPicturesFor(coming);
            else PreparePicturesFor(coming);
            picturesPrepared = 1;
        }
    }
    const double t1 = times ? FrameTimes::NowMs() : 0;
    double t2 = t1, t3 = t1;
    if (draw) {
        k.SelectRenderTarget(ScreenImage);
        k.DrawRectangle(0, 0, 800, 600, MakeDisplayColor(0, 0, 0), 1);
        k.ClearRenderTarget();
        Draw();
        k.SelectRenderTarget(kBackBuffer);
        k.SetTextureFilterMode(1);
        const int w = g_config.fullScreen ? g_config.fullScreenWidth : g_config.windowWidth;
        const int h = g_config.fullScreen ? g_config.fullScreenHeight : g_config.windowHeight;
        k.SetClipRect(0, 0, w, h);
        if (w == 800) k.DrawImage(0, 0, ScreenImage, 0);
        else k.DrawImageStretched(0, 0, w, h, ScreenImage, 0);
        if (times) t2 = FrameTimes::NowMs();
        k.PresentFrame();
        if (times) t3 = FrameTimes::NowMs() - k.PresentWaitMs();
    }
    if (times) times->Add({t1 - t0, t2 - t1, std::max(0.0, t3 - t2), frameCount}, FrameTimes::NowMs());
    return result;
}

int32_t Scene_Base::Run(Scene_Base* s) {
    Kit& k = kit();
    for (;;) {
        if (k.PumpWindowMessages() != 0) return SceneId::Quit;
        s->frameStart = k.GetMillisecondClock();

        if (s->skipAllowed) {
            if (s->lateness > 0) s->frameStart += s->lateness;
            if (s->lateness > s->framePeriod) {
                ++s->skipRun;
                s->drawThisFrame = 0;
            } else {
                s->drawThisFrame = 1;
                s->skipRun = 0;
            }
            if (s->skipRun > 5) {
                // Too far behind to catch up: draw every frame from now on.
                s->skipAllowed = 0;
                s->drawThisFrame = 1;
            }
        } else {
            s->lateness = 0;
        }

        UpdatePadInput();
        const int32_t result = s->Frame(s->drawThisFrame != 0);

        const int32_t elapsed = k.GetMillisecondClock() - s->frameStart;
        if (elapsed > s->framePeriod) {
            s->lateness += elapsed - s->framePeriod;
        } else {
            if (s->framePeriod - elapsed > 0) k.WaitMilliseconds(s->framePeriod - elapsed);
            s->lateness = 0;
        }
        if (result != 0) return result;
    }
}
