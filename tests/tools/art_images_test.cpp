// Picture files as the content builder writes them: PNG, JPEG and 32-bit BMP
// encode exactly what was painted, the same bytes every time, and files are
// replaced whole.
#include "tools/common/image_writers.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "harness.h"
#include "platform/byte_order.h"

namespace {

gfx::Image8 Sample() {
    // 5 x 3: a gradient with one fully transparent and one half-transparent texel.
    gfx::Image8 img(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = img.At(x, y);
            p[0] = static_cast<uint8_t>(40 * x);
            p[1] = static_cast<uint8_t>(80 * y);
            p[2] = static_cast<uint8_t>(10 + x + y);
            p[3] = 255;
        }
    // Texel (1, 1) is zeroed in colour as well as alpha, while (3, 2) keeps its colour at alpha
    // 128. The encoder tests look up these two texels.
    uint8_t* clear = img.At(1, 1);
    clear[0] = clear[1] = clear[2] = clear[3] = 0;
    img.At(3, 2)[3] = 128;
    return img;
}

struct Decoded {
    int w = 0, h = 0, channels = 0;
    std::vector<uint8_t> px;
};

// The format is set to RGBA before finishing the read, so channels is always 4 and an RGB file
// reads back with alpha 255. A failed read leaves the width at 0, which the callers' size checks
// catch.
Decoded ReadPng(const std::vector<uint8_t>& bytes) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
    image.format = PNG_FORMAT_RGBA;
    d.w = static_cast<int>(image.width);
    d.h = static_cast<int>(image.height);
    d.channels = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
    d.px.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.px.data(), 0, nullptr)) d.w = 0;
    return d;
}

// Walks the chunks after the 8-byte signature. Each chunk is a big-endian 4-byte length, a 4-byte
// type, its data and a 4-byte CRC, so the next chunk starts 12 + length bytes on.
bool HasChunk(const std::vector<uint8_t>& png, const char* type) {
    for (size_t pos = 8; pos + 8 <= png.size();) {
        uint32_t len = (uint32_t(png[pos]) << 24) | (uint32_t(png[pos + 1]) << 16) | (uint32_t(png[pos + 2]) << 8) |
                       png[pos + 3];
        if (std::memcmp(&png[pos + 4], type, 4) == 0) return true;
        pos += 12 + len;
    }
    return false;
}

// BMP header fields are little-endian, so four bytes are read in that order.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return le::Get32(&b[at]); }

// Encoding twice must give identical bytes. The decoded RGBA must equal the painted bytes,
// including the zeroed and half-transparent texels.
TEST(ArtImages, PngKeepsEveryTexelAndIsRepeatable) {
    gfx::Image8 img = Sample();
    std::string error;
    std::vector<uint8_t> png = gfx::EncodePng(img, true, &error);
    ASSERT_FALSE(png.empty()) << error;
    EXPECT_EQ(png, gfx::EncodePng(img, true, &error));
    EXPECT_FALSE(HasChunk(png, "tIME")) << "a time stamp would make builds differ";
    Decoded d = ReadPng(png);
    ASSERT_EQ(d.w, 5);
    ASSERT_EQ(d.h, 3);
    EXPECT_TRUE(std::equal(img.rgba.begin(), img.rgba.end(), d.px.begin()));
}

TEST(ArtImages, OpaquePngDropsTheAlphaChannel) {
    gfx::Image8 img = Sample();
    std::string error;
    std::vector<uint8_t> png = gfx::EncodePng(img, false, &error);
    ASSERT_FALSE(png.empty()) << error;
    ASSERT_GT(png.size(), 26u);
    // Byte 25 is the IHDR colour type. It follows 8 signature bytes, then 4 for the length, 4 for
    // the type, 4 for the width, 4 for the height and 1 for the bit depth.
    EXPECT_EQ(png[25], 2) << "colour type RGB";
    Decoded d = ReadPng(png);
    ASSERT_EQ(d.w, 5);
    // Texel (1, 1) was transparent but reads back opaque, because the RGB file carries no alpha.
    EXPECT_EQ(d.px[(1 * 5 + 1) * 4 + 3], 255);
    EXPECT_EQ(d.px[(2 * 5 + 4) * 4 + 0], img.At(4, 2)[0]);
}

// The image claims 4 x 4, which is 64 bytes of RGBA, but holds only 10, so both encoders return
// nothing.
TEST(ArtImages, RefusesAnImageWhosePixelsDoNotMatchItsSize) {
    gfx::Image8 img(4, 4);
    img.rgba.resize(10);
    std::string error;
    EXPECT_TRUE(gfx::EncodePng(img, true, &error).empty());
    EXPECT_NE(error.find("PNG"), std::string::npos);
    EXPECT_TRUE(gfx::EncodeJpeg(img, 90, &error).empty());
}

