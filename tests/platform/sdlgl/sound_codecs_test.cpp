// WAVE and Ogg Vorbis readers: tiny files made here, damaged ones refused
// without reading past their bytes, and reads through the kit's file table.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "harness.h"
#include "platform/codecs/vorbis.h"
#include "platform/codecs/wave.h"
#include "sound_fixtures.h"

using namespace sound_fixtures;

namespace {

// Returns ParseWave's verdict; err stays null unless a case wants the message, so the refusal test
// can check that one was written.
bool Parse(const std::string& bytes, PcmSound& out, std::string* err = nullptr) {
    // An exact-size copy, so a read past the end is caught by the sanitizer.
    std::vector<uint8_t> b(bytes.begin(), bytes.end());
    // For the "empty" case b.data() may be null, and the size passed with it is zero.
    return ParseWave(b.data(), b.size(), out, err);
}

}  // namespace

TEST(WaveReader, EightBitMonoIsHeldOnceAndPlaysToBothSides) {
    PcmSound p;
    // 8-bit samples are unsigned with 128 as silence, so (v - 128) / 128 gives 0, (255 - 128) /
    // 128 = 127/128, (0 - 128) / 128 = -1 and (192 - 128) / 128 = 0.5.
    ASSERT_TRUE(Parse(MakeWave(11025, 1, 8, {128, 255, 0, 192}), p));
    EXPECT_EQ(p.rate, 11025);
    EXPECT_EQ(p.channels, 1);
    ASSERT_EQ(p.Frames(), 4);
    // Mono keeps one stored value per frame: four frames give four samples, and channel 1 reads
    // back the same value as channel 0.
    EXPECT_EQ(p.samples.size(), 4u);
    const float want[] = {0.0f, 127 / 128.0f, -1.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.Sample(i, 0), want[i]);
        EXPECT_EQ(p.Sample(i, 1), want[i]);
    }
}

TEST(WaveReader, SixteenBitStereoKeepsItsSidesAndSkipsOtherChunks) {
    // A LIST chunk of odd length (with its pad byte) before the format, and
    // one between format and data.
    std::string w = Riff(Chunk("LIST", "abc") + Chunk("fmt ", FmtBody(44100, 2, 16)) + Chunk("fact", "1234") +
                         Chunk("data", PcmBody(16, {16384, -32768, -16384, 32767})));
    PcmSound p;
    ASSERT_TRUE(Parse(w, p));
    // Four interleaved values on two channels make two frames, each stored left then right.
    ASSERT_EQ(p.Frames(), 2);
    // 16-bit values divide by 32768: 16384 gives 0.5 and -32768 gives -1, while 32767 falls just
    // short of 1.
    EXPECT_EQ(p.samples[0], 0.5f);
    EXPECT_EQ(p.samples[1], -1.0f);
    EXPECT_EQ(p.samples[2], -0.5f);
    EXPECT_EQ(p.samples[3], 32767 / 32768.0f);
    // Frame 1 is the pair at indices 2 and 3.
    EXPECT_EQ(p.Sample(1, 0), -0.5f);
    EXPECT_EQ(p.Sample(1, 1), 32767 / 32768.0f);
}

TEST(WaveReader, ExtensibleFormatWithPcmIsRead) {
    // Tag 0xFFFE marks the extensible format; its sample type comes from the sub-format GUID at
    // the end of the 22-byte extension (2 valid-bits bytes, 4 mask bytes, 16 GUID bytes).
    std::string fmt = FmtBody(22050, 1, 16, 0xFFFE);
    Put16(fmt, 22);        // extension size
    Put16(fmt, 16);        // valid bits
    Put32(fmt, 4);         // channel mask
    Put16(fmt, 1);         // sub-format: PCM ...
    fmt += std::string(14, '\x01');   // ... and the rest of its GUID
    PcmSound p;
    // Two 16-bit mono values yield two frames, just as with plain tag 1.
    EXPECT_TRUE(Parse(Riff(Chunk("fmt ", fmt) + Chunk("data", PcmBody(16, {1, 2}))), p));
    EXPECT_EQ(p.Frames(), 2);
}

