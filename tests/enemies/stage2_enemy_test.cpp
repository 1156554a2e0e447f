// The second stage's enemies, its heavy enemies and the test enemies: each class's
// flight, fire, lasers, rings and draws as a golden trace at every difficulty, the
// spawners and the ghost against a full pool, the spirit that kills itself, and the
// turns of their patterns that a trace would hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "enemy_fixture.h"
#include "enemies/stage2_enemies.h"
#include "enemies/stage2_large.h"
#include "enemies/test_enemies.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "stage/bullets/laser.h"
#include "stage/effects/particle.h"

namespace {

class Stage2EnemyTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        ResetSoundHandles();
        ASSERT_TRUE(LoadSounds());
        ASSERT_TRUE(stage->generatorList.HasFreeSlot());
    }
    // Fills the enemy pool with plain enemies (nothing of theirs moves or draws)
    // up to `free` spawns left.
    void FillEnemies(int free) {
        while (stage->enemyList.Capacity() - 1 - stage->enemyList.Count() > free) {
            Enemy* e = stage->enemyList.Spawn();
            ASSERT_NE(e, nullptr);
            e->x = 210;
            e->y = 270;
        }
    }
    int CountEnemies(int32_t kind) {
        int n = 0;
        stage->enemyList.ForEach([&](const Enemy& e) { n += e.kind == kind ? 1 : 0; });
        return n;
    }
};

TEST_F(Stage2EnemyTest, EveryClassFliesFiresAndThrowsLasersAsRecorded) {
    const TraceCase cases[] = {
#include "stage2_traces.inc"
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " d" + std::to_string(c.difficulty));
        EXPECT_EQ(Trace(c, true), c.trace);
    }
}

TEST_F(Stage2EnemyTest, SpawnersAndTheGhostCountASpawnButDrawNothingWithAFullPool) {
    struct Case {
        const char* what;
        uint16_t id;
        int32_t x, arg2, arg3;
        int32_t difficulty, frames;
        int32_t spawnKind;   // the class the spawner makes
        int spawns;          // made with room in the pool
    };
    const Case cases[] = {
        {"fairy spawner", 2008, 100, -10, 1, 2, 100, Stage2Kind::Elf2, 5},
        {"fluff-ball spawner", 2009, 100, 0, 6, 2, 100, Stage2Kind::Kedama2, 5},
        {"ghost", 2005, -20, 60, 0, 5, 300, Stage2Kind::Spirit2, 16},
    };
    for (const Case& c : cases) {
        int draws[2] = {0, 0};
        int made[2] = {0, 0};
        int counted[2] = {0, 0};
        for (int full = 0; full < 2; ++full) {
            SCOPED_TRACE(std::string(c.what) + (full ? " full" : ""));
            stage->enemyList.Clear();
            stage->eshotList.Clear();
            g_gameState.difficulty = static_cast<uint16_t>(c.difficulty);
            SeedRandom(31);
            Enemy* e = Create(c.id, c.x, c.arg2, c.arg3);
            ASSERT_NE(e, nullptr);
            const Handle<Enemy> spawner = Handle<Enemy>::Of(e);
            if (full) FillEnemies(0);
            const uint64_t before = RandomWordsDrawn();
            for (int f = 0; f < c.frames && spawner.Get(); ++f) EnemyFrame();
            draws[full] = static_cast<int>(RandomWordsDrawn() - before);
            made[full] = CountEnemies(c.spawnKind);
            if (auto* g = dynamic_cast<Elf2Generator*>(spawner.Get())) counted[full] = g->spawned;
            if (auto* g = dynamic_cast<Kedama2Generator*>(spawner.Get())) counted[full] = g->spawned;
        }
        SCOPED_TRACE(c.what);
        EXPECT_EQ(made[0], c.spawns);
        EXPECT_EQ(made[1], 0);
        EXPECT_EQ(counted[0], counted[1]) << "a spawn is counted with or without a slot";
        // Each spawn draws once (a fire phase or a spirit's place); a refused one
        // draws nothing (and what the spawned ones fire draws nothing).
        EXPECT_EQ(draws[0] - draws[1], c.spawns);
    }
}

