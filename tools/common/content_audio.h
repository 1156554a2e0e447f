// Sound file writers for the content set: RIFF WAVE (16-bit PCM) and Ogg Vorbis
// (libvorbisenc, fixed stream serial numbers so the same samples give the same
// bytes), plus a small Ogg reader the tests use to check what was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr int kSampleRate = 44100;

// Samples are floats in -1..1, interleaved when stereo; they are rounded and
// clamped to 16 bits.
std::vector<int16_t> ToPcm16(const std::vector<float>& samples);
std::string EncodeWave(const std::vector<float>& samples, int channels);
// quality as libvorbisenc's VBR quality (-0.1..1); serial is the Ogg stream serial.
std::string EncodeVorbis(const std::vector<float>& samples, int channels, float quality,
                         int serial);

// A stable stream serial for a file name (FNV-1a, positive).
int SerialFor(const std::string& name);

struct DecodedSound {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> pcm;   // interleaved
    int64_t frames() const { return channels ? static_cast<int64_t>(pcm.size()) / channels : 0; }
};
// Decodes Ogg Vorbis or WAVE bytes; false when they do not decode.
bool DecodeSound(const std::string& bytes, DecodedSound& out);

}  // namespace content
