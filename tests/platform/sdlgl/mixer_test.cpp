// The mixer without a device: the test pulls Mix() itself (or runs it silent on
// a fake clock) and checks the samples that come out.
#include "platform/sdlgl/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "harness.h"
#include "platform/codecs/vorbis.h"
#include "sound_fixtures.h"

using namespace sound_fixtures;

namespace {

// A 16-bit mono ramp whose every frame is a distinct value: frame i holds
// (i * 10 - 10000) / 32768, so the output tells which frame played.
std::vector<int> Ramp(int frames) {
    std::vector<int> s(frames);
    for (int i = 0; i < frames; ++i) s[i] = i * 10 - 10000;
    return s;
}
float RampValue(int64_t frame) { return static_cast<float>(frame * 10 - 10000) / 32768.0f; }

class MixerTest : public KitTest {
protected:
    // Mixes n frames and returns the left side (after checking mono went to
    // both sides).
    std::vector<float> Pull(int n) {
        std::vector<float> buf(2 * static_cast<size_t>(n));
        mixer.Mix(buf.data(), n);
        std::vector<float> left(n);
        for (int i = 0; i < n; ++i) {
            left[i] = buf[2 * i];
            EXPECT_EQ(buf[2 * i], buf[2 * i + 1]) << "frame " << i;
        }
        return left;
    }
    int LoadRamp(int frames, int rate = 8000) {
        dir->Write("se\\ramp.wav", MakeWave(rate, 1, 16, Ramp(frames)));
        return mixer.Load("se\\ramp.wav", 3);
    }

    Mixer mixer{8000};
};

}  // namespace

TEST_F(MixerTest, RepeatsSampleExactlyFromTheLoopStart) {
    // A 2000-frame sound at the output rate; frame 800 is 100 ms in.
    struct Case {
        const char* name;
        int playType;
        int loopMs;     // -2: never set
        int64_t loopFrame;   // -1: the sound ends
    };
    const Case cases[] = {
        {"background with a loop start", kPlayBack, 100, 800},
        {"loop type with a loop start", kPlayLoop, 100, 800},
        {"loop type without one", kPlayLoop, -2, 0},
        {"loop start cleared again", kPlayLoop, -1, 0},
        {"background without one", kPlayBack, -2, -1},
        {"loop start at the last frame", kPlayBack, 249, 1992},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int s = LoadRamp(2000);
        ASSERT_GT(s, 0);
        if (c.loopMs != -2) {
            ASSERT_EQ(mixer.SetLoopStart(c.loopMs, s), 0);
        }
        ASSERT_EQ(mixer.Play(s, c.playType, 1), 0);
        const std::vector<float> out = Pull(5000);
        for (int64_t k = 0; k < 5000; ++k) {
            float want;
            if (k < 2000) want = RampValue(k);
            else if (c.loopFrame < 0) want = 0.0f;
            else want = RampValue(c.loopFrame + (k - 2000) % (2000 - c.loopFrame));
            ASSERT_EQ(out[k], want) << "output frame " << k;
        }
        EXPECT_EQ(mixer.IsPlaying(s), c.loopFrame < 0 ? 0 : 1);
        mixer.Delete(s);
    }
}

TEST_F(MixerTest, LevelsMapToGainAtOnce) {
    // A steady 0.5 signal; the level changes while it sounds.
    dir->Write("se\\flat.wav", MakeWave(8000, 1, 16, std::vector<int>(4000, 16384)));
    const int s = mixer.Load("se\\flat.wav", 3);
    ASSERT_GT(s, 0);
    ASSERT_EQ(mixer.SetLoopStart(0, s), 0);
    ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
    const struct {
        int level;
        double gain;
    } levels[] = {{10000, 1.0}, {12000, 1.0}, {9515, 0.572}, {8450, 0.168}, {4771, 0.0024},
                  {1, 1.0e-5}, {0, 0.0}, {-300, 0.0}};
    for (const auto& l : levels) {
        ASSERT_EQ(mixer.SetLevel(l.level, s), 0);
        const std::vector<float> out = Pull(10);
        EXPECT_NEAR(out[5], 0.5 * l.gain, 0.5 * l.gain * 0.02 + 1e-9) << "level " << l.level;
        if (l.gain == 0.0) {
            EXPECT_EQ(out[5], 0.0f) << "silence is exact";
        }
    }
}

