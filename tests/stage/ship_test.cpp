// The player's ship: stick and speed rules, what bullets and barriers do to it, the
// hit window and its saves, death and respawn, the state timers, the polarity switch,
// item pickup and homing volleys.
#include "play_fixture.h"

#include <cmath>

namespace {

using ShipTest = PlayTest;

// Stick bytes rest at 127; the offsets in the cases are measured from it.
constexpr uint8_t kCentre = 127;

TEST_F(ShipTest, StickDeadZoneRampSlowAndFieldLimits) {
    struct Case {
        uint16_t character;
        uint8_t stickX, stickY, buttons;
        float x, y;          // where the ship stands
        float vx, vy;        // the velocity it takes
    };
    // Past a dead zone of 30 the speed ramps as speed × (offset − 30) / 70. For character 0's
    // speed of 7, offset 31 gives 0.1 and 65 gives 3.5, and full speed comes at 100. Slow scales
    // speed by 0.4 for character 1 and 0.52 for character 2, whose speed is 6.2. The field stops
    // the ship at x 402 and y 18: from x 400 the step is 2, and from x 18 leftward it is 0.
    const Case cases[] = {
        {0, kCentre + 30, kCentre, 0, 210, 300, 0, 0},              // dead zone
        {0, kCentre + 31, kCentre, 0, 210, 300, 0.1f, 0},           // the ramp starts
        {0, kCentre + 65, kCentre, 0, 210, 300, 3.5f, 0},           // half speed
        {0, kCentre - 100, kCentre, 0, 210, 300, -7, 0},            // full speed at 100
        {0, kCentre, 254, 0, 210, 300, 0, 7},
        {1, 254, kCentre, InputBit::Slow, 210, 300, 2.4f, 0},       // 6 x 0.4
        {2, 254, kCentre, 0, 210, 300, 6.2f, 0},
        {2, 254, kCentre, InputBit::Slow, 210, 300, static_cast<float>(6.2f * 0.52), 0},
        {0, 254, kCentre, 0, 400, 300, 2, 0},                       // stops at x 402
        {0, kCentre, 0, 0, 210, 20, 0, -2},                         // and at y 18
        {0, 0, kCentre, 0, 18, 300, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character << " stick " << int(c.stickX) << ","
                                        << int(c.stickY));
        // Each case spawns a fresh ship of its character at the case's place before running one
        // frame.
        NewShip(c.character, c.x, c.y);
        ShipFrame(c.buttons, c.stickX, c.stickY);
        EXPECT_EQ(ship->vx, c.vx);
        EXPECT_EQ(ship->vy, c.vy);
        // The step adds the velocity once, so x moves by exactly vx.
        EXPECT_EQ(ship->x, c.x + c.vx);
    }
    // A full diagonal moves at the character's speed, not faster.
    for (uint16_t character : {0, 1, 2}) {
        NewShip(character, 210, 300);
        // Stick (254, 0) pushes both axes to full, yet the resulting speed is scaled back to the
        // character's own.
        ShipFrame(0, 254, 0);
        EXPECT_NEAR(std::sqrt(ship->vx * ship->vx + ship->vy * ship->vy), TraitsOf(character).speed, 1e-5);
    }
}

TEST_F(ShipTest, CharacterZeroBombsFastThenCrawls) {
    // While Bombing, character 0 moves at twice its speed (7 to 14) at frame 10, and at 0.05 of it
    // by frame 31.
    NewShip(0, 210, 300);
    ship->state = ShipState::Bombing;
    ship->stateFrames = 10;
    ShipFrame(0, 254, kCentre);
    EXPECT_EQ(ship->vx, 14);
    ship->stateFrames = 31;
    ShipFrame(0, 254, kCentre);
    EXPECT_EQ(ship->vx, static_cast<float>(7 * 0.05));
}

TEST_F(ShipTest, WhatABulletDoesToTheShip) {
    struct Case {
        const char* what;
        float dx, radius;
        int polarity;        // of the bullet: 0 A, 1 B, 2 none
        float speed;
        int32_t shipState;
        int32_t releaseTimer;
        bool group500;
        uint8_t flags, delay;
        int32_t attackState;
        int32_t result;
        int32_t grazes;
    };
    const int32_t N = ShipState::Normal;
    // The result codes are 1 for a hit, 2 for own polarity within the aura and 3 for a group-500
    // bullet during a release. The aura reaches 32, so 20 is inside and 40 outside. A graze pays
    // 2000 points and needs a moving bullet within 25.5 px.
    const Case cases[] = {
        {"other polarity on the ship", 2, 2, 1, 1, N, 0, false, 0, 0, AttackState::Normal, 1, 0},
        {"own polarity inside the aura", 20, 2, 0, 1, N, 0, false, 0, 0, AttackState::Normal, 2, 0},
        {"own polarity on the ship", 0, 2, 0, 1, N, 0, false, 0, 0, AttackState::Normal, 2, 0},
        {"own polarity outside the aura", 40, 2, 0, 1, N, 0, false, 0, 0, AttackState::Normal, 0, 0},
        {"own polarity after a release", 20, 2, 0, 1, ShipState::AfterRelease, 0, false, 0, 0,
         AttackState::Normal, 2, 0},
        {"own polarity while respawning", 20, 2, 0, 1, ShipState::Respawning, 0, false, 0, 0,
         AttackState::Normal, 0, 0},
        {"release bullet in a release", 20, 2, 0, 1, N, 1000, true, 0, 0, AttackState::Normal, 3, 0},
        {"release bullet outside one", 20, 2, 0, 1, N, 0, true, 0, 0, AttackState::Normal, 2, 0},
        {"waiting bullet", 0, 2, 2, 1, N, 0, false, 0, 1, AttackState::Normal, 0, 0},
        {"erased bullet", 0, 2, 2, 1, N, 0, false, 0, 0, AttackState::Erased, 0, 0},
        {"harmless bullet", 0, 2, 2, 1, N, 0, false, 0x01, 0, AttackState::Normal, 0, 0},
        {"hit while respawning", 0, 2, 2, 1, ShipState::Respawning, 0, false, 0, 0, AttackState::Normal, 0, 0},
        {"close pass grazes", 10, 2, 2, 1, N, 0, false, 0, 0, AttackState::Normal, 0, 1},
        {"still bullet cannot be grazed", 10, 2, 2, 0, N, 0, false, 0, 0, AttackState::Normal, 0, 0},
        {"beyond the graze margin", 25.5f, 2, 2, 1, N, 0, false, 0, 0, AttackState::Normal, 0, 0},
        // 4.5 - 3 - 4 < 0 hits; a release shrinks to 4.5 - 1 - 0.75 x 4 > 0, a graze.
        {"large bullet", 4.5f, 4, 2, 1, N, 0, false, 0, 0, AttackState::Normal, 1, 0},
        {"large bullet in a release", 4.5f, 4, 2, 1, N, 1000, false, 0, 0, AttackState::Normal, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_gameState = GameState();
        // Clearing the list leaves one bullet per case, placed dx to the right of the ship at its
        // height.
        stage->eshotList.Clear();
        stage->releaseTimer = c.releaseTimer;
        ship->state = c.shipState;
        TestBullet* b = stage->eshotList.Spawn<TestBullet>(ship->x + c.dx, ship->y, c.radius, c.polarity, c.speed,
                                                           c.group500);
        b->flags = c.flags;
        b->delay = c.delay;
        b->state = c.attackState;
        EXPECT_EQ(ship->TestBullet(*b), c.result);
        EXPECT_EQ(g_gameState.grazeTotal, c.grazes);
        EXPECT_EQ(g_gameState.scoreLow, 2000 * c.grazes);
        EXPECT_EQ(g_gameState.stageScoreLow, 0);   // grazes count to the game score alone
        // A bullet is grazed once.
        ship->TestBullet(*b);
        EXPECT_EQ(g_gameState.grazeTotal, c.grazes);
    }
    // A boss broken by a homing volley makes every bullet harmless.
    ship->state = ShipState::Normal;
    stage->releaseTimer = 0;
    // With HomingBroken set on the boss, even a bullet of the other polarity sitting on the ship
    // returns 0.
    PutBoss(210, 100).flags = UnitFlag::HomingBroken;
    TestBullet* b = stage->eshotList.Spawn<TestBullet>(ship->x, ship->y, 2.0f, 1);
    EXPECT_EQ(ship->TestBullet(*b), 0);
}

TEST_F(ShipTest, AHitEndsTheBulletPassAndAbsorbingFillsTheGauge) {
    stage->eshotList.Spawn<TestBullet>(ship->x, ship->y, 2.0f, 1);         // hits
    stage->eshotList.Spawn<TestBullet>(ship->x + 10, ship->y, 2.0f, 2);    // would graze
    // The bullet on the ship comes first, and one bullet is left after the pass. grazeTotal stays
    // 0 because the pass stops at the hit, before the second bullet can graze.
    stage->CollideShipBullets();
    EXPECT_EQ(ship->state, ShipState::Hit);
    EXPECT_EQ(stage->eshotList.Count(), 1);
    EXPECT_EQ(g_gameState.grazeTotal, 0);

    stage->eshotList.Clear();
    NewShip(0);
    // An own-polarity bullet 5 px away is absorbed. Its gauge value of 40 goes to the gauge and
    // pays 400, ten a unit.
    TestBullet* own = stage->eshotList.Spawn<TestBullet>(ship->x + 5, ship->y, 2.0f, 0);
    stage->CollideShipBullets();
    EXPECT_EQ(own->state, AttackState::Absorbed);
    EXPECT_EQ(g_gameState.absorbTotal, 1);
    EXPECT_EQ(g_gameState.absorbStage, 1);
    EXPECT_EQ(g_gameState.gauge, 40);
    EXPECT_EQ(g_gameState.scoreLow, 400);
}

TEST_F(ShipTest, TheHitWindowAndItsSaves) {
    struct Case {
        const char* what;
        uint16_t character;
        uint16_t bombs;
        int32_t gauge, releaseTimer;
        int pressBombAt;     // frame of the window with the bomb newly pressed (-1 none)
        int frames;          // frames run after the hit
        int32_t state;
        uint16_t bombsAfter;
        int32_t gaugeAfter, releaseAfter;
    };
    // The window before death lasts 10 frames for character 0 (still Hit after 9), 16 for
    // character 1 and 7 for character 2. A running release saves a ship with no bombs, but spends
    // a death bomb when bombs remain. A full 50,000 gauge starts a release of half of it × 1.2 =
    // 30,000; 49,999 does nothing.
    const Case cases[] = {
        {"no answer, character 0", 0, 3, 0, 0, -1, 10, ShipState::Dying, 3, 0, 0},
        {"still in the window", 0, 3, 0, 0, -1, 9, ShipState::Hit, 3, 0, 0},
        {"no answer, character 1", 1, 3, 0, 0, -1, 16, ShipState::Dying, 3, 0, 0},
        {"no answer, character 2", 2, 3, 0, 0, -1, 7, ShipState::Dying, 3, 0, 0},
        {"death bomb", 0, 3, 0, 0, 5, 8, ShipState::DeathBombing, 2, 0, 0},
        {"character 2's death bomb is its bomb", 2, 3, 0, 0, 1, 3, ShipState::Bombing, 2, 0, 0},
        {"no bomb left to press", 0, 0, 0, 0, 1, 10, ShipState::Dying, 0, 0, 0},
        {"a release saves without bombs", 0, 0, 0, 5000, -1, 4, ShipState::AfterRelease, 0, 0, 0},
        {"a release with bombs death-bombs", 1, 2, 0, 5000, -1, 4, ShipState::DeathBombing, 1, 0, 0},
        {"a full gauge releases half a gauge", 0, 3, 50000, 0, -1, 4, ShipState::AfterRelease, 3, 0, 30000},
        {"a gauge short of full does nothing", 0, 0, 49999, 0, -1, 10, ShipState::Dying, 0, 49999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_gameState = GameState();
        g_gameState.bombs = c.bombs;
        g_gameState.gauge = c.gauge;
        stage->releaseTimer = c.releaseTimer;
        NewShip(c.character);
        // Clearing lastButtons makes a bomb pressed in a later frame count as newly pressed.
        lastButtons = 0;
        ship->OnHit();
        // Frame f holds the bomb only when f equals pressBombAt, so -1 never presses it.
        for (int f = 0; f < c.frames; ++f) ShipFrame(f == c.pressBombAt ? InputBit::Bomb : 0);
        EXPECT_EQ(ship->state, c.state);
        EXPECT_EQ(g_gameState.bombs, c.bombsAfter);
        EXPECT_EQ(g_gameState.gauge, c.gaugeAfter);
        EXPECT_EQ(stage->releaseTimer, c.releaseAfter);
        if (c.releaseTimer > 0) {
            // The release ends without its bonus.
            EXPECT_EQ(g_gameState.scoreLow, 0);
            // The flash starts at 30, just as at a release's normal end.
            EXPECT_EQ(stage->flashCountdown, 30);
        }
    }
}

TEST_F(ShipTest, DeathRespawnAndGameOver) {
    g_gameState.lives = 2;
    g_gameState.bombs = 1;
    ship->x = 100;
    ship->y = 200;
    // Die counts the death and clears captureFlag; the Dying state then lasts 90 frames.
    ship->Die();
    EXPECT_EQ(g_gameState.deaths, 1);
    EXPECT_EQ(ship->captureFlag, 0);
    ShipFrames(45);
    EXPECT_EQ(ship->x, 100);   // it stands still while it dies
    // After 45 + 44 = 89 frames the ship is still Dying, but already back at x 210.
    ShipFrames(44);
    EXPECT_EQ(ship->state, ShipState::Dying);
    EXPECT_EQ(ship->x, 210);   // moved to the start point in the middle of its death
    // Frame 90 respawns the ship, spending a life (2 to 1) and refilling bombs from 1 to 3.
    ShipFrame();
    EXPECT_EQ(ship->state, ShipState::Respawning);
    EXPECT_EQ(g_gameState.lives, 1);
    EXPECT_EQ(g_gameState.bombs, 3);
    EXPECT_EQ(ship->x, 210);
    EXPECT_EQ(ship->y, 490);
    // Respawning lasts 120 frames, and the 120th frame returns the ship to Normal.
    ShipFrames(119);
    EXPECT_EQ(ship->state, ShipState::Respawning);
    ShipFrame();
    EXPECT_EQ(ship->state, ShipState::Normal);

    // The last life: game over, and the stage's menu by mode.
    ship->Die();
    ShipFrames(90);
    EXPECT_EQ(ship->state, ShipState::GameOver);
    EXPECT_EQ(stage->subState, StageSubState::Continue);
    EXPECT_EQ(stage->menuPage, 5);
}

TEST_F(ShipTest, StateTimersByCharacter) {
    struct Case {
        uint16_t character;
        int32_t state;
        int frames;          // until it moves on
        int32_t next;
    };
    // Bombing lasts 360, 300 and 240 frames for characters 0, 1 and 2, and DeathBombing lasts 180
    // and 150 for characters 0 and 1. AfterBomb and AfterRelease last 60 frames and Overcharged
    // 100.
    const Case cases[] = {
        {0, ShipState::Bombing, 360, ShipState::AfterBomb},      {1, ShipState::Bombing, 300, ShipState::AfterBomb},
        {2, ShipState::Bombing, 240, ShipState::AfterBomb},      {0, ShipState::DeathBombing, 180, ShipState::AfterBomb},
        {1, ShipState::DeathBombing, 150, ShipState::AfterBomb}, {0, ShipState::AfterBomb, 60, ShipState::Normal},
        {0, ShipState::AfterRelease, 60, ShipState::Normal},     {0, ShipState::Overcharged, 100, ShipState::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character << " state " << c.state);
        NewShip(c.character);
        ship->state = c.state;
        ship->stateFrames = 0;
        stage->myBombList.Clear();
        // frames − 1 steps leave the state as it was; the next step changes it and resets
        // stateFrames to 0.
        for (int f = 1; f < c.frames; ++f) ship->Step();
        EXPECT_EQ(ship->state, c.state);
        ship->Step();
        EXPECT_EQ(ship->state, c.next);
        EXPECT_EQ(ship->stateFrames, 0);
        // A bombing state ends with a bomb that collects the cancelled bullets.
        EXPECT_EQ(stage->myBombList.Count(), c.next == ShipState::AfterBomb ? 1 : 0);
    }
    // Overcharged, the ship fills the gauge by 500 a frame, whatever its state halves.
    g_gameState.gauge = 10000;
    ship->state = ShipState::Overcharged;
    ShipFrame();
    EXPECT_EQ(g_gameState.gauge, 10500);
}

TEST_F(ShipTest, BombButtonBombsOrReleases) {
    struct Case {
        uint16_t character;
        int32_t gauge;
        uint16_t bombs;
        int32_t state;       // before
        int32_t stateAfter;
        uint16_t bombsAfter;
        int32_t releaseAfter;
    };
    // A newly pressed bomb starts a release once the gauge is ready, keeping the bombs and setting
    // the timer to 1.2 × gauge. Otherwise it spends a bomb if one is left. It can bomb again from
    // AfterBomb, but is ignored while Bombing or AfterRelease.
    const Case cases[] = {
        {0, 0, 3, ShipState::Normal, ShipState::Bombing, 2, 0},
        {0, 0, 0, ShipState::Normal, ShipState::Normal, 0, 0},
        {0, 34999, 3, ShipState::Normal, ShipState::Bombing, 2, 0},               // 69 %: not ready
        {0, 35000, 3, ShipState::Normal, ShipState::AfterRelease, 3, 42000},      // 70 %
        {2, 25000, 3, ShipState::Normal, ShipState::AfterRelease, 3, 30000},      // 50 % for character 2
        {0, 0, 3, ShipState::AfterBomb, ShipState::Bombing, 2, 0},
        {0, 0, 3, ShipState::Bombing, ShipState::Bombing, 3, 0},
        {0, 50000, 3, ShipState::AfterRelease, ShipState::AfterRelease, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << c.character << " gauge " << c.gauge << " state "
                                        << c.state);
        g_gameState = GameState();
        g_gameState.gauge = c.gauge;
        g_gameState.bombs = c.bombs;
        stage->releaseTimer = 0;
        NewShip(c.character);
        ship->state = c.state;
        lastButtons = 0;
        ShipFrame(InputBit::Bomb);
        EXPECT_EQ(ship->state, c.stateAfter);
        EXPECT_EQ(g_gameState.bombs, c.bombsAfter);
        EXPECT_EQ(stage->releaseTimer, c.releaseAfter);
        // bombsUsed counts only a bomb this press started, not a Bombing state already running
        // before it.
        const bool bombed = c.stateAfter == ShipState::Bombing && c.state != ShipState::Bombing;
        EXPECT_EQ(g_gameState.bombsUsed, bombed ? 1 : 0);
    }
    // Nothing while a talk holds.
    g_gameState.bombs = 3;
    NewShip(0);
    // With talk.state at 1, the newly pressed bomb changes nothing.
    stage->talk.state = 1;
    lastButtons = 0;
    ShipFrame(InputBit::Bomb);
    EXPECT_EQ(ship->state, ShipState::Normal);
}

TEST_F(ShipTest, PolaritySwitchAnimatesAndFlipsTheSeeThroughBullets) {
    EXPECT_EQ(stage->seeThroughA, 1);
    EXPECT_EQ(stage->seeThroughB, 0);
    // Switch flips polarity from 0 to 1 at once and swaps the two see-through flags. switchCounter
    // starts at 1, and the aura follows 32 × counter / 12, which is 32/12 at 1.
    ShipFrame(InputBit::Switch);
    EXPECT_EQ(ship->polarity, 1);
    EXPECT_EQ(ship->switchCounter, 1);
    EXPECT_EQ(stage->seeThroughA, 0);
    EXPECT_EQ(stage->seeThroughB, 1);
    EXPECT_EQ(ship->AuraRadius(), static_cast<float>(32.0 / 12));
    ShipFrame();
    // By the third frame the counter reads 3, and this press changes nothing.
    ShipFrame(InputBit::Switch);   // pressed again while the switch runs: ignored
    EXPECT_EQ(ship->polarity, 1);
    EXPECT_EQ(ship->switchCounter, 3);
    ShipFrames(3);
    // Three more frames bring the counter to 6, and 32 × 6 / 12 = 16.
    EXPECT_EQ(ship->AuraRadius(), 16);   // half way
    ShipFrames(5);
    EXPECT_EQ(ship->switchCounter, 11);
    ShipFrames(2);
    // The counter passes 11 and returns to 0, so the aura is back at its full 32.
    EXPECT_EQ(ship->switchCounter, 0);
    EXPECT_EQ(ship->AuraRadius(), 32);
    ShipFrame(InputBit::Switch);
    EXPECT_EQ(ship->polarity, 0);
    EXPECT_EQ(stage->seeThroughA, 1);
    EXPECT_EQ(stage->seeThroughB, 0);
    // The release flash widens the aura.
    stage->flashCountdown = 30;
    ship->switchCounter = 0;
    // With flashCountdown at 30 the aura reads 44 instead of 32.
    EXPECT_EQ(ship->AuraRadius(), 44);
}

TEST_F(ShipTest, BarrierRings) {
    struct Case {
        int32_t life, colour;
        uint16_t polarity;
        float distance;
        int32_t state;
        bool hit;
    };
    // A ring harms only from life 40 up (39 does not). Colour 2 hits either polarity, colour 0
    // hits polarity 1 but not 0, and colour 1 misses polarity 1. A Respawning ship is not hit.
    // With radius 20 the reach is 3 + 0.75 × 20 = 18, so 17.9 hits and 18 does not.
    const Case cases[] = {
        {40, 2, 0, 10, ShipState::Normal, true},      {39, 2, 0, 10, ShipState::Normal, false},
        {60, 0, 0, 10, ShipState::Normal, false},     {60, 0, 1, 10, ShipState::Normal, true},
        {60, 1, 1, 10, ShipState::Normal, false},     {60, 2, 0, 10, ShipState::Respawning, false},
        {60, 2, 0, 17.9f, ShipState::Normal, true},   {60, 2, 0, 18, ShipState::Normal, false},   // 3 + 0.75 x 20
    };
    for (const Case& c : cases) {
        Barrier r;
        r.x = ship->x + c.distance;
        r.y = ship->y;
        r.radius = 20;
        r.life = c.life;
        r.colour = c.colour;
        ship->polarity = c.polarity;
        ship->state = c.state;
        EXPECT_EQ(ship->TestBarrier(r), c.hit) << c.life << " " << c.colour << " " << c.distance;
    }
}

TEST_F(ShipTest, ItemPickupOneAFrame) {
    struct Case {
        int32_t kind;
        int32_t scoreLow, gauge, bombs, lives, points;
    };
    // A Point item pays 30,000 and adds 500 to the gauge; that gain pays 5,000 more, and the item
    // counts as special. Kind 2 pays 1,000, while Bomb and Extend each add one to the starting 3.
    const Case cases[] = {
        {ItemKind::Point, 35000, 500, 3, 3, 1},   // 30000 and the gauge's 5000
        {2, 1000, 0, 3, 3, 0},
        {ItemKind::Bomb, 0, 0, 4, 3, 0},
        {ItemKind::Extend, 0, 0, 3, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        g_gameState = GameState();
        stage->itemList.Clear();
        // 7.9 px to the side is within reach.
        stage->itemList.Spawn(c.kind, ship->x + 7.9f, ship->y, false, 0.0f, 0);
        stage->CollectItems();
        EXPECT_EQ(stage->itemList.Count(), 0);
        EXPECT_EQ(g_gameState.itemsCollected, 1);
        EXPECT_EQ(g_gameState.scoreLow, c.scoreLow);
        EXPECT_EQ(g_gameState.gauge, c.gauge);
        EXPECT_EQ(g_gameState.bombs, c.bombs);
        EXPECT_EQ(g_gameState.lives, c.lives);
        EXPECT_EQ(g_gameState.specialItemsTotal, c.points);
    }
    // 8 px away is too far; two items under the ship take two frames; none while dying.
    stage->itemList.Spawn(0, ship->x + 8, ship->y, false, 0.0f, 0);
    stage->itemList.Spawn(0, ship->x, ship->y, false, 0.0f, 0);
    stage->itemList.Spawn(0, ship->x, ship->y, false, 0.0f, 0);
    // Only one item goes per frame: the 8 px one stays out of reach, and one of the two under the
    // ship is taken.
    stage->CollectItems();
    EXPECT_EQ(stage->itemList.Count(), 2);
    ship->state = ShipState::Dying;
    // A Dying ship collects nothing, so both items remain.
    stage->CollectItems();
    EXPECT_EQ(stage->itemList.Count(), 2);
    ship->state = ShipState::Normal;
    stage->CollectItems();
    EXPECT_EQ(stage->itemList.Count(), 1);
}

TEST_F(ShipTest, TheNearestTargetAndHomingVolleysOnlyWithABoss) {
    Enemy* far = stage->enemyList.Spawn(210.0f, 100.0f);
    Enemy* near = stage->enemyList.Spawn(210.0f, 400.0f);
    Enemy* hidden = stage->enemyList.Spawn(210.0f, 480.0f);
    hidden->flags = UnitFlag::NoDamage;
    // The NoDamage enemy at 480 is passed over though it is nearer, so the target is the one at
    // 400, 90 from the ship at y 490.
    stage->FindHomingTarget();
    EXPECT_EQ(ship->target.Get(), near);
    EXPECT_EQ(ship->targetDistance, 90);
    stage->enemyList.Delete(near);
    // target is a handle, so it reads null once its enemy is deleted.
    EXPECT_EQ(ship->target.Get(), nullptr);   // a gone target reads as none
    ShipFrame();
    stage->FindHomingTarget();
    EXPECT_EQ(ship->target.Get(), far);

    ship->AddHomingCharge(3, 50, 1);
    // Without a boss the charge of 3 stays after 8 frames.
    ShipFrames(8);
    EXPECT_EQ(ship->homingCharge, 3);   // no boss, no launch
    PutBoss(210, 100);
    // With a boss, 8 frames launch two volleys, one every fourth frame, leaving 1 of the 3.
    ShipFrames(8);
    EXPECT_EQ(ship->homingCharge, 1);   // one on every fourth frame
    stage->boss.Reset();
    // With the boss handle reset, the last charge still drops within 4 frames.
    ShipFrames(4);
    EXPECT_EQ(ship->homingCharge, 0);   // the charge drops even when nothing can fly
}

TEST_F(ShipTest, AHomingVolleyStartsAtTheCompanionOrForCharacter2AtTheShip) {
    for (uint16_t character : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "character " << character);
        NewShip(character, 150, 400);
        stage->homingList.Clear();
        stage->bossList.Clear();
        PutBoss(210, 100);
        ship->AddHomingCharge(1, 50, 1);
        float spriteX = 0, spriteY = 0;
        // The sprite fields are saved before each frame, so the values kept are those in place
        // when the launching frame began.
        for (int i = 0; i < 8 && stage->homingList.Count() == 0; ++i) {
            spriteX = ship->spriteX;
            spriteY = ship->spriteY;
            ShipFrame();
        }
        const HomingAttack* h = stage->homingList.First();
        ASSERT_NE(h, nullptr);
        // Character 2's sprite fields are its emitters' offset (a few pixels), no place.
        const float startX = character == 2 ? 150 : spriteX;
        const float startY = character == 2 ? 400 : spriteY;
        EXPECT_EQ(h->startX, startX);
        EXPECT_EQ(h->startY, startY);
    }
}

}  // namespace
