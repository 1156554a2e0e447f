// The 3D background: the camera script interpreter, laying pieces and placing
// scenery (with its random draws), the draw list, the dome, loading the two
// packs, and what the background draws.
#include "stage/background/back_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/content_packs.h"
#include "framework/data_pack.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "harness.h"
#include "play/stage_scene.h"

namespace {

CameraCommand Cmd(int32_t command, float value, bool to, int32_t frames) {
    CameraCommand c;
    c.command = command;
    c.value = value;
    c.toTarget = to ? 1 : 0;
    c.frames = frames;
    return c;
}
CameraCommand Stop() { return Cmd(61, 0, true, 0); }

ObjMapRecord Obj(uint16_t section, int32_t model, float x, float z, float scale = 1, float spread = 0) {
    ObjMapRecord r;
    r.section = section;
    r.model = model;
    r.x = x;
    r.z = z;
    r.scale = scale;
    r.spread = spread;
    return r;
}

float Degrees(double d) { return static_cast<float>(d * 3.14159 / 180); }

class BackgroundTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        g_gameState = GameState();
        InitModelTables();
        ASSERT_TRUE(LoadFieldModels());
        ASSERT_TRUE(LoadObjectModels());
        ResetImageTable();
        stage = std::make_unique<Scene_Stage>();
        b = &stage->background;
        b->Init(stage.get());
    }
    void TearDown() override {
        stage.reset();
        for (DataPack* p : {&CameraPack, &ObjMapPack})
            if (p->count > 0) p->Release(true);
        KitTest::TearDown();
    }

    template <class T>
    static void Fill(BackManager::RecordArray<T>& array, const std::vector<T>& records) {
        array.Free();
        array.items.reset(new T[records.size() + 1]);
        for (size_t i = 0; i < records.size(); ++i) array.items[i] = records[i];
        array.count = static_cast<int32_t>(records.size());
        array.cursor = records.empty() ? -1 : 0;
    }
    // A script run as the stage load runs it, without ground.
    void Script(const std::vector<CameraCommand>& commands) {
        Fill(b->camera, commands);
        b->repeatRows = 0;
        b->RunCameraCommands();
    }
    // Ground of section 1 with an empty draw list and the given scenery, ready
    // to lay pieces by hand.
    void Ground(const std::vector<ObjMapRecord>& map) {
        ASSERT_TRUE(b->rowPool.Create(BackManager::kRowPoolCapacity));
        Fill(b->objMap, map);
        b->rowLength = 1800;
        b->rowModel = FieldModel[0].handle;
        ASSERT_TRUE(b->CreateDrawList());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            b->Update();
            b->ScrollObjects();
            b->UpdateDrawList();
        }
    }
    std::vector<const BackDrawEntry*> Objects() const {
        std::vector<const BackDrawEntry*> out;
        for (int32_t i = 0; i < b->drawList.capacity; ++i)
            if (b->drawList.order[i]->inUse) out.push_back(b->drawList.order[i]);
        return out;
    }
    // The packs of one stage (entry 0), written and loaded as the game loads them.
    void Packs(const std::vector<uint8_t>& camera, const std::vector<uint8_t>& objmap) {
        std::vector<uint8_t> file;
        ASSERT_TRUE(BuildDataPack({{"stage1", camera}}, kCameraPackKey, file));
        dir->Write("dat\\camera.dat", file);
        ASSERT_TRUE(BuildDataPack({{"stage1", objmap}}, kObjMapPackKey, file));
        dir->Write("dat\\objmap.dat", file);
        ASSERT_TRUE(CameraPack.Load("dat\\camera.dat"));
        ASSERT_TRUE(ObjMapPack.Load("dat\\objmap.dat"));
    }

    std::unique_ptr<Scene_Stage> stage;
    BackManager* b = nullptr;
};

// ---- the camera script ----------------------------------------------------------------

TEST_F(BackgroundTest, TheInitialBlockTakesEffectAtOnceUpToTheFirstStop) {
    Script({Cmd(1, 180, true, 0), Cmd(21, -22, true, 0), Cmd(10, 6, true, 0), Cmd(42, 50, true, 0),
            Cmd(43, 3000, true, 0), Cmd(30, 40, true, 0), Cmd(35, 0, true, 0), Cmd(60, 0, true, 0), Stop(),
            Cmd(0, 99, true, 0)});
    EXPECT_EQ(b->cameraY, 180);
    EXPECT_FLOAT_EQ(b->pitch, -0.38397211f);
    EXPECT_EQ(b->scrollSpeed, 6);
    EXPECT_EQ(b->nearClip, 50);
    EXPECT_EQ(b->farClip, 3000);
    EXPECT_EQ(b->fogRed, 40);
    EXPECT_EQ(b->overlayAlpha, 0);
    EXPECT_EQ(b->blockFrames, 0);   // the hold does nothing here
    EXPECT_EQ(b->camera.cursor, 9);
    EXPECT_EQ(b->cameraX, 0);
}

