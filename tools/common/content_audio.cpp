/*
 * Turns rendered float samples into sound files and rejects sounds with audible faults. Samples
 * are interleaved by channel at kSampleRate. EncodeWave and EncodeVorbis write 16-bit WAV or Ogg
 * Vorbis, and DecodeSound reads either format back from memory as 16-bit PCM. MeasureSound finds
 * the DC offset, the peak and the worst step at each point where playback jumps, and SoundFaults
 * turns these into messages. ClippingFault and LoudnessFault judge the decoded file, and
 * RejectFaultySound throws one SourceError holding every fault.
 */
#include "content_audio.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "content_source.h"
#include "platform/byte_order.h"

namespace content {

std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Scales by 32767 and, in the default rounding mode, rounds to nearest with ties to even.
        // For example, 0.5 gives 16384, -1.0 gives -32767, and -1.1 clamps to -32768.
        double v = std::nearbyint(static_cast<double>(samples[i]) * 32767.0);
        if (v > 32767) v = 32767;
        if (v < -32768) v = -32768;
        out[i] = static_cast<int16_t>(v);
    }
    return out;
}

std::string EncodeWave(const std::vector<float>& samples, int channels) {
    std::vector<int16_t> pcm = ToPcm16(samples);
    uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::string s;
    s += "RIFF";
    // The header is 44 bytes long. The RIFF size counts everything after this field, so it is 36
    // plus the sample bytes.
    le::Append32(s, 36 + dataBytes);
    s += "WAVE";
    s += "fmt ";
    le::Append32(s, 16);
    le::Append16(s, 1);   // PCM
    le::Append16(s, static_cast<uint16_t>(channels));
    le::Append32(s, kSampleRate);
    // Byte rate and block align assume two bytes per sample, so stereo takes 4 bytes a frame.
    le::Append32(s, static_cast<uint32_t>(kSampleRate * channels * 2));
    le::Append16(s, static_cast<uint16_t>(channels * 2));
    le::Append16(s, 16);
    s += "data";
    le::Append32(s, dataBytes);
    for (int16_t v : pcm) le::Append16(s, static_cast<uint16_t>(v));
    return s;
}

int SerialFor(const std::string& name) {
    // A 32-bit FNV-1a hash, masked to 31 bits to stay a non-negative int. The same name always
    // gives the same stream serial.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h & 0x7FFFFFFF);
}