TEST_F(MixerTest, RestartResumeAndNaturalEnd) {
    const int s = LoadRamp(1000);
    ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
    Pull(300);
    ASSERT_EQ(mixer.Stop(s), 0);
    EXPECT_EQ(mixer.IsPlaying(s), 0);
    EXPECT_EQ(mixer.RememberedPosition(s), 300);
    // What it played fades out over the stop ramp, then nothing sounds.
    const int ramp = mixer.StopRampFrames();
    ASSERT_EQ(ramp, 40);
    const std::vector<float> tail = Pull(ramp + 5);
    for (int k = 0; k < ramp + 5; ++k) {
        const float want = k < ramp ? RampValue(300 + k) * (static_cast<float>(ramp - 1 - k) / ramp) : 0.0f;
        ASSERT_FLOAT_EQ(tail[k], want) << "frame " << k << " after the stop";
    }

    // fromTop 0 resumes where it stopped; fromTop 1 starts at the first frame.
    ASSERT_EQ(mixer.Play(s, kPlayBack, 0), 0);
    EXPECT_EQ(Pull(1)[0], RampValue(300));
    mixer.Stop(s);
    Pull(ramp);
    ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
    EXPECT_EQ(Pull(1)[0], RampValue(0));

    // Played to its end, the next resume starts from the top again.
    Pull(1200);
    EXPECT_EQ(mixer.IsPlaying(s), 0);
    ASSERT_EQ(mixer.Play(s, kPlayBack, 0), 0);
    EXPECT_EQ(Pull(1)[0], RampValue(0));
}

TEST_F(MixerTest, AFourthVoiceCutsTheOldest) {
    // Small values so the sum is not clamped: frame i holds i / 32768.
    std::vector<int> ramp(2000);
    for (int i = 0; i < 2000; ++i) ramp[i] = i;
    dir->Write("se\\small.wav", MakeWave(8000, 1, 16, ramp));
    const int s = mixer.Load("se\\small.wav", 3);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
        if (i < 3) Pull(100);
    }
    EXPECT_EQ(mixer.VoiceCount(s), 3);
    // Voices now at 200, 100 and 0; the one at 300 is cut, fading out over the
    // stop ramp (its first frame at (n-1)/n).
    const float n = static_cast<float>(mixer.StopRampFrames());
    EXPECT_FLOAT_EQ(Pull(1)[0], (200 + 100 + 0 + 300 * (n - 1) / n) / 32768.0f);
    ASSERT_EQ(mixer.Stop(s), 0);
    EXPECT_EQ(mixer.VoiceCount(s), 0);
    EXPECT_EQ(mixer.RememberedPosition(s), 1) << "the newest voice's place";
}

TEST_F(MixerTest, SumIsLimitedAndStereoKeepsItsSides) {
    // Two voices of 0.75 and -0.75: a sum of 1.5 each side, brought to the limit.
    dir->Write("se\\loud.wav", MakeWave(8000, 2, 16, {24576, -24576, 24576, -24576}));
    const int s = mixer.Load("se\\loud.wav", 3);
    ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
    ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
    float buf[4];
    mixer.Mix(buf, 2);
    EXPECT_FLOAT_EQ(buf[0], static_cast<float>(kMixLimit));
    EXPECT_FLOAT_EQ(buf[1], -static_cast<float>(kMixLimit));
    EXPECT_EQ(mixer.LimiterFacts().overFullScale, 4);
}

TEST_F(MixerTest, ResamplesLinearly) {
    // A 4000 Hz ramp into 8000 Hz: every other output frame lies half way.
    const int s = LoadRamp(100, 4000);
    ASSERT_EQ(mixer.SourceRate(s), 4000);
    ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
    const std::vector<float> out = Pull(200);
    for (int k = 0; k < 198; ++k) {
        const float a = RampValue(k / 2), b = RampValue(k / 2 + 1);
        EXPECT_FLOAT_EQ(out[k], k % 2 ? a + (b - a) * 0.5f : a) << k;
    }
}

