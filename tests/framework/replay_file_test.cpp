/*
 * Covers the replay format from its pieces to playback. The pieces are the 120-byte header and the
 * per-stage start records and input records under dat, which SaveReplayFromStageRecords joins into
 * a slot file under rpy. ReadReplayInfoFile, LoadReplayFile and CheckReplay then check the image.
 * Damaged images must give an invalid status and exactly one log line, and a failed save must
 * leave the old slot file untouched. A second fixture checks where DrawReplayInfo places each
 * glyph of one row of the replay list.
 */
#include "framework/replay_file.h"

#include <functional>
#include <string>
#include <vector>

#include "framework/file_util.h"
#include "framework/game_state.h"
#include "harness.h"
#include "platform/byte_order.h"

namespace {

// Little-endian accessors for the image; each offset must leave room for the word it touches.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) { return static_cast<int32_t>(le::Get32(&b[at])); }
int U16At(const std::vector<uint8_t>& b, size_t at) { return le::Get16(&b[at]); }
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { le::Put32(&b[at], static_cast<uint32_t>(v)); }
void PutU16(std::vector<uint8_t>& b, size_t at, int v) { le::Put16(&b[at], static_cast<uint16_t>(v)); }

// Builds n runs whose first byte is seed + i and whose last byte, the length, is 1 + i % 255, so
// no length is 0; the second byte, i % 255, stays below 255, and the damage cases treat a 0 length
// or a 255 there as faults.
std::vector<ReplayRun> Runs(int n, uint8_t seed) {
    std::vector<ReplayRun> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        r[static_cast<size_t>(i)] = {static_cast<uint8_t>(seed + i), static_cast<uint8_t>(i % 255),
                                     254, static_cast<uint8_t>(1 + i % 255)};
    return r;
}

class ReplayFileTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(CreateDataFolder("dat"));
        ASSERT_TRUE(CreateDataFolder("rpy"));
        // Several tests expect the log to stay empty, so it is created here before anything is
        // read.
        CreateLogFile();
    }
    std::string Log() const {
        auto b = dir->Read("Log.txt");
        return std::string(b.begin(), b.end());
    }
    // Writes the per-stage files of a story stage.
    void WriteStoryStage(int stage, int runs, int32_t scoreLow, int32_t seed) {
        StageStartRecord s;
        s.scoreLow = scoreLow;
        s.lives = 2;
        s.bombs = 3;
        s.power = 40;
        s.seed = seed;
        ASSERT_TRUE(WriteStageStart(StageStartPath(stage).c_str(), s));
        auto r = Runs(runs, static_cast<uint8_t>(stage));
        // The input record gets scoreLow + 1 and the stage number as its other value, so the
        // assembled summary can be told apart from the start records: stage 1 with 1000 shows
        // 1001.
        ASSERT_TRUE(WriteInputRecord(stage, scoreLow + 1, stage, r.data(), runs));
    }
    // 111 and 222 never reach the file, since the save takes the first two stage scores from the
    // input records; only the third entry, 333 with high word 1, is written as given.
    ReplayInfo StoryInfo(uint16_t stage) {
        ReplayInfo info;
        info.date = 20240709;
        info.mode = ReplayMode::Story;
        info.stage = stage;
        info.difficulty = 3;
        info.character = 1;
        for (int i = 0; i < 8; ++i) info.name[i] = static_cast<uint16_t>(i + 1);
        info.scoreLow[0] = 111;
        info.scoreLow[1] = 222;
        info.scoreLow[2] = 333;
        info.scoreHigh[2] = 1;
        info.status = ReplayStatus::Valid;
        return info;
    }
    // A valid two-stage story replay image.
    std::vector<uint8_t> StoryImage() {
        // Stage 1 with 3 runs and stage 2 with 2 give 120 + 32 + (52 + 28 + 12) + (52 + 28 + 8) =
        // 332 bytes, with stage blocks at 152 and 244.
        WriteStoryStage(1, 3, 1000, 11);
        WriteStoryStage(2, 2, 2000, 22);
        EXPECT_TRUE(SaveReplayFromStageRecords("rpy\\ombrel_replay01.rpy", StoryInfo(3), 1, 0, {}));
        return dir->Read("rpy\\ombrel_replay01.rpy");
    }
};

