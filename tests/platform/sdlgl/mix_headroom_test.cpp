// The game's own music and effects through the mixer: the loudest effects over
// the loudest bar of music never reach full scale, and one loud effect over the
// music leaves the mix untouched (the limiter never turns it down, so nothing
// pumps). Reads the built game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_routing.h"
#include "framework/resources.h"
#include "harness.h"
#include "platform/codecs/vorbis.h"
#include "platform/codecs/wave.h"
#include "platform/sdlgl/mixer.h"
#include "sound_fixtures.h"

namespace {

struct Loaded {
    std::string file;
    PcmSound pcm;
    float peak = 0;
    int64_t peakFrame = 0;
};

// Decodes game files (Ogg or WAVE) through the archives of the built game folder.
std::vector<Loaded> DecodeGameSounds(const std::vector<std::string>& files) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_GAME_DIR);
    EnableArchiveAccess(1);
    SetArchiveExtension("qzp");
    std::vector<Loaded> out;
    for (const std::string& f : files) {
        Loaded l;
        l.file = f;
        std::string error;
        bool ok = false;
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".wav") == 0) {
            std::vector<uint8_t> bytes;
            ok = ReadWholeKitFile(f.c_str(), bytes) && ParseWave(bytes.data(), bytes.size(), l.pcm, &error);
        } else if (auto vs = VorbisStream::Open(f.c_str(), &error)) {
            ok = DecodeAll(*vs, l.pcm, &error);
        }
        EXPECT_TRUE(ok) << f << ": " << error;
        for (size_t i = 0; i < l.pcm.samples.size(); ++i)
            if (std::fabs(l.pcm.samples[i]) > l.peak) {
                l.peak = std::fabs(l.pcm.samples[i]);
                l.peakFrame = static_cast<int64_t>(i) / std::max(l.pcm.channels, 1);
            }
        out.push_back(std::move(l));
    }
    EnableArchiveAccess(0);
    std::filesystem::current_path(previous);
    return out;
}

// frames [from, to) of a sound as 16-bit WAVE bytes.
std::string Wave16(const PcmSound& pcm, int64_t from, int64_t to) {
    from = std::max<int64_t>(0, from);
    to = std::min(to, pcm.Frames());
    std::vector<int> s;
    for (int64_t f = from; f < to; ++f)
        for (int c = 0; c < pcm.channels; ++c)
            s.push_back(static_cast<int>(std::lround(pcm.samples[static_cast<size_t>(f * pcm.channels + c)] * 32767.0f)));
    return sound_fixtures::MakeWave(pcm.rate, pcm.channels, 16, s);
}

class MixHeadroomTest : public KitTest {};

}  // namespace

TEST_F(MixHeadroomTest, TheLoudestEffectsOverTheLoudestMusicBarNeverReachFullScale) {
    if (!std::filesystem::exists(std::filesystem::path(VELMORA_GAME_DIR) / "se.qzp")) GTEST_SKIP() << "content not built";
    std::vector<std::string> bgm(kBgmFiles, kBgmFiles + kBgmCount);
    std::vector<std::string> se(kSeFiles, kSeFiles + kSeCount);
    std::vector<Loaded> music = DecodeGameSounds(bgm);
    std::vector<Loaded> effects = DecodeGameSounds(se);
    ASSERT_FALSE(HasFailure());
    const Loaded& loudMusic = *std::max_element(music.begin(), music.end(),
                                                [](const Loaded& a, const Loaded& b) { return a.peak < b.peak; });
    std::sort(effects.begin(), effects.end(), [](const Loaded& a, const Loaded& b) { return a.peak > b.peak; });
    SCOPED_TRACE("music " + loudMusic.file + ", loudest effect " + effects[0].file);

    // The music's loudest two seconds (a bar and more), its loudest frame one
    // second in: the loudest on the side of the effect's peak, so the two add up.
    const float sign = effects[0].pcm.samples[static_cast<size_t>(effects[0].peakFrame * effects[0].pcm.channels)] < 0 ? -1.0f : 1.0f;
    int64_t top = 0;
    for (size_t i = 0; i < loudMusic.pcm.samples.size(); ++i)
        if (loudMusic.pcm.samples[i] * sign > loudMusic.pcm.samples[static_cast<size_t>(top)] * sign) top = static_cast<int64_t>(i);
    const int64_t topFrame = top / loudMusic.pcm.channels;
    const int64_t second = loudMusic.pcm.rate;
    dir->Write("bgm\\bar.wav", Wave16(loudMusic.pcm, topFrame - second, topFrame + second));
    for (size_t i = 0; i < 6; ++i) dir->Write("se\\loud" + std::to_string(i) + ".wav", Wave16(effects[i].pcm, 0, effects[i].pcm.Frames()));

    struct Case {
        const char* what;
        size_t effectCount;   // the loudest effects, all at once
        bool limited;         // the limiter has to turn the mix down
    };
    const Case cases[] = {
        {"the loudest effect alone, its peak on the music's", 1, false},
        {"the six loudest effects at once (bombs, crashes, a miss)", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer mixer(48000);
        const int bar = mixer.Load("bgm\\bar.wav", 3);
        ASSERT_GT(bar, 0);
        ASSERT_EQ(mixer.Play(bar, kPlayBack, 1), 0);
        // Start the effects so that their peaks fall on the music's.
        std::vector<std::pair<int64_t, int>> starts;   // output frame, handle
        for (size_t i = 0; i < c.effectCount; ++i) {
            const int h = mixer.Load(("se\\loud" + std::to_string(i) + ".wav").c_str(), 3);
            ASSERT_GT(h, 0);
            const int64_t at = 48000 - effects[i].peakFrame * 48000 / effects[i].pcm.rate;
            starts.emplace_back(std::max<int64_t>(0, at), h);
        }
        std::sort(starts.begin(), starts.end());
        std::vector<float> out;
        int64_t pos = 0;
        auto pull = [&](int64_t until) {
            if (until <= pos) return;
            std::vector<float> buf(2 * static_cast<size_t>(until - pos));
            mixer.Mix(buf.data(), static_cast<int>(until - pos));
            out.insert(out.end(), buf.begin(), buf.end());
            pos = until;
        };
        for (const auto& [at, h] : starts) {
            pull(at);
            ASSERT_EQ(mixer.Play(h, kPlayBack, 1), 0);
        }
        pull(2 * 48000);
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, static_cast<float>(kMixLimit));
        EXPECT_LT(peak, 1.0f) << "a sample at full scale";
        const Limiter::Facts facts = mixer.LimiterFacts();
        if (c.limited) {
            EXPECT_GT(facts.limitedFrames, 0) << "the case does not reach the limit: it tests nothing";
        } else {
            EXPECT_EQ(facts.limitedFrames, 0) << "one effect over the music brings the limiter in (lowest gain "
                                              << facts.lowestGain << ")";
            EXPECT_GT(peak, 0.9f * (loudMusic.peak + effects[0].peak) * 0.9f) << "the peaks do not meet";
        }
    }
}
