// Bombs and bullet clears: what each kind does to a bullet by its flags and state,
// the collecting bomb's timing, the sweeping rings and their centres, following the
// ship, cutting laser generators, the random draws of the bombs' particles, and the
// release's leaves (their draws with and without free slots, their fades and looks).
#include "play_fixture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/image_table.h"

namespace {

using BombTest = PlayTest;
using K = MyBombKind;
// Numbers no kind has: they last no frame and touch nothing.
constexpr MyBombKind kUnknown = static_cast<MyBombKind>(5);
constexpr MyBombKind kUnknown30 = static_cast<MyBombKind>(30);

// A bomb put straight into the pool at an age of our choosing.
MyBomb& PutBomb(Scene_Stage& s, MyBombKind kind, float x, float y, int32_t duration, int32_t age = 0) {
    MyBomb* b = s.myBombList.Spawn(kind, x, y, duration);
    b->age = age;
    return *b;
}

TEST_F(BombTest, WhatEachKindDoesToABulletByItsFlagsAndState) {
    using namespace AttackState;
    struct Case {
        const char* what;
        MyBombKind kind;
        int32_t duration, age;
        float bx, by;        // the bullet (the bomb stands at (0, 0))
        int polarity;        // 0 A, 1 B, -1 none
        uint8_t flags;
        int32_t state;
        uint16_t group;
        int32_t answer;
        int32_t valueClass;  // 1 untouched, 14 cancel mode 1, 17 cancel mode 2
    };
    const Case cases[] = {
        {"erase inside the ring", K::Erase, 10, 5, 500, 0, -1, 0, Normal, 0, BombHit::Erase, 1},
        {"erase outside the ring", K::Erase, 10, 5, 0, 600, -1, 0, Normal, 0, BombHit::None, 1},
        {"erase: not a Normal bullet", K::Erase, 10, 5, 10, 0, -1, 0, Cancelled, 0, BombHit::None, 1},
        {"erase: indestructible", K::Erase, 10, 5, 10, 0, -1, 0x04, Normal, 0, BombHit::None, 1},
        {"erase: only kinds 6 and 10", K::Erase, 10, 5, 10, 0, -1, 0x08, Normal, 0, BombHit::None, 1},
        {"attack end inside", K::AttackEnd, 30, 1, 30, 0, -1, 0, Normal, 0, BombHit::Cancel, 14},
        {"attack end outside", K::AttackEnd, 30, 1, 38, 0, -1, 0, Normal, 0, BombHit::None, 1},
        {"attack end reaches flag 3", K::AttackEnd, 30, 1, 30, 0, -1, 0x08, Normal, 0, BombHit::Cancel, 14},
        {"attack end: indestructible", K::AttackEnd, 30, 1, 30, 0, -1, 0x04, Normal, 0, BombHit::None, 1},
        {"ship death", K::ShipDeath, 75, 2, 0, 29, 0, 0, Normal, 0, BombHit::Cancel, 17},
        {"ship death: flag 3", K::ShipDeath, 75, 2, 0, 29, 0, 0x08, Normal, 0, BombHit::None, 1},
        {"release A: B bullet", K::Release, 0, 5, 119, 0, 1, 0, Normal, 0, BombHit::Cancel, 1},
        {"release A: A bullet", K::Release, 0, 5, 10, 0, 0, 0, Normal, 0, BombHit::None, 1},
        {"release A: plain bullet", K::Release, 0, 5, 10, 0, -1, 0, Normal, 0, BombHit::Cancel, 1},
        {"release A: beyond 120", K::Release, 0, 5, 121, 0, 1, 0, Normal, 0, BombHit::None, 1},
        {"release B: A bullet, flag 3", K::Release, 1, 5, 10, 0, 0, 0x08, Normal, 0, BombHit::Cancel, 1},
        {"release B: B bullet", K::Release, 1, 5, 10, 0, 1, 0, Normal, 0, BombHit::None, 1},
        {"kedama A: A bullet", K::PolarityA, 20, 1, 19, 0, 0, 0, Normal, 0, BombHit::Cancel, 1},
        {"kedama A: B bullet", K::PolarityA, 20, 1, 19, 0, 1, 0, Normal, 0, BombHit::None, 1},
        {"kedama A: beyond its radius", K::PolarityA, 20, 1, 21, 0, 0, 0, Normal, 0, BombHit::None, 1},
        {"kedama B: B bullet", K::PolarityB, 20, 1, 19, 0, 1, 0, Normal, 0, BombHit::Cancel, 1},
        {"both polarities", K::Both, 40, 1, 0, 39, -1, 0, Normal, 0, BombHit::Cancel, 1},
        {"both polarities: flag 3", K::Both, 40, 1, 0, 39, -1, 0x08, Normal, 0, BombHit::None, 1},
        {"group: its own", K::Group, 7, 1, 400, 400, -1, 0, Normal, 7, BombHit::Cancel, 14},
        {"group: another", K::Group, 7, 1, 1, 1, -1, 0, Normal, 8, BombHit::None, 1},
        {"pillar before age 31", K::Bravika, 0, 30, 0, -100, -1, 0, Normal, 0, BombHit::None, 1},
        {"pillar: above the curve", K::Bravika, 0, 31, 50, -34, -1, 0, Normal, 0, BombHit::Cancel, 14},
        {"pillar: below the curve", K::Bravika, 0, 31, 50, -33, -1, 0, Normal, 0, BombHit::None, 1},
        {"peldrin growing", K::Peldrin, 0, 30, 72, 0, -1, 0, Normal, 0, BombHit::Cancel, 17},
        {"peldrin: beyond", K::Peldrin, 0, 30, 73, 0, -1, 0, Normal, 0, BombHit::None, 1},
        {"peldrin grown", K::Peldrin, 0, 200, 0, 144, -1, 0, Normal, 0, BombHit::Cancel, 17},
        {"quorra", K::Quorra, 0, 10, 5, 0, -1, 0, Normal, 0, BombHit::Cancel, 17},
        {"quorra: beyond", K::Quorra, 0, 10, 7, 0, -1, 0, Normal, 0, BombHit::None, 1},
        {"fenwyl band", K::Fenwyl, 0, 100, 49, 300, -1, 0, Normal, 0, BombHit::Cancel, 14},
        {"fenwyl: outside the band", K::Fenwyl, 0, 100, -51, 0, -1, 0, Normal, 0, BombHit::None, 1},
        {"fenwyl band widening", K::Fenwyl, 0, 160, 69, 0, -1, 0, Normal, 0, BombHit::Cancel, 14},
        {"dallimer everywhere", K::Dallimer, 0, 119, 400, 500, -1, 0, Normal, 0, BombHit::Cancel, 14},
        {"dallimer: last 30 frames", K::Dallimer, 0, 120, 1, 1, -1, 0, Normal, 0, BombHit::None, 1},
        {"collect: cancelled, last frame", K::Collect, 2, 1, 500, 500, -1, 0, Cancelled, 0, BombHit::Collect, 1},
        {"collect: not yet", K::Collect, 2, 0, 0, 0, -1, 0, Cancelled, 0, BombHit::None, 1},
        {"collect: a Normal bullet", K::Collect, 2, 1, 0, 0, -1, 0, Normal, 0, BombHit::None, 1},
        {"collect: a flag-3 cancel point too", K::Collect, 2, 1, 0, 0, -1, 0x08, Cancelled, 0, BombHit::Collect, 1},
        {"collect: indestructible", K::Collect, 2, 1, 0, 0, -1, 0x04, Cancelled, 0, BombHit::None, 1},
        {"silent kill touches no bullet", K::Silent, 30, 10, 1, 0, -1, 0, Normal, 0, BombHit::None, 1},
        {"unknown kind", kUnknown, 30, 10, 1, 0, -1, 0, Normal, 0, BombHit::None, 1},
    };
    for (const Case& c : cases) {
        MyBomb& bomb = PutBomb(*stage, c.kind, 0, 0, c.duration, c.age);
        TestBullet* b = stage->eshotList.Spawn<TestBullet>(c.bx, c.by, 4.0f, c.polarity);
        b->flags = c.flags;
        b->state = c.state;
        b->group = c.group;
        EXPECT_EQ(bomb.HitBullet(*b), c.answer) << c.what;
        EXPECT_EQ(b->valueClass, c.valueClass) << c.what;
        stage->myBombList.Clear();
        stage->eshotList.Clear();
    }
}

TEST_F(BombTest, LifetimesByKind) {
    struct Case {
        MyBombKind kind;
        int32_t duration, life;
    };
    const Case cases[] = {{K::Erase, 20, 20},   {K::Collect, 60, 60},  {K::AttackEnd, 30, 30}, {K::ShipDeath, 75, 75},
                          {K::Release, 1, 30},  {K::Both, 120, 30},    {K::Group, 9, 2},        {K::Bravika, 0, 360},
                          {K::Peldrin, 0, 300}, {K::Quorra, 2, 240},   {K::Fenwyl, 0, 180},     {K::Dallimer, 0, 150},
                          {kUnknown, 99, 0},    {kUnknown30, 99, 0}};
    for (const Case& c : cases) {
        MyBomb& b = PutBomb(*stage, c.kind, 0, 0, c.duration);
        EXPECT_EQ(b.Lifetime(), c.life) << KindNumber(c.kind);
        int updates = 1;
        while (b.Update()) ++updates;
        EXPECT_EQ(updates, std::max(c.life, 1)) << KindNumber(c.kind);   // gone in the update reaching its life
        stage->myBombList.Clear();
        stage->particleList.Clear();
        stage->myShotList.Clear();
    }
}

// Frames of the bomb update and the bullet pass, as the play step runs them.
void BombFrame(Scene_Stage& s) {
    s.UpdateBombs();
    s.CollideBombsBullets();
}

TEST_F(BombTest, TheCollectingBombTakesCancelledBulletsInItsLastFrame) {
    for (int32_t duration : {2, 10, 60}) {
        stage->eshotList.Clear();
        TestBullet* b = stage->eshotList.Spawn<TestBullet>(300.0f, 100.0f, 4.0f, -1);
        b->state = AttackState::Cancelled;
        stage->absorbCount = 7;
        stage->absorbValueSum = 700;
        SpawnStageBomb(K::Collect, 0, 0, duration);
        for (int frame = 1; frame <= duration; ++frame) {
            BombFrame(*stage);
            EXPECT_EQ(b->state, frame == duration - 1 ? AttackState::Collected
                                : frame < duration - 1 ? AttackState::Cancelled : b->state)
                << duration << " " << frame;
            // The absorb tally is cleared in the update that leaves two frames.
            EXPECT_EQ(stage->absorbCount, frame >= duration - 2 && duration > 2 ? 0 : 7) << duration << " " << frame;
        }
        EXPECT_EQ(b->state, AttackState::Collected) << duration;
        EXPECT_EQ(stage->myBombList.Count(), 0);
    }
}

TEST_F(BombTest, ACancelledBulletIsCollectedByALaterBombOfTheSameFrame) {
    TestBullet* b = stage->eshotList.Spawn<TestBullet>(100.0f, 100.0f, 4.0f, -1);
    SpawnStageBomb(K::Both, 100, 100, 40);
    SpawnStageBomb(K::Collect, 0, 0, 3);
    BombFrame(*stage);   // the collecting bomb has two frames left: cancelled only
    EXPECT_EQ(b->state, AttackState::Cancelled);
    stage->eshotList.Clear();
    b = stage->eshotList.Spawn<TestBullet>(100.0f, 100.0f, 4.0f, -1);
    BombFrame(*stage);
    EXPECT_EQ(b->state, AttackState::Collected);
}

TEST_F(BombTest, TheErasingRingSweepsOutAtItsPace) {
    // Duration 10: 112.5 px more a frame; the bomb acts in its updates 1 to 9.
    const float distances[] = {100, 112.4f, 112.6f, 300, 600, 1012, 1013};
    const int erasedIn[] = {1, 1, 2, 3, 6, 9, 0};
    std::vector<TestBullet*> bullets;
    for (float d : distances) bullets.push_back(stage->eshotList.Spawn<TestBullet>(d, 0.0f, 4.0f, -1));
    SpawnStageBomb(K::Erase, 0, 0, 10);
    std::vector<int> seen(bullets.size(), 0);
    for (int frame = 1; frame <= 11; ++frame) {
        BombFrame(*stage);
        for (size_t i = 0; i < bullets.size(); ++i)
            if (!seen[i] && bullets[i]->state == AttackState::Erased) seen[i] = frame;
    }
    for (size_t i = 0; i < bullets.size(); ++i) EXPECT_EQ(seen[i], erasedIn[i]) << distances[i];
}

TEST_F(BombTest, ClearsOfADyingShipAndAFinishedAttackStartWhereTheirOwnerStands) {
    // The slot's last centre does not matter: the ring grows from the owner.
    PutBomb(*stage, K::Both, 400, 500, 40);
    stage->myBombList.Clear();
    NewShip(0, 123, 456);
    SpawnBomb(K::ShipDeath, 0, 0, 75, ship);
    StandingBoss& boss = PutBoss(210, 90);
    SpawnBomb(K::AttackEnd, 0, 0, 30, &boss);
    std::vector<std::pair<float, float>> centres;
    stage->myBombList.ForEach([&](const MyBomb& b) { centres.push_back({b.x, b.y}); });
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_EQ(centres[0], std::make_pair(123.0f, 456.0f));
    EXPECT_EQ(centres[1], std::make_pair(210.0f, 90.0f));
    // Neither follows: the ring stays where it began.
    ship->x = 10;
    boss.x = 10;
    stage->UpdateBombs();
    EXPECT_EQ(stage->myBombList.First()->x, 123.0f);
    EXPECT_EQ(stage->myBombList.After(stage->myBombList.First())->x, 210.0f);
}

TEST_F(BombTest, CharacterBombsFollowTheShipAndSideBlastsSlideInward) {
    MyShip& s = NewShip(2, 200, 400);
    s.spriteX = 40;
    s.spriteY = -4;
    SpawnBomb(K::Bravika, 0, 0, 0, &s);
    SpawnBomb(K::Quorra, 0, 0, 0, &s);
    SpawnBomb(K::Quorra, 0, 0, 1, &s);
    SpawnBomb(K::Quorra, 0, 0, 2, &s);
    SpawnBomb(K::Peldrin, 77, 88, 0, &s);   // character 1's bomb stays where it was made
    std::vector<MyBomb*> bombs;
    for (MyBomb* b = stage->myBombList.First(); b; b = stage->myBombList.After(b)) bombs.push_back(b);
    struct Check {
        int age;
        float x[5], y[5];
    };
    const Check checks[] = {
        {20, {200, 200, 240, 160, 77}, {400, 400, 396, 396, 88}},
        {50, {200, 200, 210, 190, 77}, {400, 400, 396, 396, 88}},
        {80, {200, 200, 180, 220, 77}, {400, 400, 396, 396, 88}},
        {100, {200, 200, 180, 220, 77}, {400, 400, 396, 396, 88}},
    };
    int age = 0;
    for (const Check& c : checks) {
        while (age < c.age) {
            stage->UpdateBombs();
            stage->particleList.Clear();
            stage->myShotList.Clear();
            ++age;
        }
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(bombs[i]->x, c.x[i]) << c.age << " " << i;
            EXPECT_EQ(bombs[i]->y, c.y[i]) << c.age << " " << i;
        }
    }
    // A ship that is gone leaves them where they stood.
    stage->myShipList.Clear();
    stage->UpdateBombs();
    EXPECT_EQ(bombs[0]->x, 200);
    EXPECT_EQ(bombs[2]->x, 180);
}