TEST_F(ReplayFileTest, HeaderDefaultsAndLayout) {
    ReplayHeader h;
    h.shotType = 2;
    h.mode = ReplayMode::Practice;
    h.name[7] = 80;
    ByteWriter w;
    h.Write(w);
    // The header holds 64 zero bytes, then the version word at 64, the date at 68, a button word
    // at 72, the shot type byte at 92 and the mode at 96 (practice is 1). Eight 16-bit name codes
    // follow at 98..113, then difficulty, character and stage as 16-bit values at 114, 116 and
    // 118.
    const std::vector<uint8_t>& b = w.bytes;
    ASSERT_EQ(b.size(), 120u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(I32At(b, 64), 0x140140);
    EXPECT_EQ(I32At(b, 68), 20100101);
    EXPECT_EQ(I32At(b, 72), 0x10);
    EXPECT_EQ(I32At(b, 88), 0x1000);
    EXPECT_EQ(b[92], 2);
    EXPECT_EQ(U16At(b, 96), 1);
    EXPECT_EQ(U16At(b, 98 + 14), 80);
    EXPECT_EQ(U16At(b, 114), 2);   // difficulty
    EXPECT_EQ(U16At(b, 116), 0);   // character
    EXPECT_EQ(U16At(b, 118), 1);   // stage
}

TEST_F(ReplayFileTest, StageStartRecordLayoutAndPlayState) {
    GameState g;
    g.scoreLow = 1;
    g.scoreHigh = 2;
    g.power = 3;
    g.lives = 4;
    g.bombs = 5;
    g.grazeTotal = 6;
    g.specialItemsTotal = 7;
    g.gauge = 9;
    g.extendIndex = 2;
    g.killsTotal = 11;
    g.seed = -13;
    // The record is thirteen 32-bit words: score low and high, power, lives, bombs, grazes,
    // special items, a reserved word, gauge, extend index, kills, another reserved word and the
    // seed.
    ASSERT_TRUE(WriteStageStart("dat\\stage1_ini", MakeStageStart(g)));
    std::vector<uint8_t> b = dir->Read("dat\\stage1_ini");
    ASSERT_EQ(b.size(), 52u);
    const int32_t expected[13] = {1, 2, 3, 4, 5, 6, 7, 0, 9, 2, 11, 0, -13};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(I32At(b, 4 * i), expected[i]) << i;

    // Applying ignores the reserved words and leaves the other fields alone.
    PutI32(b, 28, 99);
    ByteReader r(b);
    StageStartRecord s;
    s.Read(r);
    GameState h;
    h.stage = 2;
    h.difficulty = 4;
    // Apply copies the record's fields but leaves stage and difficulty as h had them.
    ApplyStageStart(s, h);
    EXPECT_EQ(h.scoreHigh, 2);
    EXPECT_EQ(h.lives, 4);
    EXPECT_EQ(h.extendIndex, 2);
    EXPECT_EQ(h.killsTotal, 11);
    EXPECT_EQ(h.seed, -13);
    EXPECT_EQ(h.stage, 2);
    EXPECT_EQ(h.difficulty, 4);
}

TEST_F(ReplayFileTest, InputRecordFilesAndRunCounts) {
    auto runs = Runs(5, 0);
    ASSERT_TRUE(WriteInputRecord(2, 700, 1, runs.data(), 5));
    std::vector<uint8_t> b = dir->Read("dat\\stage2_pry");
    // An input record has a 28-byte header of four -1 words, the run count, the stage score and
    // one more value, then 4 bytes per run: 28 + 5 * 4 = 48.
    ASSERT_EQ(b.size(), 28u + 20u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(I32At(b, 4 * i), -1);
    EXPECT_EQ(I32At(b, 16), 5);
    EXPECT_EQ(I32At(b, 20), 700);
    EXPECT_EQ(I32At(b, 24), 1);
    EXPECT_EQ(b[28 + 4 + 3], runs[1].length);
    EXPECT_EQ(ReadInputRunCount(2), 5);
    InputRecordHeader h;
    ASSERT_TRUE(ReadInputRecordHeader(2, h));
    EXPECT_EQ(h.stageScoreLow, 700);

    // Counts above kMaxReplayRuns or below zero are refused before any file is made.
    EXPECT_FALSE(WriteInputRecord(1, 0, 0, runs.data(), kMaxReplayRuns + 1));
    EXPECT_FALSE(WriteInputRecord(1, 0, 0, runs.data(), -1));
    EXPECT_FALSE(dir->Exists("dat\\stage1_pry"));

    // Counts: only stages 1 and 2, only whole headers, only counts in range.
    EXPECT_EQ(ReadInputRunCount(1), 0);   // missing
    EXPECT_EQ(ReadInputRunCount(0), 0);
    EXPECT_EQ(ReadInputRunCount(3), 0);
    // Twenty bytes hold only the four -1 words and the count, short of the 28-byte header, so both
    // readers give up.
    dir->Write("dat\\stage1_pry", std::vector<uint8_t>(b.begin(), b.begin() + 20));
    EXPECT_EQ(ReadInputRunCount(1), 0);
    EXPECT_FALSE(ReadInputRecordHeader(1, h));
    // A negative run count in an otherwise whole file reads as 0.
    PutI32(b, 16, -4);
    dir->Write("dat\\stage1_pry", b);
    EXPECT_EQ(ReadInputRunCount(1), 0);
}

TEST_F(ReplayFileTest, StoryReplayIsAssembledReadAndLoaded) {
    std::vector<std::string> steps;
    WriteStoryStage(1, 3, 1000, 11);
    WriteStoryStage(2, 2, 2000, 22);
    ASSERT_TRUE(SaveReplayFromStageRecords("rpy\\ombrel_replay04.rpy", StoryInfo(3), 1, 0,
                                           [&](const std::string& s) { steps.push_back(s); }));
    std::vector<uint8_t> b = dir->Read("rpy\\ombrel_replay04.rpy");
    // Each story stage adds a 52-byte start record, the 28-byte input header and 4 bytes per run:
    // 120 + 32 + 92 + 88 = 332.
    ASSERT_EQ(b.size(), 120u + 32u + (52u + 28u + 12u) + (52u + 28u + 8u));
    EXPECT_EQ(I32At(b, 68), 20240709);
    EXPECT_EQ(b[92], 1);
    // Each stage's score comes from its input record, the final one from the game.
    const int32_t summary[6] = {1001, 2001, 333, 1, 2, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(I32At(b, 120 + 4 * i), summary[i]) << i;
    // The 32-byte summary at 120 holds three low score words, then three high words (here 1, 2 and
    // 1), and at 24 and 28 the run counts of the two stages.
    EXPECT_EQ(I32At(b, 120 + 24), 3);     // runs of stage 1
    EXPECT_EQ(I32At(b, 120 + 28), 2);     // runs of stage 2
    // The seed is the last word of each start record, at offset 48 in its block.
    EXPECT_EQ(I32At(b, 152 + 48), 11);    // stage 1 seed
    EXPECT_EQ(I32At(b, 152 + 92 + 48), 22);
    // The save log follows the steps: the file is made first.
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "ファイルrpy\\ombrel_replay04.rpyを作成しました。",
                         "基本設定を書き出しました。", "初期設定を書き出しました。",
                         "ステージ1のデータを書き出しました。", "書き込みフレーム数:3",
                         "ステージ2のデータを書き出しました。", "書き込みフレーム数:2",
                         "ファイルの書き込みを正常に終了しました。"}));

    ReplayInfo info;
    ASSERT_TRUE(ReadReplayInfoFile("rpy\\ombrel_replay04.rpy", info));
    EXPECT_EQ(info.status, ReplayStatus::Valid);
    EXPECT_EQ(info.date, 20240709);
    EXPECT_EQ(info.stage, 3);
    EXPECT_EQ(info.character, 1);
    EXPECT_EQ(info.difficulty, 3);
    EXPECT_EQ(info.name[7], 8);
    EXPECT_EQ(info.scoreLow[1], 2001);
    EXPECT_EQ(info.scoreHigh[2], 1);

    // LoadReplayFile splits the image back into stages, each with its start record, input header
    // and runs.
    ReplayFile f;
    ASSERT_TRUE(LoadReplayFile("rpy\\ombrel_replay04.rpy", f));
    ASSERT_EQ(f.stageCount, 2);
    EXPECT_EQ(f.stages[1].start.seed, 22);
    EXPECT_EQ(f.stages[1].start.lives, 2);
    EXPECT_EQ(f.stages[0].input.stageScoreLow, 1001);
    auto expected = Runs(2, 2);
    ASSERT_EQ(f.stages[1].runs.size(), 2u);
    EXPECT_EQ(f.stages[1].runs[1].buttons, expected[1].buttons);
    EXPECT_EQ(f.stages[1].runs[1].length, expected[1].length);
    EXPECT_EQ(Log(), "");   // valid files log nothing
}

