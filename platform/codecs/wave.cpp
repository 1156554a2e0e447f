// WAVE reader: RIFF chunks walked with every size checked against the bytes.
#include "platform/codecs/wave.h"

#include <cstring>

#include "platform/byte_order.h"

namespace {

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

// Chunks before the data chunk are walked; the first data chunk ends the parse, and anything after
// it is never read.
bool ParseWave(const uint8_t* data, size_t size, PcmSound& out, std::string* error) {
    out = PcmSound{};
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF WAVE file");
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    size_t pos = 12;
    // A chunk needs its 8-byte header (id and length) inside the bytes.
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        const uint32_t len = le::Get32(chunk + 4);
        const size_t body = pos + 8;
        // Compared against the bytes left, so a huge length cannot wrap pos.
        if (len > size - body) return Fail(error, "a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (len < 16) return Fail(error, "format chunk too short");
            uint16_t tag = le::Get16(data + body);
            if (tag == 0xFFFE) {
                // Extensible format: accepted when its sub-format is plain PCM.
                if (len < 40 || le::Get16(data + body + 24) != 1) return Fail(error, "not PCM");
            } else if (tag != 1) {
                return Fail(error, "not PCM");
            }
            // Fields of the common format block: channels at offset 2, rate at 4 and bits per
            // sample at 14.
            channels = le::Get16(data + body + 2);
            rate = le::Get32(data + body + 4);
            bits = le::Get16(data + body + 14);
            if (channels != 1 && channels != 2) return Fail(error, "only mono and stereo are played");
            if (bits != 8 && bits != 16) return Fail(error, "only 8- and 16-bit samples are played");
            if (rate < 1000 || rate > 384000) return Fail(error, "sample rate out of range");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "data before the format chunk");
            const size_t bytesPerFrame = static_cast<size_t>(channels) * (bits / 8);
            // Trailing partial frames are dropped: stereo 16-bit is 4 bytes a frame, so len 10
            // gives 2 frames.
            const size_t frames = len / bytesPerFrame;
            out.rate = static_cast<int>(rate);
            out.channels = channels;
            out.samples.resize(frames * channels);
            const uint8_t* p = data + body;
            for (float& s : out.samples) {
                if (bits == 8) {
                    // 8-bit samples are unsigned around 128: 0 maps to -1 and 255 to 0.9921875.
                    s = (static_cast<int>(*p) - 128) / 128.0f;
                    p += 1;
                } else {
                    // 16-bit samples are signed: -32768 maps to -1 and 32767 to just under 1.
                    s = static_cast<int16_t>(le::Get16(p)) / 32768.0f;
                    p += 2;
                }
            }
            return true;
        }
        // Chunk bodies are padded to even length: len 5 puts the next chunk at body + 6.
        pos = body + len + (len & 1);
    }
    return Fail(error, haveFormat ? "no data chunk" : "no format chunk");
}
