// Loading pictures through the kit: files are checked when loaded and decoded
// by worker threads, and a picture shows its own pixels however it is first
// used; damage is found at load time, or, when only decoding can tell, gives
// an empty picture and a log line.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

#include "gl_fixture.h"
#include "platform/sdlgl/picture_loader.h"

namespace {

using gltest::GlKitTest;
using Bytes = std::vector<uint8_t>;

class PictureLoadingTest : public GlKitTest {
protected:
    std::string Log() {
        const Bytes b = dir_->Read("Log.txt");
        return std::string(b.begin(), b.end());
    }
    int Load(const std::string& name, const Bytes& file) {
        dir_->Write(name, file);
        return k().LoadImageFile(name.c_str(), 0);
    }
    // A cell drawn every way (plain, stretched, turned, and the part part[4]
    // of it) over a backdrop.
    static void DrawEveryWay(int cell, const int* part) {
        k().DrawRectangle(0, 0, 48, 48, MakeDisplayColor(90, 140, 200), 1);
        k().DrawImage(1, 2, cell, 1);
        k().DrawImageStretched(20, 0, 47, 21, cell, 1);
        k().DrawImageRotated(24, 34, 1.7, 0.6, cell, 1, 0);
        k().DrawImagePart(2, 30, part[0], part[1], part[2], part[3], cell, 1);
    }
    // The same rectangle of two pictures, drawn every way into the 48 x 48
    // targets a and b.
    static void DrawTwins(int a, int b, int pic, int twin, int x, int y, int w, int h,
                          std::array<int, 4> part = {5, 3, 11, 13}) {
        const int cells[2] = {k().CreateSubImage(x, y, w, h, pic), k().CreateSubImage(x, y, w, h, twin)};
        for (int i = 0; i < 2; ++i) {
            k().SelectRenderTarget(i == 0 ? a : b);
            DrawEveryWay(cells[i], part.data());
        }
    }
};

// Straight pixels of picture n: every texel different, alpha as given.
std::vector<uint32_t> Pattern(int n, int w, int h, uint32_t alpha) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = alpha << 24 | static_cast<uint32_t>((n * 53 + i * 7) & 0xFF) << 16 |
                static_cast<uint32_t>((n * 11 + i * 3) & 0xFF) << 8 | static_cast<uint32_t>((i * 29) & 0xFF);
    return px;
}

uint32_t Premultiplied(uint32_t argb) {
    const uint32_t a = argb >> 24;
    uint32_t out = a << 24;
    for (int s = 0; s < 24; s += 8) out |= (((argb >> s & 0xFF) * a + 127) / 255) << s;
    return out;
}

TEST_F(PictureLoadingTest, DamagedFilesFailWhenLoaded) {
    const Bytes png = gltest::EncodePng(8, 8, Pattern(1, 8, 8, 255));
    Bytes cut(png.begin(), png.end() - 20);
    Bytes flipped = png;
    flipped[gltest::FindPngChunk(png, "IDAT") + 12] ^= 0x40;
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    const std::pair<const char*, Bytes> cases[] = {
        {"cut.png", cut}, {"flipped.png", flipped}, {"text.png", text}};
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(Load(name, bytes), -1) << name;
        int cells[4] = {0, 0, 0, 0};
        EXPECT_EQ(k().LoadImageSheet(name, 4, 2, 2, 4, 4, cells), -1) << name;
        EXPECT_NE(Log().find(std::string("Cannot load picture ") + name), std::string::npos) << name;
    }
    EXPECT_EQ(k().LoadImageFile("missing.png", 0), -1);
}

