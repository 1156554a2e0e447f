// Picture decoders: PNG, JPEG and our BMP reader on tiny fixtures made here,
// the type told by signature, and damaged files failing cleanly.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>

#include "gl_fixture.h"
#include "harness.h"
#include "platform/byte_order.h"
#include "platform/codecs/image.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packs one pixel of the decoder's row-major R, G, B, A bytes (top row first) into 0xAARRGGBB, the
// form the fixtures use; bytes {0xFF, 0, 0, 0x80} give 0x80FF0000.
uint32_t PixelAt(const DecodedImage& img, int x, int y) {
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.w + x) * 4];
    return static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
}

// ---- fixtures -------------------------------------------------------------------

void Put16(Bytes& b, size_t at, uint32_t v) { le::Put16(&b[at], static_cast<uint16_t>(v)); }
// Both helpers write little-endian at a byte offset, so the buffer must already reach at + 2 or at
// + 4.
void Put32(Bytes& b, size_t at, uint32_t v) { le::Put32(&b[at], v); }

// A BMP with a 40-byte header. rows: the pixel rows as stored (bottom-up
// unless height < 0), each padded here to four bytes.
Bytes MakeBmp(int w, int h, int bpp, const std::vector<uint32_t>& palette,
              const std::vector<Bytes>& rows, uint32_t compression = 0) {
    // Rows are bits rounded up to whole 32-bit words: 9 pixels at 1 bit give (9 + 31) / 32 * 4 = 4
    // bytes, 3 pixels at 24 bits give 12.
    const size_t stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
    // Pixel data follows the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry.
    const size_t offset = 14 + 40 + palette.size() * 4;
    Bytes b(offset + stride * rows.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, static_cast<uint32_t>(offset));
    // Info header: its size, width, height (a negative h is stored in two's complement), planes,
    // bit depth, compression and, at 46, the number of palette colours.
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(w));
    Put32(b, 22, static_cast<uint32_t>(h));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<uint32_t>(bpp));
    Put32(b, 30, compression);
    Put32(b, 46, static_cast<uint32_t>(palette.size()));
    // Each 0x00RRGGBB entry lands as bytes blue, green, red, zero.
    for (size_t i = 0; i < palette.size(); ++i) Put32(b, 54 + i * 4, palette[i]);
    for (size_t r = 0; r < rows.size(); ++r)
        std::memcpy(&b[offset + r * stride], rows[r].data(), std::min(rows[r].size(), stride));
    return b;
}

// Every scanline is the same solid colour, compressed into memory that libjpeg allocates and this
// function frees after copying.
Bytes MakeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t bl, bool progressive) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    // Quality 95 keeps the colour within the tolerance of 4 the JPEG test allows.
    jpeg_set_quality(&c, 95, TRUE);
    // Progressive mode splits the picture into several scans, giving the decoder a second layout
    // to read.
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    for (int x = 0; x < w; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = bl;
    while (c.next_scanline < c.image_height) {
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(mem, mem + size);
    std::free(mem);
    return out;
}

// A palette PNG with a transparent entry, through libpng's colour-map writer.
Bytes MakePalettePng() {
    // The map holds opaque red, opaque blue and fully transparent black; indices {2, 0, 1} make
    // the row transparent, red, blue.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = 3;
    img.height = 1;
    img.format = PNG_FORMAT_RGBA_COLORMAP;
    img.colormap_entries = 3;
    const uint8_t colours[12] = {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    const uint8_t index[3] = {2, 0, 1};
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, index, 0, colours);
    Bytes out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, index, 0, colours);
    out.resize(size);
    return out;
}

// A 2 x 1 picture of 16-bit grey samples; the test expects 0x1234 back as 0x12 in each colour and
// 0xFFFF as white, both opaque.
Bytes MakeGrey16Png() {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = 2;
    img.height = 1;
    img.format = PNG_FORMAT_LINEAR_Y;
    const uint16_t grey[2] = {0x1234, 0xFFFF};
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, grey, 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, grey, 0, nullptr);
    out.resize(size);
    return out;
}

