// Particles: the stage's short-lived sparks, bursts, glows, markers and debris. A
// particle's kind (1 to 135) fixes its lifetime, motion, draw layer and look; a few
// kinds make further particles (bursts and rings) and some draw random numbers,
// which belong to the stage's one random sequence. They never touch play.
//
// Particles live in the field's particleList; a full pool silently drops new ones.
#pragma once

#include <cstdint>

#include "framework/task_list.h"
#include "stage/object.h"

class StageField;

class Particle : public Character {
public:
    // Still, value 0; kinds 66 and 67 fly away from the ship (one draw), kinds 90,
    // 93, 96 and 99 take a random value (one draw).
    Particle(int32_t kind, float x, float y);
    Particle(int32_t kind, float x, float y, float vx, float vy);
    // Still, following (or standing for) an owner.
    Particle(int32_t kind, float x, float y, int32_t value, Handle<Character> owner);
    // The age can start above 0 (or count down, kind 105).
    Particle(int32_t kind, float x, float y, int32_t age, int32_t value, float vx, float vy);
    // Moving, with a value, age 0 (as SpawnParticle makes them).
    Particle(int32_t kind, float x, float y, float vx, float vy, int32_t value)
        : Particle(kind, x, y, 0, value, vx, vy) {}

    bool Step() override;
    void Update() override;
    bool IsAlive() const override;

    // The kind's lifetime (0..65535) as the looks read it; creators that fill a
    // particle field by field set Particle.lifetime from it.
    static uint16_t Lifetime(int32_t kind);
    uint16_t Lifetime() const { return Lifetime(kind); }
    // The draw layer of a kind, -1 when the kind is never drawn.
    static int32_t LayerOf(int32_t kind);
    // Draws the particle when its kind's layer is the given one.
    static void DrawLayer(const Particle& particle, int32_t layer);

    int32_t kind = 0;
    int32_t value = 0;
    Handle<Character> owner;
    int32_t lifetime = 1;

private:
    void Damp(double m);
    // Sets the position from the owner; false with no owner.
    bool FollowOwner();
    void MakeDebrisRing();
    void MakeSparks();
    void MakeBurst();
    void MakeRing();
};

// A particle of a kind at a place with a velocity and a value; nothing when the
// pool refuses.
void SpawnParticle(int32_t kind, float x, float y, float vx, float vy, int32_t value);
// A particle made with its kind's own start (graze sparks fly off by themselves,
// with their draw); nothing, and no draw, when the pool refuses.
void SpawnParticle(int32_t kind, float x, float y);
// A particle that follows an owner; nothing when the pool refuses.
void SpawnParticleWithOwner(int32_t kind, float x, float y, int32_t value, const Character& owner);

// Every particle of the layer (0..10), as the stage's field drawing walks them.
void DrawParticleLayer(const StageField& stage, int32_t layer);
