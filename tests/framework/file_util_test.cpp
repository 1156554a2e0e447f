#include "framework/file_util.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace {

class FileUtilTest : public KitTest {};

TEST_F(FileUtilTest, AtomicWriteReplacesWholeFileAndLeavesNoTemp) {
    dir->Write("dat\\a.bin", std::string("old contents"));
    ASSERT_TRUE(WriteFileAtomic("dat\\a.bin", "new", 3));
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadDataFile("dat\\a.bin", back));
    EXPECT_EQ(std::string(back.begin(), back.end()), "new");
    EXPECT_FALSE(dir->Exists("dat/a.bin.tmp"));
}

TEST_F(FileUtilTest, FailedWriteKeepsTheOldFile) {
    dir->Write("dat\\a.bin", std::string("old"));
    // A folder where the temp file would go makes the write fail.
    ASSERT_EQ(mkdir((dir->path() + "/dat/a.bin.tmp").c_str(), 0755), 0);
    EXPECT_FALSE(WriteFileAtomic("dat\\a.bin", "new", 3));
    EXPECT_EQ(dir->Read("dat\\a.bin"), std::vector<uint8_t>({'o', 'l', 'd'}));
    // A missing folder fails too, and paths above the working folder are refused.
    EXPECT_FALSE(WriteFileAtomic("nofolder\\x.bin", "x", 1));
    EXPECT_FALSE(WriteFileAtomic("..\\x.bin", "x", 1));
}

// The tools' writes at file-system paths: whole, readable by all, no temp file left,
// and on a failure the old file kept with the reason said.
TEST_F(FileUtilTest, PathWritesAreWholeOrNothingAndSayWhy) {
    const std::string folder = dir->path() + "/out";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/a.pak";
    std::string why;
    ASSERT_TRUE(WritePathAtomic(target, "old contents", 12, &why)) << why;
    ASSERT_TRUE(WritePathAtomic(target, "new", 3, &why)) << why;
    EXPECT_EQ(dir->Read("out\\a.pak"), std::vector<uint8_t>({'n', 'e', 'w'}));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) entries += e.path() == target ? 1 : 100;
    EXPECT_EQ(entries, 1);   // no temp file beside it

    // A folder in the target's place: the rename fails, nothing else changes.
    ASSERT_EQ(mkdir((folder + "/taken").c_str(), 0755), 0);
    EXPECT_FALSE(WritePathAtomic(folder + "/taken", "x", 1, &why));
    EXPECT_NE(why.find("cannot rename"), std::string::npos) << why;
    entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) entries += 1 + (e.path().string().find(".tmp") != std::string::npos ? 100 : 0);
    EXPECT_EQ(entries, 2);
    // No folder: refused at the temp file.
    EXPECT_FALSE(WritePathAtomic(dir->path() + "/none/a.pak", "x", 1, &why));
    EXPECT_NE(why.find("cannot create a temp file beside"), std::string::npos) << why;
}

TEST_F(FileUtilTest, ReadRefusesMissingFoldersAndOversizedFiles) {
    std::vector<uint8_t> out{1, 2};
    EXPECT_FALSE(ReadDataFile("dat\\missing.bin", out));
    EXPECT_TRUE(out.empty());
    dir->Write("dat\\big.bin", std::string(100, 'x'));
    EXPECT_FALSE(ReadDataFile("dat\\big.bin", out, 99));
    EXPECT_TRUE(ReadDataFile("dat\\big.bin", out, 100));
    EXPECT_EQ(out.size(), 100u);
    EXPECT_FALSE(ReadDataFile("dat", out));   // a folder is not a data file
}

TEST_F(FileUtilTest, RenameDeleteAndFolders) {
    dir->Write("dat\\a.bin", std::string("a"));
    EXPECT_TRUE(RenameDataFile("dat\\a.bin", "dat\\a.bin.bak"));
    EXPECT_FALSE(DataFileExists("dat\\a.bin"));
    EXPECT_TRUE(DataFileExists("dat\\a.bin.bak"));
    EXPECT_TRUE(DeleteDataFile("dat\\a.bin.bak"));
    EXPECT_TRUE(DeleteDataFile("dat\\a.bin.bak"));   // already gone: fine
    EXPECT_TRUE(CreateDataFolder("rpy"));
    EXPECT_TRUE(CreateDataFolder("rpy"));
    dir->Write("plain", std::string("x"));
    EXPECT_FALSE(CreateDataFolder("plain"));   // a file of that name is in the way
}

TEST(TextLines, CutsLongLinesAtCharacterBoundariesAndStripsCr) {
    // "あい" is 4 bytes in CP932; a 3-byte limit keeps only the first character.
    struct Case {
        std::string text;
        size_t limit;
        std::string first;
    } cases[] = {
        {"abc\r\ndef", 10, "abc"},
        {"abcdef\n", 4, "abcd"},
        {"\x82\xa0\x82\xa2\n", 3, "\x82\xa0"},
        {"a\x82\xa0\n", 2, "a"},
        {"a\r\rb\n", 10, "ab"},
    };
    for (const Case& c : cases) {
        TextLineReader r(std::vector<uint8_t>(c.text.begin(), c.text.end()));
        std::string line;
        ASSERT_TRUE(r.Next(line, c.limit));
        EXPECT_EQ(line, c.first) << c.text;
    }
}

TEST(TextLines, EndIsNoticedOnlyByTheReadThatMeetsIt) {
    auto lines = [](const std::string& text) {
        TextLineReader r(std::vector<uint8_t>(text.begin(), text.end()));
        std::vector<std::string> out;
        std::string line;
        while (r.Next(line, 100)) out.push_back(line);
        return out;
    };
    EXPECT_EQ(lines("a\nb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(lines("a\nb\n"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(lines(""), (std::vector<std::string>{""}));
    // A long line is cut and its rest skipped; the next line is read whole.
    EXPECT_EQ(lines("abcdefgh\nxy"), (std::vector<std::string>{"abcdefgh", "xy"}));
}

TEST(ByteFields, LittleEndianRoundTripAndReadsPastTheEndFail) {
    ByteWriter w;
    w.I32(-2);
    w.U16(0x1234);
    w.U8(7);
    w.I16(-3);
    EXPECT_EQ(w.bytes, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 7, 0xFD, 0xFF}));
    ByteReader r(w.bytes);
    EXPECT_EQ(r.I32(), -2);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.U8(), 7);
    EXPECT_EQ(r.I16(), -3);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.U8(), 0);
    EXPECT_TRUE(r.failed());
    ByteReader shortRead(w.bytes.data(), 3);
    EXPECT_EQ(shortRead.I32(), 0);
    EXPECT_TRUE(shortRead.failed());
    EXPECT_EQ(shortRead.U8(), 0);   // stays failed
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_FALSE(shortRead.Bytes(buf, 4));
    EXPECT_EQ(buf[0], 0);
}

}  // namespace
