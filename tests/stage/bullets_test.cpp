// Enemy bullets: the graphic table, the gauge values and cancel modes, the states
// after a bomb or the aura, the fire functions, and every movement type: a golden
// trace of each type's sample, and the cases whose timing matters.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "bullet_fixture.h"
#include "framework/helpers.h"
#include "framework/vmath.h"
#include "play/state_hash.h"
#include "test_shooter.h"

namespace {

TEST_F(BulletTest, GraphicTypesSetPolarityFlagsLayersAndRadius) {
    struct Case {
        uint16_t graphic;
        uint8_t polarityA, polarityB, flags;
        uint8_t layers[4];
        float radius;
    };
    const Case cases[] = {
        {0, 0, 0, 1, {0, 0, 0, 0}, 0},        {1, 1, 0, 1, {0, 0, 0, 0}, 1.8f},
        {2, 0, 1, 1, {0, 0, 0, 0}, 1.8f},     {101, 1, 0, 0, {8, 5, 0, 0}, 2.2f},
        {105, 0, 0, 0, {9, 9, 8, 8}, 2.2f},   {124, 0, 0, 0, {9, 9, 8, 8}, 6.4f},
        {206, 0, 0, 0, {0, 0, 0, 0}, 0},      {222, 0, 1, 0, {6, 3, 5, 2}, 3.2f},
        {223, 0, 0, 0, {9, 9, 8, 8}, 3.2f},   {261, 1, 0, 0, {6, 5, 1, 1}, 3.4f},
        {263, 0, 0, 0, {9, 9, 8, 8}, 3.4f},   {303, 0, 0, 0, {7, 4, 0, 0}, 2.8f},
        {308, 0, 0, 0, {9, 9, 8, 8}, 2.8f},   {322, 0, 1, 0, {1, 1, 0, 0}, 18},
        {333, 0, 0, 0, {0, 0, 0, 0}, 0},      {335, 0, 0, 0, {9, 8, 4, 3}, 4.5f},
        {341, 0, 0, 0, {2, 2, 1, 1}, 10},     {423, 0, 0, 0, {0, 0, 0, 0}, 3.2f},
        {433, 0, 0, 0, {0, 0, 0, 0}, 6},      {434, 0, 0, 0, {9, 9, 8, 8}, 6},
        {443, 0, 0, 0, {2, 2, 1, 1}, 3.2f},   {453, 0, 0, 0, {9, 9, 8, 8}, 2.7f},
        {454, 0, 0, 0, {8, 7, 0, 0}, 6.5f},   {503, 1, 0, 0, {8, 7, 0, 0}, 3.8f},
        {504, 0, 1, 0, {8, 7, 0, 0}, 3.8f},   {900, 0, 0, 5, {0, 0, 0, 0}, 0},
        {1200, 0, 0, 0, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphic);
        const EShot* b = Fire(100, 100, 0, 0, 0, c.graphic);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->polarityA, c.polarityA);
        EXPECT_EQ(b->polarityB, c.polarityB);
        EXPECT_EQ(b->flags, c.flags);
        const uint8_t layers[4] = {b->layerPart1, b->layerPart1SeeThrough, b->layerPart2, b->layerPart2SeeThrough};
        EXPECT_EQ(std::vector<uint8_t>(layers, layers + 4), std::vector<uint8_t>(c.layers, c.layers + 4));
        EXPECT_FLOAT_EQ(b->HitRadius(), c.radius);
        EXPECT_EQ(b->state, AttackState::Normal);
    }
    // The huge orb shrinks as it comes down, to 14 from y 450 on.
    EXPECT_FLOAT_EQ(Fire(100, 0, 0, 0, 0, 336)->HitRadius(), 77);
    EXPECT_FLOAT_EQ(Fire(100, 500, 0, 0, 0, 336)->HitRadius(), 14);
    // Given layers instead of the graphic's.
    EShotParam p;
    p.graphic = BulletGraphic::FromNumber(101);
    const uint8_t given[4] = {10, 10, 9, 9};
    const EShot* b = stage->eshotList.Spawn<EShot>(p, 0, given);
    EXPECT_EQ(b->layerPart1, 10);
    EXPECT_EQ(b->layerPart2SeeThrough, 9);
    for (auto [g, group500] : {std::pair{500, false}, {501, true}, {600, true}, {601, false}})
        EXPECT_EQ(Fire(0, 0, 0, 0, 0, static_cast<uint16_t>(g))->IsGroup500(), group500) << g;
}

