// The stage's time line: events read from one entry of "dat\stage.dat" (or made for a
// spell practice), walked once from front to back as the stage frame advances.
// Enemies appear, bosses enter, talks start, bullets are cleared, messages shown and
// the stage ends, each at its frame and, where the event says so, only on some
// difficulties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace StageEventKind {
constexpr int32_t Enemy = 0;
constexpr int32_t Boss = 1;
constexpr int32_t Control = 2;
constexpr int32_t BombEffect = 3;
constexpr int32_t Flow = 4;
constexpr int32_t Information = 5;
constexpr int32_t GlobalInfo = 6;
constexpr int32_t Nothing = 7;
constexpr int32_t BackgroundTrigger = 8;
constexpr int32_t TextNotice = 9;
}  // namespace StageEventKind

struct StageEvent {
    static constexpr size_t kRecordBytes = 32;

    int32_t kind = -1;   // -1 in an empty slot
    int32_t frame = 0;   // compared as an unsigned number
    uint16_t id = 0;
    int32_t arg1 = 0;
    int32_t arg2 = 0;
    int32_t arg3 = 0;
    int32_t difficulty = 0;   // c >= 0: difficulty c and up; c < 0: below -c
    uint8_t flag = 0;

    // Reads one 32-byte little-endian record.
    static StageEvent FromRecord(const uint8_t* record);
    // Whether the event fires on a difficulty.
    bool HoldsFor(int32_t difficulty) const;
    // Performs the event; false for kind 7 and for kinds outside 0..9.
    bool Execute() const;
    // Whether the event brings a boss (a boss event, or an enemy event with a
    // boss number) or shows what only a boss fight shows (a boss's title
    // picture, a spell result, the homing cut-in).
    bool OpensBossFight() const;
};

class StageScript {
public:
    // Reads an unscrambled stage-data entry: record size (32), count, records. False
    // (and an empty list) for another record size, a negative count or records
    // running past the entry.
    bool Load(const uint8_t* entry, size_t size);
    // The script of a spell practice: a boss event at frame 60 and nine empty ones.
    // Sets GameState.practiceSection. False for an index outside 0..21.
    bool MakeSpellPractice(int32_t spellIndex);
    // Performs every event due at the frame, in order; passes over those whose frame
    // went by. Returns at the first event of a later frame.
    void Dispatch(int32_t difficulty, int32_t frame);
    // Whether an event that holds for the difficulty and opens a boss fight is
    // due from `frame` to `frame + lead` (it has not been passed yet). Reads only.
    bool BossFightWithin(int32_t difficulty, int32_t frame, int32_t lead) const;
    // Empties the list.
    void Clear();
    // Cursor 0 when there are events, else -1.
    void Rewind() { cursor = items.empty() ? -1 : 0; }

    std::vector<StageEvent> items;
    int32_t cursor = -1;   // next event to look at; -1 when finished or empty
};
