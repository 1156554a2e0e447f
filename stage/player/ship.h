// The player's ship. The stage keeps it in its own pool and asks it, in its passes,
// for its homing target, the items it collects and what bullets and barriers do to it.
#pragma once

#include <cstdint>

#include "stage/object.h"

class Attack;
class Barrier;
class Item;

class MyShip : public Character {
public:
    MyShip(float x, float y) : Character(x, y) {}

    // Offered every homing-shot candidate of the frame; keeps the nearest.
    void TrackTarget(Unit& unit);
    // True when the item is collected this frame (the stage then deletes it).
    bool CollectItem(Item& item);
    // What a bullet or laser node does to the ship: 0 nothing, 1 hit, 2 absorbed,
    // 3 an absorbed group-500 bullet during a release.
    int32_t TestBullet(Attack& bullet);
    // True when the barrier ring touches the ship.
    bool TestBarrier(const Barrier& barrier);
    // The ship was hit.
    void OnHit();
    // Back on the field after a continue.
    void Respawn();

    Handle<Unit> target;   // the homing shots' target of this frame
};
