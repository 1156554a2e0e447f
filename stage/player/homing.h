// Homing volleys: each shot flies a cubic curve of 200 sampled points from the
// character's companion to the boss, drawn as a comet trail. The curve's end follows
// the boss, so points sampled later bend toward where the boss is now. After a hit
// the trail's tail runs into the hit point and sparks fly.
#pragma once

#include <cstdint>

#include "framework/task_list.h"

class HomingAttack : public Task {
public:
    static constexpr int32_t kPathPoints = 200;

    // From (x0, y0) to (x1, y1); draws one random number for the swing.
    HomingAttack(float x0, float y0, float x1, float y1, int32_t kind, int32_t damage, bool soundFlag);

    // One frame; false when the volley is over (its 56th update).
    bool Update();
    // Computes path point index (0..199; others are ignored).
    void SamplePath(int32_t index);
    // The boss was hit: the tail starts at the head (and the hit sound plays).
    void OnHit();
    // One spark at the tail.
    void SpawnHitParticle() const;
    void Draw() const;
    // Polarity B kinds (5..9).
    bool PolarityB() const { return kind >= 5; }

    float startX = 0, startY = 0;
    float control1X = 0, control1Y = 0;
    float control2X = 0, control2Y = 0;
    float targetX = 0, targetY = 0;
    float pathX[kPathPoints] = {};
    float pathY[kPathPoints] = {};
    int32_t headIndex = 10;
    int32_t kind = 0;
    int32_t damage = 0;
    int32_t frames = 0;
    int32_t hitIndex = -1;   // -1 while still flying
    int32_t soundFlag = 0;
};

// A homing attack from (x0, y0) to (x1, y1) of a kind with its damage; the hit plays
// its sound when asked. Nothing when the pool refuses.
void SpawnHomingAttack(float x0, float y0, float x1, float y1, int32_t kind, int32_t damage, bool sound);
