// A stage with its pools and a ship, ready for tests of the ship, its shots, the items
// and the scoring rules: fresh settings and play state, a seeded generator, and
// helpers to run the ship frame by frame with a given input.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/input.h"
#include "framework/random.h"
#include "framework/records.h"
#include "harness.h"
#include "kind_numbers.h"
#include "play/stage_scene.h"
#include "stage/rules.h"

// A straight bullet with a hit radius, a speed and a polarity of its own.
inline EShotParam TestBulletParam(float x, float y, float speed) {
    EShotParam p;
    p.x = x;
    p.y = y;
    p.vy = speed;
    return p;
}

struct TestBullet : EShot {
    TestBullet(float x, float y, float radius, int polarity, float speed = 1, bool group500 = false)
        : EShot(TestBulletParam(x, y, speed), 1, nullptr), radius(radius), group500(group500) {
        flags = 0;   // harmful whatever its graphic says
        delay = 0;
        polarityA = polarity == 0;
        polarityB = polarity == 1;
    }
    float HitRadius() const override { return radius; }
    uint16_t GaugeValue() const override { return 40; }
    bool IsGroup500() const override { return group500; }
    float radius;
    bool group500;
};

// A boss that stands where it is put; phase n of its table has kind n.
struct StandingBoss : Boss {
    static constexpr int32_t kKinds[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::span<const int32_t> PhaseTable() const override { return kKinds; }
    StandingBoss(float x, float y) : Boss(0, 1) {
        this->x = x;
        this->y = y;
        hp = 100000;
    }
    bool IsAlive() const override { return true; }
};

// The digits drawn from a digit set at a height, left to right.
inline std::string DrawnDigits(const HeadlessKit& kit, Cell set, int y) {
    std::vector<std::pair<int, int>> found;
    for (const DrawCall& c : kit.calls)
        for (int d = 0; d < 10; ++d)
            if (c.img == ImageTable.At(set, d) && c.y == y) found.push_back({c.x, d});
    std::sort(found.begin(), found.end());
    std::string s;
    for (auto [x, d] : found) s += static_cast<char>('0' + d);
    return s;
}

class PlayTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        g_config = Config();
        g_gameState = GameState();
        g_gameState.mode = GameMode::StagePractice;
        g_scoreData.Reset();
        g_padInput = PadInput();
        SeedRandom(12345);
        stage = std::make_unique<Scene_Stage>();
        ASSERT_TRUE(stage->CreateTaskLists());
        // Room for the test bullets beside the game's own.
        ASSERT_TRUE(stage->eshotList.CreateFor<TestBullet>(4096));
        ship = stage->Ship();
    }
    void TearDown() override {
        stage.reset();
        KitTest::TearDown();
    }

    // A new ship of the character at (x, y) in place of the old one.
    MyShip& NewShip(uint16_t character, float x = 210, float y = 490) {
        g_gameState.character = character;
        stage->myShipList.Clear();
        ship = stage->myShipList.Spawn(x, y);
        stage->ship = Handle<MyShip>::Of(ship);
        return *ship;
    }

    // One frame of the ship alone (behaviour, then step) with the buttons held; newly
    // pressed bits follow from the frame before. Sticks are bytes (127 centre).
    void ShipFrame(uint8_t buttons = 0, uint8_t stickX = 127, uint8_t stickY = 127) {
        stage->input.buttons = buttons;
        stage->input.pressed = static_cast<uint8_t>(buttons & ~lastButtons);
        stage->input.stickX = stickX;
        stage->input.stickY = stickY;
        lastButtons = buttons;
        ship->Update();
        ship->Step();
    }
    void ShipFrames(int n, uint8_t buttons = 0) {
        for (int i = 0; i < n; ++i) ShipFrame(buttons);
    }

    // A boss on the field (present unless told otherwise).
    StandingBoss& PutBoss(float x, float y, bool present = true) {
        StandingBoss* b = stage->bossList.Spawn<StandingBoss>(x, y);
        stage->boss = Handle<Unit>::Of(b);
        stage->bossPresent = present ? 1 : 0;
        return *b;
    }

    // Fills a pool up to `free` spawns left (0: full).
    template <class T, class... Args>
    void FillPool(Pool<T>& pool, int free, Args... args) {
        while (pool.Capacity() - 1 - pool.Count() > free) ASSERT_NE(pool.Spawn(args...), nullptr);
    }

    std::unique_ptr<Scene_Stage> stage;
    MyShip* ship = nullptr;
    uint8_t lastButtons = 0;
};