// Broken compressed data under valid checksums passes the check at load time:
// the handle stays usable and the picture is empty, as if fully transparent.
TEST_F(PictureLoadingTest, DamageOnlyDecodingFindsGivesAnEmptyPicture) {
    Bytes forged = gltest::EncodePng(4, 2, std::vector<uint32_t>(8, 0xFFFF0000));
    const size_t idat = gltest::FindPngChunk(forged, "IDAT");
    forged[idat + 8] = 0;   // no longer a zlib stream
    gltest::FixPngCrc(forged, idat);
    const int pic = Load("forged.png", forged);
    ASSERT_GT(pic, 0);
    int w = 0, h = 0;
    EXPECT_EQ(k().QueryImageSize(pic, &w, &h), 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    const int cell = k().CreateSubImage(2, 0, 2, 2, pic);
    EXPECT_GT(cell, 0);

    const int t = Target(4, 2, true);
    k().DrawRectangle(0, 0, 4, 2, 0xFFFFFFFF, 1);
    EXPECT_EQ(k().DrawImage(0, 0, pic, 1), 0);
    EXPECT_EQ(Pixel(t, 1, 1), 0xFFFFFFFFu);
    k().DrawImage(0, 0, cell, 0);   // an opaque draw of empty texels shows black
    EXPECT_EQ(Pixel(t, 1, 1), 0xFF000000u);
    EXPECT_EQ(Pixel(t, 2, 1), 0xFFFFFFFFu);
    std::vector<uint32_t> px;
    ASSERT_TRUE(k().ReadTargetPixels(pic, px));
    EXPECT_EQ(px, std::vector<uint32_t>(8, 0u));

    const std::string log = Log();
    const std::string line = "Cannot load picture forged.png";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "logged once";
}

// How a picture is first used after loading; each way must show the file's pixels.
enum class FirstUse { Draw, ReadBack, IdleWaitThenDraw, SubImageOfDeletedParent };

TEST_F(PictureLoadingTest, PicturesShowTheirPixelsHoweverFirstUsed) {
    constexpr int kW = 32, kH = 16, kPictures = 12;
    k().SetTextureFilterMode(0);
    for (FirstUse use : {FirstUse::Draw, FirstUse::ReadBack, FirstUse::IdleWaitThenDraw,
                         FirstUse::SubImageOfDeletedParent}) {
        SCOPED_TRACE(static_cast<int>(use));
        // Several at once, so workers and the game thread share them; used
        // last-loaded first.
        std::vector<int> pics;
        std::vector<std::vector<uint32_t>> want;
        for (int n = 0; n < kPictures; ++n) {
            const uint32_t alpha = use == FirstUse::ReadBack ? 0x80 : 0xFF;
            want.push_back(Pattern(n, kW, kH, alpha));
            pics.push_back(Picture(kW, kH, want.back()));
        }
        for (int n = kPictures - 1; n >= 0; --n) {
            int pic = pics[static_cast<size_t>(n)];
            std::vector<uint32_t> expected(want[static_cast<size_t>(n)].size());
            for (size_t i = 0; i < expected.size(); ++i) expected[i] = Premultiplied(want[static_cast<size_t>(n)][i]);
            if (use == FirstUse::ReadBack) {
                std::vector<uint32_t> px;
                ASSERT_TRUE(k().ReadTargetPixels(pic, px));
                EXPECT_EQ(px, expected) << "picture " << n;
                continue;
            }
            if (use == FirstUse::IdleWaitThenDraw) {
                std::vector<uint32_t> px;
                ASSERT_TRUE(k().ReadTargetPixels(pic, px));   // decoded by now
                k().WaitMilliseconds(20);                    // time to put it on the GPU
            }
            if (use == FirstUse::SubImageOfDeletedParent) {
                const int whole = k().CreateSubImage(0, 0, kW, kH, pic);
                EXPECT_EQ(k().DeleteImage(pic, 0), 0);
                pic = whole;
            }
            const int t = Target(kW, kH, false);
            EXPECT_EQ(k().DrawImage(0, 0, pic, 1), 0);
            EXPECT_EQ(Pixels(t), expected) << "picture " << n;
            k().SelectRenderTarget(kBackBuffer);
            k().DeleteImage(t, 0);
        }
        for (int pic : pics) k().DeleteImage(pic, 0);
    }
}

// Pictures deleted before anyone needed them, and a restart with pictures
// still being decoded, leave nothing behind that a later load could trip on.
TEST_F(PictureLoadingTest, PicturesDroppedBeforeDecodingAreHarmless) {
    const Bytes big = gltest::EncodePng(256, 256, Pattern(3, 256, 256, 0xFF));
    for (int i = 0; i < 16; ++i) {
        const std::string name = "drop" + std::to_string(i) + ".png";
        const int pic = Load(name, big);
        ASSERT_GT(pic, 0);
        const int cell = k().CreateSubImage(0, 0, 8, 8, pic);
        if (i % 2) k().DeleteImage(cell, 0);
        k().DeleteImage(pic, 0);
    }
    for (int i = 0; i < 8; ++i) Load("restart" + std::to_string(i) + ".png", big);
    k().ShutdownSystem();
    ASSERT_EQ(k().InitSystem(), 0);

    const int pic = Solid(2, 2, 0xFF204060);
    const int t = Target(2, 2, false);
    k().DrawImage(0, 0, pic, 1);
    EXPECT_EQ(Pixel(t, 1, 1), 0xFF204060u);
}

// A sheet padded out with empty texels holds only its top left, and still draws,
// reads and takes uploads exactly as the whole picture: the same pixels as its
// twin, which one texel in its far corner keeps whole, through every kind of draw.
TEST_F(PictureLoadingTest, PicturesHoldNoEmptyMarginsYetDrawAsAWhole) {
    constexpr int kW = 64, kH = 32;
    std::vector<uint32_t> px = Pattern(5, kW, kH, 0);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 23; ++x) px[y * kW + x] |= static_cast<uint32_t>(60 + 8 * x + y) << 24;
    const int pic = Picture(kW, kH, px);
    std::vector<uint32_t> twinPx = px;
    twinPx.back() = 0xFFFFFFFF;
    const int twin = Picture(kW, kH, twinPx);
    std::vector<uint32_t> expected(px.size());
    for (size_t i = 0; i < px.size(); ++i) expected[i] = Premultiplied(px[i]);
    std::vector<uint32_t> back;
    ASSERT_TRUE(k().ReadTargetPixels(pic, back));
    EXPECT_EQ(back, expected) << "read back whole, the margins empty";

    // Cells inside what is held, across its edge, and wholly in the margin.
    const int a = Target(48, 48, false), b = Target(48, 48, false);
    for (const auto& [cx, cy] : {std::pair{0, 0}, std::pair{16, 0}, std::pair{8, 4}, std::pair{40, 8}}) {
        const int cells[2] = {k().CreateSubImage(cx, cy, 16, 16, pic),
                              k().CreateSubImage(cx, cy, 16, 16, twin)};
        for (int filter : {0, 1}) {
            k().SetTextureFilterMode(filter);
            for (int i = 0; i < 2; ++i) {
                k().SelectRenderTarget(i == 0 ? a : b);
                k().DrawRectangle(0, 0, 48, 48, MakeDisplayColor(90, 140, 200), 1);
                k().DrawImage(1, 2, cells[i], 1);
                k().DrawImageStretched(20, 0, 47, 21, cells[i], 1);
                k().DrawImageRotated(24, 34, 1.7, 0.6, cells[i], 1, 0);
                k().SetAlphaTestRule(AlphaTest::Greater, 100);
                k().DrawImagePart(2, 30, 5, 3, 11, 13, cells[i], 1);
                k().SetAlphaTestRule(AlphaTest::Default, 0);
            }
            EXPECT_EQ(Pixels(a), Pixels(b)) << "cell " << cx << "," << cy << " filter " << filter;
        }
    }
    k().SetTextureFilterMode(1);

    // A wrapping vertex array reads the picture as a whole, from then on.
    const int cells[2] = {k().CreateSubImage(16, 0, 16, 16, pic), k().CreateSubImage(16, 0, 16, 16, twin)};
    std::vector<Vertex2D> quad;
    const float xs[4] = {0, 40, 40, 0}, ys[4] = {3, 3, 45, 45}, us[4] = {-0.3f, 2.6f, 2.6f, -0.3f};
    const float vs[4] = {0.2f, 0.2f, 1.9f, 1.9f};
    for (int i : {0, 1, 2, 0, 2, 3}) quad.push_back(Vertex2D{xs[i], ys[i], us[i], vs[i], 255, 255, 255, 255});
    for (int i = 0; i < 2; ++i) {
        k().SelectRenderTarget(i == 0 ? a : b);
        k().ClearRenderTarget();
        k().DrawImageRotated(20, 20, 1.3, 0.4, cells[i], 1, 0);   // trimmed, then whole, in one frame
        k().SetTextureWrapMode(1);
        k().DrawVertexArray3D(quad.data(), 6, Primitive::TriangleList, cells[i], 1);
        k().SetTextureWrapMode(0);
        k().DrawImageRotated(28, 24, 0.8, 2.1, cells[i], 1, 0);
    }
    EXPECT_EQ(Pixels(a), Pixels(b)) << "wrapped";

    ASSERT_TRUE(k().ReadTargetPixels(pic, back));
    EXPECT_EQ(back, expected) << "read back again, after drawing";

    // An upload past what is held (a filter's result) lands in the whole picture.
    const int spot = Solid(4, 4, 0xFF30A050);
    const int corner = k().CreateSubImage(kW - 4, kH - 4, 4, 4, pic);
    ASSERT_EQ(k().ApplyImageFilterInto(spot, corner, FilterKind::Hsb, 0, 0, 0), 0);
    ASSERT_TRUE(k().ReadTargetPixels(pic, back));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(back[y * kW + x], x >= kW - 4 && y >= kH - 4 ? 0xFF30A050u : expected[y * kW + x])
                << x << "," << y;
}

