// The enemy base and the stage-1 enemies: what a kill gives (counters, items, score,
// sound, bursts and their random draws, also with a full particle pool), each class's
// flight and fire as a short golden trace at every difficulty, and the barrier rings
// the enemies carry.
#include "enemies/enemy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "enemy_fixture.h"
#include "enemies/enemy_classes.h"
#include "enemies/stage1_enemies.h"
#include "enemies/stage_script.h"
#include "framework/fnv_hash.h"
#include "framework/resources.h"

namespace {

class EnemyTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        ResetSoundHandles();
        ASSERT_TRUE(LoadSounds());
    }
    int Plays(SeId id) { return hk->FindSound(SoundTable.se[id])->plays; }
};

// ---- the class rows -------------------------------------------------------------------

TEST_F(EnemyTest, EachEventIdMakesOneEnemyInACellThatHoldsEveryClass) {
    std::set<uint16_t> ids;
    for (const EnemyClassRow& row : EnemyClasses()) {
        EXPECT_LE(row.bytes, stage->enemyList.CellBytes());
        EXPECT_EQ(row.eventId == 0, row.make == nullptr);
        if (row.eventId == 0) continue;
        SCOPED_TRACE(row.eventId);
        EXPECT_TRUE(ids.insert(row.eventId).second) << "two rows for one event id";
        stage->enemyList.Clear();
        EXPECT_NE(Create(row.eventId, 200, 100, 1, 1), nullptr);
        EXPECT_EQ(stage->enemyList.Count(), 1);
    }
    EXPECT_EQ(ids.size(), 33u - 7u);   // every class but the seven the bosses make
    for (uint16_t none : {0, 1, 1000, 1009, 2013, 2014, 2016, 9000, 9006}) {
        stage->enemyList.Clear();
        EXPECT_EQ(Create(none, 200, 100, 1, 1), nullptr) << none;
    }
    for (const BossClassRow& row : BossClasses()) EXPECT_LE(row.bytes, stage->bossList.CellBytes());
}

// ---- the kill routine ----------------------------------------------------------------

TEST_F(EnemyTest, AKillCountsDropsScoresAndSoundsUnlessSilent) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "rewarded");
        stage->particleList.Clear();
        stage->itemList.Clear();
        g_gameState.killsTotal = 0;
        g_gameState.scoreLow = 0;
        const int crashes = Plays(SE_Crash1);
        Enemy* e = Create(1008, 200, 100);   // Tengu1: 10000 points, two items, effect 14
        ASSERT_NE(e, nullptr);
        e->Explode(silent);
        EXPECT_EQ(g_gameState.killsTotal, silent ? 0 : 1);
        EXPECT_EQ(stage->itemList.Count(), silent ? 0 : 2);
        EXPECT_EQ(g_gameState.scoreLow, silent ? 0 : 10000);
        EXPECT_EQ(Plays(SE_Crash1) - crashes, silent ? 0 : 1);
        EXPECT_EQ(stage->particleList.Count(), 58);   // the burst shows either way
        stage->enemyList.Clear();
    }
}

TEST_F(EnemyTest, DeathBurstsMakeTheirParticlesAndDrawsAlsoWithAFullPool) {
    struct Case {
        int32_t effect;
        int particles, draws;    // with room in the pool
        int fullDraws;           // with at most one free slot: no particle, fewer draws
        bool sounds;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false},     {1, 3, 1, 0, true},      {4, 1, 0, 0, true},     {6, 1, 0, 0, true},
        {7, 0, 0, 0, false},     {11, 43, 129, 86, true}, {12, 15, 70, 65, true}, {13, 42, 142, 100, true},
        {14, 58, 185, 167, true}, {15, 51, 138, 98, true}, {16, 51, 138, 98, true}, {17, 36, 78, 78, true},
        {18, 0, 0, 0, false},    {21, 1, 0, 0, false},
    };
    struct Burster : Enemy {
        explicit Burster(int32_t e) : effect(e) { x = 200, y = 200; }
        int32_t DeathEffect() const override { return effect; }
        int32_t effect;
    };
    ASSERT_TRUE(stage->enemyList.Create(100, sizeof(Burster)));
    for (const Case& c : cases) {
        for (bool full : {false, true}) {
            SCOPED_TRACE("effect " + std::to_string(c.effect) + (full ? " full" : ""));
            stage->particleList.Clear();
            if (full) FillPool(stage->particleList, 0, ParticleKind::kShotHit, 0.0f, 0.0f);
            const int before = stage->particleList.Count();
            const int crashes = Plays(SE_Crash1);
            Burster* b = stage->enemyList.Spawn<Burster>(c.effect);
            const uint64_t draws = RandomWordsDrawn();
            b->Explode(false);
            EXPECT_EQ(static_cast<int>(RandomWordsDrawn() - draws), full ? c.fullDraws : c.draws);
            EXPECT_EQ(stage->particleList.Count() - before, full ? 0 : c.particles);
            EXPECT_EQ(Plays(SE_Crash1) - crashes, c.sounds ? 1 : 0);
            stage->enemyList.Clear();
        }
    }
}