// Red rises by 8 per column and blue by 16 per row over a constant green of 128. JPEG is lossy, so
// decoded values are checked within a tolerance.
TEST(ArtImages, JpegDecodesAtItsSizeAndIsRepeatable) {
    gfx::Image8 img(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = img.At(x, y);
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = 128;
            p[2] = static_cast<uint8_t>(y * 16);
            p[3] = 255;
        }
    std::string error;
    std::vector<uint8_t> jpg = gfx::EncodeJpeg(img, 92, &error);
    ASSERT_FALSE(jpg.empty()) << error;
    EXPECT_EQ(jpg, gfx::EncodeJpeg(img, 92, &error));

    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpg.data(), static_cast<unsigned long>(jpg.size()));
    ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
    jpeg_start_decompress(&cinfo);
    EXPECT_EQ(cinfo.output_width, 32u);
    EXPECT_EQ(cinfo.output_height, 16u);
    EXPECT_EQ(cinfo.output_components, 3);
    std::vector<uint8_t> first(32 * 3), row(32 * 3);
    // Only row 0 is kept in first. Later rows overwrite row, which exists only so that
    // decompression can run to the end.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {cinfo.output_scanline == 0 ? first.data() : row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    EXPECT_NEAR(first[1], 128, 6);
    // Red at column 31 was painted as 31 x 8 = 248.
    EXPECT_NEAR(first[31 * 3], 248, 12);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

// After the 14-byte file header, the 108-byte header puts the width at offset 18, the height at 22
// and the bit count at 28. Compression is at 30, where 3 means bit fields, and the masks run from
// 54 (red) to 66 (alpha).
TEST(ArtImages, BmpIsThirtyTwoBitWithAnAlphaMaskBottomUp) {
    gfx::Image8 img = Sample();
    std::vector<uint8_t> bmp = gfx::EncodeBmp32(img);
    ASSERT_GE(bmp.size(), 14u + 108u + 5 * 3 * 4);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    const uint32_t offset = U32(bmp, 10);
    EXPECT_EQ(U32(bmp, 14), 108u);  // header size
    EXPECT_EQ(U32(bmp, 18), 5u);
    EXPECT_EQ(U32(bmp, 22), 3u);  // positive height: bottom-up
    EXPECT_EQ(bmp[28], 32);
    EXPECT_EQ(U32(bmp, 30), 3u);  // bit fields
    EXPECT_EQ(U32(bmp, 54), 0x00FF0000u);
    EXPECT_EQ(U32(bmp, 66), 0xFF000000u) << "alpha mask";
    // The first stored row is the picture's bottom row, pixels as B, G, R, A.
    auto stored = [&](int x, int rowFromBottom) { return &bmp[offset + (rowFromBottom * 5 + x) * 4]; };
    // Stored row 0 is picture row 2, so its x 3 is the half-transparent texel. Stored row 1 holds
    // the cleared (1, 1), and stored row 2 is the opaque picture row 0.
    const uint8_t* p = stored(3, 0);
    EXPECT_EQ(p[0], img.At(3, 2)[2]);
    EXPECT_EQ(p[2], img.At(3, 2)[0]);
    EXPECT_EQ(p[3], 128);
    EXPECT_EQ(stored(1, 1)[3], 0);
    EXPECT_EQ(stored(0, 2)[3], 255);
}

class ArtFiles : public ::testing::Test {
protected:
    testing_support::TempWorkDir dir;
};

TEST_F(ArtFiles, WritesWholeFilesMakingFoldersAndReplacingOldOnes) {
    std::string path = dir.path() + "/img/sub/a.png";
    std::string error;
    ASSERT_TRUE(gfx::WriteFileWhole(path, {1, 2, 3}, &error)) << error;
    ASSERT_TRUE(gfx::WriteFileWhole(path, {9}, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::vector<char>{9});
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(ArtFiles, AFailedWriteLeavesTheOldFileAndSaysWhy) {
    // The target is a folder with something in it: the rename cannot replace it.
    std::string path = dir.path() + "/busy";
    std::filesystem::create_directories(path + "/inside");
    std::string error;
    EXPECT_FALSE(gfx::WriteFileWhole(path, {1}, &error));
    // The message must name the path it could not write.
    EXPECT_NE(error.find("busy"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

}  // namespace
