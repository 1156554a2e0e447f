// 3D through the kit: where the camera and the pixel projection put things,
// fog by view depth, culling of counter-clockwise faces, the depth switches,
// light, and a model file loaded and drawn.
#include <algorithm>
#include <cstring>
#include <string>

#include "gl_fixture.h"
#include "platform/sdlgl/sdlgl_kit.h"

namespace {

using gltest::GlKitTest;

constexpr float kF = 519.615242f;

// A 20 x 20 red square in the x-y plane, facing -z, as the content tool writes .x files.
constexpr const char* kSquareModel = R"(xof 0303txt 0032
Mesh Square {
 4;
 -10.0;10.0;0.0;,
 10.0;10.0;0.0;,
 10.0;-10.0;0.0;,
 -10.0;-10.0;0.0;;
 2;
 3;0,1,2;,
 3;0,2,3;;
 MeshNormals {
  1;
  0.0;0.0;-1.0;;
  2;
  3;0,0,0;,
  3;0,0,0;;
 }
 MeshMaterialList {
  1;
  2;
  0,0;;
  Material {
   1.0;0.0;0.0;1.0;;
   5.0;
   0.0;0.0;0.0;;
   0.0;0.0;0.0;;
  }
 }
}
)";   // 300 / tan(60 degrees / 2): pixels per unit at z = 1

class Draw3DTest : public GlKitTest {
protected:
    void SetUp() override {
        GlKitTest::SetUp();
        k().SetCameraLookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
        k().SetPerspectiveFov(1.0471975512f);
        k().SetCameraClipPlanes(100, 4000);
        k().SetProjectionCenter(32, 24);
        k().EnableFog(0);
        k().EnableDefaultLight(0);
        k().EnableBackfaceCulling(0);
        k().EnableDepthTest3D(0);
    }

    // A square of half-side `half` pixels around the centre at depth z, as the
    // dome's vertex record, front face (clockwise on screen).
    static std::vector<Vertex3D> Square(float half, float z, uint32_t colour, float dx = 0) {
        const float s = half * z / kF, o = dx * z / kF;
        std::vector<Vertex3D> v(4);
        const float xs[4] = {-s, s, s, -s}, ys[4] = {s, s, -s, -s};   // TL, TR, BR, BL
        for (int i = 0; i < 4; ++i) v[i] = Vertex3D{xs[i] + o, ys[i], z, 0, 0, -1, colour, 0, 0, 0, 0, 0};
        return v;
    }
    int DrawSquare(const std::vector<Vertex3D>& v, bool clockwise = true) {
        const uint16_t cw[6] = {0, 1, 2, 0, 2, 3}, ccw[6] = {0, 2, 1, 0, 3, 2};
        return k().DrawIndexedTriangles2D(v.data(), 4, clockwise ? cw : ccw, 2, kNoTexture, 0);
    }
};

TEST_F(Draw3DTest, CameraAndProjectionPlaceAPixelSquare) {
    const int t = Target(64, 48, false);
    // Ten pixels each way from the centre (32, 24), and a green one moved
    // right by 20 pixels: +x is to the right on screen.
    EXPECT_EQ(DrawSquare(Square(10, 800, 0xFFFF0000)), 0);
    DrawSquare(Square(2, 800, 0xFF00FF00, 20));
    EXPECT_EQ(Pixel(t, 22, 14), 0xFFFF0000u);
    EXPECT_EQ(Pixel(t, 41, 33), 0xFFFF0000u);
    EXPECT_EQ(Pixel(t, 21, 14), 0xFF000000u);
    EXPECT_EQ(Pixel(t, 42, 33), 0xFF000000u);
    EXPECT_EQ(Pixel(t, 52, 24), 0xFF00FF00u);
    // Turning the camera to look up (+y) moves the square down the screen.
    k().ClearRenderTarget();
    k().SetCameraLookAt({0, 0, 0}, {0, 0.0125f, 1}, {0, 1, 0});
    DrawSquare(Square(2, 800, 0xFFFF0000));
    EXPECT_EQ(Pixel(t, 32, 24 + 6), 0xFFFF0000u);   // 519.6 * 0.0125 = 6.5 pixels lower
    EXPECT_EQ(Pixel(t, 32, 24 - 3), 0xFF000000u);
}