TEST_F(EnemyTest, TheFlagVariantsBurstInTheirSecondColours) {
    // Values that add the second colour lie in 100..199 with the flag, 0..99 without.
    for (uint8_t flag : {0, 1}) {
        for (uint16_t id : {1001, 1004, 1007}) {
            SCOPED_TRACE(std::to_string(id) + (flag ? " flag" : ""));
            stage->particleList.Clear();
            Enemy* e = Create(id, 200, id == 1004 ? 150 : 100, 0, flag);
            ASSERT_NE(e, nullptr);
            e->Explode(true);
            int coloured = 0;
            stage->particleList.ForEach([&](const Particle& p) {
                using P = ParticleKind;
                const bool carriesColour = p.kind == P::kDeathShard || p.kind == P::kDeathFluff ||
                                           p.kind == P::kDeathFluffDot || p.kind == P::kDeathGlowRing ||
                                           p.kind == P::kDeathGlow || p.kind == P::kDeathShard2;
                if (!carriesColour) return;
                ++coloured;
                const int32_t lo = flag ? 100 : 0;
                const int32_t hi = (p.kind == P::kDeathGlowRing || p.kind == P::kDeathGlow) ? lo + 29 : lo + 99;
                EXPECT_GE(p.value, lo) << KindNumber(p.kind);
                EXPECT_LE(p.value, hi) << KindNumber(p.kind);
            });
            EXPECT_GT(coloured, 0);
            stage->enemyList.Clear();
        }
    }
}

// ---- the stage-1 classes --------------------------------------------------------------

TEST_F(EnemyTest, Stage1ClassesFlyAndFireAsRecorded) {
    const TraceCase cases[] = {
#include "stage1_traces.inc"
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " d" + std::to_string(c.difficulty));
        EXPECT_EQ(Trace(c, false), c.trace);
    }
}

TEST_F(EnemyTest, ProtectionsAndLifeSpansOfTheStage1Classes) {
    g_gameState.difficulty = 2;
    // A spirit cannot be shot for 60 frames; then its flags clear, the flag colour
    // with them, and its burst is all of the first graphic.
    Enemy* spirit = Create(1006, 100, 100, 0, 1);
    ASSERT_NE(spirit, nullptr);
    EXPECT_EQ(spirit->flags, UnitFlag::ShotsPass | UnitFlag::Armoured | UnitFlag::Variant);
    for (int f = 0; f < 61; ++f) EnemyFrame();
    EXPECT_EQ(spirit->flags, 0);
    ASSERT_EQ(stage->eshotList.Count(), 12);   // 6 rays in 2 layers on difficulty 2
    stage->eshotList.ForEach([](const EShot& b) { EXPECT_EQ(b.graphic.Number(), 231); });
    stage->enemyList.Clear();

    // A large fluff ball takes half damage while it comes in, full once it holds.
    Enemy* big = Create(1004, 210, 150);
    ASSERT_NE(big, nullptr);
    EnemyFrame();
    EXPECT_EQ(big->damageFactor, 0.5f);
    while (static_cast<OoKedama1*>(big)->state == 0) EnemyFrame();
    EnemyFrame();
    EXPECT_EQ(big->damageFactor, 1.0f);
    stage->enemyList.Clear();

    // A dragonfly leaves at age 360 with no kill, no score and no items.
    g_gameState.scoreLow = 0;
    g_gameState.killsTotal = 0;
    const Handle<Enemy> fly = Handle<Enemy>::Of(Create(1007, 210, 100));
    ASSERT_TRUE(fly.IsAlive());
    for (int f = 0; f < 359; ++f) EnemyFrame();
    ASSERT_TRUE(fly.IsAlive());
    EXPECT_EQ(fly.Get()->damageFactor, 1.0f);
    EnemyFrame();
    EXPECT_FALSE(fly.IsAlive());
    EXPECT_EQ(g_gameState.killsTotal, 0);
    EXPECT_EQ(g_gameState.scoreLow, 0);
    EXPECT_EQ(stage->itemList.Count(), 0);
}