TEST(WaveReader, DamagedOrUnsupportedFilesAreRefused) {
    // Valid samples shared by the format cases, so only the format chunk can make them fail.
    const std::string data = Chunk("data", PcmBody(16, {1, 2, 3, 4}));
    std::string bigData = Chunk("data", PcmBody(16, {1, 2}));
    bigData[4] = 100;   // says 100 bytes, holds 4
    // 14 of the 16 body bytes: the cut drops the bits-per-sample field.
    std::string shortFmt = Chunk("fmt ", FmtBody(8000, 1, 16).substr(0, 14));
    // Each case breaks one thing: "header cut" stops at byte 30, inside the format body at bytes
    // 20 to 35, "data first" puts samples before any format is known, and "float samples" uses tag
    // 3 with 32 bits.
    const std::map<std::string, std::string> cases = {
        {"empty", ""},
        {"not RIFF", "RIFX" + MakeWave(8000, 1, 16, {0}).substr(4)},
        {"not WAVE", MakeWave(8000, 1, 16, {0}).replace(8, 4, "AVI ")},
        {"float samples", Riff(Chunk("fmt ", FmtBody(8000, 1, 32, 3)) + data)},
        {"24-bit", Riff(Chunk("fmt ", FmtBody(8000, 1, 24)) + data)},
        {"three channels", Riff(Chunk("fmt ", FmtBody(8000, 3, 16)) + data)},
        {"zero rate", Riff(Chunk("fmt ", FmtBody(0, 1, 16)) + data)},
        {"short format", Riff(shortFmt + data)},
        {"data first", Riff(data + Chunk("fmt ", FmtBody(8000, 1, 16)))},
        {"no data", Riff(Chunk("fmt ", FmtBody(8000, 1, 16)))},
        {"data past the end", Riff(Chunk("fmt ", FmtBody(8000, 1, 16)) + bigData)},
        {"header cut", MakeWave(8000, 1, 16, {0}).substr(0, 30)},
    };
    // A refusal must return false, leave a message and leave the samples empty, so a caller never
    // gets a half-filled sound.
    for (const auto& [name, bytes] : cases) {
        PcmSound p;
        std::string err;
        EXPECT_FALSE(Parse(bytes, p, &err)) << name;
        EXPECT_FALSE(err.empty()) << name;
        EXPECT_TRUE(p.samples.empty()) << name;
    }
}

class VorbisReader : public KitTest {};

TEST_F(VorbisReader, DecodesWhatWasEncoded) {
    const int rate = 22050, frames = 4000;
    // Sine puts 440 Hz on the left and 880 Hz on the right, so a decoder that copied one side to
    // both would fail the sideDiff check.
    const std::vector<float> src = Sine(rate, 2, frames, 440);
    dir->Write("snd\\tone.ogg", EncodeOgg(rate, 2, src));
    std::string err;
    auto vs = VorbisStream::Open("snd\\tone.ogg", &err);
    ASSERT_TRUE(vs) << err;
    EXPECT_EQ(vs->Rate(), rate);
    EXPECT_EQ(vs->Channels(), 2);
    // TotalFrames must equal the 4000 frames encoded exactly.
    EXPECT_EQ(vs->TotalFrames(), frames);
    PcmSound p;
    ASSERT_TRUE(DecodeAll(*vs, p, &err)) << err;
    ASSERT_EQ(p.Frames(), frames);
    // Lossy, but close; and the right side is the octave, not a copy of the left.
    double errL = 0, errR = 0, sideDiff = 0;
    for (int i = 0; i < frames; ++i) {
        errL += std::fabs(p.samples[2 * i] - src[2 * i]);
        errR += std::fabs(p.samples[2 * i + 1] - src[2 * i + 1]);
        sideDiff += std::fabs(p.samples[2 * i] - p.samples[2 * i + 1]);
    }
    // A mean absolute error below 0.02 against a sine of amplitude 0.5 allows for lossy coding but
    // still catches shifted or scaled output.
    EXPECT_LT(errL / frames, 0.02);
    EXPECT_LT(errR / frames, 0.02);
    // A duplicated channel would give a mean difference of zero, far below 0.1.
    EXPECT_GT(sideDiff / frames, 0.1);
}

TEST_F(VorbisReader, SeekIsSampleExact) {
    const int rate = 8000, frames = 6000;
    dir->Write("a.ogg", EncodeOgg(rate, 1, Sine(rate, 1, frames, 300)));
    auto whole = VorbisStream::Open("a.ogg", nullptr);
    ASSERT_TRUE(whole);
    PcmSound all;
    ASSERT_TRUE(DecodeAll(*whole, all, nullptr));
    EXPECT_EQ(all.channels, 1);
    EXPECT_EQ(all.samples.size(), static_cast<size_t>(frames)) << "mono is held once";
    // A second stream, so the seeks start on a decoder that has not already been read to its end.
    auto vs = VorbisStream::Open("a.ogg", nullptr);
    ASSERT_TRUE(vs);
    // Forward, back to the start, to the last frame 5999 and to frame 1, each compared with the
    // full decode at that frame.
    for (int64_t at : {4321, 0, 5999, 1}) {
        ASSERT_TRUE(vs->Seek(at));
        float f[2];
        // Read fills two floats per frame even for mono, hence a two-float buffer for one frame.
        ASSERT_EQ(vs->Read(f, 1), 1);
        EXPECT_EQ(f[0], all.Sample(at, 0)) << at;
        EXPECT_EQ(f[1], f[0]) << "mono goes to both sides";
    }
    EXPECT_FALSE(vs->Seek(-1));
    // Both -1 and frames + 1 lie outside 0..6000 and must be refused.
    EXPECT_FALSE(vs->Seek(frames + 1));
}

