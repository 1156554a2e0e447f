#include "stage/ripple.h"

#include <algorithm>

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
    EXPECT_EQ(hk->calls[0].count, RippleMesh::kOutlineVertices);
    // With a seam kept the grid draws as it stands.
    const float rest[14] = {1.0f};
    ASSERT_TRUE(m.AddRipple(64, 1.0f, rest));
    hk->ClearCalls();
    DrawRipple();
    ASSERT_EQ(hk->calls.size(), 1u);
    EXPECT_EQ(hk->calls[0].count, 3360);
}

// Where a point lies in a triangle list: the texture coordinates there, or
// nothing outside every triangle (points too near an edge to call are "edge").
struct Hit {
    enum { Outside, Inside, Edge } where = Outside;
    float u = 0, v = 0;
};
Hit Locate(const Vertex2D* v, int count, float x, float y) {
    for (int t = 0; t + 2 < count; t += 3) {
        const Vertex2D &a = v[t], &b = v[t + 1], &c = v[t + 2];
        const double d = (double(b.y) - c.y) * (double(a.x) - c.x) + (double(c.x) - b.x) * (double(a.y) - c.y);
        if (d == 0) continue;
        const double l0 = ((double(b.y) - c.y) * (x - c.x) + (double(c.x) - b.x) * (y - c.y)) / d;
        const double l1 = ((double(c.y) - a.y) * (x - c.x) + (double(a.x) - c.x) * (y - c.y)) / d;
        const double l2 = 1 - l0 - l1;
        const double least = std::min({l0, l1, l2});
        if (least < -1e-4) continue;
        if (least < 1e-4) return Hit{Hit::Edge};
        return Hit{Hit::Inside, float(l0 * a.u + l1 * b.u + l2 * c.u), float(l0 * a.v + l1 * b.v + l2 * c.v)};
    }
    return Hit{};
}

TEST_F(RippleTest, TheOutlineCoversTheGridWithTheGridsPicture) {
    RippleMesh m;
    ASSERT_TRUE(m.Create(-20, -10, 460, 560));
    m.textureWidth = 256;
    m.textureHeight = 256;
    const float none[14] = {};
    ASSERT_TRUE(m.AddRipple(1234, 1.0f, none));
    Vertex2D outline[RippleMesh::kOutlineVertices];
    const int n = m.OutlineTriangles(outline);
    ASSERT_EQ(n, RippleMesh::kOutlineVertices);
    int inside = 0, outside = 0;
    // Pixel centres over the grid and a margin round it, a few pixels apart.
    for (float y = -14.5f; y < 556; y += 3)
        for (float x = -30.5f; x < 452; x += 7) {
            const Hit g = Locate(m.vertices, RippleMesh::kVertexCount, x, y), r = Locate(outline, n, x, y);
            if (g.where == Hit::Edge || r.where == Hit::Edge) continue;
            ASSERT_EQ(g.where, r.where) << x << ", " << y;
            if (g.where == Hit::Outside) {
                ++outside;
                continue;
            }
            ++inside;
            EXPECT_NEAR(g.u, r.u, 1e-5) << x << ", " << y;
            EXPECT_NEAR(g.v, r.v, 1e-5) << x << ", " << y;
        }
    EXPECT_GT(inside, 10000);
    EXPECT_GT(outside, 500);   // the zigzag sides and the margin
    m.Free();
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
