// Sound effects and music of the default content: every effect the game's table
// names, made and encoded as its name says, and music that loops without a seam
// at the loop start the game fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/content_audio.h"
#include "common/content_music.h"
#include "common/content_synth.h"
#include "framework/resources.h"

namespace {

using namespace content;

std::vector<SourceLine> Src(const std::string& rel) {
    return ReadSource(std::string(VELMORA_SOURCE_DIR) + "/content/" + rel, rel);
}

TEST(ContentSound, EveryEffectOfTheTableDecodesAtItsLengthWithoutAClick) {
    std::vector<EffectRecipe> effects = ParseEffects(Src("sound/effects.txt"));
    ASSERT_EQ(effects.size(), static_cast<size_t>(kSeCount));
    for (int i = 0; i < kSeCount; ++i) {
        const EffectRecipe& r = effects[static_cast<size_t>(i)];
        SCOPED_TRACE(r.file);
        EXPECT_EQ("se\\" + r.file, kSeFiles[i]);
        std::vector<float> pcm = RenderEffect(r);
        ASSERT_EQ(pcm.size(), static_cast<size_t>(r.length * kSampleRate));
        bool wav = r.file.substr(r.file.size() - 4) == ".wav";
        std::string bytes = wav ? EncodeWave(pcm, 1) : EncodeVorbis(pcm, 1, 0.4f, SerialFor(r.file));
        EXPECT_EQ(bytes.compare(0, 4, wav ? "RIFF" : "OggS"), 0);
        if (i < 3) {   // the same recipe gives the same file, stream serial and all
            std::vector<float> again = RenderEffect(r);
            EXPECT_TRUE(EncodeVorbis(again, 1, 0.4f, SerialFor(r.file)) == EncodeVorbis(pcm, 1, 0.4f, SerialFor(r.file)));
        }
        DecodedSound d;
        ASSERT_TRUE(DecodeSound(bytes, d));
        EXPECT_EQ(d.channels, 1);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_EQ(d.frames(), static_cast<int64_t>(pcm.size()));
        // Mastered to its peak, starting and ending in silence so restarts never click.
        float peak = 0;
        double energy = 0, decodedEnergy = 0;
        for (float v : pcm) {
            peak = std::max(peak, std::fabs(v));
            energy += double(v) * v;
        }
        EXPECT_NEAR(peak, r.peak, 1e-4);
        EXPECT_EQ(pcm.front(), 0.0f);
        EXPECT_EQ(pcm.back(), 0.0f);
        // No DC (pulses of any duty, plucks and short low tones all leave some) and no steps.
        std::vector<std::string> faults = SoundFaults(pcm, 1, {});
        EXPECT_TRUE(faults.empty()) << faults.front();
        // What decodes is the same sound.
        for (int16_t v : d.pcm) decodedEnergy += (v / 32767.0) * (v / 32767.0);
        EXPECT_NEAR(decodedEnergy / energy, 1.0, 0.25);
    }
}

// A short track whose notes and reverb ring past the end of its loop.
const char* kTinyScore = R"(
track tiny.ogg
tempo 120
intro 2
body 8
seed 5
key a minor
reverb 0.5 0.8
instrument pad  wave=saw unison=3 detune=12 attack=0.2 release=1.5 lp=1500 vol=0.3 send=0.8
instrument bell wave=fm fm=3.5,2 decay=1 sustain=0 release=1 vol=0.2 send=0.8
instrument kick drum=kick vol=0.5
chords intro E:2
chords body Am F
part bell intro all notes seq="e5:1 g#5:1"
part pad  body all chord oct=3
part bell body all arp oct=5 rate=2 order=updown
part kick body all drum steps="x...x...x...x..."
part bell body 2 notes seq="r:3 a6:1"
)";

