// The pictures the build painted into the game folder: every file of the cell
// manifest is there, in its format and at its size, every cell the game draws
// shows something, and fully transparent texels are black.
#include "framework/cells.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "archive/archive_reader.h"
#include "platform/byte_order.h"
#include "tools/common/content_build.h"

namespace {

std::string HostPath(const char* gamePath) { return content::HostPath(VELMORA_GAME_DIR, gamePath); }

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A picture as the game finds it: loose, or inside its folder's archive.
std::vector<uint8_t> ReadPicture(const char* gamePath) {
    if (std::filesystem::exists(HostPath(gamePath))) return ReadAll(HostPath(gamePath));
    std::string path = gamePath;
    size_t cut = path.find('\\');
    if (cut == std::string::npos) return {};
    std::string archive = std::string(VELMORA_GAME_DIR) + "/" + path.substr(0, cut) + ".qzp";
    ArchiveState st;
    if (OpenArchiveStream(st, archive.c_str()) != 0) return {};
    EntryStream entry;
    std::vector<uint8_t> bytes;
    if (OpenEntryStream(entry, st, path.substr(cut + 1).c_str()) == 0) {
        bytes.resize(entry.info.size);
        if (ReadEntryStream(entry, bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) bytes.clear();
        CloseEntryStream(entry);
    }
    CloseArchive(st);
    return bytes;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return le::Get32(&b[at]); }

// RGBA of the picture, top row first; empty when it cannot be read.
std::vector<uint8_t> Decode(const PictureInfo& pic, const std::vector<uint8_t>& bytes, int& w, int& h) {
    std::vector<uint8_t> px;
    w = h = 0;
    if (pic.format == PicFormat::Png) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
        image.format = PNG_FORMAT_RGBA;
        px.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
        w = static_cast<int>(image.width);
        h = static_cast<int>(image.height);
    } else if (pic.format == PicFormat::Bmp) {
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || bytes[28] != 32) return {};
        w = static_cast<int>(U32(bytes, 18));
        h = static_cast<int>(U32(bytes, 22));
        size_t offset = U32(bytes, 10);
        if (offset + static_cast<size_t>(w) * h * 4 > bytes.size()) return {};
        px.resize(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = &bytes[offset + ((h - 1 - y) * static_cast<size_t>(w) + x) * 4];
                uint8_t* d = &px[(static_cast<size_t>(y) * w + x) * 4];
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = s[3];
            }
    } else {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
            w = static_cast<int>(cinfo.image_width);
            h = static_cast<int>(cinfo.image_height);
            px.assign(static_cast<size_t>(w) * h * 4, 255);  // opaque; colours not needed here
        }
        jpeg_destroy_decompress(&cinfo);
    }
    return px;
}

class ArtOutput : public ::testing::Test {
protected:
    void SetUp() override {
        if (ReadPicture("img\\chars.png").empty())
            GTEST_SKIP() << "the game folder has no pictures yet (build the game_content target)";
    }
};

TEST_F(ArtOutput, EveryPictureIsThereInItsFormatAndSize) {
    for (const PictureInfo& pic : kPictures) {
        std::vector<uint8_t> bytes = ReadPicture(pic.path);
        ASSERT_FALSE(bytes.empty()) << pic.path << " is missing";
        int w, h;
        std::vector<uint8_t> px = Decode(pic, bytes, w, h);
        ASSERT_FALSE(px.empty()) << pic.path << " cannot be read as its extension says";
        EXPECT_EQ(w, pic.w) << pic.path;
        EXPECT_EQ(h, pic.h) << pic.path;
        if (pic.format == PicFormat::Bmp) {
            EXPECT_EQ(U32(bytes, 30), 3u) << pic.path << ": 32-bit with bit fields";
            EXPECT_EQ(U32(bytes, 66), 0xFF000000u) << pic.path << ": with an alpha mask";
        }
        size_t dirty = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            if (px[i + 3] == 0 && (px[i] | px[i + 1] | px[i + 2])) ++dirty;
        EXPECT_EQ(dirty, 0u) << pic.path << ": transparent texels must be black";
    }
}