TEST_F(MixerTest, InvalidHandlesAndBadFilesFail) {
    dir->Write("se\\junk.wav", std::string("RIFF\x10\0\0\0WAVEjunk", 16));
    dir->Write("se\\text.ogg", "hello");
    EXPECT_EQ(mixer.Load("se\\junk.wav", 3), -1);
    EXPECT_EQ(mixer.Load("se\\text.ogg", 3), -1);
    EXPECT_EQ(mixer.Load("se\\missing.wav", 3), -1);
    EXPECT_EQ(mixer.Load(nullptr, 3), -1);
    for (int h : {0, -1, 99}) {
        EXPECT_EQ(mixer.Play(h, kPlayBack, 1), -1);
        EXPECT_EQ(mixer.Stop(h), -1);
        EXPECT_EQ(mixer.IsPlaying(h), -1);
        EXPECT_EQ(mixer.SetLevel(10000, h), -1);
        EXPECT_EQ(mixer.SetLoopStart(0, h), -1);
    }
    // A deleted handle stays dead; handle numbers are not reused.
    const int s = LoadRamp(10);
    ASSERT_EQ(mixer.Delete(s), 0);
    EXPECT_EQ(mixer.IsPlaying(s), -1);
    EXPECT_GT(LoadRamp(10), s);
}

TEST_F(MixerTest, WithoutADevicePlayStateFollowsTheClock) {
    int64_t now = 5000;
    mixer.RunSilent([&] { return now; });
    const int s = LoadRamp(8000);   // one second
    ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
    now += 999;
    EXPECT_EQ(mixer.IsPlaying(s), 1);
    now += 1;
    EXPECT_EQ(mixer.IsPlaying(s), 0);

    // Stop remembers where the clock got to; loops go on.
    ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
    now += 250;
    ASSERT_EQ(mixer.Stop(s), 0);
    EXPECT_EQ(mixer.RememberedPosition(s), 2000);
    ASSERT_EQ(mixer.SetLoopStart(500, s), 0);   // frame 4000
    ASSERT_EQ(mixer.Play(s, kPlayNormal, 0), 0) << "returns at once without a device";
    now += 1250;   // 2000 + 10000 frames: past the end by 4000, which is the loop's length
    EXPECT_EQ(mixer.IsPlaying(s), 1);
    mixer.Stop(s);
    EXPECT_EQ(mixer.RememberedPosition(s), 4000);
}

TEST_F(MixerTest, LoopFrameIsComputedIn64Bits) {
    // 22400 ms at 96000 Hz is 2150400 frames: ms * rate overflows 32 bits.
    const int rate = 96000, frames = 2200000;
    dir->Write("bgm.wav", MakeWave(rate, 1, 8, std::vector<int>(frames, 128)));
    int64_t now = 0;
    mixer.RunSilent([&] { return now; });
    const int s = mixer.Load("bgm.wav", 3);
    ASSERT_GT(s, 0);
    ASSERT_EQ(mixer.SetLoopStart(22400, s), 0);
    ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
    now = 23000;   // 2208000 frames: 8000 past the end
    ASSERT_EQ(mixer.Stop(s), 0);
    EXPECT_EQ(mixer.RememberedPosition(s), 2150400 + 8000);
}

TEST_F(MixerTest, LongMusicIsStreamedAndLoopsWithoutAGap) {
    // 11 s at 8000 Hz: past the in-memory limit.
    const int rate = 8000, frames = 88000;
    dir->Write("bgm\\long.ogg", EncodeOgg(rate, 1, Sine(rate, 1, frames, 220)));
    const int s = mixer.Load("bgm\\long.ogg", 3);
    ASSERT_GT(s, 0);
    ASSERT_TRUE(mixer.IsStreamed(s));
    ASSERT_EQ(mixer.LengthFrames(s), frames);

    auto whole = VorbisStream::Open("bgm\\long.ogg", nullptr);
    ASSERT_TRUE(whole);
    PcmSound ref;
    ASSERT_TRUE(DecodeAll(*whole, ref, nullptr));
    ASSERT_EQ(ref.Frames(), frames);

    ASSERT_EQ(mixer.SetLoopStart(10500, s), 0);   // frame 84000
    ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
    int64_t k = 0;
    const int64_t total = frames + 10000;   // through the loop point twice
    while (k < total) {
        mixer.PumpStreams();
        const int n = static_cast<int>(std::min<int64_t>(4000, total - k));
        const std::vector<float> out = Pull(n);
        for (int i = 0; i < n; ++i, ++k) {
            const int64_t src = k < frames ? k : 84000 + (k - frames) % 4000;
            ASSERT_NEAR(out[i], ref.Sample(src, 0), 1e-6) << "output frame " << k;
        }
    }
    EXPECT_EQ(mixer.IsPlaying(s), 1);
    ASSERT_EQ(mixer.Stop(s), 0);
    EXPECT_EQ(mixer.RememberedPosition(s), 84000 + (total - frames) % 4000);
    Pull(mixer.StopRampFrames());   // the stopped voice fades out
    mixer.PumpStreams();   // frees the stopped stream

    // Resumed from there.
    ASSERT_EQ(mixer.Play(s, kPlayBack, 0), 0);
    EXPECT_NEAR(Pull(1)[0], ref.Sample(84000 + (total - frames) % 4000, 0), 1e-6);
}