TEST_F(BackgroundTest, CameraBlocksStepTheirFieldsOverTheirFrames) {
    struct Case {
        const char* what;
        std::vector<CameraCommand> script;
        int frames;
        float x, y, yaw, farClip;
        int32_t blockFrames;
    };
    const Case cases[] = {
        // The reading frame changes nothing; the block's n frames do.
        {"to target, read", {Stop(), Cmd(0, 120, true, 10)}, 1, 0, 0, 0, 4000, 10},
        {"to target, reached", {Stop(), Cmd(0, 120, true, 10)}, 11, 120, 0, 0, 4000, 0},
        {"to target, then the end", {Stop(), Cmd(0, 120, true, 10)}, 40, 120, 0, 0, 4000, 0},
        {"by adds the total", {Cmd(0, 10, true, 0), Stop(), Cmd(0, 30, false, 3)}, 4, 40, 0, 0, 4000, 0},
        {"joined commands share the block", {Stop(), Cmd(0, 30, false, 3), Cmd(1, 60, true, 0)}, 4, 30, 60, 0, 4000, 0},
        {"a frames-0 opener is skipped", {Stop(), Cmd(1, 50, true, 0), Cmd(0, 100, true, 4)}, 5, 100, 0, 0, 4000, 0},
        {"clips do nothing in a block", {Stop(), Cmd(43, 100, true, 5)}, 6, 0, 0, 0, 4000, 0},
        {"angles are degrees", {Stop(), Cmd(20, 8, true, 600)}, 601, 0, 0, Degrees(8), 4000, 0},
        {"a wait", {Stop(), Cmd(99, 0, true, 5), Cmd(0, 10, true, 2)}, 7, 0, 0, 0, 4000, 2},
        {"a stop inside a block", {Stop(), Cmd(0, 50, true, 4), Stop(), Cmd(0, 100, true, 2)}, 30, 0, 0, 0, 4000, -999},
        {"a stop opening a block", {Stop(), Cmd(61, 0, true, 1), Cmd(0, 100, true, 2)}, 30, 0, 0, 0, 4000, -999},
        {"a hold opening a block", {Stop(), Cmd(60, 0, true, 1), Cmd(0, 100, true, 2)}, 30, 0, 0, 0, 4000, -998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b->Init(stage.get());
        stage->cameraHold = 0;
        Script(c.script);
        Frames(c.frames);
        EXPECT_NEAR(b->cameraX, c.x, 1e-3);
        EXPECT_NEAR(b->cameraY, c.y, 1e-3);
        EXPECT_NEAR(b->yaw, c.yaw, 1e-5);
        EXPECT_EQ(b->farClip, c.farClip);
        EXPECT_EQ(b->blockFrames, c.blockFrames);
    }
}

TEST_F(BackgroundTest, AHoldDropsItsBlockAndTheReleaseReadsTheNextBlockAtOnce) {
    Script({Stop(), Cmd(0, 100, true, 5), Cmd(60, 0, true, 0), Cmd(1, 40, true, 2)});
    Frames(1);
    EXPECT_EQ(b->blockFrames, BackManager::kHolding);
    EXPECT_EQ(stage->cameraHold, 1);
    Frames(20);
    EXPECT_EQ(b->cameraX, 0);   // the held block's step is never applied
    stage->cameraHold = 0;      // the timeline's camera release
    Frames(1);
    EXPECT_EQ(b->blockFrames, 2);
    Frames(2);
    EXPECT_EQ(b->cameraY, 40);
    EXPECT_EQ(b->cameraX, 0);
}

TEST_F(BackgroundTest, ASectionChangeLaysTheNewGroundAndRunsItsInitialBlock) {
    Fill(b->camera, {Cmd(43, 3000, true, 0), Stop(), Cmd(99, 0, true, 3), Cmd(50, 0, true, 3), Cmd(1, 140, true, 0),
                     Cmd(43, 2000, true, 0), Stop(), Cmd(0, 10, true, 5)});
    Fill(b->objMap, {Obj(1, 6, 0, 100), Obj(3, 1, -500, 100, 1, 3), Obj(3, 1, 500, 900, 1, 3)});
    ASSERT_TRUE(b->rowPool.Create(BackManager::kRowPoolCapacity));
    ASSERT_TRUE(b->LoadStage(1, false));
    EXPECT_EQ(b->section, 1);
    EXPECT_EQ(b->farClip, 3000);
    EXPECT_EQ(b->dome->radius, 2800);   // far clip - 200, after the initial block
    // The dome's angles as they are stated, to seven decimals: lowest, highest,
    // half-width, centre.
    auto angles = [&] {
        std::string s;
        char text[24];
        for (float a : {b->dome->lowest, b->dome->highest, b->dome->halfWidth, b->dome->centre}) {
            std::snprintf(text, sizeof text, "%.7f ", a);
            s += text;
        }
        return s;
    };
    EXPECT_EQ(angles(), "-0.3490656 0.3490656 0.6981311 0.0000000 ");
    Frames(4);
    EXPECT_EQ(b->section, 1);
    SeedRandom(7);
    Frames(1);
    EXPECT_EQ(b->section, 3);
    EXPECT_EQ(b->rowModel, FieldModel[2].handle);
    EXPECT_EQ(b->rowLength, 4600);
    EXPECT_EQ(b->cameraY, 140);
    EXPECT_EQ(b->farClip, 6000);   // the forest's dome forces it after the initial block
    EXPECT_EQ(b->dome->radius, 4000);
    EXPECT_EQ(angles(), "-0.3490656 1.3264492 0.8377573 0.0872664 ");
    EXPECT_EQ(b->blockFrames, 5);  // and the next block is read in the same frame
    // Pieces from -500 up to beyond far clip + 50 + length: -500, 4100, 8700, each
    // with the forest's two trees (one draw each); the first piece's first tree
    // is already behind the camera.
    std::vector<float> zs;
    b->rowPool.ForEach([&](const BackBase& p) { zs.push_back(p.z); });
    EXPECT_EQ(zs, (std::vector<float>{-500, 4100, 8700}));
    EXPECT_EQ(Objects().size(), 5u);
    EXPECT_EQ(RandomWordsDrawn(), 6u);
}

// ---- pieces and scenery ------------------------------------------------------------------

TEST_F(BackgroundTest, EachPlacementPatternDrawsItsNumbersAndMovesOnlyItsPart) {
    struct Case {
        int32_t pattern;
        uint64_t draws;
    };
    const Case cases[] = {{1, 1}, {2, 1}, {3, 1}, {5, 2}, {6, 3}, {10, 1}, {11, 1}, {0, 0}, {4, 0}, {12, 0}};
    const ObjectModelRecord saved = ObjectModel[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern);
        b->Init(stage.get());
        Ground({Obj(1, 1, 100, 300, 2, 40)});
        ObjectModel[1].pattern = c.pattern;
        SeedRandom(99);
        int32_t r[3];
        for (int32_t& v : r) v = GetRandomUpTo(100);
        SeedRandom(99);
        b->PlaceRow();
        EXPECT_EQ(RandomWordsDrawn(), c.draws);
        ASSERT_EQ(Objects().size(), 1u);
        const BackDrawEntry& e = *Objects()[0];
        const float dx = e.x - 100, dy = e.y, dz = e.z - 2100;   // z: record + cursor 0 + length 1800
        const float jitter = 40.0f * static_cast<float>(r[0] - 50) / 50;
        auto only = [&](float wantX, float wantY, float wantZ, float wantYaw, float wantScale) {
            EXPECT_FLOAT_EQ(e.x, 100 + wantX);
            EXPECT_FLOAT_EQ(e.y, wantY);
            EXPECT_FLOAT_EQ(e.z, 2100 + wantZ);
            EXPECT_FLOAT_EQ(e.yaw, wantYaw);
            EXPECT_FLOAT_EQ(e.scale, wantScale);
        };
        switch (c.pattern) {
        case 1: only(jitter, 0, 0, 0, 2); break;
        case 2: only(0, jitter, 0, 0, 2); break;
        case 3: only(0, 0, jitter, 0, 2); break;
        case 10: only(0, 0, 0, jitter, 2); break;
        case 11: only(0, 0, 0, 0, 2 + jitter); break;
        case 5: {   // the first draw is the distance, the second the direction
            EXPECT_NEAR(std::hypot(dx, dz), r[0] / 100.0 * 40, 1e-3);
            const double a = (r[1] - 50) / 50.0 * 3.14159;
            EXPECT_NEAR(dx, std::sin(a) * r[0] / 100.0 * 40, 1e-3);
            EXPECT_EQ(dy, 0);
            break;
        }
        case 6: {   // distance, direction, then tilt from the upright
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), r[0] / 100.0 * 40, 1e-3);
            const double tilt = (r[2] - 50) / 50.0 * 1.570795;
            EXPECT_NEAR(dy, std::cos(tilt) * r[0] / 100.0 * 40, 1e-3);
            break;
        }
        default: only(0, 0, 0, 0, 2); break;
        }
    }
    ObjectModel[1] = saved;
}

