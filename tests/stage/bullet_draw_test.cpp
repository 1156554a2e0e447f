// The bullet and particle draw passes through the headless kit's recorded calls:
// which layer, cell, placement and alpha each graphic family, state, laser node,
// laser head and particle kind draws with, the see-through choices, and the
// grouping that lets the renderer batch a layer.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "stage/bullets/draw_batch.h"
#include "bullet_fixture.h"
#include "stage/bullets/bullet_draw.h"

namespace {

class BulletDrawTest : public BulletTest {
protected:
    drawbatch::Order order;   // the draw passes' sort storage
    void SetUp() override {
        BulletTest::SetUp();
        ResetImageTable();
        LoadImages();
        hk->ClearCalls();
    }
    void TearDown() override {
        ResetImageTable();
        BulletTest::TearDown();
    }
    // The image draws of the bullet pass in one layer.
    std::vector<DrawCall> Layer(int layer) {
        hk->ClearCalls();
        DrawBulletLayers(*stage, layer, layer, order);
        return ImageDraws();
    }
    std::vector<DrawCall> Particles(int layer) {
        hk->ClearCalls();
        DrawParticleLayer(*stage, layer, order);
        return ImageDraws();
    }
    std::vector<DrawCall> ImageDraws() {
        std::vector<DrawCall> v;
        for (const DrawCall& c : hk->calls)
            if (c.op.rfind("DrawImage", 0) == 0 || c.op == "DrawRectangle") v.push_back(c);
        return v;
    }
    // The layers a bullet draws in, each with its draws.
    std::map<int, std::vector<DrawCall>> ByLayer() {
        std::map<int, std::vector<DrawCall>> m;
        for (int l = 0; l <= 10; ++l) {
            std::vector<DrawCall> d = Layer(l);
            if (!d.empty()) m[l] = d;
        }
        return m;
    }
    DrawnCell Cell(const DrawCall& c) { return CellOfHandle(*hk, c.img); }
};

TEST_F(BulletDrawTest, SeeThroughChoosesLayerCellAndAlpha) {
    struct Case {
        uint8_t seeThroughA, shotDraw;
        int layer;
        DrawnCell cell;
        int alpha;
    };
    const Case cases[] = {
        {0, 1, 8, CellOf(Cell::BulletSmall, 0), 255},
        {1, 1, 5, CellOf(Cell::OutlineRound, 0), 204},
        {1, 0, 5, CellOf(Cell::BulletSmall, 0), 204},
    };
    Fire(100.5f, 200.25f, 0, 0, 0, 101);
    g_config.shotTrans = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "see-through " << int(c.seeThroughA) << " alternative " << int(c.shotDraw));
        stage->seeThroughA = c.seeThroughA;
        g_config.shotDraw = c.shotDraw;
        const auto layers = ByLayer();
        ASSERT_EQ(layers.size(), 1u);
        ASSERT_EQ(layers.begin()->first, c.layer);
        const DrawCall& d = layers.begin()->second.at(0);
        EXPECT_EQ(Cell(d), c.cell);
        EXPECT_EQ(d.op, "DrawImageAtSubpixel");
        EXPECT_FLOAT_EQ(d.fx, 90.5f);
        EXPECT_FLOAT_EQ(d.fy, 190.25f);
        EXPECT_EQ(d.blend, kBlendAlpha);
        EXPECT_EQ(d.strength, c.alpha);
    }
    // Polarity B stays as it is when only A is see-through.
    stage->eshotList.Clear();
    Fire(100, 200, 0, 0, 0, 102);
    EXPECT_EQ(ByLayer().begin()->first, 8);
    // The pass leaves blend 0 and a white tint.
    EXPECT_EQ(hk->blendMode(), 0);
    EXPECT_EQ(hk->blendStrength(), 255);
    EXPECT_EQ(hk->tint(), 0xFFFFFFu);
}

