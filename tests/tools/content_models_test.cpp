// The 3D background's models: the files the game loads, sized and oriented for
// the background, ground pieces that meet without a seam, and the axis and
// winding conventions of the two file formats.
#include "framework/resources.h"
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "common/content_models.h"

namespace {

using namespace content;

std::vector<ModelSpec> RealModels() {
    return BuildModels(ReadSource(std::string(VELMORA_SOURCE_DIR) + "/content/models/models.txt", "models.txt"));
}

double NormalY(const Mesh::Tri& t) {
    double ux = t.c[1].x - t.c[0].x, uy = t.c[1].y - t.c[0].y, uz = t.c[1].z - t.c[0].z;
    double vx = t.c[2].x - t.c[0].x, vy = t.c[2].y - t.c[0].y, vz = t.c[2].z - t.c[0].z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    return ny / std::sqrt(nx * nx + ny * ny + nz * nz);
}

TEST(ContentModels, TheSevenModelFilesTheBackgroundLoads) {
    std::vector<ModelSpec> models = RealModels();
    std::vector<std::string> paths;
    for (const auto& m : models) paths.push_back(m.path);
    std::vector<std::string> loaded(std::begin(kFieldModelFiles), std::end(kFieldModelFiles));
    loaded.insert(loaded.end(), std::begin(kObjectModelFiles), std::end(kObjectModelFiles));
    EXPECT_EQ(paths, loaded);
    for (const auto& m : models) {
        SCOPED_TRACE(m.path);
        EXPECT_LE(static_cast<int>(m.mesh.tris.size()), m.triangleBudget);
        ASSERT_FALSE(m.mesh.materials.empty());
        std::string tex = m.path.substr(m.path.find('\\') + 1);
        tex = tex.substr(0, tex.find('.')) + ".png";
        for (const auto& mat : m.mesh.materials) {
            EXPECT_EQ(mat.texture, tex);
            EXPECT_GE(mat.ambient + mat.emissive, 0.6);   // faces turned from the light stay visible
        }
    }
}

TEST(ContentModels, GroundPiecesSpanTheViewAndMeetWithoutASeam) {
    struct G { size_t index; double length, scale; } grounds[] = {{0, 1200, 1.5}, {1, 750, 1}, {2, 4600, 1}};
    std::vector<ModelSpec> models = RealModels();
    for (const auto& g : grounds) {
        const Mesh& m = models[g.index].mesh;
        SCOPED_TRACE(models[g.index].path);
        double lo[3], hi[3];
        m.Bounds(lo, hi);
        EXPECT_EQ(lo[2], 0);
        EXPECT_EQ(hi[2], g.length);
        EXPECT_LE(lo[0] * g.scale, -2200);
        EXPECT_GE(hi[0] * g.scale, 2200);
        EXPECT_GE(lo[1], 0);
        // Heights and texture along the near edge equal those along the far edge.
        std::map<double, std::pair<double, double>> nearEdge, farEdge;
        for (const auto& t : m.tris) {
            EXPECT_GT(NormalY(t), 0.5);   // the ground faces up
            for (const auto& c : t.c) {
                double v = c.v - std::floor(c.v);
                if (c.z == 0) nearEdge[c.x] = {c.y, v};
                if (c.z == g.length) farEdge[c.x] = {c.y, v};
            }
        }
        ASSERT_FALSE(nearEdge.empty());
        EXPECT_EQ(nearEdge.size(), farEdge.size());
        for (const auto& [x, hv] : nearEdge) {
            ASSERT_TRUE(farEdge.count(x)) << x;
            EXPECT_NEAR(farEdge[x].first, hv.first, 1e-9) << x;
            EXPECT_NEAR(farEdge[x].second, hv.second, 1e-9) << x;
        }
    }
}

TEST(ContentModels, SceneryStandsOnTheGroundAtItsSizeFacingTheCamera) {
    struct S { size_t index; double width, height; } scenery[] = {
        {3, 180, 225}, {4, 160, 240}, {5, 40, 50}, {6, 130, 150}};
    std::vector<ModelSpec> models = RealModels();
    for (const auto& s : scenery) {
        const Mesh& m = models[s.index].mesh;
        SCOPED_TRACE(models[s.index].path);
        double lo[3], hi[3];
        m.Bounds(lo, hi);
        EXPECT_NEAR(lo[1], 0, 1e-9);
        EXPECT_NEAR(hi[1], s.height, s.height * 0.1);
        EXPECT_NEAR(hi[0] - lo[0], s.width, s.width * 0.15);
        EXPECT_NEAR((hi[0] + lo[0]) / 2, 0, s.width * 0.1);   // centred on the origin
    }
    // The billboard is one upright quad in the x-y plane, its front toward -z.
    const Mesh& bb = models[4].mesh;
    ASSERT_EQ(bb.tris.size(), 2u);
    for (const auto& t : bb.tris) {
        for (const auto& c : t.c) EXPECT_EQ(c.z, 0);
        double ux = t.c[1].x - t.c[0].x, uy = t.c[1].y - t.c[0].y, vx = t.c[2].x - t.c[0].x, vy = t.c[2].y - t.c[0].y;
        EXPECT_LT(ux * vy - uy * vx, 0);   // normal z < 0
        for (const auto& c : t.c) EXPECT_EQ(c.v, c.y == 0 ? 1.0 : 0.0);   // picture upright
    }
}

// One triangle, clockwise from above (its front faces up), in both formats.
TEST(ContentModels, FormatsCarryTheWorldsAxesAndWinding) {
    Mesh m;
    m.materials.push_back(MeshMaterial{"m", 1, 1, 1, 1, 0.8, 0.6, 0.2, 0, 5, "t.png"});
    m.Triangle({0, 0, 10, 0, 0}, {10, 0, 10, 1, 0}, {10, 0, 0, 1, 1}, 0);
    ASSERT_GT(NormalY(m.tris[0]), 0.99);

    // .mqo: the modeller's axes, z negated and the corners reversed.
    std::string mqo = WriteMqo(m);
    EXPECT_EQ(mqo.rfind("Metasequoia Document\r\nFormat Text Ver 1.0\r\n", 0), 0u);
    EXPECT_NE(mqo.find("tex(\"t.png\")"), std::string::npos);
    EXPECT_NE(mqo.find("vertex 3 {\r\n\t\t10.0000 0.0000 0.0000\r\n\t\t10.0000 0.0000 -10.0000\r\n\t\t0.0000 0.0000 -10.0000\r\n"),
              std::string::npos)
        << mqo;
    EXPECT_NE(mqo.find("3 V(0 1 2) M(0) UV(1.00000 1.00000 1.00000 0.00000 0.00000 0.00000)"), std::string::npos) << mqo;
    EXPECT_NE(mqo.find("Eof"), std::string::npos);

    // .x: world axes as they are, the corners in order, the face normal up.
    std::string x = WriteX(m);
    EXPECT_EQ(x.rfind("xof 0303txt 0032", 0), 0u);
    EXPECT_NE(x.find(" 0.0000;0.0000;10.0000;,\r\n 10.0000;0.0000;10.0000;,\r\n 10.0000;0.0000;0.0000;;"),
              std::string::npos)
        << x;
    EXPECT_NE(x.find("3;0,1,2;;"), std::string::npos);
    EXPECT_NE(x.find("0.0000;1.0000;0.0000;;"), std::string::npos);
    EXPECT_NE(x.find("TextureFilename {\r\n    \"t.png\";"), std::string::npos);
}

}  // namespace
