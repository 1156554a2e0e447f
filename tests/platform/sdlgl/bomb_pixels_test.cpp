// Bombs on real GL with the game's own pictures: each character's bomb and death
// bomb and the release over a field full of bullets, and the release's leaves.
// The bombs clear the bullets the way their kinds say and light the field where
// they act. With VELMORA_BOMB_SNAPSHOTS set to a folder, the field of each case is
// written there as a PNG at a few ages, for looking at.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "stage/bullets/draw_batch.h"
#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "gl_fixture.h"
#include "play/stage_scene.h"
#include "stage/bullets/bullet_draw.h"

namespace {

namespace fs = std::filesystem;

class BombPixelsTest : public gltest::GlKitTest {
protected:
    drawbatch::Order order;   // the draw passes' sort storage
    void SetUp() override {
        GlKitTest::SetUp();
        if (!fs::exists(fs::path(VELMORA_GAME_DIR) / "img.qzp")) GTEST_SKIP() << "content not built";
        LoadGamePictures();
        g_config = Config();
        g_gameState = GameState();
        SeedRandom(99);
        field = Target(440, 560, false);
    }
    void TearDown() override {
        stage.reset();
        if (field > 0) k().DeleteImage(field, 0);
        ResetImageTable();
    }

    // A fresh stage with the character's ship near the bottom and a lattice of slow
    // bullets of both polarities over the field.
    void NewStage(uint16_t character) {
        stage.reset();
        g_gameState.character = character;
        stage = std::make_unique<Scene_Stage>();
        ASSERT_TRUE(stage->CreateTaskLists());
        stage->myShipList.Clear();
        MyShip* s = stage->myShipList.Spawn(210.0f, 450.0f);
        stage->ship = Handle<MyShip>::Of(s);
        for (int j = 0; j < 18; ++j)
            for (int i = 0; i < 14; ++i) {
                EShotParam p;
                p.x = 15.0f + 30 * i;
                p.y = 15.0f + 28 * j;
                p.graphic = (i + j) % 2 ? PairA(BulletFamily::kSmall) : PairA(BulletFamily::kMedium);
                EShot* b = stage->eshotList.Spawn<EShot>(p, 1, nullptr);
                b->polarityA = (i + j) % 2;
                b->polarityB = !b->polarityA;
            }
    }

    // The play step's passes that bombs take part in.
    void Frames(int n) {
        for (int f = 0; f < n; ++f) {
            stage->UpdateLeaves();
            UpdateTaskList(stage->myShotList);
            UpdateTaskList(stage->eshotList);
            UpdateTaskList(stage->particleList);
            stage->UpdateBombs();
            stage->CollideBombsBullets();
        }
    }

    int Count(int32_t state) const {
        int n = 0;
        stage->eshotList.ForEach([&](const EShot& b) { n += b.state == state; });
        return n;
    }

    // The bombs' own light: the bombs and the particles alone, counted where bright.
    int BombLight() {
        k().SelectRenderTarget(field);
        k().ClearRenderTarget();
        stage->myBombList.ForEach([](const MyBomb& bomb) { bomb.Draw(); });
        for (int l = 0; l <= 10; ++l) DrawParticleLayer(*stage, l, order);
        int bright = 0;
        for (uint32_t c : Pixels(field)) bright += gltest::Ch(c, 0) + gltest::Ch(c, 1) + gltest::Ch(c, 2) > 90;
        return bright;
    }

    // Draws the field as the stage does (leaves, ship, bombs, bullets, particles) and
    // writes the picture when snapshots are asked for.
    void Snapshot(const std::string& name) {
        const char* dir = std::getenv("VELMORA_BOMB_SNAPSHOTS");
        if (!dir) return;
        k().SelectRenderTarget(field);
        k().ClearRenderTarget();
        stage->leafList.ForEach([](const OmbrelParticle& leaf) { leaf.Draw(); });
        k().ResetBlendAndTint();
        for (int l = 0; l <= 4; ++l) DrawParticleLayer(*stage, l, order);
        stage->myShotList.ForEach([](const MyShot& shot) { shot.Draw(); });
        if (const MyShip* s = stage->Ship()) s->Draw();
        DrawParticleLayer(*stage, 5, order);
        stage->myBombList.ForEach([](const MyBomb& bomb) { bomb.Draw(); });
        for (int l = 6; l <= 10; ++l) DrawParticleLayer(*stage, l, order);
        DrawBulletLayers(*stage, 0, 10, order);
        std::vector<uint32_t> px = Pixels(field);
        for (uint32_t& c : px) c |= 0xFF000000u;   // the field is opaque
        const std::vector<uint8_t> png = gltest::EncodePng(440, 560, px);
        std::ofstream(fs::path(dir) / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    std::unique_ptr<Scene_Stage> stage;
    int field = 0;
};

TEST_F(BombPixelsTest, EachCharactersBombsClearTheFieldAndLightIt) {
    struct Case {
        const char* name;
        uint16_t character;
        bool deathBomb;
        int frames;        // frames run before the look
        int minCleared;    // bullets no longer Normal by then
    };
    const Case cases[] = {
        {"bravika_bomb", 0, false, 60, 60},   {"peldrin_bomb", 1, false, 60, 30},
        {"quorra_bomb", 2, false, 90, 20},    {"fenwyl_deathbomb", 0, true, 164, 40},
        {"dallimer_deathbomb", 1, true, 20, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewStage(c.character);
        Snapshot(std::string(c.name) + "_0");
        const int before = BombLight();
        stage->Ship()->StartBomb(c.deathBomb);
        const int total = stage->eshotList.Count();
        int shown = 0;
        for (int step : {c.frames / 2, c.frames - c.frames / 2}) {
            Frames(step);
            Snapshot(std::string(c.name) + "_" + std::to_string(++shown));
        }
        EXPECT_GT(BombLight(), before + 2000);
        EXPECT_GE(total - Count(AttackState::Normal), c.minCleared);
    }
}

TEST_F(BombPixelsTest, TheReleaseRingCancelsTheOtherColourAroundTheShip) {
    NewStage(0);
    g_gameState.gauge = 50000;
    stage->StartRelease();
    const int total = stage->eshotList.Count();
    Frames(3);
    Snapshot("release_1");
    EXPECT_GT(BombLight(), 2000);
    // Only bullets of the other colour within 120 px: a handful, not the field.
    const int cancelled = Count(AttackState::Cancelled);
    EXPECT_GT(cancelled, 5);
    EXPECT_LT(cancelled, total / 4);
    Frames(40);
    Snapshot("release_2");
}

TEST_F(BombPixelsTest, TheLeavesOfEveryPatternShowOverTheField) {
    NewStage(0);
    stage->eshotList.Clear();
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        stage->leafList.Clear();
        SpawnLeaves(stage->leafList, variant);
        for (int f = 0; f < 60; ++f) stage->UpdateLeaves();   // faded in, spread out
        Snapshot("leaves_" + std::to_string(variant));
        k().SelectRenderTarget(field);
        k().ClearRenderTarget();
        stage->leafList.ForEach([](const OmbrelParticle& leaf) { leaf.Draw(); });
        k().ResetBlendAndTint();
        int lit = 0;
        for (uint32_t c : Pixels(field)) lit += gltest::Ch(c, 0) + gltest::Ch(c, 1) + gltest::Ch(c, 2) > 20;
        EXPECT_GT(lit, 3000);
    }
}

}  // namespace
