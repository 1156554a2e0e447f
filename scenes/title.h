// The title: the hub of the program. It shows the title picture and logo and runs
// the main menu, the new-game choices (difficulty, character, practice stage), the
// demo menu, the options with the key configuration and display settings, and the
// first-run menu; it sets up the play state and leaves to the chosen scene.
#pragma once

#include <cstdint>

#include "framework/menu_widgets.h"
#include "framework/scene_base.h"

// The title's sub-screens (Scene_Title.screen).
namespace TitleScreen {
constexpr int32_t MainMenu = 1;
constexpr int32_t Difficulty = 2;
constexpr int32_t Character = 3;
constexpr int32_t PracticeStage = 4;
constexpr int32_t DemoMenu = 5;
constexpr int32_t Options = 6;
constexpr int32_t KeyConfig = 7;
constexpr int32_t Display = 8;
constexpr int32_t FirstRunMenu = 9;
}  // namespace TitleScreen

// Items of the main menu.
namespace TitleMainItem {
constexpr int32_t Story = 0, StagePractice = 1, SpellPractice = 2, Demo = 3, Replays = 4,
                  Records = 5, Options = 6, Extra = 7, Quit = 8, Count = 9;
}
// Items of the options.
namespace TitleOptionItem {
constexpr int32_t MusicVolume = 0, EffectVolume = 1, KeyConfig = 2, Display = 3, SaveAndReturn = 4,
                  Count = 5;
}
// Items of the key configuration: 1..5 are the five game buttons.
namespace TitleKeyItem {
constexpr int32_t Back = 0, FirstButton = 1, ShotType = 6, Store = 7, Count = 8;
}
// Items of the display settings. Window size and screen mode sit between the drawing
// settings and the two closing items.
namespace TitleDisplayItem {
constexpr int32_t Back = 0, ShotTrans = 1, ShotDraw = 2, CharaAlpha = 3, SptDraw = 4,
                  SkipFrame = 5, WindowSize = 6, ScreenType = 7, Defaults = 8, Store = 9,
                  Count = 10;
}
// Items of the first-run menu.
namespace TitleFirstRunItem {
constexpr int32_t Demo1 = 0, Demo2 = 1, KeyConfig = 2, Start = 3, Count = 4;
}

// Position of a mask among the twelve buttons the key configuration can assign
// (0x10, 0x20, ... 0x8000); -1 for any other mask.
int32_t TitleMaskIndex(int32_t mask);

class Scene_Title : public Scene_Base {
public:
    static constexpr int32_t kLeaveFrames = 90;   // the fade before the next scene
    static constexpr int32_t kDarkFrom = 64;      // the leave frame the fade is whole
    static constexpr int32_t kSlideFrames = 12;   // a change of sub-screen

    Scene_Title();

    // Resets the play state for a new game, saves the spell records, clears the
    // stage record files, disables the locked items and picks the opening screen
    // (first-run menu, or the demo menu after a demo).
    bool Enter(bool skipAllowed) override;
    // At start-up, under the caution: the layer made and composed as the
    // opening's first frame shows it, and the glyphs of its first help line.
    void Prepare() override;
    // Stops the title music.
    bool Leave() override;
    int32_t Update() override;
    void Draw() const override;
    int32_t DarkFromLeaveFrame() const override { return kDarkFrom; }

    // Starts demo n (1 or 2): stage n with its character in demo playback, leaving to
    // the stage. A demo file that is missing or damaged starts nothing: a log line, the
    // cancel sound, and the title stays. True when the demo starts.
    bool StartDemo(int32_t n);

    MenuCursor mainCursor;
    MenuCursor difficultyCursor;
    MenuCursor characterCursor;
    MenuCursor optionsCursor;
    MenuCursor practiceStageCursor;
    MenuCursor demoCursor;
    MenuCursor keyConfigCursor;
    MenuCursor displayCursor;
    MenuCursor firstRunCursor;
    int32_t slideFrames = 0;     // 0 still; 1..11 during a change of sub-screen
    int32_t screen = TitleScreen::MainMenu;
    int32_t previousScreen = 0;
    uint8_t inputAccepted = 0;   // the opening is over; the menus react
    int32_t sideHoldFrames = 0;  // frames right (or left) has been held
    int32_t editButtons[5] = {0x10, 0x20, 0x40, 0x80, 0x1000};
    uint8_t editShotType = 0;
    uint8_t editShotTrans = 8;
    uint8_t editShotDraw = 1;
    uint8_t editCharaAlpha = 5;
    uint8_t editSptDraw = 0;
    uint8_t editSkipFrame = 0;
    uint8_t editWindowSize = 3;
    uint8_t editScreenType = 0;
    uint8_t characterMovedUp = 0;   // the last character move went upward

private:
    // Logic (title.cpp).
    void GoTo(int32_t nextScreen);
    void LeaveTo(int32_t sceneId);
    void UpdateSideSteps();
    void StepScreen();
    void StepMainMenu();
    void StepDifficulty();
    void StepCharacter();
    void StepPracticeStage();
    void StepDemoMenu();
    void StepOptions();
    void StepKeyConfig();
    void StepDisplay();
    void StepFirstRun();
    void OpenKeyConfig();
    void OpenDisplay();
    void StoreDisplay();
    void LeaveKeyConfig();
    void DisplaySideStep(int32_t item, bool right);
    void SaveConfig();

    // Drawing (title_draw.cpp).
    void DrawOpeningMenu() const;
    void DrawScreen(int32_t which, int32_t offset) const;
    void DrawMainMenu(int32_t offset, int32_t alpha) const;
    void DrawDifficulty(int32_t offset, int32_t alpha) const;
    void DrawCharacter(int32_t offset, int32_t alpha) const;
    void DrawPracticeStage(int32_t alpha) const;
    void DrawDemoMenu(int32_t alpha) const;
    void DrawOptions(int32_t alpha) const;
    void DrawKeyConfig(int32_t alpha) const;
    void DrawDisplay(int32_t alpha) const;
    void DrawFirstRun(int32_t alpha) const;
    void DrawHelpLine() const;
    void DrawCursorMark(bool markB, const MenuCursor& cursor, int32_t x0, int32_t dx, int32_t y0,
                        int32_t dy) const;

    bool rightStep_ = false;   // this frame's side steps (held-key repeat)
    bool leftStep_ = false;
    // The title picture with the logo over it, drawn into a layer of their own
    // while the logo keeps its grey and copied under each frame's menus: a copy
    // of memory instead of two filled passes. Made by Enter (or Prepare), freed
    // by Leave.
    void MakeBackdropLayer();
    void DrawPictureAndLogo(int32_t grey) const;
    int32_t backdropLayer_ = 0;
    mutable int32_t backdropGrey_ = -1;   // the grey the layer holds; -1 none
};