TEST_F(BulletDrawTest, EveryGraphicWithALookDrawsItFromTheManifest) {
    const std::set<int> drawless = {0, 1, 2, 421, 422, 423, 454, 455, 900, 901, 902};
    for (int g = 0; g < 1024; ++g) {
        const EShotGraphic& look = EShotGraphicOf(BulletGraphic::FromNumber(static_cast<uint16_t>(g)));
        if (look.radius == 0 && g != 336 && g != 0) continue;
        stage->eshotList.Clear();
        EShot* b = Fire(200, 300, 1, 2, 0, static_cast<uint16_t>(g));
        b->age = 9;
        hk->ClearCalls();
        DrawBulletLayers(*stage, 0, 10, order);
        const std::vector<DrawCall> draws = ImageDraws();
        if (drawless.count(g)) {
            EXPECT_TRUE(draws.empty()) << g;
            continue;
        }
        EXPECT_FALSE(draws.empty()) << g;
        for (const DrawCall& d : draws) {
            EXPECT_NE(hk->FindImage(d.img), nullptr) << g << " " << d.op;
            EXPECT_GT(d.strength, 0) << g;
        }
    }
}

TEST_F(BulletDrawTest, SpecialCasesOfTheLooks) {
    // The huge orb's square: half-side 46 from y 450 on, 136 at the top.
    for (auto [y, half] : {std::pair{450.0f, 46}, {600.0f, 46}, {0.0f, 136}}) {
        stage->eshotList.Clear();
        Fire(200, y, 0, 0, 0, 336);
        const std::vector<DrawCall> d = Layer(1);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].op, "DrawImageStretched");
        EXPECT_EQ(d[0].x2 - d[0].x, 2 * half) << y;
        EXPECT_EQ(d[0].blend, kBlendAdd);
    }
    // Bullets near a boss's window fade from their colour into the neutral one.
    Boss* boss = stage->bossList.Spawn<Boss>(0, 1);
    boss->x = 210;
    boss->y = 100;
    boss->auxFloat = 750;   // no darkness
    for (auto [distance, alpha] : {std::pair{800.0f, 0}, {795.0f, 0}, {750.0f, 128}, {705.0f, 255}}) {
        stage->eshotList.Clear();
        EShotParam p;
        p.x = 210;
        p.y = 490 - distance;
        p.graphic = BulletGraphic::FromNumber(402);
        p.target = Handle<Character>::Of(boss);
        Fire(p);
        const std::vector<DrawCall> d = Layer(8);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(Cell(d[0]), CellOf(Cell::BulletSmall, 5));
        EXPECT_EQ(d[0].blend, kBlendNone);
        EXPECT_EQ(Cell(d[1]), CellOf(Cell::BulletSmall, 1));
        EXPECT_EQ(d[1].strength, alpha) << distance;
    }
    // A drop: shadow (sub 191) one layer under its body (add 255), turned along its flight.
    stage->eshotList.Clear();
    Fire(100, 100, 1, 0, 0, 221);
    const auto layers = ByLayer();
    ASSERT_EQ(layers.size(), 2u);
    const DrawCall& shadow = layers.at(5).at(0);
    const DrawCall& body = layers.at(6).at(0);
    EXPECT_EQ(shadow.blend, kBlendSub);
    EXPECT_EQ(shadow.strength, 191);
    EXPECT_EQ(Cell(shadow), CellOf(Cell::BulletDrop, 1));
    EXPECT_EQ(body.op, "DrawImageRotatedAroundPivot");
    EXPECT_NEAR(body.angle, -1.570796, 1e-5);
    EXPECT_EQ(body.px, 19);
    EXPECT_EQ(body.x, 110);
}

