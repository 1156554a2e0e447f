// What bullets and particles read of the ship and the score rules: the drawn
// character (where the ship's sprite stands), the aura radius and the absorb rule.
// The ship and the score rules bring these themselves; until a build has them, the
// drawn character is the ship's position, the aura radius is 0 and the absorb rule
// below stands in. Each accessor picks the real one as soon as it exists.
#pragma once

#include <cstdint>

#include "stage/player/ship.h"
#include "stage/rules.h"
#include "stage/stage_scene.h"

template <class Ship>
float ShipSpriteX(const Ship& s) {
    if constexpr (requires { s.spriteX; }) return s.spriteX;
    else return s.x;
}

template <class Ship>
float ShipSpriteY(const Ship& s) {
    if constexpr (requires { s.spriteY; }) return s.spriteY;
    else return s.y;
}

template <class Ship>
float ShipAuraRadius(const Ship& s) {
    if constexpr (requires { s.AuraRadius(); }) return s.AuraRadius();
    else return 0.0f;
}

// A cancel point reaching the ship: its value goes to the gauge; returns the absorb
// level n when the count of absorbed points has just reached n squared, else -1.
template <class V>
int32_t AbsorbCancelPoint(V value) {
    if constexpr (requires { AddAbsorb(value); }) {
        return AddAbsorb(value);
    } else {
        Scene_Stage* stage = StagePointer;
        if (!stage) return -1;
        stage->AddGauge(static_cast<int32_t>(value), false, false, false);
        ++stage->absorbCount;
        stage->absorbValueSum += static_cast<uint32_t>(value);
        for (int32_t n = 0; n <= 24; ++n)
            if (stage->absorbCount == n * n) return n;
        return -1;
    }
}