// ---- PNG and JPEG -----------------------------------------------------------------

TEST(PictureDecoders, PngKeepsStraightAlphaInEveryLayout) {
    DecodedImage img;
    std::string error;
    // Alpha stays straight: 0x80FF0000 must come back with red 0xFF, not scaled by its alpha.
    const Bytes rgba = gltest::EncodePng(2, 2, {0x80FF0000, 0x00000000, 0xFF00FF00, 0x400000FF});
    ASSERT_TRUE(DecodeImage(rgba.data(), rgba.size(), img, &error)) << error;
    EXPECT_EQ(img.w, 2);
    EXPECT_EQ(img.h, 2);
    EXPECT_EQ(PixelAt(img, 0, 0), 0x80FF0000u);
    EXPECT_EQ(PixelAt(img, 1, 1), 0x400000FFu);

    // The same img is reused, so each decode has to replace what the previous one left.
    const Bytes pal = MakePalettePng();
    ASSERT_TRUE(DecodeImage(pal.data(), pal.size(), img, &error)) << error;
    EXPECT_EQ(PixelAt(img, 0, 0), 0x00000000u);
    EXPECT_EQ(PixelAt(img, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(img, 2, 0), 0xFF0000FFu);

    const Bytes grey = MakeGrey16Png();
    ASSERT_TRUE(DecodeImage(grey.data(), grey.size(), img, &error)) << error;
    EXPECT_EQ(PixelAt(img, 0, 0), 0xFF121212u);
    EXPECT_EQ(PixelAt(img, 1, 0), 0xFFFFFFFFu);
}

TEST(PictureDecoders, JpegBaselineAndProgressiveAreOpaque) {
    // Baseline and progressive JPEGs go through the same checks.
    for (bool progressive : {false, true}) {
        const Bytes j = MakeJpeg(16, 8, 200, 100, 50, progressive);
        DecodedImage img;
        std::string error;
        ASSERT_TRUE(DecodeImage(j.data(), j.size(), img, &error)) << error;
        EXPECT_EQ(img.w, 16);
        EXPECT_EQ(img.h, 8);
        const uint32_t c = PixelAt(img, 7, 3);
        // JPEG carries no alpha, so every pixel must be opaque; the colours are only near because
        // the format is lossy.
        EXPECT_EQ(c >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<int>(c >> 16 & 0xFF), 200, 4);
        EXPECT_NEAR(static_cast<int>(c >> 8 & 0xFF), 100, 4);
        EXPECT_NEAR(static_cast<int>(c & 0xFF), 50, 4);
    }
}

// ---- BMP --------------------------------------------------------------------------

struct BmpCase {
    const char* name;
    Bytes file;
    int w, h;
    std::vector<uint32_t> want;   // top row first
};

// Palette colours carry no alpha byte of their own, yet every palette pixel below comes back
// opaque.
std::vector<BmpCase> BmpCases() {
    const uint32_t red = 0x00FF0000, blue = 0x000000FF, green = 0x0000FF00;
    std::vector<BmpCase> cases;
    // 1-bit, 9 wide: the row pads past its second byte.
    cases.push_back({"1-bit", MakeBmp(9, 1, 1, {red, blue}, {{0xAA, 0x80}}), 9, 1,
                     {0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000,
                      0xFF0000FF, 0xFFFF0000, 0xFF0000FF}});
    // 4-bit, bottom-up: the stored first row is the picture's last.
    cases.push_back({"4-bit bottom-up", MakeBmp(3, 2, 4, {red, green, blue}, {{0x01, 0x20}, {0x22, 0x10}}),
                     3, 2, {0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}});
    // 8-bit with a short palette; an index past it reads black.
    cases.push_back({"8-bit", MakeBmp(3, 1, 8, {red, green}, {{1, 0, 7}}), 3, 1,
                     {0xFF00FF00, 0xFFFF0000, 0xFF000000}});
    // 24-bit pixels are stored blue, green, red, so {1, 2, 3} reads 0xFF030201; the 9-byte row
    // pads to 12.
    cases.push_back({"24-bit padded", MakeBmp(3, 1, 24, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}), 3, 1,
                     {0xFF030201, 0xFF060504, 0xFF090807}});
    // The fourth byte is alpha here: 0x80 and 0 both stay as they are, since not every alpha is
    // zero.
    cases.push_back({"32-bit with alpha", MakeBmp(2, 1, 32, {}, {{1, 2, 3, 0x80, 4, 5, 6, 0}}), 2, 1,
                     {0x80030201, 0x00060504}});
    // With all alpha bytes zero the fourth byte is taken as unused, and the pixels read opaque.
    cases.push_back({"32-bit with every alpha zero is opaque",
                     MakeBmp(2, 1, 32, {}, {{1, 2, 3, 0, 4, 5, 6, 0}}), 2, 1, {0xFF030201, 0xFF060504}});
    // Height -2 means top-down, so the first stored row is the top one; each row is 3 bytes padded
    // to 4.
    cases.push_back({"top-down", MakeBmp(1, -2, 24, {}, {{1, 1, 1, 0}, {2, 2, 2, 0}}), 1, 2,
                     {0xFF010101, 0xFF020202}});
    // 16-bit 5-5-5: full red, full blue.
    cases.push_back({"16-bit", MakeBmp(2, 1, 16, {}, {{0x00, 0x7C, 0x1F, 0x00}}), 2, 1,
                     {0xFFFF0000, 0xFF0000FF}});
    return cases;
}

