// Items: the drop patterns and their random draws with a full, nearly full and free
// pool, the glide, fall and homing of items, what makes them fly to the ship, and
// their sparkles.
#include "play_fixture.h"

#include <cmath>

#include "framework/helpers.h"

namespace {

class ItemTest : public PlayTest {
protected:
    // The ship far below and to the side, so nothing collects by itself.
    void SetUp() override {
        PlayTest::SetUp();
        ship->x = 400;
        ship->y = 520;
    }
    Item& Make(int32_t kind, float x, float y) { return *stage->itemList.Spawn(kind, x, y, false, 0.0f, 0); }
    void Frame(Item& item) {
        item.Update();
        item.Step();
    }
};

TEST_F(ItemTest, DropPatternsDrawWhatTheyDrawEvenWithoutSlots) {
    struct Case {
        int32_t pattern;
        int free;            // item slots left (-1: plenty)
        int items;
        uint64_t draws;
    };
    const Case cases[] = {
        {0, -1, 1, 1},    {0, 0, 0, 0},
        {1, -1, 2, 3},    {1, 1, 1, 2},    {1, 0, 0, 1},     // the angle is drawn first
        {2, -1, 4, 12},   {2, 1, 1, 3},    {2, 0, 0, 0},
        {5, -1, 32, 96},
        {110, -1, 6, 24}, {110, 1, 1, 9},  {110, 0, 0, 6},   // the turn of every item
        {111, -1, 12, 48},
        {6, -1, 1, 0},    {7, -1, 1, 0},   {6, 0, 0, 0},
        {8, -1, 0, 0},    {109, -1, 0, 0},
    };
    Enemy* e = stage->enemyList.Spawn(200.0f, 100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " free " << c.free);
        stage->itemList.Clear();
        if (c.free >= 0) FillPool(stage->itemList, c.free, 0, 0.0f, 700.0f, false, 0.0f, 0);
        const int32_t before = stage->itemList.Count();
        const uint64_t drawn = RandomWordsDrawn();
        Item* last = DropItems(*e, c.pattern);
        EXPECT_EQ(stage->itemList.Count() - before, c.items);
        EXPECT_EQ(RandomWordsDrawn() - drawn, c.draws);
        EXPECT_EQ(last != nullptr, c.items > 0);
    }
}

TEST_F(ItemTest, ThrownItemsFanOutAroundTheUnitThenStop) {
    Enemy* e = stage->enemyList.Spawn(200.0f, 100.0f);
    DropItems(*e, 2);
    // Four items at 1.5 pi, 0.5 pi, -0.5 pi, -1.5 pi... with step pi/2 centred on down.
    std::vector<float> angles;
    stage->itemList.ForEach([&](const Item& item) {
        EXPECT_EQ(item.launched, 1);
        EXPECT_NEAR(std::sqrt(item.vx * item.vx + item.vy * item.vy), 5, 1e-5);
        angles.push_back(GetAngleTo(0, 0, item.vx, item.vy));
    });
    ASSERT_EQ(angles.size(), 4u);
    EXPECT_NEAR(angles[0], -2.3561925, 1e-4);   // (0 - 1.5) x 1.570795
    EXPECT_NEAR(angles[1], -0.7853975, 1e-4);
    EXPECT_NEAR(angles[2], 0.7853975, 1e-4);
    // They glide for 40 frames, then fall.
    Item& item = *stage->itemList.First();
    for (int f = 0; f < 40; ++f) Frame(item);
    EXPECT_EQ(item.launched, 1);
    Frame(item);
    EXPECT_EQ(item.launched, 0);
    EXPECT_EQ(item.vx, 0);
}