TEST_F(BulletDrawTest, StateLooksDrawInLayerZero) {
    EShot* absorbed = Fire(100.7f, 200.2f, 0, 0, 0, 102);
    absorbed->state = AttackState::Absorbed;
    absorbed->age = 5;
    std::vector<DrawCall> d = Layer(0);
    ASSERT_EQ(d.size(), 3u);   // white flash, blue flash, burst
    EXPECT_EQ(Cell(d[0]), CellOf(Cell::FlashWhite));
    EXPECT_EQ(d[0].strength, 85);
    EXPECT_EQ(d[0].x, 110 - 17);
    EXPECT_EQ(Cell(d[1]), CellOf(Cell::FlashColour, 1));
    EXPECT_EQ(d[1].strength, 185);
    EXPECT_EQ(Cell(d[2]), CellOf(Cell::AbsorbBurst, 4 + 1));
    absorbed->age = 15;
    d = Layer(0);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].strength, 136);
    EXPECT_EQ(Cell(d[0]), CellOf(Cell::AbsorbBurst, 4 + 3));
    EXPECT_TRUE(Layer(5).empty() && Layer(8).empty());

    absorbed->state = AttackState::Erased;
    absorbed->age = 7;
    d = Layer(0);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].op, "DrawImageStretched");
    EXPECT_EQ(d[0].x2 - d[0].x, 14);
    EXPECT_EQ(d[0].transparent, 0);
    EXPECT_EQ(d[0].strength, 11);

    absorbed->state = AttackState::Cancelled;
    absorbed->age = 13;
    d = Layer(0);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(Cell(d[0]), CellOf(Cell::CancelPoint, 2));
    EXPECT_EQ(d[0].blend, kBlendAlpha);
    EXPECT_EQ(d[0].x, 100);
    EXPECT_EQ(Cell(d[1]), CellOf(Cell::PopFlash, 3));
    EXPECT_EQ(d[1].x, 90);
    absorbed->age = 15;
    EXPECT_EQ(Layer(0).size(), 1u);

    absorbed->state = AttackState::Collected;
    d = Layer(0);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].op, "DrawRectangle");
    EXPECT_EQ(d[0].x, 108);
    EXPECT_EQ(d[0].x2, 113);
    EXPECT_EQ(d[0].strength, 176);
}

TEST_F(BulletDrawTest, ALayerIsDrawnInBatchesOfOneBlendEach) {
    // Alternating alpha and additive bullets of the same layer, and their shadows.
    for (int i = 0; i < 20; ++i) Fire(10.0f * i, 100, 0, 1, 0, i % 2 ? 109 : 223);
    std::vector<DrawCall> d = Layer(9);
    ASSERT_EQ(d.size(), 20u);
    int switches = 0;
    for (size_t i = 1; i < d.size(); ++i) switches += d[i].blend != d[i - 1].blend;
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(d.front().blend, kBlendAlpha);   // bodies before glows
    EXPECT_EQ(d.front().x, 10 + 10 - 19);      // oldest first within a group
    EXPECT_EQ(d[1].x, 30 + 10 - 19);
    d = Layer(8);
    ASSERT_EQ(d.size(), 10u);
    for (const DrawCall& c : d) EXPECT_EQ(c.blend, kBlendSub);
    // The whole pass: every part once.
    hk->ClearCalls();
    DrawBulletLayers(*stage, 0, 10, order);
    EXPECT_EQ(ImageDraws().size(), 30u);
}

TEST_F(BulletDrawTest, LaserNodesAndHeads) {
    PLaserGenerator* g = stage->generatorList.Spawn();
    g->x = 100;
    g->y = 100;
    g->kind = 2;
    g->endLength = 10;
    g->endCounter = 5;
    g->age = 17;
    const uint8_t layers[4] = {4, 3, 1, 1};
    PLaser* wide = stage->plaserList.Spawn<PLaser>(4, g, 0, 100.6f, 150.0f, 0.0f, 0.5f, uint8_t{0}, layers);
    wide->widthScale = 0.5f;
    wide->alphaScale = 0.5f;
    PLaser* thin = stage->plaserList.Spawn<PLaser>(17, g, 0, 200.0f, 150.0f, 0.0f, 0.0f, uint8_t{0}, layers);
    thin->widthScale = 0.3f;
    // Layer 4: the head's glow, then both nodes' colour and core.
    std::vector<DrawCall> d = Layer(4);
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(Cell(d[0]), CellOf(Cell::BulletOrb, 4 * 2 + 2));
    EXPECT_EQ(d[0].strength, 127);   // half way through the ending
    EXPECT_DOUBLE_EQ(d[0].scale, 2);
    EXPECT_EQ(d[0].transparent, 0);
    EXPECT_EQ(d[1].op, "DrawImageRotatedScaledXY");
    EXPECT_EQ(Cell(d[1]), CellOf(Cell::LaserColour, 0));
    EXPECT_EQ(d[1].x, 110);
    EXPECT_EQ(d[1].strength, 55);
    EXPECT_NEAR(d[1].sx, 1.0, 1e-6);
    EXPECT_NEAR(d[1].angle, -0.5, 1e-7);
    EXPECT_EQ(Cell(d[2]), CellOf(Cell::LaserCore, 0));
    EXPECT_EQ(d[3].op, "DrawImageRotated");
    EXPECT_EQ(Cell(d[3]), CellOf(Cell::LaserColour, 4 * 2 + 1));
    EXPECT_EQ(Cell(d[4]), CellOf(Cell::LaserCore, 2));
    // Layer 1: the head's core and the shadows.
    d = Layer(1);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(Cell(d[0]), CellOf(Cell::OrbShadow));
    EXPECT_EQ(d[0].blend, kBlendSub);
    EXPECT_EQ(Cell(d[1]), CellOf(Cell::LaserShadow, 0));
    EXPECT_EQ(Cell(d[2]), CellOf(Cell::LaserShadow, 3));
    // A head without polarity has no see-through look.
    hk->ClearCalls();
    g->DrawGlowAlt(1);
    g->DrawCoreAlt(1);
    EXPECT_TRUE(ImageDraws().empty());
    g->DrawGlow(1);
    EXPECT_EQ(hk->blendMode(), 0);   // heads restore blend and tint
}