TEST_F(Stage2EnemyTest, ASpiritThatKillsItselfPaysAsIfShot) {
    for (int32_t d : {0, 5}) {
        SCOPED_TRACE("d" + std::to_string(d));
        stage->enemyList.Clear();
        stage->eshotList.Clear();
        stage->itemList.Clear();
        stage->particleList.Clear();
        g_gameState.difficulty = static_cast<uint16_t>(d);
        g_gameState.killsTotal = 0;
        g_gameState.scoreLow = 0;
        const Handle<Enemy> spirit = Handle<Enemy>::Of(Create(2006, 150, 100, 0, 1));
        ASSERT_TRUE(spirit.IsAlive());
        const int32_t lastAge = (d == 0 ? 80 : 42) + 60;
        int frames = 0;
        while (spirit.Get() && frames < 400) {
            ++frames;
            EnemyFrame();
            // Enemies act before they age: the frame that sees age n is frame n + 1.
            if (frames == 61) {
                EXPECT_EQ(spirit.Get()->flags, UnitFlag::Variant) << "shootable from age 60";
            }
            stage->RemoveMarkedEnemies();
        }
        EXPECT_EQ(frames, lastAge + 1);
        EXPECT_EQ(stage->eshotList.Count(), d == 0 ? 4 : 5 * 8);
        EXPECT_EQ(g_gameState.killsTotal, 1);
        EXPECT_EQ(g_gameState.scoreLow, 3000);
        EXPECT_EQ(stage->itemList.Count(), 1);
        int bursts = 0;
        stage->particleList.ForEach(
            [&](const Particle& p) { bursts += p.kind == ParticleKind::kDeathSpiritFade ? 1 : 0; });
        EXPECT_EQ(bursts, 1);
    }
}

