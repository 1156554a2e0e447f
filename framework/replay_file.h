// Replays and the per-stage record files they are made of. A replay holds only each
// stage's starting values and seed plus the stage's input as runs of identical
// frames; the stage plays the rest again. This module reads, checks, assembles and
// writes those files and draws one row of the replay list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AtomicFile;
class ByteReader;
class ByteWriter;
struct GameState;

constexpr int32_t kReplayVersion = 0x140140;
constexpr int32_t kMaxReplayRuns = 108000;   // runs a stage records at most
constexpr int kReplaySlots = 15;

// Game paths of the files ("dat\stage1_ini", "rpy\ombrel_replay01.rpy", "dat\demo1.rpy").
std::string StageStartPath(int stage);
std::string InputRecordPath(int stage);
std::string ReplaySlotPath(int slot);   // slot 1..15
std::string DemoReplayPath(int demo);

// One run of identical input frames (4 bytes).
struct ReplayRun {
    uint8_t buttons = 0;    // the frame's button byte
    uint8_t stickX = 127;   // stick x + 127
    uint8_t stickY = 127;   // stick y + 127
    uint8_t length = 0;     // frames, 1..255
};

// A stage's starting values, "dat\stage%1d_ini" (52 bytes), story game only.
struct StageStartRecord {
    static constexpr size_t kSize = 52;
    int32_t scoreLow = 0;
    int32_t scoreHigh = 0;
    int32_t power = 0;
    int32_t lives = 0;
    int32_t bombs = 0;
    int32_t grazeTotal = 0;
    int32_t specialItemsTotal = 0;
    int32_t reserved1 = 0;
    int32_t gauge = 0;
    int32_t extendIndex = 0;
    int32_t killsTotal = 0;
    int32_t reserved2 = 0;
    int32_t seed = 0;

    void Write(ByteWriter& w) const;
    void Read(ByteReader& r);
};

// Head of a stage's input file "dat\stage%1d_pry" (28 bytes), followed by its runs.
struct InputRecordHeader {
    static constexpr size_t kSize = 28;
    int32_t reserved[4] = {-1, -1, -1, -1};
    int32_t runCount = 0;
    int32_t stageScoreLow = 0;
    int32_t stageScoreHigh = 0;

    void Write(ByteWriter& w) const;
    void Read(ByteReader& r);
};

namespace ReplayMode {
constexpr uint16_t Story = 0;
constexpr uint16_t Practice = 1;
}  // namespace ReplayMode

// The 120-byte head of a replay file.
struct ReplayHeader {
    static constexpr size_t kSize = 120;
    ReplayHeader();

    uint8_t reserved[64];
    int32_t version;
    int32_t date;          // yyyymmdd of the save
    int32_t buttons[5];    // always written as the default masks; ignored when read
    uint8_t shotType;      // shot option in force; playback uses it
    uint8_t reserved2[3];
    uint16_t mode;         // ReplayMode
    uint16_t name[8];      // name glyph codes
    uint16_t difficulty;
    uint16_t character;
    uint16_t stage;        // story: stages played (3 both cleared); practice: the stage

    void Write(ByteWriter& w) const;
    void Read(ByteReader& r);
};

// Story summary (32 bytes): stage 1, stage 2 and final score parts, runs of each stage.
struct StorySummary {
    static constexpr size_t kSize = 32;
    int32_t scoreLow[3] = {};
    int32_t scoreHigh[3] = {};
    int32_t runCount[2] = {};
};

// Practice and demo summary (16 bytes).
struct PracticeSummary {
    static constexpr size_t kSize = 16;
    int32_t scoreLow = 0;
    int32_t scoreHigh = 0;
    int32_t runCount = 0;
    int32_t seed = 0;
};

namespace ReplayStatus {
constexpr uint16_t NoFile = 1;
constexpr uint16_t Invalid = 2;
constexpr uint16_t Valid = 3;
}  // namespace ReplayStatus

// The checked summary of one replay-list slot.
struct ReplayInfo {
    int32_t version = 0;
    int32_t date = 20010101;
    uint16_t name[8] = {};
    int32_t scoreLow[3] = {};    // stage 1, stage 2, final (a practice fills only the final)
    int32_t scoreHigh[3] = {};
    uint16_t stage = 1;
    uint16_t mode = 0;
    uint16_t character = 0;
    uint16_t difficulty = 0;
    uint16_t status = ReplayStatus::NoFile;

    static void Copy(ReplayInfo& to, const ReplayInfo& from) { to = from; }
};

// One stage of a replay: its starting values (story only), input header and runs.
struct ReplayStage {
    bool hasStart = false;
    StageStartRecord start;
    InputRecordHeader input;
    std::vector<ReplayRun> runs;
};

