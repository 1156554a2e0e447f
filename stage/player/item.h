// Items: what enemies drop and the ship collects.
#pragma once

#include <cstdint>

#include "stage/object.h"

class Item : public Character {
public:
    using Character::Character;
    bool IsAlive() const override { return IsInField(); }

    int32_t itemKind = 0;
};
