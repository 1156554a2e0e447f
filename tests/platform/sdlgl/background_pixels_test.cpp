// One frame of the stage's 3D background through the real renderer: the dome
// behind, unfogged; the ground, fogged with distance; scenery standing on it.
#include <cstring>
#include <string>
#include <vector>

#include "framework/data_pack.h"
#include "framework/image_table.h"
#include "framework/resources.h"
#include "gl_fixture.h"
#include "platform/byte_order.h"
#include "platform/sdlgl/sdlgl_kit.h"
#include "stage/background/back_manager.h"

namespace {

using gltest::GlKitTest;

// A Metasequoia file of one emissive quad (corners clockwise seen from the
// front, in the modeller's own axes: z negated).
std::string Quad(const char* colour, const float corners[4][3]) {
    std::string s = "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 1 {\n\t\"m\" col(";
    s += colour;
    s += ") dif(0) amb(0) emi(1) spc(0) power(5)\n}\nObject \"o\" {\n\tvertex 4 {\n";
    for (int i = 0; i < 4; ++i)
        s += "\t\t" + std::to_string(corners[i][0]) + " " + std::to_string(corners[i][1]) + " " +
             std::to_string(-corners[i][2]) + "\n";
    s += "\t}\n\tface 1 {\n\t\t4 V(3 2 1 0) M(0) UV(0 0 0 0 0 0 0 0)\n\t}\n}\nEof\n";
    return s;
}

std::vector<uint8_t> Entry(int32_t recordSize, const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> e;
    le::Append32(e, static_cast<uint32_t>(recordSize));
    le::Append32(e, static_cast<uint32_t>(records.size()));
    for (const auto& r : records) e.insert(e.end(), r.begin(), r.end());
    return e;
}

void PutFloat(std::vector<uint8_t>& b, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    le::Append32(b, u);
}

std::vector<uint8_t> Camera(int32_t command, float value) {
    std::vector<uint8_t> r;
    le::Append32(r, static_cast<uint32_t>(command));
    PutFloat(r, value);
    r.insert(r.end(), {1, 0, 0, 0});
    le::Append32(r, 0);
    return r;
}

std::vector<uint8_t> Scenery(uint16_t section, int32_t model, float x, float z) {
    std::vector<uint8_t> r;
    le::Append16(r, section);
    le::Append16(r, 0);
    le::Append32(r, static_cast<uint32_t>(model));
    for (float f : {x, 0.0f, z, 1.0f, 0.0f}) PutFloat(r, f);
    return r;
}

class BackgroundPixelsTest : public GlKitTest {
protected:
    // One frame of a stage background into a new field-sized target, selected
    // and every draw sent.
    void DrawBackground(int* target) {
        // Green ground wide and long enough for every piece; a red upright quad
        // 100 wide and 200 high for every scenery model.
        const float ground[4][3] = {{-4000, 0, 1200}, {4000, 0, 1200}, {4000, 0, 0}, {-4000, 0, 0}};
        const float upright[4][3] = {{-50, 200, 0}, {50, 200, 0}, {50, 0, 0}, {-50, 0, 0}};
        for (const char* f : kFieldModelFiles) dir_->Write(f, Quad("0 1 0 1", ground));
        for (const char* f : kObjectModelFiles) dir_->Write(f, Quad("1 0 0 1", upright));
        InitModelTables();
        ASSERT_TRUE(LoadFieldModels());
        ASSERT_TRUE(LoadObjectModels());
        ImageTable.pic[static_cast<int>(Pic::DistantField)] = Solid(8, 4, 0xFFFFFF00);

        // Eye 100 above the ground looking level; blue fog from 500 to 2500; one
        // tree 800 into every piece (no random turn).
        const std::vector<uint8_t> camera =
            Entry(16, {Camera(1, 100), Camera(30, 0), Camera(31, 0), Camera(32, 255), Camera(40, 500),
                       Camera(41, 2500), Camera(35, 255), Camera(61, 0)});
        const std::vector<uint8_t> map = Entry(28, {Scenery(1, 1, 0, 800)});
        std::vector<uint8_t> file;
        ASSERT_TRUE(BuildDataPack({{"stage1", camera}}, kCameraPackKey, file));
        dir_->Write("dat\\camera.dat", file);
        ASSERT_TRUE(BuildDataPack({{"stage1", map}}, kObjMapPackKey, file));
        dir_->Write("dat\\objmap.dat", file);
        ASSERT_TRUE(CameraPack.Load("dat\\camera.dat"));
        ASSERT_TRUE(ObjMapPack.Load("dat\\objmap.dat"));

        auto b = std::make_unique<BackManager>();
        b->Init(nullptr);
        ASSERT_TRUE(b->LoadStage(1));
        for (int i = 0; i < 2; ++i) {
            b->Update();
            b->ScrollObjects();
            b->UpdateDrawList();
        }

        *target = Target(440, 560, false);
        k().ClearDepthBuffer();
        b->SetupCamera(0, 0);
        b->Draw();
        Pixels(*target);
        b->Release();
        b->ReleaseStage();
        CameraPack.Release(true);
        ObjMapPack.Release(true);
    }
};

TEST_F(BackgroundPixelsTest, DomeGroundAndSceneryLandWhereTheCameraSeesThem) {
    int t = 0;
    ASSERT_NO_FATAL_FAILURE(DrawBackground(&t));
    // The dome (latitudes -20 to 20 degrees, so about y 91 to 469 on the field)
    // shows its picture unfogged above the horizon at y 280.
    EXPECT_ARGB_NEAR(Pixel(t, 400, 150), 255, 255, 255, 0, 3);
    // Above the dome the sky stays black: the backdrop is invisible at overlay 255.
    EXPECT_ARGB_NEAR(Pixel(t, 220, 40), 255, 0, 0, 0, 3);
    // Near ground below the camera (depth about 190) is clear green; ground
    // beyond the fog's end (depth about 2600, 20 pixels under the horizon) is fog blue.
    EXPECT_ARGB_NEAR(Pixel(t, 220, 555), 255, 0, 255, 0, 3);
    EXPECT_ARGB_NEAR(Pixel(t, 400, 300), 255, 0, 0, 255, 3);
    // The nearest tree stands 300 ahead, 86 pixels either side of the middle.
    EXPECT_ARGB_NEAR(Pixel(t, 220, 300), 255, 255, 0, 0, 3);
    EXPECT_ARGB_NEAR(Pixel(t, 290, 200), 255, 255, 0, 0, 3);
    EXPECT_ARGB_NEAR(Pixel(t, 320, 200), 255, 255, 255, 0, 3);   // beside it, the dome
    k().DeleteImage(t, 0);
}

// A kit of its own (a suite of its own), which has drawn nothing yet: after the
// warm-up, the background's first frame draws in no way the GL has not built
// code for (a software GL would stall that frame to build it).
class BackgroundWarmUpTest : public BackgroundPixelsTest {};

TEST_F(BackgroundWarmUpTest, TheFirstFrameOfTheBackgroundDrawsOnlyInWaysReadiedBefore) {
    EXPECT_GE(SdlGlWarmUp(k()), 0);
    const long readied = k().renderer().FirstUses();
    int t = 0;
    ASSERT_NO_FATAL_FAILURE(DrawBackground(&t));
    EXPECT_EQ(k().renderer().FirstUses(), readied);
    k().DeleteImage(t, 0);
}

}  // namespace