TEST_F(ReplayFileTest, StoryEndedInStageOneHasOneBlock) {
    WriteStoryStage(1, 4, 500, 1);
    // A stage-2 input record from an earlier game is on disk, but info.stage of 1 keeps it out of
    // the replay.
    auto stale = Runs(3, 0);   // left over from an earlier game
    ASSERT_TRUE(WriteInputRecord(2, 9999, 9, stale.data(), 3));
    ASSERT_TRUE(SaveReplayFromStageRecords("rpy\\ombrel_replay02.rpy", StoryInfo(1), 0, 0, {}));
    std::vector<uint8_t> b = dir->Read("rpy\\ombrel_replay02.rpy");
    // One stage block only: 120 + 32 + 52 + 28 + 4 * 4 = 248 bytes.
    EXPECT_EQ(b.size(), 120u + 32u + 52u + 28u + 16u);
    EXPECT_EQ(I32At(b, 120), 501);
    // Stage 2 was not played: 0 everywhere.
    for (size_t at : {4u, 16u, 28u}) EXPECT_EQ(I32At(b, 120 + at), 0) << at;
    ReplayFile f;
    ASSERT_TRUE(LoadReplayFile("rpy\\ombrel_replay02.rpy", f));
    EXPECT_EQ(f.stageCount, 1);
}

