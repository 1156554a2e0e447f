/*
 * Exercises the score and spell-result record files. It covers the default ranking, practice and
 * unlock tables and the byte layout of dat\score.dat. It also covers what a damaged file leads to:
 * a warning or a log line, a numbered backup that no later refusal overwrites, and a fresh file.
 * Further tests cover the saturating spell counters, inserting into one ranking table, and the
 * spell-name loader with its fill-in name and its cut at a character boundary. Tests read the
 * written files back through dir and check the message boxes that hk records.
 */
#include "framework/records.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/file_util.h"
#include "harness.h"
#include "platform/byte_order.h"

namespace {

// Reads the little-endian 32-bit word at byte offset at; the caller must keep at + 4 within b.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) { return static_cast<int32_t>(le::Get32(&b[at])); }

// All the record files live in the dat folder, so each test starts with it created.
class RecordsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(CreateDataFolder("dat"));
    }
};

TEST_F(RecordsTest, DefaultTablesNamesAndFlags) {
    ScoreData s;
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 6; ++d) {
            // Default scores drop by 50000 per rank, from 1000000 at rank 1 to 550000 at rank 10;
            // practice rank 2 holds 700000 with stage 2.
            EXPECT_EQ(s.ranking[ScoreData::RankingIndex(c, d, 1)].scoreLow, 1000000);
            EXPECT_EQ(s.ranking[ScoreData::RankingIndex(c, d, 10)].scoreLow, 550000);
            EXPECT_EQ(s.practiceBest[ScoreData::PracticeIndex(c, d, 1)].scoreLow, 1000000);
            EXPECT_EQ(s.practiceBest[ScoreData::PracticeIndex(c, d, 2)].scoreLow, 700000);
            EXPECT_EQ(s.practiceBest[ScoreData::PracticeIndex(c, d, 2)].stage, 2);
        }
    // Index 3 is rank 4 of the first table, so 1000000 - 3 * 50000 = 850000.
    EXPECT_EQ(s.ranking[3].scoreLow, 850000);
    EXPECT_EQ(s.ranking[17].date, 20010101);
    EXPECT_EQ(s.ranking[17].stage, 1);
    // Names cycle over the whole table: entry 5 has default name 1, entry 14 name 2.
    const int32_t name1[8] = {21, 9, 28, 23, 8, 1, 0, 0};
    const int32_t name2[8] = {13, 5, 9, 12, 9, 16, 7, 0};
    EXPECT_EQ(std::memcmp(s.ranking[5].name, name1, sizeof name1), 0);
    EXPECT_EQ(std::memcmp(s.ranking[14].name, name2, sizeof name2), 0);
    EXPECT_EQ(std::memcmp(s.practiceBest[6].name, name2, sizeof name2), 0);
    // Of all the unlock flags, only 0, 20 and 32 start set.
    for (int i = 0; i < ScoreData::kFlagCount; ++i)
        EXPECT_EQ(s.unlock[i], (i == 0 || i == 20 || i == 32) ? 1 : 0) << i;
    // Character must be 0..2, difficulty 0..5, ranking rank 1..10 and practice rank 1..2; anything
    // else gives -1 instead of an index.
    EXPECT_EQ(ScoreData::RankingIndex(3, 0, 1), -1);
    EXPECT_EQ(ScoreData::RankingIndex(0, 6, 1), -1);
    EXPECT_EQ(ScoreData::RankingIndex(0, 0, 11), -1);
    EXPECT_EQ(ScoreData::PracticeIndex(0, 0, 3), -1);
}

