// Tiny sound files made on the spot: WAVE bytes written field by field, and
// Ogg Vorbis encoded with libvorbisenc.
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"

namespace sound_fixtures {

// Put16 keeps only the low 16 bits of v, so an int tag such as 0xFFFE can be passed.
inline void Put16(std::string& s, uint32_t v) { le::Append16(s, static_cast<uint16_t>(v)); }
inline void Put32(std::string& s, uint32_t v) { le::Append32(s, v); }

// A chunk: id, length, body, pad byte when the length is odd.
inline std::string Chunk(const char* id, const std::string& body) {
    // Exactly four bytes are taken from id, so it must point at no fewer than four chars.
    std::string s(id, 4);
    Put32(s, static_cast<uint32_t>(body.size()));
    s += body;
    // The pad byte is not counted in the length: "abc" is stored with length 3 but takes 12 bytes
    // in all.
    if (body.size() & 1) s += '\0';
    return s;
}

inline std::string FmtBody(int rate, int channels, int bits, int tag = 1) {
    std::string f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    // Byte rate, e.g. 44100 * 2 * 16 / 8 = 176400; the next field is bytes per frame, 2 * 16 / 8 =
    // 4.
    Put32(f, rate * channels * bits / 8);
    Put16(f, channels * bits / 8);
    Put16(f, bits);
    return f;
}

// PCM sample values as the file stores them (8-bit: 0..255, 16-bit: signed).
inline std::string PcmBody(int bits, const std::vector<int>& samples) {
    std::string d;
    for (int v : samples) {
        // 8-bit values go in as one raw byte; 16-bit ones are narrowed to int16 and written as two
        // bytes, so -32768 becomes 0x8000.
        if (bits == 8) d += static_cast<char>(v);
        else Put16(d, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return d;
}

inline std::string Riff(const std::string& chunks) {
    std::string s = "RIFF";
    // The size counts the "WAVE" tag and the chunks, but not the 8 bytes of "RIFF" and the size
    // itself.
    Put32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

inline std::string MakeWave(int rate, int channels, int bits, const std::vector<int>& samples) {
    return Riff(Chunk("fmt ", FmtBody(rate, channels, bits)) + Chunk("data", PcmBody(bits, samples)));
}

// Encodes interleaved float samples as Ogg Vorbis (VBR, quality 0.5).
inline std::string EncodeOgg(int rate, int channels, const std::vector<float>& interleaved) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // If the encoder rejects the channel count or rate, vi is freed and an empty string is
    // returned.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 12345);
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    ogg_page og;
    // put appends one page's header and body; the flush loop after it forces the three header
    // packets onto their own pages before any audio.
    auto put = [&](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), p.header_len);
        out.append(reinterpret_cast<const char*>(p.body), p.body_len);
    };
    while (ogg_stream_flush(&os, &og)) put(og);
    // Integer division drops trailing values that do not fill a whole frame.
    const size_t frames = interleaved.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // Input goes in 1024 frames at a time: 4000 frames give 1024, 1024, 1024, 928 and then 0.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            // Writing zero frames marks the end of input, so the encoder emits its last packets
            // and a page flagged end of stream, which ends the loop.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // The analysis buffer holds one array per channel, so the interleaved input is split
            // here.
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = interleaved[(done + i) * channels + c];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        // Each ready block is analysed and passed through bitrate management, and its packets are
        // paged out as pages fill.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // Cleanup runs in the reverse order of setup.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// A sine of the given frequency, amplitude 0.5, on every channel (the right one
// an octave up, so the two can be told apart).
inline std::vector<float> Sine(int rate, int channels, int frames, double hz) {
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    // Channel c plays hz * (c + 1): with hz 440 the left is 440 Hz and the right 880 Hz, stored
    // interleaved frame by frame.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[static_cast<size_t>(i) * channels + c] =
                static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * hz * (c + 1) * i / rate));
    return s;
}

}  // namespace sound_fixtures