TEST_F(BackgroundTest, RecordsOfOtherSectionsAreSkippedAndExtrasComeOnceAfterTheTrigger) {
    Ground({Obj(2, 1, -10, 0), Obj(1, 1, 10, 0), Obj(3, 3, -20, 0), Obj(1, 9, 0, 0), Obj(1, 0, 0, 0),
            Obj(1, 6, 20, 0), Obj(101, 6, 30, 0), Obj(102, 6, 40, 0)});
    auto xs = [&] {
        std::vector<float> out;
        for (const BackDrawEntry* e : Objects()) out.push_back(e->x);
        std::sort(out.begin(), out.end());
        return out;
    };
    b->PlaceRow();
    EXPECT_EQ(xs(), (std::vector<float>{10, 20}));   // no copies, nothing of other sections or no model
    b->TriggerExtraObjects();
    b->PlaceRow();
    EXPECT_EQ(xs(), (std::vector<float>{10, 10, 20, 20, 30}));
    EXPECT_EQ(b->extraObjects, 0);
    b->PlaceRow();
    EXPECT_EQ(Objects().size(), 7u);
    // A row the full pool refuses keeps the trigger for the next piece, but its
    // cursor still moves on.
    while (b->rowPool.HasFreeSlot()) b->PlaceRow();
    EXPECT_EQ(b->rowPool.Count(), 19);
    b->TriggerExtraObjects();
    const float cursor = b->rowCursor;
    const size_t objects = Objects().size();
    b->PlaceRow();
    EXPECT_EQ(b->rowCursor, cursor + 1800);
    EXPECT_EQ(Objects().size(), objects);
    EXPECT_EQ(b->extraObjects, 1);
}