// SCOPED_TRACE names the case in any failure; an ASSERT failure ends the whole test at that case.
TEST(PictureDecoders, BmpPalettesDepthsAndRowOrder) {
    for (const BmpCase& c : BmpCases()) {
        SCOPED_TRACE(c.name);
        DecodedImage img;
        std::string error;
        ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), img, &error)) << error;
        ASSERT_EQ(img.w, c.w);
        ASSERT_EQ(img.h, c.h);
        for (int i = 0; i < c.w * c.h; ++i)
            EXPECT_EQ(PixelAt(img, i % c.w, i / c.w), c.want[static_cast<size_t>(i)]) << "pixel " << i;
    }
}

// ---- damage -----------------------------------------------------------------------

std::vector<std::pair<std::string, Bytes>> AllFixtures() {
    // Every fixture this file makes, PNG, JPEG and each BMP case, shared by the cut and spoil
    // tests.
    std::vector<std::pair<std::string, Bytes>> f;
    f.emplace_back("png", gltest::EncodePng(3, 3, std::vector<uint32_t>(9, 0x80402010)));
    f.emplace_back("palette png", MakePalettePng());
    f.emplace_back("jpeg", MakeJpeg(16, 16, 10, 20, 30, false));
    f.emplace_back("progressive jpeg", MakeJpeg(16, 16, 10, 20, 30, true));
    for (BmpCase& c : BmpCases()) f.emplace_back(c.name, c.file);
    return f;
}

// The header check the kit makes before a picture is decoded: it knows the
// size the decoder will give, and a cut file never passes it.
TEST(PictureDecoders, EveryCutFileFails) {
    // For each whole file the probe and the decoder must agree on size, and the probe's type must
    // match detection by signature; then every shorter prefix, from zero bytes up, must fail both.
    for (const auto& [name, bytes] : AllFixtures()) {
        ImageHeader header;
        ASSERT_TRUE(ProbeImage(bytes.data(), bytes.size(), header)) << name;
        DecodedImage whole;
        ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), whole)) << name;
        EXPECT_EQ(header.w, whole.w) << name;
        EXPECT_EQ(header.h, whole.h) << name;
        EXPECT_EQ(header.type, DetectImageType(bytes.data(), bytes.size())) << name;
        for (size_t n = 0; n < bytes.size(); ++n) {
            DecodedImage img;
            EXPECT_FALSE(DecodeImage(bytes.data(), n, img)) << name << " cut to " << n;
            // A failed decode leaves no pixel data behind.
            EXPECT_TRUE(img.rgba.empty());
            EXPECT_FALSE(ProbeImage(bytes.data(), n, header)) << name << " cut to " << n;
        }
    }
}

