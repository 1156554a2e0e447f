// Opening archives, looking paths up, reading entries and listing folders.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "archive/archive_reader.h"
#include "archive_test_util.h"
#include "harness.h"

using namespace archive_test;

namespace {

// Each test places archive files through the inherited dir member; OpenFile and ReadAll wrap the
// open and stream calls so that the tests can check contents directly.
class ArchiveReaderTest : public KitTest {
protected:
    // Writes the image as a file and opens it.
    void OpenFile(ArchiveState& st, const Bytes& image, const char* name = "t.qzp") {
        dir->Write(name, image);
        // An ASSERT in a void helper ends only the helper, so a test that calls OpenFile keeps
        // running after a failed open and reports its own expectations as well.
        ASSERT_EQ(OpenArchiveStream(st, name), 0);
    }

    // The default chunk of 7 bytes is small and odd, so most reads end partway through the entry
    // and several reads are needed to rebuild it.
    static Bytes ReadAll(ArchiveState& st, const std::string& path, size_t chunk = 7) {
        EntryStream s;
        Bytes out;
        if (OpenEntryStream(s, st, path.c_str()) != 0) {
            ADD_FAILURE() << "cannot open " << path;
            return out;
        }
        std::vector<uint8_t> buf(chunk);
        for (;;) {
            int64_t n = ReadEntryStream(s, buf.data(), buf.size());
            // A negative result also ends the loop, so a read error shows up as output shorter
            // than the expected bytes.
            if (n <= 0) break;
            out.insert(out.end(), buf.begin(), buf.begin() + n);
        }
        // Here -1 means the end has been met; as the stream test shows, only a read that returns 0
        // sets it, which this loop always does before it leaves.
        EXPECT_EQ(IsEntryStreamAtEnd(s), -1);
        CloseEntryStream(s);
        return out;
    }