TEST_F(BulletTest, GaugeValueByClassDifficultyCharacterSizeAndRelease) {
    struct Case {
        int32_t valueClass;
        uint16_t graphic;
        uint16_t difficulty, character;
        bool release;
        uint16_t value;
    };
    const Case cases[] = {
        {1, 101, 0, 0, false, 401},   // 40 x 2 x (2.2 + 3) / 2.9 x 2.8
        {1, 101, 0, 2, true, 742},    // x 1.4, x 1.2 x 1.1 in a release
        {1, 101, 3, 1, false, 105},   // x 0.7 x 0.75
        {10, 101, 0, 0, false, 12},   // 2.5: no difficulty factor
        {10, 101, 5, 0, false, 12},
        {11, 119, 0, 2, true, 1},     // always exactly 1
        {14, 101, 2, 0, false, 50},   // cancel mode 1's class: base 10
        {20, 101, 2, 0, false, 251},  // cancel mode 3's classes: base 50
        {0, 0, 2, 0, false, 144},     // radius 0
        {13, 119, 5, 0, false, 635},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.valueClass << " graphic " << c.graphic << " difficulty "
                                        << c.difficulty << " character " << c.character);
        g_gameState.difficulty = c.difficulty;
        g_gameState.character = c.character;
        stage->releaseTimer = c.release ? 30000 : 0;
        EShot* b = Fire(100, 100, 0, 0, 0, c.graphic);
        b->valueClass = c.valueClass;
        EXPECT_EQ(b->GaugeValue(), c.value);
    }
}

TEST_F(BulletTest, CancelModesChangeTheValueClassOnly) {
    // class before: after mode 1, 2, 3
    const int32_t table[][4] = {{0, 14, 17, 20}, {1, 14, 17, 20}, {2, 15, 18, 21},  {3, 16, 19, 22},
                                {4, 14, 17, 20}, {5, 15, 18, 21}, {6, 16, 19, 22},  {7, 14, 17, 20},
                                {8, 15, 18, 21}, {9, 16, 19, 22}, {10, 10, 10, 10}, {11, 11, 11, 11},
                                {12, 14, 17, 20}, {22, 14, 17, 20}};
    for (const auto& row : table) {
        for (int mode = 1; mode <= 3; ++mode) {
            EShot* b = Fire(50, 60, 1, 2, 0);
            b->valueClass = row[0];
            if (mode == 1) b->SetCancelMode1();
            if (mode == 2) b->SetCancelMode2();
            if (mode == 3) b->SetCancelMode3();
            EXPECT_EQ(b->valueClass, row[mode]) << "class " << row[0] << " mode " << mode;
            EXPECT_EQ(b->state, AttackState::Normal);
            EXPECT_FLOAT_EQ(b->vx, 1);
        }
    }
}

TEST_F(BulletTest, StatesRunTheirTimes) {
    EShot* erased = Fire(100, 100, 3, 3, 0);
    EShot* absorbed = Fire(150, 100, 3, 3, 0);
    EShot* cancelled = Fire(200, 300, 3, 3, 0);
    EShot* dead = Fire(250, 100, 3, 3, 0);
    const Handle<EShot> e = Handle<EShot>::Of(erased), a = Handle<EShot>::Of(absorbed),
                        c = Handle<EShot>::Of(cancelled), d = Handle<EShot>::Of(dead);
    erased->state = AttackState::Erased;
    absorbed->state = AttackState::Absorbed;
    cancelled->state = AttackState::Cancelled;
    dead->state = AttackState::Dead;
    Step();
    EXPECT_FALSE(Alive(d));
    EXPECT_FLOAT_EQ(erased->x, 100);   // standing still
    Step(14);
    EXPECT_TRUE(Alive(a));   // absorbed: 16 frames
    Step();
    EXPECT_FALSE(Alive(a));
    Step(3);
    EXPECT_TRUE(Alive(e));   // erased: 20 frames
    Step();
    EXPECT_FALSE(Alive(e));
    // The cancel point rose 2 - 0.1 age a frame up to age 20 and stays.
    EXPECT_NEAR(cancelled->y, 300 - 21, 1e-3);
    EXPECT_FLOAT_EQ(cancelled->x, 200);
    Step(500);
    EXPECT_TRUE(Alive(c));
    EXPECT_NEAR(cancelled->y, 279, 1e-3);
}

