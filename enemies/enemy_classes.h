// Every class the enemy and boss pools hold, one row each: the number a stage event
// names it by, how the event makes it, and the bytes of one object. The stage
// script's spawner, the cell sizes of the two pools and the boss numbers all read
// these rows, so a new class is one row and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "enemies/boss.h"

struct StageEvent;

// Makes the class from its event in the enemy pool (nothing when the pool refuses).
using EnemyMaker = void (*)(const StageEvent& event);

struct EnemyClassRow {
    uint16_t eventId = 0;        // 0: made only by its owner (a boss's birds, webs ...)
    EnemyMaker make = nullptr;   // null with event id 0
    size_t bytes = 0;
};

struct BossClassRow {
    int32_t number = 0;   // the boss number of a stage event (1..4)
    BossMaker make = nullptr;
    size_t bytes = 0;
};

std::span<const EnemyClassRow> EnemyClasses();
std::span<const BossClassRow> BossClasses();

// The row of an enemy event id; null for an id that names no class.
const EnemyClassRow* FindEnemyClass(uint16_t eventId);
