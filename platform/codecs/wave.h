// Decoded sound: interleaved float frames of the file's own channels (a mono
// sound is held once and played to both sides), and the WAVE reader (RIFF, PCM
// 8- or 16-bit, mono or stereo; other chunks skipped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PcmSound {
    int rate = 0;                  // frames per second
    int channels = 0;              // 1 or 2
    std::vector<float> samples;    // frames x channels (left then right), -1..1
    int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    // One side of a frame (0 left, 1 right); mono is both sides.
    float Sample(int64_t frame, int side) const {
        return samples[static_cast<size_t>(frame * channels + (channels == 2 ? side : 0))];
    }
};

// Parses a whole .wav file. False with a reason for anything but PCM 8/16-bit
// mono/stereo, or when a chunk runs past the end of the bytes.
bool ParseWave(const uint8_t* data, size_t size, PcmSound& out, std::string* error);
