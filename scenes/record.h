// The records screen, opened from the title: the story top ten or the two
// stage-practice bests of one difficulty and character at a time, read from the
// score records. It changes nothing and returns to the title.
#pragma once

#include <cstdint>

#include "framework/menu_widgets.h"
#include "framework/scene_base.h"

// Views of the records screen (Scene_Record.step).
namespace RecordStep {
constexpr int32_t Menu = 0, Story = 1, Practice = 2, Leaving = 3;
}

class Scene_Record : public Scene_Base {
public:
    static constexpr int32_t kLeaveFrames = 31;
    static constexpr int32_t kStepDelay = 20;     // a change of view
    static constexpr int32_t kChangeDelay = 10;   // a change of character or difficulty

    Scene_Record();
    bool Enter(bool skipAllowed) override;
    int32_t Update() override;
    void Draw() const override;

    MenuCursor mainCursor;         // story records, practice records, back
    MenuCursor characterCursor;
    MenuCursor difficultyCursor;
    int32_t stepDelay = 0;
    int32_t changeDelay = 0;
    int32_t step = RecordStep::Menu;
    int32_t previousStep = RecordStep::Leaving;

private:
    // One view at a horizontal offset and alpha.
    void DrawView(int32_t view, int32_t offset, int32_t alpha) const;
    void DrawMenu(int32_t offset) const;
    void DrawTable(bool practice, int32_t offset) const;
};
