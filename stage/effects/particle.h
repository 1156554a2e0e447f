// Particles: short-lived sparks, bursts and glows of numbered kinds.
#pragma once

#include <cstdint>

#include "stage/object.h"

class Particle : public Character {
public:
    Particle(int32_t kind, float x, float y, float vx, float vy, int32_t value)
        : Character(x, y, vx, vy), particleKind(kind), value(value) {}
    bool IsAlive() const override { return false; }

    int32_t particleKind = 0;
    int32_t value = 0;
};

// A particle of a kind at a place; nothing when the pool refuses.
void SpawnParticle(int32_t kind, float x, float y, float vx, float vy, int32_t value);
