// The records that outlive a play: "dat\score.dat" (top-ten tables, stage-practice
// bests, progress flags), "dat\spellresult.dat" (spell attempts and captures) and
// the read-only "dat\spellname.txt" (spell names by spell and difficulty).
#pragma once

#include <cstdint>
#include <vector>

class ByteReader;
class ByteWriter;

// One line of a score table (48 bytes in the file).
struct ScoreEntry {
    int32_t date = 0;        // yyyymmdd
    int32_t name[8] = {};    // name glyph codes, 0 empty
    int32_t scoreLow = 0;    // score modulo 100,000,000
    int32_t scoreHigh = 0;   // score in units of 100,000,000
    int16_t stage = 0;       // story: stage reached (3 both cleared); practice: the stage
    uint8_t reserved[2] = {};

    void Write(ByteWriter& w) const;
    void Read(ByteReader& r);
};

// Indices of ScoreData.unlock.
namespace UnlockFlag {
constexpr int Stage1 = 0;           // stage 1 selectable in stage practice
constexpr int Stage2 = 1;           // stage 2 selectable in stage practice
constexpr int FirstRun = 20;        // start-up plays demo 1; the title shows its first-run menu
constexpr int ThirdCharacter = 31;  // the third character is selectable
constexpr int SixthDifficulty = 32; // the sixth difficulty is selectable
}  // namespace UnlockFlag

class ScoreData {
public:
    static constexpr int32_t kFileSize = 10412;
    static constexpr int32_t kVersion = 0x140140;
    static constexpr int kRankingCount = 180;    // 3 characters x 6 difficulties x 10 ranks
    static constexpr int kPracticeCount = 36;    // 3 characters x 6 difficulties x 2 stages
    static constexpr int kFlagCount = 36;
    static constexpr const char* kPath = "dat\\score.dat";
    static constexpr const char* kBackupPath = "dat\\score.dat.bak";

    ScoreData() { Reset(); }

    // The default contents: a zeroed record with the default tables and flags.
    void Reset();
    // Reads "dat\score.dat". False, record untouched: silently when the file is missing;
    // with the version warning when it is damaged: another size or version, or tables
    // that no play writes (a story table out of rank order, a name code above 80, a
    // score beyond its ten digits). A damaged file is kept as "dat\score.dat.bak" (or
    // the next free ".bak2", ".bak3" ...) and logged with its fault. The caller resets
    // and saves.
    bool Load();
    // Writes the whole record atomically. False when it cannot be written.
    bool Save() const;
    // Stores entry at rank (1..10) of the story table of that character and difficulty,
    // moving the entries from rank on one place down (rank 10 drops out). Out-of-range
    // arguments change nothing.
    void Insert(int character, const ScoreEntry& entry, int rank, int difficulty);

    // Table indices; -1 when an argument is out of range.
    static int RankingIndex(int character, int difficulty, int rank);
    static int PracticeIndex(int character, int difficulty, int stage);

    std::vector<uint8_t> Serialize() const;

    int32_t size = kFileSize;
    int32_t version = kVersion;
    ScoreEntry ranking[kRankingCount];
    ScoreEntry practiceBest[kPracticeCount];
    uint8_t unlock[kFlagCount] = {};
};

class SpellResults {
public:
    static constexpr int32_t kCount = 162;   // 3 characters x 9 spells x 6 difficulties
    static constexpr int32_t kFileSize = 4 + 4 * 4 * kCount;
    static constexpr const char* kPath = "dat\\spellresult.dat";
    static constexpr const char* kBackupPath = "dat\\spellresult.dat.bak";

    SpellResults() { Clear(); }

    void Clear();
    // Reads "dat\spellresult.dat". When it is missing or damaged the counters stay zero
    // and an all-zero file is written (a damaged one is first kept as
    // "dat\spellresult.dat.bak", or the next free numbered backup, and logged); the
    // result is then false.
    bool Load();
    // Writes count and the four arrays atomically. False when it cannot be written.
    bool Save() const;
    // Element of character, spell and difficulty; -1 when any is out of range.
    static int Index(int character, int spell, int difficulty);

    // A file may hold any count: adding one stops at the largest count, and what the
    // screens show is clamped to 0..999 (three digits).
    static constexpr int32_t kShownMax = 999;
    static void CountOne(int32_t& counter);
    static int32_t Shown(int64_t count);

    int32_t count = kCount;
    int32_t gameAttempts[kCount];       // started in the story game or stage practice
    int32_t gameCaptures[kCount];       // captured there
    int32_t practiceAttempts[kCount];   // started in spell practice
    int32_t practiceCaptures[kCount];   // captured there
};

class SpellNames {
public:
    static constexpr int kCount = 54;       // 9 spells x 6 difficulties
    static constexpr int kMaxBytes = 47;    // CP932 bytes of one name
    static constexpr const char* kPath = "dat\\spellname.txt";

    // Reads "dat\spellname.txt", one name a line in index order; names the file lacks
    // read "名称未設定". A file that cannot be opened changes nothing.
    void Load();
    // Name of spell x 6 + difficulty; "" when the index is out of range.
    const char* Get(int index) const;

    char names[kCount][kMaxBytes + 1] = {};
};

extern ScoreData g_scoreData;
extern SpellResults g_spellResults;
extern SpellNames g_spellNames;

inline void LoadSpellNames() { g_spellNames.Load(); }