TEST(ContentMusic, LoopBodyContinuesExactlyAsAPiecePlayedThrough) {
    MusicTrack t = ParseMusic(ParseSource("tiny.txt", kTinyScore), 1000);
    MusicMix loop = RenderMusic(t);
    ASSERT_EQ(loop.loopSample, 44100);   // trunc(1000 ms x 44.1)
    ASSERT_EQ(loop.bodySamples, 176400);
    ASSERT_EQ(loop.left.size(), static_cast<size_t>(44100 + 176400));

    // Laid out three times with nothing folded, the second time through the body
    // carries the tails of the first: the looped file must hold the same sound.
    MusicMix linear = RenderMusic(t, 3);
    double peak = 0, worst = 0, tailEnergy = 0;
    for (int64_t i = 0; i < loop.bodySamples; ++i) {
        size_t a = static_cast<size_t>(loop.loopSample + i);
        size_t b = static_cast<size_t>(linear.loopSample + loop.bodySamples + i);
        peak = std::max(peak, std::fabs(static_cast<double>(loop.left[a])));
        worst = std::max({worst, std::fabs(static_cast<double>(loop.left[a]) - linear.left[b]),
                          std::fabs(static_cast<double>(loop.right[a]) - linear.right[b])});
        // What the first time through lacks at the body's start: the folded tails.
        if (i < 22050) tailEnergy += std::fabs(static_cast<double>(linear.left[b]) - linear.left[static_cast<size_t>(linear.loopSample + i)]);
    }
    EXPECT_GT(peak, 0.01);
    EXPECT_LT(worst, peak * 1e-4);
    EXPECT_GT(tailEnergy, 1.0);   // the fold is really needed for this track

    // The first pass hands over from the intro into the body (whose start holds the
    // folded tails) as smoothly as every later pass comes round the seam.
    std::vector<float> mastered = MasterMusic(loop);
    std::vector<std::string> faults = SoundFaults(mastered, 2, {true, loop.loopSample});
    EXPECT_TRUE(faults.empty()) << faults.front();

    // The encoded file keeps its exact length, so the loop point lands where it should.
    DecodedSound d;
    ASSERT_TRUE(DecodeSound(EncodeVorbis(mastered, 2, 0.4f, 7), d));
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.frames(), 44100 + 176400);
}

TEST(ContentMusic, EachTrackMeetsTheGamesLoopStartWithItsOwnCharacter) {
    std::vector<double> tempos;
    for (int i = 0; i < kBgmCount; ++i) {
        std::string file = std::string(kBgmFiles[i]).substr(4);
        SCOPED_TRACE(file);
        MusicTrack t = ParseMusic(Src("music/" + file.substr(0, file.size() - 4) + ".txt"), kBgmLoopStarts[i]);
        EXPECT_EQ(t.file, file);
        // The intro ends on the loop start (within 2 ms) and the body is a playable length.
        EXPECT_NEAR(t.intro.beats * 60000.0 / t.tempo, kBgmLoopStarts[i], 2.0);
        double bodySeconds = t.body.beats * 60.0 / t.tempo;
        EXPECT_GE(bodySeconds, 20.0);
        EXPECT_LE(bodySeconds, 60.0);
        EXPECT_GT(t.body.notes.size(), 100u);
        tempos.push_back(t.tempo);
    }
    // The boss themes run faster than the stages they end.
    EXPECT_GT(tempos[2], tempos[1]);
    EXPECT_GT(tempos[4], tempos[3]);
}