// With a device (the dummy driver in CI) the callback and the decoding worker
// run on their own threads; these check the hand-over, not the timing.
TEST_F(MixerTest, OnADeviceNormalPlayWaitsAndStreamsKeepComing) {
    if (!mixer.OpenDevice()) GTEST_SKIP() << "no audio device here";
    ASSERT_TRUE(mixer.HasDevice());
    const int s = LoadRamp(400);   // 50 ms
    ASSERT_EQ(mixer.Play(s, kPlayNormal, 1), 0);
    EXPECT_EQ(mixer.IsPlaying(s), 0) << "the normal type returns at the end";

    // Music past the in-memory limit: it gets well past what Play decodes
    // itself only when the worker keeps feeding it.
    dir->Write("bgm\\long.ogg", EncodeOgg(44100, 1, Sine(44100, 1, 44100 * 21 / 2, 220)));
    const int m = mixer.Load("bgm\\long.ogg", 3);
    ASSERT_TRUE(mixer.IsStreamed(m));
    ASSERT_EQ(mixer.Play(m, kPlayBack, 1), 0);
    int64_t reached = 0;
    for (int i = 0; i < 1000 && reached < 50000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reached = mixer.PlayPosition(m);
    }
    EXPECT_GE(reached, 50000);
    // Stop and resume while it plays.
    ASSERT_EQ(mixer.Stop(m), 0);
    const int64_t stopped = mixer.RememberedPosition(m);
    EXPECT_GE(stopped, reached);
    ASSERT_EQ(mixer.Play(m, kPlayBack, 0), 0);
    EXPECT_GE(mixer.PlayPosition(m), stopped);
    EXPECT_EQ(mixer.IsPlaying(m), 1);
    mixer.CloseDevice();
    EXPECT_FALSE(mixer.HasDevice());
}

TEST_F(MixerTest, WithoutAnAudioDriverTheGameRunsSilent) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const bool opened = mixer.OpenDevice();
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    ASSERT_FALSE(opened);
    EXPECT_FALSE(mixer.HasDevice());
    const int s = LoadRamp(80000);   // ten seconds
    ASSERT_EQ(mixer.Play(s, kPlayNormal, 1), 0) << "returns at once";
    EXPECT_EQ(mixer.IsPlaying(s), 1);
    EXPECT_EQ(mixer.SetLevel(5000, s), 0);
    EXPECT_EQ(mixer.Stop(s), 0);
    EXPECT_EQ(mixer.IsPlaying(s), 0);
}

