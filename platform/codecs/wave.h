// Decoded sound: interleaved stereo float frames, and the WAVE reader (RIFF,
// PCM 8- or 16-bit, mono or stereo; other chunks skipped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PcmSound {
    int rate = 0;                  // frames per second
    int channels = 0;              // channels of the file (1 or 2); samples are always stereo
    std::vector<float> samples;    // frames x 2, left then right, -1..1
    int64_t Frames() const { return static_cast<int64_t>(samples.size() / 2); }
};

// Parses a whole .wav file. False with a reason for anything but PCM 8/16-bit
// mono/stereo, or when a chunk runs past the end of the bytes.
bool ParseWave(const uint8_t* data, size_t size, PcmSound& out, std::string* error);