// A picture asked back in part holds only the texels around that part, yet
// draws every image inside it as the whole picture would; an image outside it,
// a wrapping draw or a read bring the whole picture back.
TEST_F(PictureLoadingTest, PicturesHeldInPartDrawAsTheWhole) {
    constexpr int kW = 64, kH = 48;
    std::vector<uint32_t> px = Pattern(6, kW, kH, 0);
    for (int y = 2; y < 44; ++y)
        for (int x = 3; x < 60; ++x) px[y * kW + x] |= static_cast<uint32_t>(40 + 3 * x + y) << 24;
    const int pic = Picture(kW, kH, px), whole = Picture(kW, kH, px);
    std::vector<uint32_t> expected(px.size());
    for (size_t i = 0; i < px.size(); ++i) expected[i] = Premultiplied(px[i]);
    // The part: 24 x 20 from (20, 16), its edges against showing texels.
    ASSERT_EQ(k().PrepareImagePart(pic, 20, 16, 24, 20), 0);
    EXPECT_EQ(k().PrepareImagePart(pic, 20, 16, 0, 20), -1);

    const int a = Target(48, 48, false), b = Target(48, 48, false);
    // Cells inside the part: at its corners and all of it.
    for (const auto& [cx, cy, cw, ch] : {std::array{20, 16, 12, 12}, std::array{32, 24, 12, 12},
                                         std::array{20, 16, 24, 20}}) {
        for (int filter : {0, 1}) {
            k().SetTextureFilterMode(filter);
            DrawTwins(a, b, pic, whole, cx, cy, cw, ch);
            EXPECT_EQ(Pixels(a), Pixels(b)) << "cell " << cx << "," << cy << " filter " << filter;
        }
    }
    k().SetTextureFilterMode(1);

    // Outside the part (overlapping it, then apart from it): the whole comes back.
    for (const auto& [cx, cy] : {std::pair{10, 10}, std::pair{0, 0}}) {
        ASSERT_EQ(k().PrepareImagePart(pic, 20, 16, 24, 20), 0);
        DrawTwins(a, b, pic, whole, cx, cy, 16, 16);
        EXPECT_EQ(Pixels(a), Pixels(b)) << "cell " << cx << "," << cy;
    }
    // Another part, then a read; then the whole asked for.
    std::vector<uint32_t> back;
    ASSERT_EQ(k().PrepareImagePart(pic, 40, 30, 20, 18), 0);
    ASSERT_TRUE(k().ReadTargetPixels(pic, back));
    EXPECT_EQ(back, expected);
    ASSERT_EQ(k().PrepareImagePart(pic, 0, 0, 8, 8), 0);
    ASSERT_EQ(k().PrepareImagePixels(pic), 0);
    DrawTwins(a, b, pic, whole, 30, 20, 30, 20);
    EXPECT_EQ(Pixels(a), Pixels(b)) << "whole again";
}

