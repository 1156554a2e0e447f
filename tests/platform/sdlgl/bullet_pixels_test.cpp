// Bullets, laser nodes and heads, and particles drawn with the game's own pictures
// on real GL: every graphic family, alone on a black field, lights pixels around
// its position and nowhere far from it.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "stage/bullets/draw_batch.h"
#include "archive/archive_routing.h"
#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "gl_fixture.h"
#include "play/stage_scene.h"
#include "stage/bullets/attack.h"
#include "stage/bullets/bullet_draw.h"
#include "stage/bullets/laser.h"
#include "stage/effects/particle.h"

namespace {

namespace fs = std::filesystem;

// Fixture that gives each test a fresh stage and a 440 x 560 opaque target named field, and
// measures what the stage's bullet or particle layers draw into that target.
class BulletPixelsTest : public gltest::GlKitTest {
protected:
    drawbatch::Order order;   // the draw passes' sort storage
    void SetUp() override {
        GlKitTest::SetUp();
        if (!fs::exists(fs::path(VELMORA_GAME_DIR) / "img.qzp")) GTEST_SKIP() << "content not built";
        // loaded_ is static, so LoadGamePictures runs only in the first test of the suite; the
        // pictures stay in the image table until TearDownTestSuite resets the table and clears the
        // flag.
        if (!loaded_) {
            LoadGamePictures();
            loaded_ = true;
        }
        g_config = Config();
        g_gameState = GameState();
        stage = std::make_unique<Scene_Stage>();
        ASSERT_TRUE(stage->CreateTaskLists());
        field = Target(440, 560, false);
    }
    // The stage is released before the target is deleted; field stays 0 if SetUp skipped before
    // making it, so nothing is deleted then.
    void TearDown() override {
        stage.reset();
        if (field > 0) k().DeleteImage(field, 0);
    }
    static void TearDownTestSuite() {
        ResetImageTable();
        loaded_ = false;
        GlKitTest::TearDownTestSuite();
    }

    struct Lit {
        int count = 0;
        double cx = 0, cy = 0;   // centre of the lit pixels
        int farthest = 0;        // largest distance of a lit pixel from (x, y)
    };
    // Draws everything into the cleared field and measures the lit pixels around
    // the field position (x, y) (image position + 10).
    Lit Draw(float x, float y, bool particles = false) {
        k().SelectRenderTarget(field);
        k().ClearRenderTarget();
        // Particles and bullets are drawn by separate layer passes, so each measurement sees only
        // one kind of drawing; both passes cover layers 0 to 10.
        if (particles) {
            for (int l = 0; l <= 10; ++l) DrawParticleLayer(*stage, l, order);
        } else {
            DrawBulletLayers(*stage, 0, 10, order);
        }
        const std::vector<uint32_t> px = Pixels(field);
        Lit lit;
        // The measuring origin is the spawn position shifted by 10 on each axis: x 200, y 250
        // gives (210, 260).
        const int ox = static_cast<int>(x) + 10, oy = static_cast<int>(y) + 10;
        for (int j = 0; j < 560; ++j)
            for (int i = 0; i < 440; ++i) {
                const uint32_t c = px[static_cast<size_t>(j) * 440 + i];
                // A pixel counts as lit only when R + G + B reaches 24; darker pixels add nothing
                // to the count, the centre or the reach.
                if (gltest::Ch(c, 0) + gltest::Ch(c, 1) + gltest::Ch(c, 2) < 24) continue;
                ++lit.count;
                lit.cx += i;
                lit.cy += j;
                // Reach is the larger of the two axis distances, so it bounds a square around the
                // origin, not a circle.
                const int d = std::max(std::abs(i - ox), std::abs(j - oy));
                lit.farthest = std::max(lit.farthest, d);
            }
        if (lit.count) {
            // cx and cy become the offset of the lit pixels' mean from the origin; with no lit
            // pixels they stay 0, and the count check fails instead.
            lit.cx = lit.cx / lit.count - ox;
            lit.cy = lit.cy / lit.count - oy;
        }
        return lit;
    }