TEST_F(BulletTest, ACollectedPointIsPaidWithinFifteenPixels) {
    g_gameState.character = 0;
    // Points fly to where the character is drawn; here it stands on the ship.
    Ship().spriteX = Ship().x;
    Ship().spriteY = Ship().y;
    EShot* far = Fire(210, 475, 0, 0, 0);         // exactly 15 above the ship
    EShot* near = Fire(210, 475.01f, 0, 0, 0);    // 14.99
    far->state = near->state = AttackState::Collected;
    const uint16_t value = near->GaugeValue();
    const Handle<EShot> farH = Handle<EShot>::Of(far), nearH = Handle<EShot>::Of(near);
    Step();
    EXPECT_FALSE(Alive(nearH));
    ASSERT_TRUE(Alive(farH));
    EXPECT_EQ(far->state, AttackState::Collected);
    EXPECT_NEAR(far->vy, 9.3f, 1e-5);   // (9 + 0.02 d) toward the ship
    EXPECT_EQ(stage->absorbCount, 1);
    EXPECT_EQ(stage->absorbValueSum, static_cast<uint32_t>(vmath::TruncToInt(vmath::Mul(value, 1.2))));
    // The first point is level 1: a level marker on the ship.
    int markers = 0;
    stage->particleList.ForEach([&](const Particle& p) {
        if (p.kind == ParticleKind::kAbsorbLevel && p.value == 1 && p.owner.Get() == stage->Ship()) ++markers;
    });
    EXPECT_EQ(markers, 1);
    Step();
    EXPECT_FALSE(Alive(farH));
    EXPECT_EQ(stage->absorbCount, 2);
}

TEST_F(BulletTest, FireFunctionsAndAFullPool) {
    MyShip& unit = Ship();
    FireEShot(unit, 2, 0, BulletGraphic::FromNumber(207), 4, 5, -6, 3);
    const EShot* b = stage->eshotList.First();
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->x, 215);
    EXPECT_FLOAT_EQ(b->y, 484);
    EXPECT_FLOAT_EQ(b->vy, 2);
    EXPECT_EQ(b->movement, 0);
    EXPECT_EQ(b->valueClass, 4);
    EXPECT_EQ(b->group, 3);
    EXPECT_EQ(b->layerPart1, 4);

    FireAccelEShot(unit, 2, 4, 1, 30, 0.5f, BulletGraphic::FromNumber(101), 0, 0);
    const EShot* acc = stage->eshotList.After(b);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->movement, 15);
    EXPECT_FLOAT_EQ(acc->param1, 0.5f);
    EXPECT_FLOAT_EQ(acc->param3, 0.1f);
    EXPECT_EQ(acc->iparam1, 30);
    FireAccelEShot(unit, 2, 4, 1, 0, 0, BulletGraphic::FromNumber(101), 0, 0);   // no frames: one frame
    EXPECT_FLOAT_EQ(stage->eshotList.After(acc)->param3, 3);

    while (stage->eshotList.HasFreeSlot()) Fire(10, 10, 0, 1, 0);
    EXPECT_EQ(stage->eshotList.Count(), 4095);
    const uint64_t before = StageStateHash(*stage);
    FireEShot(unit, 2, 0, BulletGraphic::FromNumber(101), 1, 0, 0, 0);
    FireAccelEShot(unit, 2, 4, 1, 30, 0, BulletGraphic::FromNumber(101), 0, 0);
    EXPECT_EQ(StageStateHash(*stage), before);
}

// ---- movement types --------------------------------------------------------------------------

struct MovementTrace {
    int32_t movement;
    int32_t frames;       // the last of the 150 frames in which a bullet of the sample was alive (0: none)
    int32_t count;        // bullets alive then
    float x, y;           // the oldest one's position then
    uint64_t draws;       // random words drawn in the 150 frames
    uint64_t hash;        // every bullet's position, velocity, age, type and graphic then
};

// Each sample fired alone at difficulty 3 with the ship at (210, 490), seed 5,
// then 150 frames of the bullet pass; the bullets are taken on the last frame they
// were alive, so a type whose bullet leaves early is taken while it flies (frame 0:
// as fired, for one that leaves on its first move).
const MovementTrace kGolden[] = {
#include "movement_golden.inc"
};

MovementTrace TraceSample(Scene_Stage& stage, const MovementSample& s) {
    stage.eshotList.Clear();
    ResetRandomForTests();
    SeedRandom(5);
    stage.eshotList.Spawn<EShot>(SampleParam(stage, s), 1, nullptr);
    MovementTrace t{s.movement, 0, 0, 0, 0, 0, 0};
    for (int f = 0; f <= 150; ++f) {
        if (f > 0) UpdateTaskList(stage.eshotList);
        const EShot* first = stage.eshotList.First();
        if (!first) continue;
        testing_support::StateHash h;
        stage.eshotList.ForEach([&](const EShot& b) {
            h.Add(b.x).Add(b.y).Add(b.vx).Add(b.vy).Add(b.age).Add(b.movement).Add(b.graphic);
        });
        t = {s.movement, f, stage.eshotList.Count(), first->x, first->y, 0, h.value()};
    }
    t.draws = RandomWordsDrawn();
    return t;
}