TEST_F(BulletDrawTest, ParticlesDrawInTheirLayerOnly) {
    struct Case {
        int32_t kind;
        int layer;
    };
    const Case cases[] = {{1, 1}, {40, 2}, {2, 3}, {8, 4}, {4, 5}, {5, 6}, {77, 8}, {80, 9}, {75, 10}, {104, 9}};
    for (const Case& c : cases) {
        stage->particleList.Clear();
        stage->particleList.Spawn(Kind(c.kind), 100.0f, 100.0f, 3, 1, 0.5f, 0.5f);
        for (int l = 0; l <= 10; ++l) EXPECT_EQ(!Particles(l).empty(), l == c.layer) << c.kind << " layer " << l;
    }
    for (int kind : {15, 31, 68, 73, 76, 100, 103, 105, 123, 126, 130, 134, 135, 0, 136})
        EXPECT_EQ(Particle::LayerOf(Kind(kind)), -1) << kind;
}

TEST_F(BulletDrawTest, EveryDrawnParticleKindShowsACell) {
    for (int kind = 1; kind <= 135; ++kind) {
        const int layer = Particle::LayerOf(Kind(kind));
        if (layer < 0) continue;
        stage->particleList.Clear();
        stage->particleList.Spawn(Kind(kind), 100.0f, 300.0f, 9, 1, 0.5f, 0.5f);
        const std::vector<DrawCall> d = Particles(layer);
        EXPECT_FALSE(d.empty()) << kind;
        for (const DrawCall& c : d) EXPECT_NE(hk->FindImage(c.img), nullptr) << kind;
    }
}

TEST_F(BulletDrawTest, LooksOfParticlesWithAMeaning) {
    // A shot spark of colour 3, frame (age - 1) / 3.
    stage->particleList.Spawn(ParticleKind::kShotSparkSmall, 100.0f, 100.0f, 7, 3, 0.0f, 0.0f);
    std::vector<DrawCall> d = Particles(3);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(Cell(d[0]), CellOf(Cell::HitSparks, 4 * 3 + 2));
    EXPECT_EQ(d[0].x, 90);
    EXPECT_EQ(d[0].strength, static_cast<int>(0.7 * (255 - 7 * 255 / 20)));
    // The absorb level: five dots in turn, and the tinted ring.
    stage->particleList.Clear();
    stage->particleList.Spawn(ParticleKind::kAbsorbLevel, 100.0f, 100.0f, 2, Handle<Character>{})->age = 34;
    d = Particles(3);
    ASSERT_EQ(d.size(), 2u);   // dot 0 (j = 19; the others are done) and the ring
    EXPECT_EQ(Cell(d[0]), CellOf(Cell::LaunchFlash, 1));
    EXPECT_EQ(d[0].strength, (24 - 19) * 19);
    EXPECT_EQ(d[1].tint, 0xFFFF88u);
    EXPECT_EQ(d[1].strength, 32);
    // Graze sparks fade by the square of the age.
    stage->particleList.Clear();
    stage->particleList.Spawn(ParticleKind::kGrazeRound, 100.0f, 100.0f, 4, 0, 0.0f, 0.0f);
    d = Particles(3);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].strength, 255 - 16);
    EXPECT_EQ(Cell(d[0]), CellOf(Cell::GrazeRound));
}

