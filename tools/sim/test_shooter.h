// A test shooter for runs without enemies: it fires a bullet of every movement type
// with settings that make the type do its thing, lays curved and reflecting lasers,
// and makes the generator particles; and it fills the pools to their peak load for
// the benchmarks. Used by velmora_sim (--shooter, --peak), the tests and the benches.
#pragma once

#include <cstdint>

class Scene_Stage;
struct EShotParam;

// Settings of the sample bullet of a movement type.
struct MovementSample {
    int32_t movement;
    float x, y, vx, vy;
    float p1, p2, p3;
    int32_t i1, i2;
    uint16_t graphic;   // by number: the samples walk the graphic table
    uint8_t delay;
    bool targetShip;   // the ship is its target (and the object movement 66 rides on)
};

// One sample per movement type 0..67, then the default 69.
extern const MovementSample kMovementSamples[];
extern const int kMovementSampleCount;

// The record of a sample, with the ship as its target where it asks for one.
EShotParam SampleParam(const Scene_Stage& stage, const MovementSample& sample);

// Fires every sample (in table order); skipped silently when the pool is full.
void FireMovementSamples(Scene_Stage& stage);

// A curved laser of the given kind, node and path modes at (x, y), tied to the ship
// where the path mode needs an owner. Null when the generator pool is full.
class PLaserGenerator;
PLaserGenerator* LayTestLaser(Scene_Stage& stage, float x, float y, int32_t kind, int32_t nodeMode,
                              int32_t pathMode, float heading, float speed);

// One step of the shooter's programme (step counts from 1): samples every 90 steps,
// lasers, a reflecting laser and generator particles at their own times.
void RunTestShooter(Scene_Stage& stage, int32_t step);

// Fills the bullet, node and particle pools to their peak (4,095 bullets of mixed
// movement types around the ship, 2,999 nodes, 2,999 particles), topping up what
// the last step removed.
void FillPeakLoad(Scene_Stage& stage);
