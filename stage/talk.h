// Dialogue: speaker windows at the bottom of the field, each with a portrait, a name
// plate and two lines of text, read line by line from an entry of "dat\story.dat" by
// a small command interpreter. Talk.state says what kind of talk runs: 1 a talk the
// player follows (shot skips a line, the polarity switch hurries it), 2 one without
// input; both hold the time line. 4, 8 and 16 run beside play at 2x, 1x and 3x
// speed. 0 no talk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct InputFrame;

// One record of a dialogue entry (132 bytes in the pack).
struct TalkLine {
    static constexpr size_t kBytes = 132;
    int16_t command = 0;
    char text[2][64] = {};
    int16_t param = 0;
};

// Talk commands.
namespace TalkCommand {
constexpr int16_t End = 1;        // the talk is over
constexpr int16_t Idle = 2;       // the window goes idle; next line at once
constexpr int16_t Say = 20;       // a new speaker line; param = 10 x portrait + expression
constexpr int16_t SlideOut = 21;  // the shown line slides away
constexpr int16_t Introduce = 30; // a character introduction (param 0 or 1)
constexpr int16_t Pause = 999;    // nothing more this frame
}  // namespace TalkCommand

// The lines of the entry with a reading cursor; cursor -1 means finished.
class RecordArray {
public:
    // Reads an unscrambled entry: i32 record size (132), i32 count, the records.
    // False, and empty, when the size is another or the records overrun the entry.
    bool Load(const uint8_t* entry, size_t size);
    bool Allocate(int32_t n);
    void Clear();
    // The line at the cursor, or null when the cursor is not below the count.
    const TalkLine* Current() const;
    int32_t Count() const { return static_cast<int32_t>(items.size()); }

    std::vector<TalkLine> items;
    int32_t cursor = -1;
};

// One speaker window.
struct TalkSpeaker {
    int32_t font = 0;           // 0: empty
    char lines[2][64] = {};
    int32_t widths[2] = {};
    uint8_t side = 1;           // 1 left, 0 right
    uint8_t portrait = 0;
    uint8_t expression = 0;
    uint8_t visible = 0;
};

class Talk {
public:
    // Reads an unscrambled dialogue entry; the cursor stands on its first line (or
    // -1 when it has none). False when it cannot be read.
    bool Load(const uint8_t* entry, size_t size);
    // One play frame of the running talk (called while state is not 0).
    void Update(const InputFrame& input);
    // The speaker windows on the field image (called while state is not 0).
    void Draw() const;

    // The shown line goes to the previous window; the current one empties.
    void PushSpeaker();

    RecordArray lines;
    int16_t command = 0;
    TalkSpeaker current;
    TalkSpeaker previous;
    int32_t state = 0;
    uint8_t active = 0;
    uint16_t frames = 0;

private:
    // Reads the next line; true when reading goes on at once in this frame.
    bool ReadLine();
    void DrawSpeaker(int32_t y, const TalkSpeaker& slot, float alpha) const;
};
