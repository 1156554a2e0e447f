#include "framework/records.h"

#include <cstring>
#include <string>

#include "framework/file_util.h"
#include "platform/kit.h"

ScoreData g_scoreData;
SpellResults g_spellResults;
SpellNames g_spellNames;

namespace {

constexpr int32_t kDefaultDate = 20010101;
constexpr int32_t kDefaultNames[4][8] = {
    {13, 9, 16, 14, 20, 9, 11, 14},
    {21, 9, 28, 23, 8, 1, 0, 0},
    {13, 5, 9, 12, 9, 16, 7, 0},
    {16, 9, 22, 14, 9, 20, 0, 0},
};

// Keeps a damaged record file aside so the player can still recover it.
void BackUp(const char* path, const char* backup) {
    if (!RenameDataFile(path, backup))
        AppendLogLine("記録ファイルの退避に失敗しました。\n");
}

}  // namespace

// ---- ScoreEntry -------------------------------------------------------------

void ScoreEntry::Write(ByteWriter& w) const {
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
        e.scoreLow = 1000000 - 50000 * (k % 10);
        std::memcpy(e.name, kDefaultNames[k % 4], sizeof e.name);
    }
    for (int k = 0; k < kPracticeCount; ++k) {
        ScoreEntry& e = practiceBest[k];
        e = ScoreEntry{};
        e.date = kDefaultDate;
        e.stage = static_cast<int16_t>(k % 2 + 1);
        e.scoreLow = k % 2 == 0 ? 1000000 : 700000;
        std::memcpy(e.name, kDefaultNames[k % 4], sizeof e.name);
    }
    std::memset(unlock, 0, sizeof unlock);
    unlock[UnlockFlag::Stage1] = 1;
    unlock[UnlockFlag::FirstRun] = 1;
    unlock[UnlockFlag::SixthDifficulty] = 1;
}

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
    bool read = ReadDataFile(kPath, bytes, kFileSize);
    ByteReader r(bytes);
    int32_t fileSize = r.I32();
    int32_t fileVersion = r.I32();
    if (!read || bytes.size() != static_cast<size_t>(kFileSize) || fileSize != kFileSize ||
        fileVersion != kVersion) {
        kit().ShowMessageBox("存在するデータのバージョンが違います。\nデータを初期化します。",
                             "エラー", MsgIcon::Warning, MsgButtons::Ok);
        BackUp(kPath, kBackupPath);
        return false;
    }
    size = fileSize;
    version = fileVersion;
    for (ScoreEntry& e : ranking) e.Read(r);
    for (ScoreEntry& e : practiceBest) e.Read(r);
    r.Bytes(unlock, sizeof unlock);
    return true;
}

bool ScoreData::Save() const { return WriteFileAtomic(kPath, Serialize()); }

int ScoreData::RankingIndex(int character, int difficulty, int rank) {
    if (character < 0 || character > 2 || difficulty < 0 || difficulty > 5 || rank < 1 || rank > 10)
        return -1;
    return (character * 6 + difficulty) * 10 + rank - 1;
}

int ScoreData::PracticeIndex(int character, int difficulty, int stage) {
    if (character < 0 || character > 2 || difficulty < 0 || difficulty > 5 || stage < 1 || stage > 2)
        return -1;
    return (character * 6 + difficulty) * 2 + stage - 1;
}

void ScoreData::Insert(int character, const ScoreEntry& entry, int rank, int difficulty) {
    int at = RankingIndex(character, difficulty, rank);
    if (at < 0) return;
    int last = RankingIndex(character, difficulty, 10);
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
    return character * 54 + spell * 6 + difficulty;
}

bool SpellResults::Load() {
    Clear();
    std::vector<uint8_t> bytes;
    bool exists = DataFileExists(kPath);
    bool read = exists && ReadDataFile(kPath, bytes, kFileSize);
    ByteReader r(bytes);
    int32_t fileCount = r.I32();
    if (!read || bytes.size() != static_cast<size_t>(kFileSize) || fileCount != kCount) {
        if (exists) BackUp(kPath, kBackupPath);
        Save();
        return false;
    }
    for (int32_t& v : gameAttempts) v = r.I32();
    for (int32_t& v : gameCaptures) v = r.I32();
    for (int32_t& v : practiceAttempts) v = r.I32();
    for (int32_t& v : practiceCaptures) v = r.I32();
    return true;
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
    if (!ReadDataFile(kPath, bytes, 1u << 20)) return;
    TextLineReader lines(std::move(bytes));
    std::string line;
    for (auto& name : names) {
        if (!lines.Next(line, kMaxBytes)) line = "名称未設定";
        std::memset(name, 0, sizeof name);
        std::memcpy(name, line.data(), line.size());
    }
}

const char* SpellNames::Get(int index) const {
    if (index < 0 || index >= kCount) return "";
    return names[index];
}