    std::unique_ptr<Scene_Stage> stage;
    int field = 0;
    static bool loaded_;
};

bool BulletPixelsTest::loaded_ = false;

// Each case gives a graphic number and the largest square distance its pixels may reach; every
// case also needs more than 20 lit pixels and a centre within 8 px across and 10 px down of the
// origin.
TEST_F(BulletPixelsTest, EveryFamilyLightsItsPlace) {
    struct Case {
        uint16_t graphic;
        int reach;   // how far its look may reach from its position
    };
    const Case cases[] = {
        {101, 13}, {107, 17}, {113, 21}, {119, 22}, {201, 14}, {207, 19}, {213, 20}, {221, 19},
        {231, 14}, {235, 25}, {241, 20}, {251, 18}, {261, 31}, {301, 21}, {306, 17}, {321, 48},
        {331, 30}, {336, 76}, {341, 44}, {401, 13}, {406, 17}, {411, 22}, {416, 15}, {431, 33},
        {441, 33}, {451, 15}, {501, 22}, {503, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphic);
        stage->eshotList.Clear();
        EShotParam p;
        p.x = 200;
        p.y = c.graphic == 336 ? 300 : 250;
        p.vy = 1;
        p.graphic = BulletGraphic::FromNumber(c.graphic);
        EShot* b = stage->eshotList.Spawn<EShot>(p, 1, nullptr);
        b->age = 9;
        const Lit lit = Draw(p.x, p.y);
        EXPECT_GT(lit.count, 20);
        EXPECT_LE(lit.farthest, c.reach);
        EXPECT_LT(std::abs(lit.cx), 8);
        EXPECT_LT(std::abs(lit.cy), 10);
    }
}

TEST_F(BulletPixelsTest, LaserNodesAndHeads) {
    PLaserGenerator* g = stage->generatorList.Spawn();
    g->x = 100;
    g->y = 100;
    g->kind = 5;
    g->endLength = 10;
    // Only the generator is spawned here, so the pixels measured are its head's; generatorList is
    // cleared afterwards so the head adds nothing to the node kinds' counts.
    const Lit head = Draw(100, 100);
    EXPECT_GT(head.count, 50);
    EXPECT_LE(head.farthest, 31);
    stage->generatorList.Clear();
    for (int kind : {0, 4, 8, 12, 17}) {
        SCOPED_TRACE(kind);
        stage->plaserList.Clear();
        const uint8_t layers[4] = {4, 3, 1, 1};
        stage->plaserList.Spawn<PLaser>(kind, nullptr, 0, 200.0f, 250.0f, 0.0f, 0.0f, uint8_t{0}, layers);
        // Nodes are checked only across (cx within 4 px), since their length runs along the other
        // axis.
        const Lit lit = Draw(200, 250);
        EXPECT_GT(lit.count, 30);
        EXPECT_LE(lit.farthest, kind == 8 ? 91 : 31);   // kinds 8-11 are three times as long
        EXPECT_LT(std::abs(lit.cx), 4);
    }
}

TEST_F(BulletPixelsTest, ParticlesLightTheirPlace) {
    struct Case {
        int32_t kind;
        int age;
        int reach;
    };
    const Case cases[] = {{2, 3, 31}, {26, 4, 61}, {8, 4, 35}, {46, 10, 40}, {37, 5, 40}, {80, 5, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        stage->particleList.Clear();
        // Each particle is spawned at (200, 250) with the case's age and drawn by the particle
        // layers alone.
        stage->particleList.Spawn(static_cast<ParticleKind>(c.kind), 200.0f, 250.0f, c.age, 1, 0.0f, 1.0f);
        const Lit lit = Draw(200, 250, true);
        EXPECT_GT(lit.count, 20);
        EXPECT_LE(lit.farthest, c.reach);
        EXPECT_LT(std::abs(lit.cx), 10);
        EXPECT_LT(std::abs(lit.cy), 10);
    }
}

}  // namespace