    // Folders are skipped. Each file is read under its path as written and as FlipCase gives it,
    // with '/' turned into '\', so a passing run shows that lookup ignores case and accepts either
    // separator.
    static void ExpectContents(ArchiveState& st, const std::vector<PackFile>& files, const char* what) {
        for (const PackFile& f : files) {
            if (f.directory) continue;
            for (const std::string& path : {f.path, FlipCase(f.path)}) {
                std::string back = path;
                for (char& c : back)
                    if (c == '/') c = '\\';
                // In small pieces, and whole in one read.
                EXPECT_EQ(ReadAll(st, back), f.data) << what << " " << back;
                // With max(size, 1), an empty file still gets a one-byte buffer rather than a
                // zero-length read.
                EXPECT_EQ(ReadAll(st, back, std::max<size_t>(f.data.size(), 1)), f.data)
                    << what << " " << back;
                // The size comes from the archive's table, not from reading, so it is checked
                // apart from the stream contents.
                uint64_t size = 0;
                EXPECT_EQ(GetArchiveEntryInfo(st, back.c_str(), nullptr, &size), 0);
                EXPECT_EQ(size, f.data.size());
            }
        }
    }
};

// Covers every version from 0 to kMaxVersion, stored and compressed, scrambled and plain: four
// images per version, each opened once from a file and once from memory.
TEST_F(ArchiveReaderTest, EveryVersionRoundTripsFromFileAndMemory) {
    const std::vector<PackFile> files = SampleFiles();
    for (int version = 0; version <= qzp::kMaxVersion; ++version) {
        for (PackCompression compression : {PackCompression::Never, PackCompression::Always}) {
            for (bool plain : {false, true}) {
                const std::string what = "version " + std::to_string(version) +
                                         (compression == PackCompression::Always ? " compressed" : " stored") +
                                         (plain ? " plain" : " scrambled");
                const Bytes image = Build(files, version, compression, plain);
                ArchiveState st;
                OpenFile(st, image);
                EXPECT_EQ(st.version, version) << what;
                ExpectContents(st, files, what.c_str());
                CloseArchive(st);

                Bytes copy = image;
                // The memory open works on the caller's buffer itself, as GetArchiveImage
                // returning copy.data() shows; the check after CloseAndClearArchive requires that
                // buffer to be byte-equal to the original image again.
                ASSERT_EQ(OpenArchiveFromMemory(st, copy.data(), copy.size()), 0) << what;
                EXPECT_EQ(GetArchiveImage(st), copy.data());
                ExpectContents(st, files, what.c_str());
                CloseAndClearArchive(st);
                EXPECT_EQ(copy, image) << what << ": the caller's image is scrambled again";
            }
        }
    }
}

// A scrambled image must not contain a stored name as plain text or begin with "DX"; the plain
// build of the same files must contain the name.
TEST_F(ArchiveReaderTest, ScrambledArchivesHideTheirNames) {
    const Bytes image = Build(SampleFiles(), 5, PackCompression::Never);
    const std::string raw(image.begin(), image.end());
    EXPECT_EQ(raw.find("Chars.png"), std::string::npos);
    EXPECT_NE(raw.substr(0, 2), "DX");
    const Bytes plain = Build(SampleFiles(), 5, PackCompression::Never, true);
    EXPECT_NE(std::string(plain.begin(), plain.end()).find("Chars.png"), std::string::npos);
}

TEST_F(ArchiveReaderTest, LookupFollowsFoldersAndKinds) {
    ArchiveState st;
    // ByKind compression mixes stored and compressed entries in one archive, so lookups are tested
    // on both.
    OpenFile(st, Build(SampleFiles(), 5, PackCompression::ByKind));
    ArchiveFileInfo info;
    struct Case {
        const char* path;
        bool found;
    } cases[] = {
        {"model\\Field\\Ground.mqo", true},
        {"MODEL/FIELD/deep/rock.x", true},
        {"\\Chars.png", true},
        {"model\\Field", false},            // names a folder
        {"model\\Field\\", false},          // ends with a separator
        {"Chars.png\\x", false},            // a file is no folder
        {"model\\Nope\\Ground.mqo", false},
        {"hollow", false},
        {"Field\\Ground.mqo", false},       // not from the root
        {"model\\.\\Field\\..\\readme.txt", true},
        {"\\\\model//Field\\\\Ground.mqo", true},   // runs of separators count as one
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FindArchiveEntry(c.path, st, &info), c.found) << c.path;
    // The lookup key ignores case, but ArchiveEntryName gives back the name as it was stored.
    ASSERT_TRUE(FindArchiveEntry("ABCD", st, &info));
    EXPECT_EQ(ArchiveEntryName(st, info), "abcd");   // a stored name keeps its case
    EXPECT_FALSE(info.IsDirectory());

    // From another current folder: relative paths start there, a leading separator at the root.
    ASSERT_EQ(ChangeArchiveDirectory(st, "model\\field", true), 0);
    const uint32_t inModelField = st.currentDir;
    EXPECT_TRUE(FindArchiveEntry("Ground.mqo", st, &info));
    EXPECT_TRUE(FindArchiveEntry("deep\\Rock.X", st, &info));
    EXPECT_FALSE(FindArchiveEntry("Chars.png", st, &info));
    EXPECT_TRUE(FindArchiveEntry("\\Chars.png", st, &info));
    // Lookups walk their own path, so even a path with a leading separator does not move
    // currentDir.
    EXPECT_EQ(st.currentDir, inModelField) << "a lookup leaves the current folder alone";
}

TEST_F(ArchiveReaderTest, ChangingFolders) {
    ArchiveState st;
    OpenFile(st, Build(SampleFiles(), 5, PackCompression::Never));
    const uint32_t root = st.currentDir;
    // Fails because ".." at the root has no parent.
    EXPECT_EQ(ChangeArchiveDirectory(st, "..", true), -1) << "the root has no parent";
    EXPECT_EQ(ChangeArchiveDirectory(st, "model\\Field\\", true), 0) << "a trailing separator is ignored";
    const uint32_t field = st.currentDir;
    EXPECT_EQ(ChangeArchiveDirectory(st, ".", true), 0);
    EXPECT_EQ(st.currentDir, field);
    EXPECT_EQ(ChangeArchiveDirectory(st, "..", true), 0);
    ArchiveFileInfo info;
    EXPECT_TRUE(FindArchiveEntry("readme.txt", st, &info));
    EXPECT_EQ(ChangeArchiveDirectory(st, "/", true), 0);
    EXPECT_EQ(st.currentDir, root);

    // A missing component: restored when asked, else left where the walk stopped.
    EXPECT_EQ(ChangeArchiveDirectory(st, "model\\missing", true), -1);
    EXPECT_EQ(st.currentDir, root);
    // With false, the walk stops at "model", the last component found; the relative readme.txt
    // lookup below only succeeds from there.
    EXPECT_EQ(ChangeArchiveDirectory(st, "model\\missing", false), -1);
    EXPECT_TRUE(FindArchiveEntry("readme.txt", st, &info));
    // The leading separator starts from the root even though the current folder is model, and the
    // lookup below finds "Shot_Bravika.ogg" through a lower-case name.
    EXPECT_EQ(ChangeArchiveDirectory(st, "\\se", false), 0);
    EXPECT_TRUE(FindArchiveEntry("shot_bravika.ogg", st, &info));
}

TEST_F(ArchiveReaderTest, StreamsReadSeekAndMeetTheirEnd) {
    for (PackCompression compression : {PackCompression::Never, PackCompression::Always}) {
        ArchiveState st;
        const std::vector<PackFile> files = SampleFiles();
        OpenFile(st, Build(files, 5, compression));
        // The test takes files[5] to be the data of the Ground.mqo entry opened below.
        const Bytes& ground = files[5].data;
        EntryStream s;
        ASSERT_EQ(OpenEntryStream(s, st, "model\\Field\\Ground.mqo"), 0);
        // A whole read, then reads of parts after it.
        Bytes whole(ground.size());
        ASSERT_EQ(ReadEntryStream(s, whole.data(), whole.size()), static_cast<int64_t>(whole.size()));
        EXPECT_EQ(whole, ground);
        // Whence follows the usual 0/1/2 scheme (start, current, end). Rewinding to 0 must give
        // the same bytes, which for compressed entries shows that a seek backwards works.
        ASSERT_EQ(SeekEntryStream(s, 0, 0), 0);
        ASSERT_EQ(ReadEntryStream(s, whole.data(), whole.size()), static_cast<int64_t>(whole.size()));
        EXPECT_EQ(whole, ground) << "the same entry read whole again";
        uint8_t buf[16];
        ASSERT_EQ(SeekEntryStream(s, 100, 0), 0);
        ASSERT_EQ(ReadEntryStream(s, buf, 5), 5);
        EXPECT_EQ(Bytes(buf, buf + 5), Bytes(ground.begin() + 100, ground.begin() + 105));
        EXPECT_EQ(TellEntryStream(s), 105);
        // From 105, a step of -3 lands on 102, so the next byte read is ground[102].
        ASSERT_EQ(SeekEntryStream(s, -3, 1), 0);
        ASSERT_EQ(ReadEntryStream(s, buf, 1), 1);
        EXPECT_EQ(buf[0], ground[102]);
        // Four bytes before the end, a 16-byte request returns 4. The end flag is not yet set,
        // because this read did not itself return 0.
        ASSERT_EQ(SeekEntryStream(s, -4, 2), 0);
        EXPECT_EQ(ReadEntryStream(s, buf, 16), 4) << "a read stops at the end";
        EXPECT_EQ(IsEntryStreamAtEnd(s), 0) << "the end is noticed by a read that meets it";
        EXPECT_EQ(ReadEntryStream(s, buf, 16), 0);
        EXPECT_EQ(IsEntryStreamAtEnd(s), -1);
        EXPECT_EQ(ReadEntryStream(s, buf, 16), 0);
        ASSERT_EQ(SeekEntryStream(s, 0, 2), 0);
        EXPECT_EQ(IsEntryStreamAtEnd(s), 0) << "a seek clears the end";
        // Seeks clamp to the entry.
        SeekEntryStream(s, -50, 0);
        EXPECT_EQ(TellEntryStream(s), 0);
        SeekEntryStream(s, 1000000, 1);
        EXPECT_EQ(TellEntryStream(s), static_cast<int64_t>(ground.size()));
        EXPECT_EQ(SeekEntryStream(s, 0, 3), -1);
        EXPECT_EQ(FinishEntryRead(s), 1);
        CloseEntryStream(s);
        EXPECT_EQ(OpenEntryStream(s, st, "model\\Field\\missing.mqo"), -1);
        // A missing entry fails without marking the stream damaged. The damaged-entry test shows a
        // corrupt block setting that flag.
        EXPECT_FALSE(s.damaged);
    }
}

TEST_F(ArchiveReaderTest, ListingFoldersWithWildcards) {
    ArchiveState st;
    OpenFile(st, Build(SampleFiles(), 5, PackCompression::ByKind));
    // Collects names from FindFirst and then FindNext until either gives a result other than 0,
    // and marks folders with a trailing "/" so they can be compared as strings.
    auto list = [&](const char* pattern) {
        std::vector<std::string> names;
        ArchiveSearch search;
        KitFindRecord rec;
        for (int r = FindFirstArchiveEntry(st, pattern, search, &rec); r == 0;
             r = FindNextArchiveEntry(search, &rec))
            names.push_back(std::string(rec.name) + (rec.isDirectory ? "/" : ""));
        return names;
    };
    using V = std::vector<std::string>;
    // After ".", names come in alphabetical order ignoring case: ABCD, BANANA.PNG, CHARS.PNG,
    // EMPTY.DAT, HOLLOW, MODEL, SE.
    EXPECT_EQ(list("*"), (V{"./", "abcd", "Banana.png", "Chars.png", "Empty.dat", "hollow/", "model/", "se/"}))
        << "the root lists . but not ..";
    EXPECT_EQ(list("model\\*"), (V{"./", "../", "Field/", "readme.txt"}));
    // In "Banana.png" the star first matches "B" and fails on "nana.png", then must backtrack
    // until it has matched "Banan", leaving "a.png". "Chars.png" ends in "s.png" and never
    // matches.
    EXPECT_EQ(list("*A.PNG"), (V{"Banana.png"})) << "a star backtracks";
    EXPECT_EQ(list("model/field/*.MQO"), (V{"Ground.mqo"}));
    // Each "?" takes exactly one character, so "Chars" (five) matches and "Banana" (six) does not.
    EXPECT_EQ(list("?????.png"), (V{"Chars.png"}));
    EXPECT_EQ(list("hollow\\*"), (V{"./", "../"}));
    EXPECT_TRUE(list("nothing\\*").empty());
    // The only .ogg file is in se, so a root pattern finds nothing.
    EXPECT_TRUE(list("*.ogg").empty());

    ArchiveSearch search;
    KitFindRecord rec;
    ASSERT_EQ(FindFirstArchiveEntry(st, "se\\shot_*", search, &rec), 0);
    // The record carries the stored case and the entry's size; after the one match, FindNext
    // returns -1.
    EXPECT_STREQ(rec.name, "Shot_Bravika.ogg");
    EXPECT_EQ(rec.size, 5000);
    EXPECT_EQ(rec.isDirectory, 0);
    EXPECT_EQ(FindNextArchiveEntry(search, &rec), -1);
}

// Patches fields of a plain (unscrambled) version-5 archive to damage it.
struct Layout {
    // dataStart and blockOffset are read straight from header bytes 8 and 12. The file and
    // directory tables are the values at 16 and 20 added to blockOffset, so all four fields are
    // absolute offsets into the plain image.
    uint32_t dataStart, blockOffset, fileTable, dirTable;
    explicit Layout(const Bytes& b)
        : dataStart(qzp::Get32(&b[8])), blockOffset(qzp::Get32(&b[12])),
          fileTable(blockOffset + qzp::Get32(&b[16])), dirTable(blockOffset + qzp::Get32(&b[20])) {}
};

TEST_F(ArchiveReaderTest, DamagedArchivesDoNotOpen) {
    const Bytes good = Build(SampleFiles(), 5, PackCompression::Always, true);
    const Layout at(good);
    // Adds the value 12 bytes into the first directory-table entry to the file table, giving the
    // offset of that folder's first child entry. The cases below patch words at fixed offsets from
    // it.
    const uint32_t firstChild = at.fileTable + qzp::Get32(&good[at.dirTable + 12]);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        ArchiveOpenError error;
    } cases[] = {
        {"too short for a header", [](Bytes& b) { b.resize(6); }, ArchiveOpenError::NotArchive},
        {"wrong magic", [](Bytes& b) { b[0] = 'Q'; }, ArchiveOpenError::NotArchive},
        {"version 6", [](Bytes& b) { b[2] = 6; }, ArchiveOpenError::BadVersion},
        {"header cut short", [](Bytes& b) { b.resize(20); }, ArchiveOpenError::Damaged},
        {"header block past the end", [](Bytes& b) { qzp::Put32(&b[4], 0x7FFFFFFF); }, ArchiveOpenError::Damaged},
        {"data start past the end", [](Bytes& b) { qzp::Put32(&b[8], 0xFFFFFF00); }, ArchiveOpenError::Damaged},
        {"file table outside the block", [](Bytes& b) { qzp::Put32(&b[16], 0x10000000); }, ArchiveOpenError::Damaged},
        {"directory table outside the block", [](Bytes& b) { qzp::Put32(&b[20], qzp::Get32(&b[4]) - 8); },
         ArchiveOpenError::Damaged},
        {"child count too large", [&](Bytes& b) { qzp::Put32(&b[at.dirTable + 8], 0x40000000); },
         ArchiveOpenError::Damaged},
        {"name entry outside the block", [&](Bytes& b) { qzp::Put32(&b[firstChild], 0xFFFFFFF0); },
         ArchiveOpenError::Damaged},
        {"name longer than the block", [&](Bytes& b) { qzp::Put16(&b[at.blockOffset + qzp::Get32(&b[firstChild])], 0xFFFF); },
         ArchiveOpenError::Damaged},
        {"data past the end", [&](Bytes& b) { qzp::Put32(&b[firstChild + 32], 0x7FFFFFFF); },
         ArchiveOpenError::Damaged},
        {"stored size below a block header", [&](Bytes& b) { qzp::Put32(&b[firstChild + 40], 3); },
         ArchiveOpenError::Damaged},
        {"unpacked size beyond any expansion", [&](Bytes& b) { qzp::Put32(&b[firstChild + 36], 0xFFFFFFF0); },
         ArchiveOpenError::Damaged},
        {"parent link outside the table", [&](Bytes& b) { qzp::Put32(&b[at.dirTable + 16 + 4], 0x00FFFFF0); },
         ArchiveOpenError::Damaged},
    };
    // Each damaged image is tried as a file and as memory. A failed file open must leave the state
    // closed with fd at -1, and a failed memory open must leave the caller's bytes unchanged.
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        dir->Write("bad.qzp", bad);
        ArchiveState st;
        ArchiveOpenError error;
        EXPECT_EQ(OpenArchiveStream(st, "bad.qzp", nullptr, &error), -1) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_FALSE(st.isOpen);
        EXPECT_EQ(st.fd, -1) << c.what << ": the file is released";
        Bytes copy = bad;
        EXPECT_EQ(OpenArchiveFromMemory(st, copy.data(), copy.size()), -1) << c.what;
        EXPECT_EQ(copy, bad) << c.what << ": a refused image is left as it was";
    }
    ArchiveState st;
    ArchiveOpenError error;
    // A path with no file behind it gives Missing, which is distinct from the Damaged and
    // NotArchive kinds above.
    EXPECT_EQ(OpenArchiveStream(st, "no such.qzp", nullptr, &error), -1);
    EXPECT_EQ(error, ArchiveOpenError::Missing);
}