TEST_F(BombTest, OnlyTheSweepingRingsCutLaserGenerators) {
    struct Case {
        MyBombKind kind;
        int32_t duration, age;
        float gx;
        int32_t cutBefore, cutAfter;
        bool cut;
    };
    const Case cases[] = {{K::Erase, 20, 2, 112, 0, 9999, true},   {K::Erase, 20, 2, 113, 0, 0, false},
                          {K::AttackEnd, 30, 4, 149, 12000, 12000, true}, {K::ShipDeath, 75, 10, 149, 5, 9999, true},
                          {K::Both, 400, 1, 1, 0, 0, false},      {K::Silent, 30, 10, 1, 0, 0, false}};
    for (const Case& c : cases) {
        MyBomb& b = PutBomb(*stage, c.kind, 0, 0, c.duration, c.age);
        PLaserGenerator* g = stage->generatorList.Spawn();
        g->x = c.gx;
        g->cut = c.cutBefore;
        EXPECT_EQ(b.CutGenerator(*g), c.cut) << KindNumber(c.kind);
        EXPECT_EQ(g->cut, c.cutAfter) << KindNumber(c.kind);
        stage->myBombList.Clear();
        stage->generatorList.Clear();
    }
}

TEST_F(BombTest, BombParticlesDrawOnlyWhenTheyGetASlot) {
    struct Case {
        MyBombKind kind;
        int32_t age;
        int freeSlots;
        uint64_t draws;
        int particles, shots;
    };
    const Case cases[] = {
        {K::Bravika, 30, 100, 0, 0, 0},    // before the pillar: nothing
        {K::Bravika, 32, 100, 1, 1, 0},    // a glow
        {K::Bravika, 32, 0, 0, 0, 0},      // no slot: no draw
        {K::Bravika, 33, 100, 2, 1, 1},    // a glow and a shot
        {K::Bravika, 33, 0, 1, 0, 1},      // the shot still draws
        {K::Peldrin, 9, 100, 7, 7, 0},     // three and four sparks
        {K::Peldrin, 11, 100, 7, 15, 0},   // ... and eight rays (no draws)
        {K::Peldrin, 200, 2, 2, 2, 0},     // three sparks wanted, two slots
        {K::Fenwyl, 141, 100, 27, 9, 0},  // nine debris, three draws each
        {K::Fenwyl, 141, 4, 12, 4, 0},
        {K::Dallimer, 1, 100, 4, 2, 0},     // the angle is drawn before the slot ...
        {K::Dallimer, 1, 0, 2, 0, 0},       // ... the colour after
        {K::Dallimer, 50, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        stage->particleList.Clear();
        stage->myShotList.Clear();
        if (c.freeSlots < 100) FillPool(stage->particleList, c.freeSlots, ParticleKind::kShotHit, 0.0f, 0.0f);
        const int before = stage->particleList.Count();
        MyBomb& b = PutBomb(*stage, c.kind, 210, 300, 0, c.age - 1);
        const uint64_t drawn = RandomWordsDrawn();
        b.Update();
        EXPECT_EQ(RandomWordsDrawn() - drawn, c.draws) << KindNumber(c.kind) << " " << c.age;
        EXPECT_EQ(stage->particleList.Count() - before, c.particles) << KindNumber(c.kind) << " " << c.age;
        EXPECT_EQ(stage->myShotList.Count(), c.shots) << KindNumber(c.kind) << " " << c.age;
        stage->myBombList.Clear();
    }
}

// ---- bombs against enemies and bosses -------------------------------------------------

TEST_F(BombTest, ABombsHarmByKindWithItsCapsAndDraws) {
    // The bomb at (100, 100) with its kind, age and duration; a unit with 1000 hit
    // points dx to the right of it with its age, flags and damage factor. Then what
    // the test reports, the hit points taken, random words drawn, particles made.
    struct Case {
        const char* what;
        MyBombKind kind;
        int32_t bombAge, duration, unitAge;
        float dx;
        uint8_t flags;
        float factor;
        bool result;
        int32_t lost;
        uint64_t draws;
        int particles;
    };
    const uint8_t armour = UnitFlag::Armoured;
    const Case cases[] = {
        {"ring within its reach", K::Silent, 10, 100, 0, 75, 0, 1, true, 0, 0, 0},
        {"ring short of it", K::Silent, 10, 100, 0, 76, 0, 1, false, 0, 0, 0},
        {"ring through armour", K::Silent, 10, 100, 0, 10, armour, 1, true, 0, 0, 0},
        {"ring of no duration", K::Silent, 10, 0, 0, 0, 0, 1, false, 0, 0, 0},
        {"armour stops the others", K::Dallimer, 0, 0, 6, 0, armour, 1, false, 0, 0, 0},
        {"pillar not yet", K::Peldrin, 60, 0, 2, 0, 0, 1, false, 0, 0, 0},
        {"pillar at its centre (distances are never below 0.01)", K::Peldrin, 61, 0, 2, 0, 0, 1, false, 17, 1, 0},
        {"pillar 100 away", K::Peldrin, 61, 0, 2, 100, 0, 1, false, 8, 1, 0},
        {"pillar out of reach still draws", K::Peldrin, 61, 0, 2, 250, 0, 1, false, 0, 1, 0},
        {"pillar with a spark", K::Peldrin, 61, 0, 11, 0, 0, 1, false, 17, 2, 1},
        {"pillar on half damage", K::Peldrin, 61, 0, 2, 0, 0, 0.5f, false, 8, 1, 0},
        {"growing burst", K::Quorra, 0, 0, 10, 0, 0, 1, false, 3, 1, 0},
        {"grown burst, half way out", K::Quorra, 0, 0, 100, 75, 0, 1, false, 2, 1, 0},
        {"grown burst, outside", K::Quorra, 0, 0, 100, 200, 0, 1, false, 0, 1, 0},
        {"burst with a spark", K::Quorra, 0, 0, 101, 0, 0, 1, false, 3, 2, 1},
        {"band", K::Fenwyl, 0, 0, 10, 19, 0, 1, false, 8, 0, 0},
        {"beside the band", K::Fenwyl, 0, 0, 10, 20, 0, 1, false, 0, 0, 0},
        {"widest band", K::Fenwyl, 0, 0, 50, 79, 0, 1, false, 8, 0, 0},
        {"glow at its centre", K::Dallimer, 0, 0, 6, 0, 0, 1, false, 4, 0, 1},
        {"glow half way", K::Dallimer, 0, 0, 7, 350, 0, 1, false, 2, 0, 0},
        {"glow out of reach", K::Dallimer, 0, 0, 6, 600, 0, 1, false, 0, 0, 0},
        {"a kind without harm", kUnknown, 0, 0, 6, 0, 0, 1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage->particleList.Clear();
        MyBomb& b = PutBomb(*stage, c.kind, 100, 100, c.duration, c.bombAge);
        Enemy* e = stage->enemyList.Spawn(100 + c.dx, 100.0f);
        e->hp = 1000;
        e->age = c.unitAge;
        e->flags = c.flags;
        e->damageFactor = c.factor;
        const uint64_t drawn = RandomWordsDrawn();
        EXPECT_EQ(HitBombTarget(b, *e), c.result);
        EXPECT_EQ(1000 - e->hp, c.lost);
        EXPECT_EQ(RandomWordsDrawn() - drawn, c.draws);
        EXPECT_EQ(stage->particleList.Count(), c.particles);
        stage->myBombList.Clear();
        stage->enemyList.Clear();
    }
    // A killing blow reports the kill.
    MyBomb& b = PutBomb(*stage, K::Dallimer, 100, 100, 0);
    Enemy* e = stage->enemyList.Spawn(100.0f, 100.0f);
    e->hp = 4;
    EXPECT_TRUE(HitBombTarget(b, *e));
}

TEST_F(BombTest, OnceThePassHasMetAClearingRingLaterBombKillsAreSilent) {
    // Bombs in list order: a glow at (0, 0), a clearing ring that reaches nothing,
    // a glow at (700, 0). The first enemy dies to the first glow before the pass
    // meets the ring; the second, out of the first glow's reach, meets the ring and
    // dies to the second glow; the third dies to the first glow after that.
    PutBomb(*stage, K::Dallimer, 0, 0, 0);
    PutBomb(*stage, K::Silent, 2000, 2000, 100);
    PutBomb(*stage, K::Dallimer, 700, 0, 0);
    for (auto [x, y] : {std::pair{0.0f, 100.0f}, {700.0f, 0.0f}, {0.0f, 50.0f}})
        stage->enemyList.Spawn(x, y)->hp = 4;
    g_gameState.killsTotal = 0;
    stage->CollideBombsEnemies();
    EXPECT_EQ(stage->enemyList.Count(), 0);
    EXPECT_EQ(g_gameState.killsTotal, 1);   // only the first kill counts
}

TEST_F(BombTest, ABossTakesBombsUntilTheFirstThatKillsIt) {
    // Two glows on the boss, 4 points each: hit points before, after.
    for (auto [before, after] : {std::pair{4, 0}, {6, -2}, {100, 92}}) {
        stage->myBombList.Clear();
        stage->bossList.Clear();
        PutBomb(*stage, K::Dallimer, 200, 100, 0);
        PutBomb(*stage, K::Dallimer, 200, 100, 0);
        StandingBoss& boss = PutBoss(200, 100);
        boss.hp = before;
        stage->CollideBombsBosses();
        EXPECT_EQ(boss.hp, after) << before;
    }
}

// ---- the release's leaves ------------------------------------------------------------

TEST_F(BombTest, LeavesTakeTheirSlotBeforeTheirDraws) {
    struct Case {
        int32_t variant;
        int freeSlots;
        int made;
    };
    const Case cases[] = {{0, 499, 50}, {1, 499, 50}, {2, 499, 1}, {0, 20, 20}, {0, 0, 0}, {2, 0, 0}};
    for (const Case& c : cases) {
        stage->leafList.Clear();
        FillPool(stage->leafList, c.freeSlots);
        const int before = stage->leafList.Count();
        SeedRandom(77);
        EXPECT_EQ(SpawnLeaves(stage->leafList, c.variant), c.made);
        EXPECT_EQ(RandomWordsDrawn(), 2u * c.made) << c.variant << " " << c.freeSlots;
        EXPECT_EQ(stage->leafList.Count() - before, c.made);
    }
    // The k-th leaf spreads its seed by 753 k and its time by 317 k.
    stage->leafList.Clear();
    SeedRandom(77);
    SpawnLeaves(stage->leafList, 1);
    SeedRandom(77);
    int k = 0;
    stage->leafList.ForEach([&](const OmbrelParticle& leaf) {
        const int32_t seed = (GetRandomUpTo(1000) + 753 * k) % 10000;
        const int32_t time = GetRandomUpTo(100) + 317 * k;
        EXPECT_EQ(leaf.seed, seed);
        EXPECT_EQ(leaf.time, time);
        EXPECT_EQ(leaf.variant, 1);
        EXPECT_EQ(leaf.fadeIn, 20);
        EXPECT_EQ(leaf.fadeOut, 0);
        ++k;
    });
    EXPECT_EQ(k, 50);
}

TEST_F(BombTest, LeavesFadeInWrapTheirTimeAndGoTwentyFramesAfterTheirFadeStarts) {
    OmbrelParticle* leaf = stage->leafList.Spawn();
    leaf->fadeIn = 20;
    leaf->time = 9998;
    EXPECT_EQ(leaf->Brightness(), 0);
    stage->UpdateLeaves();
    EXPECT_EQ(leaf->Brightness(), 13);   // 255 - 255 x 19 / 20 in integers
    stage->UpdateLeaves();
    EXPECT_EQ(leaf->time, 0);
    for (int i = 0; i < 18; ++i) stage->UpdateLeaves();
    EXPECT_EQ(leaf->Brightness(), 255);
    leaf->fadeOut = 1;
    for (int i = 0; i < 18; ++i) stage->UpdateLeaves();
    EXPECT_EQ(leaf->fadeOut, 19);
    EXPECT_EQ(leaf->Brightness(), 13);
    stage->UpdateLeaves();
    EXPECT_EQ(stage->leafList.Count(), 0);
}

class LeafDrawTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ResetImageTable();
        LoadImages();
    }
    std::vector<DrawCall> DrawLeaf(uint16_t variant, uint16_t seed, int32_t time) {
        OmbrelParticle* leaf = stage->leafList.Spawn();
        leaf->variant = variant;
        leaf->seed = seed;
        leaf->time = time;
        hk->ClearCalls();
        leaf->Draw();
        stage->leafList.Clear();
        std::vector<DrawCall> draws;
        for (const DrawCall& c : hk->calls)
            if (c.op == "DrawImageRotated") draws.push_back(c);
        return draws;
    }
};