TEST_F(RecordsTest, ScoreFileLayoutAndRoundTrip) {
    ScoreData s;
    // With no score.dat, Load returns false without showing any message box.
    EXPECT_FALSE(s.Load());   // missing: silent
    EXPECT_TRUE(hk->messageBoxes.empty());
    s.ranking[0].scoreHigh = 2;
    s.ranking[0].stage = 3;
    s.practiceBest[35].scoreLow = 123456;
    s.unlock[31] = 1;
    ASSERT_TRUE(s.Save());
    std::vector<uint8_t> b = dir->Read("dat\\score.dat");
    // 10412 bytes = an 8-byte header, then 180 ranking and 36 practice entries of 48 bytes each,
    // ending at 8 + 8640 + 1728 = 10376, then 36 one-byte unlock flags; the first header word
    // repeats the file size.
    ASSERT_EQ(b.size(), 10412u);
    EXPECT_EQ(I32At(b, 0), 10412);
    EXPECT_EQ(I32At(b, 4), 0x140140);
    EXPECT_EQ(I32At(b, 8), 20010101);
    // Within a 48-byte entry, the date word is at 0, eight name words at 4..35, scoreLow at 36,
    // scoreHigh at 40 and the stage as a byte at 44.
    EXPECT_EQ(I32At(b, 8 + 4), 13);          // first name glyph
    EXPECT_EQ(I32At(b, 8 + 36), 1000000);
    EXPECT_EQ(I32At(b, 8 + 40), 2);
    EXPECT_EQ(b[8 + 44], 3);
    EXPECT_EQ(I32At(b, 8 + 48 + 36), 950000);
    // practiceBest[35] is the last practice entry, at 8648 + 35 * 48; unlock flag 31 sits at 10376
    // + 31.
    EXPECT_EQ(I32At(b, 8648 + 35 * 48 + 36), 123456);
    EXPECT_EQ(b[10376 + 31], 1);

    ScoreData back;
    // Cleared first, so only the file can set flag 31 again.
    back.unlock[31] = 0;
    ASSERT_TRUE(back.Load());
    // Serializing the loaded record gives back exactly the saved bytes, so every field survives
    // the round trip.
    EXPECT_EQ(back.Serialize(), b);
}

// Damaged score files: the warning, the backup, the record left as it was, and
// defaults that start from a zeroed record.
TEST_F(RecordsTest, DamagedScoreFilesAreKeptAsideAndReplaced) {
    ScoreData good;
    std::vector<uint8_t> valid = good.Serialize();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"three bytes", {1, 2, 3}},
        {"short by one", std::vector<uint8_t>(valid.begin(), valid.end() - 1)},
        {"long by one", [&] { auto v = valid; v.push_back(0); return v; }()},
        {"wrong version", [&] { auto v = valid; v[4] = 0x41; return v; }()},
        {"wrong size word", [&] { auto v = valid; v[0] = 0; return v; }()},
        // Damaged without a change of size: tables no play writes.
        {"ranks out of order", [&] { auto v = valid; le::Put32(&v[8 + 48 * 4 + 36], 990000); return v; }()},
        {"name code 81", [&] { auto v = valid; le::Put32(&v[8 + 48 * 30 + 4 + 8], 81); return v; }()},
        {"negative name code", [&] { auto v = valid; le::Put32(&v[8648 + 48 * 3 + 4], 0xFFFFFFFFu); return v; }()},
        {"score beyond its digits", [&] { auto v = valid; le::Put32(&v[8 + 40], 100); return v; }()},
        {"practice score below zero", [&] { auto v = valid; le::Put32(&v[8648 + 36], 0xFFFFFFFFu); return v; }()},
    };
    // The same-size cases break rules that the tables otherwise keep: rank 5 is raised to 990000,
    // above rank 4's 850000; one name code is 81 and another negative; a scoreHigh is 100; and a
    // practice score is negative.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hk->messageBoxes.clear();
        DeleteDataFile("dat\\score.dat.bak");
        std::vector<uint8_t> bytes = c.bytes;
        // Only images at the valid length or one byte longer get the flag, so the empty,
        // three-byte and one-short images are written as given.
        if (c.bytes.size() == valid.size() + 1 || c.bytes.size() == valid.size())
            bytes[10376 + 25] = 1;   // a reserved flag set in the damaged file
        dir->Write("dat\\score.dat", bytes);
        ScoreData s;
        // 77 is no default score, so finding it after the failed Load shows that nothing from the
        // file was copied in.
        s.ranking[0].scoreLow = 77;
        EXPECT_FALSE(s.Load());
        EXPECT_EQ(s.ranking[0].scoreLow, 77);   // untouched
        ASSERT_EQ(hk->messageBoxes.size(), 1u);
        EXPECT_EQ(hk->messageBoxes[0].text,
                  "存在するデータのバージョンが違います。\nデータを初期化します。");
        EXPECT_EQ(hk->messageBoxes[0].caption, "エラー");
        EXPECT_EQ(hk->messageBoxes[0].icon, MsgIcon::Warning);
        // The damaged bytes, flag included, move unchanged to score.dat.bak and score.dat is
        // removed, so the next Save writes a new file.
        EXPECT_EQ(dir->Read("dat\\score.dat.bak"), bytes);
        EXPECT_FALSE(dir->Exists("dat\\score.dat"));
        s.unlock[25] = 1;   // the defaults start from a zeroed record
        s.Reset();
        ASSERT_TRUE(s.Save());
        ScoreData back;
        ASSERT_TRUE(back.Load());
        EXPECT_EQ(back.unlock[25], 0);
        EXPECT_EQ(back.ranking[0].scoreLow, 1000000);
    }
}

