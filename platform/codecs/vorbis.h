// Ogg Vorbis through libvorbisfile, reading with callbacks over the kit's file
// access (OpenKitFile / ReadKitFile / SeekKitFile / TellKitFile / CloseKitFile),
// so sounds can come from archives as well as loose files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/codecs/wave.h"

// An open Ogg Vorbis file: its facts, and stereo float frames on demand.
class VorbisStream {
public:
    // Opens a game path through the kit's file access. Null (with a reason) when
    // the file is missing or not a playable Vorbis stream.
    static std::unique_ptr<VorbisStream> Open(const char* path, std::string* error);
    // The same over a whole file read beforehand: the stream keeps the bytes
    // and touches no file, so it may be decoded on any one thread.
    static std::unique_ptr<VorbisStream> OpenBytes(std::vector<uint8_t> bytes, std::string* error);
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    int64_t TotalFrames() const { return total_; }

    // Moves to a frame (sample-exact). False on failure.
    bool Seek(int64_t frame);
    // Decodes up to maxFrames frames as interleaved stereo (mono copied to both
    // sides, channels past two dropped). Returns frames written, 0 at the end,
    // -1 for a damaged stream.
    int Read(float* stereo, int maxFrames);

    struct State;   // the decoder and its file (internal)

private:
    VorbisStream() = default;
    static std::unique_ptr<VorbisStream> OpenState(std::unique_ptr<State> state, std::string* error);
    std::unique_ptr<State> state_;
    int rate_ = 0;
    int channels_ = 0;
    int64_t total_ = 0;
};

// Decodes a whole stream into memory (from its current position to the end),
// mono as one channel, anything else as stereo.
bool DecodeAll(VorbisStream& stream, PcmSound& out, std::string* error);
