// Kinds by their numbers, for test tables that walk the kinds in number order.
#pragma once

#include <cstdint>

#include "stage/effects/particle.h"

constexpr ParticleKind Kind(int32_t number) { return static_cast<ParticleKind>(number); }
