// Items: what destroyed enemies and finished boss attacks leave behind. DropItems turns
// a drop pattern into a burst of items; they fall (or are thrown outward first) and
// fly to the ship once collected; the ship grants what each kind is worth.
#pragma once

#include <cstdint>

#include "stage/object.h"

namespace ItemKind {
constexpr int32_t Point = 0;
constexpr int32_t Bomb = 3;
constexpr int32_t Extend = 4;
}  // namespace ItemKind

class Item : public Character {
public:
    // A launched item is thrown at `angle`; any other rises a little and falls.
    Item(int32_t kind, float x, float y, bool launched, float angle, int32_t variant);

    void Update() override;
    bool IsAlive() const override { return y <= 668; }
    void Draw() const override;

    int32_t kind = ItemKind::Point;
    uint8_t collect = 0;    // flies to the ship
    uint8_t launched = 0;   // thrown outward (at most 40 frames)
    uint8_t variant = 0;    // sprite cell 0..7
};

// Drops the items of a pattern (0..111) at the unit; the last item made, or null.
Item* DropItems(const Unit& unit, int32_t pattern);
