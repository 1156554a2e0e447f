#include "stage/ripple.h"

#include "framework/image_table.h"
#include "harness.h"

namespace {

class RippleTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ResetImageTable();
        ResetRippleMeshes();
    }
    void TearDown() override {
        FreeRipple();
        KitTest::TearDown();
    }
};

TEST_F(RippleTest, GridRowsAlternateAQuarterCellShift) {
    RippleMesh m;
    ASSERT_TRUE(m.Create(-20, -10, 460, 560));
    const float cw = 460.0f / 20, ch = 560.0f / 28;
    // Row 0, column 0: vertex 0 is the top-left corner on line 0 (even: shifted left).
    EXPECT_FLOAT_EQ(m.vertices[0].x, -20 - 0.25f * cw);
    EXPECT_FLOAT_EQ(m.vertices[0].y, -10);
    // Vertex 1 lies on line 1 (odd: shifted right); vertex 2 is the right corner of line 0.
    EXPECT_FLOAT_EQ(m.vertices[1].x, -20 + 0.25f * cw);
    EXPECT_FLOAT_EQ(m.vertices[1].y, -10 + ch);
    EXPECT_FLOAT_EQ(m.vertices[2].x, -20 + cw - 0.25f * cw);
    // Odd rows take their corners the other way round: row 1, vertex 0 is on line 2.
    const Vertex2D& r1 = m.vertices[20 * 6];
    EXPECT_FLOAT_EQ(r1.y, -10 + 2 * ch);
    EXPECT_EQ(r1.a, 255);
    EXPECT_FALSE(RippleMesh().Create(0, 0, 0, 10));
    m.Free();
}

TEST_F(RippleTest, PictureDriftsOneTexelPerFrameOfAge) {
    dir->Write("img\\sippou.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\0\0\0\x01\0", 24));
    ImageTable.pic[static_cast<int>(Pic::Sippou)] = hk->LoadImageFile("img\\sippou.png", 0);
    ASSERT_TRUE(InitRipple());
    RippleMesh& m = RippleMeshes[0];
    ASSERT_TRUE(m.enabled);
    float u0 = m.vertices[7].u;
    ASSERT_TRUE(AddRipple(64));
    EXPECT_FLOAT_EQ(m.vertices[7].u, u0 - 64.0f / 256);
    hk->ClearCalls();
    DrawRipple();
    ASSERT_EQ(hk->calls.size(), 1u);
    EXPECT_EQ(hk->calls[0].op, "DrawVertexArray3D");
    EXPECT_EQ(hk->calls[0].count, 3360);
}

TEST_F(RippleTest, WithoutItsScreenImageTheRippleDrawsItsPicture) {
    dir->Write("img\\sippou.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\0\0\0\x01\0", 24));
    const int picture = hk->LoadImageFile("img\\sippou.png", 0);
    ImageTable.pic[static_cast<int>(Pic::Sippou)] = picture;
    hk->failRenderTargets = 1;
    ASSERT_TRUE(InitRipple());
    RippleMesh& m = RippleMeshes[0];
    EXPECT_TRUE(m.enabled);
    EXPECT_EQ(m.screenImage, 0);
    m.useScreenImage = 1;   // even when asked, a missing screen image is never drawn
    hk->ClearCalls();
    DrawRipple();
    ASSERT_EQ(hk->calls.size(), 1u);
    EXPECT_EQ(hk->calls[0].img, picture);
}

TEST_F(RippleTest, WithoutItsPictureTheRippleStaysOff) {
    hk->InitSystem();
    ASSERT_TRUE(InitRipple());
    EXPECT_FALSE(RippleMeshes[0].enabled);
    EXPECT_FALSE(AddRipple(3));
    hk->ClearCalls();
    DrawRipple();
    EXPECT_TRUE(hk->calls.empty());
}

}  // namespace
