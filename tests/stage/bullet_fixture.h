// A stage with its pools for the bullet, laser and particle tests: the ship at
// (210, 490), a seeded random sequence, and the play step's object passes for
// bullets, laser nodes and heads, reflecting lasers and particles in their order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "harness.h"
#include "kind_numbers.h"
#include "play/stage_scene.h"
#include "stage/bullets/attack.h"
#include "stage/bullets/laser.h"
#include "stage/effects/particle.h"

class BulletTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        g_config = Config();
        g_gameState = GameState();
        g_gameState.difficulty = 3;
        ResetRandomForTests();
        SeedRandom(1);
        stage = std::make_unique<Scene_Stage>();
        ASSERT_TRUE(stage->CreateTaskLists());
        // Nothing drawn see-through unless a test asks (the new ship makes its own
        // colour see-through).
        stage->seeThroughA = stage->seeThroughB = 0;
    }
    void TearDown() override {
        stage.reset();
        KitTest::TearDown();
    }

    MyShip& Ship() { return *stage->Ship(); }

    // A bullet from a record (automatic layers).
    EShot* Fire(const EShotParam& p) { return stage->eshotList.Spawn<EShot>(p, 1, nullptr); }
    EShot* Fire(float x, float y, float vx, float vy, int32_t movement, uint16_t graphic = 101) {
        EShotParam p;
        p.x = x;
        p.y = y;
        p.vx = vx;
        p.vy = vy;
        p.movement = movement;
        p.graphic = BulletGraphic::FromNumber(graphic);
        return Fire(p);
    }

    // The object passes of n play steps: heads, bullets, nodes, reflecting lasers,
    // particles.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            stage->UpdateGenerators();
            UpdateTaskList(stage->eshotList);
            UpdateTaskList(stage->plaserList);
            stage->UpdateLasers();
            UpdateTaskList(stage->particleList);
        }
    }

    // True while the object behind the handle lives.
    template <class T>
    static bool Alive(const Handle<T>& h) {
        return h.Get() != nullptr;
    }

    std::unique_ptr<Scene_Stage> stage;
};

// The picture and rectangle a recorded draw used (headless handles remember them).
struct DrawnCell {
    std::string path;
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const DrawnCell&) const = default;
};

inline DrawnCell CellOfHandle(const HeadlessKit& hk, int img) {
    DrawnCell c;
    const HeadlessKit::Image* im = hk.FindImage(img);
    if (!im) return c;
    c.x = im->sx;
    c.y = im->sy;
    c.w = im->w;
    c.h = im->h;
    while (im && im->parent) im = hk.FindImage(im->parent);
    if (im) c.path = im->path;
    return c;
}

inline DrawnCell CellOf(Cell cell, int i = 0) {
    const CellRectT r = CellRect(cell, i);
    return {PictureOf(CellPic(cell)).path, r.x, r.y, r.w, r.h};
}