TEST_F(BulletTest, EveryMovementTypeFollowsItsGoldenTrace) {
    const bool print = std::getenv("VELMORA_PRINT_MOVEMENT_GOLDEN") != nullptr;
    ASSERT_EQ(kMovementSampleCount, 69);
    for (int i = 0; i < kMovementSampleCount; ++i) {
        const MovementTrace t = TraceSample(*stage, kMovementSamples[i]);
        if (print) {
            std::printf("    {%d, %d, %d, %.9g, %.9g, %llu, 0x%016llxULL},\n", t.movement, t.frames, t.count, t.x,
                        t.y, static_cast<unsigned long long>(t.draws), static_cast<unsigned long long>(t.hash));
            continue;
        }
        ASSERT_LT(static_cast<size_t>(i), sizeof kGolden / sizeof kGolden[0]);
        const MovementTrace& g = kGolden[i];
        SCOPED_TRACE(testing::Message() << "movement " << g.movement);
        EXPECT_EQ(t.movement, g.movement);
        EXPECT_EQ(t.frames, g.frames);
        EXPECT_EQ(t.count, g.count);
        EXPECT_EQ(t.x, g.x);
        EXPECT_EQ(t.y, g.y);
        EXPECT_EQ(t.draws, g.draws);
        EXPECT_EQ(t.hash, g.hash);
    }
}

// A heading from the list at which speed s x (sin a, cos a) comes out otherwise when s
// is first rounded to float; NaN when there is none.
float HeadingWhereRoundingShows(double s, const std::vector<float>& headings) {
    for (float a : headings) {
        const float vx = vmath::Mul(s, vmath::Sin(a)), vy = vmath::Mul(s, vmath::Cos(a));
        if (vx != vmath::Mul(vmath::F(s), vmath::Sin(a)) || vy != vmath::Mul(vmath::F(s), vmath::Cos(a))) return a;
    }
    return std::numeric_limits<float>::quiet_NaN();
}

TEST_F(BulletTest, DecimalSpeedsTakePartUnrounded) {
    std::vector<float> headings;
    for (int k = 0; k < 200; ++k) headings.push_back(vmath::F(0.05 + 0.0311 * k));
    // Movement, p2, i1, i2, passes to a frame of the constant speed, the speed; the
    // heading is p1 (p2 for type 42).
    struct Case {
        int32_t movement;
        float p2;
        int32_t i1, i2;
        int passes;
        double speed;
    };
    const Case cases[] = {{16, 0, 10, 50, 10, 0.01}, {30, 0, 1, 5, 10, 0.001},  {32, 1, 101, 5, 10, 0.01},
                          {34, 0, 1, 50, 70, 0.001}, {37, 1, 5, 50, 10, 0.03},  {42, 0, 100, 101, 3, 0.001},
                          {45, 0, 1, 0, 50, 0.001},  {46, 0, 1, 0, 50, 0.001}, {47, 0, 1, 0, 50, 0.001},
                          {48, 0.1f, 0, 1, 3, 0.35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "movement " << c.movement);
        const float a = HeadingWhereRoundingShows(c.speed, headings);
        ASSERT_FALSE(std::isnan(a));
        stage->eshotList.Clear();
        EShotParam p;
        p.x = 210;
        p.y = 270;
        p.movement = c.movement;
        p.param1 = a;
        p.param2 = c.movement == 42 ? a : c.p2;
        p.iparam1 = c.i1;
        p.iparam2 = c.i2;
        p.graphic = BulletGraphic::FromNumber(101);
        const EShot* b = Fire(p);
        for (int i = 0; i < c.passes; ++i) UpdateTaskList(stage->eshotList);
        ASSERT_EQ(stage->eshotList.First(), b);
        EXPECT_EQ(b->vx, vmath::Mul(c.speed, vmath::Sin(a)));
        EXPECT_EQ(b->vy, vmath::Mul(c.speed, vmath::Cos(a)));
    }
    // Type 65 heads half the angle to the ship; a start where that heading shows it.
    bool shown = false;
    for (int x = 0; x <= 420 && !shown; x += 7) {
        stage->eshotList.Clear();
        EShotParam p;
        p.x = static_cast<float>(x);
        p.y = 100;
        p.movement = 65;
        p.iparam1 = 100;
        p.graphic = BulletGraphic::FromNumber(101);
        const EShot* b = Fire(p);
        UpdateTaskList(stage->eshotList);
        UpdateTaskList(stage->eshotList);   // ages 0 and 1
        if (HeadingWhereRoundingShows(0.01, {b->param2}) != b->param2) continue;
        shown = true;
        EXPECT_EQ(b->vx, vmath::Mul(0.01, vmath::Sin(b->param2)));
        EXPECT_EQ(b->vy, vmath::Mul(0.01, vmath::Cos(b->param2)));
    }
    EXPECT_TRUE(shown);
    // A ray particle of kind 10 flies at 1.7058823, its heading value x 6.28318 / 1000.
    const Particle* ray = nullptr;
    float heading = 0;
    for (int32_t value = 1; value < 1000 && !ray; ++value) {
        heading = vmath::Div(vmath::Mul(value, 6.28318), 1000);
        if (HeadingWhereRoundingShows(1.7058823, {heading}) != heading) continue;
        ray = stage->particleList.Spawn(ParticleKind::kBombStreak, 100.0f, 100.0f, 0, value, 0.0f, 0.0f);
    }
    ASSERT_NE(ray, nullptr);
    UpdateTaskList(stage->particleList);
    EXPECT_EQ(ray->vx, vmath::Mul(1.7058823, vmath::Sin(heading)));
    EXPECT_EQ(ray->vy, vmath::Mul(1.7058823, vmath::Cos(heading)));
}