TEST_F(Draw3DTest, FogMixesTowardItsColourByViewDepth) {
    const int t = Target(64, 48, false);
    k().EnableFog(1);
    k().SetFogRgb(0, 0, 255);
    k().SetFogRange(0, 1000);
    DrawSquare(Square(4, 500, 0xFFFF0000));   // halfway: f = 0.5
    EXPECT_ARGB_NEAR(Pixel(t, 32, 24), 255, 128, 0, 128, 2);
    k().ClearRenderTarget();
    DrawSquare(Square(4, 1500, 0xFFFF0000));   // beyond the end: all fog
    EXPECT_ARGB_NEAR(Pixel(t, 32, 24), 255, 0, 0, 255, 1);
    k().EnableFog(0);
}

TEST_F(Draw3DTest, CullingDropsCounterClockwiseFacesOnlyWhenOn) {
    const int t = Target(64, 48, false);
    DrawSquare(Square(4, 800, 0xFFFF0000), false);
    EXPECT_EQ(Pixel(t, 32, 24), 0xFFFF0000u);
    k().ClearRenderTarget();
    k().EnableBackfaceCulling(1);
    DrawSquare(Square(4, 800, 0xFFFF0000), false);
    EXPECT_EQ(Pixel(t, 32, 24), 0xFF000000u);
    DrawSquare(Square(4, 800, 0xFF00FF00), true);
    EXPECT_EQ(Pixel(t, 32, 24), 0xFF00FF00u);
    // 2D draws are never culled.
    const int pic = Solid(2, 2, 0xFF0000FF);
    k().DrawImageStretched(40, 40, 30, 30, pic, 0);
    EXPECT_EQ(Pixel(t, 35, 35), 0xFF0000FFu);
    k().EnableBackfaceCulling(0);
}

TEST_F(Draw3DTest, TexturesRepeatOverTheWholePictureEvenWithEmptyMargins) {
    // 4 x 4 with only its first texel showing: the picture repeats every 4
    // texels, its empty margin included.
    std::vector<uint32_t> px(16, 0);
    px[0] = 0xFFFF0000;
    const int pic = Picture(4, 4, px);
    const int t = Target(64, 48, false);
    k().SetTextureFilterMode(0);
    std::vector<Vertex3D> v = Square(8, 800, 0xFFFFFFFF);
    const float us[4] = {0, 2, 2, 0}, vs[4] = {0, 0, 2, 2};
    for (int i = 0; i < 4; ++i) v[i].u = us[i], v[i].v = vs[i];
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(k().DrawIndexedTriangles2D(v.data(), 4, idx, 2, pic, 1), 0);
    const std::vector<uint32_t> out = Pixels(t);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0xFFFF0000u), 4 * 2 * 2) << "four 2 x 2 blocks";
}

TEST_F(Draw3DTest, DepthSwitchLetsTheNearerWin) {
    const int t = Target(64, 48, false);
    k().ClearDepthBuffer();
    k().EnableDepthTest3D(1);
    DrawSquare(Square(6, 600, 0xFFFF0000));    // near, drawn first
    DrawSquare(Square(6, 1200, 0xFF00FF00));   // far, drawn after
    EXPECT_EQ(Pixel(t, 32, 24), 0xFFFF0000u);
    k().ClearRenderTarget();   // clears depth too
    k().EnableDepthTest3D(0);
    DrawSquare(Square(6, 600, 0xFFFF0000));
    DrawSquare(Square(6, 1200, 0xFF00FF00));
    EXPECT_EQ(Pixel(t, 32, 24), 0xFF00FF00u);
}