std::string EncodeVorbis(const std::vector<float>& samples, int channels, float quality,
                         int serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, kSampleRate, quality) != 0) {
        // Only vi exists yet, so only vi is released before throwing.
        vorbis_info_clear(&vi);
        throw std::runtime_error("the Vorbis encoder refused its settings");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    std::string out;
    auto writePage = [&](const ogg_page& og) {
        out.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
        out.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
    };

    ogg_packet header, headerComm, headerCode;
    // The three header packets go in first, and flushing puts them on pages of their own before
    // any audio page.
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComm);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);

    // Integer division drops a trailing partial frame. Interleaved samples are then copied into
    // planar channel buffers 4096 frames at a time.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    const size_t chunk = 4096;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        size_t n = std::min(chunk, frames - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Writing zero frames tells the encoder the input is over, so the blocks that follow
            // carry the end-of-stream mark.
            vorbis_analysis_wrote(&vd, 0);
        }
        // Drains finished blocks into packets and packets into full pages. eos is set once the
        // page bearing the end-of-stream mark is written.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // After the end has been signalled, any partly filled page is flushed, and the loop stops
        // even if no page carried the mark.
        if (n == 0 && !eos) {
            // Everything is flushed once the end-of-stream page has gone out.
            while (ogg_stream_flush(&os, &og) != 0) {
                writePage(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// ---- decoding (checks) -------------------------------------------------------

namespace {
// A read position over an in-memory file for vorbisfile's callbacks. The string must outlive the
// decoder.
struct MemFile {
    const std::string* bytes;
    size_t pos;
};
size_t MemRead(void* ptr, size_t size, size_t n, void* src) {
    auto* f = static_cast<MemFile*>(src);
    size_t want = size * n;
    size_t left = f->bytes->size() - f->pos;
    // A short read is trimmed to whole elements, and the element count is returned, as fread
    // returns it.
    if (want > left) want = left - left % (size ? size : 1);
    std::memcpy(ptr, f->bytes->data() + f->pos, want);
    f->pos += want;
    return size ? want / size : 0;
}
int MemSeek(void* src, ogg_int64_t off, int whence) {
    auto* f = static_cast<MemFile*>(src);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->pos)
                                                                     : static_cast<ogg_int64_t>(f->bytes->size());
    ogg_int64_t p = base + off;
    // A position outside 0..size fails with -1 and leaves pos unchanged.
    if (p < 0 || p > static_cast<ogg_int64_t>(f->bytes->size())) return -1;
    f->pos = static_cast<size_t>(p);
    return 0;
}
long MemTell(void* src) { return static_cast<long>(static_cast<MemFile*>(src)->pos); }

}  // namespace

static bool DecodeWave(const std::string& b, DecodedSound& out) {
    // Walks the RIFF chunks after the 12-byte header, skipping unknown chunks and the pad byte
    // after odd lengths. It accepts only format 1 with 16 bits a sample.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    size_t p = 12;
    bool haveFmt = false;
    while (p + 8 <= b.size()) {
        uint32_t len = le::Get32(b.data() + p + 4);
        // A chunk claiming more bytes than remain rejects the file.
        if (len > b.size() - p - 8) return false;
        if (b.compare(p, 4, "fmt ") == 0 && len >= 16) {
            if (le::Get16(b.data() + p + 8) != 1 || le::Get16(b.data() + p + 22) != 16) return false;
            out.channels = le::Get16(b.data() + p + 10);
            out.rate = static_cast<int>(le::Get32(b.data() + p + 12));
            haveFmt = true;
        } else if (b.compare(p, 4, "data") == 0 && haveFmt) {
            out.pcm.resize(len / 2);
            for (size_t i = 0; i < out.pcm.size(); ++i) out.pcm[i] = static_cast<int16_t>(le::Get16(b.data() + p + 8 + 2 * i));
            return out.channels > 0;
        }
        p += 8 + len + (len & 1);
    }
    return false;
}

bool DecodeSound(const std::string& bytes, DecodedSound& out) {
    out = DecodedSound{};
    if (bytes.compare(0, 4, "RIFF") == 0) return DecodeWave(bytes, out);
    MemFile mf{&bytes, 0};
    // There is no close callback, because the bytes belong to the caller.
    ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&mf, &vf, nullptr, 0, cb) != 0) return false;
    vorbis_info* vi = ov_info(&vf, -1);
    out.channels = vi->channels;
    out.rate = static_cast<int>(vi->rate);
    char buf[8192];
    int section = 0;
    bool ok = true;
    while (true) {
        // Asks for little-endian, signed 16-bit samples. A return of 0 ends the stream, and a
        // negative value returns false with the samples read so far.
        long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) { ok = false; break; }
        size_t old = out.pcm.size();
        out.pcm.resize(old + static_cast<size_t>(n) / 2);
        std::memcpy(out.pcm.data() + old, buf, static_cast<size_t>(n));
    }
    ov_clear(&vf);
    return ok;
}

// ---- checks ------------------------------------------------------------------------

namespace {

constexpr int kOrder = 16;   // of the predictor that tells a sound's own course

// A linear predictor fitted to x (autocorrelation method, Levinson-Durbin):
// x[i] is foreseen as the sum of a[j] x[i - 1 - j]. Silence gives all zeros.
std::array<double, kOrder> FitPredictor(const std::vector<double>& x) {
    std::array<double, kOrder> a{};
    double r[kOrder + 1] = {};
    // r[l] is the autocorrelation at lag l over the whole signal, for lags 0 through kOrder.
    for (int l = 0; l <= kOrder; ++l)
        for (size_t i = static_cast<size_t>(l); i < x.size(); ++i) r[l] += x[i] * x[i - static_cast<size_t>(l)];
    // A near-silent input returns the zero predictor instead of dividing by a tiny energy.
    if (r[0] < 1e-12) return a;
    double err = r[0] * (1 + 1e-9);   // a whisker of white noise keeps the fit stable
    std::array<double, kOrder> prev{};
    for (int i = 0; i < kOrder; ++i) {
        double acc = r[i + 1];
        for (int j = 0; j < i; ++j) acc -= a[static_cast<size_t>(j)] * r[i - j];
        // k is the reflection coefficient for the next order. The earlier coefficients are rebuilt
        // from a copy because the update reads the old set in reverse.
        double k = acc / err;
        prev = a;
        a[static_cast<size_t>(i)] = k;
        for (int j = 0; j < i; ++j) a[static_cast<size_t>(j)] = prev[static_cast<size_t>(j)] - k * prev[static_cast<size_t>(i - 1 - j)];
        err *= 1 - k * k;
        // Stops when the residual energy is gone, and the coefficients past that order stay zero.
        if (err <= 0) break;
    }
    return a;
}

double Foreseen(const std::array<double, kOrder>& a, const std::vector<double>& x, size_t i) {
    double p = 0;
    // Before kOrder samples exist, only those present are used. Departure therefore measures its
    // normal from index kOrder on.
    for (size_t j = 0; j < kOrder && j < i; ++j) p += a[j] * x[i - 1 - j];
    return p;
}

// Fits a predictor to the first `split` samples of x and runs it over them;
// `normal` is the largest departure from its foresight there, and the result the
// departure of x[split].
double Departure(const std::vector<double>& x, size_t split, double& normal) {
    // The fit sees only samples before split, so x[split] is judged by a course it did not shape.
    // split must be below x.size().
    std::vector<double> train(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(split));
    std::array<double, kOrder> a = FitPredictor(train);
    normal = 0;
    for (size_t i = kOrder; i < split; ++i) normal = std::max(normal, std::fabs(x[i] - Foreseen(a, x, i)));
    return std::fabs(x[split] - Foreseen(a, x, split));
}

std::string Fixed(double v, int digits) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

}  // namespace