// Asked back in several parts, a picture holds only their columns and rows
// closed up, yet draws every image inside any of them as the whole picture
// would; an image across two parts or outside them brings the whole back.
TEST_F(PictureLoadingTest, PicturesHeldInSeveralPartsDrawAsTheWhole) {
    constexpr int kW = 64, kH = 48;
    std::vector<uint32_t> px = Pattern(7, kW, kH, 0);
    for (int y = 1; y < 47; ++y)
        for (int x = 2; x < 62; ++x) px[y * kW + x] |= static_cast<uint32_t>(30 + 3 * x + y) << 24;
    const int pic = Picture(kW, kH, px), whole = Picture(kW, kH, px);
    // Three parts: two sharing rows far apart in columns, one below the first;
    // the gaps between them go.
    const int parts[] = {4, 4, 12, 10, 44, 6, 16, 20, 6, 30, 14, 14};
    ASSERT_EQ(k().PrepareImageParts(pic, parts, 3), 0);
    const int bad[] = {4, 4, 12, 10, 44, 6, 0, 20};
    EXPECT_EQ(k().PrepareImageParts(pic, bad, 2), -1);

    const int a = Target(48, 48, false), b = Target(48, 48, false);
    for (const auto& [cx, cy, cw, ch] : {std::array{4, 4, 12, 10}, std::array{50, 10, 10, 16},
                                         std::array{44, 6, 8, 8}, std::array{6, 30, 14, 14}}) {
        for (int filter : {0, 1}) {
            k().SetTextureFilterMode(filter);
            DrawTwins(a, b, pic, whole, cx, cy, cw, ch, {2, 3, 6, 5});
            EXPECT_EQ(Pixels(a), Pixels(b)) << "cell " << cx << "," << cy << " filter " << filter;
        }
    }
    k().SetTextureFilterMode(1);
    // Across two parts' rows (inside neither), then outside all: the whole comes back.
    for (const auto& [cx, cy] : {std::pair{6, 10}, std::pair{24, 20}}) {
        ASSERT_EQ(k().PrepareImageParts(pic, parts, 3), 0);
        DrawTwins(a, b, pic, whole, cx, cy, 12, 12, {2, 3, 6, 5});
        EXPECT_EQ(Pixels(a), Pixels(b)) << "cell " << cx << "," << cy;
    }
}

