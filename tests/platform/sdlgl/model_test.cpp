// Model readers: small .mqo and .x files parse to the expected triangles,
// materials and texture paths; damaged ones fail without reading out of bounds.
#include "platform/codecs/model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"

namespace {

// Metasequoia text that Mqo() completes by swapping in the SHADING and FACET placeholders. The
// visible object has a quad with UVs on material 0, lying in the y = 0 plane, and a triangle 0 4 1
// in the z = 0 plane on material 1; the two meet at 90 degrees along vertices 0 and 1. The object
// with visible 0 must contribute no triangles.
const char kMqo[] = R"(Metasequoia Document
Format Text Ver 1.0

Scene {
	pos 0.0000 0.0000 1500.0000
	amb 0.250 0.250 0.250
}
Material 2 {
	"red" shader(3) col(1.000 0.000 0.000 1.000) dif(0.800) amb(0.600) emi(0.250) spc(0.000) power(5.00) tex("tex\red.png")
	"plain" col(0.500 0.500 0.500 0.500) dif(1.000) amb(0.000) emi(0.000) spc(0.500) power(10.00)
}
Object "floor" {
	depth 0
	visible 15
	shading SHADING
	facet FACET
	color 0.898 0.498 0.698
	vertex 5 {
		0.0000 0.0000 0.0000
		100.0000 0.0000 0.0000
		100.0000 0.0000 100.0000
		0.0000 0.0000 100.0000
		0.0000 100.0000 0.0000
	}
	face 2 {
		4 V(0 1 2 3) M(0) UV(0.00000 0.00000 1.00000 0.00000 1.00000 1.00000 0.00000 1.00000)
		3 V(0 4 1) M(1)
	}
}
Object "hidden" {
	visible 0
	vertex 3 {
		0 0 0
		1 0 0
		0 1 0
	}
	face 1 {
		3 V(0 1 2)
	}
}
Eof
)";

// A text .x file with a template the reader must skip, and a top-level Material that the mesh
// names as { Shiny }. The mesh has five vertices and sits under two frames: the root translates by
// (10, 20, 30) in its last row and the child scales by 2. Its quad and triangle carry per-face
// normals, texture coordinates and a second, inline material. An AnimationSet follows the frames.
const char kX[] = R"(xof 0303txt 0032
// a comment, and a template to skip
template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}

Material Shiny {
 0.2;0.4;0.6;1.0;;
 8.0;
 1.0;1.0;1.0;;
 0.1;0.1;0.1;;
 TextureFilename {
  "shiny.png";
 }
}

Frame Root {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,
  0.0,1.0,0.0,0.0,
  0.0,0.0,1.0,0.0,
  10.0,20.0,30.0,1.0;;
 }
 Frame Child {
  FrameTransformMatrix {
   2.0,0.0,0.0,0.0,
   0.0,2.0,0.0,0.0,
   0.0,0.0,2.0,0.0,
   0.0,0.0,0.0,1.0;;
  }
  Mesh Quad {
   5;
   0.0;0.0;0.0;,
   1.0;0.0;0.0;,
   1.0;1.0;0.0;,
   0.0;1.0;0.0;,
   5.0;5.0;5.0;;
   2;
   4;0,3,2,1;,
   3;0,1,4;;
   MeshNormals {
    2;
    0.0;0.0;-1.0;,
    0.0;1.0;0.0;;
    2;
    4;0,0,0,0;,
    3;1,1,1;;
   }
   MeshTextureCoords {
    5;
    0.0;1.0;,
    1.0;1.0;,
    1.0;0.0;,
    0.0;0.0;,
    0.5;0.5;;
   }
   MeshMaterialList {
    2;
    2;
    0,
    1;;
    { Shiny }
    Material {
     1.0;0.0;0.0;0.5;;
     0.0;
     0.0;0.0;0.0;;
     0.0;0.0;0.0;;
    }
   }
  }
 }
}
AnimationSet Walk {
 Animation {
  { Root }
  AnimationKey { 0; 1; 0; 4; 0.0, 0.0, 0.0, 1.0;;; }
 }
}
)";