// A whole replay file, read and checked.
struct ReplayFile {
    ReplayHeader header;
    StorySummary story;         // story replays
    PracticeSummary practice;   // practice and demo replays
    int stageCount = 0;         // blocks present: story min(stage, 2), practice 1
    ReplayStage stages[2];      // story: stage 1 and 2; practice: [0] is the practised stage
};

// ---- stage record files --------------------------------------------------------

// Writes the 52-byte record atomically to the game path. False when it cannot.
bool WriteStageStart(const char* gamePath, const StageStartRecord& record);
// The record of the current play state (reserved words 0).
StageStartRecord MakeStageStart(const GameState& state);
// Copies the record's values into the play state (the reserved words are ignored).
void ApplyStageStart(const StageStartRecord& record, GameState& state);
// Writes "dat\stage%1d_pry": the header (with runCount = count) and the runs,
// atomically. False when count is outside 0..108000 or the file cannot be written.
bool WriteInputRecord(int stage, int32_t stageScoreLow, int32_t stageScoreHigh,
                      const ReplayRun* runs, int32_t count);
// The header of "dat\stage%1d_pry" for stage 1 or 2. False when the stage is out of
// range or the file is missing or shorter than a header.
bool ReadInputRecordHeader(int stage, InputRecordHeader& out);
// Run count of "dat\stage%1d_pry"; 0 unless stage is 1 or 2 and the file holds a
// header with a count in 0..108000.
int32_t ReadInputRunCount(int stage);

// ---- reading and checking replays -----------------------------------------------

// Checks a replay image completely: every field in range, run counts 0..108000 that
// agree with the summary and the stage headers, runs of 1..255 frames, and a length
// that matches exactly. Fills file (when given) and info as far as it got. Returns
// nullptr when valid, else the log line naming the first fault.
const char* CheckReplay(const uint8_t* data, size_t size, ReplayFile* file, ReplayInfo* info);

// Fills info from a replay image and checks it. Valid: status 3, true. Otherwise
// status 2, false, and exactly one log line: the file's game path (when given) and
// the check that failed.
bool ReadReplayInfo(const uint8_t* data, size_t size, ReplayInfo& info, const char* gamePath = nullptr);
// The same from a file; a missing file gives status 1 (no log line).
bool ReadReplayInfoFile(const char* gamePath, ReplayInfo& info);
// Reads a replay or demo for playback. False, with one log line naming the file and
// why, when it is missing or fails the check.
bool LoadReplayFile(const char* gamePath, ReplayFile& out);

// ---- assembling replays ---------------------------------------------------------

// Builds a replay image in memory step by step and writes it only when it is whole.
class ReplayAssembler {
public:
    void AddHeader(const ReplayHeader& header);
    void AddStorySummary(const StorySummary& summary);
    void AddPracticeSummary(const PracticeSummary& summary);
    // Appends the first `bytes` bytes of a record file. False, nothing appended, when
    // it is missing or shorter than that (nothing is padded).
    bool AddRecordFile(const char* gamePath, size_t bytes);
    // Checks the image as the replay list will, then writes it into the created file
    // and commits it. False when the check or the write fails (the file is then
    // discarded and the old one stays); *failure (when given) then holds the check's
    // line, or is empty when the write itself failed.
    bool Commit(AtomicFile& file, std::string* failure = nullptr) const;

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Saves the play just finished as a replay: the header from info (date, mode, name,
// difficulty, character, stage), shotType, the summary (story: each played stage's
// score and run count from its input record, info's final score; practice: info's
// final score, the stage's run count and seed) and the per-stage record files.
// `step` receives one line (CP932, no line end) per step for the save log, in the
// order of the steps: the file made, header, summary, each stage, the end. The slot
// file is replaced only when every step succeeded.
bool SaveReplayFromStageRecords(const char* gamePath, const ReplayInfo& info, uint8_t shotType,
                                int32_t seed, const std::function<void(const std::string&)>& step);

// The summary row of the play just finished (a story game or a stage practice), as
// it is saved: date, mode, difficulty, character and stage from the play state; a
// story game's stage scores from the input records of the stages it played; the
// final score in the last score slot, and a practice's also in the first. Status
// valid. False for another mode, or when a story stage's input record cannot be read.
bool BuildReplayInfo(const GameState& state, int32_t date, ReplayInfo& out);

// ---- drawing ---------------------------------------------------------------------

// Pictures one replay-list row uses; wire them to ImageTable.letters (81 name glyphs,
// codes 0..80), ImageTable.digits20 (20x30 digits) and FontHandles.font14.
struct ReplayRowArt {
    const int32_t* letters = nullptr;
    const int32_t* digits20 = nullptr;
    int32_t font14 = -1;
};

// Draws one row of the replay list at height y: dashes for an empty slot, date, mode
// mark, name (when showName), final score and stage of a valid one, and a notice for
// an invalid one.
void DrawReplayInfo(int32_t y, const ReplayInfo& info, bool showName, const ReplayRowArt& art);
