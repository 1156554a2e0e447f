// The ending's logic: loading the two texts, the page walk, the typewriter, the
// credits' timing and fast-forward. Drawing is in ending_draw.cpp.
#include "scenes/ending.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/config.h"
#include "framework/file_util.h"
#include "framework/game_state.h"
#include "framework/input.h"
#include "platform/kit.h"

// Story line counts, one row per character (0 or 1) and one column per page from 1 to 17.
// SetupPage reads column page-1, so page 3 shows 3 lines for character 1.
const int32_t Scene_Ending::kStoryLines[2][17] = {
    {5, 5, 3, 3, 5, 5, 5, 5, 5, 5, 3, 5, 4, 4, 4, 4, 5},
    {4, 3, 3, 5, 4, 4, 4, 4, 4, 3, 5, 5, 5, 4, 4, 5, 4},
};
// Credit line counts, read at page-1 in the same way. The 0 at index 15 belongs to page 16, which
// SetupPage makes story-only, so that 0 is never read.
const int32_t Scene_Ending::kCreditLines[17] = {4, 3, 2, 2, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 2};

namespace {

// Waits of the typewriter after a complete line, and of the credits before a line.
constexpr int32_t kFramesPerChar = 3;
// The wait after a typed line: 150 frames for a page's last line, 10 for a line ending in a
// single-byte "_", and 90 otherwise.
constexpr int32_t kWaitAfterLastLine = 150, kWaitAfterMarkedLine = 10, kWaitAfterLine = 90;
// The wait before the next credit: 41 frames before the first, 120 while the first or last line
// shows, 105 after a line that starts with "_", and 80 otherwise.
constexpr int32_t kWaitFirstCredit = 41, kWaitLongCredit = 120, kWaitMarkedCredit = 105,
                  kWaitCredit = 80;
constexpr int32_t kEndCountdown = 60;

// Reads at most `lines` lines into the table; the count read goes to `read`. False
// when the file cannot be read whole (missing, not a file, past the size cap) or
// holds a NUL byte, which no text has.
bool LoadLines(const char* gamePath, char (*table)[Scene_Ending::kLineBytes], int32_t& read) {
    // The table is zeroed before any failure return. A failed load therefore leaves it empty with
    // read at 0, and each stored line keeps a NUL after its bytes.
    std::memset(table, 0, sizeof(char) * Scene_Ending::kMaxLines * Scene_Ending::kLineBytes);
    read = 0;
    std::vector<uint8_t> bytes;
    if (!ReadDataFile(gamePath, bytes, 1u << 20)) return false;
    if (std::find(bytes.begin(), bytes.end(), uint8_t{0}) != bytes.end()) return false;
    TextLineReader reader(std::move(bytes));
    std::string line;
    // Lines past kMaxLines are dropped. Each line is capped at kLineBytes-1 bytes, so the last
    // zeroed byte always ends it.
    while (read < Scene_Ending::kMaxLines && reader.Next(line, Scene_Ending::kLineBytes - 1)) {
        std::memcpy(table[read], line.data(), line.size());
        ++read;
    }
    return true;
}

// The last character of the line is a single-byte "_" (not the trail byte of a
// double-byte character).
bool EndsWithMark(const char* line) {
    const size_t n = std::strlen(line);
    size_t i = 0;
    bool mark = false;
    while (i < n) {
        // A lead byte in the last position counts as a single byte. A pair is skipped whole, so
        // its trail byte is never tested as "_".
        const bool wide = IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < n;
        mark = !wide && line[i] == '_';
        i += wide ? 2 : 1;
    }
    return mark;
}

}  // namespace

bool Scene_Ending::Enter(bool allowSkip) {
    AppendLogLine("エンディング画面へ遷移しました。\n");
    Scene_Base::Enter(allowSkip);
    nextScene = 0;
    leaveFrames = 0;
    const int32_t character = g_gameState.character;
    // Only characters 0 and 1 have ending texts.
    if (character < 0 || character > 1) {
        // The third character has no ending of her own.
        SkipToResult();
        return true;
    }
    // A text that cannot be shown skips the ending, never the game it ends: the
    // result screen still takes the score, the name and the replay.
    char path[64];
    // character+1 picks file number 1 or 2.
    std::snprintf(path, sizeof path, "dat\\ending_story%1d.dat", character + 1);
    if (!LoadStory(path)) {
        AppendLogLine("エンディングストーリーの読み込みに失敗しました。\n");
        SkipToResultWithout(path);
        return true;
    }
    AppendLogLine("エンディングストーリーを読み込みました。\n");
    if (!LoadCredits(kCreditPath)) {
        AppendLogLine("クレジットの読み込みに失敗しました。\n");
        SkipToResultWithout(kCreditPath);
        return true;
    }
    AppendLogLine("クレジットを読み込みました。\n");
    // Starting at -1 makes NextPage land on page 0, the opening logo page.
    page = -1;
    NextPage();
    AppendLogLine("エンディングの初期化を終了しました。\n");
    return true;
}

void Scene_Ending::SkipToResult() {
    nextScene = SceneId::Result;
    leaveFrames = kFadeFrames;
}

void Scene_Ending::SkipToResultWithout(const char* gamePath) {
    const std::string line = std::string(gamePath) + " を読み込めないため、エンディングを飛ばしてリザルト画面へ進みます。\n";
    AppendLogLine(line.c_str());
    SkipToResult();
}

bool Scene_Ending::Leave() {
    AppendLogLine("エンディング画面を終了しました。\n");
    return true;
}

bool Scene_Ending::LoadStory(const char* gamePath) { return LoadLines(gamePath, storyLines, storyFileLines_); }

