// The synthesis loops run millions of times a track: keep them optimised in every build.
#pragma GCC optimize("O2")

#include "content_synth.h"

#include <algorithm>
#include <cmath>

#include "content_audio.h"
#include "framework/vmath.h"

namespace content {

// Compares names exactly, so case matters. When no name matches, it returns false and leaves `out`
// unchanged; ParseEffects relies on this to tell layer lines from errors.
bool ParseWave(const std::string& name, Wave& out) {
    static const struct { const char* n; Wave w; } table[] = {
        {"sine", Wave::Sine},   {"triangle", Wave::Triangle}, {"square", Wave::Square},
        {"saw", Wave::Saw},     {"noise", Wave::Noise},       {"dust", Wave::Dust},
    };
    for (const auto& t : table)
        if (name == t.n) { out = t.w; return true; }
    return false;
}

namespace {
constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;
// The table holds kTableSize + 1 entries, so the interpolation can read v[i + 1] at i = 4095
// without wrapping.
struct SineTableT {
    double v[kTableSize + 1];
    SineTableT() {
        for (int i = 0; i <= kTableSize; ++i) v[i] = vmath::Sin(2.0 * 3.14159265358979323846 * i / kTableSize);
    }
};
// The table is built once, on the first call.
const SineTableT& Table() {
    static const SineTableT t;
    return t;
}
}  // namespace

// The phase is wrapped into 0..1 first, so -0.25 acts as 0.75. The result is then interpolated
// linearly between neighbouring entries: phase 0.3 gives x = 1228.8, i = 1228 and f = 0.8.
double SinTurns(double phase) {
    phase -= std::floor(phase);
    double x = phase * kTableSize;
    int i = static_cast<int>(x);
    // A tiny negative phase can wrap to exactly 1.0. The clamp then reads v[4095] with f = 1,
    // which is v[4096].
    if (i >= kTableSize) i = kTableSize - 1;
    double f = x - i;
    const double* v = Table().v;
    return v[i] + (v[i + 1] - v[i]) * f;
}

// Note 69 gives 440 Hz and note 81 gives 880 Hz, a factor of 2^(1/12) for each semitone.
double MidiToHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

// polyBLEP correction around a discontinuity at phase 0 (t in turns, dt per sample).
static double Blep(double t, double dt) {
    // For one sample after the jump the correction runs from -1 to 0, and for one sample before it
    // from 0 to 1. This needs dt ≤ 0.5 so the two windows cannot overlap.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Oscillator::Next(double f) {
    // dt is the phase step per sample: 441 Hz gives 0.01. It is clamped to 0..0.5, so a negative
    // frequency from FM holds the phase, and the blep windows stay apart.
    double dt = f / kSampleRate;
    if (dt < 0) dt = 0;
    if (dt > 0.5) dt = 0.5;
    double out = 0;
    switch (wave_) {
    case Wave::Sine: out = SinTurns(phase_); break;
    // Goes from -1 at phase 0 to +1 at 0.5 and back to -1; it has no blep.
    case Wave::Triangle: out = phase_ < 0.5 ? 4 * phase_ - 1 : 3 - 4 * phase_; break;
    case Wave::Saw: out = 2 * phase_ - 1 - Blep(phase_, dt); break;
    case Wave::Square: {
        // A pulse whose mean is zero at any duty: high for `duty` of the period,
        // low for the rest, the levels shifted by its average (2 duty - 1).
        out = (phase_ < duty_ ? 1.0 : -1.0) - (2 * duty_ - 1);
        // The rising edge at phase 0 is softened with +Blep and the falling edge at `duty` with
        // -Blep. t2 is the phase measured from the falling edge, wrapped into 0..1.
        out += Blep(phase_, dt);
        double t2 = phase_ - duty_;
        if (t2 < 0) t2 += 1;
        out -= Blep(t2, dt);
        break;
    }
    case Wave::Noise: out = noise_.Next(); break;
    case Wave::Dust: {
        // Random clicks, f of them a second on average, each a short decaying spike.
        double r = (noise_.Next() + 1) * 0.5;
        // r is uniform in 0..1, so a click starts with chance f / sampleRate each sample. With f =
        // 20 that is 20 clicks a second on average. Each spike shrinks by 0.6 a sample, and Dust
        // returns before the phase advances because it does not use the phase.
        if (r < f / kSampleRate) held_ = noise_.Next() > 0 ? 1.0 : -1.0;
        out = held_;
        held_ *= 0.6;
        return out;
    }
    }
    phase_ += dt;
    if (phase_ >= 1) phase_ -= std::floor(phase_);
    return out;
}

void Svf::Set(double cutoff, double q) {
    // Clamping the cutoff to 10 Hz..0.49 × sampleRate keeps w below π/2, so g = tan(w) stays
    // finite. The floor of 0.1 on q caps k at 10.
    double nyq = kSampleRate * 0.49;
    if (cutoff < 10) cutoff = 10;
    if (cutoff > nyq) cutoff = nyq;
    double w = 3.14159265358979323846 * cutoff / kSampleRate;
    double g = vmath::Sin(w) / vmath::Cos(w);
    k_ = 1.0 / (q < 0.1 ? 0.1 : q);
    // For example, a cutoff of a quarter of the sample rate gives g = 1. With q = 0.7, k ≈ 1.43
    // and a1 ≈ 1 / (1 + 2.43) ≈ 0.29.
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

void Svf::Process(double x) {
    double v3 = x - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // The integrator states move by the trapezoidal rule, 2v - ic. All three outputs come from the
    // same step.
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    low = v2;
    band = v1;
    high = x - k_ * v1 - v2;
}

// ---- recipes -------------------------------------------------------------------

static const std::vector<std::string> kLayerKeys = {
    "at", "dur", "vol", "f", "sweep", "attack", "release", "decay", "lp", "hp", "bp", "q",
    "vib", "fm", "duty", "notes", "step", "repeat", "every"};

// Reads key=value words from position 1, each with its default and range. `at` is bounded by the
// current effect's length, so the effect line must be parsed before its layers, as ParseEffects
// does.
static EffectLayer ParseLayer(const SourceLine& l, Wave wave, double effectLength) {
    EffectLayer y;
    y.line = l.number;
    y.wave = wave;
    Params p(l, 1, kLayerKeys);
    y.at = p.Number("at", 0, 0, effectLength);
    y.dur = p.Number("dur", -1, 0.001, 10);
    y.vol = p.Number("vol", 1, 0, 10);
    p.Sweep("f", 440, 1, 20000, y.f0, y.f1);
    std::string sweep = p.Str("sweep", "exp");
    if (sweep != "exp" && sweep != "lin") l.Fail("sweep must be exp or lin");
    y.linearSweep = sweep == "lin";
    y.attack = p.Number("attack", 0.002, 0, 5);
    y.release = p.Number("release", 0.005, 0, 5);
    y.decay = p.Number("decay", 0, 0, 1000);
    // A cutoff of 0 means that filter is off.
    p.Sweep("lp", 0, 10, 20000, y.lp0, y.lp1);
    p.Sweep("hp", 0, 10, 20000, y.hp0, y.hp1);
    p.Sweep("bp", 0, 10, 20000, y.bp0, y.bp1);
    y.q = p.Number("q", 0.7, 0.3, 30);
    std::vector<double> vib = p.List("vib", 0, 100);
    if (!vib.empty()) {
        if (vib.size() != 2) l.Fail("vib=rate,depth (Hz, semitones)");
        y.vibRate = vib[0];
        y.vibDepth = vib[1];
    }
    std::vector<double> fm = p.List("fm", 0, 50);
    if (!fm.empty()) {
        if (fm.size() != 2 && fm.size() != 3) l.Fail("fm=ratio,index[,end index]");
        y.fmRatio = fm[0];
        y.fmIndex0 = fm[1];
        y.fmIndex1 = fm.size() == 3 ? fm[2] : fm[1];
    }
    y.duty = p.Number("duty", 0.5, 0.05, 0.95);
    y.notes = p.List("notes", 1, 20000);
    y.step = p.Number("step", 0.1, 0.001, 5);
    y.repeat = p.Int("repeat", 1, 1, 64);
    y.every = p.Number("every", 0.1, 0.001, 5);
    // The bools add up to the number of filters whose start cutoff is set.
    if ((y.lp0 > 0) + (y.hp0 > 0) + (y.bp0 > 0) > 1) l.Fail("a layer takes one filter: lp, hp or bp");
    // Dust takes f as clicks a second, so the 440 Hz default would be meaningless.
    if (wave == Wave::Dust && !p.Has("f")) l.Fail("dust needs f= (clicks a second)");
    return y;
}

// Works in one pass. An "effect" line opens a recipe, and every other line is a layer added to the
// latest recipe. The extension check matches case exactly, so ".OGG" is rejected.
std::vector<EffectRecipe> ParseEffects(const std::vector<SourceLine>& src) {
    std::vector<EffectRecipe> out;
    for (const auto& l : src) {
        if (l[0] == "effect") {
            EffectRecipe r;
            r.file = l.Name(1, "file name");
            r.line = l.number;
            size_t dot = r.file.rfind('.');
            std::string ext = dot == std::string::npos ? "" : r.file.substr(dot);
            if (ext != ".ogg" && ext != ".wav") l.Fail("an effect file ends in .ogg or .wav");
            for (const auto& o : out)
                if (o.file == r.file) l.Fail("effect " + r.file + " is already defined on line " + std::to_string(o.line));
            Params p(l, 2, {"length", "peak", "echo"});
            r.length = p.Number("length", 0.1, 0.01, 10);
            r.peak = p.Number("peak", 0.8, 0.01, 1);
            std::vector<double> echo = p.List("echo", 0, 2);
            if (!echo.empty()) {
                if (echo.size() != 3) l.Fail("echo=delay,feedback,mix");
                r.echoDelay = echo[0];
                r.echoFeedback = echo[1];
                r.echoMix = echo[2];
                // A feedback below 0.95 makes every echo quieter than the one before.
                if (r.echoDelay < 0.005 || r.echoFeedback >= 0.95)
                    l.Fail("echo delay must be at least 0.005 s and feedback below 0.95");
            }
            out.push_back(r);
            continue;
        }
        Wave w;
        if (!ParseWave(l[0], w))
            l.Fail("expected 'effect' or a layer (sine, triangle, square, saw, noise, dust), found '" + l[0] + "'");
        if (out.empty()) l.Fail("a layer before the first 'effect' line");
        out.back().layers.push_back(ParseLayer(l, w, out.back().length));
    }
    // src is non-empty here, since a recipe can only come from a line.
    for (const auto& r : out)
        if (r.layers.empty())
            throw SourceError(src.front().file, r.line, "effect " + r.file + " has no layers");
    return out;
}

static void RenderLayerOnce(const EffectLayer& y, double at, double f0, double f1, uint32_t seed,
                            double length, std::vector<double>& mix) {
    const double sr = kSampleRate;
    // Example: length 0.1 s gives 4410 samples. With at = 0.05 and dur < 0, dur = 0.05, start =
    // 2205 and n = 2205. Samples past the effect's end are cut.
    double dur = y.dur > 0 ? y.dur : length - at;
    if (dur <= 0) return;
    size_t start = static_cast<size_t>(at * sr);
    size_t n = static_cast<size_t>(dur * sr);
    if (start >= mix.size()) return;
    n = std::min(n, mix.size() - start);
    Oscillator osc(y.wave, seed, y.duty);
    Oscillator mod(Wave::Sine, seed ^ 0x5bd1e995u);
    Oscillator vib(Wave::Sine, seed);
    Svf filt;
    bool hasFilter = y.lp0 > 0 || y.hp0 > 0 || y.bp0 > 0;
    // This is the per-sample factor of e^(-decay·t): decay = 10 leaves e^-1 after 0.1 s.
    double decayStep = std::exp(-y.decay / sr);
    double decayEnv = 1;
    double ratio = f1 / f0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / sr;
        double u = static_cast<double>(i) / static_cast<double>(n);
        // u runs from 0 towards 1 over the layer. Sweeping 200 to 800 Hz, the midpoint is 400 Hz
        // when exponential and 500 Hz when linear.
        double f = y.linearSweep ? f0 + (f1 - f0) * u : f0 * std::pow(ratio, u);
        // The depth is in semitones and vib.Next returns -1..1, so f is scaled by 2^(±depth/12).
        if (y.vibDepth > 0) f *= std::exp2(y.vibDepth * vib.Next(y.vibRate) / 12.0);
        if (y.fmRatio > 0) {
            double index = y.fmIndex0 + (y.fmIndex1 - y.fmIndex0) * u;
            // The modulator runs at f × fmRatio and moves the frequency by up to index × f. The
            // index moves from its start value to its end value over the layer.
            f += f * index * mod.Next(f * y.fmRatio);
        }
        double s = osc.Next(f);
        if (hasFilter) {
            // The filter coefficients, which need a tan, are recomputed only every 16 samples. The
            // cutoff follows the same exponential curve as the frequency.
            if ((i & 15) == 0) {
                double c = y.lp0 > 0 ? y.lp0 * std::pow(y.lp1 / y.lp0, u)
                          : y.hp0 > 0 ? y.hp0 * std::pow(y.hp1 / y.hp0, u)
                                      : y.bp0 * std::pow(y.bp1 / y.bp0, u);
                filt.Set(c, y.q);
            }
            filt.Process(s);
            s = y.lp0 > 0 ? filt.low : y.hp0 > 0 ? filt.high : filt.band;
        }
        // A linear attack ramp and a linear ramp to zero over the last `release` seconds multiply
        // the decay. On a very short layer the two ramps can overlap.
        double env = decayEnv;
        decayEnv *= decayStep;
        if (y.attack > 0 && t < y.attack) env *= t / y.attack;
        double left = dur - t;
        if (y.release > 0 && left < y.release) env *= std::max(0.0, left / y.release);
        mix[start + i] += s * env * y.vol;
    }
}

std::vector<float> RenderEffect(const EffectRecipe& r) {
    const size_t total = static_cast<size_t>(r.length * kSampleRate);
    std::vector<double> mix(total, 0.0);
    // OR-ing in 1 makes the seed odd, so it is never zero.
    uint32_t seed = static_cast<uint32_t>(SerialFor(r.file)) | 1u;
    for (size_t li = 0; li < r.layers.size(); ++li) {
        const EffectLayer& y = r.layers[li];
        for (int rep = 0; rep < y.repeat; ++rep) {
            // Repeats start `every` apart: at = 0, repeat = 3 and every = 0.1 give 0, 0.1 and 0.2.
            double at = y.at + rep * y.every;
            // Each layer and repeat gets its own seed, derived from the layer index and the repeat
            // number.
            uint32_t s = seed * 2654435761u + static_cast<uint32_t>(li * 97 + rep * 13 + 1);
            if (y.notes.empty()) {
                RenderLayerOnce(y, at, y.f0, y.f1, s, r.length, mix);
            } else {
                // Note k starts at `at` + k·step and gets the seed s + k.
                for (size_t k = 0; k < y.notes.size(); ++k) {
                    double f = y.notes[k];
                    // A sweep on a note sequence bends each note by the same ratio.
                    RenderLayerOnce(y, at + k * y.step, f, f * (y.f1 / y.f0), s + static_cast<uint32_t>(k),
                                    r.length, mix);
                }
            }
        }
    }
    if (r.echoDelay > 0) {
        size_t d = static_cast<size_t>(r.echoDelay * kSampleRate);
        std::vector<double> wet(total, 0.0);
        // A feedback comb, where each echo is feedback times the one before. Dividing by feedback
        // on the next line makes the first echo `mix` loud: feedback 0.5 and mix 0.3 give echoes
        // of 0.3, 0.15 and 0.075. Echoes past the end are cut.
        for (size_t i = d; i < total; ++i) wet[i] = (mix[i - d] + wet[i - d]) * r.echoFeedback;
        for (size_t i = 0; i < total; ++i) mix[i] += wet[i] * r.echoMix / std::max(r.echoFeedback, 1e-9);
    }
    // Master: smooth fades at both edges (2 ms in; 10 ms out, or a quarter of a
    // shorter effect), then the DC taken out, then peak-normalised. The DC goes
    // as a slow bell (a raised cosine over the whole effect) scaled to the mean:
    // it is far below hearing, and zero at the edges so they stay silent.
    const size_t fadeIn = std::min(static_cast<size_t>(0.002 * kSampleRate), total / 4);
    // The fades are capped at a quarter of the effect so they stay short on short effects. A
    // length of 0.1 s (4410 samples) gives 88 samples in and 441 out.
    const size_t fadeOut = std::min(static_cast<size_t>(0.010 * kSampleRate), total / 4);
    // 0.5 - 0.5 sin(2π(0.25 + u/2)) equals 0.5 - 0.5 cos(πu), which rises from 0 at u = 0 to 1 at
    // u = 1.
    auto smooth = [](double u) { return 0.5 - 0.5 * SinTurns(0.25 + 0.5 * u); };   // 0..1, eased
    for (size_t i = 0; i < total; ++i) {
        if (i < fadeIn) mix[i] *= smooth(static_cast<double>(i) / static_cast<double>(fadeIn));
        // total - 1 - i is the distance from the last sample, so the last sample is scaled by
        // smooth(0) = 0.
        if (total - 1 - i < fadeOut) mix[i] *= smooth(static_cast<double>(total - 1 - i) / static_cast<double>(fadeOut));
    }
    // total > 2 keeps total - 1 above 1 and the bell's weight above 0. Subtracting dc × bell, with
    // dc = sum / weight, brings the samples' sum to exactly zero while leaving the silent edges at
    // zero.
    if (total > 2) {
        double sum = 0, weight = 0;
        std::vector<double> bell(total);
        for (size_t i = 0; i < total; ++i) {
            bell[i] = smooth(2.0 * std::min(i, total - 1 - i) / static_cast<double>(total - 1));
            sum += mix[i];
            weight += bell[i];
        }
        double dc = sum / weight;
        for (size_t i = 0; i < total; ++i) mix[i] -= dc * bell[i];
    }
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    // The loudest sample becomes r.peak; an all-silent mix stays zero.
    double gain = peak > 0 ? r.peak / peak : 0;
    std::vector<float> out(total);
    for (size_t i = 0; i < total; ++i) out[i] = static_cast<float>(mix[i] * gain);
    return out;
}

}  // namespace content