TEST_F(ReplayFileTest, PracticeReplayHasNoStartRecordAndCarriesTheSeed) {
    auto runs = Runs(6, 9);
    // Practice uses only the input record; no start record is written or read.
    ASSERT_TRUE(WriteInputRecord(2, 50, 0, runs.data(), 6));
    ReplayInfo info;
    info.mode = ReplayMode::Practice;
    info.stage = 2;
    info.scoreLow[2] = 4321;
    ASSERT_TRUE(SaveReplayFromStageRecords("rpy\\ombrel_replay15.rpy", info, 0, -77, {}));
    std::vector<uint8_t> b = dir->Read("rpy\\ombrel_replay15.rpy");
    // Practice has a 16-byte summary instead of 32, with the final score at 120, the run count at
    // 128 and the seed at 132: 120 + 16 + 28 + 6 * 4 = 188.
    ASSERT_EQ(b.size(), 120u + 16u + 28u + 24u);
    EXPECT_EQ(I32At(b, 120), 4321);
    EXPECT_EQ(I32At(b, 128), 6);
    EXPECT_EQ(I32At(b, 132), -77);
    EXPECT_EQ(I32At(b, 136 + 16), 6);   // the pry header follows at once
    ReplayFile f;
    ASSERT_TRUE(LoadReplayFile("rpy\\ombrel_replay15.rpy", f));
    EXPECT_FALSE(f.stages[0].hasStart);
    // The seed given to the save comes back from the practice summary, not from any start record.
    EXPECT_EQ(f.practice.seed, -77);
    EXPECT_EQ(f.header.stage, 2);
    ReplayInfo read;
    ASSERT_TRUE(ReadReplayInfo(b.data(), b.size(), read));
    EXPECT_EQ(read.scoreLow[2], 4321);
    // Only the final score entry is kept for practice; the stage scores read as 0.
    EXPECT_EQ(read.scoreLow[0], 0);
}

