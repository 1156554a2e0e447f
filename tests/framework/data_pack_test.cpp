/*
 * Tests the data pack format end to end. Packs made by WriteDataPack or BuildDataPack load back
 * through DataPack::Load with each entry still scrambled, ToggleEntry XORs an entry with a pack
 * key, and a second toggle brings the scrambled bytes back. Hand-built images from Image probe the
 * loader's checks on count, headers and entry sizes, and every failed load must leave the pack as
 * Empty describes. ReadDataPackRecords is checked against an 8-byte header, and a seeded mutation
 * loop checks that an accepted file's headers and entries fit inside its length.
 */
#include "framework/data_pack.h"

#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/byte_order.h"

namespace {

class DataPackTest : public KitTest {
protected:
    // Copies the characters with no terminating zero, so the vector's size equals the string's
    // length.
    static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

    // A file image written by hand: count, then (name, size) headers, then raw bytes.
    static std::string Image(uint16_t count, const std::vector<uint32_t>& sizes,
                             size_t dataBytes) {
        // The count is taken apart from sizes, so a mismatched image can be built; for example
        // Image(2, {4, 4}, 8) is 2 + 2 * 68 + 8 = 146 bytes.
        std::string s;
        le::Append16(s, count);
        for (uint32_t size : sizes) {
            // Each header is 64 name bytes, all zero here so every name is empty, followed by the
            // 4-byte size, 68 bytes in all.
            s += std::string(64, '\0');
            le::Append32(s, size);
        }
        s += std::string(dataBytes, 'x');
        return s;
    }