SoundMeasures MeasureSound(const std::vector<float>& samples, int channels, const SoundLayout& layout) {
    SoundMeasures m;
    // Zero or negative channels give zero frames and empty measures.
    const int64_t frames = channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
    m.dc.assign(static_cast<size_t>(std::max(channels, 0)), 0.0);
    if (frames == 0) return m;
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double v = samples[static_cast<size_t>(i * channels + c)];
            m.dc[static_cast<size_t>(c)] += v;
            // The strict comparison keeps the first frame that reaches the peak.
            if (std::fabs(v) > m.peak) {
                m.peak = std::fabs(v);
                m.peakFrame = i;
            }
        }
    for (double& d : m.dc) d /= static_cast<double>(frames);

    // Each place playback jumps: what plays before it ends at frame `before`
    // (-1: silence), what plays after it starts at frame `after` (frames: silence).
    struct Jump {
        const char* where;
        int64_t before, after;
    };
    std::vector<Jump> jumps{{"start", -1, 0}};
    // loopFrame is clamped into the sound: with 1000 frames, 1200 becomes 999.
    const int64_t loop = std::clamp<int64_t>(layout.loopFrame, 0, frames - 1);
    if (layout.loops) {
        if (loop > 0) jumps.push_back({"intro hand-over", loop - 1, loop});
        jumps.push_back({"loop seam", frames - 1, loop});
    } else {
        jumps.push_back({"end", frames - 1, frames});
    }
    const int64_t w = kStepWindow;
    for (const Jump& j : jumps) {
        SoundStep worst;
        worst.where = j.where;
        // The reported frame is the one after the jump, so a non-looping end reports frames, the
        // time just past the last sample.
        worst.frame = j.after;
        double worstExcess = -1e9;
        for (int c = 0; c < channels; ++c) {
            auto at = [&](int64_t i) {
                return i < 0 || i >= frames ? 0.0 : static_cast<double>(samples[static_cast<size_t>(i * channels + c)]);
            };
            // The window as playback hears it: w frames before the jump, then w after
            // (silence where the sound is not playing; the body does not run past its end).
            std::vector<double> x(static_cast<size_t>(2 * w), 0.0);
            for (int64_t k = 0; k < w; ++k) {
                // At the start, before is -1 and the first half stays silent. At a non-looping
                // end, the second half stays silent.
                if (j.before >= 0 && j.before - k >= 0) x[static_cast<size_t>(w - 1 - k)] = at(j.before - k);
                if (j.after + k < frames) x[static_cast<size_t>(w + k)] = at(j.after + k);
            }
            // Forwards from before the jump, and backwards from after it.
            double normalF, normalB;
            // Forwards fits on the w frames before the jump and judges the first frame after it.
            // The reversed window fits on what follows and judges the last frame before.
            double jumpF = Departure(x, static_cast<size_t>(w), normalF);
            std::vector<double> back(x.rbegin(), x.rend());
            double jumpB = Departure(back, static_cast<size_t>(w), normalB);
            // The side that finds the jump least surprising speaks for it.
            double excessF = jumpF - std::max(kStepFactor * normalF, kStepFloor);
            double excessB = jumpB - std::max(kStepFactor * normalB, kStepFloor);
            // The smaller excess wins, so a jump one side foresees well is not called a step. For
            // example, excesses of 0.2 forwards and -0.01 backwards report -0.01 with the backward
            // jump and normal.
            double jump = excessF < excessB ? jumpF : jumpB;
            double normal = excessF < excessB ? normalF : normalB;
            double excess = std::min(excessF, excessB);
            // Across channels, the one with the largest excess stands for the jump.
            if (excess > worstExcess) {
                worstExcess = excess;
                worst.channel = c;
                worst.jump = jump;
                worst.normal = normal;
            }
        }
        m.steps.push_back(worst);
    }
    return m;
}

