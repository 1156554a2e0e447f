// Routing resource paths through archives in the working folder, or to loose files.
#include <unistd.h>

#include <filesystem>

#include "archive/archive_routing.h"
#include "archive_test_util.h"
#include "framework/file_util.h"
#include "harness.h"

using namespace archive_test;

namespace {

// Fixture for routing tests: each test starts with archive access on and the "qzp" extension set,
// and TearDown undoes both and ends the archive layer, so no test's mode, extension or cached
// archives carry into the next.
class ArchiveRoutingTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // Set after the base SetUp, so the reads in each test go through the archive routing and
        // only "<name>.qzp" files count as archives.
        EnableArchiveAccess(1);
        SetArchiveExtension("qzp");
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: archive mode and extension are reset and
        // the archive layer is ended before the base fixture tears down.
        EnableArchiveAccess(0);
        SetArchiveExtension(nullptr);
        EndArchiveLayer();
        KitTest::TearDown();
    }

    // Version 5 and ByKind compression are fixed here; tests that need another compression or a
    // damaged image call Build or BuildArchiveImage directly.
    void WriteArchive(const std::string& name, const std::vector<PackFile>& files) {
        dir->Write(name, Build(files, 5, PackCompression::ByKind));
    }

    // "<fails>" stands for a failed read, so a missing file and an empty file differ: an empty
    // file reads as "".
    static std::string Read(const char* path) {
        Bytes b;
        if (!ReadWholeKitFile(path, b)) return "<fails>";
        return std::string(b.begin(), b.end());
    }

    // Bytes of a C string without its terminating zero: Text("abc") is three bytes.
    static Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

    // Log.txt as written in the test folder, read back so tests can search it for the lines the
    // layer logged.
    std::string LogText() {
        Bytes b = dir->Read("Log.txt");
        return std::string(b.begin(), b.end());
    }
};

// img.qzp covers the whole img folder, so the loose img files are never read, while se has no
// archive and is served from its loose folder.
TEST_F(ArchiveRoutingTest, AnArchiveOnThePathWinsOverLooseFiles) {
    WriteArchive("img.qzp", {{"chars.png", Text("from archive")}, {"Sub/Deep.mqo", Text("deep")}});
    dir->Write("img\\chars.png", std::string("loose"));
    dir->Write("img\\only_loose.png", std::string("loose only"));
    dir->Write("se\\Shot.ogg", std::string("loose sound"));

    // Each path is normalized before routing: dat\..\img\chars.png resolves to img and reaches
    // img.qzp, while a leading .. leaves the working folder and fails.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"img\\chars.png", "from archive"},
        {"img\\CHARS.PNG", "from archive"},     // names inside an archive ignore case
        {"img/sub/DEEP.mqo", "deep"},
        {"img\\only_loose.png", "<fails>"},     // missing from the archive: no loose fallback
        {"img\\Sub", "<fails>"},                // a folder is no file
        {"se\\Shot.ogg", "loose sound"},        // no se.qzp: the loose file
        {"se\\shot.ogg", "<fails>"},            // file-system names keep their case
        {"IMG\\chars.png", "<fails>"},          // no IMG.qzp, no IMG folder
        {"dat\\..\\img\\chars.png", "from archive"},
        {"..\\img\\chars.png", "<fails>"},
    };
    // The path in the failure message names the case that broke.
    for (const Case& c : cases) EXPECT_EQ(Read(c.path), c.expected) << c.path;
    // Every whole-file read, failed ones included, must close what it opened.
    EXPECT_EQ(GetArchiveLayerStats().openFiles, 0);
}

// The second byte of this two-byte character is 0x5C, the backslash byte, so a byte-by-byte scan
// would split the name there; writing, reading, searching and archive lookup must all keep it
// whole.
TEST_F(ArchiveRoutingTest, ADoubleByteNameEndingInTheBackslashByteIsOneName) {
    const char* path = "dat\\\x95\x5C.txt";   // the kanji 0x95 0x5C, then ".txt"
    ASSERT_TRUE(CreateDataFolder("dat"));
    ASSERT_TRUE(WriteFileAtomic(path, Text("loose")));
    // On disk the file sits directly in dat under its full two-byte name, so the 0x5C byte was not
    // taken as a separator.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir->path() + "/dat/\x95\x5C.txt"));
    Bytes bytes;
    ASSERT_TRUE(ReadDataFile(path, bytes));
    EXPECT_EQ(bytes, Text("loose"));
    EXPECT_EQ(Read(path), "loose");
    KitFindRecord rec;
    // The search returns the name intact, and closing its handle returns 0.
    const int32_t s = FindFirstKitFile("dat\\*.txt", &rec);
    ASSERT_NE(s, -1);
    EXPECT_STREQ(rec.name, "\x95\x5C.txt");
    EXPECT_EQ(CloseKitFileFind(s), 0);

    // Once dat.qzp exists it replaces the dat folder, so the same path now reads the packed copy.
    WriteArchive("dat.qzp", {{"\x95\x5C.txt", Text("packed")}});
    EXPECT_EQ(Read(path), "packed");
    EXPECT_EQ(Read("dat\\\x95\x5C.TXT"), "packed");   // names inside an archive ignore case
}

