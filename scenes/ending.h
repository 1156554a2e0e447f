// The ending of a story game that cleared both stages: nineteen pages, a logo page,
// seventeen pages of the character's story typed out line by line with the credits
// fading in beside it, and a closing page; then on to the result screen. The story
// is "dat\ending_story1.dat" or "dat\ending_story2.dat" (by character), the credits
// "dat\ending_credit.dat": plain text files, one line a line. The third character
// has no ending and goes straight to the result screen, as does a game whose
// ending texts are missing or damaged (with a log line naming the file).
#pragma once

#include <cstdint>

#include "framework/scene_base.h"

namespace EndingPageKind {
constexpr int32_t Logo = 0, StoryAndCredits = 2, StoryOnly = 3, CreditsOnly = 4;
}

class Scene_Ending : public Scene_Base {
public:
    static constexpr int32_t kPageCount = 19;       // pages 0..18
    static constexpr int32_t kMaxLines = 100;       // lines read from each file
    static constexpr int32_t kLineBytes = 127;      // one line and its terminator
    static constexpr int32_t kLogoFrames = 480;
    static constexpr int32_t kFadeFrames = 120;     // the white opening and the leave
    static constexpr int32_t kFastForward = 21;     // frames a held fast-forward counts
    // Story lines on pages 1..17 for the first two characters, credit lines on them.
    static const int32_t kStoryLines[2][17];
    static const int32_t kCreditLines[17];

    static constexpr const char* kCreditPath = "dat\\ending_credit.dat";

    // Loads both texts and opens the logo page. The third character, and a game
    // whose texts are missing or damaged (a log line names the file), leave at once
    // for the result screen; never false.
    bool Enter(bool skipAllowed) override;
    bool Leave() override;
    int32_t Update() override;
    void Draw() const override;

    // Reads a text file of the current folder into a table, one line a slot (cut at
    // a character boundary when longer than a slot), at most 100 lines. False when
    // the file cannot be read or is damaged (past 1 MiB, or holding a NUL byte).
    bool LoadStory(const char* gamePath);
    bool LoadCredits(const char* gamePath);
    // Moves to the next page: the bases step past the lines of the page left.
    void NextPage();
    // Kind, line counts and positions of the current page.
    void SetupPage();

    // Story line i of the current page, "" beyond the file.
    const char* StoryLine(int32_t i) const;
    const char* CreditLine(int32_t i) const;

    int32_t page = -1;
    int32_t pageKind = EndingPageKind::Logo;
    int32_t pageFrames = 0;
    int32_t storyBase = -1;
    int32_t storyCount = 1;
    int32_t storyX = 60, storyY = 360;
    int32_t storyCursor = 0;
    int32_t typedChars = 0;
    int32_t storyFrames = 0;
    uint8_t lineComplete = 0;
    int32_t creditBase = -1;
    int32_t creditCount = 1;
    int32_t creditX = 600, creditY = 100;
    int32_t creditCursor = -1;
    int32_t creditAlign = 2;   // 2 right-aligned to creditX, 1 centred, else left
    int32_t creditFrames = 0;
    int32_t endCountdown = 0;
    int32_t logoFrames = kLogoFrames;
    uint8_t storyDone = 0, creditsDone = 0;
    char storyLines[kMaxLines][kLineBytes] = {};
    char creditLines[kMaxLines][kLineBytes] = {};

private:
    // Leaves for the result screen on the first update, the fade already over.
    void SkipToResult();
    void SkipToResultWithout(const char* gamePath);
    void StepStory(int32_t step);
    void StepCredits(int32_t step);
    void DrawStory() const;
    void DrawCredits() const;
    void DrawLogoPage() const;

    int32_t storyFileLines_ = 0;
    int32_t creditFileLines_ = 0;
};