bool Scene_Ending::LoadCredits(const char* gamePath) {
    return LoadLines(gamePath, creditLines, creditFileLines_);
}

const char* Scene_Ending::StoryLine(int32_t i) const {
    const int32_t n = storyBase + i;
    // An index outside the lines read gives an empty string, so a file shorter than the tables'
    // counts shows blank lines.
    return n >= 0 && n < storyFileLines_ ? storyLines[n] : "";
}

const char* Scene_Ending::CreditLine(int32_t i) const {
    const int32_t n = creditBase + i;
    return n >= 0 && n < creditFileLines_ ? creditLines[n] : "";
}

void Scene_Ending::NextPage() {
    ++page;
    // The bases move past the previous page's lines before SetupPage sets the new counts, so pages
    // take consecutive lines of each file.
    storyBase += storyCount;
    creditBase += creditCount;
    storyCursor = 0;
    typedChars = 0;
    storyFrames = 0;
    lineComplete = 0;
    storyDone = 0;
    creditsDone = 0;
    creditFrames = 0;
    creditCursor = -1;
    pageFrames = 0;
    storyX = 60;
    storyY = 360;
    SetupPage();
    // The done flags are set after SetupPage because NextPage cleared them above; the side a page
    // does not show counts as finished at once.
    if (pageKind == EndingPageKind::StoryOnly) creditsDone = 1;
    if (pageKind == EndingPageKind::CreditsOnly) storyDone = 1;
}

void Scene_Ending::SetupPage() {
    // Past the last page the kind and counts are left as they were; Update sees page >= kPageCount
    // and moves to the result.
    if (page < 0 || page >= kPageCount) return;
    const int32_t character = g_gameState.character == 1 ? 1 : 0;
    if (page == 0 || page == kPageCount - 1) {
        pageKind = EndingPageKind::Logo;
        logoFrames = kLogoFrames;
        storyCount = 0;
        creditCount = 0;
        return;
    }
    if (page == 16) {
        pageKind = EndingPageKind::StoryOnly;
        storyCount = kStoryLines[character][page - 1];
        creditCount = 0;
    } else {
        pageKind = EndingPageKind::StoryAndCredits;
        storyCount = kStoryLines[character][page - 1];
        creditCount = kCreditLines[page - 1];
    }
    creditAlign = 2;
    creditX = 600;
    creditY = 100;
}

void Scene_Ending::StepStory(int32_t step) {
    if (storyDone) return;
    storyFrames += step;
    const char* line = StoryLine(storyCursor);
    if (!lineComplete) {
        // Each typed step counts as two bytes. The line completes once typedChars passes half the
        // byte length: a 10-byte line completes on the sixth step, after 18 frames at normal
        // speed.
        const int32_t half = static_cast<int32_t>(std::strlen(line) / 2);
        // A fast-forward step can add more than kFramesPerChar frames, so several characters are
        // typed in one update. The frames left over carry on to the next update.
        while (!lineComplete && storyFrames >= kFramesPerChar) {
            ++typedChars;
            storyFrames -= kFramesPerChar;
            if (typedChars > half) lineComplete = 1;
        }
        // The update that completes a line ends here, so the wait starts on the next update with
        // the leftover frames.
        return;
    }
    const int32_t wait = storyCursor == storyCount - 1 ? kWaitAfterLastLine
                         : EndsWithMark(line)          ? kWaitAfterMarkedLine
                                                       : kWaitAfterLine;
    // The cursor moves only once the frames exceed the wait: a 90-frame wait needs 91 frames.
    if (storyFrames <= wait) return;
    storyFrames -= wait;
    ++storyCursor;
    typedChars = 0;
    lineComplete = 0;
    if (storyCursor >= storyCount) storyDone = 1;
}

void Scene_Ending::StepCredits(int32_t step) {
    if (creditsDone) return;
    creditFrames += step;
    int32_t wait;
    // A cursor of -1 means no credit is shown yet. The wait is chosen by the line now on screen.
    if (creditCursor < 0) wait = kWaitFirstCredit;
    else if (creditCursor == 0 || creditCursor == creditCount - 1) wait = kWaitLongCredit;
    else if (CreditLine(creditCursor)[0] == '_') wait = kWaitMarkedCredit;
    else wait = kWaitCredit;
    if (creditFrames <= wait) return;
    creditFrames -= wait;
    ++creditCursor;
    if (creditCursor >= creditCount) creditsDone = 1;
}

int32_t Scene_Ending::Update() {
    // Once a next scene is set, it is returned only when leaveFrames has reached kFadeFrames.
    // SkipToResult sets leaveFrames there at once, while the end of the pages sets it to 0.
    if (nextScene != 0) return leaveFrames >= kFadeFrames ? nextScene : SceneId::Stay;
    const bool fast = (g_padInput.held & static_cast<uint32_t>(g_config.buttons[3])) != 0;
    // Holding the button at config index 3 moves every timer by kFastForward frames per update.
    const int32_t step = fast ? kFastForward : 1;
    pageFrames += step;

    if (pageKind == EndingPageKind::Logo) {
        if (pageFrames >= logoFrames) NextPage();
    } else {
        StepStory(step);
        StepCredits(step);
        if (storyDone && creditsDone) {
            // The first update with both sides done arms the countdown at 60. Later updates count
            // it down by the step and turn the page when it reaches 0, which leaves it at or below
            // 0 to be armed again on the next page.
            if (endCountdown <= 0) {
                endCountdown = kEndCountdown;
            } else {
                endCountdown -= step;
                if (endCountdown <= 0) NextPage();
            }
        }
    }
    if (page >= kPageCount) {
        nextScene = SceneId::Result;
        leaveFrames = 0;
    }
    return SceneId::Stay;
}