// Several parts keep their columns and rows with one texel around each, the
// picture's edges stopping it, where they meet joined and the gaps closed up.
TEST(PicturePixels, SeveralPartsKeepTheirColumnsAndRowsClosedUp) {
    constexpr int kW = 16, kH = 12;
    std::vector<uint8_t> rgba(kW * kH * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i / 4);
    const std::vector<uint8_t> whole = rgba;
    const sdlgl::PictureParts parts{{0, 1, 3, 2}, {10, 2, 3, 3}, {4, 8, 2, 4}};
    sdlgl::KeptRuns columns, rows;
    sdlgl::KeptColumnsAndRows(parts, kW, kH, columns, rows);
    using Runs = std::vector<std::pair<int, int>>;
    EXPECT_EQ(columns.runs, (Runs{{0, 7}, {9, 14}}));   // 0..3 and 3..7 meet
    EXPECT_EQ(rows.runs, (Runs{{0, 6}, {7, 12}}));
    EXPECT_EQ(columns.Closed(10), 8);
    EXPECT_EQ(rows.Closed(8), 7);
    int w = 0, h = 0;
    const uint8_t* buffer = rgba.data();
    sdlgl::KeepParts(rgba, kW, kH, parts, w, h);
    EXPECT_EQ(rgba.data(), buffer) << "closed up in place";
    ASSERT_EQ((std::array{w, h}), (std::array{12, 11}));
    ASSERT_EQ(rgba.size(), 12u * 11 * 4);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{10, 2}, std::pair{13, 5}, std::pair{4, 8}, std::pair{6, 11}})
        EXPECT_EQ(rgba[(rows.Closed(y) * w + columns.Closed(x)) * 4], whole[(y * kW + x) * 4]) << x << "," << y;
}

TEST(PicturePixels, APartKeepsWhatShowsInsideAndOneTexelAround) {
    // 8 x 6; texels show at (1, 1), (3, 2), (6, 4) and (5, 5).
    std::vector<uint8_t> rgba(8 * 6 * 4, 0);
    auto set = [&](int x, int y) { std::fill_n(&rgba[(y * 8 + x) * 4], 4, static_cast<uint8_t>(10 * x + y)); };
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{6, 4}, std::pair{5, 5}}) set(x, y);
    sdlgl::CoverageMask mask;
    sdlgl::PremultiplyAndMapCoverage(rgba, 8, 6, mask);
    const std::vector<uint8_t> whole = rgba;
    struct Case {
        sdlgl::PictureRect part;
        int x, y, w, h;   // what is kept
    };
    const Case cases[] = {
        {{2, 1, 4, 3}, 2, 1, 3, 3},   // (3, 2) alone shows inside: it and its neighbours
        {{0, 0, 8, 6}, 0, 0, 8, 6},   // all four, and the picture's edges stop the border
        {{5, 4, 3, 2}, 4, 3, 4, 3},   // (6, 4) and (5, 5): the border meets the picture's edge
        {{0, 3, 4, 3}, 0, 3, 1, 1},   // nothing shows: one empty texel at the part
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> p = whole;
        int x = -1, y = -1, w = -1, h = -1;
        const uint8_t* buffer = p.data();
        sdlgl::KeepPart(p, 8, 6, mask, c.part, x, y, w, h);
        if (c.w > 1) {
            EXPECT_EQ(p.data(), buffer) << "closed up in place";
        }
        EXPECT_EQ((std::array{x, y, w, h}), (std::array{c.x, c.y, c.w, c.h})) << c.part.x << "," << c.part.y;
        ASSERT_EQ(p.size(), static_cast<size_t>(w) * h * 4);
        if (c.w == 1) {
            EXPECT_EQ(p, std::vector<uint8_t>(4, 0));
            continue;
        }
        for (int ry = 0; ry < h; ++ry)   // the picture's own texels, rows packed
            for (int rx = 0; rx < w; ++rx)
                ASSERT_EQ(p[(ry * w + rx) * 4 + 3], whole[((y + ry) * 8 + x + rx) * 4 + 3]) << rx << "," << ry;
    }
    // Every texel opaque (no mask): the part and its neighbours.
    std::vector<uint8_t> opaque(8 * 6 * 4, 255);
    int x, y, w, h;
    sdlgl::KeepPart(opaque, 8, 6, sdlgl::CoverageMask{}, {2, 1, 3, 4}, x, y, w, h);
    EXPECT_EQ((std::array{x, y, w, h}), (std::array{1, 0, 5, 6}));
    EXPECT_EQ(opaque.size(), 5u * 6 * 4);
}