TEST_F(ArchiveRoutingTest, ArchivesAreFoundOnlyFromTheWorkingFolderDown) {
    // An archive beside the working folder would stand for it if the walk went above.
    dir->Write("game.qzp", Build({{"img/a.png", Text("above")}}, 5, PackCompression::Never));
    dir->Write("game\\img\\a.png", std::string("loose"));
    // With the working folder moved into game, game.qzp lies one level above it and must not be
    // used to serve game\img.
    std::filesystem::current_path(dir->path() + "/game");
    EXPECT_EQ(Read("img\\a.png"), "loose");
    // A path that climbs above the working folder fails even though the file exists there.
    EXPECT_EQ(Read("..\\game.qzp"), "<fails>");
}

TEST_F(ArchiveRoutingTest, ADamagedArchiveIsLoggedOnceAndLooseFilesServe) {
    ASSERT_EQ(CreateLogFile(), 0);
    Bytes bad = Build({{"a.png", Text("x")}}, 5, PackCompression::Never);
    bad.resize(bad.size() - 5);   // the header block is cut
    dir->Write("img.qzp", bad);
    dir->Write("img\\a.png", std::string("loose a"));
    dir->Write("img\\b.png", std::string("loose b"));
    EXPECT_EQ(Read("img\\a.png"), "loose a");
    EXPECT_EQ(Read("img\\b.png"), "loose b");
    const std::string log = LogText();
    const std::string line = "が壊れているため使いません";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    // A second search, starting after the first match, must find nothing: two reads through the
    // damaged archive yield a single log line.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "named once";
    EXPECT_NE(log.find("img.qzp"), std::string::npos);
}

// A plain image with forced compression whose entry header is patched after building; the read
// must fail and the log must name the path that was asked for.
TEST_F(ArchiveRoutingTest, ADamagedEntryFailsWithALogLine) {
    ASSERT_EQ(CreateLogFile(), 0);
    PackOptions options;
    options.plain = true;
    options.compression = PackCompression::Always;
    Bytes image;
    ASSERT_TRUE(BuildArchiveImage({{"a.mqo", TextBytes(20)}}, options, image));
    qzp::Put32(&image[28 + 4], 1);   // the entry's block claims another stored size
    dir->Write("model.qzp", image);
    EXPECT_EQ(Read("model\\a.mqo"), "<fails>");
    EXPECT_NE(LogText().find("model\\a.mqo"), std::string::npos);
}

TEST_F(ArchiveRoutingTest, LaterPathsOfAFolderUseTheCachedRoute) {
    WriteArchive("img.qzp", {{"a.png", Text("a")}, {"b.png", Text("b")}});
    WriteArchive("se.qzp", {{"c.ogg", Text("c")}});
    const uint64_t before = GetArchiveLayerStats().walks;
    EXPECT_EQ(Read("img\\a.png"), "a");
    EXPECT_EQ(Read("img\\b.png"), "b");
    EXPECT_EQ(Read("img\\missing.png"), "<fails>");
    // Three img reads, a missing file among them, cost one walk: the route is found once per
    // folder and reused.
    EXPECT_EQ(GetArchiveLayerStats().walks, before + 1);
    EXPECT_EQ(Read("se\\c.ogg"), "c");
    // se is a new folder, so it needs its own walk.
    EXPECT_EQ(GetArchiveLayerStats().walks, before + 2);
    EXPECT_EQ(Read("img\\a.png"), "a");
}

TEST_F(ArchiveRoutingTest, TheExtensionNamesTheArchives) {
    WriteArchive("img.DXA", {{"a.png", Text("dxa")}});
    WriteArchive("img.pak", {{"a.png", Text("pak")}});
    dir->Write("img\\a.png", std::string("loose"));
    // img.DXA and img.pak are ignored while the extension is "qzp".
    EXPECT_EQ(Read("img\\a.png"), "loose");   // "qzp": no such archive
    SetArchiveExtension("pak");
    EXPECT_EQ(Read("img\\a.png"), "pak");
    // After an empty extension the layer reports "DXA" and routes img to img.DXA.
    SetArchiveExtension("");
    EXPECT_STREQ(GetArchiveExtension(), "DXA");
    EXPECT_EQ(Read("img\\a.png"), "dxa");
    SetArchiveExtension("pak");
    // A 64-character extension is rejected and clears the setting, which behaves like the empty
    // case: img.DXA serves again.
    SetArchiveExtension(std::string(64, 'x').c_str());   // too long: cleared
    EXPECT_EQ(Read("img\\a.png"), "dxa");
}

