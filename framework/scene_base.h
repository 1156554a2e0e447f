// Every screen of the game is a scene: entered once, updated and drawn frame by
// frame by the shared frame loop until its update names the next scene, then left.
#pragma once

#include <cstdint>

// Scene ids; 0 means "stay in this scene".
namespace SceneId {
constexpr int32_t Stay = 0;
constexpr int32_t Title = 1;
constexpr int32_t Stage = 2;
constexpr int32_t Spell = 3;
constexpr int32_t Replay = 4;
constexpr int32_t Record = 5;
constexpr int32_t Result = 7;
constexpr int32_t Ending = 8;
constexpr int32_t Quit = -2;
}  // namespace SceneId

// The 800x600 off-screen image every scene draws into; the frame loop copies it
// to the window. Made at start-up.
extern int32_t ScreenImage;

class Scene_Base {
public:
    Scene_Base() = default;
    virtual ~Scene_Base();

    // Resets the frame timing and takes the frame-skip setting; overrides call
    // this first.
    virtual bool Enter(bool skipAllowed);
    virtual bool Leave() { return true; }
    // Start-up calls this on the first scene while the caution still fades,
    // before Enter: what the scene can make ahead of its first frames it makes
    // here, calling LoadingProgress between the parts. Draws go to the target
    // selected, which the first frame draws over.
    virtual void Prepare() {}
    // One frame of logic: 0 stays, anything else is the next scene id.
    virtual int32_t Update() = 0;
    // Draws one frame into the current target (the screen image). Drawing reads
    // the scene and never changes what its update reads.
    virtual void Draw() const = 0;
    // The leave frame from which a leaving scene shows nothing but black (0: it
    // shows its pictures to its last frame). From there it draws none of its
    // pictures, so those the next scene does not draw go before the next one's
    // come back rather than as soon as the next scene is known.
    virtual int32_t DarkFromLeaveFrame() const { return 0; }

    // One frame: counts it, runs Update and, when draw is set, draws the scene
    // into the screen image and presents it. Returns Update's result. The frame
    // loop and the tests' frame runner both go through here.
    int32_t Frame(bool draw);

    // The shared frame loop: reads the pad and runs frames of 17 ms until Update
    // names the next scene and returns that id, or -2 as soon as the window is
    // closed.
    static int32_t Run(Scene_Base* scene);

    int32_t nextScene = 0;
    int32_t leaveFrames = 0;
    int32_t frameCount = 0;
    int32_t framePeriod = 17;
    int32_t frameStart = 0;
    int32_t lateness = 0;
    int32_t skipRun = 0;
    uint8_t skipAllowed = 0;
    uint8_t drawThisFrame = 1;
    uint8_t picturesPrepared = 0;   // the next scene's pictures are on their way
};