// Each refusal leaves one log line with the file and its fault, and a backup that no
// later refusal replaces.
TEST_F(RecordsTest, RefusedRecordFilesAreLoggedAndEveryBackupIsKept) {
    CreateLogFile();
    ScoreData good;
    std::vector<uint8_t> tied = good.Serialize();
    le::Put32(&tied[8 + 48 * 2 + 36], 950000);   // rank 3 ties rank 2: allowed
    dir->Write("dat\\score.dat", tied);
    ScoreData s;
    EXPECT_TRUE(s.Load());

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* fault;
        const char* backup;
    } cases[] = {
        {"first", {1, 2, 3}, "dat\\score.dat: ファイルの長さが違います。", "dat\\score.dat.bak"},
        {"second", [&] { auto v = tied; v[4] = 0; return v; }(), "dat\\score.dat: バージョンが違います。",
         "dat\\score.dat.bak2"},
        {"third", [&] { auto v = tied; le::Put32(&v[8 + 48 * 9 + 36], 960000); return v; }(),
         "dat\\score.dat: 順位表のスコアの並びが違います。", "dat\\score.dat.bak3"},
    };
    // Each refusal while a backup already exists picks the next free name, .bak, then .bak2, then
    // .bak3; its log line joins the file, its fault and the backup name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir->Write("dat\\score.dat", c.bytes);
        EXPECT_FALSE(s.Load());
        EXPECT_EQ(dir->Read(c.backup), c.bytes);
        std::vector<uint8_t> log = dir->Read("Log.txt");
        EXPECT_NE(std::string(log.begin(), log.end()).find(std::string(c.fault) + c.backup + "に退避しました。\r\n"),
                  std::string::npos);
    }
    EXPECT_EQ(dir->Read("dat\\score.dat.bak"), cases[0].bytes);   // the first backup is still there

    // The spell-result file numbers its own backups from .bak again, even though score backups
    // already exist.
    dir->Write("dat\\spellresult.dat", std::string(10, 'x'));
    SpellResults r;
    EXPECT_FALSE(r.Load());
    // A leading count of 161 followed by 2592 zero bytes gives the full 2596-byte length, 4 + 4 *
    // 648, so this file is refused for its record count, not its length.
    dir->Write("dat\\spellresult.dat", std::string("\xa1\0\0\0", 4) + std::string(2592, '\0'));
    EXPECT_FALSE(r.Load());
    EXPECT_EQ(dir->Read("dat\\spellresult.dat.bak").size(), 10u);
    EXPECT_EQ(dir->Read("dat\\spellresult.dat.bak2").size(), 2596u);
    std::vector<uint8_t> log = dir->Read("Log.txt");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("dat\\spellresult.dat: ファイルの長さが違います。dat\\spellresult.dat.bakに退避しました。"),
              std::string::npos);
    EXPECT_NE(text.find("dat\\spellresult.dat: 記録の数が違います。dat\\spellresult.dat.bak2に退避しました。"),
              std::string::npos);
}

// Lines read before the log exists wait for it, in order.
TEST_F(RecordsTest, LinesBeforeTheLogAreWrittenOnceItExists) {
    // The spell file is refused while no log exists yet, so its log line has to wait.
    dir->Write("dat\\spellresult.dat", std::string(7, 'x'));
    SpellResults r;
    EXPECT_FALSE(r.Load());
    LogFileNotice("second");
    // Neither the refusal nor LogFileNotice creates the log file.
    EXPECT_FALSE(dir->Exists("Log.txt"));
    CreateLogFile();
    FlushFileNotices();
    std::vector<uint8_t> log = dir->Read("Log.txt");
    const std::string text(log.begin(), log.end());
    const size_t first = text.find("dat\\spellresult.dat: ");
    ASSERT_NE(first, std::string::npos);
    // The notice logged later must come after the refusal's line.
    EXPECT_NE(text.find("second\r\n", first), std::string::npos);
    FlushFileNotices();   // nothing is written twice
    EXPECT_EQ(dir->Read("Log.txt"), log);
}