TEST_F(BulletTest, ADelayHoldsTheAgeButNotTheFlight) {
    EShot* late = Fire(100, 100, 0, 1, 22);
    EShot* now = Fire(300, 100, 0, 1, 22);
    late->delay = 3;
    late->param1 = now->param1 = 4;
    Step(2);   // now: aimed in its second frame
    EXPECT_FLOAT_EQ(late->y, 102);
    EXPECT_NE(now->vy, 1);
    Step(2);
    EXPECT_EQ(late->age, 1);
    EXPECT_FLOAT_EQ(late->vy, 1);
    EXPECT_FLOAT_EQ(late->y, 104);
    Step();   // aims when its age is 1: three frames after the other
    EXPECT_GT(late->vy, 3.5f);
}

TEST_F(BulletTest, AccelerationRampsItsSpeed) {
    EShotParam p;
    p.x = 210;
    p.y = 100;
    p.movement = 15;
    p.param2 = 4;
    p.param3 = 0.1f;
    p.iparam1 = 30;
    EShot* b = Fire(p);
    Step();
    EXPECT_NEAR(b->vy, 3.9f, 1e-5);
    Step(28);
    EXPECT_NEAR(b->vy, 1.1f, 1e-5);
    Step();
    EXPECT_NEAR(b->vy, 1.0f, 1e-5);   // the thirtieth frame on
    Step(5);
    EXPECT_NEAR(b->vy, 1.0f, 1e-5);
}

TEST_F(BulletTest, TheAimedShooterFiresByDifficultyAtAge120) {
    for (auto [difficulty, fired] : {std::pair{5, 0}, {4, 2}, {0, 1}}) {
        stage->eshotList.Clear();
        g_gameState.difficulty = static_cast<uint16_t>(difficulty);
        const Handle<EShot> h = Handle<EShot>::Of(Fire(210, 100, 0, 0, 9));
        Step(120);
        EXPECT_EQ(stage->eshotList.Count(), 1);
        Step();
        EXPECT_FALSE(Alive(h));   // gone at age 121, having fired at 120
        EXPECT_EQ(stage->eshotList.Count(), fired) << difficulty;
    }
}

TEST_F(BulletTest, BouncesAndReflections) {
    // 28 in a corner with one bounce left flips both parts and stops bouncing.
    EShot* corner = Fire(-1, -1, -2, -3, 28);
    corner->iparam1 = 1;
    Step();
    EXPECT_FLOAT_EQ(corner->vx, 2);
    EXPECT_FLOAT_EQ(corner->vy, 3);
    EXPECT_EQ(corner->iparam1, -1);
    corner->x = -5;
    Step();
    EXPECT_FLOAT_EQ(corner->vx, 2);

    // 45 reflects once a frame, from age 60 on only.
    EShot* wall = Fire(425, 100, 0, 0, 45);
    wall->iparam2 = 2;
    wall->param3 = 0;
    wall->age = 59;
    Step();
    EXPECT_FLOAT_EQ(wall->x, 425);   // age 59: no reflection
    wall->x = 425;
    wall->y = -3;
    Step();
    EXPECT_FLOAT_EQ(wall->x, 415);   // right wall first; the top waits
    EXPECT_EQ(wall->iparam2, 1);
    EXPECT_FLOAT_EQ(wall->y, -3);
}