TEST_F(ArchiveRoutingTest, HandlesBehaveLikeFiles) {
    WriteArchive("img.qzp", {{"ten.bin", Text("0123456789")}});
    dir->Write("dat\\ten.bin", std::string("0123456789"));
    // Both an archive entry and a loose file run the same checks, so the two handle kinds must
    // agree on counts, positions and errors.
    for (const char* path : {"img\\ten.bin", "dat\\ten.bin"}) {
        const KitFileHandle h = OpenKitFile(path);
        ASSERT_NE(h, 0) << path;
        char buf[16] = {};
        // Counts are in whole elements: two 4-byte elements move 8 bytes and return 2.
        EXPECT_EQ(ReadKitFile(buf, 4, 2, h), 2) << path;
        EXPECT_EQ(std::string(buf, 8), "01234567");
        EXPECT_EQ(TellKitFile(h), 8);
        EXPECT_EQ(ReadKitFile(buf, 4, 3, h), 0) << path << ": two bytes left make no whole element";
        // Origin 0 seeks from the start: offset 1 makes the next three bytes "123".
        EXPECT_EQ(SeekKitFile(h, 1, 0), 0);
        EXPECT_EQ(ReadKitFile(buf, 1, 3, h), 3);
        EXPECT_EQ(std::string(buf, 3), "123");
        EXPECT_EQ(IsKitFileIdle(h), 1);
        // Origin 2 seeks from the end: offset -1 leaves one byte, so a read of four returns 1.
        EXPECT_EQ(SeekKitFile(h, -1, 2), 0);
        EXPECT_EQ(ReadKitFile(buf, 1, 4, h), 1);
        ReadKitFile(buf, 1, 4, h);
        EXPECT_EQ(IsKitFileAtEnd(h), -1) << path;
        EXPECT_EQ(CloseKitFile(h), 0);
        // A second close returns -1, as does each call below on the closed handle.
        EXPECT_EQ(CloseKitFile(h), -1) << "closed twice";
        EXPECT_EQ(TellKitFile(h), -1);
        EXPECT_EQ(ReadKitFile(buf, 1, 1, h), -1);
        EXPECT_EQ(IsKitFileAtEnd(h), -1);
        EXPECT_EQ(IsKitFileIdle(h), -1);
    }
    // A handle that was never issued fails the same way.
    EXPECT_EQ(SeekKitFile(12345, 0, 0), -1);
    EXPECT_EQ(GetArchiveLayerStats().openFiles, 0);
}

TEST_F(ArchiveRoutingTest, SearchesListArchivesAndFolders) {
    WriteArchive("img.qzp", {{"Banana.png", Text("b")}, {"chars.png", Text("c")}, {"x.bmp", Text("x")}});
    dir->Write("se\\A.ogg", std::string("a"));
    dir->Write("se\\B.wav", std::string("b"));
    // Collects names by FindFirstKitFile and then the table's FindNext until it stops returning 0;
    // a search that fails to start returns an empty list and has nothing to close.
    auto list = [](const char* pattern) {
        std::vector<std::string> names;
        KitFindRecord rec;
        const int32_t s = FindFirstKitFile(pattern, &rec);
        if (s == -1) return names;
        do names.push_back(rec.name);
        while (GetFileAccessTable().FindNext(s, &rec) == 0);
        EXPECT_EQ(CloseKitFileFind(s), 0);
        return names;
    };
    using V = std::vector<std::string>;
    // Archive patterns ignore case: *A.PNG matches Banana.png only, since chars.png ends in
    // "s.png".
    EXPECT_EQ(list("img\\*A.PNG"), (V{"Banana.png"}));
    EXPECT_EQ(list("img\\*.png"), (V{"Banana.png", "chars.png"}));
    // Loose searches filter by extension: B.wav is left out.
    EXPECT_EQ(list("se\\*.ogg"), (V{"A.ogg"}));
    EXPECT_TRUE(list("img\\*.ogg").empty());
    // An unknown search handle fails to close.
    EXPECT_EQ(CloseKitFileFind(999), -1);
    ReleaseUnusedArchives();
    EXPECT_EQ(GetArchiveLayerStats().archives, 0) << "a finished search leaves the archive unused";
}