// Inserts a chunk before the one at `at`.
void InsertChunk(Bytes& png, size_t at, const char* type, const Bytes& body) {
    // Chunk layout is a 4-byte big-endian length (only its low byte is set, so bodies stay under
    // 256 bytes), the type, the body and a zeroed CRC that FixPngCrc then fills in.
    Bytes c = {0, 0, 0, static_cast<uint8_t>(body.size())};
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), body.begin(), body.end());
    c.insert(c.end(), 4, 0);
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(at), c.begin(), c.end());
    // After the insert the new chunk starts at `at`, so its CRC is computed there.
    gltest::FixPngCrc(png, at);
}

TEST(PictureDecoders, HeaderCheckCatchesDamageWithoutDecoding) {
    const Bytes png = gltest::EncodePng(4, 4, std::vector<uint32_t>(16, 0xFF336699));
    // FindPngChunk returns 0 for none; the 8-byte signature means no real chunk sits at 0.
    const size_t idat = gltest::FindPngChunk(png, "IDAT");
    ASSERT_GT(idat, 0u);
    const Bytes jpeg = MakeJpeg(16, 16, 10, 20, 30, false);
    struct Case {
        const char* name;
        Bytes file;
        bool passes;   // the check's answer
        bool decodes;  // the decoder's
    };
    std::vector<Case> cases;
    Bytes flipped = png;
    // idat + 10 is the third body byte of IDAT (length and type take 8); changing it breaks the
    // stored CRC, which the check sees.
    flipped[idat + 10] ^= 0x20;
    cases.push_back({"PNG with a changed byte in its picture data", flipped, false, false});
    // Under a valid CRC only the decoder can tell: the kit shows such a picture empty.
    Bytes forged = png;
    // idat + 8 is the first byte of the zlib stream; with the CRC recomputed only inflating the
    // data can find the damage.
    forged[idat + 8] = 0;   // no longer a zlib stream
    gltest::FixPngCrc(forged, idat);
    cases.push_back({"PNG with broken data under a valid CRC", forged, true, false});
    Bytes ancillary = png;
    InsertChunk(ancillary, idat, "tEXt", {'a', 0, 'b'});
    // The tEXt chunk now sits at idat, so idat + 8 is its first body byte; as an ancillary chunk
    // its loss fails neither step.
    ancillary[idat + 8] ^= 1;   // its CRC no longer matches: libpng drops the chunk
    cases.push_back({"PNG with a damaged text chunk", ancillary, true, true});
    Bytes unknown = png;
    // An uppercase first letter marks a chunk critical, so a reader that does not know it must
    // refuse the file.
    InsertChunk(unknown, idat, "QUUX", {1, 2, 3});
    cases.push_back({"PNG with an unknown critical chunk", unknown, false, false});
    Bytes noEnd = jpeg;
    // The last two bytes are the end marker 0xFF 0xD9; turning its second byte into 0xD8 leaves
    // the stream without an end.
    noEnd[noEnd.size() - 1] = 0xD8;   // the end marker spoiled
    cases.push_back({"JPEG without its end marker", noEnd, false, false});
    Bytes trailing = jpeg;
    trailing.push_back(0x00);   // bytes after the end marker are ignored
    cases.push_back({"JPEG with a byte after its end", trailing, true, true});
    Bytes wide = MakeBmp(2, 1, 24, {}, {{1, 2, 3, 4, 5, 6}});
    // Offset 28 holds the bit depth.
    Put16(wide, 28, 7);   // no such bit depth
    cases.push_back({"BMP with a wrong bit depth", wide, false, false});
    for (const Case& c : cases) {
        ImageHeader header;
        DecodedImage img;
        EXPECT_EQ(ProbeImage(c.file.data(), c.file.size(), header), c.passes) << c.name;
        EXPECT_EQ(DecodeImage(c.file.data(), c.file.size(), img), c.decodes) << c.name;
    }
}