TEST(ContentMusic, NoteNamesAndChordsReadAsWritten) {
    bool ok;
    EXPECT_EQ(NoteNameToMidi("c4", ok), 60);
    EXPECT_TRUE(ok);
    EXPECT_EQ(NoteNameToMidi("a4", ok), 69);
    EXPECT_EQ(NoteNameToMidi("f#5", ok), 78);
    EXPECT_EQ(NoteNameToMidi("bb3", ok), 58);   // B flat
    EXPECT_EQ(NoteNameToMidi("b3", ok), 59);
    NoteNameToMidi("h2", ok);
    EXPECT_FALSE(ok);
    MusicTrack t = ParseMusic(ParseSource("s", "track a.ogg\ntempo 120\nintro 0\nbody 12\nchords body Bbmaj7 F#m7:2 C7sus4:2 Ebm\n"), 0);
    ASSERT_EQ(t.body.chords.size(), 4u);
    EXPECT_EQ(t.body.chords[0].root, 10);
    EXPECT_EQ(t.body.chords[0].intervals, (std::vector<int>{0, 4, 7, 11}));
    EXPECT_EQ(t.body.chords[1].root, 6);
    EXPECT_EQ(t.body.chords[2].beat, 6);
    EXPECT_EQ(t.body.chords[3].root, 3);
    EXPECT_EQ(t.body.chords[3].intervals, (std::vector<int>{0, 3, 7}));
}

// ---- the checks every written sound passes --------------------------------------------

// A tone at `hz` and level 0.5, `frames` long, starting at `phase` (turns);
// channels interleaved, all alike.
std::vector<float> Tone(int64_t frames, double hz, double phase, int channels = 1) {
    std::vector<float> s;
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(static_cast<float>(0.5 * SinTurns(phase + hz * static_cast<double>(i) / kSampleRate)));
    return s;
}
// Eases frames [from, from + n) of every channel in (rising) or out.
void Ease(std::vector<float>& s, int channels, int64_t from, int64_t n, bool rising) {
    for (int64_t i = 0; i < n; ++i) {
        double u = static_cast<double>(rising ? i : n - 1 - i) / static_cast<double>(n - 1);
        double g = 0.5 - 0.5 * SinTurns(0.25 + 0.5 * u);
        for (int c = 0; c < channels; ++c) s[static_cast<size_t>((from + i) * channels + c)] *= static_cast<float>(g);
    }
}
std::vector<float> Faded(std::vector<float> s, int channels = 1, bool in = true, bool out = true) {
    int64_t frames = static_cast<int64_t>(s.size()) / channels;
    if (in) Ease(s, channels, 0, 220, true);
    if (out) Ease(s, channels, frames - 220, 220, false);
    return s;
}