// Counters of a damaged or long-used file: adding stops at the largest count, and
// what is shown stays within three digits.
TEST(SpellCounters, AddingStopsAtTheTopAndTheShownCountIsClamped) {
    // CountOne adds one unless the count is already INT32_MAX, so it cannot overflow; negative
    // counts from a damaged file still count upward.
    const struct {
        int32_t before, after;
    } adds[] = {{0, 1}, {998, 999}, {-5, -4}, {2147483646, 2147483647}, {2147483647, 2147483647}};
    for (const auto& a : adds) {
        int32_t v = a.before;
        SpellResults::CountOne(v);
        EXPECT_EQ(v, a.after) << a.before;
    }
    // Shown clamps to 0..999 and takes a 64-bit count, so values past int32 such as 2147483648
    // also give 999.
    const struct {
        int64_t count;
        int32_t shown;
    } shown[] = {{0, 0}, {57, 57}, {999, 999}, {1000, 999}, {-1, 0}, {2147483648LL, 999}, {INT32_MIN, 0}};
    for (const auto& c : shown) EXPECT_EQ(SpellResults::Shown(c.count), c.shown) << c.count;
}

TEST_F(RecordsTest, InsertMovesTheTableDown) {
    ScoreData s;
    // Table (1, 4) gets 999 down to 990, values unlike any default, so shifted entries are easy to
    // tell apart.
    for (int r = 1; r <= 10; ++r) s.ranking[ScoreData::RankingIndex(1, 4, r)].scoreLow = 1000 - r;
    ScoreEntry e;
    e.scoreLow = 5000;
    e.stage = 3;
    // Inserting at rank 1 pushes every entry down one place; the old rank 10, 990, falls off.
    s.Insert(1, e, 1, 4);
    EXPECT_EQ(s.ranking[ScoreData::RankingIndex(1, 4, 1)].scoreLow, 5000);
    for (int r = 2; r <= 10; ++r)
        EXPECT_EQ(s.ranking[ScoreData::RankingIndex(1, 4, r)].scoreLow, 1000 - (r - 1)) << r;
    // The neighbouring tables are untouched.
    EXPECT_EQ(s.ranking[ScoreData::RankingIndex(1, 5, 1)].scoreLow, 1000000);
    EXPECT_EQ(s.ranking[ScoreData::RankingIndex(1, 3, 10)].scoreLow, 550000);

    e.scoreLow = 6;
    // Inserting at rank 10 replaces only the last entry: rank 10 held 991 and becomes 6, while
    // rank 9 keeps 992.
    s.Insert(1, e, 10, 4);
    EXPECT_EQ(s.ranking[ScoreData::RankingIndex(1, 4, 10)].scoreLow, 6);
    EXPECT_EQ(s.ranking[ScoreData::RankingIndex(1, 4, 9)].scoreLow, 992);

    ScoreData before = s;
    // Each call has one argument out of range (character 3, rank 0, rank 11, difficulty 6), and
    // none of them may change the record.
    s.Insert(3, e, 1, 0);
    s.Insert(0, e, 0, 0);
    s.Insert(0, e, 11, 0);
    s.Insert(0, e, 1, 6);
    EXPECT_EQ(s.Serialize(), before.Serialize());
}

TEST_F(RecordsTest, SpellResultsRoundTripAndIndices) {
    SpellResults r;
    // With no file, Load returns false, writes an all-zero file and makes no backup.
    EXPECT_FALSE(r.Load());   // missing: an all-zero file is written
    std::vector<uint8_t> zeros = dir->Read("dat\\spellresult.dat");
    ASSERT_EQ(zeros.size(), 2596u);
    // The first word counts the 162 entries of each table, so each table is 162 * 4 = 648 bytes.
    EXPECT_EQ(I32At(zeros, 0), 162);
    EXPECT_FALSE(dir->Exists("dat\\spellresult.dat.bak"));

    // Index(a, b, c) = a * 54 + b * 6 + c, with a below 3, b below 9 and c not negative: Index(2,
    // 8, 5) = 108 + 48 + 5 = 161, the last entry.
    int i = SpellResults::Index(2, 8, 5);
    EXPECT_EQ(i, 161);
    EXPECT_EQ(SpellResults::Index(1, 2, 3), 54 + 12 + 3);
    EXPECT_EQ(SpellResults::Index(3, 0, 0), -1);
    EXPECT_EQ(SpellResults::Index(0, 9, 0), -1);
    EXPECT_EQ(SpellResults::Index(0, 0, -1), -1);
    r.gameAttempts[i] = 4;
    r.gameCaptures[0] = 1;
    r.practiceAttempts[7] = 9;
    r.practiceCaptures[i] = 2;
    ASSERT_TRUE(r.Save());
    std::vector<uint8_t> b = dir->Read("dat\\spellresult.dat");
    // After the count come four 648-byte tables in order: game attempts, game captures, practice
    // attempts and practice captures.
    EXPECT_EQ(I32At(b, 4 + 4 * 161), 4);
    EXPECT_EQ(I32At(b, 4 + 648), 1);
    EXPECT_EQ(I32At(b, 4 + 2 * 648 + 28), 9);
    EXPECT_EQ(I32At(b, 4 + 3 * 648 + 4 * 161), 2);
    SpellResults back;
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.gameAttempts[i], 4);
    EXPECT_EQ(back.practiceCaptures[i], 2);
}