// Every kind of damage gives exactly its one log line and an invalid slot.
TEST_F(ReplayFileTest, DamagedReplaysAreInvalidWithOneLogLine) {
    const std::vector<uint8_t> good = StoryImage();
    ASSERT_EQ(good.size(), 120u + 32u + 92u + 88u);
    // block2 + 52 + 16 is the run count inside stage 2's input header, and 152 + 52 + 16 is the
    // same word for stage 1.
    const size_t block2 = 152 + 92;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* line;   // nullptr: still valid
    } cases[] = {
        {"header cut short", [](auto& b) { b.resize(100); },
         "リプレイデータの長さの異常が確認されました。\n"},
        {"empty file", [](auto& b) { b.clear(); }, "リプレイデータの長さの異常が確認されました。\n"},
        {"summary cut short", [](auto& b) { b.resize(140); },
         "リプレイデータの長さの異常が確認されました。\n"},
        {"version", [](auto& b) { PutI32(b, 64, 0x140141); },
         "バージョン違いのリプレイが確認されました。\n"},
        {"mode 2", [](auto& b) { PutU16(b, 96, 2); }, "プレイモードの異常が確認されました。\n"},
        {"name code 81", [](auto& b) { PutU16(b, 98 + 6, 81); },
         "レコードネームの異常が確認されました。\n"},
        {"name code 80", [](auto& b) { PutU16(b, 98 + 6, 80); }, nullptr},
        {"difficulty 6", [](auto& b) { PutU16(b, 114, 6); }, "難易度の異常が確認されました。\n"},
        {"character 3", [](auto& b) { PutU16(b, 116, 3); }, "キャラ選択の異常が確認されました。\n"},
        {"stage 4", [](auto& b) { PutU16(b, 118, 4); }, "ステージ数の異常が確認されました。\n"},
        {"story of stage 0", [](auto& b) { PutU16(b, 118, 0); },
         "ステージ数の異常が確認されました。\n"},
        {"shot type 3", [](auto& b) { b[92] = 3; }, "ショットタイプの異常が確認されました。\n"},
        {"other header buttons", [](auto& b) { PutI32(b, 72, 0x8000); }, nullptr},
        {"run count above the limit", [](auto& b) { PutI32(b, 120 + 24, 108001); },
         "入力データの異常が確認されました。\n"},
        {"negative run count", [](auto& b) { PutI32(b, 120 + 28, -1); },
         "入力データの異常が確認されました。\n"},
        {"summary disagrees with the stage", [](auto& b) { PutI32(b, 152 + 52 + 16, 2); },
         "入力データの異常が確認されました。\n"},
        {"huge count that agrees", [&](auto& b) {
             // 100000 agrees in the summary and in the input header, so only the length check can
             // catch the nearly 400000 bytes of runs the image lacks.
             PutI32(b, 120 + 28, 100000);
             PutI32(b, block2 + 52 + 16, 100000);
         }, "リプレイデータの長さの異常が確認されました。\n"},
        {"run of no frames", [](auto& b) { b[152 + 80 + 3] = 0; },
         "入力データの異常が確認されました。\n"},
        {"stick beyond range", [](auto& b) { b[152 + 80 + 1] = 255; },
         "入力データの異常が確認されました。\n"},
        {"power out of range", [](auto& b) { PutI32(b, 152 + 8, 100); },
         "開始データの異常が確認されました。\n"},
        {"extend index out of range", [&](auto& b) { PutI32(b, block2 + 36, 8); },
         "開始データの異常が確認されました。\n"},
        // Totals no play reaches: counting on from them would overflow.
        {"grazes at the counter's limit", [](auto& b) { PutI32(b, 152 + 20, 2147483647); },
         "開始データの異常が確認されました。\n"},
        {"special items past the bound", [&](auto& b) { PutI32(b, block2 + 24, 100000000); },
         "開始データの異常が確認されました。\n"},
        {"kills past the bound", [](auto& b) { PutI32(b, 152 + 40, 100000000); },
         "開始データの異常が確認されました。\n"},
        {"totals at the bound", [&](auto& b) {
             // Each total at 99999999 passes, one below the 100000000 that the special-item and
             // kill cases refuse.
             PutI32(b, block2 + 20, 99999999);
             PutI32(b, block2 + 24, 99999999);
             PutI32(b, block2 + 40, 99999999);
         }, nullptr},
        {"one byte too many", [](auto& b) { b.push_back(0); },
         "リプレイデータの長さの異常が確認されました。\n"},
        {"one byte too few", [](auto& b) { b.pop_back(); },
         "リプレイデータの長さの異常が確認されました。\n"},
        {"claims two stages, holds one", [&](auto& b) { b.resize(block2); },
         "リプレイデータの長さの異常が確認されました。\n"},
        {"practice of stage 3", [](auto& b) {
             PutU16(b, 96, 1);
             PutU16(b, 118, 3);
         }, "ステージ数の異常が確認されました。\n"},
        {"story read as practice", [](auto& b) {
             PutU16(b, 96, 1);
             PutU16(b, 118, 1);
         },
         "入力データの異常が確認されました。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = good;
        // Each case starts from a copy of the good image, so exactly one kind of damage is
        // present.
        c.spoil(b);
        // A fresh log for each case, so the line checked belongs to this case alone.
        CreateLogFile();
        dir->Write("rpy\\ombrel_replay09.rpy", b);
        ReplayInfo info;
        bool ok = ReadReplayInfoFile("rpy\\ombrel_replay09.rpy", info);
        std::string log = Log();
        // nullptr marks a change the checks allow, such as name code 80, other header button bits
        // or totals at the bound; these must pass and log nothing.
        if (!c.line) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(info.status, ReplayStatus::Valid);
            EXPECT_EQ(log, "");
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(info.status, ReplayStatus::Invalid);
        // One line: the file, then the check that failed.
        std::string text = std::string("rpy\\ombrel_replay09.rpy: ") + c.line;
        // The log ends each line with CR LF, so the expected text's final line feed is swapped for
        // it.
        text.replace(text.size() - 1, 1, "\r\n");
        // Only what follows the first colon is compared, so whatever the log writes before it is
        // not checked; the exact match also shows there is just one line.
        size_t colon = log.find(':');
        ASSERT_NE(colon, std::string::npos) << log;
        EXPECT_EQ(log.substr(colon + 1), text);
        // The playback loader refuses it as well, and says so the same way.
        CreateLogFile();
        ReplayFile f;
        EXPECT_FALSE(LoadReplayFile("rpy\\ombrel_replay09.rpy", f));
        EXPECT_EQ(Log().substr(Log().find(':') + 1), text);
    }
}