TEST_F(Stage2EnemyTest, EveryClassKillsForItsTablesRadiusScoreDropAndBurst) {
    struct Case {
        uint16_t id;
        float radius;
        int32_t score, drop, effect;
    };
    const Case cases[] = {
        {1001, 10, 2000, 1, 11},  {1002, 10, 3000, 1, 13}, {1003, 10, 1000, 1, 12}, {1004, 25, 5000, 3, 17},
        {1005, 25, 6000, 2, 6},   {1006, 10, 3000, 1, 4},  {1007, 25, 15000, 2, 15}, {1008, 25, 10000, 2, 14},
        {2001, 25, 5000, 3, 16},  {2002, 10, 1000, 1, 12}, {2003, 10, 1000, 1, 13}, {2004, 10, 1000, 1, 10},
        {2005, 25, 6000, 2, 6},   {2006, 10, 3000, 1, 4},  {2007, 10, 1000, 1, 11},
        {2008, 0, 0, 0, 0},       {2009, 0, 0, 0, 0},   // the spawners: nothing to hit, nothing paid
        {2010, 25, 10000, 4, 14}, {2011, 75, 30000, 4, 9}, {2012, 25, 2000, 1, 1}, {2015, 25, 2000, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        stage->enemyList.Clear();
        const Enemy* e = Create(c.id, 210, 100, 1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->HitRadius(), c.radius);
        EXPECT_EQ(e->ScoreValue(), c.score);
        EXPECT_EQ(e->DropKind(), c.drop);
        EXPECT_EQ(e->DeathEffect(), c.effect);
    }
}

TEST_F(Stage2EnemyTest, SpawnersKeepTheirRhythmAndSides) {
    g_gameState.difficulty = 2;
    // A type outside 1..4 ends on its first frame without spawning.
    Enemy* idle = Create(2008, 100, -10, 7);
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(idle->Step());
    stage->enemyList.Clear();

    // Bit 0x02: every 30 frames; left of the middle the stream alternates 20 pixels
    // right and left of the spawner, and with bit 0x01 the other way round.
    for (int32_t bits : {2, 3}) {
        SCOPED_TRACE("bits " + std::to_string(bits));
        stage->enemyList.Clear();
        ASSERT_NE(Create(2009, 100, bits, 3), nullptr);
        std::vector<std::pair<int, float>> spawns;   // frame, x
        for (int f = 1; f <= 70; ++f) {
            const int before = CountEnemies(Stage2Kind::Kedama2);
            EnemyFrame();
            if (CountEnemies(Stage2Kind::Kedama2) > before) {
                Enemy* last = nullptr;
                for (Enemy* en = stage->enemyList.First(); en; en = stage->enemyList.After(en)) last = en;
                spawns.push_back({f, last->x});
                EXPECT_EQ(static_cast<Kedama2*>(last)->variant, bits == 2 ? 1 : 0) << "its drift leads away";
            }
        }
        const float side = bits == 2 ? 20.0f : -20.0f;
        // Ages 1, 31 and 61 (an enemy acts before it ages).
        const std::vector<std::pair<int, float>> expected = {{2, 100 + side}, {32, 100 - side}, {62, 100 + side}};
        EXPECT_EQ(spawns, expected);
    }
}

TEST_F(Stage2EnemyTest, TheGhostDropsItsSpiritsAcrossTheField) {
    g_gameState.difficulty = 5;
    Enemy* ghost = Create(2005, 150, 200, 0);   // already past x 140: its timer starts at once
    ASSERT_NE(ghost, nullptr);
    for (int f = 1; f <= 60; ++f) EnemyFrame();
    EXPECT_EQ(CountEnemies(Stage2Kind::Spirit2), 15);
    EnemyFrame();
    std::vector<float> xs;   // oldest first
    stage->enemyList.ForEach([&](const Enemy& e) {
        if (e.kind == Stage2Kind::Spirit2) xs.push_back(e.x);
    });
    ASSERT_EQ(xs.size(), 16u);
    EXPECT_FLOAT_EQ(xs.front(), 30);
    EXPECT_FLOAT_EQ(xs.back(), 390);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    for (int f = 0; f < 30; ++f) EnemyFrame();
    EXPECT_EQ(CountEnemies(Stage2Kind::Spirit2), 16);
}

TEST_F(Stage2EnemyTest, TheFairiesOfTheEasiestDifficultyNeverFire) {
    for (int32_t d : {0, 1}) {
        SCOPED_TRACE("d" + std::to_string(d));
        stage->enemyList.Clear();
        stage->eshotList.Clear();
        g_gameState.difficulty = static_cast<uint16_t>(d);
        Enemy* elf = Create(2007, 210, 100, 0);   // variant 0 stands in the firing box
        ASSERT_NE(elf, nullptr);
        for (int f = 0; f < 200; ++f) EnemyFrame();
        if (d == 0) {
            EXPECT_EQ(stage->eshotList.Count(), 0);
        } else {
            EXPECT_GT(stage->eshotList.Count(), 0);
        }
    }
}

TEST_F(Stage2EnemyTest, TheTenguTakesItsAimAndItsDamageBySide) {
    struct Case {
        bool fromRight;
        float targetX;
        float damageWhileHolding;
        bool aimed;
    };
    for (const Case& c : {Case{false, 150, 0.6f, true}, Case{true, 270, 1.0f, false}}) {
        SCOPED_TRACE(c.fromRight ? "from the right" : "from the left");
        stage->enemyList.Clear();
        g_gameState.difficulty = 0;
        Enemy* e = Create(2010, static_cast<int32_t>(c.targetX), 100, c.fromRight ? 1 : 0);
        ASSERT_NE(e, nullptr);
        auto* tengu = static_cast<Tengu2*>(e);
        EXPECT_EQ(tengu->x, c.fromRight ? 480 : -60);
        EXPECT_EQ(tengu->damageFactor, 0.6f);
        while (tengu->state == 0) EnemyFrame();
        EXPECT_EQ(tengu->damageFactor, c.damageWhileHolding);
        EXPECT_EQ(tengu->vx, 0);
        const float aim = c.aimed ? AngleToShip(tengu->x, tengu->y) : 0.0f;
        EXPECT_EQ(tengu->storedAngle, aim);
    }
}

TEST_F(Stage2EnemyTest, TheTenguLeavesSidewaysAndIsGoneOnceOffTheField) {
    // After its hold it flies out level at 1.5 a frame, back the way it came: it
    // must leave the pool (and stop being a homing target) once past the field's
    // side, not linger off-screen to the stage's end.
    for (const bool fromRight : {false, true}) {
        SCOPED_TRACE(fromRight ? "from the right" : "from the left");
        stage->enemyList.Clear();
        g_gameState.difficulty = 5;
        Enemy* e = Create(2010, fromRight ? 270 : 150, 100, fromRight ? 1 : 0);
        ASSERT_NE(e, nullptr);
        const Handle<Character> handle = Handle<Character>::Of(e);
        auto* tengu = static_cast<Tengu2*>(e);
        while (tengu->state < 2) EnemyFrame();
        EXPECT_EQ(tengu->vx, fromRight ? -1.5f : 1.5f);
        EXPECT_EQ(tengu->vy, 0);
        int frames = 0;
        float lastX = tengu->x;
        while (const Character* live = handle.Get()) {
            lastX = live->x;
            ASSERT_LT(++frames, 1000) << "still in the pool at x " << lastX;
            EnemyFrame();
        }
        // Gone just past the field's side (the alive test's margin), on the side it left by.
        if (fromRight) EXPECT_LT(lastX, -120);
        else EXPECT_GT(lastX, 540);
        EXPECT_EQ(stage->enemyList.Count(), 0);
    }
}

TEST_F(Stage2EnemyTest, TheCartsArmsFireHalfAPeriodApartAndTurnOn) {
    // Difficulty 0: each arm fires a volley of five rings of five, a frame apart,
    // every 120 frames; the second arm half a period after the first.
    g_gameState.difficulty = 0;
    Enemy* cart = Create(2011, 210, 150);
    ASSERT_NE(cart, nullptr);
    std::vector<int> firing;
    std::vector<float> volleyAngles[2];   // each arm's first bullet of each volley
    for (int f = 1; f <= 366; ++f) {
        const int before = stage->eshotList.Count();
        EnemyFrame();
        const int made = stage->eshotList.Count() - before;
        if (made == 0) continue;
        firing.push_back(f);
        EXPECT_EQ(made, 5) << "one ring of five at age " << f;
        int seen = 0;
        stage->eshotList.ForEach([&](const EShot& b) {
            if (seen++ != before) return;
            const int arm = b.graphic.Number() == 251 ? 0 : 1;
            EXPECT_EQ(b.graphic.Number(), arm == 0 ? 251 : 252);
            EXPECT_EQ((f - 122) / 60 % 2, arm) << "frame " << f;
            if ((f - 122) % 60 == 0) volleyAngles[arm].push_back(vmath::Atan2(b.vx, b.vy));
        });
    }
    std::vector<int> expected;
    for (int start : {122, 182, 242, 302, 362})   // ages 121, 181, ... (acting before aging)
        for (int k = 0; k < 5; ++k) expected.push_back(start + k);
    EXPECT_EQ(firing, expected);
    // Each arm's spin grows by 0.1 a frame, so its next volley is turned on.
    ASSERT_EQ(volleyAngles[0].size(), 3u);
    ASSERT_EQ(volleyAngles[1].size(), 2u);
    EXPECT_NE(volleyAngles[0][0], volleyAngles[0][1]);
    EXPECT_NE(volleyAngles[1][0], volleyAngles[1][1]);
}

TEST_F(Stage2EnemyTest, LaserThrowersFireOnceOrOnTheirRhythm) {
    struct Case {
        uint16_t id;
        int32_t difficulty;
        int lasers;          // over the whole hold
        int firstLaserAge;   // counted from the first frame of the hold
        int firstFrameLasers;
    };
    const Case cases[] = {
        {2012, 0, 1, 3, 0}, {2012, 5, 5, 3, 0},
        {2015, 0, 11, 2, 0},   // every 20 frames from counter 0
        {2015, 3, 44, 1, 1},   // 65535 is a multiple of 5: the first two frames fire
        {2015, 4, 72, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " d" + std::to_string(c.difficulty));
        stage->enemyList.Clear();
        stage->generatorList.Clear();
        g_gameState.difficulty = static_cast<uint16_t>(c.difficulty);
        Enemy* e = Create(c.id, 210, 150);
        ASSERT_NE(e, nullptr);
        auto* thrower = static_cast<LaserThrower*>(e);
        while (thrower->state == 0) EnemyFrame();
        int hold = 0;
        int first = 0;
        int firstFrame = -1;
        while (thrower->state == 1) {
            ++hold;
            const uint64_t draws = RandomWordsDrawn();
            const int before = stage->generatorList.Count();
            EnemyFrame();
            const int made = stage->generatorList.Count() - before;
            if (hold == 1) firstFrame = made;
            if (made > 0 && first == 0) first = hold;
            // The spinning thrower draws twice a laser, the first draw unused.
            if (c.id == 2015) {
                EXPECT_EQ(static_cast<int>(RandomWordsDrawn() - draws), 2 * made);
            }
        }
        EXPECT_EQ(hold, 212);
        EXPECT_EQ(first, c.firstLaserAge);
        EXPECT_EQ(firstFrame, c.firstFrameLasers);
        EXPECT_EQ(stage->generatorList.Count(), c.lasers);
        stage->generatorList.ForEach([&](const PLaserGenerator& g) {
            EXPECT_EQ(g.owner.Get(), thrower);
            EXPECT_EQ(g.pathMode, 0);
            EXPECT_EQ(g.nodeMode, 2);
            EXPECT_EQ(g.kind, 0);
            EXPECT_EQ(g.polarityA, 1);
            EXPECT_EQ(g.cooldown, 1);
            EXPECT_EQ(g.endLength, 30);
        });
    }
}

// ---- the test enemies ----------------------------------------------------------------

TEST_F(Stage2EnemyTest, TheLaserTargetAimsOnceAndItsLasersOutliveIt) {
    for (int32_t d : {0, 5}) {
        SCOPED_TRACE("d" + std::to_string(d));
        stage->enemyList.Clear();
        stage->generatorList.Clear();
        g_gameState.difficulty = static_cast<uint16_t>(d);
        ship->x = 210;
        const float aim = AngleToShip(210, 150);
        Enemy* e = Create(9001, 210, 150);
        ASSERT_NE(e, nullptr);
        for (int f = 0; f < 121; ++f) EnemyFrame();
        EXPECT_EQ(stage->generatorList.Count(), 0);
        EnemyFrame();   // age 121: the aim; with one frame between pairs, the first pair
        auto* target = static_cast<Dummy1*>(e);
        EXPECT_EQ(target->aimAngle, aim);
        EXPECT_EQ(stage->generatorList.Count(), d == 5 ? 2 : 0);
        ship->x = 30;   // the aim is not taken again
        for (int f = 0; f < 60; ++f) EnemyFrame();
        EXPECT_EQ(target->aimAngle, aim);
        EXPECT_EQ(stage->generatorList.Count(), d == 5 ? 50 : 14);
        // The last pair starts both lasers at the aim point, one of each polarity.
        std::vector<const PLaserGenerator*> heads;
        stage->generatorList.ForEach([&](const PLaserGenerator& g) { heads.push_back(&g); });
        ASSERT_GE(heads.size(), 2u);
        const PLaserGenerator* pair[2] = {heads[heads.size() - 2], heads.back()};
        EXPECT_NEAR(pair[0]->x, pair[1]->x, 0.01);
        EXPECT_NEAR(pair[0]->y, pair[1]->y, 0.01);
        EXPECT_EQ(pair[0]->kind, 0);
        EXPECT_EQ(pair[1]->kind, 1);
        EXPECT_EQ(pair[0]->polarityA + pair[1]->polarityB, 2);
        // Lasers that fly free (path mode 0) keep going when their thrower is shot.
        stage->enemyList.Delete(e);
        PLaserGenerator* g = stage->generatorList.First();
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->Update());
        EXPECT_EQ(g->endCounter, 0);
    }
}