// ---- the looks pinned: every family's picture, rectangle, blend and layer ----------------------

// A rectangle of a sheet as the picture inventory gives it, or a whole picture.
struct SheetCell {
    const char* path;
    int x = 0, y = 0, w = 0, h = 0;   // w 0: the whole picture
};
SheetCell Bullets(int x, int y, int w = 40, int h = 40) { return {"img\\particles.png", x, y, w, h}; }
SheetCell Effects(int x, int y, int w, int h) { return {"img\\effects_na.png", x, y, w, h}; }
// particles2.png cells are 100 x 100 unless stated, particles3.png frames 100 x 100.
SheetCell P2(int x, int y, int w = 100, int h = 100) { return {"img\\particles2.png", x, y, w, h}; }
SheetCell P3(int x, int y) { return {"img\\particles3.png", x, y, 100, 100}; }

const char* BlendName(int blend) {
    switch (blend) {
    case kBlendNone: return "none";
    case kBlendAlpha: return "alpha";
    case kBlendAdd: return "add";
    case kBlendSub: return "sub";
    default: return "?";
    }
}

std::string Describe(int layer, const SheetCell& c, int blend, double scale) {
    char buf[160];
    if (c.w == 0) std::snprintf(buf, sizeof buf, "layer %d %s whole %s", layer, c.path, BlendName(blend));
    else std::snprintf(buf, sizeof buf, "layer %d %s (%d,%d %dx%d) %s", layer, c.path, c.x, c.y, c.w, c.h, BlendName(blend));
    std::string out = buf;
    if (scale != 1) {
        std::snprintf(buf, sizeof buf, " x%.4g", scale);
        out += buf;
    }
    return out;
}

// A recorded draw in the same words: its cell (whole when the handle is a picture
// of its own) and blend, with its scale when it has one.
std::string Describe(const HeadlessKit& hk, int layer, const DrawCall& d, bool withScale) {
    const DrawnCell cell = CellOfHandle(hk, d.img);
    const HeadlessKit::Image* im = hk.FindImage(d.img);
    const bool whole = im && im->parent == 0;
    return Describe(layer, {cell.path.c_str(), cell.x, cell.y, whole ? 0 : cell.w, cell.h}, d.blend,
                    withScale ? d.scale : 1);
}

struct Drawn {
    int layer;
    SheetCell cell;
    int blend;
    double scale = 1;
};

