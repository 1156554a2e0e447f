// Five simple enemies a test timeline can place (event ids 9001 to 9005): still
// targets that fire pairs of curved lasers, one fountain, the burning cart's twin
// ring streams or bursts of downward fans, and an obstacle that drops to the ship's
// height inside a purple ring and slides off. They share one fluff-ball look and
// what a kill gives.
#pragma once

#include <cstdint>

#include "enemies/enemy.h"
#include "enemies/stage2_large.h"
#include "framework/task_list.h"
#include "stage/effects/barrier.h"

namespace TestEnemyKind {
constexpr int32_t Target = 9001;     // every still test enemy carries this code
constexpr int32_t Obstacle = 9002;
}  // namespace TestEnemyKind

class TestEnemy : public Enemy {
public:
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 25; }
    int32_t ScoreValue() const override { return 5000; }
    int32_t DropKind() const override { return 3; }
    int32_t DeathEffect() const override { return 1; }
};

// Pairs of curved lasers mirrored about the aim it takes at age 121.
class Dummy1 : public TestEnemy {
public:
    Dummy1(float x, float y);
    void Update() override;
    void Fire(int32_t t);

    float aimAngle = 0;
};

// Comes down to the ship's height inside a purple ring, rests, then slides toward
// the ship's side. Shots pass it.
class Dummy2 : public TestEnemy {
public:
    explicit Dummy2(float x);
    void Update() override;

    uint8_t stopped = 0;
    uint8_t stopTimer = 0;
    Handle<Barrier> ring;
};

// One fountain of bullets that rise, slow and fall back, at age 121.
class Dummy3 : public TestEnemy {
public:
    Dummy3(float x, float y);
    void Update() override;
    void Fire(int32_t t);
};

// The burning cart's twin ring streams.
class Dummy4 : public TestEnemy {
public:
    Dummy4(float x, float y);
    void Update() override;

    TwinRings arms;
};

// Bursts of fans straight down.
class Dummy5 : public TestEnemy {
public:
    Dummy5(float x, float y, uint8_t flag);
    void Update() override;
    void Fire(int32_t t);
};
