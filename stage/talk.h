// Dialogue: speaker windows with portrait and two lines, read from an entry of
// "dat\story.dat". Talk.state says what kind of talk runs: 1 and 2 hold the time
// line, 4, 8 and 16 run beside play, 0 none.
#pragma once

#include <cstddef>
#include <cstdint>

class Talk {
public:
    // Reads an unscrambled dialogue entry. False when it cannot be read.
    bool Load(const uint8_t* entry, size_t size);
    // One frame of the running talk.
    void Update();

    int32_t state = 0;
};
