/*
 * Reads, checks and builds replay files, plus the per-stage record files a replay is stitched
 * from. Each record type writes and reads its fixed-order little fields through ByteWriter and
 * ByteReader. CheckReplay walks the layout: header, then a story or practice summary, then the
 * stage blocks, with nothing left over; the load, list and save paths all pass through it. Saving
 * copies the start and input record files byte for byte behind a fresh header and summary. The
 * assembled image must pass CheckReplay before the atomic file replaces the slot.
 */
#include "framework/replay_file.h"

#include <cstdio>
#include <cstring>

#include "framework/file_util.h"
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "platform/kit.h"

namespace {

// Copied into every saved header's button words; CheckReplay reads those words but never tests
// them.
constexpr int32_t kDefaultButtons[5] = {0x10, 0x20, 0x40, 0x80, 0x1000};
constexpr uint16_t kMaxNameCode = 80;   // the last name glyph

// Log lines of the replay check, one per fault.
constexpr const char* kBadLength = "リプレイデータの長さの異常が確認されました。\n";
constexpr const char* kBadVersion = "バージョン違いのリプレイが確認されました。\n";
constexpr const char* kBadMode = "プレイモードの異常が確認されました。\n";
constexpr const char* kBadName = "レコードネームの異常が確認されました。\n";
constexpr const char* kBadDifficulty = "難易度の異常が確認されました。\n";
constexpr const char* kBadCharacter = "キャラ選択の異常が確認されました。\n";
constexpr const char* kBadStage = "ステージ数の異常が確認されました。\n";
constexpr const char* kBadShotType = "ショットタイプの異常が確認されました。\n";
constexpr const char* kBadRuns = "入力データの異常が確認されました。\n";
constexpr const char* kBadStart = "開始データの異常が確認されました。\n";
constexpr const char* kCannotOpen = "リプレイファイルを開けませんでした。\n";

// snprintf truncates to 63 characters; %1d is only a minimum width, so stage 12 still gives
// "stage12".
std::string Numbered(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// The game's running totals (grazes, special items, kills) a stage can start with.
// One stage at its longest (108000 runs of 255 frames) grazes, kills and collects far
// fewer; a start beyond this is no play's, and counting on from it could overflow.
constexpr int32_t kMaxStartTotal = 99999999;

bool TotalInRange(int32_t v) { return v >= 0 && v <= kMaxStartTotal; }

// Bounds a start record read from a replay before it reaches play state, e.g. lives 0..99 and
// bombs 0..10. A score is split into a low part of up to 8 digits and a high part of 0..99.
bool StartInRange(const StageStartRecord& s) {
    return s.scoreLow >= 0 && s.scoreLow <= 99999999 && s.scoreHigh >= 0 && s.scoreHigh <= 99 &&
           s.power >= 0 && s.power <= 99 && s.lives >= 0 && s.lives <= 99 && s.bombs >= 0 &&
           s.bombs <= 10 && s.gauge >= 0 && s.gauge <= 50000 && s.extendIndex >= 0 &&
           s.extendIndex <= 7 && TotalInRange(s.grazeTotal) && TotalInRange(s.specialItemsTotal) &&
           TotalInRange(s.killsTotal);
}

// One log line for a refused replay: the file, then the check that failed.
void LogReplayFault(const char* gamePath, const char* line) {
    // With a null path, only the fault line is logged.
    const std::string text = gamePath ? std::string(gamePath) + ": " + line : std::string(line);
    AppendLogLine(text.c_str());
}

// Reads one stage block: the optional start record, the input header and the runs.
const char* ReadStage(ByteReader& r, bool withStart, int32_t summaryRuns, ReplayStage& out) {
    // Set before any read, so a block that fails midway still records whether a start record was
    // expected.
    out.hasStart = withStart;
    if (withStart) {
        out.start.Read(r);
        if (r.failed()) return kBadLength;
        // Checked before the input header is read, so a bad start is reported even if the rest is
        // also broken.
        if (!StartInRange(out.start)) return kBadStart;
    }
    out.input.Read(r);
    if (r.failed()) return kBadLength;
    // The summary and the stage's own header must agree on the run count.
    if (out.input.runCount != summaryRuns) return kBadRuns;
    // Callers have already limited summaryRuns to 0..108000, so the product fits. Checking it
    // against the bytes left stops a forged count from resizing the vector beyond the data.
    // Example: 1000 runs need 4000 bytes.
    if (static_cast<size_t>(summaryRuns) * 4 > r.remaining()) return kBadLength;
    out.runs.resize(static_cast<size_t>(summaryRuns));
    for (ReplayRun& run : out.runs) {
        run.buttons = r.U8();
        run.stickX = r.U8();
        run.stickY = r.U8();
        run.length = r.U8();
        // A zero-length run or a stick byte of 255 rejects the whole replay, so playback only sees
        // runs of 1..255 frames with sticks 0..254.
        if (run.length == 0 || run.stickX > 254 || run.stickY > 254) return kBadRuns;
    }
    return nullptr;
}

}  // namespace

// ---- paths ----------------------------------------------------------------------

std::string StageStartPath(int stage) { return Numbered("dat\\stage%1d_ini", stage); }
std::string InputRecordPath(int stage) { return Numbered("dat\\stage%1d_pry", stage); }
std::string ReplaySlotPath(int slot) { return Numbered("rpy\\ombrel_replay%02d.rpy", slot); }
std::string DemoReplayPath(int demo) { return Numbered("dat\\demo%01d.rpy", demo); }

// ---- records --------------------------------------------------------------------

void StageStartRecord::Write(ByteWriter& w) const {
    // Thirteen 4-byte words in this fixed order make the 52 bytes of kSize; Read must use the same
    // order.
    for (int32_t v : {scoreLow, scoreHigh, power, lives, bombs, grazeTotal, specialItemsTotal,
                      reserved1, gauge, extendIndex, killsTotal, reserved2, seed})
        w.I32(v);
}

void StageStartRecord::Read(ByteReader& r) {
    for (int32_t* v : {&scoreLow, &scoreHigh, &power, &lives, &bombs, &grazeTotal,
                       &specialItemsTotal, &reserved1, &gauge, &extendIndex, &killsTotal,
                       &reserved2, &seed})
        *v = r.I32();
}

void InputRecordHeader::Write(ByteWriter& w) const {
    // The four reserved words, then three more, give the 28 bytes of kSize.
    for (int32_t v : reserved) w.I32(v);
    w.I32(runCount);
    w.I32(stageScoreLow);
    w.I32(stageScoreHigh);
}

void InputRecordHeader::Read(ByteReader& r) {
    for (int32_t& v : reserved) v = r.I32();
    runCount = r.I32();
    stageScoreLow = r.I32();
    stageScoreHigh = r.I32();
}

// The button defaults here match kDefaultButtons. The fields add up to 120 bytes: 64 + 4 + 4 + 20
// + 1 + 3 + 2 + 16 + 2 + 2 + 2.
ReplayHeader::ReplayHeader()
    : reserved{},
      version(kReplayVersion),
      date(20100101),
      buttons{0x10, 0x20, 0x40, 0x80, 0x1000},
      shotType(0),
      reserved2{},
      mode(ReplayMode::Story),
      name{},
      difficulty(2),
      character(0),
      stage(1) {}

void ReplayHeader::Write(ByteWriter& w) const {
    w.Bytes(reserved, sizeof reserved);
    w.I32(version);
    w.I32(date);
    for (int32_t b : buttons) w.I32(b);
    w.U8(shotType);
    w.Bytes(reserved2, sizeof reserved2);
    // Mode, name and the last three fields are 16-bit, unlike the 32-bit version, date and
    // buttons.
    w.U16(mode);
    for (uint16_t c : name) w.U16(c);
    w.U16(difficulty);
    w.U16(character);
    w.U16(stage);
}

void ReplayHeader::Read(ByteReader& r) {
    r.Bytes(reserved, sizeof reserved);
    version = r.I32();
    date = r.I32();
    for (int32_t& b : buttons) b = r.I32();
    shotType = r.U8();
    r.Bytes(reserved2, sizeof reserved2);
    mode = r.U16();
    for (uint16_t& c : name) c = r.U16();
    difficulty = r.U16();
    character = r.U16();
    stage = r.U16();
}

// ---- stage record files ---------------------------------------------------------

bool WriteStageStart(const char* gamePath, const StageStartRecord& record) {
    ByteWriter w;
    record.Write(w);
    return WriteFileAtomic(gamePath, w.bytes);
}

// The reserved words keep their 0 defaults.
StageStartRecord MakeStageStart(const GameState& s) {
    StageStartRecord r;
    r.scoreLow = s.scoreLow;
    r.scoreHigh = s.scoreHigh;
    r.power = s.power;
    r.lives = s.lives;
    r.bombs = s.bombs;
    r.grazeTotal = s.grazeTotal;
    r.specialItemsTotal = s.specialItemsTotal;
    r.gauge = s.gauge;
    r.extendIndex = s.extendIndex;
    r.killsTotal = s.killsTotal;
    r.seed = s.seed;
    return r;
}

void ApplyStageStart(const StageStartRecord& r, GameState& s) {
    s.scoreLow = r.scoreLow;
    s.scoreHigh = r.scoreHigh;
    s.power = r.power;
    // lives and bombs are narrowed to 16 bits; a record that passed StartInRange always fits.
    s.lives = static_cast<uint16_t>(r.lives);
    s.bombs = static_cast<uint16_t>(r.bombs);
    s.grazeTotal = r.grazeTotal;
    s.specialItemsTotal = r.specialItemsTotal;
    s.gauge = r.gauge;
    s.extendIndex = r.extendIndex;
    s.killsTotal = r.killsTotal;
    s.seed = r.seed;
}

bool WriteInputRecord(int stage, int32_t stageScoreLow, int32_t stageScoreHigh,
                      const ReplayRun* runs, int32_t count) {
    // A null runs pointer is allowed only when count is 0.
    if (count < 0 || count > kMaxReplayRuns || (count > 0 && !runs)) return false;
    // The reserved words keep their default of -1.
    InputRecordHeader h;
    h.runCount = count;
    h.stageScoreLow = stageScoreLow;
    h.stageScoreHigh = stageScoreHigh;
    ByteWriter w;
    h.Write(w);
    for (int32_t i = 0; i < count; ++i) {
        w.U8(runs[i].buttons);
        w.U8(runs[i].stickX);
        w.U8(runs[i].stickY);
        w.U8(runs[i].length);
    }
    return WriteFileAtomic(InputRecordPath(stage).c_str(), w.bytes);
}

bool ReadInputRecordHeader(int stage, InputRecordHeader& out) {
    // Only stages 1 and 2 have input records.
    if (stage < 1 || stage > 2) return false;
    std::vector<uint8_t> bytes;
    if (!ReadDataFile(InputRecordPath(stage).c_str(), bytes)) return false;
    ByteReader r(bytes);
    // Read into a local so out is left untouched when the file is too short.
    InputRecordHeader h;
    h.Read(r);
    if (r.failed()) return false;
    out = h;
    return true;
}

int32_t ReadInputRunCount(int stage) {
    InputRecordHeader h;
    if (!ReadInputRecordHeader(stage, h)) return 0;
    // Gives 0 both for a missing file and for a count outside 0..108000, so callers cannot tell
    // the two apart.
    return h.runCount >= 0 && h.runCount <= kMaxReplayRuns ? h.runCount : 0;
}

// ---- reading and checking -------------------------------------------------------

const char* CheckReplay(const uint8_t* data, size_t size, ReplayFile* file, ReplayInfo* info) {
    // Without a file or info from the caller, results go to locals. The same check then serves
    // pure validation, list summaries and full loads.
    ReplayFile local;
    ReplayFile& f = file ? *file : local;
    f = ReplayFile{};
    ReplayInfo scratch;
    ReplayInfo& in = info ? *info : scratch;
    ByteReader r(data, size);

    ReplayHeader& h = f.header;
    h.Read(r);
    if (r.failed()) return kBadLength;
    // Each info field is copied before its own test, so a rejected replay still shows everything
    // read up to the fault.
    in.version = h.version;
    if (h.version != kReplayVersion) return kBadVersion;
    in.date = h.date;
    in.mode = h.mode;
    if (h.mode != ReplayMode::Story && h.mode != ReplayMode::Practice) return kBadMode;
    for (int i = 0; i < 8; ++i) {
        if (h.name[i] > kMaxNameCode) return kBadName;
        in.name[i] = h.name[i];
    }
    in.difficulty = h.difficulty;
    if (h.difficulty > 5) return kBadDifficulty;
    in.character = h.character;
    if (h.character > 2) return kBadCharacter;
    in.stage = h.stage;
    // A story stage of 3 means both stages were cleared; a practice covers only stage 1 or 2.
    if (h.mode == ReplayMode::Story ? (h.stage < 1 || h.stage > 3) : (h.stage < 1 || h.stage > 2))
        return kBadStage;
    if (h.shotType > 2) return kBadShotType;

    if (h.mode == ReplayMode::Story) {
        StorySummary& s = f.story;
        for (int32_t& v : s.scoreLow) v = r.I32();
        for (int32_t& v : s.scoreHigh) v = r.I32();
        for (int32_t& v : s.runCount) v = r.I32();
        if (r.failed()) return kBadLength;
        for (int i = 0; i < 3; ++i) {
            in.scoreLow[i] = s.scoreLow[i];
            in.scoreHigh[i] = s.scoreHigh[i];
        }
        // Both stage 2 and stage 3 give two blocks, because a story never has more than two
        // recorded stages.
        f.stageCount = h.stage < 2 ? h.stage : 2;
        for (int i = 0; i < f.stageCount; ++i) {
            // The range check comes before ReadStage so its size arithmetic cannot overflow.
            if (s.runCount[i] < 0 || s.runCount[i] > kMaxReplayRuns) return kBadRuns;
            if (const char* bad = ReadStage(r, true, s.runCount[i], f.stages[i])) return bad;
        }
    } else {
        PracticeSummary& s = f.practice;
        s.scoreLow = r.I32();
        s.scoreHigh = r.I32();
        s.runCount = r.I32();
        s.seed = r.I32();
        if (r.failed()) return kBadLength;
        // A practice's score goes only into the final slot, leaving the stage slots 0.
        in.scoreLow[2] = s.scoreLow;
        in.scoreHigh[2] = s.scoreHigh;
        f.stageCount = 1;
        if (s.runCount < 0 || s.runCount > kMaxReplayRuns) return kBadRuns;
        if (const char* bad = ReadStage(r, false, s.runCount, f.stages[0])) return bad;
    }
    // Trailing bytes are refused, so the length must match exactly. Example: a practice with 500
    // runs must be 120 + 16 + 28 + 2000 = 2164 bytes.
    if (r.remaining() != 0) return kBadLength;
    return nullptr;
}

bool ReadReplayInfo(const uint8_t* data, size_t size, ReplayInfo& info, const char* gamePath) {
    if (const char* bad = CheckReplay(data, size, nullptr, &info)) {
        LogReplayFault(gamePath, bad);
        info.status = ReplayStatus::Invalid;
        return false;
    }
    info.status = ReplayStatus::Valid;
    return true;
}

bool ReadReplayInfoFile(const char* gamePath, ReplayInfo& info) {
    std::vector<uint8_t> bytes;
    // A missing file is an empty slot, not a fault, so nothing is logged.
    if (!DataFileExists(gamePath)) {
        info.status = ReplayStatus::NoFile;
        return false;
    }
    if (!ReadDataFile(gamePath, bytes)) {
        // A file that exists but cannot be read is logged with the length line.
        LogReplayFault(gamePath, kBadLength);
        info.status = ReplayStatus::Invalid;
        return false;
    }
    return ReadReplayInfo(bytes.data(), bytes.size(), info, gamePath);
}

bool LoadReplayFile(const char* gamePath, ReplayFile& out) {
    std::vector<uint8_t> bytes;
    // Unlike the list path, a missing file here is logged as unopenable.
    if (!ReadDataFile(gamePath, bytes)) {
        LogReplayFault(gamePath, kCannotOpen);
        return false;
    }
    if (const char* bad = CheckReplay(bytes.data(), bytes.size(), &out, nullptr)) {
        LogReplayFault(gamePath, bad);
        return false;
    }
    return true;
}

// ---- assembling -----------------------------------------------------------------

void ReplayAssembler::AddHeader(const ReplayHeader& header) {
    ByteWriter w;
    header.Write(w);
    bytes_.insert(bytes_.end(), w.bytes.begin(), w.bytes.end());
}

void ReplayAssembler::AddStorySummary(const StorySummary& s) {
    ByteWriter w;
    for (int32_t v : s.scoreLow) w.I32(v);
    for (int32_t v : s.scoreHigh) w.I32(v);
    for (int32_t v : s.runCount) w.I32(v);
    bytes_.insert(bytes_.end(), w.bytes.begin(), w.bytes.end());
}

void ReplayAssembler::AddPracticeSummary(const PracticeSummary& s) {
    ByteWriter w;
    w.I32(s.scoreLow);
    w.I32(s.scoreHigh);
    w.I32(s.runCount);
    w.I32(s.seed);
    bytes_.insert(bytes_.end(), w.bytes.begin(), w.bytes.end());
}

// Only the first n bytes are appended, so anything past them in the record file is dropped.
bool ReplayAssembler::AddRecordFile(const char* gamePath, size_t n) {
    std::vector<uint8_t> file;
    if (!ReadDataFile(gamePath, file) || file.size() < n) return false;
    bytes_.insert(bytes_.end(), file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

bool ReplayAssembler::Commit(AtomicFile& file, std::string* failure) const {
    if (const char* bad = CheckReplay(bytes_.data(), bytes_.size(), nullptr, nullptr)) {
        if (failure) {
            *failure = bad;
            while (!failure->empty() && failure->back() == '\n') failure->pop_back();
        }
        file.Discard();
        return false;
    }
    if (!file.Write(bytes_.data(), bytes_.size()) || !file.Commit()) {
        // An empty failure string tells the caller the image was valid and only the write failed.
        if (failure) failure->clear();   // the check passed: the write itself failed
        return false;
    }
    return true;
}

bool SaveReplayFromStageRecords(const char* gamePath, const ReplayInfo& info, uint8_t shotType,
                                int32_t seed,
                                const std::function<void(const std::string&)>& step) {
    // say tolerates an empty step callback. fail emits the specific line, then the generic
    // write-failure line, and yields false.
    auto say = [&](const std::string& line) {
        if (step) step(line);
    };
    auto fail = [&](const std::string& line) {
        say(line);
        say("ファイルの書き出しに失敗しました。");
        return false;
    };

    // The slot's file is made first (as a temp file beside it); it replaces the slot
    // only once the whole replay is in it.
    AtomicFile file;
    // The slot is left as it was whenever a later step fails.
    if (!file.Create(gamePath)) return fail(std::string("ファイル") + gamePath + "の作成に失敗しました。");
    say(std::string("ファイル") + gamePath + "を作成しました。");

    ReplayAssembler a;
    ReplayHeader h;
    h.date = info.date;
    h.mode = info.mode;
    for (int i = 0; i < 8; ++i) h.name[i] = info.name[i];
    h.difficulty = info.difficulty;
    h.character = info.character;
    h.stage = info.stage;
    h.shotType = shotType;
    for (int i = 0; i < 5; ++i) h.buttons[i] = kDefaultButtons[i];
    a.AddHeader(h);
    say("基本設定を書き出しました。");

    // Stages whose records go in, with their run counts.
    int stages[2] = {0, 0};
    int stageCount = 0;
    if (info.mode == ReplayMode::Story) {
        // Each stage's score is the one its input record kept; the final score is
        // the game's. A stage not played is 0 everywhere.
        StorySummary s;
        // Stages 2 and 3 both record two stages.
        stageCount = info.stage < 2 ? info.stage : 2;
        for (int i = 0; i < stageCount; ++i) {
            InputRecordHeader record;
            // A stage with no readable input record keeps zero score and zero runs.
            if (!ReadInputRecordHeader(i + 1, record)) continue;
            s.scoreLow[i] = record.stageScoreLow;
            s.scoreHigh[i] = record.stageScoreHigh;
            s.runCount[i] = ReadInputRunCount(i + 1);
        }
        s.scoreLow[2] = info.scoreLow[2];
        s.scoreHigh[2] = info.scoreHigh[2];
        a.AddStorySummary(s);
        stages[0] = 1;
        stages[1] = 2;
    } else {
        PracticeSummary s;
        s.scoreLow = info.scoreLow[2];
        s.scoreHigh = info.scoreHigh[2];
        s.runCount = ReadInputRunCount(info.stage);
        s.seed = seed;
        a.AddPracticeSummary(s);
        stageCount = 1;
        stages[0] = info.stage;
    }
    say("初期設定を書き出しました。");

    for (int i = 0; i < stageCount; ++i) {
        int stage = stages[i];
        // The run count is read again here to size the copy. It must equal the summary's count, or
        // Commit's check rejects the image.
        int32_t runs = ReadInputRunCount(stage);
        if (info.mode == ReplayMode::Story) {
            std::string ini = StageStartPath(stage);
            // Story blocks start with a 52-byte start record; practice blocks have none, matching
            // ReadStage's withStart.
            if (!a.AddRecordFile(ini.c_str(), StageStartRecord::kSize))
                return fail(ini + "の結合に失敗しました。");
        }
        std::string pry = InputRecordPath(stage);
        // Example: 1000 runs copy 28 + 4000 = 4028 bytes of the input file.
        if (!a.AddRecordFile(pry.c_str(),
                             InputRecordHeader::kSize + 4 * static_cast<size_t>(runs)))
            return fail(pry + "の結合に失敗しました。");
        say("ステージ" + std::to_string(stage) + "のデータを書き出しました。");
        say("書き込みフレーム数:" + std::to_string(runs));
    }

    std::string why;
    // The whole image is checked here before anything reaches the slot. Example: a story with 1000
    // and 2000 runs is 120 + 32 + 4080 + 8080 = 12312 bytes.
    if (!a.Commit(file, &why))
        return fail(why.empty() ? std::string("ファイル") + gamePath + "の書き込みに失敗しました。" : why);
    say("ファイルの書き込みを正常に終了しました。");
    return true;
}

bool BuildReplayInfo(const GameState& gs, int32_t date, ReplayInfo& out) {
    ReplayInfo info;
    info.date = date;
    info.difficulty = gs.difficulty;
    info.character = gs.character;
    info.stage = gs.stage;
    if (gs.mode == GameMode::Story) {
        info.mode = ReplayMode::Story;
        // A story that has not reached stage 1 has nothing to save.
        if (gs.stage < 1) return false;
        const int stages = gs.stage < 2 ? gs.stage : 2;
        for (int i = 0; i < stages; ++i) {
            InputRecordHeader record;
            if (!ReadInputRecordHeader(i + 1, record)) return false;
            info.scoreLow[i] = record.stageScoreLow;
            info.scoreHigh[i] = record.stageScoreHigh;
        }
    } else if (gs.mode == GameMode::StagePractice) {
        info.mode = ReplayMode::Practice;
        // A practice's score fills both the first and the final slot.
        info.scoreLow[0] = gs.scoreLow;
        info.scoreHigh[0] = gs.scoreHigh;
    } else {
        return false;
    }
    info.scoreLow[2] = gs.scoreLow;
    info.scoreHigh[2] = gs.scoreHigh;
    info.status = ReplayStatus::Valid;
    // out is written only on success.
    out = info;
    return true;
}

// ---- drawing --------------------------------------------------------------------

void DrawReplayInfo(int32_t y, const ReplayInfo& info, bool showName, const ReplayRowArt& art) {
    Kit& k = kit();
    auto glyph = [&](int x, int code) {
        // Codes outside 0..80, or a null glyph table, draw nothing.
        if (art.letters && code >= 0 && code <= kMaxNameCode) k.DrawImage(x, y, art.letters[code], 1);
    };
    switch (info.status) {
    case ReplayStatus::NoFile: {
        const int kDash = 66;
        for (int x : {100, 120, 140, 160, 180, 210}) glyph(x, kDash);
        if (showName)
            for (int i = 0; i < 8; ++i) glyph(240 + 20 * i, kDash);
        for (int i = 0; i < 10; ++i) glyph(410 + 20 * i, kDash);
        glyph(620, kDash);
        break;
    }
    case ReplayStatus::Valid: {
        // A negative date is drawn as 0. For a yyyymmdd date such as 20100315, the two calls draw
        // 03 at x 100 and 15 at x 160.
        int32_t date = info.date < 0 ? 0 : info.date;
        if (art.digits20) {
            DrawNumber(date / 100 % 100, 100, y, art.digits20, 20, 30, 2, AlignLeft,
                       LeadingZeros::Yes, Separators::No, 1.0f);
            DrawNumber(date % 100, 160, y, art.digits20, 20, 30, 2, AlignLeft,
                       LeadingZeros::Yes, Separators::No, 1.0f);
        }
        glyph(140, 67);
        glyph(210, info.mode == ReplayMode::Story ? 1 : 18);
        if (showName)
            for (int i = 0; i < 8; ++i) glyph(240 + 20 * i, info.name[i]);
        if (art.digits20) {
            int32_t score = info.scoreLow[2] < 0 ? 0 : info.scoreLow[2];
            // A negative final low score is drawn as 0; the high part is not drawn.
            DrawTenDigitNumber(score, 608, y, art.digits20, 20, 30, Separators::No, 1.0f);
        }
        // Stage 3 is drawn as name glyph 3 rather than as a digit.
        if (info.stage == 3)
            glyph(618, 3);
        else if (art.digits20)
            DrawNumber(info.stage, 618, y, art.digits20, 20, 30, 1, AlignLeft, LeadingZeros::No,
                       Separators::No, 1.0f);
        break;
    }
    case ReplayStatus::Invalid:
        // Every invalid slot shows this same notice, whichever check failed.
        k.DrawTextWithFont(180, y + 2, "リプレイデータのバージョンが違います", 0xFFFFFFFFu, art.font14, 0);
        break;
    default:
        break;
    }
}