TEST_F(Stage2EnemyTest, TheFountainDrawsAllItsNumbersEvenWithNoRoomForBullets) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "room");
        stage->enemyList.Clear();
        stage->eshotList.Clear();
        g_gameState.difficulty = 0;
        Enemy* e = Create(9003, 210, 200);
        ASSERT_NE(e, nullptr);
        for (int f = 0; f < 121; ++f) EnemyFrame();
        if (full) FillPool(stage->eshotList, 0, TestBulletParam(0, 0, 0), uint8_t{1}, nullptr);
        const int before = stage->eshotList.Count();
        const uint64_t draws = RandomWordsDrawn();
        EnemyFrame();
        EXPECT_EQ(static_cast<int>(RandomWordsDrawn() - draws), 5 * 4);
        EXPECT_EQ(stage->eshotList.Count() - before, full ? 0 : 10);
        for (int f = 0; f < 100; ++f) EnemyFrame();
        EXPECT_EQ(RandomWordsDrawn() - draws, 20u) << "one fountain only";
    }
}

TEST_F(Stage2EnemyTest, TheObstacleStopsAtTheShipsHeightAndSlidesToItsSide) {
    struct Case {
        float shipX;
        float slide;
    };
    for (const Case& c : {Case{100, -1}, Case{210, 1}, Case{300, 1}}) {
        SCOPED_TRACE("ship at x " + std::to_string(c.shipX));
        stage->enemyList.Clear();
        stage->barrierList.Clear();
        ship->x = c.shipX;
        ship->y = 300;
        Enemy* e = Create(9002, 210, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->y, -40);
        auto* obstacle = static_cast<Dummy2*>(e);
        int stopFrame = 0;
        for (int f = 1; f <= 400 && !stopFrame; ++f) {
            EnemyFrame();
            if (obstacle->stopped) stopFrame = f;
        }
        ASSERT_GT(stopFrame, 0);
        EXPECT_GT(obstacle->y, 300);
        for (int f = 0; f < 9; ++f) EnemyFrame();
        EXPECT_EQ(obstacle->vx, 0) << "rests ten frames after it stopped";
        EnemyFrame();
        EXPECT_EQ(obstacle->vx, c.slide);
        const Barrier* ring = obstacle->ring.Get();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->colour, BarrierColour::Purple);
        EXPECT_EQ(ring->radius, 40);
    }
}