TEST(ContentSoundChecks, FindDcStepsAtEveryJumpAndNothingInCleanSounds) {
    const int64_t n = 4410;   // 0.1 s
    std::vector<float> noise;
    Noise rng(7);
    for (int64_t i = 0; i < n; ++i) noise.push_back(static_cast<float>(0.3 * rng.Next()));
    std::vector<float> offset = Faded(Tone(n, 440, 0));
    for (float& v : offset) v += 0.01f;
    offset = Faded(offset);

    // Loops: an intro of 0.1 s, then a body of 0.2 s (88 whole cycles of 440 Hz).
    const int64_t intro = 4410, body = 8820;
    // A held note the first pass jumps into after a silent intro; the loop itself is clean.
    std::vector<float> heldAfterSilence(static_cast<size_t>(intro * 2), 0.0f);
    std::vector<float> held = Tone(body, 440, 0.25, 2);
    heldAfterSilence.insert(heldAfterSilence.end(), held.begin(), held.end());
    // One note through the intro and the body, but a body that is no whole number of cycles.
    std::vector<float> offCycle = Tone(intro + body, 441.7, 0, 2);
    Ease(offCycle, 2, 0, 220, true);
    // The same with whole cycles: clean everywhere.
    std::vector<float> wholeCycles = Tone(intro + body, 440, 0, 2);
    Ease(wholeCycles, 2, 0, 220, true);

    struct Case {
        const char* what;
        std::vector<float> samples;
        int channels;
        SoundLayout layout;
        std::vector<std::string> faults;   // a fragment of each, in order
    } cases[] = {
        {"a faded tone", Faded(Tone(n, 440, 0)), 1, {}, {}},
        {"faded noise", Faded(noise), 1, {}, {}},
        {"a tone riding on an offset", offset, 1, {}, {"DC offset 0.0095 in channel 1"}},
        {"a tone cut in at its peak", Faded(Tone(n, 440, 0.25), 1, false, true), 1, {}, {"at the start (0.000 s"}},
        {"a tone cut off", Faded(Tone(n, 440, 0.1), 1, true, false), 1, {}, {"at the end (0.100 s"}},
        {"a held note after a silent intro", heldAfterSilence, 2, {true, intro}, {"at the intro hand-over (0.100 s"}},
        {"a body that does not meet its start", offCycle, 2, {true, intro}, {"at the loop seam (0.100 s"}},
        {"a clean loop", wholeCycles, 2, {true, intro}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> faults = SoundFaults(c.samples, c.channels, c.layout);
        ASSERT_EQ(faults.size(), c.faults.size()) << (faults.empty() ? "" : faults.front());
        for (size_t i = 0; i < faults.size(); ++i) EXPECT_NE(faults[i].find(c.faults[i]), std::string::npos) << faults[i];
    }
}

TEST(ContentSoundChecks, ClippingIsFoundBeforeAndAfterEncoding) {
    std::vector<float> loud = Faded(Tone(4410, 440, 0));
    for (float& v : loud) v *= 2;   // peaks at 1.0
    std::vector<std::string> faults = SoundFaults(loud, 1, {});
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("clips: a sample at full scale (1.0000)"), std::string::npos) << faults[0];
    std::string fault = ClippingFault(EncodeWave(loud, 1));
    EXPECT_NE(fault.find("clips"), std::string::npos) << fault;
    EXPECT_EQ(ClippingFault(EncodeWave(Faded(Tone(4410, 440, 0)), 1)), "");
    // A square mastered at full scale overshoots once through the codec.
    std::vector<float> square;
    for (int i = 0; i < 8820; ++i) square.push_back((i / 50) % 2 ? 0.97f : -0.97f);
    EXPECT_NE(ClippingFault(EncodeVorbis(Faded(square), 1, 0.4f, 1)).find("clips"), std::string::npos);
}

TEST(ContentSoundChecks, AFileLouderThanItsShareOfTheMixIsFound) {
    // A tone at 0.3 of full scale, then the same louder.
    const std::vector<float> tone = Faded(Tone(4410, 440, 0));
    auto scaled = [&](float to) {
        float peak = 0;
        for (float v : tone) peak = std::max(peak, std::fabs(v));
        std::vector<float> s = tone;
        for (float& v : s) v *= to / peak;
        return s;
    };
    const struct {
        const char* what;
        float peak;
        double budget;
        bool fault;
    } cases[] = {
        {"an effect within the effects' share", 0.44f, kEffectPeak + kCodecOvershoot, false},
        {"an effect past it", 0.55f, kEffectPeak + kCodecOvershoot, true},
        {"music mastered as effects are", 0.44f, kMusicPeak + kCodecOvershoot, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fault = LoudnessFault(EncodeWave(scaled(c.peak), 1), c.budget);
        EXPECT_EQ(fault.rfind("too loud for the mix", 0) == 0, c.fault) << fault;
    }
    // Music as the builder masters it (a loud mix, its peaks soft-limited, then
    // brought to the music's share) stays within its share, codec and all.
    MusicMix mix;
    const std::vector<float> loud = Faded(Tone(44100, 220, 0));
    for (size_t i = 0; i < loud.size(); ++i) {
        mix.left.push_back(loud[i] * 3.0f);
        mix.right.push_back(loud[i] * (i % 4410 < 20 ? 5.0f : 2.0f));
    }
    std::vector<float> mastered = MasterMusic(mix);
    float peak = 0;
    for (float v : mastered) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, kMusicPeak, 1e-4);
    EXPECT_EQ(LoudnessFault(EncodeVorbis(mastered, 2, 0.4f, 7), kMusicPeak + kCodecOvershoot), "");
}

}  // namespace