TEST_F(LeafDrawTest, EachPatternPlacesItsLeaves) {
    // Pattern 0: seed 345 is class 0 (falls 1 px a frame, full size) in column 345.
    auto d = DrawLeaf(0, 345, 100);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].x, 345 + 10);
    EXPECT_EQ(d[0].y, 100 - 60 + 10);
    EXPECT_DOUBLE_EQ(d[0].scale, 1);
    EXPECT_EQ(d[0].mirrored, 0);
    EXPECT_EQ(d[0].img, ImageTable.At(Cell::LeafB));
    EXPECT_EQ(d[0].blend, kBlendAdd);
    EXPECT_EQ(d[0].strength, 38);   // 0.15 x 255
    EXPECT_EQ(d[0].tint, 0xFFFFFFu);
    EXPECT_EQ(DrawLeaf(0, 344, 100)[0].img, ImageTable.At(Cell::LeafA));
    // Seed 2349: class 2, small, mirrored, and spinning faster.
    d = DrawLeaf(0, 2349, 90);
    EXPECT_DOUBLE_EQ(d[0].scale, 0.45);
    EXPECT_EQ(d[0].mirrored, 1);
    EXPECT_DOUBLE_EQ(d[0].angle, 0.01 * 90 / 0.45);
    // Below the field it starts again above it.
    EXPECT_EQ(DrawLeaf(0, 345, 700)[0].y, 40 - 60 + 10);
    // Pattern 1: out of (210, 180), and nothing in the last third of its cycle.
    d = DrawLeaf(1, 50, 100);   // straight right (a quarter turn)
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].x, 210 + 130 - 1 + 10);   // 1.3 x 100 x sin(1.570795) just below 130
    EXPECT_EQ(d[0].y, 180 + 10);
    EXPECT_DOUBLE_EQ(d[0].scale, 0.8);
    EXPECT_TRUE(DrawLeaf(1, 50, 250).empty());
    // Pattern 2: one object, a checkerboard of 24 tiles over the field.
    d = DrawLeaf(2, 0, 0);
    EXPECT_EQ(d.size(), 24u);
    for (const DrawCall& c : d) EXPECT_EQ(c.img, ImageTable.At(Cell::LatticeTile));
    EXPECT_EQ(d[0].x, -100 + 100 + 10);
    EXPECT_EQ(d[0].y, -100 + 10);
}