// One bullet of each family as it flies (age 9, the ship's polarity not its own): the
// cells, blends and layers of its parts, layer by layer. k is the member's index in
// its group; the second member of an animation is shown (frame (age - 1) / 8 = 1).
TEST_F(BulletDrawTest, EveryBulletFamilyDrawsItsCellsWithItsBlendInItsLayers) {
    struct Row {
        uint16_t graphic;
        std::vector<Drawn> draws;
    };
    const Row rows[] = {
        {101, {{8, Bullets(0, 0), kBlendAlpha}}},                 // small, polarity A: its own layer
        {103, {{9, Bullets(80, 0), kBlendAlpha}}},                // small, k = 2
        {109, {{9, Bullets(80, 40), kBlendAlpha}}},               // medium
        {115, {{9, Bullets(80, 80), kBlendAlpha}}},               // large
        {121, {{9, Bullets(80, 120), kBlendAlpha}}},              // huge
        {203, {{9, Bullets(400, 0), kBlendAlpha}}},               // rice
        {209, {{9, Bullets(400, 40), kBlendAlpha}}},              // long grain
        {215, {{9, Bullets(400, 80), kBlendAlpha}}},              // needle
        {222, {{5, Bullets(360, 120), kBlendSub}, {6, Bullets(360, 120), kBlendAdd}}},   // drop B: shadow, body
        {223, {{8, Bullets(360, 120), kBlendSub}, {9, Bullets(400, 120), kBlendAdd}}},
        {233, {{8, Bullets(800, 120, 30, 30), kBlendSub}, {9, Bullets(830, 60, 30, 30), kBlendAdd}}},   // orb
        {237, {{8, Bullets(800, 120, 30, 30), kBlendSub}, {9, Bullets(830, 60, 30, 30), kBlendAdd}}},   // big orb
        {243, {{8, Bullets(400, 80), kBlendSub}, {9, Bullets(400, 80), kBlendAdd}}},   // additive needle
        {253, {{9, Bullets(680, 80), kBlendAlpha}}},              // spinning, row k
        {263, {{8, {"img\\eshot_fire.png", 120, 80, 40, 40}, kBlendAdd},
               {9, {"img\\eshot_fire.png", 40, 80, 40, 40}, kBlendAlpha}}},   // fire: glow, body
        {303, {{7, Bullets(80, 160), kBlendAlpha}}},              // dagger
        {308, {{9, Bullets(80, 200), kBlendAlpha}}},              // arrow
        {321, {{1, Bullets(440, 160, 80, 80), kBlendAdd}}},       // big glowing orb A
        {335, {{4, Bullets(600, 160), kBlendAdd}, {9, Bullets(160, 80), kBlendAlpha}}},   // halo: k = 4 of 331
        {336, {{1, {"img\\eshot_huge.png"}, kBlendAdd}}},
        {341, {{1, Effects(740, 480, 60, 60), kBlendSub},
               {2, {"img\\eshot_aster.png", 120, 0, 120, 120}, kBlendAdd},
               {2, {"img\\eshot_aster.png", 0, 0, 120, 120}, kBlendAdd}}},
        {403, {{9, Bullets(200, 0), kBlendNone}, {9, Bullets(80, 0), kBlendAlpha}}},     // fading: neutral, colour
        {408, {{9, Bullets(200, 40), kBlendNone}, {9, Bullets(80, 40), kBlendAlpha}}},
        {413, {{9, Bullets(200, 80), kBlendNone}, {9, Bullets(80, 80), kBlendAlpha}}},
        {418, {{9, Bullets(520, 0), kBlendAlpha}, {9, Bullets(400, 0), kBlendAlpha}}},   // grey grain, then k
        {433, {{0, Bullets(120, 720, 30, 60), kBlendAdd}, {0, Bullets(0, 900, 30, 60), kBlendAdd}}},   // beam, core
        {443, {{1, Bullets(0, 780, 30, 60), kBlendSub},
               {2, Bullets(120, 780, 30, 60), kBlendAdd},
               {2, Bullets(0, 900, 30, 60), kBlendAdd}}},
        {453, {{9, Bullets(520, 0), kBlendAlpha}, {9, Bullets(400, 0), kBlendAlpha}}},
        {503, {{8, {"img\\eshot_star.png", 0, 0, 40, 40}, kBlendAdd}}},   // star, polarity A
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "graphic " << row.graphic);
        stage->eshotList.Clear();
        Fire(200, 300, 1, 2, 0, row.graphic)->age = 9;
        std::vector<std::string> want, got;
        for (const Drawn& d : row.draws) want.push_back(Describe(d.layer, d.cell, d.blend, 1));
        for (const auto& [layer, draws] : ByLayer())
            for (const DrawCall& d : draws) got.push_back(Describe(*hk, layer, d, false));
        EXPECT_EQ(got, want);
    }
}