TEST_F(ArchiveReaderTest, FolderLoopsStayHarmless) {
    // A sub-folder whose header points back at the root: the archive opens, and
    // lookups through the loop end like any other path.
    Bytes b = Build({{"sub/x.txt", TextBytes(2)}, {"y.txt", TextBytes(1)}}, 5, PackCompression::Never, true);
    const Layout at(b);
    // Works like the damage cases, on a plain image so that the table words can be patched in
    // place.
    const uint32_t firstChild = at.fileTable + qzp::Get32(&b[at.dirTable + 12]);
    // Root children sorted: "SUB" then "Y.TXT"; point sub at directory entry 0.
    qzp::Put32(&b[firstChild + 32], 0);
    ArchiveState st;
    OpenFile(st, b);
    ArchiveFileInfo info;
    EXPECT_TRUE(FindArchiveEntry("sub\\sub\\sub\\y.txt", st, &info));
    EXPECT_FALSE(FindArchiveEntry("sub\\x.txt", st, &info));
}

TEST_F(ArchiveReaderTest, DamagedEntriesFailToOpen) {
    const std::vector<PackFile> files = {{"a.mqo", TextBytes(30)}, {"b.mqo", TextBytes(40)}};
    Bytes b = Build(files, 5, PackCompression::Always, true);
    const Layout at(b);
    const uint32_t firstChild = at.fileTable + qzp::Get32(&b[at.dirTable + 12]);
    // The entry's word at +32, added to dataStart, gives the start of a.mqo's compressed block.
    // Bytes 4 to 7 of that block hold its stored size, which is raised by one here.
    const uint32_t dataA = at.dataStart + qzp::Get32(&b[firstChild + 32]);
    qzp::Put32(&b[dataA + 4], qzp::Get32(&b[dataA + 4]) + 1);   // the block's own stored size disagrees
    ArchiveState st;
    OpenFile(st, b);
    EntryStream s;
    // The archive still opens, but this entry fails and is flagged damaged, while b.mqo beside it
    // stays readable.
    EXPECT_EQ(OpenEntryStream(s, st, "a.mqo"), -1);
    EXPECT_TRUE(s.damaged);
    EXPECT_EQ(ReadAll(st, "b.mqo"), files[1].data);
}