TEST_F(BackgroundTest, PiecesAndSceneryScrollAwayBehindTheCamera) {
    Ground({});
    b->scrollSpeed = 10;
    b->rowPool.Spawn(0, -2290.0f, 1800.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);   // far end at -500 after a frame
    b->rowPool.Spawn(0, -2291.0f, 1800.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);   // below it
    BackDrawEntry e;
    e.kind = 1;
    e.inUse = 1;
    e.z = -40;   // at -50 after a frame: stays
    ASSERT_TRUE(b->AddToDrawList(e));
    e.z = -41;
    ASSERT_TRUE(b->AddToDrawList(e));
    b->ScrollObjects();
    b->UpdateDrawList();
    EXPECT_EQ(b->rowPool.Count(), 1);
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_EQ(Objects()[0]->z, -50);
}

// With a fixed seed, the background draws a known number of random words: a piece
// every 1800 units of scroll at 10 a frame, four words a piece (two trees, a distant tree
// that draws twice, a stall that draws none).
TEST_F(BackgroundTest, RandomWordsOverAStretchOfPlayFollowThePiecesLaid) {
    std::vector<content::CameraRec> cam(2);
    cam[0].command = 10;
    cam[0].value = 10;
    cam[1].command = 61;
    std::vector<content::ObjMapRec> map(4);
    const int32_t models[4] = {1, 1, 2, 6};
    for (int i = 0; i < 4; ++i) {
        map[i].section = 1;
        map[i].model = models[i];
        map[i].z = 100.0f * i;
        map[i].spread = 50;
    }
    Packs(content::CameraEntryBytes(cam), content::ObjMapEntryBytes(map));
    struct Case {
        int frames;
        uint64_t words;
    };
    // The load leaves the cursor 10 units short of a piece: pieces come in play
    // frames 1, 86, then every 180 frames: 266, 446, ...
    const Case cases[] = {{1, 4}, {85, 4}, {86, 8}, {265, 8}, {266, 12}, {446, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames");
        b->Init(stage.get());
        ASSERT_TRUE(b->LoadStage(1));
        SeedRandom(4321);   // the stage seeds after loading the background
        Frames(c.frames);
        EXPECT_EQ(RandomWordsDrawn(), c.words);
    }
}

// ---- the draw list -------------------------------------------------------------------------

TEST_F(BackgroundTest, TheDrawListKeepsTheNearestFirstAndEqualDepthsInTheirOrder) {
    Ground({});
    auto add = [&](float x, float z) {
        BackDrawEntry e;
        e.kind = 1;
        e.model = 1;
        e.inUse = 1;
        e.x = x;
        e.z = z;
        return b->AddToDrawList(e);
    };
    // Depths 500, 300, 300.6 (equal to 300: less than one unit apart), 400 (by x).
    ASSERT_TRUE(add(0, 500));
    ASSERT_TRUE(add(0, 300));
    ASSERT_TRUE(add(0, 300.6f));
    ASSERT_TRUE(add(400, 0));
    auto zs = [&] {
        std::vector<float> out;
        for (const BackDrawEntry* e : Objects()) out.push_back(e->z);
        return out;
    };
    EXPECT_EQ(zs(), (std::vector<float>{300, 300.6f, 0, 500}));
    b->scrollSpeed = 0;
    for (int i = 0; i < 3; ++i) b->UpdateDrawList();   // the sort keeps the tie as it was
    EXPECT_EQ(zs(), (std::vector<float>{300, 300.6f, 0, 500}));
    // Every entry stays in the order exactly once.
    std::vector<int> seen(BackDrawList::kCapacity, 0);
    for (int32_t i = 0; i < b->drawList.capacity; ++i) ++seen[b->drawList.order[i] - b->drawList.entries.get()];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), BackDrawList::kCapacity);
    // A full list drops further objects.
    for (int i = 4; i < BackDrawList::kCapacity; ++i) ASSERT_TRUE(add(0, static_cast<float>(i)));
    EXPECT_FALSE(add(0, 1000));
    EXPECT_EQ(Objects().size(), 400u);
}