// Every particle kind that has a look (age 0, value 0: the first frame of an
// animation, the first colour of a family): its cells, blend and scale. Kinds
// made by no code show the plain dot.
TEST_F(BulletDrawTest, EveryParticleKindDrawsItsCellsWithItsBlendAndScale) {
    struct Row {
        int32_t kind;
        std::vector<Drawn> draws;
    };
    const Row rows[] = {
        {1, {{1, P2(700, 0), kBlendAdd, 0.25}}},                  // dot 7
        {2, {{3, Bullets(0, 280), kBlendAdd, 1.5}}},              // shot sparks, colour 0
        {3, {{3, Bullets(0, 280), kBlendAdd}}},
        {4, {{5, Effects(120, 760, 120, 120), kBlendAdd, 0.5}}},
        {5, {{6, P2(600, 100), kBlendAdd, 0.35}}},                // star 6
        {6, {{3, P3(0, 200), kBlendAdd, 0.8}}},                   // white burst
        {7, {{3, P3(0, 200), kBlendAdd, 0.8}}},
        {8, {{4, Effects(320, 800, 40, 40), kBlendAdd}}},
        {9, {{4, Effects(320, 840, 40, 40), kBlendAdd}}},
        {10, {{5, P2(400, 750, 400, 50), kBlendAdd, 0.3}}},       // streak 7
        {11, {{3, P2(0, 100), kBlendAdd, 0.2}}},                  // star 0
        {12, {{3, P2(600, 0), kBlendAdd, 0.5}}},                  // dot 6
        {14, {{3, P2(100, 200), kBlendAdd, 0.3}}},                // ring 1
        {16, {{3, P2(100, 100), kBlendAdd, 0.3}}},                // star 1
        {17, {{3, P2(400, 200), kBlendAdd, 0.3}}},                // ring 4
        {18, {{3, P2(400, 100), kBlendAdd, 0.35}}},               // star 4
        {19, {{3, P2(400, 600, 400, 50), kBlendAdd, 0.25}}},      // streak 1
        {20, {{3, P2(0, 500, 200, 100), kBlendAdd, 0.6}}},        // flash 0
        {21, {{3, P2(100, 0), kBlendAdd, 0.35}}},                 // dot 1
        {22, {{3, P2(600, 100), kBlendAdd, 0.35}}},               // star 6
        {24, {{3, Bullets(440, 980), kBlendAdd, 1.6}, {3, Effects(560, 480, 60, 60), kBlendAdd, 1.5}}},
        {25, {{3, Effects(600, 0, 120, 120), kBlendAdd}}},
        {26, {{3, Effects(0, 450, 100, 100), kBlendAdd, 1.2}}},
        {27, {{3, P3(0, 0), kBlendAlpha, 1.2}}},
        {28, {{3, P3(0, 100), kBlendAlpha, 1.2}}},
        {30, {{3, P3(0, 300), kBlendAdd}}},                       // blue burst
        {33, {{3, P3(0, 600), kBlendAdd, 1.2}}},                  // blast
        {34, {{3, P3(0, 200), kBlendAdd, 0.8}}},
        {35, {{3, P2(0, 100), kBlendAdd, 0.3}}},
        {36, {{3, P2(200, 300), kBlendAdd, 0.3}}},                // shard 2
        {37, {{3, P2(0, 400), kBlendAlpha, 0.4}}},                // puff 0
        {39, {{3, P2(0, 100), kBlendAdd, 0.3}}},
        {41, {{3, P2(500, 300), kBlendAdd, 0.3}}},                // shard 5
        {42, {{3, P2(500, 0), kBlendAdd, 0.4}}},                  // dot 5
        {43, {{3, P2(400, 400), kBlendAlpha, 0.2}}},              // chunk 0
        {44, {{2, P2(400, 400), kBlendSub, 0.2}}},                // its shadow, a layer lower
        {45, {{3, P2(100, 400), kBlendAlpha, 0.5}}},              // puff 1
        {46, {{3, P2(200, 0), kBlendAdd, 0.5}}},                  // dot 2
        {47, {{3, P2(200, 200), kBlendAdd, 0.4}}},                // ring 2
        {48, {{3, P2(400, 500, 200, 100), kBlendAdd, 0.6}}},      // flash 2
        {49, {{3, P2(0, 500, 200, 100), kBlendAdd, 0.6}}},
        {50, {{3, P2(300, 200), kBlendAdd, 0.4}}},                // ring 3
        {51, {{3, P2(300, 0), kBlendAdd, 0.4}}},                  // dot 3
        {52, {{3, P2(500, 400), kBlendAlpha, 0.2}}},              // chunk 1
        {53, {{3, P2(400, 400), kBlendAlpha, 0.2}}},
        {54, {{3, P2(100, 300), kBlendAdd, 0.3}}},                // shard 1
        {56, {{3, P2(300, 300), kBlendAdd, 0.3}}},                // shard 3
        {58, {{3, P3(0, 600), kBlendAdd, 2.5}}},
        {59, {{3, P3(0, 500), kBlendAlpha, 2}}},                  // smoke
        {60, {{3, P3(0, 700), kBlendAdd, 1.2}}},                  // shock
        {61, {{3, P2(500, 400), kBlendAlpha, 0.2}}},
        {62, {{3, P2(500, 400), kBlendAlpha, 0.2}}},
        {63, {{3, P2(500, 400), kBlendAlpha, 0.2}}},
        {64, {{3, {"img\\p_spiral.png", 0, 0, 100, 100}, kBlendAdd, 0.8}}},
        {65, {{3, P2(400, 0), kBlendAdd, 0.15}}},                 // dot 4
        {66, {{3, Bullets(830, 120, 30, 30), kBlendAdd}}},
        {67, {{3, Bullets(860, 120, 30, 30), kBlendAdd}}},
        {74, {{3, P2(400, 100), kBlendAdd, 0.2}}},                // star 4
        {77, {{8, {"img\\eshot_aster.png", 120, 0, 120, 120}, kBlendAdd, 0.65},
              {8, {"img\\eshot_aster.png", 0, 0, 120, 120}, kBlendAdd, 0.65}}},
        {78, {{10, Effects(740, 480, 60, 60), kBlendSub, 2.8},
              {10, {"img\\eshot_aster.png", 120, 0, 120, 120}, kBlendAdd, 0.9},
              {10, {"img\\eshot_aster.png", 0, 0, 120, 120}, kBlendAdd, 0.9}}},
        {79, {{4, Effects(740, 480, 60, 60), kBlendSub, 1.9}}},
        {80, {{9, {"img\\p_festa.png", 0, 100, 100, 100}, kBlendAlpha, 0.46}}},
        {81, {{9, {"img\\p_festa.png", 100, 100, 100, 100}, kBlendAlpha, 0.46}}},
        {82, {{10, {"img\\stage_titlecall.png", 0, 0, 100, 100}, kBlendNone}}},
        {83, {{10, {"img\\stage_titlecall2.png", 0, 0, 60, 60}, kBlendNone}}},
        {86, {{9, {"img\\chars.png", 840, 400, 80, 20}, kBlendAlpha}}},
        {87, {{9, {"img\\chars.png", 920, 400, 80, 20}, kBlendAlpha}}},
        {94, {{3, P3(0, 200), kBlendAdd, 0.8}}},
        {95, {{3, P3(0, 700), kBlendAdd, 1.2}}},
        {96, {{3, P2(0, 100), kBlendAdd, 0.4}}},                  // star 0
    };
    const auto drawnAs = [&](int32_t kind, int32_t age) {
        stage->particleList.Clear();
        stage->particleList.Spawn(Kind(kind), 100.0f, 300.0f, age, 0, 0.5f, 0.5f);
        std::vector<std::string> got;
        const int layer = Particle::LayerOf(Kind(kind));
        for (const DrawCall& d : Particles(layer)) got.push_back(Describe(*hk, layer, d, true));
        return got;
    };
    std::set<int32_t> listed;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind);
        listed.insert(row.kind);
        std::vector<std::string> want;
        for (const Drawn& d : row.draws) want.push_back(Describe(d.layer, d.cell, d.blend, d.scale));
        EXPECT_EQ(drawnAs(row.kind, 0), want);
    }
    // The gauge letters show from their first frame on, one letter at a time.
    EXPECT_EQ(drawnAs(84, 5), std::vector<std::string>{Describe(9, {"img\\chars.png", 360, 480, 20, 20}, kBlendAlpha, 1)});
    EXPECT_EQ(drawnAs(85, 5), std::vector<std::string>{Describe(9, {"img\\chars.png", 360, 500, 20, 20}, kBlendAlpha, 1)});
    listed.insert({84, 85});
    // The rest draw the plain white dot in their layer.
    for (int32_t kind = 1; kind < 136; ++kind) {
        const int layer = Particle::LayerOf(Kind(kind));
        if (layer < 0 || listed.count(kind)) continue;
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        EXPECT_EQ(drawnAs(kind, 0), std::vector<std::string>{Describe(layer, P2(0, 0), kBlendAdd, 0.3)});
    }
}

}  // namespace