// ---- barrier rings ----------------------------------------------------------------------

TEST_F(EnemyTest, BarrierRingsHurtOnceUpAndFadeWhereTheirOwnerLeftThem) {
    struct Case {
        const char* what;
        int frames;         // frames the owner keeps its ring up (made in the first)
        bool hidden;
        bool ownerDies;     // after the refreshes the owner is deleted
        int fadeFrames;     // frames of fading afterwards
        bool hurts;         // at the end, with the ship on the ring
        bool ringLives;
    };
    const Case cases[] = {
        {"harmless through its first 38 refreshes", 39, false, false, 0, false, true},
        {"harmful from the 39th", 40, false, false, 0, true, true},
        {"a hidden ring hurts as well", 60, true, false, 0, true, true},
        {"owner gone: fades in place, still harmful a while", 60, false, true, 19, true, true},
        {"owner gone: harmless below life 40", 60, false, true, 20, false, true},
        {"owner gone: a last frame at life 0", 60, false, true, 59, false, true},
        {"owner gone: deleted after its life runs out", 60, false, true, 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage->barrierList.Clear();
        stage->enemyList.Clear();
        Enemy* owner = Create(1008, 100, 300);   // a tengu: its purple ring stops both polarities
        ASSERT_NE(owner, nullptr);
        owner->x = 100;
        owner->y = 300;
        Handle<Barrier> ring;
        for (int f = 0; f < c.frames; ++f) {
            // The owner's update, then the stage's barrier pass.
            Barrier* b = KeepBarrier(ring, *owner, BarrierColour::Purple, 64, owner->x, owner->y);
            ASSERT_NE(b, nullptr);
            b->hidden = c.hidden ? 1 : 0;
            stage->UpdateBarriers();
        }
        ASSERT_TRUE(ring.IsAlive());
        if (c.ownerDies) stage->enemyList.Delete(owner);
        for (int f = 0; f < c.fadeFrames; ++f) stage->UpdateBarriers();
        ASSERT_EQ(ring.IsAlive(), c.ringLives);
        if (!c.ringLives) continue;
        const Barrier& b = *ring.Get();
        EXPECT_EQ(b.x, 100);
        EXPECT_EQ(b.y, 300);
        EXPECT_EQ(b.radius, 64);
        ship->x = 100;
        ship->y = 320;
        ship->state = ShipState::Normal;
        EXPECT_EQ(ship->TestBarrier(b), c.hurts);
    }
}

TEST_F(EnemyTest, AnEnemyMovesOnlyItsOwnRingAndMakesANewOneWhereItsRingIsGone) {
    g_gameState.difficulty = 0;
    Enemy* e = Create(1008, 210, 100);   // a tengu holds its ring from age 41
    ASSERT_NE(e, nullptr);
    auto* tengu = static_cast<Tengu1*>(e);
    for (int f = 0; f < 45; ++f) EnemyFrame();
    Barrier* first = tengu->ring.Get();
    ASSERT_NE(first, nullptr);
    // The ring goes; a stranger's ring takes its slot. The tengu leaves that one alone
    // and makes its own.
    stage->barrierList.Delete(first);
    Enemy* other = Create(1003, 50, 50);
    ASSERT_NE(other, nullptr);
    Handle<Barrier> stranger = MakeBarrier(*other, BarrierColour::Red, 10);
    ASSERT_NE(stranger.Get(), nullptr);
    stranger.Get()->x = 5;
    stranger.Get()->y = 6;
    EnemyFrame();
    stranger.Get()->life = 50;
    EXPECT_EQ(stranger.Get()->x, 5);
    EXPECT_EQ(stranger.Get()->y, 6);
    EXPECT_EQ(stranger.Get()->radius, 10);
    Barrier* own = tengu->ring.Get();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, stranger.Get());
    EXPECT_EQ(own->life, 1);   // made this frame (life 2), then the pass
    EXPECT_EQ(own->radius, 64);
    EXPECT_EQ(own->colour, BarrierColour::Purple);

    // A full pool refuses the ring; the tengu tries again each frame.
    stage->barrierList.Delete(own);
    while (stage->barrierList.HasFreeSlot()) ASSERT_TRUE(MakeBarrier(*other, BarrierColour::Red, 10).IsAlive());
    EnemyFrame();
    EXPECT_EQ(tengu->ring.Get(), nullptr);
    stage->barrierList.Delete(stranger.Get());
    EnemyFrame();
    EXPECT_NE(tengu->ring.Get(), nullptr);
}

}  // namespace
