// What the enemies and their rings draw, through the headless recorder: each class
// from its own cells and colour set, mirrored by its direction; the rings' glow and
// three tinted rings before anything else of the field's objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "enemy_fixture.h"
#include "enemies/stage1_enemies.h"
#include "enemies/stage2_large.h"
#include "enemies/stage_script.h"
#include "framework/image_table.h"
#include "framework/scene_base.h"

namespace {

// Fixture whose image table is reset and reloaded before every test. ImageTable lookups then give
// the same image ids the enemies draw with.
class EnemyDrawTest : public EnemyFixture {
protected:
    // The base SetUp runs first; the image table is then reset and loaded on top of it.
    void SetUp() override {
        EnemyFixture::SetUp();
        ResetImageTable();
        LoadImages();
    }
    // Linear scan of a cell's images: true if img is any of them. A cell with no images gives
    // false.
    static bool InGroup(int32_t img, Cell cell) {
        for (int i = 0; i < CellCount(cell); ++i)
            if (ImageTable.At(cell, i) == img) return true;
        return false;
    }
};

// For each case, one enemy is created alone on the field, placed at 100,200 with age 30 and the
// case's vx, and drawn once. Every image draw must be either a body draw (alpha blend, from the
// body cell) or a glow draw (additive, from the glow cell). There must be exactly one body draw.
TEST_F(EnemyDrawTest, EachClassDrawsItsOwnCellsMirroredByItsDirection) {
    struct Case {
        const char* what;
        uint16_t id;
        // Passed as Create's last argument; 1 picks the second colour set in these cases.
        uint8_t flag;
        float vx;
        Cell body;          // the cells the body comes from (alpha blend)
        Cell glow;          // an additive pass drawn first, or the body cell again for none
        // Expected mirror flag on the body draw. In the table, leftward speed is mirrored,
        // rightward is not, and speed 0 varies by class.
        bool mirrored;
    };
    const Case cases[] = {
        {"elf moving right", 1001, 0, 2, Cell::ElfBody, Cell::ElfGlow, false},
        {"elf standing, second colours", 1001, 1, 0, Cell::ElfBody, Cell::ElfGlow, true},
        {"crow moving left", 1002, 0, -2, Cell::CrowBody, Cell::CrowGlow, true},
        {"fluff ball", 1003, 0, 1, Cell::KedamaSmallAMoving, Cell::KedamaSmallAMoving, false},
        {"fluff ball, second colour, left", 1003, 1, -1, Cell::KedamaSmallBMoving, Cell::KedamaSmallBMoving, true},
        {"large fluff ball", 1004, 0, 0, Cell::KedamaLargeA, Cell::KedamaLargeA, false},
        {"large fluff ball, second colour", 1004, 1, 1, Cell::KedamaLargeB, Cell::KedamaLargeB, false},
        {"ghost, left", 1005, 1, -1, Cell::Ghost, Cell::Ghost, true},
        {"spirit, second colour", 1006, 1, 0, Cell::SpiritB, Cell::SpiritGlow, false},
        {"dragonfly", 1007, 0, 0, Cell::DragonflyBody, Cell::DragonflyGlow, false},
        {"tengu, second colours", 1008, 1, 0, Cell::TenguB, Cell::TenguGlow, false},
        {"dragonfly of the second stage", 2001, 0, 0, Cell::DragonflyBody, Cell::DragonflyGlow, false},
        {"fluff ball 2, second colour, left", 2002, 1, -1, Cell::KedamaSmallBMoving, Cell::KedamaSmallBMoving, true},
        {"crow 2, second colours, left", 2003, 1, -1, Cell::CrowBody, Cell::CrowGlow, true},
        {"fluff ball 3", 2004, 0, 1, Cell::KedamaSmallAMoving, Cell::KedamaSmallAMoving, false},
        {"ghost 2, second colour", 2005, 1, 1, Cell::Ghost, Cell::Ghost, false},
        {"spirit 2", 2006, 0, 0, Cell::SpiritA, Cell::SpiritGlow, false},
        {"elf 2 moving right", 2007, 0, 2, Cell::ElfBody, Cell::ElfGlow, false},
        {"tengu 2", 2010, 0, 0, Cell::TenguA, Cell::TenguGlow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is cleared so only this case's enemy exists.
        stage->enemyList.Clear();
        // Created at 100,100, then moved to 100,200 below, so the draw reflects the fields set
        // here.
        Enemy* e = Create(c.id, 100, 100, 0, c.flag);
        ASSERT_NE(e, nullptr);
        e->x = 100;
        e->y = 200;
        e->vx = c.vx;
        e->age = 30;
        // Only calls made by the DrawInLayer below are inspected.
        hk->ClearCalls();
        e->DrawInLayer(e->layer);
        int bodies = 0;
        int glows = 0;
        for (const DrawCall& d : hk->calls) {
            // Any op not starting with "DrawImage" is skipped; prefixed variants still count.
            if (d.op.find("DrawImage") != 0) continue;
            if (d.blend == kBlendAlpha && InGroup(d.img, c.body)) {
                ++bodies;
                // Glow order is checked only for classes with a distinct glow cell. Where the glow
                // and body cells are the same, no additive draw is required.
                if (c.glow != c.body) {
                    EXPECT_GE(glows, 1) << "a glow comes before the body";
                }
                EXPECT_EQ(d.mirrored, c.mirrored ? 1 : 0);
                EXPECT_EQ(d.x, 110);   // field position + 10
                EXPECT_EQ(d.y, 210);
                // The second colour set is the second half of a shared group.
                if (c.body == Cell::ElfBody || c.body == Cell::Ghost) {
                    // For ElfBody and Ghost, images at index 3 and up are the second colour set.
                    // This compare works because those images have higher ids than the first
                    // three.
                    EXPECT_EQ(d.img >= ImageTable.At(c.body, 3), c.flag != 0);
                }
            } else if (d.blend == kBlendAdd && InGroup(d.img, c.glow)) {
                ++glows;
            } else {
                ADD_FAILURE() << "a draw of another cell: " << d.op << " " << d.img;
            }
        }
        // One body draw exactly. Glow draws may be any number, subject only to the order check
        // above.
        EXPECT_EQ(bodies, 1);
    }
}

// Fluff-ball targets pick their cell from the colour flag and the speed. In the table, a fast
// vertical speed (2.5, 3 or -3) gives the small moving cell. With no vertical speed, colour 0
// draws the large cell even while sliding left, and colour 1 draws the small still cell. Every
// case draws frame 2 of that cell, once, at 80,180.
TEST_F(EnemyDrawTest, TheFluffTargetsPickTheirCellsByColourAndSpeed) {
    struct Case {
        const char* what;
        uint16_t id;
        uint8_t flag;
        float vx, vy;
        Cell cell;
        bool mirrored;
    };
    const Case cases[] = {
        {"still", 9001, 0, 0, 0, Cell::KedamaLargeA, false},
        {"falling fast", 9002, 0, 0, 2.5f, Cell::KedamaSmallAMoving, false},
        {"sliding left", 9002, 0, -1, 0, Cell::KedamaLargeA, true},
        {"second colour, still", 9005, 1, 0, 0, Cell::KedamaSmallBStill, false},
        {"second colour, falling fast, left", 9005, 1, -1, -3, Cell::KedamaSmallBMoving, true},
        {"laser thrower coming down", 2012, 0, 0, 3, Cell::KedamaSmallAMoving, false},
        {"spinning laser thrower, second colour, holding", 2015, 1, 0, 0, Cell::KedamaSmallBStill, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage->enemyList.Clear();
        Enemy* e = Create(c.id, 100, 100, 0, c.flag);
        ASSERT_NE(e, nullptr);
        e->x = 100.7f;
        e->y = 200.2f;
        e->vx = c.vx;
        e->vy = c.vy;
        e->age = 16;   // frame (16 - 1) / 7 = 2
        hk->ClearCalls();
        e->DrawInLayer(e->layer);
        int drawn = 0;
        for (const DrawCall& d : hk->calls) {
            if (d.op.find("DrawImage") != 0) continue;
            ++drawn;
            // The index 2 comes from the age set above.
            EXPECT_EQ(d.img, ImageTable.At(c.cell, 2));
            // Here mirroring shows in the op name rather than the mirror flag.
            EXPECT_EQ(d.op, c.mirrored ? "DrawImageMirrored" : "DrawImage");
            // From 100.7,200.2 the draw lands on whole 80,180, so the fractions never reach the
            // draw.
            EXPECT_EQ(d.x, 80);
            EXPECT_EQ(d.y, 180);
        }
        EXPECT_EQ(drawn, 1);
    }
}

// The cart draws exactly two images: first the wheel, rotated by arms.spin[0]; then the body
// upright at 160, which is its x of 150 plus 10.
TEST_F(EnemyDrawTest, TheCartTurnsItsWheelUnderAStillBody) {
    Enemy* cart = Create(2011, 150, 200);
    ASSERT_NE(cart, nullptr);
    // Unchecked cast; Create(2011) must build a Kasya1.
    auto* kasya = static_cast<Kasya1*>(cart);
    kasya->arms.spin[0] = 1.25f;
    hk->ClearCalls();
    cart->DrawInLayer(cart->layer);
    std::vector<DrawCall> draws;
    for (const DrawCall& d : hk->calls)
        if (d.op.find("DrawImage") == 0) draws.push_back(d);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].img, ImageTable.At(Cell::KasyaWheel));
    EXPECT_FLOAT_EQ(draws[0].angle, 1.25f);
    EXPECT_EQ(draws[1].img, ImageTable.At(Cell::KasyaBody));
    EXPECT_EQ(draws[1].angle, 0);
    EXPECT_EQ(draws[1].x, 160);
}

TEST_F(EnemyDrawTest, RingsDrawTheirGlowThenThreeTintedRingsBeforeTheEnemies) {
    // Render targets for the screen and the 440 by 560 field are created before stage->Draw.
    ScreenImage = hk->CreateRenderTargetImage(800, 600, 0);
    stage->fieldScreen = hk->CreateRenderTargetImage(440, 560, 0);
    // released is held at 0 only around each Draw and restored to 1 right after.
    stage->released = 0;
    stage->frameCount = 500;
    Enemy* tengu = Create(1008, 100, 100);
    ASSERT_NE(tengu, nullptr);
    tengu->x = 150;
    tengu->y = 120;
    // Radius 64 drives the ring scales: 0.95 x 64 / 200 = 0.304 for the glow, and the ring scales
    // below are 0.85, 0.91 and 0.97 times 0.32.
    Handle<Barrier> ring = MakeBarrier(*tengu, BarrierColour::Purple, 64);
    ASSERT_TRUE(ring.IsAlive());
    Barrier& b = *ring.Get();
    b.Follow(64, 150, 120);
    // Life 60 at frame 10 puts the three rings 20 frames apart, at phases 10, 30 and 50.
    b.life = 60;
    b.frame = 10;
    hk->ClearCalls();
    stage->Draw();
    stage->released = 1;
    std::vector<DrawCall> rings;
    int firstEnemy = -1;
    for (size_t i = 0; i < hk->calls.size(); ++i) {
        const DrawCall& d = hk->calls[i];
        // Ring draws are gathered by image alone, whatever their blend, so the glow is rings[0].
        if (d.img == ImageTable.At(Cell::BarrierRing)) rings.push_back(d);
        // At the first tengu body draw, all four ring draws must already be in and the tint must
        // be back to white.
        if (firstEnemy < 0 && InGroup(d.img, Cell::TenguA)) {
            firstEnemy = static_cast<int>(i);
            EXPECT_EQ(d.tint, 0xFFFFFFu);   // the rings reset the tint
            EXPECT_EQ(rings.size(), 4u);    // every ring draw came first
        }
    }
    ASSERT_EQ(rings.size(), 4u);
    ASSERT_GE(firstEnemy, 0);
    // The glow: subtractive, alpha (1 + 0.2 sin 0.6) x 128, 0.95 x 64 / 200.
    EXPECT_EQ(rings[0].blend, kBlendSub);
    // 128 x (1 + 0.2 x sin 0.6) is about 128 x 1.113 = 142.45, recorded as 142.
    EXPECT_EQ(rings[0].strength, 142);
    EXPECT_NEAR(rings[0].scale, 0.304, 1e-6);
    // Rings at phases 10, 30, 50 of their 60-frame cycle: full, full, fading.
    struct Ring {
        int alpha;
        uint32_t tint;
        double scale;
    };
    // The scale grows by 0.0192 per 20 frames. The third ring, fading, has half its alpha: 84
    // against 170. Its tint matches the first ring's, while the middle ring is brighter at
    // 0xBF00BF.
    const Ring expected[3] = {{170, 0x7F007F, 0.272}, {170, 0xBF00BF, 0.2912}, {84, 0x7F007F, 0.3104}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const DrawCall& d = rings[static_cast<size_t>(k + 1)];
        EXPECT_EQ(d.blend, kBlendAdd);
        EXPECT_EQ(d.strength, expected[k].alpha);
        EXPECT_EQ(d.tint, expected[k].tint);
        EXPECT_NEAR(d.scale, expected[k].scale, 1e-6);
        // Each ring is drawn at the tengu's 150,120 plus 10 on each axis.
        EXPECT_EQ(d.x, 160);
        EXPECT_EQ(d.y, 130);
    }

    // A hidden ring draws nothing, yet stays.
    b.hidden = 1;
    stage->released = 0;
    hk->ClearCalls();
    stage->Draw();
    stage->released = 1;
    EXPECT_EQ(std::count_if(hk->calls.begin(), hk->calls.end(),
                            [](const DrawCall& d) { return d.img == ImageTable.At(Cell::BarrierRing); }),
              0);
    EXPECT_TRUE(ring.IsAlive());
}

}  // namespace