// The sort leaves the order an insertion sort comparing entry by entry leaves,
// also where whole-unit ties chain (a ties b, b ties c, a and c apart), free
// entries lie among the scenery and a distance is not a number.
TEST_F(BackgroundTest, TheSortLeavesTheOrderOfComparingEntryByEntry) {
    Ground({});
    b->cameraX = 7;
    BackDrawEntry* entries = b->drawList.entries.get();
    BackDrawEntry** order = b->drawList.order.get();
    const int32_t n = b->drawList.capacity;
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
    for (int32_t i = 0; i < n; ++i) {
        BackDrawEntry& e = entries[i];
        e.inUse = next() < 700;
        e.manager = b;
        e.x = static_cast<float>(next() % 40);
        e.z = 500.0f + static_cast<float>(next()) / 250.0f;   // 500-504: ties chain
    }
    entries[3].inUse = 1;
    entries[3].z = std::numeric_limits<float>::quiet_NaN();
    for (int32_t i = n - 1; i > 0; --i) std::swap(order[i], order[next() % (i + 1)]);
    std::vector<BackDrawEntry*> expected(order, order + n);
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i; j > 0 && BackManager::CompareDepth(*expected[j - 1], *expected[j]) > 0; --j)
            std::swap(expected[j - 1], expected[j]);
    b->SortDrawList();
    EXPECT_EQ(std::vector<BackDrawEntry*>(order, order + n), expected);
}

TEST_F(BackgroundTest, DepthComparesWholeUnitsAndPutsFreeEntriesFirst) {
    BackDrawEntry near, far, free;
    near.inUse = far.inUse = 1;
    near.manager = far.manager = b;
    b->cameraX = 100;
    near.x = 100;
    near.z = 300;
    far.x = 400;   // 300 along x from the camera, 400 along z: 500
    far.z = 400;
    EXPECT_EQ(BackManager::CompareDepth(near, far), -200000);
    EXPECT_EQ(BackManager::CompareDepth(far, near), 200000);
    EXPECT_LT(BackManager::CompareDepth(free, near), 0);
    far.x = 100;
    far.z = 300.9f;
    EXPECT_EQ(BackManager::CompareDepth(near, far), 0);
}

// ---- the dome ------------------------------------------------------------------------------

