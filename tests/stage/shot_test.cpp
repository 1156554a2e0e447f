// Player shots: the volleys of every character and shot option, the fire memory,
// damage curves in single precision, steering, and the random draws of hit effects.
#include "play_fixture.h"

#include <algorithm>
#include <map>

#include "framework/helpers.h"

namespace {

class ShotTest : public PlayTest {
protected:
    // Shots made by the ship over n frames of holding the buttons (the shots stand
    // still: only the ship runs), by type.
    std::map<int32_t, int> Fired(int n, uint8_t buttons = InputBit::Shot) {
        stage->myShotList.Clear();
        ShipFrames(n, buttons);
        std::map<int32_t, int> byType;
        stage->myShotList.ForEach([&](const MyShot& s) { ++byType[s.type]; });
        return byType;
    }
};

TEST_F(ShotTest, VolleysByCharacterPowerAndRelease) {
    struct Case {
        const char* what;
        uint16_t character;
        int32_t power;
        int32_t releaseTimer;
        std::map<int32_t, int> shots;   // over 60 frames from the ship's birth
    };
    const Case cases[] = {
        // Main volley every 3 frames; companions on every fifth frame; no side streams
        // below power 8.
        {"character 0, power 0", 0, 0, 0, {{0, 20}, {5, 24}}},
        // n = min((p + 8) / 16, 3) side pairs on every fourth frame.
        {"character 0, power 8", 0, 8, 0, {{0, 20}, {5, 24}, {10, 30}}},
        {"character 0, power 40", 0, 40, 0, {{0, 20}, {5, 24}, {10, 90}}},
        {"character 0, release", 0, 0, 60000, {{0, 20}, {7, 40}}},
        // Four homing shots every 50 frames, missiles by power.
        {"character 1, power 0", 1, 0, 0, {{3, 8}, {6, 24}}},
        {"character 1, power 24", 1, 24, 0, {{3, 8}, {6, 24}, {11, 8}}},
        {"character 1, release", 1, 0, 60000, {{3, 8}, {8, 60}}},
        // Three needles every 4 frames, options on every fifth; swimmers by power.
        {"character 2, power 0", 2, 0, 0, {{4, 45 + 24}}},
        {"character 2, power 8", 2, 8, 0, {{4, 45 + 24}, {12, 8}}},
        {"character 2, power 40", 2, 40, 0, {{4, 45 + 24}, {12, 24}}},
        {"character 2, release", 2, 0, 60000, {{9, 56}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_gameState = GameState();
        g_gameState.power = c.power;
        stage->releaseTimer = c.releaseTimer;
        NewShip(c.character);
        lastButtons = 0;
        EXPECT_EQ(Fired(60), c.shots);
    }
}

TEST_F(ShotTest, SwimmerPairsPerThirtyFrames) {
    for (auto [power, pairs] : {std::pair{0, 0}, std::pair{8, 2}, std::pair{24, 4}, std::pair{40, 6}, std::pair{99, 6}}) {
        g_gameState.power = power;
        NewShip(2);
        ShipFrames(30, InputBit::Shot);
        stage->myShotList.Clear();
        ShipFrames(30, InputBit::Shot);
        int swimmers = 0;
        stage->myShotList.ForEach([&](const MyShot& s) {
            if (s.type == 12) {
                ++swimmers;
                EXPECT_EQ(s.ship.Get(), ship);
            }
        });
        EXPECT_EQ(swimmers, 2 * pairs) << "power " << power;
    }
}

TEST_F(ShotTest, FireOptionsAndFireMemory) {
    struct Case {
        uint8_t option;
        uint8_t buttons;
        bool fires;
    };
    const Case cases[] = {
        {0, InputBit::Shot, true},  {0, InputBit::Slow, false}, {0, 0, false},
        {1, InputBit::Shot, true},  {1, InputBit::Slow, true},  {1, 0, false},
        {2, InputBit::Shot, false}, {2, 0, true},               {7, InputBit::Shot, true},
    };
    for (const Case& c : cases) {
        stage->shotOption = c.option;
        NewShip(2);
        EXPECT_EQ(Fired(20, c.buttons).empty(), !c.fires) << int(c.option) << " " << int(c.buttons);
    }

    // Volleys go on after the button is let go until the memory (at most 8) runs out.
    stage->shotOption = 0;
    NewShip(0);
    ShipFrames(30, InputBit::Shot);
    EXPECT_EQ(ship->fireHold, 8);
    int lastVolley = 0;
    for (int f = 1; f <= 20; ++f) {
        const int32_t before = ship->volleyCount;
        ShipFrame();
        if (ship->volleyCount != before) lastVolley = f;
    }
    EXPECT_GE(lastVolley, 5);
    EXPECT_LE(lastVolley, 8);
    EXPECT_EQ(ship->fireHold, 0);

    // Nothing is fired at the stage-clear board.
    stage->subState = StageSubState::StageClear;
    EXPECT_TRUE(Fired(20).empty());
}

TEST_F(ShotTest, DamageCurvesInSinglePrecision) {
    struct Case {
        int32_t type, power, age;
        float vx, vy;
        int32_t damage;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 25},      {0, 99, 0, 0, 0, 64},     {0, 0, 46, 0, 0, 16},    // exact: 16, in double 15
        {0, 1, 163, 0, 0, -6},    // exact -7
        {0, 0, 126, 0, 0, 0},     {1, 0, 0, 0, 0, 24},      {3, 99, 0, 0, 0, 228},
        {3, 3, 104, 0, 0, 62},    // exact 63
        {4, 50, 1, 0, 0, 15},     {7, 36, 44, 0, 0, 19},    // exact 20
        {9, 8, 37, 0, 0, 29},     // exact 30
        {10, 5, 100, 0, 0, 10},   {11, 50, 10, 0, 0, 96},
        {8, 0, 0, 9, 0, 27},      {8, 99, 0, 0, -18, 129},  {8, 99, 0, 0.1f, 0, 0},   // hovering: almost nothing
        {12, 0, 0, 0, 0, 39},     {12, 0, 120, 0, 0, 39},   {12, 0, 180, 0, 0, 15},   // exact 16
        {12, 99, 200, 0, 0, 23},  {12, 0, 219, 0, 0, 0},    {12, 0, 220, 0, 0, 0},
        {12, 0, 240, 0, 0, -8},   {2, 0, 0, 0, 0, 12},      {13, 99, 0, 0, 0, 0},
        {-1, 99, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        g_gameState.power = c.power;
        MyShot shot(c.type, 100, 100, c.vx, c.vy, 0);
        shot.age = c.age;
        EXPECT_EQ(shot.Damage(), c.damage) << "type " << c.type << " power " << c.power << " age " << c.age;
    }
}

TEST_F(ShotTest, Steering) {
    // Type 1 falls back; type 11 brakes, climbs and then flies at full speed.
    MyShot* bombShot = stage->myShotList.Spawn(1, 100.0f, 300.0f, 0.0f, -8.0f, 0);
    bombShot->Update();
    EXPECT_EQ(bombShot->vy, static_cast<float>(-8 - 0.3));
    MyShot* missile = stage->myShotList.Spawn(11, 100.0f, 300.0f, 4.0f, -4.0f, 1);
    for (int a = 0; a < 50; ++a) {   // variant 1: brakes until 20, climbs until 45
        const float vy = missile->vy;
        missile->Update();
        if (a < 20) {
            EXPECT_EQ(missile->vy, static_cast<float>(vy * 0.8)) << a;
        } else {
            EXPECT_EQ(missile->vx, 0) << a;
            EXPECT_EQ(missile->vy, a < 45 ? static_cast<float>(vy - 0.5) : -12.5f) << a;
        }
        missile->Step();
    }

    // Type 3 flies close by the point 216 px above the ship, or by the target.
    auto closest = [&](float tx, float ty) {
        MyShot* homing = stage->myShotList.Spawn(3, 100.0f, 400.0f, 0.0f, -12.0f, 0);
        homing->ship = Handle<MyShip>::Of(ship);
        float best = 1000;
        for (int i = 0; i < 60; ++i) {
            homing->Update();
            homing->Step();
            best = std::min(best, GetDistance(homing->x, homing->y, tx, ty));
        }
        return best;
    };
    ship->x = 210;
    ship->y = 490;
    EXPECT_LT(closest(210, 274), 20);
    Enemy* e = stage->enemyList.Spawn(20.0f, 100.0f);
    ship->target = Handle<Unit>::Of(e);
    EXPECT_LT(closest(20, 100), 20);
    EXPECT_GT(closest(210, 274), 50);

    // Type 8 bursts out, nearly stops, hovers and shoots off.
    MyShot* dart = stage->myShotList.Spawn(8, 100.0f, 300.0f, 0.0f, -20.0f, 0);
    for (int a = 0; a < 80; ++a) {
        dart->Update();
        dart->Step();
        if (a == 13) {
            EXPECT_GT(dart->vy, -0.1);
        }
    }
    EXPECT_LT(dart->vy, -1);
}

TEST_F(ShotTest, HitEffectsDrawBeforeTheirSlotAndNotAfter) {
    struct Case {
        int32_t type, variant;
        uint64_t drawsFree, drawsFull;
    };
    const Case cases[] = {
        {0, 2, 2, 2},   // colour draws come before the slots
        {1, 0, 2, 2},   // angle and reach before
        {3, 0, 1, 1},
        {4, 0, 1, 0},   // the value after the slot
        {5, 0, 3, 2},   // angle and debris before, its sway after
        {6, 1, 0, 0},
        {9, 0, 1, 0},
        {12, 0, 0, 0},
    };
    Enemy* e = stage->enemyList.Spawn(100.0f, 100.0f);
    for (bool full : {false, true}) {
        stage->particleList.Clear();
        if (full) FillPool(stage->particleList, 0, ParticleKind::kNone, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        for (const Case& c : cases) {
            MyShot shot(c.type, 100, 110, 0, 0, c.variant);
            const uint64_t before = RandomWordsDrawn();
            SpawnShotHitEffect(shot, e->x, e->y, 10);
            EXPECT_EQ(RandomWordsDrawn() - before, full ? c.drawsFull : c.drawsFree)
                << "type " << c.type << (full ? " full" : " free");
        }
    }
}

}  // namespace