// A picture no scene needs lets its pixels go and has them back however it is
// next used: drawn (through a cell, its dropped margin too), read, or brought
// back ahead of use by the workers. What comes back is read from the file
// again, so a file changed in between shows; a file damaged in between gives
// an empty picture and a log line.
TEST_F(PictureLoadingTest, ReleasedPicturesComeBackFromTheirFileWhenNeeded) {
    constexpr int kW = 32, kH = 16;
    auto premultiplied = [](const std::vector<uint32_t>& px) {
        std::vector<uint32_t> out(px.size());
        for (size_t i = 0; i < px.size(); ++i) out[i] = Premultiplied(px[i]);
        return out;
    };
    k().SetTextureFilterMode(0);
    enum class Back { Draw, Read, Prepare };
    // Held trimmed (an empty right margin), or whole and opaque (drawn unblended as a copy).
    for (const bool opaque : {false, true})
    for (Back back : {Back::Draw, Back::Read, Back::Prepare}) {
        SCOPED_TRACE(static_cast<int>(back) + 10 * opaque);
        std::vector<uint32_t> first = Pattern(7, kW, kH, 0xFF), second = Pattern(8, kW, kH, 0xFF);
        for (int y = 0; y < kH && !opaque; ++y)
            for (int x = 24; x < kW; ++x) first[y * kW + x] = second[y * kW + x] = 0;
        const std::string name = "released" + std::to_string(static_cast<int>(back) + 10 * opaque) + ".png";
        const int pic = Load(name, gltest::EncodePng(kW, kH, first));
        ASSERT_GT(pic, 0);
        const int cell = k().CreateSubImage(16, 0, 16, kH, pic);   // across the dropped margin
        const int t = Target(kW, kH, true);
        k().DrawImage(0, 0, pic, 1);   // on the GPU before it lets go
        EXPECT_EQ(Pixels(t), premultiplied(first));

        dir_->Write(name, gltest::EncodePng(kW, kH, second));
        EXPECT_EQ(k().ReleaseImagePixels(cell), 0);   // a cell lets the whole picture go
        std::vector<uint32_t> px;
        if (back == Back::Read) {
            ASSERT_TRUE(k().ReadTargetPixels(pic, px));
            EXPECT_EQ(px, premultiplied(second));
        }
        if (back == Back::Prepare) {
            EXPECT_EQ(k().PrepareImagePixels(pic), 0);
            k().WaitMilliseconds(20);
        }
        k().SelectRenderTarget(t);
        k().ClearRenderTarget();
        k().DrawImage(0, 0, cell, 0);
        px = Pixels(t);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(px[y * kW + x], Premultiplied(second[y * kW + x + 16]) | 0xFF000000u) << x << "," << y;
        k().SelectRenderTarget(kBackBuffer);
        k().DeleteImage(t, 0);
    }

    // Damaged while let go: empty from then on, and said so in the log.
    const int pic = Load("damaged_later.png", gltest::EncodePng(kW, kH, Pattern(7, kW, kH, 0xFF)));
    ASSERT_GT(pic, 0);
    std::vector<uint32_t> px;
    ASSERT_TRUE(k().ReadTargetPixels(pic, px));
    const std::vector<uint8_t> text = {'g', 'o', 'n', 'e'};
    dir_->Write("damaged_later.png", text);
    EXPECT_EQ(k().ReleaseImagePixels(pic), 0);
    const int t = Target(kW, kH, true);
    k().DrawRectangle(0, 0, kW, kH, 0xFF102030, 1);
    k().DrawImage(0, 0, pic, 1);
    EXPECT_EQ(Pixel(t, 3, 3), 0xFF102030u);
    EXPECT_NE(Log().find("Cannot load picture damaged_later.png"), std::string::npos);
    k().SetTextureFilterMode(1);
}

// Pixels brought back for a draw that never came go when asked; a picture
// drawn (or read) since keeps them. Which of the two happened shows in what a
// draw after the file changed reads: the file again, or the texture.
TEST_F(PictureLoadingTest, OnlyUndrawnPicturesLetGoOfTheirPixelsWhenAskedTo) {
    constexpr int kW = 8, kH = 8;
    const std::vector<uint32_t> first = Pattern(11, kW, kH, 0xFF), second = Pattern(12, kW, kH, 0xFF);
    const int t = Target(kW, kH, true);
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn);
        const std::string name = std::string("undrawn") + (drawn ? "1" : "0") + ".png";
        const int pic = Load(name, gltest::EncodePng(kW, kH, first));
        ASSERT_GT(pic, 0);
        if (drawn) k().DrawImage(0, 0, pic, 1);
        dir_->Write(name, gltest::EncodePng(kW, kH, second));
        EXPECT_EQ(k().ReleaseUndrawnImagePixels(pic), 0);
        k().DrawImage(0, 0, pic, 0);
        EXPECT_EQ(Pixel(t, 5, 2), (drawn ? first : second)[2 * kW + 5]);
    }
    EXPECT_EQ(k().ReleaseUndrawnImagePixels(12345), -1);
}

