// Curved lasers (a generator that lays PLaser nodes) and the reflecting laser.
#pragma once

#include <cstdint>

#include "framework/task_list.h"
#include "stage/bullets/attack.h"

// One node of a curved laser.
class PLaser : public Attack {
public:
    using Attack::Attack;
    bool IsAlive() const override { return IsInField(); }
};

// Lays the nodes of one curved laser.
class PLaserGenerator : public Task {
public:
    // One frame; false when the laser is over.
    bool Update() { return false; }
};

// The reflecting laser.
class Laser : public Task {
public:
    bool Update() { return false; }
};
