#include "content_audio.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/byte_order.h"

namespace content {

std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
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
    le::Append32(s, 36 + dataBytes);
    s += "WAVE";
    s += "fmt ";
    le::Append32(s, 16);
    le::Append16(s, 1);   // PCM
    le::Append16(s, static_cast<uint16_t>(channels));
    le::Append32(s, kSampleRate);
    le::Append32(s, static_cast<uint32_t>(kSampleRate * channels * 2));
    le::Append16(s, static_cast<uint16_t>(channels * 2));
    le::Append16(s, 16);
    s += "data";
    le::Append32(s, dataBytes);
    for (int16_t v : pcm) le::Append16(s, static_cast<uint16_t>(v));
    return s;
}

int SerialFor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h & 0x7FFFFFFF);
}

std::string EncodeVorbis(const std::vector<float>& samples, int channels, float quality,
                         int serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, kSampleRate, quality) != 0) {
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
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComm);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);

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
            vorbis_analysis_wrote(&vd, 0);
        }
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
struct MemFile {
    const std::string* bytes;
    size_t pos;
};
size_t MemRead(void* ptr, size_t size, size_t n, void* src) {
    auto* f = static_cast<MemFile*>(src);
    size_t want = size * n;
    size_t left = f->bytes->size() - f->pos;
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
    if (p < 0 || p > static_cast<ogg_int64_t>(f->bytes->size())) return -1;
    f->pos = static_cast<size_t>(p);
    return 0;
}
long MemTell(void* src) { return static_cast<long>(static_cast<MemFile*>(src)->pos); }

}  // namespace

static bool DecodeWave(const std::string& b, DecodedSound& out) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    size_t p = 12;
    bool haveFmt = false;
    while (p + 8 <= b.size()) {
        uint32_t len = le::Get32(b.data() + p + 4);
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

}  // namespace content