TEST_F(ArchiveReaderTest, ShortReadsReturnWhatWasRead) {
    const Bytes data = RandomBytes(1000, 9);
    ArchiveState st;
    const Bytes image = Build({{"big.png", data}}, 5, PackCompression::Never);
    OpenFile(st, image);
    EntryStream s;
    ASSERT_EQ(OpenEntryStream(s, st, "big.png"), 0);
    // The archive is cut after it was opened: only 100 bytes of the entry remain.
    ASSERT_EQ(truncate((dir->path() + "/t.qzp").c_str(), 28 + 100), 0);
    Bytes buf(1000);
    // A read that meets the shortened file returns the 100 bytes it did get rather than an error,
    // and the position advances by that same 100.
    EXPECT_EQ(ReadEntryStream(s, buf.data(), buf.size()), 100);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 100), Bytes(data.begin(), data.begin() + 100));
    EXPECT_EQ(TellEntryStream(s), 100);
}

// MakeFullPath joins a relative path to the working folder, turns '\' into '/', drops "." and
// collapses separator runs. ".." removes a component but may never climb above the working folder.
// Absolute paths, drive paths, an empty path and one that resolves to the working folder itself
// are refused.
TEST(ArchivePaths, FullPathsStayInsideTheWorkingFolder) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string work = cwd;
    struct Case {
        const char* in;
        const char* out;   // after the working folder; nullptr: refused
    } cases[] = {
        {"img\\chars.png", "/img/chars.png"}, {"Img/./Chars.PNG", "/Img/Chars.PNG"},
        {"a\\b\\..\\c", "/a/c"},             {"a\\\\b", "/a/b"},
        {"\x95\x5C\\x", "/\x95\x5C/x"},       // a trail byte "\" stays in its name
        {"..\\x", nullptr},                   {"a\\..\\..\\x", nullptr},
        {"\\abs", nullptr},                   {"/abs", nullptr},
        {"C:\\x", nullptr},                   {"", nullptr},
        {".", nullptr},
    };
    for (const Case& c : cases) {
        std::string full;
        size_t workLength = 0;
        const bool ok = MakeFullPath(c.in, full, &workLength);
        EXPECT_EQ(ok, c.out != nullptr) << c.in;
        if (ok && c.out) {
            EXPECT_EQ(full, work + c.out) << c.in;
            // workLength marks where the working folder ends in the full path.
            EXPECT_EQ(workLength, work.size());
        }
    }
    std::string d, f;
    // The split is at the last separator of either kind. A lone leading separator stays as the
    // folder ("\"), and a pattern with no separator gives an empty folder.
    SplitArchivePath("a\\b/*.png", d, f);
    EXPECT_EQ(d, "a\\b");
    EXPECT_EQ(f, "*.png");
    SplitArchivePath("\\*", d, f);
    EXPECT_EQ(d, "\\");
    EXPECT_EQ(f, "*");
    SplitArchivePath("*.x", d, f);
    EXPECT_EQ(d, "");
    EXPECT_EQ(f, "*.x");
}

}  // namespace
