// The state hash split by part: each change of the play shows in the whole hash and
// in the digest of its own part alone, and the plain values read what is there.
#include <functional>

#include "bullet_fixture.h"
#include "framework/game_state.h"
#include "play/state_hash.h"

namespace {

// Each case takes a summary, applies one change, then takes another summary. The change must alter
// the total and exactly its own part's digest, leaving every other part equal. The cases share one
// stage, so each case's "before" is whatever the previous case left.
TEST_F(BulletTest, EveryChangeShowsInItsOwnPartAlone) {
    struct Case {
        const char* what;
        std::function<void(Scene_Stage&)> change;
        int part;
    };
    // Score is counted in the Ship part rather than a part of its own, and both a particle and the
    // stage frame land in Background.
    const Case cases[] = {
        {"a random word drawn", [](Scene_Stage&) { NextRandomWord(); }, StatePart::Random},
        {"the ship moved", [](Scene_Stage& s) { s.Ship()->x += 1; }, StatePart::Ship},
        {"score", [](Scene_Stage&) { g_gameState.scoreLow += 10; }, StatePart::Ship},
        {"a bullet fired", [](Scene_Stage& s) { s.eshotList.Spawn<EShot>(EShotParam{}, 1, nullptr); },
         StatePart::Bullets},
        {"a particle", [](Scene_Stage& s) { s.particleList.Spawn<Particle>(ParticleKind::kNone, 10.0f, 20.0f); },
         StatePart::Background},
        {"the stage's frame", [](Scene_Stage& s) { ++s.stageFrame; }, StatePart::Background},
        {"a boss", [](Scene_Stage& s) { s.bossList.Spawn<Boss>(0, 1); }, StatePart::Boss},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StageStateSummary before = SummariseStageState(*stage);
        c.change(*stage);
        const StageStateSummary after = SummariseStageState(*stage);
        EXPECT_NE(after.total, before.total);
        // The summary's total must match the stand-alone hash, so both ways of hashing cover the
        // same state.
        EXPECT_EQ(after.total, StageStateHash(*stage));
        for (int p = 0; p < StatePart::Count; ++p) {
            if (p == c.part) EXPECT_NE(after.parts[p], before.parts[p]) << StatePartName(p);
            else EXPECT_EQ(after.parts[p], before.parts[p]) << StatePartName(p);
        }
    }
}

TEST_F(BulletTest, TheSummaryReadsScoreShipPoolsAndBoss) {
    g_gameState.scoreHigh = 2;
    g_gameState.scoreLow = 345;
    g_gameState.lives = 4;
    Fire(10, 10, 0, 1, 0);
    Fire(20, 10, 0, 1, 0);
    Boss* boss = stage->bossList.Spawn<Boss>(0, 1);
    ASSERT_NE(boss, nullptr);
    boss->phase = 3;
    boss->hp = 1500;
    const StageStateSummary s = SummariseStageState(*stage);
    // The score joins its halves as high times 100,000,000 plus low, so 2 and 345 give 200000345.
    EXPECT_EQ(s.score, 200000345);
    EXPECT_EQ(s.lives, 4);
    ASSERT_TRUE(s.hasShip);
    EXPECT_EQ(s.shipX, 210);
    EXPECT_EQ(s.shipY, 490);
    ASSERT_TRUE(s.hasBoss);
    EXPECT_EQ(s.bossPhase, 3);
    EXPECT_EQ(s.bossHp, 1500);
    // Starting at -1 makes a pool that is absent from the summary fail the count checks instead of
    // passing as zero.
    int bullets = -1, bosses = -1;
    for (const auto& p : s.pools) {
        if (std::string(p.name) == "bullet") bullets = p.count;
        if (std::string(p.name) == "boss") bosses = p.count;
    }
    EXPECT_EQ(bullets, 2);
    EXPECT_EQ(bosses, 1);
}

}  // namespace