TEST_F(BackgroundTest, TheDomeGridSpansItsLatitudesAndLongitudes) {
    DomeMesh dome;
    ASSERT_TRUE(dome.Build(4000, Degrees(-20), Degrees(76), Degrees(48), Degrees(5)));
    ASSERT_TRUE(dome.SetMaterial(7));
    EXPECT_EQ(dome.vertexCount, 441);
    EXPECT_EQ(dome.triangleCount, 800);
    auto at = [&](int row, int column) -> const Vertex3D& { return dome.vertices[column + 21 * row]; };
    auto expectAt = [&](int row, int column, double latDeg, double lonDeg) {
        const double kPi = 3.14159265358979, t = latDeg * kPi / 180, p = lonDeg * kPi / 180;
        const Vertex3D& v = at(row, column);
        EXPECT_NEAR(v.x, 4000 * std::cos(t) * std::sin(p), 0.05);
        EXPECT_NEAR(v.y, 4000 * std::sin(t), 0.05);
        EXPECT_NEAR(v.z, 4000 * std::cos(t) * std::cos(p), 0.05);
        EXPECT_NEAR(v.nx * v.x + v.ny * v.y + v.nz * v.z, -4000, 0.05);   // facing the centre
    };
    expectAt(0, 0, -20, -43);
    expectAt(20, 20, 76, 53);
    expectAt(10, 10, 28, 5);   // shifted toward +x
    // The picture: bottom row v = 1, top row v = 0, left column u = 0.
    EXPECT_EQ(at(0, 0).v, 1);
    EXPECT_EQ(at(20, 0).v, 0);
    EXPECT_EQ(at(0, 0).u, 0);
    EXPECT_EQ(at(0, 20).u, 1);
    const uint16_t first[6] = {0, 21, 1, 1, 21, 22};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dome.indices[i], first[i]);
    EXPECT_EQ(dome.indices[2399], 440);
    EXPECT_EQ(dome.texture, 7);
    DomeMesh bad;
    EXPECT_FALSE(bad.Build(-1, 0, 1, 1, 0));
    EXPECT_EQ(bad.built, 0);
}

// ---- loading --------------------------------------------------------------------------------

