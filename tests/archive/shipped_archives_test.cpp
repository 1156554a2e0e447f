// The built content set: its resource folders ship as archives only, and every file
// packed into them reads back through the routing as it was before packing.
#include <filesystem>
#include <fstream>

#include "archive/archive_routing.h"
#include "framework/image_table.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {

class ShippedArchivesTest : public KitTest {
protected:
    void TearDown() override {
        EnableArchiveAccess(0);
        SetArchiveExtension(nullptr);
        EndArchiveLayer();
        KitTest::TearDown();
    }
};

TEST_F(ShippedArchivesTest, ResourcesReadFromTheArchivesOfTheGameFolder) {
    const fs::path game = VELMORA_GAME_DIR;
    const fs::path loose = game.parent_path() / (game.filename().string() + "-loose");
    std::error_code ec;
    if (!fs::exists(game / "img.qzp", ec)) GTEST_SKIP() << "the content set is not built";

    fs::current_path(game);
    EnableArchiveAccess(1);
    SetArchiveExtension("qzp");
    int files = 0, pictures = 0;
    for (const char* folder : {"img", "se", "bgm", "model_base", "model_object", "model"}) {
        if (!fs::exists(game / (std::string(folder) + ".qzp"))) continue;
        EXPECT_FALSE(fs::exists(game / folder)) << folder << ": the loose folder is out of the way";
        KitFindRecord rec;
        const std::string pattern = std::string(folder) + "\\*";
        const int32_t s = FindFirstKitFile(pattern.c_str(), &rec);
        ASSERT_NE(s, -1) << folder;
        do {
            if (rec.isDirectory) continue;
            const std::string path = std::string(folder) + "\\" + rec.name;
            std::vector<uint8_t> data;
            ASSERT_TRUE(ReadWholeKitFile(path.c_str(), data)) << path;
            EXPECT_EQ(static_cast<int64_t>(data.size()), rec.size) << path;
            const fs::path original = loose / folder / rec.name;
            if (fs::exists(original)) {
                std::ifstream in(original, std::ios::binary);
                std::vector<uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                EXPECT_TRUE(data == want) << path << " differs from the file it was packed from";
            }
            const std::string name = rec.name;
            if (name.size() > 4 && (name.ends_with(".png") || name.ends_with(".bmp") || name.ends_with(".jpg"))) {
                int w = 0, h = 0;
                EXPECT_TRUE(ReadImageHeaderSize(path.c_str(), w, h)) << path;
                ++pictures;
            }
            ++files;
        } while (GetFileAccessTable().FindNext(s, &rec) == 0);
        CloseKitFileFind(s);
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(pictures, 0);
    EXPECT_EQ(GetArchiveLayerStats().openFiles, 0);

    // The game's image table loads every picture from the archives (the headless kit
    // reads each picture's size from its file); model textures and the loose caution
    // picture are found through the same table.
    ResetImageTable();
    LoadImages();
    for (int i = 0; i < kPictureCount; ++i) {
        const PictureInfo& p = kPictures[i];
        int w = 0, h = 0;
        if (p.use == PicUse::Table)
            EXPECT_GT(ImageTable.pic[i], 0) << p.path;
        else
            EXPECT_TRUE(ReadImageHeaderSize(p.path, w, h)) << p.path;
    }
    EXPECT_EQ(GetArchiveLayerStats().openFiles, 0);
}

}  // namespace
