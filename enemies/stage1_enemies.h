// The eight small enemies of the first stage (event ids 1001 to 1008): fairies that
// dive in and fan out, crows that take revenge, fluff balls, a large fluff ball and
// a ghost under their rings, spirits that burst, dragonflies that spray and vanish,
// and a tengu under a purple ring. Every pattern scales with the difficulty through
// tables of six values (difficulties 0 to 5).
#pragma once

#include <cstdint>

#include "enemies/enemy.h"
#include "framework/task_list.h"
#include "stage/effects/barrier.h"

class Elf1 : public Enemy {
public:
    Elf1(float x, uint8_t direction, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 10; }
    void OnDeath() override;
    int32_t ScoreValue() const override { return 2000; }
    int32_t DropKind() const override { return 1; }
    int32_t DeathEffect() const override { return 11; }
    void Fire(int32_t volley);

    float heading = 0;
    uint8_t fired[2] = {0, 0};
};

class Crow1 : public Enemy {
public:
    Crow1(float x, float y, uint8_t variant);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 10; }
    void OnDeath() override;
    int32_t ScoreValue() const override { return 3000; }
    int32_t DropKind() const override { return 1; }
    int32_t DeathEffect() const override { return 13; }
    void Fire();

    uint8_t variant = 0;
    int32_t firePhase = 0;
};

class Kedama1 : public Enemy {
public:
    Kedama1(float x, float y, uint8_t variant, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 10; }
    void OnDeath() override;
    int32_t ScoreValue() const override { return 1000; }
    int32_t DropKind() const override { return 1; }
    int32_t DeathEffect() const override { return 12; }
    void Fire();

    uint8_t variant = 0;
    int32_t firePhase = 0;
};

class OoKedama1 : public Enemy {
public:
    OoKedama1(float x, float targetY, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 25; }
    int32_t ScoreValue() const override { return 5000; }
    int32_t DropKind() const override { return 3; }
    int32_t DeathEffect() const override { return 17; }
    void Fire(int32_t c);

    uint8_t state = 0;
    uint16_t counter = 0;
    float targetY = 0;
    float aim = 0;
    Handle<Barrier> ring;
};

class Ghost1 : public Enemy {
public:
    Ghost1(float x, float y, bool turn, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 25; }
    int32_t ScoreValue() const override { return 6000; }
    int32_t DropKind() const override { return 2; }
    int32_t DeathEffect() const override { return 6; }
    void Fire();

    uint8_t turn = 0;
    float turnRate = 0;   // 1/60 degree a frame
    int32_t volleys = 0;
    Handle<Barrier> ring;
};

class Spirit1 : public Enemy {
public:
    Spirit1(float x, float y, bool variant, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 10; }
    int32_t ScoreValue() const override { return 3000; }
    int32_t DropKind() const override { return 1; }
    int32_t DeathEffect() const override { return 4; }
    void Fire();

    uint8_t side = 0;      // 1 on the right half
    uint8_t variant = 0;   // 1: rays start on the axes
};

class DragonFly1 : public Enemy {
public:
    DragonFly1(float x, float y, uint8_t flag);
    void Update() override;
    bool IsAlive() const override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 25; }
    int32_t ScoreValue() const override { return 15000; }
    int32_t DropKind() const override { return 2; }
    int32_t DeathEffect() const override { return 15; }
    void Fire(int32_t t);
    void Fire2(int32_t t);

    uint16_t group = 0;
    uint8_t facing = 0;   // 1: the ship is to the left
};

class Tengu1 : public Enemy {
public:
    Tengu1(float x, float targetY, uint8_t flag);
    void Update() override;
    bool IsAlive() const override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 25; }
    void OnDeath() override;
    int32_t ScoreValue() const override { return 10000; }
    int32_t DropKind() const override { return 2; }
    int32_t DeathEffect() const override { return 14; }
    void FireNormal(int32_t c);
    void FireHard(int32_t c);
    void FireExtra(int32_t c);

    uint16_t group = 0;
    float targetY = 0;
    int32_t counter = 0;
    uint8_t state = 0;
    float aim = 0;   // the aim of the extra volley, kept over its waves
    Handle<Barrier> ring;
};