TEST_F(LeafDrawTest, BombsShowTheirRingsBlastsAndBeams) {
    // The release ring of polarity B: tinted blue and stretched about the bomb.
    MyBomb& ring = PutBomb(*stage, K::Release, 100, 200, 1, 10);
    hk->ClearCalls();
    ring.Draw();
    ASSERT_EQ(hk->CountCalls("DrawImageStretched"), 1);
    const DrawCall& c = hk->calls.front();
    EXPECT_EQ(c.img, ImageTable.At(Cell::BarrierRing));
    EXPECT_EQ(c.x, 50);
    EXPECT_EQ(c.y2, 270);
    EXPECT_EQ(c.tint, 0x207FFFu);
    EXPECT_EQ(c.strength, 170);
    EXPECT_EQ(c.blend, kBlendAdd);
    stage->myBombList.Clear();
    // Character 2's blast throws off echoes from age 41.
    for (int age : {40, 41, 70}) {
        MyBomb& blast = PutBomb(*stage, K::Quorra, 210, 300, 1, age);
        hk->ClearCalls();
        blast.Draw();
        const int expected = age == 40 ? 2 : (age == 41 ? 4 : 6);
        EXPECT_EQ(hk->CountCalls("DrawImageRotated"), expected) << age;
        stage->myBombList.Clear();
    }
    // Character 0's death beam: three layers of tiled strips down the whole field.
    MyBomb& beam = PutBomb(*stage, K::Fenwyl, 210, 300, 0, 100);
    hk->ClearCalls();
    beam.Draw();
    EXPECT_EQ(hk->CountCalls("DrawImageStretched"), 2 * (2 + 5 + 4));
    stage->myBombList.Clear();
}

}  // namespace
