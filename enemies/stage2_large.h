// The heavy enemies of the second stage (event ids 2010, 2011, 2012 and 2015): a
// tengu that flies in from a side and sprays rings and bursts, a burning cart that
// stands still and turns two ring streams against each other, and two fluff-ball
// laser throwers that hold under their rings and fire curved lasers.
#pragma once

#include <cstdint>

#include "enemies/enemy.h"
#include "framework/task_list.h"
#include "stage/effects/barrier.h"

namespace Stage2Kind {
constexpr int32_t Tengu2 = 2010;
constexpr int32_t Kasya1 = 2011;
constexpr int32_t Dummy2_2 = 2012;
constexpr int32_t Dummy2_5 = 2015;
}  // namespace Stage2Kind

// Two arms that spin against each other, each firing a volley of rings once a
// period, half a period apart (the burning cart and a test enemy carry them).
struct TwinRings {
    // Frame t of the pattern (t = 1 on its first frame), from the enemy's place.
    void Fire(const Character& from, int32_t t);

    float spin[2] = {0, 0};
    float volleyBase[2] = {0, 0};
};

class Tengu2 : public Enemy {
public:
    Tengu2(bool fromRight, float targetX, float y, uint8_t flag);
    void Update() override;
    bool IsAlive() const override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 25; }
    void OnDeath() override;
    int32_t ScoreValue() const override { return 10000; }
    int32_t DropKind() const override { return 4; }
    int32_t DeathEffect() const override { return 14; }
    void Fire(int32_t c);

    float targetX = 0;
    uint8_t fromRight = 0;
    int32_t counter = 0;
    uint8_t state = 0;
    int32_t rings = 0;        // ring volleys fired (their turn alternates)
    float storedAngle = 0;    // centre of the rings
};

class Kasya1 : public Enemy {
public:
    Kasya1(float x, float y);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 75; }
    int32_t ScoreValue() const override { return 30000; }
    int32_t DropKind() const override { return 4; }
    int32_t DeathEffect() const override { return 9; }

    TwinRings arms;
};

// The laser throwers: they come down, hold under a ring and leave to the right.
class LaserThrower : public Enemy {
public:
    LaserThrower(int32_t kind, float x, float targetY, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 25; }
    int32_t ScoreValue() const override { return 2000; }
    int32_t DropKind() const override { return 1; }
    int32_t DeathEffect() const override { return 1; }
    // Each frame of the hold, before the counter steps on.
    virtual void Hold() = 0;
    // A laser head from 45 pixels out along the angle.
    void FireLaserAt(float angle, double speed, int32_t duration);

    float targetY = 0;
    uint8_t state = 0;
    uint16_t counter = 65535;
    Handle<Barrier> ring;
};

class Dummy2_2 : public LaserThrower {
public:
    Dummy2_2(float x, float targetY, uint8_t flag);
    void Hold() override;
    // A fan of lasers at the ship, once.
    void Fire();
};

class Dummy2_5 : public LaserThrower {
public:
    Dummy2_5(float x, float targetY, uint8_t flag);
    void Hold() override;
    // A laser every few frames, each turned on by 6 pi / 7 with a jitter.
    void Fire(int32_t c);

    uint16_t laserPhase = 0;
};