TEST_F(BulletTest, RepeatingShooterStopsLowInTheField) {
    EShot* b = Fire(210, 430, 0, 0, 49);
    b->param1 = 2;
    b->param3 = 100;
    b->iparam1 = 5;
    b->iparam2 = 1;
    Step();
    EXPECT_EQ(stage->eshotList.Count(), 2);   // above y 440: fires
    b->y = 445;
    Step(5);
    EXPECT_EQ(stage->eshotList.Count(), 2);   // below: only counts
    EXPECT_EQ(b->iparam2, 5);
    b->iparam1 = 0;   // an interval of 0 never fires
    b->y = 100;
    Step(10);
    EXPECT_EQ(stage->eshotList.Count(), 2);
}

TEST_F(BulletTest, ReplacementsTakeOverAtTheirTime) {
    EShot* b = Fire(210, 100, 0, 2, 20, 231);
    b->iparam1 = 22;
    b->iparam2 = 60;
    b->param1 = 3;
    b->group = 4;
    const Handle<EShot> old = Handle<EShot>::Of(b);
    Step(61);   // replaced at age 61; the new bullet runs its first frame in the same pass
    EXPECT_FALSE(Alive(old));
    ASSERT_EQ(stage->eshotList.Count(), 1);
    const EShot* next = stage->eshotList.First();
    EXPECT_EQ(next->movement, 22);
    EXPECT_EQ(next->age, 1);
    EXPECT_EQ(next->graphic.Number(), 231);
    EXPECT_EQ(next->group, 4);
    EXPECT_FLOAT_EQ(next->vx, 0);
    EXPECT_FLOAT_EQ(next->vy, 0);
    Step();   // aims in the frame its age is 1
    EXPECT_NEAR(next->vx * next->vx + next->vy * next->vy, 9, 1e-4);

    // 26 off the left wall keeps its layers; off the right it takes the new graphic's.
    stage->eshotList.Clear();
    EShot* left = Fire(1, 100, -2, 0, 26, 101);
    left->iparam1 = 213;
    EShot* right = Fire(419, 300, 2, 0, 26, 101);
    right->iparam1 = 213;
    Step();
    ASSERT_EQ(stage->eshotList.Count(), 2);
    const EShot* fromLeft = stage->eshotList.First();
    const EShot* fromRight = stage->eshotList.After(fromLeft);
    EXPECT_FLOAT_EQ(fromLeft->x, 3);   // mirrored to 1, then its first frame
    EXPECT_FLOAT_EQ(fromLeft->vx, 2);
    EXPECT_EQ(fromLeft->graphic.Number(), 213);
    EXPECT_EQ(fromLeft->layerPart1, 8);   // 101's
    EXPECT_FLOAT_EQ(fromRight->x, 417);
    EXPECT_EQ(fromRight->layerPart1, 9);   // 213's
}

// Each builder hands its arguments to the parameters its type reads: a bullet built
// by name flies as the type's own example says.
TEST_F(BulletTest, BuildersFillTheParametersTheirTypeReads) {
    auto speed = [](const EShot* b) { return std::sqrt(b->vx * b->vx + b->vy * b->vy); };
    // Speed 4 dropping by 0.1 for 30 frames: 3.9 in the first, 1.0 from the thirtieth.
    EShotParam ramp{.x = 210, .y = 100};
    ramp.SetMove(MoveRampSpeed(0, 4, 0.1f, 30));
    EShot* r = Fire(ramp);
    Step();
    EXPECT_NEAR(speed(r), 3.9, 1e-5);
    Step(30);
    EXPECT_NEAR(speed(r), 1.0, 1e-4);

    // Slows to a stop at 40, then a still bullet takes over that aims at the ship at 3.
    stage->eshotList.Clear();
    EShotParam slow{.x = 210, .y = 100, .vy = 2, .graphic = BulletGraphic::FromNumber(231)};
    slow.SetMove(MoveSlowThenReplace(40, MoveAimAtStart(3)));
    Fire(slow);
    Step(42);
    ASSERT_EQ(stage->eshotList.Count(), 1);
    const EShot* next = stage->eshotList.First();
    EXPECT_EQ(next->movement, MoveType::kAimAtStart);
    EXPECT_EQ(next->age, 2);
    EXPECT_NEAR(speed(next), 3, 1e-5);
    EXPECT_GT(next->vy, 0);   // toward the ship below

    // Fires at the ship first after 5 frames, then every 10.
    stage->eshotList.Clear();
    EShotParam shooter{.x = 210, .y = 100};
    shooter.SetMove(MoveShootAtShip(2, 100, 10, 5));
    Fire(shooter);
    Step(4);
    EXPECT_EQ(stage->eshotList.Count(), 1);
    Step(21);
    EXPECT_EQ(stage->eshotList.Count(), 4);
}