TEST_F(VorbisReader, ReadsOnlyThroughTheKitFileTable) {
    // A routing table that serves one file from memory, as an archive would:
    // the name exists nowhere on disk.
    static std::string served;
    static int64_t pos = 0;
    // The lambdas cannot capture, so the served bytes and read position live in statics and are
    // reset on every run.
    served = EncodeOgg(8000, 1, Sine(8000, 1, 2000, 200));
    pos = 0;
    FileAccessTable t = PlainFileAccessTable();
    // Only the one name opens, rewinding and returning handle 77; any other path gets 0.
    t.Open = [](const char* path, int, int, int) -> KitFileHandle {
        return std::strcmp(path, "arc\\music.ogg") == 0 ? (pos = 0, 77) : 0;
    };
    t.Close = [](KitFileHandle h) { return h == 77 ? 0 : -1; };
    t.Tell = [](KitFileHandle) -> int64_t { return pos; };
    t.Seek = [](KitFileHandle, int64_t off, int origin) {
        // Origin 0 seeks from the start, 1 from pos, anything else from the end of the served
        // bytes.
        int64_t base = origin == 0 ? 0 : origin == 1 ? pos : static_cast<int64_t>(served.size());
        // A target before the start fails and leaves pos unchanged; a target past the end is
        // allowed, and Read then returns 0.
        if (base + off < 0) return -1;
        pos = base + off;
        return 0;
    };
    t.Read = [](void* buf, size_t size, size_t count, KitFileHandle) -> int64_t {
        int64_t avail = std::max<int64_t>(0, static_cast<int64_t>(served.size()) - pos);
        // Whole items only: with 10 bytes left and size 4 it copies 2 items (8 bytes) and returns
        // 2.
        int64_t n = std::min<int64_t>(avail / static_cast<int64_t>(size), static_cast<int64_t>(count));
        std::memcpy(buf, served.data() + pos, static_cast<size_t>(n * size));
        pos += n * size;
        return n;
    };
    // The table is the whole process's: put back what was there, however the test ends.
    struct Restore {
        // saved is copied when restore is built, before the table is replaced, and the destructor
        // writes it back even when an ASSERT returns early.
        FileAccessTable saved = GetFileAccessTable();
        ~Restore() { GetFileAccessTable() = saved; }
    } restore;
    GetFileAccessTable() = t;
    auto vs = VorbisStream::Open("arc\\music.ogg", nullptr);
    ASSERT_TRUE(vs);
    // The name is served only from memory, so opening, measuring and decoding must all go through
    // t.
    EXPECT_EQ(vs->TotalFrames(), 2000);
    PcmSound p;
    EXPECT_TRUE(DecodeAll(*vs, p, nullptr));
    EXPECT_EQ(p.Frames(), 2000);
}

TEST_F(VorbisReader, DamagedFilesFailOrStopWithoutCrashing) {
    const std::string good = EncodeOgg(8000, 1, Sine(8000, 1, 4000, 300));
    // Ensures the 20- and 100-byte prefixes really are shorter than the file.
    ASSERT_GT(good.size(), 200u);
    // Headers cut or spoiled: refused at open.
    for (const std::string& bad : {good.substr(0, 20), good.substr(0, 100), std::string("OggS") + std::string(200, '\x07')}) {
        dir->Write("bad.ogg", bad);
        std::string err;
        EXPECT_FALSE(VorbisStream::Open("bad.ogg", &err));
        EXPECT_FALSE(err.empty());
    }
    // A file that does not exist fails to open even without an error string.
    EXPECT_FALSE(VorbisStream::Open("missing.ogg", nullptr));
    // Audio pages spoiled or cut: whatever opens decodes to an end, never past it.
    for (size_t cut : {good.size() / 2, good.size() - 7}) {
        for (bool flip : {false, true}) {
            // Without flip the file is cut at half or 7 bytes short of its end; with flip it keeps
            // its length, and every 37th byte from a third of the way on is XORed with 0x5A.
            std::string bad = good.substr(0, flip ? good.size() : cut);
            if (flip)
                for (size_t i = good.size() / 3; i < good.size(); i += 37) bad[i] = static_cast<char>(bad[i] ^ 0x5A);
            dir->Write("bad.ogg", bad);
            if (auto vs = VorbisStream::Open("bad.ogg", nullptr)) {
                PcmSound p;
                // The result is ignored: failing is allowed, but decoding more than 4000 + 2048
                // frames is not.
                DecodeAll(*vs, p, nullptr);
                EXPECT_LE(p.Frames(), 4000 + 2048);
            }
        }
    }
}