// A background mesh larger than the 3D stream first holds, drawn again and
// again in changing colours: the stream grows to hold it once, comes round
// to its start many times, and every draw shows its own vertices whole.
TEST_F(Draw3DTest, LargeMeshesDrawWholeFrameAfterFrame) {
    const int t = Target(64, 48, false);
    constexpr int kSide = 65;   // 4,225 vertices, 8,192 triangles
    const float s = 10 * 800 / kF;
    std::vector<Vertex3D> v(kSide * kSide);
    std::vector<uint16_t> idx;
    for (int r = 0; r + 1 < kSide; ++r)
        for (int c = 0; c + 1 < kSide; ++c) {
            const int a = r * kSide + c, b = a + 1, d = a + kSide, e = d + 1;
            idx.insert(idx.end(), {static_cast<uint16_t>(a), static_cast<uint16_t>(b),
                                   static_cast<uint16_t>(e), static_cast<uint16_t>(a),
                                   static_cast<uint16_t>(e), static_cast<uint16_t>(d)});
        }
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int frame = 0; frame < 9; ++frame) {
        SCOPED_TRACE(frame);
        const uint32_t colour = colours[frame % 3];
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)   // left to right, top to bottom
                v[static_cast<size_t>(r * kSide + c)] =
                    Vertex3D{-s + 2 * s * c / (kSide - 1), s - 2 * s * r / (kSide - 1), 800, 0, 0, -1,
                             colour, 0, 0, 0, 0, 0};
        k().ClearRenderTarget();
        ASSERT_EQ(k().DrawIndexedTriangles2D(v.data(), static_cast<int>(v.size()), idx.data(),
                                             static_cast<int>(idx.size() / 3), kNoTexture, 0),
                  0);
        const std::vector<uint32_t> px = Pixels(t);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= 22 && x < 42 && y >= 14 && y < 34;
                ASSERT_EQ(px[static_cast<size_t>(y) * 64 + x], inside ? colour : 0xFF000000u)
                    << "pixel " << x << ", " << y;
            }
    }
}

TEST_F(Draw3DTest, ModelsLoadAndDrawLitAndFaded) {
    dir_->Write("model_object\\square.x", kSquareModel);
    const int model = k().LoadModelFile("model_object\\square.x");
    ASSERT_GT(model, 0);
    EXPECT_EQ(k().LoadModelFile("model_object\\missing.x"), -1);
    const int t = Target(64, 48, false);
    k().SetModelPosition(model, 0, 0, kF);   // 10 units = 10 pixels
    k().SetTintColor(0, 255, 0);             // the tint never reaches 3D
    EXPECT_EQ(k().DrawModel(model), 0);
    k().ResetBlendAndTint();
    EXPECT_EQ(Pixel(t, 23, 15), 0xFFFF0000u);
    EXPECT_EQ(Pixel(t, 21, 24), 0xFF000000u);

    // Lit: N . -L for N = (0, 0, -1), L = normalize(1, -1, 1) is 1/sqrt(3);
    // an .x material's ambient is its face colour: 0.33 + 0.577 of red.
    k().ClearRenderTarget();
    k().EnableDefaultLight(1);
    k().DrawModel(model);
    k().EnableDefaultLight(0);
    EXPECT_ARGB_NEAR(Pixel(t, 32, 24), 255, 231, 0, 0, 2);

    // Half opacity blends over what is there; the model's own scale and turn apply.
    k().ClearRenderTarget();
    k().DrawRectangle(0, 0, 64, 48, MakeDisplayColor(0, 0, 255), 1);
    k().SetModelOpacity(model, 0.5f);
    k().SetModelScale(model, 0.5f, 0.5f, 0.5f);
    k().DrawModel(model);
    k().SetModelOpacity(model, 1);
    k().SetModelScale(model, 1, 1, 1);
    EXPECT_ARGB_NEAR(Pixel(t, 32, 24), 255, 128, 0, 127, 2);
    EXPECT_EQ(Pixel(t, 25, 24), 0xFF0000FFu);   // half the size: 5 pixels each way
    // A quarter turn about z (x toward y) leaves a square a square.
    k().ClearRenderTarget();
    k().SetModelRotation(model, 0, 0, 1.5707963f);
    k().DrawModel(model);
    k().SetModelRotation(model, 0, 0, 0);
    EXPECT_EQ(Pixel(t, 23, 15), 0xFFFF0000u);
}