TEST_F(ArchiveRoutingTest, ArchivesStayOpenWhileUsed) {
    WriteArchive("img.qzp", {{"a.png", Text("a")}});
    const KitFileHandle h = OpenKitFile("img\\a.png");
    ASSERT_NE(h, 0);
    EXPECT_EQ(GetArchiveLayerStats().archives, 1);
    // An open handle keeps its archive from being released.
    ReleaseUnusedArchives();
    EXPECT_EQ(GetArchiveLayerStats().archives, 1);
    char c = 0;
    EXPECT_EQ(ReadKitFile(&c, 1, 1, h), 1);
    EXPECT_EQ(c, 'a');
    CloseKitFile(h);
    // After the close the archive stays cached, and only ReleaseUnusedArchives drops it.
    EXPECT_EQ(GetArchiveLayerStats().archives, 1) << "closing a file keeps its archive cached";
    ReleaseUnusedArchives();
    EXPECT_EQ(GetArchiveLayerStats().archives, 0);
    EXPECT_EQ(Read("img\\a.png"), "a") << "a released archive opens again";
}

TEST_F(ArchiveRoutingTest, TheOpenFileTableHasAFixedSize) {
    ASSERT_EQ(CreateLogFile(), 0);
    WriteArchive("img.qzp", {{"a.png", Text("a")}});
    std::vector<KitFileHandle> handles;
    // The loop stops at the first failed open, so the assertion below reports how many opens
    // succeeded.
    for (int i = 0; i < kMaxOpenResourceFiles; ++i) {
        const KitFileHandle h = OpenKitFile("img\\a.png");
        if (h == 0) break;
        handles.push_back(h);
    }
    ASSERT_EQ(handles.size(), static_cast<size_t>(kMaxOpenResourceFiles));
    EXPECT_EQ(OpenKitFile("img\\a.png"), 0);
    EXPECT_NE(LogText().find("同時に開けるファイルの数が限界を超えました"), std::string::npos);
    // Indexing slot 1234 relies on the table having more than 1234 entries; closing that one
    // handle frees a slot for the next open.
    EXPECT_EQ(CloseKitFile(handles[1234]), 0);
    handles[1234] = OpenKitFile("img\\a.png");
    EXPECT_NE(handles[1234], 0) << "a closed slot is free again";
    for (KitFileHandle h : handles) CloseKitFile(h);
    EXPECT_EQ(GetArchiveLayerStats().openFiles, 0);
}

TEST_F(ArchiveRoutingTest, TheModeInstallsItsDefaultTable) {
    EXPECT_TRUE(IsDefaultFileAccessTable());
    EXPECT_EQ(GetFileAccessTable().Open, ArchiveFileAccessTable().Open);
    // While the default table is installed, switching the mode also switches the table.
    EnableArchiveAccess(0);
    EXPECT_EQ(GetFileAccessTable().Open, PlainFileAccessTable().Open);

    // A caller's table stays in place across mode switches.
    FileAccessTable custom = PlainFileAccessTable();
    custom.Open = [](const char*, int, int, int) -> KitFileHandle { return 0; };
    InstallFileAccessTable(&custom);
    EXPECT_FALSE(IsDefaultFileAccessTable());
    EnableArchiveAccess(1);
    EXPECT_EQ(GetFileAccessTable().Open, custom.Open);
    // Clearing the caller's table brings back the default for the current mode, which is archives
    // after the switch above.
    InstallFileAccessTable(nullptr);
    EXPECT_EQ(GetFileAccessTable().Open, ArchiveFileAccessTable().Open);

    // The table put back to its plain set elsewhere (as the test harness does) is
    // replaced by the next switch to archives.
    GetFileAccessTable() = PlainFileAccessTable();
    // A table that was only assigned, not installed, counts as default and is replaced on the
    // switch.
    EnableArchiveAccess(1);
    EXPECT_EQ(GetFileAccessTable().Open, ArchiveFileAccessTable().Open);
}

TEST_F(ArchiveRoutingTest, TheKitsLoadersReadFromArchives) {
    // A picture's size comes from its PNG header, read through the file table.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                 0, 0, 0, 40, 0, 0, 0, 24, 8, 6, 0, 0, 0};
    WriteArchive("img.qzp", {{"Cell.png", png}});
    // The loose file of the same name holds text, so a successful header read shows the archive
    // entry was used, and the lowercase "cell.png" reaches "Cell.png" because archive names ignore
    // case.
    dir->Write("img\\Cell.png", std::string("not a picture"));
    int w = 0, h = 0;
    ASSERT_TRUE(ReadImageHeaderSize("img\\cell.png", w, h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 24);
}

}  // namespace