TEST_F(RecordsTest, DamagedSpellResultsAreKeptAsideAndZeroed) {
    SpellResults full;
    full.gameAttempts[3] = 5;
    ASSERT_TRUE(full.Save());
    std::vector<uint8_t> valid = dir->Read("dat\\spellresult.dat");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"count 161", [&] { auto v = valid; v[0] = 161; return v; }()},
        {"short", std::vector<uint8_t>(valid.begin(), valid.begin() + 100)},
        {"long", [&] { auto v = valid; v.resize(5000, 7); return v; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteDataFile("dat\\spellresult.dat.bak");
        dir->Write("dat\\spellresult.dat", c.bytes);
        SpellResults r;
        // 99 is in memory before the refused load and 0 after it: unlike the score record, a
        // refused spell file zeroes the counts.
        r.gameAttempts[3] = 99;
        EXPECT_FALSE(r.Load());
        EXPECT_EQ(r.gameAttempts[3], 0);
        EXPECT_EQ(dir->Read("dat\\spellresult.dat.bak"), c.bytes);
        std::vector<uint8_t> now = dir->Read("dat\\spellresult.dat");
        // Each replacement is a full-length all-zero file, and no case shows a message box.
        EXPECT_EQ(now.size(), 2596u);
        EXPECT_EQ(I32At(now, 0), 162);
        EXPECT_EQ(I32At(now, 16), 0);
    }
    EXPECT_TRUE(hk->messageBoxes.empty());
}

TEST_F(RecordsTest, SpellNamesFromLinesWithPlaceholdersForMissingOnes) {
    // Lines end in CR LF, and the CR is dropped from each name.
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += "name" + std::to_string(i) + "\r\n";
    dir->Write("dat\\spellname.txt", ten);
    SpellNames n;
    n.Load();
    EXPECT_STREQ(n.Get(0), "name0");
    EXPECT_STREQ(n.Get(9), "name9");
    EXPECT_STREQ(n.Get(10), "");   // the final line feed gives one empty name
    // Indices 11..53 that no line filled get the fixed name; indices below 0 or from 54 up give an
    // empty string.
    EXPECT_STREQ(n.Get(11), "名称未設定");
    EXPECT_STREQ(n.Get(53), "名称未設定");
    EXPECT_STREQ(n.Get(54), "");
    EXPECT_STREQ(n.Get(-1), "");

    ten.resize(ten.size() - 2);   // no final line end
    dir->Write("dat\\spellname.txt", ten);
    n.Load();
    EXPECT_STREQ(n.Get(9), "name9");
    EXPECT_STREQ(n.Get(10), "名称未設定");
}

TEST_F(RecordsTest, OverlongSpellNameIsCutAtACharacterBoundary) {
    // 46 single bytes then a double-byte character: 48 bytes, cut to 46.
    std::string longLine = std::string(46, 'a') + "\x82\xa0" + "tail";
    // A bare LF ends a line as well as CR LF does.
    dir->Write("dat\\spellname.txt", longLine + "\nnext\n");
    SpellNames n;
    n.Load();
    EXPECT_EQ(std::string(n.Get(0)), std::string(46, 'a'));
    EXPECT_STREQ(n.Get(1), "next");

    // A missing file keeps what was there.
    DeleteDataFile("dat\\spellname.txt");
    n.Load();
    EXPECT_STREQ(n.Get(1), "next");
}

}  // namespace