TEST(PictureDecoders, SpoiledBytesNeverCrash) {
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run spoils the same bytes and a
    // failure repeats.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const auto& [name, bytes] : AllFixtures()) {
        for (int round = 0; round < 300; ++round) {
            Bytes b = bytes;
            const int flips = 1 + static_cast<int>(next() % 4);
            // XOR with 1 to 255 always changes the chosen byte.
            for (int i = 0; i < flips; ++i) b[next() % b.size()] ^= static_cast<uint8_t>(1 + next() % 255);
            DecodedImage img;
            ImageHeader header;
            const bool passes = ProbeImage(b.data(), b.size(), header);
            // Spoiled files may decode or not; what must hold is no crash, a buffer of w * h * 4
            // bytes, and a probe that passes agreeing on the size.
            if (DecodeImage(b.data(), b.size(), img)) {
                EXPECT_EQ(img.rgba.size(), static_cast<size_t>(img.w) * img.h * 4) << name;
                if (passes) {   // the check's size is the one the decoder gives
                    EXPECT_EQ(header.w, img.w) << name;
                    EXPECT_EQ(header.h, img.h) << name;
                }
            }
        }
    }
}

TEST(PictureDecoders, HugeOrNonsenseHeadersAreRefusedBeforeAllocating) {
    Bytes bmp = MakeBmp(2, 1, 24, {}, {{1, 2, 3, 4, 5, 6}});
    // Offset 18 is the BMP width, here far larger than the bytes that follow.
    Put32(bmp, 18, 0x7FFFFFFF);   // width
    DecodedImage img;
    std::string error;
    EXPECT_FALSE(DecodeImage(bmp.data(), bmp.size(), img, &error));
    // Compression 1 at offset 30 is a run-length BMP, which the decoder refuses.
    Bytes rle = MakeBmp(2, 1, 8, {0}, {{0, 0}}, 1);   // run-length compressed: not ours
    EXPECT_FALSE(DecodeImage(rle.data(), rle.size(), img, &error));
    Bytes png = gltest::EncodePng(1, 1, {0xFFFFFFFF});
    // Byte 16 (8 signature + 4 length + 4 type) is the high byte of the IHDR width.
    png[16] = 0x7F;   // width 2^30 and more (the header's CRC fails too)
    EXPECT_FALSE(DecodeImage(png.data(), png.size(), img, &error));
    // A GIF signature has no decoder, and the error text names the format as unknown.
    const Bytes text = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_FALSE(DecodeImage(text.data(), text.size(), img, &error));
    EXPECT_EQ(error, "unknown picture format");
}

TEST(PictureDecoders, TypeComesFromTheSignatureAndFilesComeThroughTheKitTable) {
    testing_support::TempWorkDir dir;
    // The file is named .bmp but holds a PNG, so the decoder must go by its signature and not its
    // name.
    dir.Write("img\\looks_like.bmp", gltest::EncodePng(1, 1, {0xFF102030}));
    DecodedImage img;
    ASSERT_TRUE(LoadImageThroughKit("img\\looks_like.bmp", img));
    EXPECT_EQ(PixelAt(img, 0, 0), 0xFF102030u);
    EXPECT_FALSE(LoadImageThroughKit("img\\missing.png", img));
    // A path leading above the working folder is refused.
    EXPECT_FALSE(LoadImageThroughKit("..\\escape.png", img));
}

}  // namespace
