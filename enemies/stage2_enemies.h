// The small enemies of the second stage (event ids 2001 to 2009): dragonflies that
// spread a widening fan and leave sideways, two kinds of fluff balls, crows that
// spray downward under their rings, a large ghost that curls across the field
// firing rings and dropping spirits, spirits that burst and die by themselves,
// fairies that sweep in arcs, and two invisible spawners that send out streams of
// fairies and fluff balls. Every pattern scales with the difficulty through one
// row of values a difficulty (0 to 5).
#pragma once

#include <cstdint>

#include "enemies/enemy.h"
#include "framework/task_list.h"
#include "stage/effects/barrier.h"

// Class codes (Unit.kind). The fairy of the second stage carries the fluff ball's
// code; nothing reads the code, so both behave by their class alone.
namespace Stage2Kind {
constexpr int32_t DragonFly2 = 2001;
constexpr int32_t Kedama2 = 2002;
constexpr int32_t Crow2 = 2003;
constexpr int32_t Kedama3 = 2004;
constexpr int32_t Ghost2 = 2005;
constexpr int32_t Spirit2 = 2006;
constexpr int32_t Elf2 = 2004;
constexpr int32_t Elf2Generator = 2008;
constexpr int32_t Kedama2Generator = 2009;
}  // namespace Stage2Kind

class DragonFly2 : public Enemy {
public:
    DragonFly2(float x, float targetY, bool exitLeft);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 25; }
    int32_t ScoreValue() const override { return 5000; }
    int32_t DropKind() const override { return 3; }
    int32_t DeathEffect() const override { return 16; }
    void Fire(int32_t t);

    uint8_t state = 0;
    uint16_t counter = 65535;   // the first frame of the hold makes it 0
    float targetY = 0;
    float aim = 0;
    uint8_t exitLeft = 0;   // leaves down-left (and faces left)
};

class Kedama2 : public Enemy {
public:
    Kedama2(float x, float y, uint8_t variant, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 10; }
    int32_t ScoreValue() const override { return 1000; }
    int32_t DropKind() const override { return 1; }
    int32_t DeathEffect() const override { return 12; }
    void Fire();

    uint8_t variant = 0;
    int32_t firePhase = 0;
};

class Crow2 : public Enemy {
public:
    Crow2(float x, float targetY, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 10; }
    void OnDeath() override;
    int32_t ScoreValue() const override { return 1000; }
    int32_t DropKind() const override { return 1; }
    int32_t DeathEffect() const override { return 13; }
    void Fire(int32_t c);

    float targetY = 0;
    uint16_t counter = 0;
    uint8_t state = 0;
    Handle<Barrier> ring;
    int32_t group = 0;
};

class Kedama3 : public Enemy {
public:
    Kedama3(float x, float y, uint8_t variant, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 10; }
    int32_t ScoreValue() const override { return 1000; }
    int32_t DropKind() const override { return 1; }
    int32_t DeathEffect() const override { return 10; }
    void Fire();

    uint8_t variant = 0;
    int32_t firePhase = 0;
};

class Ghost2 : public Enemy {
public:
    Ghost2(float x, float y, bool turn, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 25; }
    void OnDeath() override;
    int32_t ScoreValue() const override { return 6000; }
    int32_t DropKind() const override { return 2; }
    int32_t DeathEffect() const override { return 6; }
    void SpawnSpirits();

    int32_t firePhase = 0;
    uint8_t turn = 0;
    float turnRate = 0;      // 1/60 degree a frame
    int32_t spawnTimer = 0;  // 0 until the ghost is well into the field
    int32_t group = 0;
};

class Spirit2 : public Enemy {
public:
    Spirit2(float x, float y, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 10; }
    int32_t ScoreValue() const override { return 3000; }
    int32_t DropKind() const override { return 1; }
    int32_t DeathEffect() const override { return 4; }
    void Fire();
};

class Elf2 : public Enemy {
public:
    Elf2(float x, float y, uint8_t variant, uint8_t flag);
    void Update() override;
    void DrawInLayer(int32_t layer) const override;
    float HitRadius() const override { return 10; }
    void OnDeath() override;
    int32_t ScoreValue() const override { return 1000; }
    int32_t DropKind() const override { return 1; }
    int32_t DeathEffect() const override { return 11; }
    void Fire();

    uint8_t variant = 0;
    int32_t firePhase = 0;
};

// Spawners: radius 0 and flags 0x0E, so nothing hits them and they give nothing.
class Elf2Generator : public Enemy {
public:
    Elf2Generator(float x, float y, uint8_t type, uint8_t flag);
    void Update() override;
    int32_t ScoreValue() const override { return 0; }
    bool IsAlive() const override { return spawned < total; }

    uint8_t elfVariant = 0;
    uint8_t total = 0;
    uint8_t spawned = 0;
    uint8_t sideFlag = 0;   // the flag of the next fairy; toggles with each
    uint8_t interval = 1;
};

class Kedama2Generator : public Enemy {
public:
    // Pattern bits: 0x01 mirrors the stream's sides, 0x02 spawns every 30 frames
    // instead of 20.
    Kedama2Generator(float x, uint8_t patternBits, uint8_t count, uint8_t flag);
    void Update() override;
    int32_t ScoreValue() const override { return 0; }
    bool IsAlive() const override { return spawned < count; }

    uint8_t count = 0;
    uint8_t spawned = 0;
    uint8_t interval = 20;
    uint8_t patternBits = 0;
};