TEST_F(BackgroundTest, DamagedOrMissingEntriesFailTheLoadAndStayScrambled) {
    auto entry = [](int32_t size, int32_t count, size_t bodyBytes) {
        std::vector<uint8_t> e(8 + bodyBytes, 0);
        std::memcpy(&e[0], &size, 4);
        std::memcpy(&e[4], &count, 4);
        return e;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> camera, objmap;
        int32_t stage;
        bool ok;
    };
    const Case cases[] = {
        {"good", entry(16, 2, 32), entry(28, 1, 28), 1, true},
        {"empty maps load", entry(16, 0, 0), entry(28, 0, 0), 1, true},
        {"camera record size", entry(28, 1, 28), entry(28, 1, 28), 1, false},
        {"map record size", entry(16, 1, 16), entry(16, 1, 16), 1, false},
        {"negative count", entry(16, -1, 0), entry(28, 1, 28), 1, false},
        {"records past the end", entry(16, 3, 32), entry(28, 1, 28), 1, false},
        {"map records past the end", entry(16, 1, 16), entry(28, 2, 28), 1, false},
        {"short header", std::vector<uint8_t>(4, 0), entry(28, 1, 28), 1, false},
        {"no such entry", entry(16, 1, 16), entry(28, 1, 28), 2, false},
        {"stage 0", entry(16, 1, 16), entry(28, 1, 28), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Packs(c.camera, c.objmap);
        const std::vector<uint8_t> cam(CameraPack.entries[0].data, CameraPack.entries[0].data + CameraPack.entries[0].size);
        const std::vector<uint8_t> obj(ObjMapPack.entries[0].data, ObjMapPack.entries[0].data + ObjMapPack.entries[0].size);
        b->Init(stage.get());
        EXPECT_EQ(b->LoadCamera(c.stage) && b->LoadObjMap(c.stage), c.ok);
        EXPECT_EQ(std::vector<uint8_t>(CameraPack.entries[0].data, CameraPack.entries[0].data + CameraPack.entries[0].size), cam);
        EXPECT_EQ(std::vector<uint8_t>(ObjMapPack.entries[0].data, ObjMapPack.entries[0].data + ObjMapPack.entries[0].size), obj);
        if (c.ok) {
            EXPECT_EQ(b->camera.cursor, b->camera.count > 0 ? 0 : -1);
        }
        CameraPack.Release(true);
        ObjMapPack.Release(true);
    }
}

TEST_F(BackgroundTest, AStageWhoseSectionHasNoGroundFailsToLoad) {
    std::vector<content::CameraRec> cam(2);
    cam[0].command = 50;
    cam[0].frames = 4;   // sections 4 to 6 have no field model
    cam[1].command = 61;
    std::vector<content::ObjMapRec> map(1);
    Packs(content::CameraEntryBytes(cam), content::ObjMapEntryBytes(map));
    EXPECT_FALSE(b->LoadStage(1));
    cam[0].frames = 3;
    CameraPack.Release(true);
    ObjMapPack.Release(true);
    Packs(content::CameraEntryBytes(cam), content::ObjMapEntryBytes(map));
    b->Init(stage.get());
    EXPECT_TRUE(b->LoadStage(1));
    EXPECT_EQ(b->farClip, 6000);
}

// A damaged script with an absurd scroll speed or far clip lays no endless rows.
TEST_F(BackgroundTest, AbsurdDistancesStillEndEveryFrame) {
    std::vector<content::CameraRec> cam(3);
    cam[0].command = 10;
    cam[0].value = 1e30f;
    cam[1].command = 43;
    cam[1].value = 1e30f;
    cam[2].command = 61;
    std::vector<content::ObjMapRec> map(1);
    map[0].section = 1;
    map[0].model = 1;
    Packs(content::CameraEntryBytes(cam), content::ObjMapEntryBytes(map));
    ASSERT_TRUE(b->LoadStage(1));
    Frames(3);
    EXPECT_LE(b->rowPool.Count(), 19);
}

// Only the section's own distant view is kept: the next one comes back from
// its file a few seconds before the camera reaches it, and the one left
// behind goes then.
TEST_F(BackgroundTest, TheNextDistantViewComesBackShortlyBeforeItsSection) {
    const int32_t field = hk->LoadImageFile("img\\distant_field.jpg", 0);
    const int32_t forest = hk->LoadImageFile("img\\distant_forest.jpg", 0);
    ImageTable.pic[static_cast<int>(Pic::DistantField)] = field;
    ImageTable.pic[static_cast<int>(Pic::DistantForest)] = forest;
    Fill(b->camera, {Cmd(43, 3000, true, 0), Stop(), Cmd(99, 0, true, 400), Cmd(0, 10, true, 200),
                     Cmd(50, 0, true, 3), Cmd(1, 140, true, 0), Stop(), Cmd(0, 10, true, 5)});
    Fill(b->objMap, {Obj(3, 1, 0, 100)});
    ASSERT_TRUE(b->rowPool.Create(BackManager::kRowPoolCapacity));
    ASSERT_TRUE(b->LoadStage(1, false));
    auto released = [&](int32_t img) { return hk->releasedImages.count(img) == 1; };
    EXPECT_FALSE(released(field));
    EXPECT_TRUE(released(forest));
    Frames(350);   // the change is 250 frames off, but no block has begun since it came within reach
    EXPECT_TRUE(released(forest));
    Frames(60);    // the last block before it
    EXPECT_FALSE(released(forest));
    EXPECT_FALSE(released(field));
    Frames(200);
    ASSERT_EQ(b->section, 3);
    EXPECT_FALSE(released(forest));
    EXPECT_TRUE(released(field));
}

// ---- drawing ---------------------------------------------------------------------------------

TEST_F(BackgroundTest, DrawingPutsTheDomeBackdropPiecesAndFadingSceneryInOrder) {
    Fill(b->camera, {Cmd(35, 200, true, 0), Cmd(30, 10, true, 0), Cmd(31, 20, true, 0), Cmd(32, 30, true, 0), Stop()});
    Fill(b->objMap, {});
    ASSERT_TRUE(b->rowPool.Create(BackManager::kRowPoolCapacity));
    ImageTable.pic[static_cast<int>(Pic::DistantField)] = hk->LoadImageFile("img\\distant_field.jpg", 0);
    ASSERT_TRUE(b->LoadStage(1, false));
    const int32_t pieces = b->rowPool.Count();
    // Scenery at ground distances 1000, 3400 (half faded), 4000 (gone to 0) and 4001.
    const float zs[4] = {1000, 3400, 4000, 4001};
    for (float z : zs) {
        BackDrawEntry e;
        e.model = ObjectModel[1].handle;
        e.kind = 1;
        e.inUse = 1;
        e.z = z;
        e.scale = 1.5f;
        e.yaw = 0.25f;
        ASSERT_TRUE(b->AddToDrawList(e));
    }
    hk->ClearCalls();
    b->SetupCamera(0, 0);
    b->Draw();
    hk->DrawRectangle(0, 0, 1, 1, 0, 1);   // the state the background leaves behind
    const auto& calls = hk->calls;
    ASSERT_EQ(calls.size(), 1 + 1 + pieces + 3 + 1u);
    EXPECT_EQ(calls[0].op, "DrawIndexedTriangles2D");
    EXPECT_EQ(calls[0].count, 800);
    EXPECT_EQ(calls[0].img, ImageTable.Of(Pic::DistantField));
    EXPECT_EQ(calls[0].fog, 0);
    EXPECT_EQ(calls[0].light, 0);
    EXPECT_EQ(calls[1].op, "DrawRectangle");
    EXPECT_EQ(calls[1].x, -10);
    EXPECT_EQ(calls[1].y2, 550);
    EXPECT_EQ(calls[1].strength, 55);
    EXPECT_EQ(calls[1].colour, MakeDisplayColor(10, 20, 30));
    EXPECT_EQ(calls[1].fog, 1);   // the dome turns fog back on
    float lastZ = -1e9f;
    for (int32_t i = 0; i < pieces; ++i) {
        const DrawCall& c = calls[2 + i];
        EXPECT_EQ(c.img, FieldModel[0].handle);
        EXPECT_EQ(c.scale, 1.5);
        EXPECT_GT(c.pos[2], lastZ);   // oldest (nearest) first
        lastZ = c.pos[2];
        EXPECT_EQ(c.alphaTest, 1);
        EXPECT_EQ(c.depth3D, 1);
    }
    const float opacity[3] = {1, 0.5f, 0};
    for (int i = 0; i < 3; ++i) {
        const DrawCall& c = calls[2 + pieces + i];
        EXPECT_EQ(c.img, ObjectModel[1].handle);
        EXPECT_EQ(c.pos[2], zs[i]);
        EXPECT_FLOAT_EQ(c.opacity, opacity[i]);
        EXPECT_EQ(c.rot[1], 0.25f);   // yaw turns about y
        EXPECT_EQ(c.alphaTest, 1);
    }
    EXPECT_EQ(calls.back().alphaTest, 0);
    EXPECT_EQ(calls.back().depth3D, 0);
    // At overlay 255 the backdrop is not drawn at all.
    b->overlayAlpha = 255;
    hk->ClearCalls();
    b->DrawFogOverlay();
    ASSERT_EQ(hk->calls.size(), 1u);
    EXPECT_EQ(hk->calls[0].op, "DrawIndexedTriangles2D");
}

// ---- the shipped landscapes ---------------------------------------------------------------------

// Stage 1 and 2 as the content builder makes them: loaded, played up to their
// holds (stage 2 through its change into the forest), the scenery always within
// the draw list and the ground always reaching the far clip.
TEST_F(BackgroundTest, TheShippedLandscapesRunWithinTheirBudgets) {
    const content::PackFiles packs = content::CompilePacks(std::string(VELMORA_SOURCE_DIR) + "/content");
    dir->Write("dat/camera.dat", packs.camera);
    dir->Write("dat/objmap.dat", packs.objmap);
    ASSERT_TRUE(CameraPack.Load("dat\\camera.dat"));
    ASSERT_TRUE(ObjMapPack.Load("dat\\objmap.dat"));
    for (int32_t s = 1; s <= 2; ++s) {
        SCOPED_TRACE(testing::Message() << "stage " << s);
        b->Init(stage.get());
        stage->cameraHold = 0;
        ASSERT_TRUE(b->LoadStage(s));
        SeedRandom(1);
        int frames = 0, most = 0;
        uint16_t lastSection = b->section;
        for (; frames < 20000 && b->blockFrames != BackManager::kHolding; ++frames) {
            Frames(1);
            most = std::max(most, static_cast<int>(Objects().size()));
            lastSection = b->section;
            float farthest = -1e9f;
            b->rowPool.ForEach([&](const BackBase& p) { farthest = std::max(farthest, p.z + p.length); });
            ASSERT_GE(farthest, b->farClip) << "frame " << frames;
        }
        EXPECT_EQ(b->blockFrames, BackManager::kHolding);
        EXPECT_EQ(lastSection, s == 1 ? 1 : 3);
        EXPECT_LE(most, 350);
        EXPECT_GT(most, 40);
    }
}

}  // namespace
