/*
 * Keeps the process-wide score tables, spell counters and spell names. ScoreData loads into a
 * scratch record and copies it in only after the size, version and table checks pass. SpellResults
 * loads into cleared arrays and rewrites the file when it is missing or the wrong size. Each
 * binary record is written and read field by field through ByteWriter and ByteReader in one fixed
 * order, so that order is the file layout.
 */
#include "framework/records.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "framework/file_util.h"
#include "platform/kit.h"

ScoreData g_scoreData;
SpellResults g_spellResults;
SpellNames g_spellNames;

namespace {

constexpr int32_t kDefaultDate = 20010101;
// Four default names as glyph codes, used in turn by the default table lines (k % 4).
constexpr int32_t kDefaultNames[4][8] = {
    {13, 9, 16, 14, 20, 9, 11, 14},
    {21, 9, 28, 23, 8, 1, 0, 0},
    {13, 5, 9, 12, 9, 16, 7, 0},
    {16, 9, 22, 14, 9, 20, 0, 0},
};

constexpr int32_t kMaxNameCode = 80;        // the last name glyph
// The two limits together allow ten decimal digits: up to 99 in the high part and eight digits in
// the low part.
constexpr int32_t kMaxScoreLow = 99999999;  // the low part's eight digits
constexpr int32_t kMaxScoreHigh = 99;       // two more digits above them

// What a score table line must hold: name codes of drawn glyphs and a score within
// its digits. Empty text when it does.
std::string EntryFault(const ScoreEntry& e) {
    for (int32_t c : e.name)
        if (c < 0 || c > kMaxNameCode) return "名前の文字コードが範囲外です";
    if (e.scoreLow < 0 || e.scoreLow > kMaxScoreLow || e.scoreHigh < 0 || e.scoreHigh > kMaxScoreHigh)
        return "スコアが桁数を超えています";
    return "";
}

// Strictly lower, so equal scores are never out of order.
bool Below(const ScoreEntry& a, const ScoreEntry& b) {
    return a.scoreHigh < b.scoreHigh || (a.scoreHigh == b.scoreHigh && a.scoreLow < b.scoreLow);
}

// Every line valid, and each story table in rank order (ties allowed: a new score
// goes below an equal one). Empty text when the tables hold.
std::string TableFault(const ScoreData& s) {
    for (const ScoreEntry& e : s.ranking)
        if (std::string why = EntryFault(e); !why.empty()) return why;
    for (const ScoreEntry& e : s.practiceBest)
        if (std::string why = EntryFault(e); !why.empty()) return why;
    // Each of the 18 tables of ten starts at a multiple of 10. A line scoring lower than the line
    // after it fails the check.
    for (int t = 0; t < ScoreData::kRankingCount; t += 10)
        for (int r = 1; r < 10; ++r)
            if (Below(s.ranking[t + r - 1], s.ranking[t + r])) return "順位表のスコアの並びが違います";
    return "";
}

}  // namespace

// ---- ScoreEntry -------------------------------------------------------------

void ScoreEntry::Write(ByteWriter& w) const {
    // 4 + 32 + 4 + 4 + 2 + 2 = 48 bytes. Read uses the same order, so the two must change
    // together.
    w.I32(date);
    for (int32_t c : name) w.I32(c);
    w.I32(scoreLow);
    w.I32(scoreHigh);
    w.I16(stage);
    w.Bytes(reserved, sizeof reserved);
}

void ScoreEntry::Read(ByteReader& r) {
    date = r.I32();
    for (int32_t& c : name) c = r.I32();
    scoreLow = r.I32();
    scoreHigh = r.I32();
    stage = r.I16();
    r.Bytes(reserved, sizeof reserved);
}

// ---- ScoreData --------------------------------------------------------------