TEST(Limiter, PassesWhatStaysUnderTheLimitAndHoldsTheRestThere) {
    constexpr int rate = 8000;
    constexpr float limit = static_cast<float>(kMixLimit);
    auto sine = [](int n, float amp, int period) {
        std::vector<float> s(2 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            s[2 * i] = s[2 * i + 1] = amp * static_cast<float>(std::sin(6.283185307179586 * i / period));
        return s;
    };
    struct Case {
        const char* what;
        float amp;         // of a steady sine
        float burstAmp;    // added over frames 800..1599 (0: none)
        bool touched;      // the limiter turns anything down
    };
    const Case cases[] = {
        {"music just under the limit", 0.89f, 0, false},
        {"a loud burst over quiet music", 0.3f, 1.2f, true},
        {"far past full scale", 0.5f, 40.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> in = sine(16000, c.amp, 80);
        for (int i = 800; i < 1600; ++i) {
            const float b = c.burstAmp * static_cast<float>(std::sin(6.283185307179586 * i / 20));
            in[2 * i] += b;
            in[2 * i + 1] += b;
        }
        std::vector<float> out = in;
        Limiter lim(rate);
        std::vector<float> gains;
        for (int i = 0; i < 16000; ++i) {
            lim.Process(&out[2 * static_cast<size_t>(i)], 1);
            gains.push_back(lim.gain());
        }
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, limit);
        EXPECT_EQ(lim.facts().limitedFrames > 0, c.touched);
        if (!c.touched) {
            EXPECT_EQ(out, in) << "bit for bit";
            continue;
        }
        // The gain falls only while the burst sounds, holds, then comes back
        // smoothly (no frame gains more than the release allows) to unity
        // within a second and a half of the burst's end.
        const float release = 1.0f - static_cast<float>(std::exp(-1000.0 / (Limiter::kReleaseMs * rate)));
        for (int i = 1; i < 16000; ++i) {
            if (gains[i] < gains[i - 1]) {
                EXPECT_TRUE(i >= 800 && i < 1600) << "the gain fell at frame " << i;
            }
            if (gains[i] < 1.0f) {
                EXPECT_LE(gains[i] - gains[i - 1], (1.0f - gains[i - 1]) * release + 1e-6f) << "frame " << i;
            }
        }
        const int hold = static_cast<int>(Limiter::kHoldMs * rate / 1000);
        EXPECT_LT(gains[1600 + hold / 2], 1.0f) << "the gain holds after the burst";
        for (int i = 14000; i < 16000; ++i) ASSERT_EQ(out[2 * i], in[2 * i]) << "back to unity at frame " << i;
    }
    // A damaged stream: NaN goes silent, an infinity lands on the limit.
    Limiter lim(rate);
    float bad[4] = {NAN, -NAN, INFINITY, -INFINITY};
    lim.Process(bad, 2);
    EXPECT_EQ(bad[0], 0.0f);
    EXPECT_EQ(bad[1], 0.0f);
    EXPECT_FLOAT_EQ(bad[2], limit);
    EXPECT_FLOAT_EQ(bad[3], -limit);
}

TEST_F(MixerTest, AStoppedSoundFadesOutInsteadOfClicking) {
    // A steady 0.5, stopped while it sounds: a hard stop would drop it to
    // silence in one frame.
    dir->Write("se\\flat.wav", MakeWave(8000, 1, 16, std::vector<int>(4000, 16384)));
    const int rate = 8000, frames = 88000;
    dir->Write("bgm\\long.ogg", EncodeOgg(rate, 1, Sine(rate, 1, frames, 220)));
    struct Case {
        const char* what;
        const char* file;
    };
    for (const Case& c : {Case{"a sound in memory", "se\\flat.wav"}, Case{"streamed music", "bgm\\long.ogg"}}) {
        SCOPED_TRACE(c.what);
        const int s = mixer.Load(c.file, 3);
        ASSERT_GT(s, 0);
        ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
        mixer.PumpStreams();
        const std::vector<float> before = Pull(400);
        float level = 0, largestStep = 0;
        for (int i = 1; i < 400; ++i) {
            level = std::max(level, std::fabs(before[i]));
            largestStep = std::max(largestStep, std::fabs(before[i] - before[i - 1]));
        }
        ASSERT_GT(level, 0.3f);
        ASSERT_EQ(mixer.Stop(s), 0);
        EXPECT_EQ(mixer.IsPlaying(s), 0) << "stopped at once for the game";
        const int ramp = mixer.StopRampFrames();
        std::vector<float> after = Pull(ramp + 100);
        after.insert(after.begin(), before.back());
        for (int i = 1; i <= ramp; ++i)
            ASSERT_LE(std::fabs(after[i] - after[i - 1]), largestStep + level / ramp + 1e-6f) << "frame " << i;
        for (int i = ramp + 1; i < static_cast<int>(after.size()); ++i) ASSERT_EQ(after[i], 0.0f) << "frame " << i;
        mixer.Delete(s);
        mixer.PumpStreams();
    }
}

namespace {

// Waits for the decoding worker to finish every sound loaded (bounded: a
// stuck worker fails the test instead of hanging it).
bool FinishAll(Mixer& mixer) {
    for (int i = 0; i < 1000; ++i)
        if (mixer.FinishDecoding(20)) return true;
    return false;
}

}  // namespace

// Effects are decoded on the worker after Load returns: what plays is the very
// samples a decoding on the spot gives, whether the worker got there first or
// the play had to decode it itself.
TEST_F(MixerTest, SoundsDecodedOnTheWorkerAreTheSamplesDecodedInline) {
    const int frames = 6000;
    dir->Write("se\\tone.ogg", EncodeOgg(8000, 1, Sine(8000, 1, frames, 300)));
    auto whole = VorbisStream::Open("se\\tone.ogg", nullptr);
    ASSERT_TRUE(whole);
    PcmSound ref;
    ASSERT_TRUE(DecodeAll(*whole, ref, nullptr));
    ASSERT_EQ(ref.Frames(), frames);
    for (const bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "decoded by the worker" : "played at once");
        const int s = mixer.Load("se\\tone.ogg", 3);
        ASSERT_GT(s, 0);
        if (worker) {
            ASSERT_TRUE(FinishAll(mixer));
        }
        ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
        EXPECT_EQ(mixer.LengthFrames(s), frames);
        const std::vector<float> out = Pull(frames + 100);
        for (int k = 0; k < frames + 100; ++k)
            ASSERT_EQ(out[k], k < frames ? ref.Sample(k, 0) : 0.0f) << "output frame " << k;
        mixer.Delete(s);
    }
    EXPECT_TRUE(mixer.FinishDecoding(0)) << "nothing left decoding";
}

