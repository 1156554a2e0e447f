// Scoring rules: the carry of both score pairs, extends on the whole score, bombs and
// power, the gauge's steps, the release and its timer, the absorb tally.
#include "play_fixture.h"

#include <algorithm>

namespace {

using RulesTest = PlayTest;

// AddScore carries the low part into the high part at 100,000,000, for both the game score and the
// stage score. Here 99,999,950 + 100 = 100,000,050, which leaves 50 in each low part and adds one
// to each high part (2 to 3, and 0 to 1).
TEST_F(RulesTest, BothScorePairsCarryAndGrazesCountToTheGameAlone) {
    g_gameState.scoreLow = 99999950;
    g_gameState.stageScoreLow = 99999950;
    g_gameState.scoreHigh = 2;
    AddScore(100);
    EXPECT_EQ(g_gameState.scoreLow, 50);
    EXPECT_EQ(g_gameState.scoreHigh, 3);
    EXPECT_EQ(g_gameState.stageScoreLow, 50);
    EXPECT_EQ(g_gameState.stageScoreHigh, 1);
    g_gameState.scoreLow = 99999000;
    // AddGameScoreOnly carries the same way, 99,999,000 + 2,000 = 100,001,000 giving 1,000 low and
    // high 3 to 4, but leaves the stage's 50 untouched.
    AddGameScoreOnly(2000);
    EXPECT_EQ(g_gameState.scoreLow, 1000);
    EXPECT_EQ(g_gameState.scoreHigh, 4);
    EXPECT_EQ(g_gameState.stageScoreLow, 50);
}

// Each case sets the whole score as high × 100,000,000 + low and the index of the next threshold.
// A fresh GameState holds 3 lives, so an extend reads as 4. Index 0 is reached at 5,000,000, index
// 5 at 100,000,000, index 6 at 200,000,000, and index 7 grants nothing.
TEST_F(RulesTest, ExtendsCompareTheWholeScoreOneAFrame) {
    struct Case {
        int32_t high, low, index;
        bool extends;
    };
    const Case cases[] = {
        {0, 4999999, 0, false}, {0, 5000000, 0, true},  {0, 99999999, 5, false},
        {1, 0, 5, true},        // 100,000,000 is reached through the high part
        {1, 99999999, 6, false}, {2, 0, 6, true},       {9, 0, 7, false},   // all seven taken
    };
    for (const Case& c : cases) {
        g_gameState = GameState();
        g_gameState.scoreHigh = c.high;
        g_gameState.scoreLow = c.low;
        g_gameState.extendIndex = c.index;
        stage->UpdateExtends();
        EXPECT_EQ(g_gameState.lives, c.extends ? 4 : 3) << c.high << " " << c.low;
        EXPECT_EQ(g_gameState.extendIndex, c.index + (c.extends ? 1 : 0));
    }
    // A score past several thresholds brings one life a frame.
    g_gameState = GameState();
    // 60,000,000 lies past five thresholds, yet each call grants one at most: lives go 4, 5, 6, 7,
    // 8 over frames 1 to 5 and stay at 8 on frame 6.
    g_gameState.scoreLow = 60000000;
    for (int frame = 1; frame <= 6; ++frame) {
        stage->UpdateExtends();
        EXPECT_EQ(g_gameState.lives, 3 + std::min(frame, 5));
    }
}

TEST_F(RulesTest, LivesBombsAndPowerBeyondTheirLimitsPayPoints) {
    struct Case {
        uint16_t lives, bombs;
        uint16_t livesAfter, bombsAfter;
        int32_t points;
    };
    // Lives stop at 11, and an extend at 11 gives three bombs instead. Bombs stop at 10, and each
    // one over pays 1,000,000: 9 + 3 pays 2,000,000, and 10 + 3 pays 3,000,000.
    const Case cases[] = {{10, 3, 11, 3, 0}, {11, 3, 11, 6, 0}, {11, 9, 11, 10, 2000000}, {11, 10, 11, 10, 3000000}};
    for (const Case& c : cases) {
        g_gameState = GameState();
        g_gameState.lives = c.lives;
        g_gameState.bombs = c.bombs;
        ExtendLife();
        EXPECT_EQ(g_gameState.lives, c.livesAfter);
        EXPECT_EQ(g_gameState.bombs, c.bombsAfter);
        EXPECT_EQ(g_gameState.scoreLow, c.points);
    }
    g_gameState = GameState();
    g_gameState.bombs = 10;
    // A bomb added at the cap of 10 pays 1,000,000. Power stops at 99, and adding 3 to 98 pays
    // 3,000 more here.
    AddBomb(true);
    EXPECT_EQ(g_gameState.bombs, 10);
    EXPECT_EQ(g_gameState.scoreLow, 1000000);
    g_gameState.power = 98;
    AddPower(3);
    EXPECT_EQ(g_gameState.power, 99);
    EXPECT_EQ(g_gameState.scoreLow, 1003000);
}

TEST_F(RulesTest, GaugeSteps) {
    struct Case {
        const char* what;
        int32_t gauge, releaseTimer, shipState;
        uint16_t value;
        bool raw;
        int32_t gaugeAfter, points, releaseAfter;
    };
    const int32_t N = ShipState::Normal;
    // Points are ten per unit gained: 1000 pays 10,000, while 41 pays 500 rather than 410. Outside
    // Normal the gain halves only above a gauge of 5000. In a release the gain is 1500, paying
    // 1500 × 10 × 3 = 45,000, and the timer grows by a tenth of it (150) up to 60000. The gauge
    // stops at 50000, but points still follow the whole gain.
    const Case cases[] = {
        {"plain", 0, 0, N, 1000, false, 1000, 10000, 0},
        {"odd amount pays rounded up", 0, 0, N, 41, false, 41, 500, 0},
        {"not normal, above 5000", 20000, 0, ShipState::Respawning, 1000, false, 20500, 5000, 0},
        {"not normal, above 30000 too", 40000, 0, ShipState::AfterBomb, 1000, false, 40500, 5000, 0},
        {"not normal, at 5000", 5000, 0, ShipState::AfterBomb, 1000, false, 6000, 10000, 0},
        {"release: half as much again, three times the points", 0, 1000, N, 1000, false, 1500, 45000, 1150},
        {"the release timer stops at 60000", 0, 59990, N, 1000, false, 1500, 45000, 60000},
        {"clamped at full", 49900, 0, N, 500, false, 50000, 5000, 0},
        {"full stays full", 50000, 0, N, 500, false, 50000, 5000, 0},
        {"overcharged gains nothing", 1000, 0, ShipState::Overcharged, 1000, false, 1000, 10000, 0},
        {"overcharged raw gains all", 10000, 0, ShipState::Overcharged, 500, true, 10500, 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_gameState = GameState();
        g_gameState.gauge = c.gauge;
        stage->releaseTimer = c.releaseTimer;
        ship->state = c.shipState;
        // The last argument, raw, lets an Overcharged ship fill the gauge; without it the gain
        // still pays points but the gauge stays put.
        stage->AddGauge(c.value, false, false, c.raw);
        EXPECT_EQ(g_gameState.gauge, c.gaugeAfter);
        EXPECT_EQ(g_gameState.scoreLow, c.points);
        EXPECT_EQ(stage->releaseTimer, c.releaseAfter);
    }
    // With a boss present, the ship's gains count into the boss's tally, at the
    // boss's damage factor (1.25 when a phase begins).
    g_gameState = GameState();
    stage->releaseTimer = 0;
    ship->state = ShipState::Normal;
    StandingBoss& b = PutBoss(210, 100);
    // 400 × 1.25 gives the boss's 500, and the gauge reads 500 as well.
    stage->AddGauge(400, true, true, false);
    EXPECT_EQ(b.damageTaken, 500);
    EXPECT_EQ(g_gameState.gauge, 500);
}

TEST_F(RulesTest, GaugeReadinessByCharacter) {
    struct Case {
        uint16_t character;
        int32_t gauge;
        bool ready;
    };
    // Characters 0 and 1 are ready at 35,000, which is 70 % of the full 50,000; character 2 is
    // ready at 25,000, half of it.
    const Case cases[] = {{0, 34999, false}, {0, 35000, true}, {1, 34999, false},
                          {1, 35000, true},  {2, 24999, false}, {2, 25000, true}};
    for (const Case& c : cases) {
        g_gameState.character = c.character;
        g_gameState.gauge = c.gauge;
        EXPECT_EQ(IsGaugeReady(), c.ready) << c.character << " " << c.gauge;
    }
}

TEST_F(RulesTest, AReleaseStartsFromTheGaugeAndRunsDown) {
    g_gameState.gauge = 50000;
    // The timer starts at 1.2 × the gauge (50,000 gives 60,000), the gauge empties and power goes
    // to 1. How many leaves appear depends on leafVariant.
    stage->StartRelease();
    EXPECT_EQ(stage->releaseTimer, 60000);
    EXPECT_EQ(g_gameState.gauge, 0);
    EXPECT_EQ(g_gameState.power, 1);
    EXPECT_EQ(ship->state, ShipState::AfterRelease);
    EXPECT_EQ(stage->leafList.Count(), stage->leafVariant == 2 ? 1 : 50);
    EXPECT_EQ(stage->myBombList.Count(), 2);

    // A second release while one runs pays 500,000 and starts again from the gauge.
    const int32_t firstLeaves = stage->leafList.Count();
    g_gameState.gauge = 35000;
    ship->state = ShipState::Normal;
    // 35,000 × 1.2 = 42,000. The first release's leaves are marked to fade rather than removed, so
    // every one of them counts as fading.
    stage->StartRelease();
    EXPECT_EQ(g_gameState.scoreLow, 500000);
    EXPECT_EQ(stage->releaseTimer, 42000);
    int fading = 0;
    stage->leafList.ForEach([&](const OmbrelParticle& leaf) { fading += leaf.fadeOut; });
    EXPECT_EQ(fading, firstLeaves);

    // 100 a frame; the end pays 500,000 and starts the flash.
    stage->releaseTimer = 250;
    // Each call takes 100 (250, 150, 50), and releaseFrames counts the frames run so far.
    stage->UpdateRelease();
    stage->UpdateRelease();
    EXPECT_EQ(stage->releaseTimer, 50);
    EXPECT_EQ(stage->releaseFrames, 2);
    EXPECT_FLOAT_EQ(stage->FlashLevel(), 0.03f);
    // The step that would pass zero ends at 0, pays 500,000 (score 500,000 to 1,000,000), clears
    // releaseFrames and sets flashCountdown to 30, which FlashLevel reads as 1.
    stage->UpdateRelease();
    EXPECT_EQ(stage->releaseTimer, 0);
    EXPECT_EQ(g_gameState.scoreLow, 1000000);
    EXPECT_EQ(stage->releaseFrames, 0);
    EXPECT_EQ(stage->flashCountdown, 30);
    EXPECT_EQ(stage->FlashLevel(), 1);
    stage->flashCountdown = 10;
    EXPECT_FLOAT_EQ(stage->FlashLevel(), 0.4f);
    stage->flashCountdown = 0;
    EXPECT_EQ(stage->FlashLevel(), 0);
}

TEST_F(RulesTest, TheReleaseTimerHoldsWhileTheBossIsBetweenAttacks) {
    struct Case {
        int32_t phaseKind, attackFrame;
        bool runs;
    };
    // Phase kind 2 runs only from attack frame 180, and kind 4 runs at frame 200 but not at 10.
    // Kinds 5, 7 and 0 hold the timer at frame 500.
    const Case cases[] = {{2, 179, false}, {2, 180, true}, {4, 200, true}, {4, 10, false},
                          {5, 500, false}, {7, 500, false}, {0, 500, false}};
    StandingBoss& b = PutBoss(210, 100);
    for (const Case& c : cases) {
        b.phase = c.phaseKind;
        b.attackFrame = c.attackFrame;
        stage->releaseTimer = 1000;
        stage->UpdateRelease();
        EXPECT_EQ(stage->releaseTimer, c.runs ? 900 : 1000) << c.phaseKind << " " << c.attackFrame;
    }
    // Run out while the boss's meter is up, it waits at 1.
    b.phase = 2;
    b.attackFrame = 500;
    b.gaugeMeter = 10;
    stage->releaseTimer = 100;
    // While the boss's gaugeMeter is nonzero, a timer of 100 that would end stops at 1. With the
    // meter at 0 the next call ends it and sets the boss's chainLevel to 0.
    stage->UpdateRelease();
    EXPECT_EQ(stage->releaseTimer, 1);
    b.gaugeMeter = 0;
    b.chainLevel = 3;
    stage->UpdateRelease();
    EXPECT_EQ(stage->releaseTimer, 0);
    EXPECT_EQ(b.chainLevel, 0);
}

TEST_F(RulesTest, EndingAReleasePaysItsTimerAndTurnsTheShip) {
    stage->releaseTimer = 10000;
    ship->state = ShipState::Normal;
    stage->leafList.Spawn();
    // EndRelease pays 150 points per unit of timer (10,000 gives 1,500,000), turns the ship to
    // AfterRelease and marks the leaves to fade.
    stage->EndRelease();
    EXPECT_EQ(g_gameState.scoreLow, 1500000);
    EXPECT_EQ(ship->state, ShipState::AfterRelease);
    EXPECT_EQ(stage->leafList.First()->fadeOut, 1);
    stage->EndRelease();   // nothing runs: nothing happens
    EXPECT_EQ(g_gameState.scoreLow, 1500000);
    // The talks, the end of the stage and the clear board end it too.
    for (int i = 0; i < 3; ++i) {
        stage->releaseTimer = 1000;
        if (i == 0) stage->SetTalkState(1);
        if (i == 1) stage->ScheduleEnd();
        if (i == 2) stage->StartStageClear();
        EXPECT_EQ(stage->releaseTimer, 0) << i;
    }
    stage->releaseTimer = 1000;
    // Talk state 1 ends a release, but state 2 leaves the timer at 1000.
    stage->SetTalkState(2);   // a talk beside play leaves it
    EXPECT_EQ(stage->releaseTimer, 1000);
}

TEST_F(RulesTest, TheAbsorbTallyReportsSquares) {
    for (int i = 1; i <= 700; ++i) {
        int root = 0;
        while ((root + 1) * (root + 1) <= i) ++root;
        // Each of the 700 calls adds 200. A call returns the count's root when the count is a
        // square no larger than 24² = 576, and -1 otherwise. So counts 1, 4 … 576 report 1 to 24,
        // while 625 and 676 report -1.
        EXPECT_EQ(AddAbsorb(200), root * root == i && root <= 24 ? root : -1) << i;
    }
    // 700 × 200 = 140,000 exceeds 65,535, so the sum holds more than 16 bits; by then the gauge
    // sits at its 50,000 cap.
    EXPECT_EQ(stage->absorbValueSum, 140000u);   // past 16 bits
    EXPECT_EQ(g_gameState.gauge, 50000);
}

}  // namespace