// Asking whether a bullet stays changes nothing; only the step's own test replaces
// the bullet, draws or clears its draw parameter.
TEST_F(BulletTest, TheAliveQueryActsOnNothing) {
    struct Case {
        int32_t movement;
        float x, y, vx, vy;
        bool staysInStep;
        int madeInStep;      // bullets the step's test makes
        uint64_t drawsInStep;
    };
    const Case cases[] = {
        {20, 210, 100, 0, 0, false, 1, 0},   // past its time: replaced
        {21, 210, 100, 0, 0, false, 1, 0},
        {26, -1, 100, -2, 0, false, 1, 0},   // beyond the left wall: reflected
        {51, 100, -1, 0, -3, false, 1, 2},   // leaving through the top: rains down
        {50, 210, 100, 0, 1, true, 0, 0},    // stays, its p3 cleared
    };
    for (const Case& c : cases) {
        stage->eshotList.Clear();
        ResetRandomForTests();
        SeedRandom(3);
        EShot* b = Fire(c.x, c.y, c.vx, c.vy, c.movement, 231);
        b->param3 = 0.5f;
        b->iparam1 = c.movement == 51 ? 100 : 213;
        b->iparam2 = 0;
        b->age = 1;
        const EShot& asked = *b;
        for (int i = 0; i < 2; ++i) EXPECT_EQ(asked.IsAlive(), c.staysInStep) << c.movement;
        EXPECT_EQ(stage->eshotList.Count(), 1) << c.movement;
        EXPECT_EQ(RandomWordsDrawn(), 0u) << c.movement;
        EXPECT_FLOAT_EQ(b->param3, 0.5f) << c.movement;

        EXPECT_EQ(b->StepLifetime(), c.staysInStep) << c.movement;
        EXPECT_EQ(stage->eshotList.Count(), 1 + c.madeInStep) << c.movement;
        EXPECT_EQ(RandomWordsDrawn(), c.drawsInStep) << c.movement;
        if (c.staysInStep) {
            EXPECT_FLOAT_EQ(b->param3, 0) << c.movement;
        }
    }
}

TEST_F(BulletTest, SpecialLifetimes) {
    g_gameState.difficulty = 5;
    EShot* still = Fire(210, 100, 0, 0, 64);   // as movement 63 fires it
    still->param2 = 0;
    const Handle<EShot> gone = Handle<EShot>::Of(Fire(210, 100, 0, 1, 67));
    const Handle<EShot> anchor = Handle<EShot>::Of(Fire(-900, -900, -5, -5, 0, 900));
    Step(200);
    EXPECT_FLOAT_EQ(still->x, 210);
    EXPECT_FLOAT_EQ(still->y, 100);
    EXPECT_FALSE(Alive(gone));
    EXPECT_TRUE(Alive(anchor));   // graphic 900 only leaves by movement 67
    anchor.Get()->movement = 67;
    Step();
    EXPECT_FALSE(Alive(anchor));
}

