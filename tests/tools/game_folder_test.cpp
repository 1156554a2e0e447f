// The built game folder holds every file start-up loads, reached the way the
// game reaches it: resources through the archives, data files loose.
#include <filesystem>

#include "archive/archive_routing.h"
#include "framework/cells.h"
#include "framework/resources.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

// Each test runs from inside the built game folder with archive access on and the extension set to
// "qzp", and TearDown undoes all three.
class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(VELMORA_GAME_DIR) / "dat")) GTEST_SKIP() << "content not built";
        // previous_ is set only after the skip check, so it stays empty when SetUp skips; TearDown
        // tests for that before changing back.
        previous_ = fs::current_path();
        fs::current_path(VELMORA_GAME_DIR);
        EnableArchiveAccess(1);
        SetArchiveExtension("qzp");
    }
    void TearDown() override {
        if (!previous_.empty()) fs::current_path(previous_);
        EnableArchiveAccess(0);
        // Puts back the plain file access table, so later tests reach files directly instead of
        // through the archives.
        GetFileAccessTable() = PlainFileAccessTable();
    }
    // A path counts as present only if it opens through the kit file layer and one byte can be
    // read from it, so an empty file is reported as missing.
    static bool Opens(const char* gamePath) {
        KitFileHandle h = OpenKitFile(gamePath);
        if (!h) return false;
        char byte;
        bool ok = ReadKitFile(&byte, 1, 1, h) == 1;
        CloseKitFile(h);
        return ok;
    }
    fs::path previous_;
};

TEST_F(GameFolderTest, EveryResourceStartUpLoadsIsThere) {
    std::vector<std::string> missing;
    // Every failing path is collected instead of stopping at the first, so the message reports how
    // many are missing.
    auto need = [&](const char* path) {
        if (!Opens(path)) missing.push_back(path);
    };
    for (const PictureInfo& p : kPictures) need(p.path);
    for (const char* p : kBgmFiles) need(p);
    for (const char* p : kSeFiles) need(p);
    for (const char* p : kFieldModelFiles) need(p);
    for (const char* p : kObjectModelFiles) need(p);
    // The streamed message is built only when the expectation fails, so front() is read only when
    // the list holds at least one path.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}

TEST_F(GameFolderTest, DataFilesAreLoose) {
    // These are checked on disk with fs::is_regular_file, relative to the game folder set as the
    // working directory, and not through the archives.
    for (const char* p : {"dat/string.dat", "dat/spellname.txt", "dat/stage.dat", "dat/story.dat",
                          "dat/camera.dat", "dat/objmap.dat", "dat/caution.png", "dat/demo1.rpy",
                          "dat/demo2.rpy"})
        EXPECT_TRUE(fs::is_regular_file(p)) << p;
}

}  // namespace