// Pixels that are no longer their file's (a filter's result uploaded into a
// picture, a draw target) are never let go: nothing could bring them back.
TEST_F(PictureLoadingTest, ChangedPicturesAndTargetsKeepTheirPixels) {
    const int pic = Load("changed.png", gltest::EncodePng(4, 4, Pattern(9, 4, 4, 0xFF)));
    const int spot = Solid(4, 4, 0xFF30A050);
    ASSERT_EQ(k().ApplyImageFilterInto(spot, pic, FilterKind::Hsb, 0, 0, 0), 0);
    const int target = Target(4, 4, false);
    k().DrawRectangle(0, 0, 4, 4, 0xFF605040, 1);
    k().SelectRenderTarget(kBackBuffer);
    for (int img : {pic, target}) {
        EXPECT_EQ(k().ReleaseImagePixels(img), 0);
        EXPECT_EQ(k().PrepareImagePixels(img), 0);
    }
    EXPECT_EQ(Pixels(pic), std::vector<uint32_t>(16, 0xFF30A050u));
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(16, 0xFF605040u));
    EXPECT_EQ(k().ReleaseImagePixels(987654), -1);
    EXPECT_EQ(k().PrepareImagePixels(987654), -1);
}

// What a picture keeps stays where it was decoded (a smaller copy would hold
// both for a moment), and the whole pages past it go back to the system.
TEST(PicturePixels, ShrinkingInPlaceKeepsTheBufferAndGivesItsTailPagesBack) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<uint8_t> pixels(64 * page);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    const uint8_t* buffer = pixels.data();
    const size_t kept = 10 * page + 5;
    sdlgl::ShrinkInPlace(pixels, kept);
    ASSERT_EQ(pixels.data(), buffer);
    ASSERT_EQ(pixels.size(), kept);
    for (size_t i = 0; i < kept; ++i) ASSERT_EQ(pixels[i], static_cast<uint8_t>(i * 7)) << i;
    // From the first whole page past what is kept to the last whole page of the buffer.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(buffer) + kept + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(buffer) + 64 * page) / page * page;
    ASSERT_GT(to, from + 40 * page);
    std::vector<unsigned char> resident((to - from) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(from), to - from, resident.data()), 0);
    EXPECT_EQ(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }), 0);
    sdlgl::ShrinkInPlace(pixels, 2 * kept);   // never grows
    EXPECT_EQ(pixels.size(), kept);
}

TEST(PicturePixels, EmptyMarginsAreDroppedButOneTexel) {
    // 5 x 4, showing texels up to (2, 1): 4 x 3 is kept, rows packed.
    std::vector<uint8_t> rgba(5 * 4 * 4, 0);
    auto set = [&](int x, int y, uint8_t v) { std::fill_n(&rgba[(y * 5 + x) * 4], 4, v), rgba[(y * 5 + x) * 4 + 3] = 255; };
    set(0, 0, 10);
    set(2, 1, 20);
    sdlgl::CoverageMask mask;
    sdlgl::PremultiplyAndMapCoverage(rgba, 5, 4, mask);
    int w = 0, h = 0;
    sdlgl::DropEmptyMargins(rgba, 5, 4, mask, w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    std::vector<uint8_t> want(4 * 3 * 4, 0);
    std::fill_n(&want[0], 3, 10);
    want[3] = 255;
    std::fill_n(&want[(1 * 4 + 2) * 4], 3, 20);
    want[(1 * 4 + 2) * 4 + 3] = 255;
    EXPECT_EQ(rgba, want);

    struct Case {
        const char* what;
        int w, h, showX, showY;   // the one texel that shows, -1 for none
        bool opaque;
        int keptW, keptH;
    };
    const Case cases[] = {
        {"nothing shows: one empty texel", 9, 3, -1, -1, false, 1, 1},
        {"shows at the right edge: width kept", 9, 3, 8, 0, false, 9, 2},
        {"shows in the last row: height kept", 9, 3, 0, 2, false, 2, 3},
        {"every texel opaque: kept whole", 9, 3, -1, -1, true, 9, 3},
        {"nine wide: the mask's second byte counts", 17, 1, 9, 0, false, 11, 1},
        {"margins of a tenth: kept whole", 20, 10, 16, 9, false, 20, 10},
        {"margins of more than a tenth: dropped", 20, 10, 15, 9, false, 17, 10},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> p(static_cast<size_t>(c.w) * c.h * 4, c.opaque ? 255 : 0);
        if (c.showX >= 0) std::fill_n(&p[(c.showY * c.w + c.showX) * 4], 4, 255);
        sdlgl::PremultiplyAndMapCoverage(p, c.w, c.h, mask);
        sdlgl::DropEmptyMargins(p, c.w, c.h, mask, w, h);
        EXPECT_EQ(w, c.keptW) << c.what;
        EXPECT_EQ(h, c.keptH) << c.what;
        EXPECT_EQ(p.size(), static_cast<size_t>(w) * h * 4) << c.what;
    }
}

TEST(PicturePixels, PremultipliedWithAMapOfTheTexelsThatShow) {
    // Straight RGBA in, premultiplied out: (c * a + 127) / 255, empty texels black.
    std::vector<uint8_t> rgba = {200, 100, 50, 255,   255, 128, 1, 128,
                                 90, 90, 90, 0,       255, 255, 255, 1};
    sdlgl::CoverageMask mask;
    sdlgl::PremultiplyAndMapCoverage(rgba, 2, 2, mask);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{200, 100, 50, 255,   128, 64, 1, 128,
                                          0, 0, 0, 0,          1, 1, 1, 1}));
    ASSERT_TRUE(mask.Known());
    EXPECT_TRUE(mask.At(0, 0));
    EXPECT_TRUE(mask.At(1, 0));
    EXPECT_FALSE(mask.At(0, 1));
    EXPECT_TRUE(mask.At(1, 1));

    // Nine texels wide: the mask's rows take two bytes.
    std::vector<uint8_t> row(9 * 4, 255);
    row[8 * 4 + 3] = 0;
    sdlgl::PremultiplyAndMapCoverage(row, 9, 1, mask);
    EXPECT_TRUE(mask.At(7, 0));
    EXPECT_FALSE(mask.At(8, 0));

    // Every texel opaque: nothing could be skipped, so no map is kept.
    std::vector<uint8_t> opaque(3 * 4, 255);
    sdlgl::PremultiplyAndMapCoverage(opaque, 3, 1, mask);
    EXPECT_FALSE(mask.Known());
}

