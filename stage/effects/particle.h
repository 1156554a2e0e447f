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

class Scene_Stage;

// A particle of a kind at a place; nothing when the pool refuses.
void SpawnParticle(int32_t kind, float x, float y, float vx, float vy, int32_t value);
// A particle made with its kind's own start (graze sparks fly off by themselves);
// nothing when the pool refuses.
void SpawnParticle(int32_t kind, float x, float y);
// A particle that follows an owner (the ship's captions); nothing when the pool
// refuses.
void SpawnParticleWithOwner(int32_t kind, float x, float y, int32_t value, const Character& owner);
// Draws every particle of one draw layer (0..10).
void DrawParticleLayer(const Scene_Stage& stage, int layer);