    // True only when the count is zero and every entry slot has loaded false, no data pointer and
    // size zero; used after failed loads and after Release.
    static bool Empty(const DataPack& p) {
        if (p.count != 0) return false;
        for (const DataPackEntry& e : p.entries)
            if (e.loaded || e.data || e.size) return false;
        return true;
    }
};

TEST_F(DataPackTest, WrittenPacksLoadBackScrambledAndToggleToTheirBytes) {
    std::vector<DataPackEntryIn> in = {
        {"stage1", Bytes("first entry, a little longer than the key")},
        {"empty", {}},
        {"demo1", std::vector<uint8_t>(5000, 0xA5)},
    };
    // The dat folder does not exist yet, so the write must fail.
    ASSERT_TRUE(WriteDataPack("dat/story.dat", in, kStoryPackKey) == false);   // no folder yet
    // Writing any file under dat makes the folder that the pack write needs.
    dir->Write("dat\\keep", std::string());
    // Written with a forward slash and loaded below with a backslash, so both separators must name
    // the same file.
    ASSERT_TRUE(WriteDataPack("dat/story.dat", in, kStoryPackKey));
    EXPECT_FALSE(dir->Exists("dat\\story.dat.tmp"));

    DataPack pack;
    ASSERT_TRUE(pack.Load("dat\\story.dat"));
    ASSERT_EQ(pack.count, 3);
    for (size_t i = 0; i < in.size(); ++i) {
        DataPackEntry& e = pack.entries[i];
        SCOPED_TRACE(in[i].name);
        EXPECT_STREQ(e.name, in[i].name.c_str());
        ASSERT_EQ(e.size, in[i].bytes.size());
        // Keeps the scrambled bytes so the second toggle can be checked against them.
        std::vector<uint8_t> held(e.data, e.data + e.size);
        // The empty entry has no bytes to scramble, so only sized entries must differ from their
        // input.
        if (e.size) {
            EXPECT_NE(held, in[i].bytes);   // kept scrambled
        }
        ASSERT_TRUE(pack.ToggleEntry(static_cast<uint16_t>(i), kStoryPackKey));
        EXPECT_EQ(std::vector<uint8_t>(e.data, e.data + e.size), in[i].bytes);
        ASSERT_TRUE(pack.ToggleEntry(static_cast<uint16_t>(i), kStoryPackKey));
        EXPECT_EQ(std::vector<uint8_t>(e.data, e.data + e.size), held);
    }
    // A slot past the loaded count stays unloaded.
    EXPECT_FALSE(pack.entries[3].loaded);
}

TEST_F(DataPackTest, ScrambleStartsSeventeenCharactersIntoTheKey) {
    std::vector<DataPackEntryIn> in = {{"zeros", std::vector<uint8_t>(7, 0)}};
    ASSERT_TRUE(WriteDataPack("camera.dat", in, kCameraPackKey));
    auto file = dir->Read("camera.dat");
    // 2 count bytes, one 68-byte header and 7 data bytes.
    ASSERT_EQ(file.size(), 2u + 68u + 7u);
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(file[1], 0);
    EXPECT_EQ(std::string(file.begin() + 2, file.begin() + 7), "zeros");
    // The size field starts at offset 2 + 64 = 66.
    EXPECT_EQ(file[66], 7);   // size, little-endian
    // Key "QzCam": byte i is XORed with key[(i + 17) mod 5], starting at 'C'.
    EXPECT_EQ(std::string(file.begin() + 70, file.end()), "CamQzCa");
    // The four keys have their fixed lengths.
    EXPECT_EQ(std::strlen(kStagePackKey.chars), 6u);
    // Each key's length decides where the scramble wraps, as the 5-character camera key shows
    // above.
    EXPECT_EQ(std::strlen(kStoryPackKey.chars), 7u);
    EXPECT_EQ(std::strlen(kCameraPackKey.chars), 5u);
    EXPECT_EQ(std::strlen(kObjMapPackKey.chars), 11u);
}

TEST_F(DataPackTest, DamagedFilesFailWithThePackEmpty) {
    hk->InitSystem();   // the log, for the failure lines
    struct Case { const char* what; std::string bytes; };
    // The counts 0 and 33 fall outside 1 to 32. "headers cut" keeps 100 bytes, fewer than the 138
    // its two headers need. In "sizes that wrap", 0xFFFFFFFF + 2 is 1 in 32 bits, which equals the
    // single data byte, so only a sum that does not wrap rejects it.
    const Case cases[] = {
        {"count 0", Image(0, {}, 10)},
        {"count 33", Image(33, std::vector<uint32_t>(33, 0), 0)},
        {"headers cut", Image(2, {4, 4}, 8).substr(0, 2 + 68 + 30)},
        {"one byte of entries missing", Image(2, {4, 4}, 7)},
        {"size far beyond the file", Image(1, {0xFFFFFFF0u}, 16)},
        {"sizes that wrap 32 bits", Image(2, {0xFFFFFFFFu, 2}, 1)},
        {"only a count byte", std::string(1, '\1')},
        {"nothing", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir->Write("dat\\stage.dat", c.bytes);
        DataPack pack;
        EXPECT_FALSE(pack.Load("dat\\stage.dat"));
        // A rejected file must leave no count and no loaded entry behind.
        EXPECT_TRUE(Empty(pack));
    }
    DataPack pack;
    EXPECT_FALSE(pack.Load("dat\\missing.dat"));
    // A path above the working folder is refused like a missing file.
    EXPECT_FALSE(pack.Load("..\\outside.dat"));
    // The loader's reasons go to Log.txt, which InitSystem opened.
    auto log = dir->Read("Log.txt");
    EXPECT_NE(std::string(log.begin(), log.end()).find("dat\\stage.dat: shorter than its entries"),
              std::string::npos);
}

TEST_F(DataPackTest, ExactFileLoadsAndReloadingReleasesFirst) {
    // Three entries of 1, 0 and 2 bytes; the 3 data bytes fill the file exactly.
    dir->Write("a.dat", Image(3, {1, 0, 2}, 3));
    dir->Write("b.dat", Image(1, {4}, 4));
    DataPack pack;
    ASSERT_TRUE(pack.Load("a.dat"));
    EXPECT_EQ(pack.count, 3);
    ASSERT_TRUE(pack.Load("b.dat"));
    EXPECT_EQ(pack.count, 1);
    EXPECT_TRUE(pack.entries[0].loaded);
    // Slots that a.dat used and b.dat does not must be released by the reload.
    EXPECT_FALSE(pack.entries[1].loaded);
    EXPECT_FALSE(pack.entries[2].loaded);
    // A failing reload leaves it empty, not half old.
    EXPECT_FALSE(pack.Load("missing.dat"));
    EXPECT_TRUE(Empty(pack));
}

TEST_F(DataPackTest, ToggleRefusesWhatIsNotThere) {
    dir->Write("a.dat", Image(1, {4}, 4));
    DataPack pack;
    ASSERT_TRUE(pack.Load("a.dat"));
    std::vector<uint8_t> before(pack.entries[0].data, pack.entries[0].data + 4);
    // Index 32 is past the 32 slots, index 1 is past the count of 1, and an empty key of length 0
    // is refused; none of these may touch the data.
    EXPECT_FALSE(pack.ToggleEntry(32, kStagePackKey));
    EXPECT_FALSE(pack.ToggleEntry(1, kStagePackKey));
    EXPECT_FALSE(pack.ToggleEntry(0, "", 0));
    EXPECT_EQ(std::vector<uint8_t>(pack.entries[0].data, pack.entries[0].data + 4), before);
    // After Release(true) nothing is loaded, so a toggle of entry 0 fails.
    EXPECT_TRUE(pack.Release(true));
    EXPECT_TRUE(Empty(pack));
    EXPECT_FALSE(pack.ToggleEntry(0, kStagePackKey));
}

TEST_F(DataPackTest, RecordHeaderIsCheckedAgainstTheEntry) {
    // Builds an entry of record size and record count as native 4-byte ints, followed by a body of
    // the given length.
    auto entry = [](int32_t size, int32_t count, size_t body) {
        std::vector<uint8_t> e(8 + body, 0);
        std::memcpy(e.data(), &size, 4);
        std::memcpy(e.data() + 4, &count, 4);
        return e;
    };
    struct Case { const char* what; std::vector<uint8_t> bytes; bool ok; };
    // The body must hold size times count bytes: 12 * 3 = 36, so 35 fails and 40 passes.
    const Case cases[] = {
        {"exact", entry(12, 3, 36), true},
        {"room to spare", entry(12, 3, 40), true},
        {"no records", entry(12, 0, 0), true},
        {"one byte short", entry(12, 3, 35), false},
        {"negative count", entry(12, -1, 0), false},
        {"negative record size", entry(-12, 3, 0), false},
        {"product past 32 bits", entry(0x10000, 0x10001, 64), false},
        {"shorter than the header", std::vector<uint8_t>(7, 0), false},
    };
    for (const Case& c : cases) {
        DataPackRecords r;
        EXPECT_EQ(ReadDataPackRecords(c.bytes.data(), c.bytes.size(), r), c.ok) << c.what;
        if (c.ok) {
            // On success the records begin right after the 8-byte header.
            EXPECT_EQ(r.records, c.bytes.data() + 8);
            EXPECT_EQ(r.recordSize, 12);
        }
    }
}

TEST_F(DataPackTest, WriterRefusesBadInputAndNeverLeavesHalfAFile) {
    std::vector<DataPackEntryIn> none;
    // One entry more than the 32 a pack can hold.
    std::vector<DataPackEntryIn> tooMany(33, DataPackEntryIn{"e", {1}});
    // A 64-character name is refused, while 63 characters pass below, so a name must be shorter
    // than its 64-byte field.
    std::vector<DataPackEntryIn> longName = {{std::string(64, 'n'), {1}}};
    std::vector<DataPackEntryIn> good = {{"stage1", {1, 2, 3}}};
    dir->Write("stage.dat", std::string("old"));
    EXPECT_FALSE(WriteDataPack("stage.dat", none, kStagePackKey));
    EXPECT_FALSE(WriteDataPack("stage.dat", tooMany, kStagePackKey));
    EXPECT_FALSE(WriteDataPack("stage.dat", longName, kStagePackKey));
    EXPECT_FALSE(WriteDataPack("stage.dat", good, DataPackKey{"", 0}));
    auto old = dir->Read("stage.dat");
    // None of the refused writes may touch the existing file.
    EXPECT_EQ(std::string(old.begin(), old.end()), "old");

    // A target that cannot be replaced (a folder) fails and leaves no temp file.
    ASSERT_EQ(mkdir("folder.dat", 0755), 0);
    EXPECT_FALSE(WriteDataPack("folder.dat", good, kStagePackKey));
    EXPECT_FALSE(dir->Exists("folder.dat.tmp"));

    // The largest pack accepted: 32 entries, each with a 63-character name.
    std::vector<DataPackEntryIn> full(32, DataPackEntryIn{std::string(63, 'n'), {9}});
    EXPECT_TRUE(WriteDataPack("stage.dat", full, kStagePackKey));
    DataPack pack;
    ASSERT_TRUE(pack.Load("stage.dat"));
    EXPECT_EQ(pack.count, 32);
}

TEST_F(DataPackTest, MutatedFilesNeverReadPastWhatIsThere) {
    std::vector<DataPackEntryIn> in = {{"a", std::vector<uint8_t>(40, 1)},
                                       {"b", std::vector<uint8_t>(3, 2)},
                                       {"c", std::vector<uint8_t>(17, 3)}};
    std::vector<uint8_t> good;
    ASSERT_TRUE(BuildDataPack(in, kObjMapPackKey, good));
    // A fixed seed makes every round repeat the same way on each run.
    std::mt19937 rng(7);
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> bytes = good;
        // Flip a few bytes, mostly in the count and headers, and sometimes cut the end.
        int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            // One flip in three lands anywhere, and the rest land in the first 2 + 68 * 3 = 206
            // bytes, the count and the three headers.
            size_t at = rng() % 3 == 0 ? rng() % bytes.size() : rng() % (2 + 68 * 3);
            bytes[at] = static_cast<uint8_t>(rng());
        }
        // A cut keeps fewer bytes than before, from none up to one short of the whole.
        if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
        dir->Write("objmap.dat", bytes);
        DataPack pack;
        if (!pack.Load("objmap.dat")) {
            ASSERT_TRUE(Empty(pack));
            continue;
        }
        // Summed in 64 bits, so huge sizes cannot wrap below the file's length.
        uint64_t total = 2 + 68ull * pack.count;
        for (int i = 0; i < pack.count; ++i) {
            ASSERT_TRUE(pack.entries[i].loaded);
            total += pack.entries[i].size;
            // Results are ignored; the toggle and the record read only have to stay within the
            // loaded bytes.
            pack.ToggleEntry(static_cast<uint16_t>(i), kObjMapPackKey);
            DataPackRecords r;
            ReadDataPackRecords(pack.entries[i].data, pack.entries[i].size, r);
        }
        ASSERT_LE(total, bytes.size());
    }
}

}  // namespace