TEST_F(ArtOutput, EveryCellTheGameDrawsShowsSomething) {
    for (int p = 0; p < kPictureCount; ++p) {
        const PictureInfo& pic = kPictures[p];
        std::vector<uint8_t> bytes = ReadPicture(pic.path);
        int w, h;
        std::vector<uint8_t> px = Decode(pic, bytes, w, h);
        if (px.empty() || w != pic.w || h != pic.h) continue;  // reported above
        for (int g = 0; g < kCellGroupCount; ++g) {
            Cell c = static_cast<Cell>(g);
            if (static_cast<int>(CellPic(c)) != p || CellInfo(c).status == CellStatus::Unused) continue;
            for (int i = 0; i < CellCount(c); ++i) {
                // Name code 0 and the blank key (code 80) are empty by design.
                if ((c == Cell::Letters && i == 0) || (c == Cell::LetterKeys && i == 4)) continue;
                CellRectT r = CellRect(c, i);
                bool any = false;
                for (int y = r.y; y < r.y + r.h && !any; ++y)
                    for (int x = r.x; x < r.x + r.w && !any; ++x) any = px[(static_cast<size_t>(y) * w + x) * 4 + 3] != 0;
                EXPECT_TRUE(any) << pic.path << ": " << CellInfo(c).name << "[" << i << "] is blank";
            }
        }
    }
}

TEST_F(ArtOutput, PortraitsKeepTheirFaceAboveTheTextAndInsideTheirCell) {
    // The speaker window shows a portrait at half size with its two text lines
    // from row 56 of the cell down: the face stays above, what lies under the
    // text is dark, and nothing runs into the cell's edges.
    const PictureInfo& pic = PictureOf(CellPic(Cell::Portraits));
    int w, h;
    std::vector<uint8_t> px = Decode(pic, ReadPicture(pic.path), w, h);
    ASSERT_EQ(w, pic.w);
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 11}) {
        SCOPED_TRACE(n);
        const CellRectT r = CellRect(Cell::Portraits, n - 1);
        auto at = [&](int x, int y) { return &px[(static_cast<size_t>(r.y + y) * w + r.x + x) * 4]; };
        int face = 0, edge = 0, bright = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                const uint8_t* p = at(x, y);
                const float light = (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) * p[3] / (255.0f * 255.0f);
                if (y < 56 && p[3] > 200) ++face;
                if ((x == 0 || y == 0 || x == r.w - 1 || y == r.h - 1) && p[3] > 8) ++edge;
                if (y >= 62 && light > 0.45f) ++bright;
            }
        EXPECT_GT(face, 1000);
        EXPECT_EQ(edge, 0);
        EXPECT_EQ(bright, 0);
    }
}

// The horizontal middle of the solid texels of rectangle i of a cell (the
// figure, not its soft aura), in cell pixels; -1 when the cell is empty.
float SolidMiddleX(Cell c, int i) {
    const PictureInfo& pic = PictureOf(CellPic(c));
    int w, h;
    std::vector<uint8_t> px = Decode(pic, ReadPicture(pic.path), w, h);
    if (w != pic.w || h != pic.h) return -1;
    const CellRectT r = CellRect(c, i);
    double sum = 0, n = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (px[(static_cast<size_t>(r.y + y) * w + r.x + x) * 4 + 3] >= 250) {
                sum += x + 0.5;
                n += 1;
            }
    return n > 0 ? static_cast<float>(sum / n) : -1;
}

TEST_F(ArtOutput, BossesStandOnTheirCellsCentreLine) {
    // A boss frame is drawn plain 49 px up-left of the boss (29 px in Orbelk's
    // smaller cells) and mirrored 50 px up-left: only art centred on the cell's
    // middle stays put when the game switches between the two. Frames leaning
    // into a dash may sit a few pixels off it.
    struct Case {
        Cell cell;
        float slack;
    };
    for (Case k : {Case{Cell::Vessane, 6}, Case{Cell::Orbelk, 3}}) {
        const float middle = CellRect(k.cell).w / 2.0f;
        for (int i = 0; i < CellCount(k.cell); ++i) {
            SCOPED_TRACE(std::string(CellInfo(k.cell).name) + "[" + std::to_string(i) + "]");
            EXPECT_NEAR(SolidMiddleX(k.cell, i), middle, k.slack);
        }
    }
}

TEST_F(ArtOutput, MidBossSpiritsBodyLiesInItsGlow) {
    // The mid-boss spirits draw body and glow at the same top-left corner.
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(SolidMiddleX(Cell::SpiritBody, f), CellRect(Cell::SpiritGlow, f).w / 2.0f, 2);
    }
}

}  // namespace