// Every shorter cut of a valid replay is refused, and no single changed byte makes
// the check read outside the image (the sanitizer build watches the reads).
TEST_F(ReplayFileTest, EveryCutAndEveryByteChangeIsHandled) {
    const std::vector<uint8_t> good = StoryImage();
    // Every prefix shorter than the full image, down to 0 bytes, must be refused; a non-null
    // result means a refusal.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(CheckReplay(cut.data(), cut.size(), nullptr, nullptr), nullptr) << n;
    }
    for (size_t at = 0; at < good.size(); ++at)
        for (int v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::vector<uint8_t> b = good;
            b[at] = static_cast<uint8_t>(v);
            ReplayFile f;
            ReplayInfo info;
            // A null result means the image passed, and f holds its parsed stages.
            if (!CheckReplay(b.data(), b.size(), &f, &info)) {
                // Whatever passes is consistent with its own summary.
                size_t runs = 0;
                for (int i = 0; i < f.stageCount; ++i) runs += f.stages[i].runs.size();
                // Each image that passes must be exactly 152 bytes, plus 80 per stage (52 start +
                // 28 input header), plus 4 per run.
                EXPECT_EQ(b.size(), 120u + 32u + 80u * static_cast<size_t>(f.stageCount) + 4 * runs);
            }
        }
}

TEST_F(ReplayFileTest, MissingSlotIsEmptyAndNotLogged) {
    ReplayInfo info;
    info.status = ReplayStatus::Valid;
    // A missing slot file turns the Valid set above into NoFile and logs nothing.
    EXPECT_FALSE(ReadReplayInfoFile("rpy\\ombrel_replay03.rpy", info));
    EXPECT_EQ(info.status, ReplayStatus::NoFile);
    EXPECT_EQ(Log(), "");
    ReplayFile f;
    // Loading a missing file for playback does log a line naming the file.
    EXPECT_FALSE(LoadReplayFile("dat\\demo1.rpy", f));
    EXPECT_NE(Log().find("dat\\demo1.rpy: リプレイファイルを開けませんでした。"), std::string::npos);
}

