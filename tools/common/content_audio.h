// Sound file writers for the content set: RIFF WAVE (16-bit PCM) and Ogg Vorbis
// (libvorbisenc, fixed stream serial numbers so the same samples give the same
// bytes), plus a small Ogg reader the tests use to check what was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit.h"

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

// ---- checks on what is written --------------------------------------------------------
// The faults a listener hears as thumps and clicks, measured on the samples that
// go to the encoder (interleaved, -1..1):
//  * DC offset: a channel's mean beyond kMaxDcOffset.
//  * Steps where playback jumps: from silence into the first sample; from the last
//    sample into silence (a one-shot); from the intro into the loop body and from
//    the body's end back to its start (a looping track). The sound's own course
//    is what it would do next judging by the kStepWindow frames on either side
//    (a linear predictor fitted to them, run forwards from before the jump and
//    backwards from after it). A jump is a step when it departs from that course
//    by more than kStepFactor times the largest departure the sound makes within
//    the window on its own, and by more than kStepFloor: seen from both sides.
//  * Clipping: a sample at full scale (beyond kFullScale), and on the encoded
//    file a decoded sample at full scale (the codec overshoots sharp peaks a
//    little, so a sound mastered close to full scale can clip once encoded).
constexpr double kMaxDcOffset = 0.002;
constexpr double kFullScale = 0.999;
constexpr double kStepFactor = 1.5;
constexpr double kStepFloor = 0.004;
constexpr int kStepWindow = 512;

// ---- room in the mix ---------------------------------------------------------------
// The mixer lets the sum of what sounds out untouched up to kMixLimit and turns it
// down past that. The music is mastered to kMusicPeak and no effect is made louder
// than kEffectPeak, so the loudest effect over the loudest music bar stays under the
// limit: a bomb over the music is heard as made, and only several loud effects at
// once (a bomb, a crash and a miss together) bring the limiter in. The encoded file
// may overshoot its mastered peak a little (kCodecOvershoot); the builder decodes
// every file and stops on one louder than its share.
constexpr double kMusicPeak = 0.38;
constexpr double kEffectPeak = 0.46;
constexpr double kCodecOvershoot = 0.03;
static_assert(kMusicPeak + kEffectPeak + 2 * kCodecOvershoot <= kMixLimit + 1e-9,
              "the loudest effect over the loudest music must stay under the mixer's limit");

struct SoundLayout {
    bool loops = false;       // a looping track: no end into silence, a seam instead
    int64_t loopFrame = 0;    // where the body starts (the intro's end)
};
struct SoundStep {
    std::string where;        // "start", "end", "intro hand-over", "loop seam"
    int64_t frame = 0;        // the first frame after the jump
    int channel = 0;
    double jump = 0;          // how far the sound departs from its course there
    double normal = 0;        // the largest departure around it
};
struct SoundMeasures {
    std::vector<double> dc;         // each channel's mean
    double peak = 0;                // the loudest sample
    int64_t peakFrame = 0;
    std::vector<SoundStep> steps;   // each place playback jumps, its worst channel
};
SoundMeasures MeasureSound(const std::vector<float>& samples, int channels, const SoundLayout& layout);
// The faults above, one message each; empty when the sound is clean.
std::vector<std::string> SoundFaults(const std::vector<float>& samples, int channels,
                                     const SoundLayout& layout);
// Clipping of an encoded file (empty when it decodes without a full-scale sample).
std::string ClippingFault(const std::string& encoded);
// An encoded file that decodes louder than budget (its share of the mix); empty
// when it stays within it.
std::string LoudnessFault(const std::string& encoded, double budget);
// Stops the build on any of the faults above, or a file louder than peakBudget
// once decoded: a SourceError at the source's line naming the game file and each
// fault.
void RejectFaultySound(const std::string& source, int line, const std::string& gamePath,
                       const std::vector<float>& samples, int channels, const SoundLayout& layout,
                       const std::string& encoded, double peakBudget);

}  // namespace content