TEST_F(BulletTest, RandomDrawsOfTheRandomTypes) {
    struct Case {
        int32_t movement;
        float vx, vy;
        int frames;
        uint64_t draws;
    };
    const Case cases[] = {
        {24, 0, 0, 2, 1},    // one spread at age 1
        {40, 0, 1, 1, 2},    // a slow scatterer: two draws a shot
        {40, 0, 12, 1, 3},   // a fast one: three
        {44, 0, 0, 40, 1},   // the aim at age i1 - 1
        {0, 0, 0, 10, 0},
    };
    for (const Case& c : cases) {
        stage->eshotList.Clear();
        ResetRandomForTests();
        SeedRandom(3);
        EShot* b = Fire(210, 200, c.vx, c.vy, c.movement);
        b->iparam1 = c.movement == 44 ? 40 : 10;
        b->param1 = 2;
        Step(c.frames);
        EXPECT_EQ(RandomWordsDrawn(), c.draws) << c.movement;
    }
    // 51 leaving through the top: two draws, replaced by a falling bullet at y 0.
    stage->eshotList.Clear();
    ResetRandomForTests();
    SeedRandom(3);
    EShot* up = Fire(100, 1, 0, -3, 51);
    up->param1 = 3;
    up->param2 = 3.14159f;
    up->iparam1 = 100;
    Step();
    EXPECT_EQ(RandomWordsDrawn(), 2u);
    ASSERT_EQ(stage->eshotList.Count(), 1);
    const EShot* down = stage->eshotList.First();
    EXPECT_FLOAT_EQ(down->y, down->vy);   // from y 0
    EXPECT_GT(down->vy, 5);
    EXPECT_EQ(down->graphic.Number(), 232);
    EXPECT_EQ(down->layerPart1, 10);
}

TEST_F(BulletTest, TargetsThatAreGoneKeepTheirLastPlace) {
    // A bullet circling a particle keeps circling where the particle was.
    Particle* mark = stage->particleList.Spawn(ParticleKind::kDeathFluffDot, 200.0f, 200.0f);
    EShotParam p;
    p.movement = 60;
    p.param2 = 50;
    p.param3 = 0.1f;
    p.target = Handle<Character>::Of(mark);
    EShot* b = Fire(p);
    Step(3);
    stage->particleList.Delete(mark);
    Step(40);
    const float dx = b->x - 200, dy = b->y - 200;
    EXPECT_NEAR(dx * dx + dy * dy, 2500, 1);
}

TEST_F(BulletTest, ASuccessorOfABulletWhoseTargetIsGoneHeadsWhereTheTargetWas) {
    // Each bullet's target (a particle at (200, 200)) is gone before the bullet makes
    // its successors: a replacement (20, 21), a reflection (26), the ramp pair (42).
    struct Case {
        const char* name;
        float x, vx;
        int32_t movement, iparam1, iparam2;
        int successors;
    };
    const Case cases[] = {{"replaced", 100, 0, 20, 60, 5, 1},
                          {"replaced, slowing", 100, 1, 21, 60, 5, 1},
                          {"reflected", 5, -10, 26, 101, 0, 1},
                          {"ramp pair", 100, 0, 42, 5, 101, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage->eshotList.Clear();
        stage->particleList.Clear();
        Particle* mark = stage->particleList.Spawn(ParticleKind::kDeathFluffDot, 200.0f, 200.0f);
        EShotParam p;
        p.x = c.x;
        p.y = 100;
        p.vx = c.vx;
        p.movement = c.movement;
        p.param1 = 2;
        p.iparam1 = c.iparam1;
        p.iparam2 = c.iparam2;
        p.graphic = BulletGraphic::FromNumber(101);
        p.target = Handle<Character>::Of(mark);
        EShot* first = Fire(p);
        ASSERT_NE(first, nullptr);
        stage->particleList.Delete(mark);
        std::vector<const EShot*> successors;
        for (int f = 0; f < 10 && successors.empty(); ++f) {
            UpdateTaskList(stage->eshotList);
            stage->eshotList.ForEach([&](const EShot& b) {
                if (&b != first) successors.push_back(&b);
            });
        }
        ASSERT_EQ(successors.size(), static_cast<size_t>(c.successors));
        for (const EShot* s : successors) {
            EXPECT_FALSE(s->target.IsEmpty());
            EXPECT_EQ(s->target.handle.Get(), nullptr);
            EXPECT_EQ(s->target.lastX, 200);
            EXPECT_EQ(s->target.lastY, 200);
        }
    }
    // A replacement that circles its target circles where the target was.
    stage->eshotList.Clear();
    Particle* mark = stage->particleList.Spawn(ParticleKind::kDeathFluffDot, 200.0f, 200.0f);
    EShotParam p;
    p.x = 100;
    p.y = 100;
    p.movement = 20;
    p.param2 = 50;
    p.param3 = 0.1f;
    p.iparam1 = 60;
    p.iparam2 = 2;
    p.target = Handle<Character>::Of(mark);
    Fire(p);
    stage->particleList.Delete(mark);
    Step(40);
    const EShot* circling = stage->eshotList.First();
    ASSERT_NE(circling, nullptr);
    EXPECT_EQ(circling->movement, 60);
    const float dx = circling->x - 200, dy = circling->y - 200;
    EXPECT_NEAR(dx * dx + dy * dy, 2500, 1);
}

}  // namespace