// A save that fails at any step leaves the old replay in its slot.
TEST_F(ReplayFileTest, FailedSaveKeepsTheOldReplay) {
    // The slot file made here is the old replay that every failed save must leave in place.
    const std::vector<uint8_t> old = StoryImage();
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string line;
    } cases[] = {
        {"input file shorter than its header says",
         [&] {
             // Dropping the last byte leaves stage 2's input file shorter than its run count
             // implies.
             auto b = dir->Read("dat\\stage2_pry");
             b.pop_back();
             dir->Write("dat\\stage2_pry", b);
         },
         "dat\\stage2_pryの結合に失敗しました。"},
        {"stage-start file missing", [&] { DeleteDataFile("dat\\stage1_ini"); },
         "dat\\stage1_iniの結合に失敗しました。"},
        {"stage-start file short", [&] { dir->Write("dat\\stage2_ini", std::string(51, '\0')); },
         "dat\\stage2_iniの結合に失敗しました。"},
        {"stage-start values out of range",
         [&] {
             StageStartRecord s;
             // A gauge of 60000 is out of range for a start record, so the save stops at the
             // checks.
             s.gauge = 60000;
             WriteStageStart("dat\\stage1_ini", s);
         },
         "開始データの異常が確認されました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both stages are written again for each case, since earlier cases damaged or removed
        // their files.
        WriteStoryStage(1, 3, 1000, 11);
        WriteStoryStage(2, 2, 2000, 22);
        c.spoil();
        std::vector<std::string> steps;
        EXPECT_FALSE(SaveReplayFromStageRecords("rpy\\ombrel_replay01.rpy", StoryInfo(3), 0, 0,
                                                [&](const std::string& s) { steps.push_back(s); }));
        // The second-to-last step names the failing piece, and the last reports that the whole
        // save failed.
        ASSERT_GE(steps.size(), 2u);
        EXPECT_EQ(steps[steps.size() - 2], c.line);
        EXPECT_EQ(steps.back(), "ファイルの書き出しに失敗しました。");
        EXPECT_EQ(dir->Read("rpy\\ombrel_replay01.rpy"), old);
    }
    // A slot that cannot be written (its temp file is blocked by a folder).
    WriteStoryStage(1, 3, 1000, 11);
    WriteStoryStage(2, 2, 2000, 22);
    // A folder at the slot's .tmp path makes creating the file fail, and the old slot still holds
    // its bytes afterwards.
    ASSERT_TRUE(CreateDataFolder("rpy\\ombrel_replay01.rpy.tmp"));
    std::vector<std::string> steps;
    EXPECT_FALSE(SaveReplayFromStageRecords("rpy\\ombrel_replay01.rpy", StoryInfo(3), 0, 0,
                                            [&](const std::string& s) { steps.push_back(s); }));
    EXPECT_EQ(steps[steps.size() - 2], "ファイルrpy\\ombrel_replay01.rpyの作成に失敗しました。");
    EXPECT_EQ(dir->Read("rpy\\ombrel_replay01.rpy"), old);
}

TEST(ReplayPaths, GamePathsOfTheRecordFiles) {
    EXPECT_EQ(StageStartPath(1), "dat\\stage1_ini");
    EXPECT_EQ(InputRecordPath(2), "dat\\stage2_pry");
    // Slot numbers are padded to two digits, so 7 becomes 07.
    EXPECT_EQ(ReplaySlotPath(7), "rpy\\ombrel_replay07.rpy");
    EXPECT_EQ(ReplaySlotPath(15), "rpy\\ombrel_replay15.rpy");
    EXPECT_EQ(DemoReplayPath(2), "dat\\demo2.rpy");
}

// ---- drawing one row of the list ----------------------------------------------

class ReplayRowTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // Every glyph gets its own image handle, so LetterAt and DigitAt can tell which glyph a
        // draw used from the handle alone.
        for (int32_t& h : letters) h = hk->CreateRenderTargetImage(20, 30, 1);
        for (int32_t& h : digits) h = hk->CreateRenderTargetImage(20, 30, 1);
        art = {letters, digits, hk->CreateFontObject("face", 14, -1, 2, -1, -1, 0, -1)};
        // The setup's calls are cleared, so the tests count only the row's own draws.
        hk->ClearCalls();
    }
    // Letters are drawn with DrawImage and digits with DrawImageStretched, so each helper looks
    // only at its own operation; if several calls share x, the first one wins.
    int LetterAt(int x) const {   // glyph code drawn at x, or -1
        for (const DrawCall& c : hk->calls)
            if (c.op == "DrawImage" && c.x == x)
                for (int i = 0; i < 81; ++i)
                    if (letters[i] == c.img) return i;
        return -1;
    }
    int DigitAt(int x) const {
        for (const DrawCall& c : hk->calls)
            if (c.op == "DrawImageStretched" && c.x == x)
                for (int i = 0; i < 14; ++i)
                    if (digits[i] == c.img) return i;
        return -1;
    }
    // 81 letter codes, 0..80, the same range of name codes that the replay checks accept.
    int32_t letters[81];
    int32_t digits[14];
    ReplayRowArt art;
};

