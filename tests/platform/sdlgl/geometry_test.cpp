// Where the 2D draws put their pixels: rotation direction and pivots, mirrored,
// stretched, part and subpixel draws, shapes, clipping and vertex arrays.
#include <cmath>

#include "gl_fixture.h"
#include "platform/sdlgl/renderer.h"

namespace {

using gltest::GlKitTest;

constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, K = 0xFF000000;

class GeometryTest : public GlKitTest {
protected:
    // The target as a grid of the colours above (anything else shows as '?').
    std::vector<std::string> Grid(int t) {
        int w = 0, h = 0;
        std::vector<uint32_t> px;
        EXPECT_TRUE(k().ReadTargetPixels(t, px, &w, &h));
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) {
                uint32_t c = px[static_cast<size_t>(y) * w + x];
                row += c == R ? 'R' : c == G ? 'G' : c == B ? 'B' : c == W ? 'W' : c == K ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(GeometryTest, RotationTurnsClockwiseAboutTheImageCentre) {
    k().SetTextureFilterMode(0);
    // 6 x 2: red left half, blue right half. A quarter turn points the right
    // half down the screen; the pivot (3, 1) stays at (5, 5).
    const int pic = Picture(6, 2, {R, R, R, B, B, B, R, R, R, B, B, B});
    const int t = Target(10, 10, false);
    k().DrawImageRotated(5, 5, 1.0, 3.14159265358979 / 2, pic, 1, 0);
    const std::vector<std::string> want = {
        "..........", "..........", "....RR....", "....RR....", "....RR....",
        "....BB....", "....BB....", "....BB....", "..........", ".........."};
    EXPECT_EQ(Grid(t), want);
}

TEST_F(GeometryTest, RotatedDrawsAtRestMatchPlainDraws) {
    k().SetTextureFilterMode(1);
    std::vector<uint32_t> px(5 * 3);
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0F1F2F);
    const int odd = Picture(5, 3, px);
    const int big = Solid(40, 40, 0xFF336699);
    const int a = Target(64, 48, false);
    k().DrawImage(20 - 2, 20 - 1, odd, 1);   // integer halves of 5 x 3
    k().DrawImage(30 - 19, 25 - 19, big, 1);
    const int b = Target(64, 48, false);
    k().DrawImageRotated(20, 20, 1.0, 0.0, odd, 1, 0);
    k().DrawImageRotatedAroundPivot(30, 25, 19, 19, 1.0, 0.0, big, 1, 0);
    EXPECT_EQ(Pixels(a), Pixels(b));
}

TEST_F(GeometryTest, NegativeScaleTurnsHalfWayAndScaledXYStretchesAlongImageAxes) {
    k().SetTextureFilterMode(0);
    const int pic = Picture(2, 2, {R, G, B, W});
    const int t = Target(8, 8, false);
    k().DrawImageRotated(2, 2, -1.0, 0.0, pic, 1, 0);   // pivot (1, 1) lands on (2, 2)
    // Pivot (0, 0), twice as long and three times as thick, a quarter turn:
    // the image's width runs down the screen.
    const int strip = Picture(2, 1, {R, B});
    k().DrawImageRotatedScaledXY(7, 4, 0, 0, 2.0, 3.0, 3.14159265358979 / 2, strip, 1, 0);
    const std::vector<std::string> want = {"........", ".WB.....", ".GR.....", "........",
                                           "....RRR.", "....RRR.", "....BBB.", "....BBB."};
    EXPECT_EQ(Grid(t), want);
}

TEST_F(GeometryTest, MirroredDrawsFlipInsideTheSameRectangle) {
    k().SetTextureFilterMode(0);
    const int pic = Picture(3, 1, {R, G, B});
    const int t = Target(8, 3, false);
    k().DrawImageMirrored(1, 0, pic, 1);
    k().DrawImage(1, 1, pic, 1);
    k().DrawImageRotatedAroundPivot(1, 2, 0, 0, 1.0, 0.0, pic, 1, 1);
    const std::vector<std::string> want = {".BGR....", ".RGB....", ".BGR...."};
    EXPECT_EQ(Grid(t), want);
}

TEST_F(GeometryTest, StretchedDrawsScaleAndReversedCornersFlip) {
    k().SetTextureFilterMode(0);
    const int pic = Picture(2, 1, {R, B});
    const int t = Target(8, 4, false);
    k().DrawImageStretched(0, 0, 4, 2, pic, 1);
    k().DrawImageStretched(8, 2, 4, 4, pic, 1);   // x reversed
    EXPECT_EQ(k().DrawImageStretched(0, 2, 0, 4, pic, 1), 0);   // zero width: nothing
    const std::vector<std::string> want = {"RRBB....", "RRBB....", "....BBRR", "....BBRR"};
    EXPECT_EQ(Grid(t), want);
}

TEST_F(GeometryTest, PartDrawsAreLimitedToTheImage) {
    k().SetTextureFilterMode(0);
    const int pic = Picture(3, 2, {R, G, B, W, W, W});
    const int t = Target(6, 2, false);
    k().DrawImagePart(0, 0, 1, 0, 2, 1, pic, 1);    // G B
    k().DrawImagePart(3, 0, -1, 0, 9, 9, pic, 1);   // starts one pixel in, stops at the image
    const std::vector<std::string> want = {"GB..RG", "....WW"};
    EXPECT_EQ(Grid(t), want);
}

TEST_F(GeometryTest, SubpixelPlacementIsSmoothUnderBilinearAndSnappedUnderNearest) {
    const int pic = Picture(2, 1, {K, W});
    const int t = Target(6, 1, false);
    k().SetTextureFilterMode(1);
    k().DrawImageAtSubpixel(1.25f, 0.0f, pic, 1);
    // Pixel 2's centre is 1.25 texels into the picture: three quarters white.
    EXPECT_NEAR(gltest::Ch(Pixel(t, 2, 0), 2), 191, 2);
    EXPECT_EQ(Pixel(t, 1, 0), K);
    k().ClearRenderTarget();
    k().SetTextureFilterMode(0);
    k().DrawImageAtSubpixel(1.25f, 0.0f, pic, 1);
    EXPECT_EQ(Pixel(t, 2, 0), W);
    // Whole positions are exact under bilinear too.
    k().ClearRenderTarget();
    k().SetTextureFilterMode(1);
    k().DrawImageAtSubpixel(3.0f, 0.0f, pic, 1);
    EXPECT_EQ(Pixel(t, 3, 0), K);
    EXPECT_EQ(Pixel(t, 4, 0), W);
}

// Batches whose texels land on pixel centres are read nearest; the rest stay bilinear.
TEST(TexelCentres, OnlyWholePixelMovesOfUnscaledUnturnedTexelsCount) {
    sdlgl::Texture tex;
    tex.w = 8, tex.h = 4;
    // A 2 x 2 cell at texel (2, 1) of the 8 x 4 texture, its corners at the given pixels.
    auto quad = [](float x0, float y0, float x1, float y1) {
        std::vector<sdlgl::Vertex> v(4);
        const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
        for (int i = 0; i < 4; ++i)
            v[i] = sdlgl::Vertex{corners[i][0], corners[i][1], corners[i][2], corners[i][3], 2 / 8.0f, 1 / 4.0f,
                                 2 / 8.0f, 2 / 4.0f, 255, 255, 255, 255, 0, {0, 0, 0}};
        return v;
    };
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    struct Case {
        const char* what;
        std::vector<sdlgl::Vertex> v;
        bool centres;
    };
    std::vector<sdlgl::Vertex> turned = quad(5, 7, 7, 9);
    std::swap(turned[1].x, turned[3].x);
    std::swap(turned[1].y, turned[3].y);
    const Case cases[] = {
        {"whole pixels", quad(5, 7, 7, 9), true},
        {"at the origin", quad(0, 0, 2, 2), true},
        {"half a pixel over", quad(5.5f, 7, 7.5f, 9), false},
        {"a hundredth over", quad(5, 7.01f, 7, 9.01f), false},
        {"stretched", quad(5, 7, 9, 9), false},
        {"mirrored", quad(7, 7, 5, 9), false},
        {"turned over its diagonal", turned, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sdlgl::OnTexelCentres(tex, c.v.data(), idx, 6), c.centres) << c.what;
    // One triangle off its centres makes the whole batch bilinear.
    std::vector<sdlgl::Vertex> both = quad(5, 7, 7, 9);
    const std::vector<sdlgl::Vertex> off = quad(5.25f, 7, 7.25f, 9);
    both.insert(both.end(), off.begin(), off.end());
    const uint32_t two[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_TRUE(sdlgl::OnTexelCentres(tex, both.data(), two, 6));
    EXPECT_FALSE(sdlgl::OnTexelCentres(tex, both.data(), two, 12));
    // A 1x1 texture reads the same colour wherever it is read.
    sdlgl::Texture white;
    white.w = white.h = 1;
    EXPECT_TRUE(sdlgl::OnTexelCentres(white, off.data(), idx, 6));
}

TEST_F(GeometryTest, DrawsOffTexelCentresStaySmoothBesideWholePixelDrawsOfTheirBatch) {
    const int pic = Picture(2, 1, {K, W});
    const int t = Target(12, 1, false);
    k().SetTextureFilterMode(1);
    // One batch: a whole-pixel draw, then the picture stretched to 4 pixels.
    k().DrawImage(0, 0, pic, 1);
    k().DrawImageStretched(4, 0, 8, 1, pic, 1);
    k().DrawImageAtSubpixel(9.25f, 0.0f, pic, 1);
    EXPECT_EQ(Pixel(t, 0, 0), K);
    EXPECT_EQ(Pixel(t, 1, 0), W);
    // Pixel centres 0.75 and 1.25 texels into the picture: a quarter and three quarters white.
    EXPECT_NEAR(gltest::Ch(Pixel(t, 5, 0), 2), 64, 2);
    EXPECT_NEAR(gltest::Ch(Pixel(t, 6, 0), 2), 191, 2);
    EXPECT_NEAR(gltest::Ch(Pixel(t, 10, 0), 2), 191, 2);
}

TEST_F(GeometryTest, SheetCellsNeverBleedIntoNeighbours) {
    int cells[2];
    dir_->Write("two.png", gltest::EncodePng(4, 2, {R, R, B, B, R, R, B, B}));
    ASSERT_EQ(k().LoadImageSheet("two.png", 2, 2, 1, 2, 2, cells), 0);
    const int t = Target(16, 16, false);
    k().SetTextureFilterMode(1);
    k().DrawImageStretched(0, 0, 16, 16, cells[0], 1);   // magnified 8 times, bilinear
    for (uint32_t c : Pixels(t)) EXPECT_EQ(c, R);
}

TEST_F(GeometryTest, ShapesCoverThePixelsOfTheirRule) {
    const int t = Target(12, 12, false);
    k().DrawRectangle(0, 0, 4, 3, W, 0);
    k().DrawCircleShape(8, 3, 2, R, 1);
    k().DrawCircleShape(3, 8, 2, G, 0);
    k().DrawLineSegment(7, 7, 11, 11, B);   // end pixel left out
    k().DrawLineSegment(11, 6, 11, 6, W);   // zero length: nothing
    const std::vector<std::string> want = {
        "WWWW........",   //
        "W..W....R...",   //
        "WWWW...RRR..",   //
        "......RRRRR.",   //
        ".......RRR..",   //
        "........R...",   //
        "...G........",   //
        "..G.G..B....",   //
        ".G...G..B...",   //
        "..G.G....B..",   //
        "...G......B.",   //
        "............"};
    EXPECT_EQ(Grid(t), want);
}

TEST_F(GeometryTest, HugeShapesWorkOutOnlyTheirVisiblePart) {
    const int t = Target(8, 6, false);
    // A circle of radius 10^9 whose top touches row 2 at column 3; its edge
    // shows there and where row 3 has nothing above it.
    k().DrawCircleShape(3, 1000000002, 1000000000, R, 1);
    k().DrawCircleShape(3, 1000000002, 1000000000, G, 0);
    k().DrawLineSegment(-2000000000, 5, 2000000000, 5, W);
    const std::vector<std::string> want = {"........", "........", "...G....",
                                           "GGGRGGGG", "RRRRRRRR", "WWWWWWWW"};
    EXPECT_EQ(Grid(t), want);
}

TEST_F(GeometryTest, ClipKeepsDrawsInsideAndSelectingATargetResetsIt) {
    const int t = Target(8, 8, false);
    k().SetClipRect(2, 3, 5, 100);   // beyond the target: cut to it
    k().DrawRectangle(0, 0, 8, 8, W, 1);
    const std::vector<uint32_t> px = Pixels(t);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(px[y * 8 + x], (x >= 2 && x < 5 && y >= 3) ? W : K) << x << "," << y;
    // Clearing ignores the clip.
    k().ClearRenderTarget();
    EXPECT_EQ(Pixel(t, 2, 3), K);
    k().SelectRenderTarget(t);
    k().DrawRectangle(0, 0, 8, 8, W, 1);
    EXPECT_EQ(Pixel(t, 0, 0), W);
    // An empty clip draws nothing.
    k().ClearRenderTarget();
    k().SetClipRect(5, 5, 5, 8);
    k().DrawRectangle(0, 0, 8, 8, W, 1);
    for (uint32_t c : Pixels(t)) EXPECT_EQ(c, K);
}

TEST_F(GeometryTest, VertexArraysRepeatTextureCoordinatesOnlyWithWrapOn) {
    k().SetTextureFilterMode(0);
    const int pic = Picture(2, 1, {R, B});
    const int t = Target(4, 2, false);
    auto strip = [](float y, float v) {
        std::vector<Vertex2D> q;
        const float xs[4] = {0, 4, 4, 0}, ys[4] = {y, y, y + 1, y + 1}, us[4] = {0, 2, 2, 0};
        for (int i : {0, 1, 2, 0, 2, 3}) q.push_back(Vertex2D{xs[i], ys[i], us[i], v, 255, 255, 255, 255});
        return q;
    };
    k().SetTextureWrapMode(1);
    auto a = strip(0, 0.5f);
    EXPECT_EQ(k().DrawVertexArray3D(a.data(), 6, Primitive::TriangleList, pic, 0), 0);
    k().SetTextureWrapMode(0);
    auto b = strip(1, 0.5f);
    k().DrawVertexArray3D(b.data(), 6, Primitive::TriangleList, pic, 0);
    const std::vector<std::string> want = {"RBRB", "RBBB"};
    EXPECT_EQ(Grid(t), want);
    // Vertex colours multiply; -5 draws untextured.
    auto c = strip(0, 0.5f);
    for (auto& v : c) v.r = v.g = 0;
    k().DrawVertexArray3D(c.data(), 6, Primitive::TriangleList, kNoTexture, 0);
    EXPECT_EQ(Pixel(t, 0, 0), B);
}

TEST_F(GeometryTest, VertexArrayColoursBlendAcrossATriangleOnlyWhereTheyDiffer) {
    const int t = Target(8, 2, false);
    auto quad = [](float y, uint8_t left, uint8_t right) {
        std::vector<Vertex2D> q;
        const float xs[4] = {0, 8, 8, 0};
        for (int i : {0, 1, 2, 0, 2, 3}) {
            const uint8_t c = xs[i] == 0 ? left : right;
            q.push_back(Vertex2D{xs[i], y + (i < 2 ? 0.0f : 1.0f), 0, 0, c, c, c, 255});
        }
        return q;
    };
    // Row 0: black on the left, white on the right, blended between.
    auto ramp = quad(0, 0, 255);
    k().DrawVertexArray3D(ramp.data(), 6, Primitive::TriangleList, kNoTexture, 0);
    // Row 1: two one-coloured quads in one array, red on the left, blue on
    // the right (a vertex's bytes are blue, green, red, alpha).
    std::vector<Vertex2D> two;
    const float xs[4] = {0, 4, 4, 0};
    for (int half = 0; half < 2; ++half)
        for (int i : {0, 1, 2, 0, 2, 3})
            two.push_back(Vertex2D{xs[i] + 4 * half, 1.0f + (i < 2 ? 0.0f : 1.0f), 0, 0,
                                   static_cast<uint8_t>(half ? 255 : 0), 0, static_cast<uint8_t>(half ? 0 : 255), 255});
    k().DrawVertexArray3D(two.data(), 12, Primitive::TriangleList, kNoTexture, 0);
    int last = -1;
    for (int x = 0; x < 8; ++x) {
        const int grey = gltest::Ch(Pixel(t, x, 0), 0);
        EXPECT_GT(grey, last) << "rises along the row at x " << x;
        last = grey;
    }
    EXPECT_NEAR(gltest::Ch(Pixel(t, 4, 0), 0), 143, 2);   // 4.5 pixels of 8 along
    const std::vector<std::string> want = {"RRRRBBBB"};
    EXPECT_EQ(Grid(t)[1], want[0]);
}

TEST_F(GeometryTest, WrappedArraysReadTexelsWholeOnPixelsAndSmoothBetween) {
    // A cell of a sheet, so a read past its edge would show its neighbour.
    int cells[2];
    dir_->Write("sheet.png", gltest::EncodePng(4, 1, {K, W, R, R}));
    ASSERT_EQ(k().LoadImageSheet("sheet.png", 2, 2, 1, 2, 1, cells), 0);
    const int t = Target(8, 2, false);
    k().SetTextureFilterMode(1);
    k().SetTextureWrapMode(1);
    // Row 0: the cell four times over, texel for pixel. Row 1: the same a
    // quarter of a pixel along.
    auto strip = [](float y, float shift) {
        std::vector<Vertex2D> q;
        const float xs[4] = {0, 8, 8, 0}, us[4] = {0, 4, 4, 0};
        for (int i : {0, 1, 2, 0, 2, 3})
            q.push_back(Vertex2D{xs[i], y + (i < 2 ? 0.0f : 1.0f), us[i] - shift / 2, 0.5f, 255, 255, 255, 255});
        return q;
    };
    auto whole = strip(0, 0), quarter = strip(1, 0.25f);
    k().DrawVertexArray3D(whole.data(), 6, Primitive::TriangleList, cells[0], 0);
    k().DrawVertexArray3D(quarter.data(), 6, Primitive::TriangleList, cells[0], 0);
    k().SetTextureWrapMode(0);
    const std::vector<std::string> want = {".W.W.W.W"};
    EXPECT_EQ(Grid(t)[0], want[0]);
    // A quarter of a texel to the left of each centre: a quarter of the other texel.
    EXPECT_NEAR(gltest::Ch(Pixel(t, 2, 1), 2), 64, 2);
    EXPECT_NEAR(gltest::Ch(Pixel(t, 3, 1), 2), 191, 2);
    EXPECT_EQ(gltest::Ch(Pixel(t, 3, 1), 0), gltest::Ch(Pixel(t, 3, 1), 2)) << "grey, no red from the next cell";
}

TEST_F(GeometryTest, QuadDrawsMapCornersInOrder) {
    k().SetTextureFilterMode(0);
    const int pic = Picture(2, 2, {R, G, B, W});
    const int t = Target(4, 4, false);
    // Corners given turned a quarter clockwise: top-left lands top-right.
    k().DrawImageToQuad(4, 0, 4, 4, 0, 4, 0, 0, pic, 1);
    const std::vector<std::string> want = {"BBRR", "BBRR", "WWGG", "WWGG"};
    EXPECT_EQ(Grid(t), want);
}

}  // namespace