// Only the first match is replaced. A pattern that is no longer in the text fails the current test
// but still returns s unchanged, so a stale damage case is reported instead of silently parsing
// the good file.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// The defaults give flat shading (0) with a facet angle of 59.5; each placeholder occurs once in
// kMqo.
std::string Mqo(const char* shading = "0", const char* facet = "59.5") {
    return Replace(Replace(kMqo, "SHADING", shading), "FACET", facet);
}

// Parses from an exact-size copy, so a read past the end is caught.
bool Parse(bool mqo, const std::string& text, ModelMesh& m, std::string* err = nullptr) {
    // The names passed here supply the folder "model\\" that the readers put in front of texture
    // names, as the texturePath checks below show.
    std::vector<uint8_t> b(text.begin(), text.end());
    return mqo ? ParseMqo(b.data(), b.size(), "model\\stage.mqo", m, err)
               : ParseXFile(b.data(), b.size(), "model\\ship.x", m, err);
}

// The three corners of triangle t of group g.
std::vector<const ModelVertex*> Tri(const ModelMesh& m, size_t g, size_t t) {
    // Triangle t occupies indices 3t to 3t+2. at() throws on a bad group or index, which gtest
    // reports as a failure instead of reading stray memory.
    const auto& idx = m.groups.at(g).indices;
    return {&m.vertices.at(idx.at(3 * t)), &m.vertices.at(idx.at(3 * t + 1)), &m.vertices.at(idx.at(3 * t + 2))};
}

void ExpectPos(const ModelVertex* v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v->px, x);
    EXPECT_FLOAT_EQ(v->py, y);
    EXPECT_FLOAT_EQ(v->pz, z);
}

// Normals are compared with an absolute tolerance because they come out of normalisation, for
// example sqrt(0.5) below, where exact float equality would be brittle.
void ExpectNormal(const ModelVertex* v, double x, double y, double z) {
    EXPECT_NEAR(v->nx, x, 1e-5);
    EXPECT_NEAR(v->ny, y, 1e-5);
    EXPECT_NEAR(v->nz, z, 1e-5);
}

}  // namespace

// Worked case: vertices 3, 2 and 1 with z negated are (0,0,-100), (100,0,-100) and (100,0,0). Then
// b - a = (100,0,0) and c - a = (100,0,100), and their cross product is (0,-10000,0), which
// normalises to (0,-1,0).
TEST(MqoReader, ReadsFacesWithZNegatedAndWindingReversed) {
    ModelMesh m;
    std::string err;
    ASSERT_TRUE(Parse(true, Mqo(), m, &err)) << err;
    EXPECT_EQ(m.TriangleCount(), 3u) << "the quad splits in two; the hidden object is skipped";
    ASSERT_EQ(m.materials.size(), 2u);
    ASSERT_EQ(m.groups.size(), 2u);
    EXPECT_EQ(m.groups[0].material, 0);
    EXPECT_EQ(m.groups[1].material, 1);

    // Quad 0 1 2 3 becomes 3 2 1 and 3 1 0, with its texture coordinates.
    auto t0 = Tri(m, 0, 0);
    ExpectPos(t0[0], 0, 0, -100);
    ExpectPos(t0[1], 100, 0, -100);
    ExpectPos(t0[2], 100, 0, 0);
    EXPECT_FLOAT_EQ(t0[0]->u, 0);
    EXPECT_FLOAT_EQ(t0[0]->v, 1);
    EXPECT_FLOAT_EQ(t0[2]->u, 1);
    EXPECT_FLOAT_EQ(t0[2]->v, 0);
    auto t1 = Tri(m, 0, 1);
    ExpectPos(t1[2], 0, 0, 0);
    // Flat shading: each face's own normal, cross(b - a, c - a).
    for (auto* v : t0) ExpectNormal(v, 0, -1, 0);
    for (auto* v : t1) ExpectNormal(v, 0, -1, 0);
    // With a = (100,0,0), b = (0,100,0) and c = (0,0,0), the cross of (-100,100,0) and (-100,0,0)
    // is (0,0,10000), so the normal is (0,0,1).
    auto t2 = Tri(m, 1, 0);   // 0 4 1 becomes 1 4 0
    ExpectPos(t2[0], 100, 0, 0);
    ExpectPos(t2[1], 0, 100, 0);
    for (auto* v : t2) ExpectNormal(v, 0, 0, 1);
}