TEST_F(Stage2EnemyTest, TheFlagOfTheFanTargetOnlyChangesItsColour) {
    std::string traces[2];
    for (uint8_t flag : {0, 1}) {
        stage->enemyList.Clear();
        stage->eshotList.Clear();
        g_gameState.difficulty = 2;
        Enemy* e = Create(9005, 210, 150, 0, flag);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->flags, flag);
        for (int f = 0; f < 300; ++f) EnemyFrame();
        ASSERT_GT(stage->eshotList.Count(), 0);
        stage->eshotList.ForEach([&](const EShot& b) {
            EXPECT_EQ(b.graphic.Number(), flag ? 202 : 201);
            traces[flag] += std::to_string(b.vx) + "," + std::to_string(b.vy) + ";";
        });
    }
    EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(Stage2EnemyTest, ATestTimelinePlacesTheFiveTestEnemies) {
    stage->script.items = {EnemyEvent(10, 9001, 120, 150), EnemyEvent(10, 9002, 300, 0),
                           EnemyEvent(20, 9003, 210, 200), EnemyEvent(20, 9004, 320, 120),
                           EnemyEvent(30, 9005, 100, 100, 0, 1)};
    stage->script.Rewind();
    g_gameState.difficulty = 2;
    int made = 0;
    bool purpleRing = false;
    for (int32_t frame = 0; frame <= 400; ++frame) {
        stage->script.Dispatch(g_gameState.difficulty, frame);
        made = std::max(made, stage->enemyList.Count());
        EnemyFrame();
        stage->barrierList.ForEach([&](const Barrier& b) { purpleRing |= b.colour == BarrierColour::Purple; });
    }
    EXPECT_EQ(made, 5);
    EXPECT_EQ(CountEnemies(TestEnemyKind::Target), 4);   // the four still targets stay
    EXPECT_TRUE(purpleRing);
    EXPECT_GT(stage->generatorList.Count(), 0);   // the laser target's pairs
    int fountain = 0;
    int rings[2] = {0, 0};
    int fans = 0;
    stage->eshotList.ForEach([&](const EShot& b) {
        fountain += b.movement == 17 ? 1 : 0;
        if (b.graphic.Number() == 251 || b.graphic.Number() == 252) ++rings[b.graphic.Number() - 251];
        fans += b.graphic.Number() == 202 ? 1 : 0;
    });
    EXPECT_EQ(fountain, 2 * 12);
    EXPECT_GT(rings[0], 0);
    EXPECT_GT(rings[1], 0);
    EXPECT_GT(fans, 0);
}

}  // namespace
