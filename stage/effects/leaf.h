// The release's falling leaves: while a release runs the field fills with leaves in
// one of three patterns (falling leaves, a burst from the top of the field, a
// drifting lattice). They fade in when the release starts and out when it ends, and
// never touch play; the stage advances them every play frame.
#pragma once

#include <cstdint>

#include "framework/task_list.h"

class OmbrelParticle : public Task {
public:
    // Draws the leaf (or pattern 2's whole lattice) into the field, additively.
    void Draw() const;
    // 0..255: how far the leaf has faded in and not yet out.
    int32_t Brightness() const;

    uint16_t variant = 0;   // pattern 0, 1 or 2
    uint16_t seed = 0;      // 0..9999: size class, column, picture and mirror
    int32_t time = 0;       // counts frames, kept below 10000
    uint16_t fadeOut = 0;   // 0 while shown; then counts up to 20, and the leaf goes
    uint16_t fadeIn = 0;    // counts down from 20
};

// The leaves of a release of the given pattern: 50 for patterns 0 and 1, one for the
// lattice. Each leaf takes its slot before its two random draws, so leaves the pool
// refuses draw nothing. Returns how many were made.
int32_t SpawnLeaves(Pool<OmbrelParticle>& pool, int32_t variant);