// Diffuse rgb is col times dif (red green is 0 × 0.8 = 0), while alpha stays col's alpha. The
// plain material's specular green is 0.5, not col × spc = 0.25. texturePath joins the texture name
// to the folder of "model\\stage.mqo".
TEST(MqoReader, MaterialsAndTexturePaths) {
    ModelMesh m;
    ASSERT_TRUE(Parse(true, Mqo(), m));
    const ModelMaterial& red = m.materials[0];
    EXPECT_EQ(red.name, "red");
    EXPECT_FLOAT_EQ(red.diffuse.r, 0.8f);
    EXPECT_FLOAT_EQ(red.diffuse.g, 0.0f);
    EXPECT_FLOAT_EQ(red.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(red.ambient.r, 0.6f);
    EXPECT_FLOAT_EQ(red.emissive.r, 0.25f);
    EXPECT_FLOAT_EQ(red.power, 5.0f);
    EXPECT_EQ(red.textureName, "tex\\red.png");
    EXPECT_EQ(red.texturePath, "model\\tex\\red.png");
    const ModelMaterial& plain = m.materials[1];
    EXPECT_FLOAT_EQ(plain.diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(plain.diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(plain.specular.g, 0.5f);
    EXPECT_EQ(plain.texturePath, "");
}

TEST(MqoReader, SmoothNormalsWithinTheFacetAngle) {
    // The floor and the wall meet at 90 degrees along the edge of vertices 0 and 1.
    const struct {
        const char* shading;
        const char* facet;
        bool smooth;
    } cases[] = {{"1", "59.5", false}, {"1", "91", true}, {"0", "91", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shading) + " " + c.facet);
        ModelMesh m;
        ASSERT_TRUE(Parse(true, Mqo(c.shading, c.facet), m));
        auto wall = Tri(m, 1, 0);   // corners: vertex 1, 4, 0
        // The floor normal (0,-1,0) plus the wall normal (0,0,1) gives (0,-1,1), whose length is
        // sqrt(2), so each component of the smoothed normal is sqrt(0.5).
        const double h = std::sqrt(0.5);
        if (c.smooth) {
            ExpectNormal(wall[0], 0, -h, h);   // shared with the floor
            ExpectNormal(wall[1], 0, 0, 1);    // the wall's alone
            ExpectNormal(wall[2], 0, -h, h);
        } else {
            for (auto* v : wall) ExpectNormal(v, 0, 0, 1);
        }
    }
}

TEST(MqoReader, FacesWithoutAMaterialGetADefaultOne) {
    ModelMesh m;
    // The triangle loses its M(), so the reader must append a material, here at index 2 with
    // diffuse red 1.0, rather than leave the group without one.
    ASSERT_TRUE(Parse(true, Replace(Mqo(), " M(1)", ""), m));
    ASSERT_EQ(m.materials.size(), 3u);
    EXPECT_FLOAT_EQ(m.materials[2].diffuse.r, 1.0f);
    EXPECT_EQ(m.groups[1].material, 2);
}

TEST(XReader, ReadsFramesMeshesNormalsCoordinatesAndMaterials) {
    ModelMesh m;
    std::string err;
    ASSERT_TRUE(Parse(false, kX, m, &err)) << err;
    EXPECT_EQ(m.TriangleCount(), 3u);
    ASSERT_EQ(m.materials.size(), 2u);
    ASSERT_EQ(m.groups.size(), 2u);

    // The child frame scales by 2 inside the root's translation.
    auto t0 = Tri(m, 0, 0);   // face 0 3 2 1: fan 0 3 2, then 0 2 1
    // Vertex 0 is scaled by the child and then translated by the root, landing at (10,20,30).
    // Vertex 3, (0,1,0), becomes (0,2,0) and then (10,22,30). Vertex 4, (5,5,5), becomes
    // (10,10,10) and then (20,30,40), as checked below.
    ExpectPos(t0[0], 10, 20, 30);
    ExpectPos(t0[1], 10, 22, 30);
    ExpectPos(t0[2], 12, 22, 30);
    for (auto* v : t0) ExpectNormal(v, 0, 0, -1);
    EXPECT_FLOAT_EQ(t0[1]->u, 0);
    EXPECT_FLOAT_EQ(t0[1]->v, 0);
    EXPECT_FLOAT_EQ(t0[2]->u, 1);
    EXPECT_FLOAT_EQ(t0[2]->v, 0);
    auto t2 = Tri(m, 1, 0);   // face 0 1 4, the second material
    ExpectPos(t2[2], 20, 30, 40);
    for (auto* v : t2) ExpectNormal(v, 0, 1, 0);

    // Materials are reached through the groups, so the test does not depend on the order in which
    // the referenced and the inline material were appended.
    const ModelMaterial& shiny = m.materials[m.groups[0].material];
    EXPECT_EQ(shiny.name, "Shiny");
    EXPECT_FLOAT_EQ(shiny.diffuse.b, 0.6f);
    EXPECT_FLOAT_EQ(shiny.power, 8.0f);
    EXPECT_FLOAT_EQ(shiny.emissive.r, 0.1f);
    EXPECT_EQ(shiny.texturePath, "model\\shiny.png");
    const ModelMaterial& red = m.materials[m.groups[1].material];
    EXPECT_FLOAT_EQ(red.diffuse.a, 0.5f);
    EXPECT_EQ(red.texturePath, "");
}

TEST(XReader, WithoutNormalsOrMaterialsTheyAreMade) {
    // Normals from the faces (smooth over shared vertices); a default material.
    const std::string bare = R"(xof 0302txt 0064
Mesh {
 4;
 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
 2;
 3;0,3,2;, 3;0,2,1;;
}
)";
    // Version 0302 with 64-bit floats is accepted. The computed normal for face 0 3 2 is the cross
    // of (0,1,0) and (1,1,0), which is (0,0,-1); the second face gives the same, so smoothing over
    // shared vertices keeps (0,0,-1).
    ModelMesh m;
    std::string err;
    ASSERT_TRUE(Parse(false, bare, m, &err)) << err;
    EXPECT_EQ(m.TriangleCount(), 2u);
    ASSERT_EQ(m.materials.size(), 1u);
    for (const ModelVertex& v : m.vertices) ExpectNormal(&v, 0, 0, -1);
}

// Each case breaks one thing in an otherwise good file. Indexes go one past the last vertex or
// material, counts disagree with the items that follow, and the list count 500000000 claims far
// more items than the remaining bytes could hold.
TEST(ModelReaders, DamagedFilesFail) {
    const struct {
        const char* name;
        bool mqo;
        std::string text;
    } cases[] = {
        {"compressed mqo", true, Replace(Mqo(), "Format Text", "Format Compress")},
        {"vertex out of range", true, Replace(Mqo(), "V(0 4 1)", "V(0 5 1)")},
        {"vertex count", true, Replace(Mqo(), "vertex 5 {", "vertex 6 {")},
        {"face count", true, Replace(Mqo(), "face 2 {", "face 3 {")},
        {"corner count", true, Replace(Mqo(), "3 V(0 4 1)", "4 V(0 4 1)")},
        {"texture coordinate count", true, Replace(Mqo(), "0.00000 1.00000)", ")")},
        {"material count", true, Replace(Mqo(), "Material 2 {", "Material 3 {")},
        {"binary vertices", true, Replace(Mqo(), "vertex 5 {", "BVertex 5 {")},
        {"no Eof", true, Replace(Mqo(), "Eof", "")},
        {"binary x", false, Replace(kX, "0303txt ", "0303bin ")},
        {"compressed x", false, Replace(kX, "0303txt ", "0303tzip")},
        {"x version", false, Replace(kX, "0303", "0102")},
        {"x face vertex", false, Replace(kX, "3;0,1,4;;", "3;0,1,5;;")},
        {"x normal faces", false, Replace(kX, "    2;\n    4;0,0,0,0;", "    3;\n    4;0,0,0,0;")},
        {"x normal index", false, Replace(kX, "3;1,1,1;;", "3;1,1,2;;")},
        {"x coordinates", false, Replace(kX, "    5;\n    0.0;1.0;", "    4;\n    0.0;1.0;")},
        {"x face material", false, Replace(kX, "    0,\n    1;;", "    0,\n    2;;")},
        {"x unknown material", false, Replace(kX, "{ Shiny }", "{ Dull }")},
        {"x list past the end", false, Replace(kX, "   5;\n   0.0", "   500000000;\n   0.0")},
        {"x not closed", false, std::string(kX).substr(0, std::string(kX).find("MeshNormals"))},
    };
    for (const auto& c : cases) {
        ModelMesh m;
        std::string err;
        EXPECT_FALSE(Parse(c.mqo, c.text, m, &err)) << c.name;
        EXPECT_FALSE(err.empty()) << c.name;
        // A failed parse must leave no partial vertices or groups behind.
        EXPECT_TRUE(m.vertices.empty() && m.groups.empty()) << c.name;
    }
}

// The first loop tries every prefix. The second replaces each byte in turn with each of seven
// structural characters. Any parse that still succeeds must yield material and vertex indices
// within range, so that drawing code can index without checks.
TEST(ModelReaders, CutAndSpoiledBytesNeverCrash) {
    // Every prefix, and every byte replaced by characters that upset the
    // structure: each parse ends cleanly (the sanitizer watches the reads).
    for (bool mqo : {true, false}) {
        const std::string good = mqo ? Mqo() : std::string(kX);
        for (size_t n = 0; n < good.size(); ++n) {
            ModelMesh m;
            const bool ok = Parse(mqo, good.substr(0, n), m);
            // find("Eof") + 3 is the length up to and including Eof; every shorter prefix lacks
            // the complete marker, so the MQO reader must reject it.
            if (mqo && n < good.find("Eof") + 3) {
                EXPECT_FALSE(ok) << "prefix " << n;
            }
            if (ok) {
                EXPECT_LE(m.TriangleCount(), 3u);
            }
        }
        for (size_t i = 0; i < good.size(); ++i)
            for (char c : {'{', '}', '(', '"', '9', '-', '\0'}) {
                std::string bad = good;
                bad[i] = c;
                ModelMesh m;
                if (Parse(mqo, bad, m)) {
                    for (const ModelGroup& g : m.groups) {
                        ASSERT_LT(static_cast<size_t>(g.material), m.materials.size());
                        for (uint32_t idx : g.indices) ASSERT_LT(idx, m.vertices.size());
                    }
                }
            }
    }
}

// The KitTest fixture supplies dir, into which files are written under game-style paths.
class ModelFiles : public KitTest {};

TEST_F(ModelFiles, LoadsByTheFileSignatureThroughTheKit) {
    dir->Write("model\\stage.mqo", Mqo());
    dir->Write("model\\ship.x", std::string(kX));
    // The .x name is not enough here: text that is not a model must be refused.
    dir->Write("model\\junk.x", "not a model");
    ModelMesh m;
    std::string err;
    ASSERT_TRUE(LoadModelMesh("model\\stage.mqo", m, &err)) << err;
    EXPECT_EQ(m.TriangleCount(), 3u);
    EXPECT_EQ(m.materials[0].texturePath, "model\\tex\\red.png");
    ASSERT_TRUE(LoadModelMesh("model\\ship.x", m, &err)) << err;
    EXPECT_EQ(m.materials[0].texturePath, "model\\shiny.png");
    EXPECT_FALSE(LoadModelMesh("model\\junk.x", m, &err));
    EXPECT_FALSE(LoadModelMesh("model\\missing.mqo", m, &err));
    EXPECT_FALSE(err.empty());
    // The folder keeps everything up to and including the last separator of either kind; a name
    // with no separator gives an empty folder.
    EXPECT_EQ(GamePathFolder("model\\sub/a.x"), "model\\sub/");
    EXPECT_EQ(GamePathFolder("a.x"), "");
}