// A model file read ahead is parsed away from the game thread: it loads and
// draws as one read on the spot, and a damaged one still fails its load and
// is logged.
TEST_F(Draw3DTest, AModelReadAheadLoadsAsOneReadOnTheSpot) {
    dir_->Write("model_object\\square.x", kSquareModel);
    dir_->Write("model_object\\cut.x", std::string(kSquareModel).substr(0, std::strlen(kSquareModel) / 2));
    const int t = Target(64, 48, false);
    std::vector<uint32_t> shown[2];
    for (const bool ahead : {false, true}) {
        if (ahead) k().PrepareModelFile("model_object\\square.x");
        const int model = k().LoadModelFile("model_object\\square.x");
        ASSERT_GT(model, 0);
        k().ClearRenderTarget();
        k().SetModelPosition(model, 0, 0, kF);
        k().SetModelRotation(model, 0.3f, 0.2f, 0.1f);
        k().EnableDefaultLight(1);
        k().DrawModel(model);
        k().EnableDefaultLight(0);
        shown[ahead] = Pixels(t);
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_NE(std::count(shown[1].begin(), shown[1].end(), 0xFF000000u), static_cast<long>(shown[1].size()));
    k().PrepareModelFile("model_object\\cut.x");
    EXPECT_EQ(k().LoadModelFile("model_object\\cut.x"), -1);
    const auto log = dir_->Read("Log.txt");
    EXPECT_NE(std::string(log.begin(), log.end()).find("Cannot load model model_object\\cut.x"), std::string::npos);
}

TEST_F(Draw3DTest, GroupedModelDrawsShowWhatSingleDrawsShowInFewerCalls) {
    dir_->Write("model_object\\square.x", kSquareModel);
    const int model = k().LoadModelFile("model_object\\square.x");
    ASSERT_GT(model, 0);
    const int t = Target(64, 48, false);
    k().EnableDepthTest3D(1);
    k().EnableDepthTest(model, 1);
    k().EnableDefaultLight(1);
    // Seventy overlapping squares (more than one grouped GL draw holds), lit,
    // some faded, at their own places, sizes, depths and turns, with a
    // rectangle drawn among them: it must land over the squares before it and
    // under those after it.
    auto scene = [&](bool grouped) {
        k().ClearRenderTarget();
        k().DrawRectangle(0, 0, 64, 48, MakeDisplayColor(0, 0, 255), 1);
        if (grouped) k().BeginModelGroup();
        for (int i = 0; i < 70; ++i) {
            if (i == 35) k().DrawRectangle(20, 14, 44, 34, MakeDisplayColor(0, 255, 0), 1);
            k().SetModelPosition(model, static_cast<float>(i % 10 - 5) * 5, static_cast<float>(i / 10 - 3) * 5,
                                 kF + static_cast<float>(i % 7) * 20);
            k().SetModelOpacity(model, i % 3 ? 1.0f : 0.5f);
            const float s = 0.3f + 0.01f * static_cast<float>(i);
            k().SetModelScale(model, s, s, s);
            k().SetModelRotation(model, 0, 0, 0.1f * static_cast<float>(i));
            k().DrawModel(model);
        }
        if (grouped) k().EndModelGroup();
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(SdlGlReadTargetPixels(k(), t, px, &w, &h));
        return px;
    };
    const long c0 = SdlGlDrawCalls(k());
    const std::vector<uint32_t> single = scene(false);
    const long c1 = SdlGlDrawCalls(k());
    const std::vector<uint32_t> grouped = scene(true);
    const long c2 = SdlGlDrawCalls(k());
    k().EnableDefaultLight(0);
    k().EnableDepthTest3D(0);
    ASSERT_EQ(single.size(), 64u * 48u);
    EXPECT_EQ(single, grouped);
    EXPECT_NE(std::count(single.begin(), single.end(), 0xFF00FF00u), 0);   // the rectangle shows
    // One by one: a call a square. Grouped: 35 squares, then 35 more after the
    // rectangle: one call each, the rectangles as before.
    EXPECT_EQ((c1 - c0) - (c2 - c1), 70 - 2);
}

}  // namespace