TEST_F(ItemTest, ItemsRiseThenFallToTheirTerminalSpeed) {
    Item& point = Make(ItemKind::Point, 100, 200);
    Item& bomb = Make(ItemKind::Bomb, 150, 200);
    EXPECT_EQ(point.vy, -1.6f);
    EXPECT_EQ(bomb.vy, -0.8f);
    for (int f = 0; f < 400; ++f) {
        Frame(point);
        Frame(bomb);
    }
    EXPECT_EQ(point.vy, 2.4f);
    EXPECT_EQ(bomb.vy, 1.5f);
    // Below y 668 an item is gone.
    point.y = 668;
    EXPECT_TRUE(point.IsAlive());
    point.y = 668.1f;
    EXPECT_FALSE(point.IsAlive());
    // The field edges hold it sideways.
    Item& edge = Make(ItemKind::Bomb, 2, 300);
    Frame(edge);
    EXPECT_EQ(edge.x, 10);
}

TEST_F(ItemTest, WhatMakesAnItemFlyToTheShip) {
    struct Case {
        const char* what;
        float shipY, itemX, itemY;
        int32_t releaseTimer;
        bool collected;
    };
    const Case cases[] = {
        {"far away", 520, 100, 300, 0, false},
        {"the ship high up", 119, 100, 300, 0, true},
        {"the ship at 120", 120, 100, 300, 0, false},
        {"within 48 px", 520, 400, 473, 0, true},
        {"a release runs", 520, 100, 300, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage->itemList.Clear();
        stage->releaseTimer = c.releaseTimer;
        ship->y = c.shipY;
        Item& item = Make(ItemKind::Point, c.itemX, c.itemY);
        Frame(item);
        EXPECT_EQ(item.collect, c.collected ? 1 : 0);
    }
    // Collected, it flies at 8 px a frame toward the ship.
    stage->releaseTimer = 0;
    ship->y = 100;
    stage->itemList.Clear();
    Item& item = Make(ItemKind::Point, 100, 300);
    Frame(item);
    Frame(item);
    EXPECT_NEAR(std::sqrt(item.vx * item.vx + item.vy * item.vy), 8, 1e-5);
    EXPECT_GT(item.vx, 0);
    EXPECT_LT(item.vy, 0);
}

TEST_F(ItemTest, ADyingShipLetsItsItemsHoverOrFall) {
    ship->y = 100;   // everything flies to it
    Item& near = Make(ItemKind::Point, 400, 130);
    Item& far = Make(ItemKind::Point, 400, 300);
    Frame(near);
    Frame(far);
    ship->state = ShipState::Dying;
    ship->y = 520;   // the ship is low now: only nearness counts
    near.y = 490;
    for (int f = 0; f < 5; ++f) {
        Frame(near);
        Frame(far);
    }
    // Near the ship the item stops and is called again every frame: it hovers.
    EXPECT_EQ(near.collect, 1);
    EXPECT_EQ(near.vx, 0);
    EXPECT_EQ(near.vy, 0);
    EXPECT_EQ(near.y, 490);
    // Further away it falls again.
    EXPECT_EQ(far.collect, 0);
    EXPECT_GT(far.vy, 0);
}

TEST_F(ItemTest, PointItemsSparkleEveryEighthFrameUntilCollected) {
    Item& point = Make(ItemKind::Point, 100, 300);
    Item& bomb = Make(ItemKind::Bomb, 200, 300);
    for (int age = 0; age <= 16; ++age) {
        const uint64_t before = RandomWordsDrawn();
        Frame(point);
        EXPECT_EQ(RandomWordsDrawn() - before, age % 8 == 0 ? 4u : 0u) << age;
        const uint64_t bombBefore = RandomWordsDrawn();
        Frame(bomb);
        EXPECT_EQ(RandomWordsDrawn(), bombBefore);
    }
    // No sparkle without a particle slot, and none once collected.
    FillPool(stage->particleList, 0, ParticleKind::kNone, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    point.age = 24;
    uint64_t before = RandomWordsDrawn();
    Frame(point);
    EXPECT_EQ(RandomWordsDrawn(), before);
    stage->particleList.Clear();
    point.age = 32;
    point.collect = 1;
    before = RandomWordsDrawn();
    Frame(point);
    EXPECT_EQ(RandomWordsDrawn(), before);
}

}  // namespace
