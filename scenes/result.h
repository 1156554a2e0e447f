// The result screen after a story game: character, difficulty, stage reached and
// final score; a score that ranks in the top ten of its character and difficulty
// gets a name, stored in "dat\score.dat" when the screen is left. Then on to the
// replay scene to offer saving the game, or to the title after a continue.
#pragma once

#include <cstdint>

#include "framework/menu_widgets.h"
#include "framework/scene_base.h"

struct GameState;
class ScoreData;

// Rank 1..10 of the game's score in the story table of its character and difficulty,
// or -1 when it does not rank: a score equal to an entry ranks below it.
int32_t FindStoryRank(const ScoreData& scores, const GameState& state);

class Scene_Result : public Scene_Base {
public:
    static constexpr int32_t kFadeFrames = 120;   // the opening, the leave, and input held off

    // Finds the rank (story game only) and starts with the name entry when it ranks.
    bool Enter(bool skipAllowed) override;
    // Stores a ranked entry in the score table and writes the score file.
    bool Leave() override;
    int32_t Update() override;
    void Draw() const override;

    int32_t step = 1;    // 1 showing the result, 2 entering a name
    int32_t rank = -1;   // 1..10, or -1
    NameEntry nameEntry;
};