void ScoreData::Reset() {
    size = kFileSize;
    version = kVersion;
    for (int k = 0; k < kRankingCount; ++k) {
        ScoreEntry& e = ranking[k];
        e = ScoreEntry{};
        e.date = kDefaultDate;
        e.stage = 1;
        // Ranks 1..10 of each table get 1,000,000 down to 550,000, in steps of 50,000.
        e.scoreLow = 1000000 - 50000 * (k % 10);
        std::memcpy(e.name, kDefaultNames[k % 4], sizeof e.name);
    }
    for (int k = 0; k < kPracticeCount; ++k) {
        ScoreEntry& e = practiceBest[k];
        e = ScoreEntry{};
        e.date = kDefaultDate;
        e.stage = static_cast<int16_t>(k % 2 + 1);
        // An even index is stage 1 in PracticeIndex's layout and gets 1,000,000; an odd index is
        // stage 2 and gets 700,000.
        e.scoreLow = k % 2 == 0 ? 1000000 : 700000;
        std::memcpy(e.name, kDefaultNames[k % 4], sizeof e.name);
    }
    std::memset(unlock, 0, sizeof unlock);
    unlock[UnlockFlag::Stage1] = 1;
    unlock[UnlockFlag::FirstRun] = 1;
    unlock[UnlockFlag::SixthDifficulty] = 1;
}

// 8 header bytes + 180 x 48 + 36 x 48 + 36 flag bytes = 10412, which equals kFileSize.
std::vector<uint8_t> ScoreData::Serialize() const {
    ByteWriter w;
    w.I32(size);
    w.I32(version);
    for (const ScoreEntry& e : ranking) e.Write(w);
    for (const ScoreEntry& e : practiceBest) e.Write(w);
    w.Bytes(unlock, sizeof unlock);
    return w.bytes;
}

bool ScoreData::Load() {
    if (!DataFileExists(kPath)) return false;
    std::vector<uint8_t> bytes;
    const bool read = ReadDataFile(kPath, bytes, kFileSize);
    // Parsing runs whatever the read returned; the length check below decides whether the parsed
    // record is used.
    ByteReader r(bytes);
    ScoreData file;
    file.size = r.I32();
    file.version = r.I32();
    for (ScoreEntry& e : file.ranking) e.Read(r);
    for (ScoreEntry& e : file.practiceBest) e.Read(r);
    r.Bytes(file.unlock, sizeof file.unlock);
    std::string why;
    // The checks run in this order, and the first one that fails is the reason kept with the
    // backup.
    if (!read || bytes.size() != static_cast<size_t>(kFileSize))
        why = "ファイルの長さが違います";
    else if (file.size != kFileSize)
        why = "サイズの値が違います";
    else if (file.version != kVersion)
        why = "バージョンが違います";
    else
        why = TableFault(file);
    if (!why.empty()) {
        kit().ShowMessageBox("存在するデータのバージョンが違います。\nデータを初期化します。",
                             "エラー", MsgIcon::Warning, MsgButtons::Ok);
        SetAsideDamagedFile(kPath, why);
        return false;
    }
    *this = file;
    return true;
}

bool ScoreData::Save() const { return WriteFileAtomic(kPath, Serialize()); }

int ScoreData::RankingIndex(int character, int difficulty, int rank) {
    if (character < 0 || character > 2 || difficulty < 0 || difficulty > 5 || rank < 1 || rank > 10)
        return -1;
    // Example: character 1, difficulty 2, rank 3 gives (6 + 2) * 10 + 2 = 82.
    return (character * 6 + difficulty) * 10 + rank - 1;
}

int ScoreData::PracticeIndex(int character, int difficulty, int stage) {
    if (character < 0 || character > 2 || difficulty < 0 || difficulty > 5 || stage < 1 || stage > 2)
        return -1;
    // Example: character 2, difficulty 5, stage 2 gives (12 + 5) * 2 + 1 = 35, the last element.
    return (character * 6 + difficulty) * 2 + stage - 1;
}

