// Particles: lifetimes and alive rules, motion, the generator kinds with their
// random draws (with a free and a full pool), and following owners.
#include <cmath>
#include <vector>

#include "bullet_fixture.h"

namespace {

using ParticleTest = BulletTest;
using P = ParticleKind;

// The pass that removes a particle of the kind made with the given age.
int RemovedOnPass(Scene_Stage& stage, int32_t kind, int32_t age) {
    stage.particleList.Clear();
    Particle* p = stage.particleList.Spawn(Kind(kind), 100.0f, 100.0f, age, 0, 0.0f, 0.0f);
    const Handle<Particle> h = Handle<Particle>::Of(p);
    int pass = 0;
    while (h.Get() && pass < 1000) {
        UpdateTaskList(stage.particleList);
        ++pass;
    }
    return pass;
}

TEST_F(ParticleTest, LifetimesAndAliveRules) {
    struct Case {
        int32_t kind, age, frames;
    };
    const Case cases[] = {
        {1, 0, 30},    {2, 0, 21},    {26, 0, 28},   {46, 0, 301},  {63, 0, 161}, {90, 30, 9},
        {104, 0, 1},   {105, 40, 39}, {123, 0, 4},   {131, 0, 91},  {0, 0, 301},  {200, 0, 301},
        {94, 0, 19},   {116, 0, 56},  {12, 0, 2},    {86, 0, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(RemovedOnPass(*stage, c.kind, c.age), c.frames) << c.kind;
    for (auto [kind, life] : {std::pair{4, 9999}, {24, 40}, {59, 96}, {86, 1}, {100, 1}, {83, 210}})
        EXPECT_EQ(Particle::Lifetime(Kind(kind)), life) << kind;
    EXPECT_EQ(stage->particleList.Spawn(P::kDebris, 0.0f, 0.0f)->lifetime, 60);
}

TEST_F(ParticleTest, Motions) {
    Particle* rising = stage->particleList.Spawn(P::kBombGlow, 100.0f, 100.0f);
    Particle* ray = stage->particleList.Spawn(P::kBombRayLong, 100.0f, 100.0f, 0, 250, 0.0f, 0.0f);   // a quarter turn
    Particle* damped = stage->particleList.Spawn(P::kDeathShard, 100.0f, 100.0f, 10.0f, 0.0f);
    Particle* falling = stage->particleList.Spawn(P::kDeathChunk, 100.0f, 100.0f, 0.0f, 0.0f);
    Step(2);
    EXPECT_NEAR(rising->vy, -8.3f, 1e-5);   // -8 at age 1, 0.3 more a frame
    EXPECT_NEAR(ray->vx, (90 - 1) * 4.0f / 90, 1e-4);
    EXPECT_NEAR(ray->vy, 0, 1e-4);
    EXPECT_NEAR(damped->vx, 6.4f, 1e-5);
    EXPECT_NEAR(falling->vy, 0.03f * 0.82f + 0.03f, 1e-6);
    // A falling petal's speed is set once, from its value.
    Particle* petal = stage->particleList.Spawn(P::kPetal, 100.0f, 100.0f, 0, 11, 0.0f, 0.0f);
    Step(2);
    EXPECT_NEAR(petal->vy, 0.2f * 2 + 1.4f, 1e-5);
    EXPECT_NEAR(petal->vx, 0.01f * 4 - 0.03f, 1e-6);
}

TEST_F(ParticleTest, OnePassOfEachDampingAndRayKind) {
    // One pass from the given age: each damping factor, the falling ones, the three
    // bomb rays (a streak stops at age 85), the spark scaled once at age 1.
    struct Case {
        int32_t kind, age, value;
        float vx, vy, afterX, afterY;
    };
    const Case cases[] = {
        {1, 0, 0, 10, 0, 9, 0},           {16, 0, 0, 10, 0, 9.5f, 0},    {39, 0, 0, 10, 0, 9.8f, 0},
        {41, 0, 0, 10, 0, 9.7f, 0},       {114, 0, 0, 10, 0, 9.8f, 0},   {45, 0, 0, 10, 0, 9.7f, 0.03f},
        {52, 0, 0, 10, 0, 9.2f, 0.03f},   {8, 59, 0, 0, 0, 0, 3.9333334f / 60},
        {8, 30, 0, 1, 1, 0, 3.9333334f / 2},  {9, 89, 250, 0, 0, 4.0f / 90, 0},
        {10, 84, 0, 0, 0, 0, 1.7058823f}, {10, 85, 0, 1, 1, 0, 0},
        {11, 1, 20, 1, 2, 2, 4},          {11, 2, 20, 1, 2, 1, 2},       {19, 5, 0, 0, 0, 0, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " age " << c.age);
        stage->particleList.Clear();
        Particle* p = stage->particleList.Spawn(Kind(c.kind), 100.0f, 100.0f, c.age, c.value, c.vx, c.vy);
        UpdateTaskList(stage->particleList);
        EXPECT_NEAR(p->vx, c.afterX, 1e-5);
        EXPECT_NEAR(p->vy, c.afterY, 1e-5);
    }
}

// New particles of the pass, by kind.
std::vector<const Particle*> Newer(Scene_Stage& stage, const Particle* after) {
    std::vector<const Particle*> v;
    for (const Particle* p = after ? stage.particleList.After(after) : stage.particleList.First(); p;
         p = stage.particleList.After(p))
        v.push_back(p);
    return v;
}

TEST_F(ParticleTest, TheBurstRingThrowsDebrisFartherEachTime) {
    stage->particleList.Spawn(P::kHomingBurst, 210.0f, 270.0f);
    const int ages[] = {6, 14, 22, 30, 38};
    int made = 0;
    for (int frame = 0; frame < 46; ++frame) {
        const Particle* last = nullptr;
        stage->particleList.ForEach([&](const Particle& p) { last = &p; });
        const uint64_t draws = RandomWordsDrawn();
        Step();
        const std::vector<const Particle*> fresh = Newer(*stage, last);
        for (int i = 0; i < 5; ++i) {
            if (frame != ages[i]) continue;
            ASSERT_EQ(static_cast<int>(fresh.size()), 2 * i) << "age " << frame;
            EXPECT_EQ(RandomWordsDrawn() - draws, 6u * i);   // angle, value, kind
            for (const Particle* d : fresh) {
                EXPECT_GE(d->kind, P::kDebris);
                EXPECT_LE(d->kind, P::kDebrisFast);
                EXPECT_NEAR(std::hypot(d->x - 210, d->y - 270), 36 + 48 * i, 0.5) << "age " << frame;
            }
            made += static_cast<int>(fresh.size());
        }
    }
    EXPECT_EQ(made, 20);
    int rings = 0;
    stage->particleList.ForEach([&](const Particle& p) { rings += p.kind == P::kHomingBurst; });
    EXPECT_EQ(rings, 0);   // gone after age 45
}

TEST_F(ParticleTest, AFullPoolStillDrawsTheAnglesOnly) {
    stage->particleList.Spawn(P::kHomingBurst, 210.0f, 270.0f);
    while (stage->particleList.HasFreeSlot()) stage->particleList.Spawn(P::kDeathFluffDot, 0.0f, 0.0f);
    const uint64_t before = RandomWordsDrawn();
    Step(40);
    EXPECT_EQ(RandomWordsDrawn() - before, 2u + 4 + 6 + 8);
    EXPECT_EQ(stage->particleList.Count(), 2999);
}

TEST_F(ParticleTest, SparkBurstAndRingGenerators) {
    struct Case {
        int32_t kind;
        int frames;
        int made;
        uint64_t draws;
    };
    const Case cases[] = {
        {76, 11, 5, 8},     // four flying sparks (two draws each) and one still
        {123, 4, 10, 20},   // five pairs, four draws a pair
        {134, 31, 8, 7},    // a still ring at once, seven more at age 30
    };
    for (const Case& c : cases) {
        stage->particleList.Clear();
        const uint64_t before = RandomWordsDrawn();
        stage->particleList.Spawn(Kind(c.kind), 200.0f, 200.0f);
        Step(c.frames);
        int children = 0;
        stage->particleList.ForEach([&](const Particle& p) { children += KindNumber(p.kind) != c.kind; });
        EXPECT_EQ(children, c.made) << c.kind;
        EXPECT_EQ(RandomWordsDrawn() - before, c.draws) << c.kind;
    }
}

TEST_F(ParticleTest, RandomDrawsAtConstruction) {
    const uint64_t before = RandomWordsDrawn();
    Particle* spark = stage->particleList.Spawn(P::kGrazeStreak, 210.0f, 400.0f);
    EXPECT_EQ(RandomWordsDrawn() - before, 1u);
    // Away from the ship (below it), within a radian either way.
    EXPECT_LT(spark->vy, 0);
    EXPECT_NEAR(std::hypot(spark->vx, spark->vy), 5, 1e-4);
    Particle* flicker = stage->particleList.Spawn(P::kTwinkleLoop, 210.0f, 400.0f);
    EXPECT_EQ(flicker->value % 20, 0);
    EXPECT_LE(flicker->value, 100);
    stage->particleList.Spawn(P::kShotHit, 0.0f, 0.0f);
    EXPECT_EQ(RandomWordsDrawn() - before, 2u);
    // The spawning helpers make the same particles; a full pool makes none and draws nothing.
    SpawnParticle(P::kGrazeRound, 210.0f, 400.0f);
    SpawnParticleWithOwner(P::kGaugeOverThreshold, 0.0f, 0.0f, 0, Ship());
    EXPECT_EQ(RandomWordsDrawn() - before, 3u);
    const Particle* caption = stage->particleList.First();
    while (stage->particleList.After(caption)) caption = stage->particleList.After(caption);
    EXPECT_EQ(caption->kind, P::kGaugeOverThreshold);
    EXPECT_EQ(caption->owner.Get(), stage->Ship());
    while (stage->particleList.HasFreeSlot()) stage->particleList.Spawn(P::kDeathFluffDot, 0.0f, 0.0f);
    SpawnParticle(P::kGrazeStreak, 210.0f, 400.0f);
    EXPECT_EQ(RandomWordsDrawn() - before, 3u);
}

TEST_F(ParticleTest, FallingDebrisSparksAndAuraMarks) {
    // Debris falls from its kind's start speed, speeding up by its gravity and by
    // (value / 10) mod 10 hundredths, capped at 3 before that factor; sparks are
    // damped by 0.93 - 0.1 (value mod 4). Kind, value, start vy, passes, vy after.
    struct Case {
        int32_t kind, value;
        float vy;
        int passes;
        float after;
    };
    const Case cases[] = {
        {61, 35, 0, 2, 0.31f * 1.03f},           {61, 35, 0, 3, (0.31f * 1.03f + 0.01f) * 1.03f},
        {62, 0, 0, 2, 0.108f},                   {63, 90, 0, 2, 0.605f * 1.09f},
        {63, 7, 0, 2, 0.605f},                   {61, 50, 0, 1, 0.01f * 1.05f},
        {75, 2, 10, 1, 7.3f},                    {75, 3, 10, 2, 10 * 0.63f * 0.63f},
        {75, 4, 10, 1, 9.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value << " passes " << c.passes);
        stage->particleList.Clear();
        Particle* p = stage->particleList.Spawn(Kind(c.kind), 100.0f, 100.0f, 0, c.value, 0.0f, c.vy);
        for (int i = 0; i < c.passes; ++i) UpdateTaskList(stage->particleList);
        EXPECT_NEAR(p->vy, c.after, 1e-5);
    }
    // The cap: a fast piece falls at 3 x its factor.
    stage->particleList.Clear();
    Particle* fast = stage->particleList.Spawn(P::kDebrisFloating, 100.0f, 100.0f, 5, 20, 0.0f, 5.0f);
    UpdateTaskList(stage->particleList);
    EXPECT_NEAR(fast->vy, 3 * 1.02f, 1e-5);

    // Kind 65 is thrown at age 1 with two draws, vx = 1.5 f1 and vy = f2 - 0.35, and
    // gains 0.3 a frame.
    ResetRandomForTests();
    SeedRandom(77);
    const int f1 = GetRandomUpTo(100), f2 = GetRandomUpTo(100);
    ResetRandomForTests();
    SeedRandom(77);
    stage->particleList.Clear();
    Particle* thrown = stage->particleList.Spawn(P::kShotThrow, 100.0f, 100.0f, 0, 0, 0.0f, 0.0f);
    UpdateTaskList(stage->particleList);   // age 0: only the gravity
    EXPECT_EQ(RandomWordsDrawn(), 0u);
    UpdateTaskList(stage->particleList);
    EXPECT_EQ(RandomWordsDrawn(), 2u);
    EXPECT_NEAR(thrown->vx, 1.5f * (f1 - 50) / 50.0f, 1e-6);
    EXPECT_NEAR(thrown->vy, (f2 - 50) / 50.0f - 0.35f + 0.3f, 1e-6);
    UpdateTaskList(stage->particleList);
    EXPECT_EQ(RandomWordsDrawn(), 2u);
    EXPECT_NEAR(thrown->vy, (f2 - 50) / 50.0f - 0.35f + 0.6f, 1e-6);

    // Kinds 72 and 73 sit on their owner's aura ring (the ship's; other owners have
    // none) at the angle value / 1000, standing still.
    const Handle<Character> ship = Handle<Character>::Of(stage->Ship());
    const float r = stage->Ship()->AuraRadius();
    ASSERT_GT(r, 0);
    Particle* right = stage->particleList.Spawn(P::kAuraMark, 0.0f, 0.0f, 1571, ship);
    Particle* below = stage->particleList.Spawn(P::kAuraMark2, 0.0f, 0.0f, 0, ship);
    Particle* mark = stage->particleList.Spawn(P::kDeathFluffDot, 300.0f, 300.0f);
    Particle* onMark = stage->particleList.Spawn(P::kAuraMark, 0.0f, 0.0f, 1571, Handle<Character>::Of(mark));
    UpdateTaskList(stage->particleList);
    EXPECT_NEAR(right->x, 210 + r * std::sin(1.571f), 1e-3);
    EXPECT_NEAR(right->y, 490 + r * std::cos(1.571f), 1e-3);
    EXPECT_NEAR(below->x, 210, 1e-4);
    EXPECT_NEAR(below->y, 490 + r, 1e-4);
    EXPECT_EQ(right->vx, 0);
    EXPECT_FLOAT_EQ(onMark->x, 300);
    EXPECT_FLOAT_EQ(onMark->y, 300);
}

TEST_F(ParticleTest, FollowersFollowWhileTheirOwnerLives) {
    const Handle<Character> ship = Handle<Character>::Of(stage->Ship());
    Particle* level = stage->particleList.Spawn(P::kAbsorbLevel, 0.0f, 0.0f, 3, ship);
    Particle* glow = stage->particleList.Spawn(P::kAsterGlow, 0.0f, 0.0f, 0, ship);
    Particle* lone = stage->particleList.Spawn(P::kAsterGlow, 50.0f, 60.0f, 0, Handle<Character>{});
    Particle* ray = stage->particleList.Spawn(P::kThroughOwner, 0.0f, 0.0f, 0, ship);
    Particle* wide = stage->particleList.Spawn(P::kThroughOwnerWide, 0.0f, 0.0f, 0, ship);
    Step();
    EXPECT_FLOAT_EQ(level->x, 210);
    EXPECT_FLOAT_EQ(glow->y, 490);
    EXPECT_FLOAT_EQ(lone->x, 50);
    EXPECT_FLOAT_EQ(ray->y, 490 - 30 * 4);   // (age - 30) x 4 along angle 0
    EXPECT_FLOAT_EQ(wide->y, 490 - 45 * 6);   // (age - 45) x 6
    Ship().x = 100;
    Step();
    EXPECT_FLOAT_EQ(glow->x, 100);
    // A gone owner: the particle stays where it was.
    Particle* mark = stage->particleList.Spawn(P::kDeathFluffDot, 300.0f, 300.0f);
    Particle* follower = stage->particleList.Spawn(P::kShadowGlow, 0.0f, 0.0f, 0, Handle<Character>::Of(mark));
    Step();
    stage->particleList.Delete(mark);
    Step(3);
    EXPECT_FLOAT_EQ(follower->x, 300);
}

}  // namespace
