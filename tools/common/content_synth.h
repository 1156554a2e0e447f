// The synthesiser behind the game's sound effects and music: oscillators, noise,
// a state-variable filter and envelopes, and the effect recipes of
// content/sound/effects.txt (one effect per "effect" line, its layers below it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content_source.h"

namespace content {

// ---- building blocks ---------------------------------------------------------

enum class Wave { Sine, Triangle, Square, Saw, Noise, Dust };
bool ParseWave(const std::string& name, Wave& out);

// Sine of a phase in turns (0..1), from a table: the same bits everywhere.
double SinTurns(double phase);

// A deterministic noise source (xorshift), values in -1..1.
class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    double Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<double>(s_) / 2147483647.5 - 1.0;
    }
    uint32_t NextU() { Next(); return s_; }

private:
    uint32_t s_;
};

// A band-limited oscillator (polyBLEP edges for square and saw).
class Oscillator {
public:
    Oscillator(Wave wave, uint32_t seed, double duty = 0.5) : wave_(wave), duty_(duty), noise_(seed) {}
    void SetPhase(double p) { phase_ = p; }
    // One sample at frequency f (Hz); for Dust, f is the number of clicks a second.
    double Next(double f);

private:
    Wave wave_;
    double duty_;
    double phase_ = 0;
    double held_ = 0;
    Noise noise_;
};

// Zero-delay state-variable filter; cutoff in Hz, q the resonance (0.5 = flat).
class Svf {
public:
    void Set(double cutoff, double q);
    void Process(double x);
    double low = 0, band = 0, high = 0;

private:
    double a1_ = 0, a2_ = 0, a3_ = 0, k_ = 2;
    double ic1_ = 0, ic2_ = 0;
};

double MidiToHz(double note);

// ---- effect recipes ------------------------------------------------------------

struct EffectLayer {
    int line = 0;
    Wave wave = Wave::Sine;
    double at = 0, dur = -1;            // seconds; dur < 0: to the end of the effect
    double vol = 1;
    double f0 = 440, f1 = 440;           // frequency sweep (Hz)
    bool linearSweep = false;
    double attack = 0.002, release = 0.005, decay = 0;
    double lp0 = 0, lp1 = 0, hp0 = 0, hp1 = 0, bp0 = 0, bp1 = 0, q = 0.7;
    double vibRate = 0, vibDepth = 0;    // Hz, semitones
    double fmRatio = 0, fmIndex0 = 0, fmIndex1 = 0;
    double duty = 0.5;
    std::vector<double> notes;           // frequencies; each starts `step` after the last
    double step = 0.1;
    int repeat = 1;
    double every = 0.1;
};

struct EffectRecipe {
    std::string file;       // "Shot_Bravika.ogg" (in se\)
    int line = 0;
    double length = 0.1;    // seconds
    double peak = 0.8;      // loudest sample after mastering
    double echoDelay = 0, echoFeedback = 0, echoMix = 0;
    std::vector<EffectLayer> layers;
};

// Reads every effect of the source; errors name the line.
std::vector<EffectRecipe> ParseEffects(const std::vector<SourceLine>& src);
// Renders one effect: mono samples at 44100 Hz, peak-normalised, without DC,
// with smooth fades at both edges (so starts, ends and restarts never click).
std::vector<float> RenderEffect(const EffectRecipe& r);

}  // namespace content