// Polls until ready; false when it never comes (the workers stuck).
template <typename Ready>
bool WaitUntil(const Ready& ready) {
    for (int i = 0; i < 20000 && !ready(); ++i) usleep(1000);
    return ready();
}

// The workers hold no more decoded pixels than their allowance: the pictures
// past it stay queued until pixels are let go (uploaded, or the picture
// dropped), and one needed now is decoded by the thread that needs it.
TEST(PictureDecoding, DecodedPixelsWaitingStayWithinTheAllowance) {
    constexpr int kSide = 64;
    constexpr size_t kPicture = kSide * kSide * 4;
    const Bytes png = gltest::EncodePng(kSide, kSide, Pattern(1, kSide, kSide, 0xFF));
    sdlgl::PictureDecoder decoder(2 * kPicture);
    std::vector<std::shared_ptr<sdlgl::PictureJob>> jobs;
    for (int i = 0; i < 6; ++i) jobs.push_back(decoder.Submit("p" + std::to_string(i) + ".png", kSide, kSide, png));
    const auto done = [&jobs] {
        int n = 0;
        for (const auto& j : jobs) n += j && j->Done();
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return done() == 2; }));
    usleep(30000);   // room for a worker to overstep
    EXPECT_EQ(done(), 2);
    EXPECT_TRUE(jobs[0]->Done() && jobs[1]->Done());
    EXPECT_EQ(decoder.DecodedBytes(), 2 * kPicture);
    EXPECT_TRUE(decoder.HeldBack());

    jobs[5]->Wait();   // needed now
    EXPECT_TRUE(jobs[5]->ok);
    EXPECT_EQ(jobs[5]->pixels.size(), kPicture);
    EXPECT_EQ(decoder.DecodedBytes(), 2 * kPicture);

    // Each picture let go makes room for one more.
    jobs[0].reset();
    ASSERT_TRUE(WaitUntil([&] { return jobs[2]->Done(); }));
    EXPECT_FALSE(jobs[3]->Done());
    jobs[1].reset();
    jobs[2].reset();
    ASSERT_TRUE(WaitUntil([&] { return jobs[3]->Done() && jobs[4]->Done(); }));
    EXPECT_FALSE(decoder.HeldBack());
    EXPECT_TRUE(jobs[3]->ok && jobs[4]->ok);
    jobs.clear();
    EXPECT_EQ(decoder.DecodedBytes(), 0u);
}

// The allowance counts what a picture keeps, not what it took to decode: a
// sheet mostly empty leaves room for the next ones once cut down.
TEST(PictureDecoding, TheAllowanceCountsWhatIsKept) {
    constexpr int kW = 64, kH = 64;
    std::vector<uint32_t> px(static_cast<size_t>(kW) * kH, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px[static_cast<size_t>(y) * kW + x] = 0xFF102030;
    const Bytes png = gltest::EncodePng(kW, kH, px);
    // Counted whole, two at a time at most would fit.
    sdlgl::PictureDecoder decoder(2 * kW * kH * 4);
    std::vector<std::shared_ptr<sdlgl::PictureJob>> jobs;
    for (int i = 0; i < 8; ++i) jobs.push_back(decoder.Submit("s.png", kW, kH, png));
    ASSERT_TRUE(WaitUntil([&jobs] {
        for (const auto& j : jobs)
            if (!j->Done()) return false;
        return true;
    }));
    EXPECT_EQ(jobs[7]->storedW, 5);
    EXPECT_EQ(decoder.DecodedBytes(), 8u * 5 * 5 * 4);
}

}  // namespace