TEST_F(ReplayRowTest, EmptySlotShowsDashes) {
    ReplayInfo info;
    DrawReplayInfo(80, info, true, art);
    // With the third argument true, 25 letters are drawn; with false, 17, because the eight name
    // glyphs from x = 240 to 380 are left out.
    EXPECT_EQ(hk->CountCalls("DrawImage"), 25);
    // Letter 66 is what an empty slot draws in each field, including the first and last name
    // positions, 240 and 380.
    for (int x : {100, 180, 210, 240, 380, 410, 590, 620}) EXPECT_EQ(LetterAt(x), 66) << x;
    for (const DrawCall& c : hk->calls) {
        EXPECT_EQ(c.y, 80);
        EXPECT_EQ(c.transparent, 1);
    }
    hk->ClearCalls();
    DrawReplayInfo(80, info, false, art);
    EXPECT_EQ(hk->CountCalls("DrawImage"), 17);
    EXPECT_EQ(LetterAt(240), -1);
}

TEST_F(ReplayRowTest, ValidSlotShowsDateModeNameScoreAndStage) {
    ReplayInfo info;
    info.status = ReplayStatus::Valid;
    info.date = 20240709;
    info.mode = ReplayMode::Practice;
    for (int i = 0; i < 8; ++i) info.name[i] = static_cast<uint16_t>(10 + i);
    info.name[3] = 90;   // not a glyph: skipped
    info.scoreLow[2] = 1234;
    info.stage = 2;
    DrawReplayInfo(112, info, true, art);
    // The last four digits of info.date come out as digits 0 and 7, letter 67, then digits 0 and
    // 9, at x = 100..180.
    EXPECT_EQ(DigitAt(100), 0);
    EXPECT_EQ(DigitAt(120), 7);
    EXPECT_EQ(LetterAt(140), 67);
    EXPECT_EQ(DigitAt(160), 0);
    EXPECT_EQ(DigitAt(180), 9);
    // The mode letter at 210 is 18 for practice and 1 for story.
    EXPECT_EQ(LetterAt(210), 18);
    // Name glyphs step 20 pixels from 240, so name[3] would have been drawn at 300.
    EXPECT_EQ(LetterAt(240), 10);
    EXPECT_EQ(LetterAt(300), -1);
    EXPECT_EQ(LetterAt(380), 17);
    // 1234 right-aligned ending at 608: digits at 528, 548, 568, 588.
    EXPECT_EQ(DigitAt(528), 1);
    EXPECT_EQ(DigitAt(588), 4);
    // The stage sits at 618, as digit 2 for this practice row and as letter 3 for the story row
    // below.
    EXPECT_EQ(DigitAt(618), 2);

    hk->ClearCalls();
    info.mode = ReplayMode::Story;
    info.stage = 3;
    info.scoreLow[2] = -5;   // drawn as 0
    DrawReplayInfo(112, info, false, art);
    EXPECT_EQ(LetterAt(210), 1);
    EXPECT_EQ(LetterAt(618), 3);
    EXPECT_EQ(DigitAt(588), 0);
    EXPECT_EQ(LetterAt(240), -1);
}

TEST_F(ReplayRowTest, InvalidSlotShowsTheNotice) {
    ReplayInfo info;
    info.status = ReplayStatus::Invalid;
    DrawReplayInfo(144, info, true, art);
    // An invalid slot draws only the text, with no glyphs.
    ASSERT_EQ(hk->calls.size(), 1u);
    EXPECT_EQ(hk->calls[0].op, "DrawText");
    EXPECT_EQ(hk->calls[0].text, "リプレイデータのバージョンが違います");
    // The text is placed at x = 180, 2 pixels below the row's y.
    EXPECT_EQ(hk->calls[0].x, 180);
    EXPECT_EQ(hk->calls[0].y, 146);
    EXPECT_EQ(hk->calls[0].colour, 0xFFFFFFFFu);
}

}  // namespace