std::vector<std::string> SoundFaults(const std::vector<float>& samples, int channels,
                                     const SoundLayout& layout) {
    std::vector<std::string> faults;
    SoundMeasures m = MeasureSound(samples, channels, layout);
    for (size_t c = 0; c < m.dc.size(); ++c)
        if (std::fabs(m.dc[c]) > kMaxDcOffset)
            faults.push_back("DC offset " + Fixed(m.dc[c], 4) + " in channel " + std::to_string(c + 1) +
                             " (at most " + Fixed(kMaxDcOffset, 4) + ")");
    for (const SoundStep& s : m.steps)
        if (s.jump > std::max(kStepFactor * s.normal, kStepFloor))
            faults.push_back("a step of " + Fixed(s.jump, 4) + " at the " + s.where + " (" +
                             Fixed(static_cast<double>(s.frame) / kSampleRate, 3) + " s, channel " +
                             std::to_string(s.channel + 1) + "); the sound around it departs from its own course by at most " +
                             Fixed(s.normal, 4) + " a sample");
    if (m.peak >= kFullScale)
        faults.push_back("clips: a sample at full scale (" + Fixed(m.peak, 4) + ") at " +
                         Fixed(static_cast<double>(m.peakFrame) / kSampleRate, 3) + " s (master it lower)");
    return faults;
}

std::string ClippingFault(const std::string& encoded) {
    DecodedSound d;
    if (!DecodeSound(encoded, d)) return "does not decode";
    int64_t count = 0, first = -1;
    for (size_t i = 0; i < d.pcm.size(); ++i)
        if (d.pcm[i] >= 32767 || d.pcm[i] <= -32767) {
            // The index counts samples, so dividing by channels gives the frame. Stereo sample
            // 88200 is frame 44100, which is 1.000 s at 44100 Hz.
            if (first < 0) first = static_cast<int64_t>(i) / std::max(d.channels, 1);
            ++count;
        }
    if (count == 0) return "";
    return "clips: " + std::to_string(count) + " samples decode at full scale, the first at " +
           Fixed(static_cast<double>(first) / std::max(d.rate, 1), 3) + " s (master it lower)";
}

std::string LoudnessFault(const std::string& encoded, double budget) {
    DecodedSound d;
    if (!DecodeSound(encoded, d)) return "does not decode";
    int peak = 0;
    for (int16_t v : d.pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // The peak is taken relative to 16-bit full scale: a peak of 16384 is 0.500, which exceeds a
    // budget of 0.4.
    const double level = peak / 32767.0;
    if (level <= budget) return "";
    return "too loud for the mix: it decodes to a peak of " + Fixed(level, 3) + ", its share is " +
           Fixed(budget, 3) + " (master it lower)";
}

void RejectFaultySound(const std::string& source, int line, const std::string& gamePath,
                       const std::vector<float>& samples, int channels, const SoundLayout& layout,
                       const std::string& encoded, double peakBudget) {
    std::vector<std::string> faults = SoundFaults(samples, channels, layout);
    std::string clipping = ClippingFault(encoded);
    if (!clipping.empty()) faults.push_back(clipping);
    std::string loudness = LoudnessFault(encoded, peakBudget);
    // Loudness is reported only without clipping, so an overloaded sound gets a single peak
    // message.
    if (!loudness.empty() && clipping.empty()) faults.push_back(loudness);
    if (faults.empty()) return;
    std::string all = gamePath + ": ";
    // All faults are joined by "; " into one message that names the game path.
    for (size_t i = 0; i < faults.size(); ++i) all += (i ? "; " : "") + faults[i];
    throw SourceError(source, line, all);
}

}  // namespace content
