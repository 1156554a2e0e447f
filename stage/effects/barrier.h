// Barrier rings that bosses and enemies carry: a coloured ring that hurts the ship
// once it is fully up, unless its colour matches the ship's polarity. The owner
// refreshes its ring every frame; once the refreshes stop the ring fades out by
// itself (the stage's barrier pass counts its life down).
//
// Owners keep a Handle<Barrier>; KeepBarrier makes the ring when the handle is
// empty or gone and refreshes it otherwise, so an owner whose ring was refused or
// is gone simply makes a new one where it would have.
#pragma once

#include <cstdint>

#include "framework/task_list.h"
#include "stage/object.h"

namespace BarrierColour {
constexpr int32_t Red = 0;      // polarity A passes
constexpr int32_t Blue = 1;     // polarity B passes
constexpr int32_t Purple = 2;   // nobody passes
}  // namespace BarrierColour

class Barrier : public Task {
public:
    // A new ring: life 2, frame 0, shown; its centre is the owner's place until
    // the first Follow.
    Barrier(const Unit& owner, int32_t colour, float radius);
    // A ring of no owner, placed by hand.
    Barrier() = default;

    // A refresh: life + 2 up to 60, the radius and the centre.
    void Follow(float radius, float x, float y);
    // The subtractive glow under the rings (sets the blend the rings take over).
    void DrawGlow() const;
    // The three growing rings, tinted by colour; tint and blend reset afterwards.
    void DrawRings() const;

    // Life at which a ring hurts the ship.
    static constexpr int32_t kHarmfulLife = 40;
    static constexpr int32_t kMaxLife = 60;

    Handle<Unit> owner;   // who carries it (the ring itself never reads it)
    float x = 0;
    float y = 0;
    float radius = 0;
    int32_t life = 2;     // 0..60: +2 a refresh, -1 a frame
    int32_t frame = 0;    // frames since creation (ring animation)
    int32_t colour = 0;   // BarrierColour
    uint8_t hidden = 0;   // 1: not drawn, still active
};

// A new ring of the owner in the stage's barrier pool; an empty handle when the
// pool refuses.
Handle<Barrier> MakeBarrier(const Unit& owner, int32_t colour, float radius);

// The owner's ring this frame: refreshed (Follow) while it lives, else made anew
// (the refresh starts the frame after). Returns the ring, null when the pool refused.
Barrier* KeepBarrier(Handle<Barrier>& ring, const Unit& owner, int32_t colour, float radius, float x, float y);

// The ring while it lives, moved to a point without a refresh (so it fades there).
void MoveBarrier(const Handle<Barrier>& ring, float x, float y);