void ScoreData::Insert(int character, const ScoreEntry& entry, int rank, int difficulty) {
    int at = RankingIndex(character, difficulty, rank);
    if (at < 0) return;
    int last = RankingIndex(character, difficulty, 10);
    // Copies run from the bottom upward, so each entry moves before it is overwritten; the old
    // rank 10 is lost.
    for (int i = last; i > at; --i) ranking[i] = ranking[i - 1];
    ranking[at] = entry;
}

// ---- SpellResults -----------------------------------------------------------

void SpellResults::Clear() {
    count = kCount;
    std::memset(gameAttempts, 0, sizeof gameAttempts);
    std::memset(gameCaptures, 0, sizeof gameCaptures);
    std::memset(practiceAttempts, 0, sizeof practiceAttempts);
    std::memset(practiceCaptures, 0, sizeof practiceCaptures);
}

int SpellResults::Index(int character, int spell, int difficulty) {
    if (character < 0 || character > 2 || spell < 0 || spell > 8 || difficulty < 0 || difficulty > 5)
        return -1;
    // Example: character 2, spell 8, difficulty 5 gives 108 + 48 + 5 = 161, the last element.
    return character * 54 + spell * 6 + difficulty;
}

bool SpellResults::Load() {
    Clear();
    std::vector<uint8_t> bytes;
    const bool exists = DataFileExists(kPath);
    // The read is attempted only for an existing file. A missing file skips the backup below but
    // is still written with zeros.
    const bool read = exists && ReadDataFile(kPath, bytes, kFileSize);
    ByteReader r(bytes);
    const int32_t fileCount = r.I32();
    // kFileSize is 4 + 4 x 4 x 162 = 2596 bytes: the count, then four arrays of 162.
    if (!read || bytes.size() != static_cast<size_t>(kFileSize) || fileCount != kCount) {
        if (exists)
            SetAsideDamagedFile(kPath, !read || bytes.size() != static_cast<size_t>(kFileSize)
                                           ? "ファイルの長さが違います"
                                           : "記録の数が違います");
        // The cleared counters are written; Save's result is not used.
        Save();
        return false;
    }
    // Arrays are read in the same order Save writes them.
    for (int32_t& v : gameAttempts) v = r.I32();
    for (int32_t& v : gameCaptures) v = r.I32();
    for (int32_t& v : practiceAttempts) v = r.I32();
    for (int32_t& v : practiceCaptures) v = r.I32();
    return true;
}

void SpellResults::CountOne(int32_t& counter) {
    // Stops at INT32_MAX instead of wrapping to a negative count.
    if (counter < INT32_MAX) ++counter;
}

int32_t SpellResults::Shown(int64_t count) {
    // Example: 1500 shows as 999, and -3 shows as 0.
    return static_cast<int32_t>(count < 0 ? 0 : count > kShownMax ? kShownMax : count);
}

bool SpellResults::Save() const {
    ByteWriter w;
    w.I32(kCount);
    for (int32_t v : gameAttempts) w.I32(v);
    for (int32_t v : gameCaptures) w.I32(v);
    for (int32_t v : practiceAttempts) w.I32(v);
    for (int32_t v : practiceCaptures) w.I32(v);
    return WriteFileAtomic(kPath, w.bytes);
}

// ---- SpellNames -------------------------------------------------------------

void SpellNames::Load() {
    std::vector<uint8_t> bytes;
    // Files up to 1 MiB are read. A failed read leaves every name as it was.
    if (!ReadDataFile(kPath, bytes, 1u << 20)) return;
    TextLineReader lines(std::move(bytes));
    std::string line;
    for (auto& name : names) {
        // Once the file runs out of lines, each remaining slot gets the placeholder name.
        if (!lines.Next(line, kMaxBytes)) line = "名称未設定";
        // Zeroed first, so the bytes after the copied line stay zero and end the string.
        std::memset(name, 0, sizeof name);
        std::memcpy(name, line.data(), line.size());
    }
}

const char* SpellNames::Get(int index) const {
    if (index < 0 || index >= kCount) return "";
    return names[index];
}
