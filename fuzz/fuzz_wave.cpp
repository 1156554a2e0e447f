// Fuzz target: the WAVE reader behind "se\" sounds the content set may hold as
// .wav files. A file it takes has one or two channels, a rate, whole frames and
// samples within -1..1; a refused one gives a reason. Nothing reads outside the
// file's bytes.
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "platform/codecs/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzcheck::Require;
    PcmSound sound;
    std::string why;
    if (!ParseWave(data, size, sound, &why)) {
        Require(!why.empty(), "a refused sound gives no reason");
        return 0;
    }
    Require(sound.channels == 1 || sound.channels == 2, "channels out of range");
    Require(sound.rate > 0, "no rate");
    Require(sound.samples.size() % static_cast<size_t>(sound.channels) == 0, "a frame cut in half");
    Require(sound.samples.size() <= size, "more samples than bytes");
    for (float s : sound.samples) Require(s >= -1.0f && s <= 1.0f, "a sample out of range");
    return 0;
}