namespace {

// A sound file whose reads change under the loader, as a damaged archive
// entry might: the header the loader checks is sound, the whole file it then
// reads for decoding is not. Load opens it to tell its kind, to read its
// header, then to read it whole; from the third opening on it is junk.
std::string g_good;
int g_opens = 0;
int64_t g_pos = 0;
const std::string& Served() {
    static const std::string junk = "OggS" + std::string(300, '\x07');
    return g_opens >= 3 ? junk : g_good;
}
FileAccessTable ChangingFileTable() {
    FileAccessTable t = PlainFileAccessTable();
    t.Open = [](const char* path, int, int, int) -> KitFileHandle {
        if (std::strcmp(path, "se\\changing.ogg") != 0) return 0;
        ++g_opens;
        g_pos = 0;
        return 77;
    };
    t.Close = [](KitFileHandle h) { return h == 77 ? 0 : -1; };
    t.Tell = [](KitFileHandle) -> int64_t { return g_pos; };
    t.Seek = [](KitFileHandle, int64_t off, int origin) {
        const int64_t base = origin == 0 ? 0 : origin == 1 ? g_pos : static_cast<int64_t>(Served().size());
        if (base + off < 0) return -1;
        g_pos = base + off;
        return 0;
    };
    t.Read = [](void* buf, size_t size, size_t count, KitFileHandle) -> int64_t {
        const int64_t avail = std::max<int64_t>(0, static_cast<int64_t>(Served().size()) - g_pos);
        const int64_t n = std::min<int64_t>(avail / static_cast<int64_t>(size), static_cast<int64_t>(count));
        std::memcpy(buf, Served().data() + g_pos, static_cast<size_t>(n * size));
        g_pos += n * size;
        return n;
    };
    return t;
}

}  // namespace

// Damage the header does not show is found while decoding: the handle stays,
// plays silence, and the log says which file, once.
TEST_F(MixerTest, ASoundDamagedPastItsHeaderIsLoggedAndPlaysSilence) {
    hk->InitSystem();   // the log
    g_good = EncodeOgg(8000, 1, Sine(8000, 1, 4000, 300));
    struct Restore {
        FileAccessTable saved = GetFileAccessTable();
        ~Restore() { GetFileAccessTable() = saved; }
    } restore;
    GetFileAccessTable() = ChangingFileTable();
    for (const bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "found by the worker" : "found by the play");
        g_opens = 0;
        const int s = mixer.Load("se\\changing.ogg", 3);
        ASSERT_GT(s, 0);
        if (worker) {
            ASSERT_TRUE(FinishAll(mixer));
        }
        ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
        for (float v : Pull(500)) ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(mixer.IsPlaying(s), 0);
        EXPECT_TRUE(mixer.FinishDecoding(0));
        ASSERT_EQ(mixer.Play(s, kPlayBack, 1), 0);
        mixer.Delete(s);
    }
    const auto bytes = dir->Read("Log.txt");
    const std::string log(bytes.begin(), bytes.end());
    const std::string line = "sound file could not be loaded: se\\changing.ogg";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    const size_t second = log.find(line, first + 1);
    ASSERT_NE(second, std::string::npos) << "one line for each of the two loads";
    EXPECT_EQ(log.find(line, second + 1), std::string::npos) << "and no more";
}
