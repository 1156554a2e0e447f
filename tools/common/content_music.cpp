// The synthesis loops run millions of times a track: keep them optimised in every build.
#pragma GCC optimize("O2")

#include "content_music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "content_audio.h"

namespace content {

namespace {

// A double copy of the sample rate, so the seconds-to-samples and Hz arithmetic below stays in
// floating point.
constexpr double kSr = kSampleRate;

// ---- names -------------------------------------------------------------------------

int PitchClass(const std::string& s, size_t& used) {
    // Semitones above C for the letters a to g, indexed by letter minus 'a'. Returns the pitch
    // class 0..11 and sets used to the characters read, or -1 with used 0 on an empty or
    // non-letter start. A 'b' right after the letter is always a flat here, so "eb" gives 4 + 11 =
    // 15, then 3; adding 11 rather than subtracting 1 keeps "cb" at 11 instead of -1.
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};   // a b c d e f g
    used = 0;
    if (s.empty()) return -1;
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    if (c < 'a' || c > 'g') return -1;
    int pc = base[c - 'a'];
    used = 1;
    if (s.size() > 1 && s[1] == '#') { pc += 1; used = 2; }
    else if (s.size() > 1 && s[1] == 'b') {
        // "b" after a letter is a flat ("bb" = B flat, "eb" = E flat).
        pc += 11;
        used = 2;
    }
    return pc % 12;
}

// Maps the suffix written after a chord's root to semitones above that root; the empty suffix is
// the major triad. 14 is the ninth placed above the octave, which ChordPcs folds back to 2. The
// table is built once, on the first call.
const std::map<std::string, std::vector<int>>& ChordQualities() {
    static const std::map<std::string, std::vector<int>> q = {
        {"", {0, 4, 7}},           {"m", {0, 3, 7}},           {"7", {0, 4, 7, 10}},
        {"maj7", {0, 4, 7, 11}},   {"m7", {0, 3, 7, 10}},      {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},       {"dim", {0, 3, 6}},         {"aug", {0, 4, 8}},
        {"6", {0, 4, 7, 9}},       {"m6", {0, 3, 7, 9}},       {"add9", {0, 4, 7, 14}},
        {"9", {0, 4, 7, 10, 14}},  {"m9", {0, 3, 7, 10, 14}},  {"7sus4", {0, 5, 7, 10}},
        {"5", {0, 7}},             {"madd9", {0, 3, 7, 14}},   {"mmaj7", {0, 3, 7, 11}},
    };
    return q;
}

// Maps a mode name to its scale as semitones above the key root; the two pentatonic modes, "in"
// and "yo" have five degrees and the rest have seven.
const std::map<std::string, std::vector<int>>& Modes() {
    static const std::map<std::string, std::vector<int>> m = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},     {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"dorian", {0, 2, 3, 5, 7, 9, 10}},    {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"phrygian", {0, 1, 3, 5, 7, 8, 10}},  {"harmonic", {0, 2, 3, 5, 7, 8, 11}},
        {"pentatonic", {0, 2, 4, 7, 9}},       {"minorpentatonic", {0, 3, 5, 7, 10}},
        {"in", {0, 1, 5, 7, 8}},               {"yo", {0, 2, 5, 7, 9}},
    };
    return m;
}

}  // namespace

// Gives 12 * (octave + 1) + pitch class, so "c4" is 60 and "a4" is 69; ok is set only for a valid
// letter and an octave word that parses as an integer 0..8, and 0 is returned otherwise. Unlike
// PitchClass, a 'b' after the letter counts as a flat only when a digit or '-' follows: "bb3" is
// 12 * 4 + 10 = 58, while "b3" is 59. The pitch class is not wrapped, so "cb4" gives 59 and "b#4"
// gives 72.
double NoteNameToMidi(const std::string& name, bool& ok) {
    ok = false;
    // A letter (Bb is not written "bb" here: flats are "b" after the letter, so
    // "bb3" is B flat 3 and "b3" is B 3).
    if (name.empty()) return 0;
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};
    if (c < 'a' || c > 'g') return 0;
    int pc = base[c - 'a'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') { ++pc; ++i; }
    else if (i < name.size() && name[i] == 'b' && i + 1 < name.size() &&
             (std::isdigit(static_cast<unsigned char>(name[i + 1])) || name[i + 1] == '-')) {
        --pc;
        ++i;
    }
    // After the letter and accidental only the octave may remain; any other text makes the integer
    // parse fail.
    std::string oct = name.substr(i);
    long long o;
    if (!ParseIntWord(oct, o) || o < 0 || o > 8) return 0;
    ok = true;
    return 12.0 * (static_cast<double>(o) + 1) + pc;
}

namespace {

// The root comes from PitchClass and the whole remainder must be a key of ChordQualities, so
// "F#m7" gives root 6 and {0, 3, 7, 10}. Only root, intervals and name are set here; the caller
// fills in beat and beats.
bool ParseChord(const std::string& word, ChordSpan& out) {
    size_t used;
    int pc = PitchClass(word, used);
    if (pc < 0) return false;
    std::string q = word.substr(used);
    auto it = ChordQualities().find(q);
    if (it == ChordQualities().end()) return false;
    out.root = pc;
    out.intervals = it->second;
    out.name = word;
    return true;
}

// ---- score reading ----------------------------------------------------------------------

struct PartLine {
    const SourceLine* line;
};

// The key names handed to Params for an instrument line, whose settings start at word 2, after the
// name.
const std::vector<std::string> kInstrumentKeys = {
    "wave", "unison", "detune", "sub", "duty", "attack", "decay", "sustain", "release", "lp",
    "lpenv", "q", "vib", "vibdelay", "fm", "fmdecay", "breath", "bright", "drum", "tune",
    "vol", "pan", "send"};

// ParseInstrument rejects any drum= outside this list; RenderVoice has a recipe for each name,
// with "block" taken by its final else.
const char* const kDrums[] = {"kick", "snare", "hat", "openhat", "clap", "tom",
                              "shaker", "crash", "taiko", "rim", "block"};

// The kind is chosen by precedence: drum= makes a Drum and forbids wave=, wave=pluck and wave=fm
// make Pluck and Fm, and any other wave must be one ParseWave knows, other than Dust. Every
// setting after that is read with its default and allowed range, so a line need give only the keys
// it changes.
Instrument ParseInstrument(const SourceLine& l) {
    Instrument in;
    in.name = l.Name(1, "instrument name");
    in.line = l.number;
    Params p(l, 2, kInstrumentKeys);
    std::string wave = p.Str("wave", "");
    std::string drum = p.Str("drum", "");
    if (!drum.empty()) {
        bool known = false;
        for (const char* d : kDrums) known |= drum == d;
        if (!known) l.Fail("unknown drum '" + drum + "'");
        if (!wave.empty()) l.Fail("a drum takes no wave");
        in.kind = Instrument::Kind::Drum;
        in.drum = drum;
    } else if (wave == "pluck") {
        in.kind = Instrument::Kind::Pluck;
    } else if (wave == "fm") {
        in.kind = Instrument::Kind::Fm;
    } else {
        if (wave.empty()) l.Fail("an instrument needs wave= or drum=");
        if (!ParseWave(wave, in.wave) || in.wave == Wave::Dust)
            l.Fail("unknown wave '" + wave + "' (sine triangle square saw noise pluck fm)");
    }
    in.unison = p.Int("unison", 1, 1, 7);
    in.detune = p.Number("detune", 0, 0, 100);
    in.sub = p.Number("sub", 0, 0, 2);
    in.duty = p.Number("duty", 0.5, 0.05, 0.95);
    in.attack = p.Number("attack", 0.005, 0.001, 5);
    in.decay = p.Number("decay", 0.3, 0.001, 10);
    in.sustain = p.Number("sustain", 0.7, 0, 1);
    in.release = p.Number("release", 0.2, 0.005, 5);
    // lp defaults to 0, which RenderVoice reads as no filter at all; a cutoff that is given lies
    // in 20..20000 Hz.
    in.lp = p.Number("lp", 0, 20, 20000);
    in.lpEnv = p.Number("lpenv", 0, 0, 20000);
    in.q = p.Number("q", 0.7, 0.3, 20);
    // vib and fm are optional pairs: an empty list leaves the Instrument's own values, and any
    // count other than two fails the line. RenderVoice applies vibrato only while vibDepth is
    // above 0.
    std::vector<double> vib = p.List("vib", 0, 20);
    if (!vib.empty()) {
        if (vib.size() != 2) l.Fail("vib=<rate Hz>,<depth semitones>");
        in.vibRate = vib[0];
        in.vibDepth = vib[1];
    }
    in.vibDelay = p.Number("vibdelay", 0.25, 0, 5);
    std::vector<double> fm = p.List("fm", 0, 30);
    if (!fm.empty()) {
        if (fm.size() != 2) l.Fail("fm=<ratio>,<index>");
        in.fmRatio = fm[0];
        in.fmIndex = fm[1];
    }
    in.fmDecay = p.Number("fmdecay", 0.5, 0.01, 10);
    in.breath = p.Number("breath", 0, 0, 2);
    in.brightness = p.Number("bright", 0.5, 0, 1);
    in.tune = p.Number("tune", 0, -24, 24);
    in.vol = p.Number("vol", 0.3, 0, 4);
    in.pan = p.Number("pan", 0, -1, 1);
    in.send = p.Number("send", 0.2, 0, 2);
    return in;
}

// Steps written as x (note), X (accent), o (soft) and . (rest).
std::vector<double> ParseSteps(const SourceLine& l, const std::string& key, const std::string& s,
                               int meter) {
    // The step count must be a non-zero multiple of the meter so each beat gets a whole number of
    // steps: in 4/4 "x.x.x.x." is 8 steps, two a beat. Each step becomes a velocity factor, 1 for
    // X, 0.8 for x, 0.5 for o and 0 for a rest, which the generators multiply into their vel.
    if (s.empty() || s.size() % static_cast<size_t>(meter) != 0)
        l.Fail(key + "=\"" + s + "\": the number of steps must be a multiple of " + std::to_string(meter) +
               " (the beats of a bar)");
    std::vector<double> v;
    for (char c : s) {
        switch (c) {
        case 'X': v.push_back(1.0); break;
        case 'x': v.push_back(0.8); break;
        case 'o': v.push_back(0.5); break;
        case '.': v.push_back(0.0); break;
        default: l.Fail(key + ": steps are x, X, o or . (found '" + std::string(1, c) + "')");
        }
    }
    return v;
}

class Rng {
public:
    // The seed is multiplied by an odd constant and offset before it reaches Noise; multiplying by
    // an odd number is one-to-one modulo 2^32, so distinct seeds such as neighbouring line numbers
    // stay distinct.
    explicit Rng(uint32_t seed) : n_(seed * 2654435761u + 12345u) {}
    // Takes NextU shifted right by 8 as k and returns (k + 0.5) / 2^24, the centre of one of 2^24
    // equal slots when k has 24 bits, so 0 and 1 themselves are never produced.
    double Unit() { return (static_cast<double>(n_.NextU() >> 8) + 0.5) / 16777216.0; }
    // Scales Unit into 0..n; the modulo folds a product that rounds up to n back to 0. n must be
    // at least 1.
    int Below(int n) { return static_cast<int>(Unit() * n) % n; }

private:
    Noise n_;
};

// What a generator writes into: the track for meter, seed and scale, the section whose notes it
// appends to, the instrument's index, the part's span in beats from the section's start, and its
// line for errors.
struct Ctx {
    MusicTrack* t;
    MusicSection* sec;
    int inst;
    double fromBeat, toBeat;   // the part's span within the section
    const SourceLine* line;
};

// Returns the first chord whose span holds the beat, with a 1e-9 tolerance against accumulated
// step sums; a beat past every span gets the last chord. The chords must not be empty, which
// GeneratePart checks before any generator runs.
const ChordSpan& ChordAt(const MusicSection& s, double beat) {
    for (const auto& c : s.chords)
        if (beat >= c.beat - 1e-9 && beat < c.beat + c.beats - 1e-9) return c;
    return s.chords.back();
}

// Nearest MIDI note of the chord's tones (or the scale) to a target pitch.
int NearestOf(const std::vector<int>& pcs, double target) {
    // Searches whole notes from the truncated target minus 12 to plus 12 and keeps the closest
    // whose pitch class is listed; the strict comparison keeps the lower note on a tie, so target
    // 62 among {0, 4} gives 60, not 64. If no candidate matches, the rounded target comes back
    // unchanged.
    int best = static_cast<int>(std::lround(target));
    double bestD = 1e9;
    for (int n = static_cast<int>(target) - 12; n <= static_cast<int>(target) + 12; ++n) {
        int pc = ((n % 12) + 12) % 12;
        if (std::find(pcs.begin(), pcs.end(), pc) == pcs.end()) continue;
        double d = std::fabs(n - target);
        if (d < bestD - 1e-9) { bestD = d; best = n; }
    }
    return best;
}

std::vector<int> ChordPcs(const ChordSpan& c) {
    std::vector<int> v;
    // Folded to 0..11, so add9's 14 becomes the pitch class two above the root.
    for (int i : c.intervals) v.push_back((c.root + i) % 12);
    return v;
}

std::vector<int> ScalePcs(const MusicTrack& t) {
    std::vector<int> v;
    for (int i : t.scale) v.push_back((t.keyRoot + i) % 12);
    return v;
}

// Moves `steps` scale degrees from a pitch.
int ScaleStep(const std::vector<int>& scalePcs, int from, int steps) {
    // Snaps the start to the nearest scale note, then walks note by note, skipping notes outside
    // the scale, until it has passed `steps` degrees; steps 0 returns just the snapped note. In C
    // major from 64, steps 2 passes 65 and ends on 67. The list must not be empty, or the inner
    // loop never finds a member.
    int n = NearestOf(scalePcs, from);
    int dir = steps > 0 ? 1 : -1;
    for (int k = 0; k != steps; k += dir) {
        do n += dir;
        while (std::find(scalePcs.begin(), scalePcs.end(), ((n % 12) + 12) % 12) == scalePcs.end());
    }
    return n;
}

// Keeps a note only if it starts within [fromBeat, toBeat) and cuts it to end by toBeat: with a
// span of 0..8, a note at beat 7 for 2 beats keeps 1 beat. This lets generators walk the whole
// section and leave the part's bars to Add.
void Add(Ctx& c, double beat, double beats, double midi, double vel) {
    if (beat < c.fromBeat - 1e-9 || beat >= c.toBeat - 1e-9) return;
    beats = std::min(beats, c.toBeat - beat);
    if (beats <= 0) return;
    c.sec->notes.push_back(NoteEvent{c.inst, beat, beats, midi, vel});
}

// Pads and stabs: the chord, voiced near the previous voicing.
void GenChord(Ctx& c, const Params& p) {
    // For each chord touching the span it tries every inversion, made by raising the lowest inv
    // tones an octave, both as built and an octave down, and keeps the one whose tones move least
    // from the previous voicing, position by position. Candidates whose bottom lies more than 7
    // semitones under the octave's C are skipped: with oct 4 that C is 60, so C major's first
    // inversion taken down, {52, 55, 60}, is rejected for 52 < 53.
    int oct = p.Int("oct", 4, 1, 7);
    double gate = p.Number("gate", 0.98, 0.05, 1);
    double vel = p.Number("vel", 0.8, 0, 1.5);
    std::string rhythm = p.Str("rhythm", "");
    std::vector<double> steps;
    if (!rhythm.empty()) steps = ParseSteps(*c.line, "rhythm", rhythm, c.t->meter);
    std::vector<int> prev;
    for (const auto& ch : c.sec->chords) {
        if (ch.beat + ch.beats <= c.fromBeat + 1e-9 || ch.beat >= c.toBeat - 1e-9) continue;
        // Candidate voicings: each inversion of the chord from the octave's root.
        std::vector<int> base;
        for (int i : ch.intervals) base.push_back(12 * (oct + 1) + ch.root + i);
        std::vector<int> best = base;
        double bestCost = 1e9;
        for (size_t inv = 0; inv < base.size(); ++inv) {
            std::vector<int> v = base;
            for (size_t k = 0; k < inv; ++k) v[k] += 12;
            std::sort(v.begin(), v.end());
            for (int shift : {-12, 0}) {
                std::vector<int> w = v;
                for (int& n : w) n += shift;
                if (w.front() < 12 * (oct + 1) - 7) continue;
                double cost = 0;
                // When the new voicing has more tones than the previous one, its extra tones are
                // measured against the previous top tone. The first chord has no previous voicing,
                // so its cost is how far its bottom lies from the octave's C.
                if (!prev.empty())
                    for (size_t k = 0; k < w.size(); ++k) cost += std::abs(w[k] - prev[std::min(k, prev.size() - 1)]);
                else
                    cost = std::abs(w.front() - 12 * (oct + 1));
                // The strict comparison keeps the earliest candidate on a tie, so fewer inversions
                // and the lower shift win.
                if (cost < bestCost - 1e-9) { bestCost = cost; best = w; }
            }
        }
        prev = best;
        // Without a rhythm each tone is held for the chord's length times gate, from the chord's
        // first beat.
        if (steps.empty()) {
            for (int n : best) Add(c, ch.beat, ch.beats * gate, n, vel);
        } else {
            // The rhythm spans one bar, so a step lasts meter / steps beats and the bar repeats
            // from the chord's start. Each hit lasts until the next hit or the end of the bar
            // pattern, cut at the chord's end: in 4/4 "x.x." gives two 2-beat hits a bar.
            double stepBeats = static_cast<double>(c.t->meter) / static_cast<double>(steps.size());
            for (double b = ch.beat; b < ch.beat + ch.beats - 1e-9; b += stepBeats * static_cast<double>(steps.size())) {
                for (size_t s = 0; s < steps.size(); ++s) {
                    if (steps[s] <= 0) continue;
                    size_t e = s + 1;
                    while (e < steps.size() && steps[e] <= 0) ++e;
                    double at = b + static_cast<double>(s) * stepBeats;
                    if (at >= ch.beat + ch.beats - 1e-9) break;
                    double len = std::min(static_cast<double>(e - s) * stepBeats, ch.beat + ch.beats - at);
                    for (int n : best) Add(c, at, len * gate, n, vel * steps[s]);
                }
            }
        }
    }
}

void GenBass(Ctx& c, const Params& p) {
    // Walks every bar of the section from beat 0, leaving the part's bars to Add, and plays one
    // note per non-rest step of the one-bar rhythm, held until the next hit or the bar's end,
    // times gate. The default "x.x.x.x." in 4/4 is eight half-beat steps, a note on each beat.
    int oct = p.Int("oct", 2, 0, 5);
    double gate = p.Number("gate", 0.8, 0.05, 1);
    double vel = p.Number("vel", 0.9, 0, 1.5);
    std::string pattern = p.Str("pattern", "root");
    if (pattern != "root" && pattern != "fifth" && pattern != "octave" && pattern != "walk")
        c.line->Fail("pattern=root, fifth, octave or walk");
    std::vector<double> steps = ParseSteps(*c.line, "rhythm", p.Str("rhythm", "x.x.x.x."), c.t->meter);
    double stepBeats = static_cast<double>(c.t->meter) / static_cast<double>(steps.size());
    int count = 0;
    for (double bar = 0; bar < c.sec->beats - 1e-9; bar += c.t->meter) {
        for (size_t s = 0; s < steps.size(); ++s) {
            if (steps[s] <= 0) continue;
            double at = bar + static_cast<double>(s) * stepBeats;
            size_t e = s + 1;
            while (e < steps.size() && steps[e] <= 0) ++e;
            const ChordSpan& ch = ChordAt(*c.sec, at);
            int root = 12 * (oct + 1) + ch.root;
            // The fifth is 6 semitones up when the chord holds a tritone, as dim does, and 7
            // otherwise.
            int fifth = root + (std::find(ch.intervals.begin(), ch.intervals.end(), 6) != ch.intervals.end() ? 6 : 7);
            int n = root;
            // count steps through the pattern: fifth goes root, fifth; octave goes root, root +
            // 12; walk goes root, fifth, octave, fifth.
            if (pattern == "fifth") n = (count % 2) ? fifth : root;
            else if (pattern == "octave") n = (count % 2) ? root + 12 : root;
            else if (pattern == "walk") {
                static const int order[4] = {0, 1, 2, 1};
                int k = order[count % 4];
                n = k == 0 ? root : k == 1 ? fifth : root + 12;
            }
            // A new chord restarts the pattern on its root.
            if (std::fabs(at - ch.beat) < 1e-9) { n = root; count = 0; }
            Add(c, at, static_cast<double>(e - s) * stepBeats * gate, n, vel * steps[s]);
            // After a chord change count is 1 here, so the next hit plays the pattern's second
            // note, such as the fifth.
            ++count;
        }
    }
}

void GenArp(Ctx& c, const Params& p) {
    // Plays rate notes a beat over the whole section, leaving the part's bars to Add, each picked
    // from the current chord's tones laid over span octaves from the root in octave oct and
    // sorted. i counts from the section's start, so the order does not restart with each chord.
    int oct = p.Int("oct", 4, 1, 7);
    int span = p.Int("span", 2, 1, 4);
    double rate = p.Number("rate", 4, 1, 8);
    double gate = p.Number("gate", 0.5, 0.05, 1);
    double vel = p.Number("vel", 0.7, 0, 1.5);
    std::string order = p.Str("order", "up");
    if (order != "up" && order != "down" && order != "updown" && order != "random")
        c.line->Fail("order=up, down, updown or random");
    // Seeded from the track's seed and the part's line number, so the same score gives the same
    // random order on every build.
    Rng rng(static_cast<uint32_t>(c.t->seed * 31 + c.line->number));
    double step = 1.0 / rate;
    int i = 0;
    for (double at = 0; at < c.sec->beats - 1e-9; at += step, ++i) {
        const ChordSpan& ch = ChordAt(*c.sec, at);
        std::vector<int> tones;
        for (int o = 0; o < span; ++o)
            for (int iv : ch.intervals) tones.push_back(12 * (oct + 1 + o) + ch.root + iv);
        std::sort(tones.begin(), tones.end());
        size_t n = tones.size();
        size_t k;
        if (order == "up") k = static_cast<size_t>(i) % n;
        else if (order == "down") k = n - 1 - static_cast<size_t>(i) % n;
        else if (order == "updown") {
            // updown bounces without repeating its ends: with 6 tones the period is 10, indices
            // 0..5 then 4..1. A single tone gives period 0, guarded to 1 so k stays 0.
            size_t period = 2 * n - 2;
            size_t m = static_cast<size_t>(i) % (period ? period : 1);
            k = m < n ? m : period - m;
        } else k = static_cast<size_t>(rng.Below(static_cast<int>(n)));
        // Notes on a whole beat get full velocity, the others 0.8.
        double accent = (std::fmod(at, 1.0) < 1e-9) ? 1.0 : 0.8;
        Add(c, at, step * gate, tones[k], vel * accent);
    }
}

void GenDrum(Ctx& c, const Params& p) {
    // Walks the part's bars from fromBeat; each bar plays its slice of the pattern, picked by the
    // bar's index within the part modulo bars=. With 32 steps and bars=2 in 4/4 a step is 8 / 32 =
    // 0.25 beats, bar 0 plays steps 0..15 and bar 1 steps 16..31.
    std::vector<double> steps = ParseSteps(*c.line, "steps", p.Str("steps", "x..."), c.t->meter);
    std::vector<double> fill;
    int every = p.Int("every", 0, 0, 64);
    if (p.Has("fill")) {
        fill = ParseSteps(*c.line, "fill", p.Str("fill", ""), c.t->meter);
        if (every == 0) c.line->Fail("fill= needs every=<bars>");
    }
    double vel = p.Number("vel", 1, 0, 1.5);
    int barsInPattern = 1;
    // Patterns may span several bars: 16 steps a bar in 4/4 unless written longer.
    std::string per = p.Str("bars", "1");
    long long b;
    if (!ParseIntWord(per, b) || b < 1 || b > 8) c.line->Fail("bars= is 1..8");
    barsInPattern = static_cast<int>(b);
    double patternBeats = static_cast<double>(c.t->meter * barsInPattern);
    double stepBeats = patternBeats / static_cast<double>(steps.size());
    int barIndex = 0;
    for (double bar = c.fromBeat; bar < c.toBeat - 1e-9; bar += c.t->meter, ++barIndex) {
        // A fill is always one bar and replaces the last bar of each group of every= bars counted
        // from the part's start: every=4 puts it on the part's bars 4, 8 and so on.
        bool useFill = every > 0 && !fill.empty() && (barIndex % every) == every - 1;
        const std::vector<double>& pat = useFill ? fill : steps;
        double sb = useFill ? static_cast<double>(c.t->meter) / static_cast<double>(fill.size()) : stepBeats;
        size_t first = useFill ? 0 : static_cast<size_t>(barIndex % barsInPattern) * (steps.size() / barsInPattern);
        size_t n = useFill ? fill.size() : steps.size() / barsInPattern;
        for (size_t s = 0; s < n; ++s) {
            double v = pat[first + s];
            if (v <= 0) continue;
            // Every hit uses MIDI 60; a drum's sound comes from its recipe and tune= in
            // RenderVoice, not from the note.
            Add(c, bar + static_cast<double>(s) * sb, sb, 60, vel * v);
        }
    }
}

void GenNotes(Ctx& c, const Params& p) {
    // seq is space-separated words of <names>:<beats>, where names is "r" for a rest, which only
    // advances time, or notes joined by '+' to sound together, like "c4+e4+g4:2". The list repeats
    // from fromBeat until the span is filled, stopping mid-list at toBeat.
    std::string seq = p.Str("seq", "");
    if (seq.empty()) c.line->Fail("notes needs seq=\"<note>:<beats> ...\"");
    double vel = p.Number("vel", 0.85, 0, 1.5);
    double gate = p.Number("gate", 0.92, 0.05, 1);
    struct N { std::vector<double> midi; double beats; };
    std::vector<N> list;
    double total = 0;
    size_t pos = 0;
    while (pos < seq.size()) {
        while (pos < seq.size() && seq[pos] == ' ') ++pos;
        if (pos >= seq.size()) break;
        size_t end = seq.find(' ', pos);
        if (end == std::string::npos) end = seq.size();
        std::string w = seq.substr(pos, end - pos);
        pos = end;
        size_t colon = w.find(':');
        if (colon == std::string::npos) c.line->Fail("'" + w + "': a note is <name>:<beats>, e.g. d5:1 or r:0.5");
        double beats;
        if (!ParseNumberWord(w.substr(colon + 1), beats) || beats <= 0 || beats > 64)
            c.line->Fail("'" + w + "': bad length");
        N n{{}, beats};
        std::string names = w.substr(0, colon);
        if (names != "r") {
            size_t q = 0;
            // The <= lets the text after the last '+' be read too, so a trailing '+' yields an
            // empty name, which fails as not a note.
            while (q <= names.size()) {
                size_t plus = names.find('+', q);
                if (plus == std::string::npos) plus = names.size();
                bool ok;
                double m = NoteNameToMidi(names.substr(q, plus - q), ok);
                if (!ok) c.line->Fail("'" + names.substr(q, plus - q) + "' is not a note (like c4, f#5, bb3)");
                n.midi.push_back(m);
                q = plus + 1;
            }
        }
        list.push_back(n);
        total += beats;
    }
    if (list.empty()) c.line->Fail("seq= holds no notes");
    double at = c.fromBeat;
    while (at < c.toBeat - 1e-9) {
        for (const auto& n : list) {
            for (double m : n.midi) Add(c, at, n.beats * gate, m, vel);
            at += n.beats;
            if (at >= c.toBeat - 1e-9) break;
        }
    }
}

void GenDrone(Ctx& c, const Params& p) {
    bool ok;
    std::string nn = p.Str("note", "");
    if (nn.empty()) c.line->Fail("drone needs note=<name>");
    double m = NoteNameToMidi(nn, ok);
    if (!ok) c.line->Fail("'" + nn + "' is not a note");
    double vel = p.Number("vel", 0.7, 0, 1.5);
    double len = p.Number("len", 0, 0, 256);
    // len 0 holds one note over the whole span; otherwise the note restarts every len beats.
    if (len <= 0) len = c.toBeat - c.fromBeat;
    // Each note lasts 0.999 of its slot, so it ends just before the next one starts.
    for (double at = c.fromBeat; at < c.toBeat - 1e-9; at += len) Add(c, at, len * 0.999, m, vel);
}

// Melodies: a rhythm and a contour per phrase letter of `form`, fitted to the
// chords each time the phrase comes back (chord tones on the beats, scale steps
// between them).
void GenMelody(Ctx& c, const Params& p) {
    // Builds one phrase per distinct letter of form, each a rhythm of onsets and a list of
    // scale-degree moves, then replays it in each of the letter's slots, fitting the pitches to
    // the chords under it. prev carries the last pitch from phrase to phrase, so a repeated letter
    // keeps its rhythm and contour but may start from a different pitch.
    int oct = p.Int("oct", 5, 2, 7);
    int range = p.Int("range", 12, 5, 24);
    double density = p.Number("density", 0.5, 0, 1);
    int rate = p.Int("rate", 4, 2, 4);
    double gate = p.Number("gate", 0.9, 0.1, 1);
    double vel = p.Number("vel", 0.85, 0, 1.5);
    double restP = p.Number("rest", 0.1, 0, 0.9);
    int seedOffset = p.Int("seed", 0, 0, 1000000);
    std::string form = p.Str("form", "AABA");
    std::vector<std::string> letters;
    // Splits form into letters, each with the primes that follow it: "AA'BA" gives A, A', B, A,
    // and "A''" is its own phrase, apart from "A'".
    for (size_t i = 0; i < form.size(); ++i) {
        if (!std::isupper(static_cast<unsigned char>(form[i]))) c.line->Fail("form= is letters A-Z, each maybe with a ' (A'B)");
        std::string l(1, form[i]);
        while (i + 1 < form.size() && form[i + 1] == '\'') { l += '\''; ++i; }
        letters.push_back(l);
    }
    int meter = c.t->meter;
    double spanBeats = c.toBeat - c.fromBeat;
    // The span is split evenly among the letters, and each phrase must be a whole number of bars
    // and at least one: 32 beats in 4/4 with AABA gives 8-beat phrases, while ABC gives 10.67
    // beats and fails.
    double phraseBeats = spanBeats / static_cast<double>(letters.size());
    if (std::fabs(phraseBeats / meter - std::round(phraseBeats / meter)) > 1e-9 || phraseBeats < meter)
        c.line->Fail("the part's bars do not divide into the " + std::to_string(letters.size()) +
                     " phrases of form=" + form);
    // rate is steps a beat, so an 8-beat phrase at rate 4 has 32 steps.
    int phraseSteps = static_cast<int>(std::lround(phraseBeats)) * rate;
    double stepBeats = 1.0 / rate;

    struct Phrase {
        std::vector<int> onsets;   // steps
        std::vector<int> motion;   // scale steps from the previous note
    };
    std::map<std::string, Phrase> phrases;
    // Fills one beat at a time. The phrase's last beat rests and its second-last beat has a single
    // hit on the beat, which becomes the phrase's held closing note; any other beat but the first
    // may rest with probability rest=, else gets one rhythm cell. Both end tests look at
    // phraseSteps, so the new tail of a primed letter ends the same way.
    auto makeRhythm = [&](Rng& rng, int fromStep, int toStep, std::vector<int>& onsets) {
        // Cells per beat, chosen by density; the phrase ends on a held note.
        static const char* cells4[] = {"x...", "x.x.", "x..x", "x.xx", "xx.x", "xxx.", "..x.", "xxxx"};
        // Base weights of the cells; those from the fourth on are scaled by (2 * density + 0.1) to
        // the power 1.5, so density 0 shrinks them to about 0.03 of their weight and density 1
        // raises them about threefold.
        static const double sparse4[] = {4, 3, 1.5, 1, 1, 0.7, 0.8, 0.3};
        static const char* cells2[] = {"x.", "xx", ".x"};
        static const double sparse2[] = {3, 1.5, 0.8};
        for (int s = fromStep; s < toStep; s += rate) {
            bool last = s + rate >= phraseSteps;
            bool secondLast = !last && s + 2 * rate >= phraseSteps;
            if (last) continue;                 // the final beat rests
            if (secondLast) { onsets.push_back(s); continue; }
            if (rng.Unit() < restP && s > 0) continue;
            const char* cell;
            if (rate == 4) {
                double w[8], sum = 0;
                for (int k = 0; k < 8; ++k) {
                    w[k] = sparse4[k] * std::pow(density * 2 + 0.1, k >= 3 ? 1.5 : 0.0);
                    sum += w[k];
                }
                double r = rng.Unit() * sum;
                int k = 0;
                // A roulette pick: r is spent weight by weight until it falls inside one, with the
                // last cell as the fallback.
                while (k < 7 && r > w[k]) { r -= w[k]; ++k; }
                cell = cells4[k];
            } else {
                double w[3], sum = 0;
                for (int k = 0; k < 3; ++k) {
                    w[k] = sparse2[k] * std::pow(density * 2 + 0.1, k == 1 ? 1.5 : 0.0);
                    sum += w[k];
                }
                double r = rng.Unit() * sum;
                int k = 0;
                while (k < 2 && r > w[k]) { r -= w[k]; ++k; }
                cell = cells2[k];
            }
            for (int k = 0; k < rate; ++k)
                if (cell[k] == 'x') onsets.push_back(s + k);
        }
    };
    auto makePhrase = [&](const std::string& letter) -> Phrase {
        Phrase ph;
        // The seed mixes the track seed, seed=, the letter and the line number, so a letter's
        // phrase is the same wherever it returns. A primed letter shares its base letter's first
        // character and so its seed; its new tail uses that seed xored with a constant.
        uint32_t seed = static_cast<uint32_t>(c.t->seed * 7919 + seedOffset * 131 + letter[0] * 17 + c.line->number);
        Rng rng(seed);
        makeRhythm(rng, 0, phraseSteps, ph.onsets);
        for (size_t i = 0; i < ph.onsets.size(); ++i) {
            // Moves of one degree either way are each three times as likely as 0, 2 or -2; then
            // with probability 0.12 the move is replaced by a leap of 3 or 4 degrees either way.
            static const int moves[] = {-2, -1, -1, 0, 1, 1, 2, -1, 1};
            int m = moves[rng.Below(9)];
            if (rng.Unit() < 0.12) m = (rng.Unit() < 0.5 ? -1 : 1) * (3 + rng.Below(2));
            ph.motion.push_back(m);
        }
        if (letter.size() > 1) {
            // A varied return: the same start, a new last bar.
            const Phrase& base = phrases.at(letter.substr(0, 1));
            ph = base;
            // cut is the first step of the phrase's last bar: the base letter's onsets before it
            // are kept with their moves, and the last bar gets a new rhythm with moves of -2..2.
            // The base phrase must already exist, which the loop below ensures.
            int cut = phraseSteps - meter * rate;
            Phrase tail;
            Rng r2(seed ^ 0xA5A5A5u);
            makeRhythm(r2, cut, phraseSteps, tail.onsets);
            std::vector<int> on, mo;
            for (size_t i = 0; i < base.onsets.size(); ++i)
                if (base.onsets[i] < cut) { on.push_back(base.onsets[i]); mo.push_back(base.motion[i]); }
            for (int o : tail.onsets) {
                on.push_back(o);
                mo.push_back(static_cast<int>(r2.Below(5)) - 2);
            }
            ph.onsets = on;
            ph.motion = mo;
        }
        return ph;
    };
    std::vector<int> scale = ScalePcs(*c.t);
    // The range centres on the key's fifth in octave oct: key C with oct 5 gives 79, and range 12
    // gives 73..85.
    int center = 12 * (oct + 1) + c.t->keyRoot + 7;
    int lo = center - range / 2, hi = center + range / 2;
    int prev = center;
    for (size_t li = 0; li < letters.size(); ++li) {
        const std::string& letter = letters[li];
        // The base letter is made before its primed forms, since a primed phrase copies it.
        if (!phrases.count(letter.substr(0, 1))) phrases[letter.substr(0, 1)] = makePhrase(letter.substr(0, 1));
        if (letter.size() > 1 && !phrases.count(letter)) phrases[letter] = makePhrase(letter);
        const Phrase& ph = phrases.at(letter);
        double start = c.fromBeat + phraseBeats * static_cast<double>(li);
        for (size_t i = 0; i < ph.onsets.size(); ++i) {
            double at = start + ph.onsets[i] * stepBeats;
            int nextStep = i + 1 < ph.onsets.size() ? ph.onsets[i + 1] : phraseSteps - rate;
            // A note lasts until the next onset, at most 2 beats; the final note stops one beat
            // before the phrase ends, where the resting beat begins. With 32 steps at rate 4 the
            // final onset is step 24, so it lasts 8 * 0.25 - 1 = 1 beat.
            double len = std::min<double>((nextStep - ph.onsets[i]) * stepBeats, 2.0);
            if (i + 1 == ph.onsets.size()) len = (phraseSteps - ph.onsets[i]) * stepBeats - 1.0;
            if (len <= 0) len = stepBeats;
            const ChordSpan& ch = ChordAt(*c.sec, at);
            int m = ph.motion[i];
            // Within 2 semitones of the range's edge a move toward that edge is turned around.
            if ((prev > hi - 2 && m > 0) || (prev < lo + 2 && m < 0)) m = -m;
            int n;
            bool strong = ph.onsets[i] % rate == 0;
            // The phrase ends on whichever of the chord's root or second tone lies nearest the
            // previous note; the second tone is the third for most qualities but the fifth of a
            // "5" chord. Every quality has at least two intervals, so intervals[1] exists.
            if (i + 1 == ph.onsets.size()) {
                std::vector<int> home{ch.root, (ch.root + ch.intervals[1]) % 12};
                n = NearestOf(home, prev);
            } else if (strong) {
                n = NearestOf(ChordPcs(ch), m == 0 ? prev : ScaleStep(scale, prev, m));
            } else {
                n = m == 0 ? prev : ScaleStep(scale, prev, m);
            }
            while (n > hi) n -= 12;
            while (n < lo) n += 12;
            // Notes outside lo..hi were folded back by octaves first, and prev takes the folded
            // pitch.
            prev = n;
            double v = vel * (strong ? 1.0 : 0.85);
            Add(c, at, len * gate, n, v);
        }
    }
}

void GeneratePart(MusicTrack& t, const SourceLine& l) {
    // A part line reads: part <instrument> <section> <bars> <style>, then the style's key=value
    // settings, 5 to 64 words in all. ParseMusic runs parts only after every line is read, so all
    // instrument and chords lines are in place by then.
    l.ExpectRange(5, 64);
    const std::string& instName = l.Name(1, "instrument");
    int inst = -1;
    for (size_t i = 0; i < t.instruments.size(); ++i)
        if (t.instruments[i].name == instName) inst = static_cast<int>(i);
    if (inst < 0) l.Fail("no instrument named '" + instName + "' (define it with an 'instrument' line first)");
    const std::string& secName = l.Name(2, "section");
    MusicSection* sec = secName == "intro" ? &t.intro : secName == "body" ? &t.body : nullptr;
    if (!sec) l.Fail("the section is intro or body, not '" + secName + "'");
    if (sec->chords.empty()) l.Fail("the " + secName + " has no chords yet (write its 'chords' line first)");
    // Bars round up, so an intro with a pickup counts its partial bar: 10 beats in 4/4 is 3 bars.
    int bars = static_cast<int>(std::ceil(sec->beats / t.meter - 1e-9));
    const std::string& range = l.Name(3, "bars");
    int from = 1, to = bars;
    // bars is "all", one bar like "3", or an inclusive range like "2-5", numbered from 1. In 4/4
    // "2-3" becomes beats 4..12, and the last bar is cut at the section's end.
    if (range != "all") {
        size_t dash = range.find('-');
        long long a, b;
        if (dash == std::string::npos) {
            if (!ParseIntWord(range, a)) l.Fail("bars are 'all', <n> or <from>-<to>");
            b = a;
        } else if (!ParseIntWord(range.substr(0, dash), a) || !ParseIntWord(range.substr(dash + 1), b)) {
            l.Fail("bars are 'all', <n> or <from>-<to>");
        }
        if (a < 1 || b > bars || a > b)
            l.Fail("bars " + range + " are outside the " + secName + "'s bars 1-" + std::to_string(bars));
        from = static_cast<int>(a);
        to = static_cast<int>(b);
    }
    Ctx c{&t, sec, inst, static_cast<double>((from - 1) * t.meter),
          std::min(static_cast<double>(to * t.meter), sec->beats), &l};
    const std::string& style = l.Name(4, "style");
    bool drum = t.instruments[static_cast<size_t>(inst)].kind == Instrument::Kind::Drum;
    // Drum instruments play only the drum style, and every other instrument plays any style but
    // it.
    if (drum != (style == "drum")) l.Fail(drum ? "a drum plays the 'drum' style" : "only drums play the 'drum' style");
    // Each style hands Params its own key list, read from word 5 on.
    if (style == "chord") GenChord(c, Params(l, 5, {"oct", "gate", "vel", "rhythm"}));
    else if (style == "bass") GenBass(c, Params(l, 5, {"oct", "gate", "vel", "pattern", "rhythm"}));
    else if (style == "arp") GenArp(c, Params(l, 5, {"oct", "span", "rate", "gate", "vel", "order"}));
    else if (style == "drum") GenDrum(c, Params(l, 5, {"steps", "fill", "every", "vel", "bars"}));
    else if (style == "notes") GenNotes(c, Params(l, 5, {"seq", "vel", "gate"}));
    else if (style == "drone") GenDrone(c, Params(l, 5, {"note", "vel", "len"}));
    else if (style == "melody")
        GenMelody(c, Params(l, 5, {"oct", "range", "density", "rate", "gate", "vel", "rest", "seed", "form"}));
    else l.Fail("unknown style '" + style + "' (chord bass arp melody notes drone drum)");
}

}  // namespace

// Prints with %g for error messages, so 16 shows as "16" and 15.5 as "15.5".
static std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Reads the score in one pass in file order, so a keyword's value counts only for lines below it:
// a chords line needs its section's beats given above it and takes its default chord length from
// the meter at that point. Part lines are only collected, and run after the timing and chord
// checks, so every generator finds its section's chords complete.
MusicTrack ParseMusic(const std::vector<SourceLine>& src, int loopStartMs) {
    MusicTrack t;
    t.loopStartMs = loopStartMs;
    std::vector<const SourceLine*> parts;
    const SourceLine* introLine = nullptr;
    const SourceLine* tempoLine = nullptr;
    std::map<std::string, const SourceLine*> seen;
    for (const auto& l : src) {
        const std::string& k = l[0];
        if (k != "instrument" && k != "chords" && k != "part") {
            // Keywords other than instrument, chords and part may appear once; seen also records
            // whether body was given.
            if (seen.count(k)) l.Fail("'" + k + "' is already given on line " + std::to_string(seen[k]->number));
            seen[k] = &l;
        }
        if (k == "track") {
            l.Expect(2);
            t.file = l.Name(1, "file");
            t.line = l.number;
            t.sourceName = l.file;
        } else if (k == "tempo") {
            l.Expect(2);
            t.tempo = l.Number(1, "tempo", 40, 300);
            tempoLine = &l;
        } else if (k == "meter") {
            l.Expect(2);
            t.meter = l.Int(1, "beats a bar", 2, 8);
        } else if (k == "intro") {
            l.Expect(2);
            t.intro.beats = l.Int(1, "intro beats", 0, 512);
            introLine = &l;
        } else if (k == "body") {
            l.Expect(2);
            t.body.beats = l.Int(1, "body beats", 4, 512);
        } else if (k == "seed") {
            l.Expect(2);
            t.seed = l.Int(1, "seed", 0, 1000000);
        } else if (k == "key") {
            l.Expect(3);
            size_t used;
            int pc = PitchClass(l.Name(1, "key"), used);
            if (pc < 0 || used != l[1].size()) l.Fail("'" + l[1] + "' is not a key (c, f#, bb ...)");
            auto it = Modes().find(l.Name(2, "mode"));
            if (it == Modes().end()) {
                std::string names;
                for (const auto& m : Modes()) names += " " + m.first;
                l.Fail("unknown mode '" + l[2] + "' (" + names.substr(1) + ")");
            }
            t.keyRoot = pc;
            t.scale = it->second;
        } else if (k == "reverb") {
            l.Expect(3);
            t.reverb = l.Number(1, "reverb level", 0, 2);
            t.room = l.Number(2, "room", 0, 0.95);
        } else if (k == "instrument") {
            Instrument in = ParseInstrument(l);
            for (const auto& o : t.instruments)
                if (o.name == in.name) l.Fail("instrument '" + in.name + "' is already defined on line " + std::to_string(o.line));
            t.instruments.push_back(in);
        } else if (k == "chords") {
            const std::string& secName = l.Name(1, "section");
            MusicSection* sec = secName == "intro" ? &t.intro : secName == "body" ? &t.body : nullptr;
            if (!sec) l.Fail("the section is intro or body, not '" + secName + "'");
            if (sec->beats <= 0) l.Fail("give '" + secName + " <beats>' before its chords");
            sec->chordsLine = l.number;
            // Several chords lines for one section continue where the last ended. Each chord lasts
            // a bar unless written <chord>:<beats>, and "|" is skipped: in 4/4, "chords body C |
            // Am:2 F:2" puts C on 0..4, Am on 4..6 and F on 6..8.
            double at = sec->chords.empty() ? 0 : sec->chords.back().beat + sec->chords.back().beats;
            for (size_t i = 2; i < l.size(); ++i) {
                std::string w = l.Name(i, "chord");
                if (w == "|") continue;
                double beats = t.meter;
                size_t colon = w.find(':');
                if (colon != std::string::npos) {
                    if (!ParseNumberWord(w.substr(colon + 1), beats) || beats <= 0 || beats > 64)
                        l.Fail("'" + w + "': a chord's length is <chord>:<beats>");
                    w = w.substr(0, colon);
                }
                ChordSpan ch;
                if (!ParseChord(w, ch)) l.Fail("'" + w + "' is not a chord (like C, Am, F#m7, Bbmaj7, Gsus4)");
                ch.beat = at;
                ch.beats = beats;
                at += beats;
                // Chords may not run past the section's beats; ending short is caught later by
                // checkChords.
                if (at > sec->beats + 1e-9)
                    l.Fail("the chords run past the " + secName + "'s " + std::to_string(static_cast<int>(sec->beats)) + " beats");
                sec->chords.push_back(ch);
            }
        } else if (k == "part") {
            parts.push_back(&l);
        } else {
            l.Fail("unknown line '" + k + "' (track tempo meter intro body seed key reverb instrument chords part)");
        }
    }
    // The file named in errors found after the loop, where no single line is at fault.
    std::string file = src.empty() ? "music" : src.front().file;
    if (t.file.empty()) throw SourceError(file, 1, "the score has no 'track <file>' line");
    if (!seen.count("body")) throw SourceError(file, t.line, "the score has no 'body <beats>' line");
    // Sections of 0 beats are skipped. The chords lie end to end, so the last chord's end is their
    // total.
    auto checkChords = [&](MusicSection& s, const char* name) {
        if (s.beats <= 0) return;
        double sum = s.chords.empty() ? 0 : s.chords.back().beat + s.chords.back().beats;
        if (std::fabs(sum - s.beats) > 1e-9)
            throw SourceError(file, s.chordsLine ? s.chordsLine : t.line,
                              std::string("the ") + name + "'s chords cover " + Num(sum) + " beats, not " + Num(s.beats));
        // The body loops bar to bar; the intro may start with a pickup.
        if (&s == &t.body && std::fmod(s.beats, t.meter) != 0)
            throw SourceError(file, t.line, std::string("the ") + name + " is not a whole number of bars");
    };
    // The intro must end at the loop start the game uses.
    double introMs = t.intro.beats * 60000.0 / t.tempo;
    // The intro's length in ms, beats * 60000 / tempo, must be within 2 ms of the loop start: 8
    // beats at 120 is 4000 ms. The message offers the tempo that fits exactly, beats * 60000 /
    // loop start: 8 beats against 4100 ms gives 117.073.
    if (std::fabs(introMs - loopStartMs) > 2.0) {
        const SourceLine* at = introLine ? introLine : tempoLine;
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "the intro lasts %.1f ms at this tempo, but the game loops this track from %d ms "
                      "(a tempo of %.3f would fit)",
                      introMs, loopStartMs, t.intro.beats > 0 ? t.intro.beats * 60000.0 / loopStartMs : 0.0);
        throw SourceError(file, at ? at->number : t.line, buf);
    }
    checkChords(t.intro, "intro");
    checkChords(t.body, "body");
    for (const SourceLine* l : parts) GeneratePart(t, *l);
    return t;
}

// ---- rendering ----------------------------------------------------------------------

namespace {

// One note into a mono buffer (its length includes the release).
void RenderVoice(const Instrument& in, double midi, double seconds, double vel, uint32_t seed,
                 std::vector<float>& out) {
    // f is used only by the tonal kinds; on is the held part in samples, from the note's length in
    // seconds.
    const double f = MidiToHz(midi);
    const size_t on = static_cast<size_t>(seconds * kSr);
    if (in.kind == Instrument::Kind::Drum) {
        // Each drum is a small recipe of its own.
        EffectRecipe r;
        r.file = "drum";
        // t scales the tuned frequencies by 2^(tune/12), so tune=12 doubles them; the cutoffs
        // written without t stay fixed.
        double t = std::exp2(in.tune / 12.0);
        // Each layer starts with a 1 ms attack and 10 ms release, before the drum's own settings.
        auto layer = [&](Wave w) { EffectLayer y; y.wave = w; y.attack = 0.001; y.release = 0.01; return y; };
        const std::string& d = in.drum;
        if (d == "kick") {
            r.length = 0.4;
            EffectLayer a = layer(Wave::Sine); a.f0 = a.f1 = 52 * t; a.decay = 8; r.layers.push_back(a);
            EffectLayer b = layer(Wave::Sine); b.f0 = 210 * t; b.f1 = 60 * t; b.dur = 0.06; b.decay = 30; b.vol = 0.8; r.layers.push_back(b);
            EffectLayer c = layer(Wave::Noise); c.dur = 0.006; c.lp0 = c.lp1 = 3000; c.vol = 0.3; r.layers.push_back(c);
        } else if (d == "snare") {
            r.length = 0.25;
            EffectLayer a = layer(Wave::Triangle); a.f0 = 190 * t; a.f1 = 160 * t; a.decay = 25; a.vol = 0.6; r.layers.push_back(a);
            EffectLayer b = layer(Wave::Noise); b.bp0 = b.bp1 = 3200; b.q = 0.6; b.decay = 16; r.layers.push_back(b);
        } else if (d == "hat" || d == "openhat") {
            r.length = d == "hat" ? 0.06 : 0.35;
            EffectLayer a = layer(Wave::Noise); a.hp0 = a.hp1 = 7500 * t; a.decay = d == "hat" ? 70 : 9; r.layers.push_back(a);
            EffectLayer b = layer(Wave::Square); b.f0 = b.f1 = 5400 * t; b.decay = d == "hat" ? 90 : 12; b.vol = 0.15; r.layers.push_back(b);
        } else if (d == "clap") {
            r.length = 0.3;
            EffectLayer a = layer(Wave::Noise); a.bp0 = a.bp1 = 1300 * t; a.q = 1.2; a.dur = 0.008; a.repeat = 3; a.every = 0.011; r.layers.push_back(a);
            EffectLayer b = layer(Wave::Noise); b.at = 0.03; b.bp0 = b.bp1 = 1200 * t; b.q = 1; b.decay = 14; r.layers.push_back(b);
        } else if (d == "tom") {
            r.length = 0.4;
            EffectLayer a = layer(Wave::Sine); a.f0 = 130 * t; a.f1 = 90 * t; a.decay = 9; r.layers.push_back(a);
            EffectLayer b = layer(Wave::Noise); b.lp0 = b.lp1 = 1500; b.dur = 0.02; b.vol = 0.2; r.layers.push_back(b);
        } else if (d == "shaker") {
            r.length = 0.09;
            EffectLayer a = layer(Wave::Noise); a.bp0 = a.bp1 = 6500 * t; a.q = 1.2; a.attack = 0.015; a.decay = 40; r.layers.push_back(a);
        } else if (d == "crash") {
            r.length = 1.8;
            EffectLayer a = layer(Wave::Noise); a.hp0 = a.hp1 = 3500 * t; a.decay = 2.5; r.layers.push_back(a);
            EffectLayer b = layer(Wave::Square); b.f0 = b.f1 = 3150 * t; b.fmRatio = 1.47; b.fmIndex0 = b.fmIndex1 = 3; b.decay = 3; b.vol = 0.12; r.layers.push_back(b);
        } else if (d == "taiko") {
            r.length = 0.7;
            EffectLayer a = layer(Wave::Sine); a.f0 = 95 * t; a.f1 = 58 * t; a.decay = 5; r.layers.push_back(a);
            EffectLayer b = layer(Wave::Noise); b.lp0 = 600; b.lp1 = 200; b.decay = 12; b.vol = 0.5; r.layers.push_back(b);
            EffectLayer c = layer(Wave::Sine); c.f0 = c.f1 = 180 * t; c.decay = 14; c.vol = 0.25; r.layers.push_back(c);
        } else if (d == "rim") {
            r.length = 0.05;
            EffectLayer a = layer(Wave::Sine); a.f0 = a.f1 = 1700 * t; a.decay = 80; r.layers.push_back(a);
            EffectLayer b = layer(Wave::Noise); b.hp0 = b.hp1 = 4000; b.decay = 120; b.vol = 0.5; r.layers.push_back(b);
        } else {   // block
            r.length = 0.12;
            EffectLayer a = layer(Wave::Sine); a.f0 = a.f1 = 820 * t; a.decay = 35; r.layers.push_back(a);
            EffectLayer b = layer(Wave::Sine); b.f0 = b.f1 = 2350 * t; b.decay = 60; b.vol = 0.3; r.layers.push_back(b);
        }
        // The hit is rendered at peak 1 and then scaled by vel; its length is the recipe's,
        // whatever the note's length, and out is resized to it.
        r.peak = 1;
        std::vector<float> s = RenderEffect(r);
        out.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(s[i] * vel);
        return;
    }

    // The buffer holds the held part, the release and one more sample.
    const size_t rel = static_cast<size_t>(in.release * kSr);
    const size_t total = on + rel + 1;
    out.assign(total, 0.0f);
    // At least one sample, so the attack ramp never divides by zero.
    const double attackN = std::max(1.0, in.attack * kSr);
    // Each sample moves the envelope toward sustain by this factor, a time constant of decay
    // seconds; the one-sample floor keeps a tiny decay finite.
    const double decayK = std::exp(-1.0 / std::max(1.0, in.decay * kSr));
    // 6.9 is about ln 1000, so the release falls 60 dB over release seconds.
    const double releaseK = std::exp(-6.9 / std::max(1.0, in.release * kSr));
    // Seeded per voice; it drives the unison start phases, the breath noise and the pluck's burst.
    Noise noise(seed);

    if (in.kind == Instrument::Kind::Pluck) {
        // Karplus-Strong: a noise burst circulating in a delay line of one period.
        double period = kSr / f - 0.5;
        size_t n = static_cast<size_t>(period) + 2;
        std::vector<double> line(n);
        double frac = period - std::floor(period);
        size_t len = static_cast<size_t>(std::floor(period));
        Svf burst;
        // The burst is lowpassed at 800 + 9000 * bright Hz, so bright 0.5 gives 5300 Hz and a
        // brighter setting leaves more high partials in the string.
        burst.Set(800 + 9000 * in.brightness, 0.6);
        double mean = 0;
        for (size_t i = 0; i < n; ++i) {
            burst.Process(noise.Next());
            line[i] = burst.low;
            mean += line[i];
        }
        // The string would carry the burst's average as an offset all its life.
        mean /= static_cast<double>(n);
        for (double& v : line) v -= mean;
        // Decay per period chosen so the note falls 60 dB over `decay` seconds.
        double loss = std::exp(-6.9 / (in.decay * f));
        size_t w = 0;
        double prev = 0, env = 1;
        for (size_t i = 0; i < total; ++i) {
            // Reads len and len + 1 samples behind the write position and blends them by frac, a
            // delay of period samples; averaging with the previous read is the loop's lowpass, so
            // high partials die sooner than low ones.
            size_t r0 = (w + n - len) % n;
            size_t r1 = (r0 + n - 1) % n;
            double x = line[r0] * (1 - frac) + line[r1] * frac;
            double y = 0.5 * (x + prev) * loss;
            prev = x;
            line[w] = y;
            w = (w + 1) % n;
            // A pluck has no decay or sustain stage: the string decays by itself, and the envelope
            // only ramps the attack and fades the release.
            if (i >= on) env *= releaseK;
            double a = i < attackN ? i / attackN : 1.0;
            out[i] = static_cast<float>(y * env * a * vel);
        }
        return;
    }

    std::vector<Oscillator> osc;
    std::vector<double> ratio;
    // Unison copies get separate seeds, random start phases and detunes spread evenly from
    // -detune/2 to +detune/2 cents: unison 3 with detune 20 gives -10, 0 and +10 cents. A single
    // oscillator starts at phase 0, untuned.
    for (int u = 0; u < in.unison; ++u) {
        osc.emplace_back(in.wave, seed + static_cast<uint32_t>(u) * 7919u, in.duty);
        osc.back().SetPhase(in.unison > 1 ? (noise.Next() + 1) * 0.5 : 0);
        double cents = in.unison > 1 ? in.detune * (static_cast<double>(u) / (in.unison - 1) - 0.5) : 0;
        ratio.push_back(std::exp2(cents / 1200.0));
    }
    // sub sounds an octave below, mod is the FM modulator and vib the slow vibrato.
    Oscillator sub(Wave::Sine, seed), mod(Wave::Sine, seed), vib(Wave::Sine, seed);
    Svf filt, breathF;
    // Breath is noise band-passed around twice the pitch, at most 12000 Hz.
    breathF.Set(std::min(2.0 * f, 12000.0), 1.5);
    bool hasFilter = in.lp > 0;
    double env = 0, fenv = 1;
    // The filter envelope falls at the amplitude decay rate, taking the cutoff from lp + lpenv
    // toward lp.
    const double fenvK = std::exp(-1.0 / std::max(1.0, in.decay * kSr));
    const double fmK = std::exp(-1.0 / std::max(1.0, in.fmDecay * kSr));
    double fmEnv = 1;
    double vibFactor = 1;
    // Copies at unrelated phases add roughly as the square root of their count, so this keeps
    // unison loudness about level.
    const double norm = 1.0 / std::sqrt(static_cast<double>(in.unison));
    for (size_t i = 0; i < total; ++i) {
        // Envelope: linear attack, exponential decay to sustain, exponential release.
        if (i < on) {
            // The decay then moves from wherever the attack left the envelope toward sustain, and
            // the release starts from the level reached when the note ends.
            if (i < attackN) env = i / attackN;
            else env = in.sustain + (env - in.sustain) * decayK;
        } else {
            env *= releaseK;
        }
        double ff = f;
        if (in.vibDepth > 0) {
            // The vibrato is slow: its pitch factor is refreshed every 16 samples.
            if ((i & 15) == 0) {
                double t = static_cast<double>(i) / kSr;
                double depth = t > in.vibDelay ? in.vibDepth * std::min(1.0, (t - in.vibDelay) / 0.4) : 0;
                // vib is called only every 16 samples, so its frequency is multiplied by 16 to
                // keep vibRate; the depth rises to vibDepth over 0.4 s once vibdelay has passed.
                vibFactor = std::exp2(depth * vib.Next(in.vibRate * 16) / 12.0);
            }
            ff *= vibFactor;
        }
        double s = 0;
        if (in.kind == Instrument::Kind::Fm) {
            // FM uses only the first unison oscillator as carrier; the index falls from fmIndex by
            // fmK each sample, so the tone starts bright and mellows over fmdecay seconds.
            double index = in.fmIndex * fmEnv;
            fmEnv *= fmK;
            double m = mod.Next(ff * in.fmRatio);
            s = osc[0].Next(ff * (1 + index * m));
        } else {
            for (size_t u = 0; u < osc.size(); ++u) s += osc[u].Next(ff * ratio[u]);
            s *= norm;
        }
        if (in.sub > 0) s += in.sub * sub.Next(ff * 0.5);
        if (in.breath > 0) {
            breathF.Process(noise.Next());
            s += in.breath * breathF.band * 3;
        }
        if (hasFilter) {
            // The cutoff is reset every 32 samples to lp + lpenv * fenv * vel, so harder notes
            // open further: lp 800, lpenv 2000 and vel 1 start at 2800 Hz and fall back toward
            // 800.
            if ((i & 31) == 0) filt.Set(in.lp + in.lpEnv * fenv * vel, in.q);
            fenv *= fenvK;
            filt.Process(s);
            s = filt.low;
        }
        out[i] = static_cast<float>(s * env * vel);
    }
}

// A small stereo reverb: four damped combs and two all-passes a side.
class Reverb {
public:
    // Delay lengths in samples; the right side's are 23 samples longer so the two sides differ and
    // spread in stereo. The feedback is room, held to 0..0.95 by ParseMusic, so the tails die
    // away.
    explicit Reverb(double room) {
        static const int combL[4] = {1116, 1188, 1277, 1356};
        static const int apL[2] = {556, 441};
        for (int s = 0; s < 2; ++s) {
            for (int i = 0; i < 4; ++i) comb_[s][i].assign(static_cast<size_t>(combL[i] + 23 * s), 0.0);
            for (int i = 0; i < 2; ++i) ap_[s][i].assign(static_cast<size_t>(apL[i] + 23 * s), 0.0);
        }
        feedback_ = room;
    }
    // Each side feeds the mono input, scaled by 0.1, into four parallel combs whose feedback
    // passes a one-pole lowpass, then runs their sum through two all-passes in series; both
    // outputs are scaled by 0.25. Call it once per sample, since every buffer advances one place
    // per call.
    void Process(double in, double& outL, double& outR) {
        double o[2];
        for (int s = 0; s < 2; ++s) {
            double sum = 0;
            for (int i = 0; i < 4; ++i) {
                auto& b = comb_[s][i];
                size_t& p = cp_[s][i];
                double y = b[p];
                store_[s][i] = y * 0.7 + store_[s][i] * 0.3;   // damping
                b[p] = in * 0.1 + store_[s][i] * feedback_;
                p = (p + 1) % b.size();
                sum += y;
            }
            for (int i = 0; i < 2; ++i) {
                auto& b = ap_[s][i];
                size_t& p = ap_p_[s][i];
                double bo = b[p];
                double y = -sum + bo;
                b[p] = sum + bo * 0.5;
                p = (p + 1) % b.size();
                sum = y;
            }
            o[s] = sum;
        }
        outL = o[0] * 0.25;
        outR = o[1] * 0.25;
    }

private:
    // comb_ and ap_ are the delay lines, cp_ and ap_p_ their read-write positions, and store_ each
    // comb's damping filter state.
    std::vector<double> comb_[2][4], ap_[2][2];
    size_t cp_[2][4] = {}, ap_p_[2][2] = {};
    double store_[2][4] = {};
    double feedback_;
};

// l and r collect the dry mix and send the reverb's mono input. A circular bus wraps positions
// around its length, so notes ringing past the loop's end sound at its start.
struct Bus {
    std::vector<float> l, r, send;
    bool circular = false;
    void Resize(size_t n) { l.assign(n, 0); r.assign(n, 0); send.assign(n, 0); }
};

// Adds every note of the section to the bus, repeats times, each pass bodyLen samples after the
// last. Tonal notes are seeded from the track seed, the note's index and the instrument, so they
// get the same seed on every pass.
void MixSection(const MusicTrack& t, const MusicSection& s, int64_t startSample, double spb, Bus& bus,
                int repeats, int64_t bodyLen) {
    std::vector<float> voice;
    // A drum hit does not depend on the note, so each drum is rendered once at velocity 1, then
    // copied and scaled by each event's velocity.
    std::map<int, std::vector<float>> drumHits;   // one rendered hit per drum
    const size_t n = bus.l.size();
    for (int rep = 0; rep < repeats; ++rep) {
        for (size_t k = 0; k < s.notes.size(); ++k) {
            const NoteEvent& e = s.notes[k];
            const Instrument& in = t.instruments[static_cast<size_t>(e.instrument)];
            uint32_t seed = static_cast<uint32_t>(t.seed * 1000003 + static_cast<int>(k) * 7907 + e.instrument * 131);
            if (in.kind == Instrument::Kind::Drum) {
                auto it = drumHits.find(e.instrument);
                if (it == drumHits.end()) {
                    RenderVoice(in, e.midi, 0, 1.0, seed, voice);
                    it = drumHits.emplace(e.instrument, voice).first;
                }
                voice = it->second;
                for (float& v : voice) v = static_cast<float>(v * e.velocity);
            } else {
                // spb is samples a beat, so beats * spb / kSr is the held time in seconds.
                RenderVoice(in, e.midi, e.beats * spb / kSr, e.velocity, seed, voice);
            }
            // Constant-power pan: pan -1..1 maps to 0..0.25 turns, the left gain is its cosine and
            // the right its sine, so pan -1 is left only and pan 0 gives each side about 0.707 of
            // vol. The send follows vol but not pan.
            double angle = (in.pan + 1) * 0.125;   // turns: 0 .. 0.25
            double gl = SinTurns(angle + 0.25) * in.vol, gr = SinTurns(angle) * in.vol;
            double send = in.send * in.vol;
            int64_t at = startSample + static_cast<int64_t>(rep) * bodyLen + std::llround(e.beat * spb);
            for (size_t i = 0; i < voice.size(); ++i) {
                int64_t pos = at + static_cast<int64_t>(i);
                size_t idx;
                // On a circular bus negative positions wrap too, through the added n; otherwise
                // samples outside the bus are dropped.
                if (bus.circular) idx = static_cast<size_t>(((pos % static_cast<int64_t>(n)) + static_cast<int64_t>(n)) % static_cast<int64_t>(n));
                else if (pos >= 0 && pos < static_cast<int64_t>(n)) idx = static_cast<size_t>(pos);
                else continue;
                double v = voice[i];
                bus.l[idx] = static_cast<float>(bus.l[idx] + v * gl);
                bus.r[idx] = static_cast<float>(bus.r[idx] + v * gr);
                bus.send[idx] = static_cast<float>(bus.send[idx] + v * send);
            }
        }
    }
}

}  // namespace

// Returns the intro, exactly loopSample samples long, followed by the body, which is one loop of
// bodySamples when linearRepeats is 0, and linearRepeats passes plus a 4 s tail otherwise.
MusicMix RenderMusic(const MusicTrack& t, int linearRepeats) {
    MusicMix m;
    const double spb = kSr * 60.0 / t.tempo;
    m.loopSample = static_cast<int64_t>(t.loopStartMs) * kSampleRate / 1000;
    m.bodySamples = std::llround(t.body.beats * spb);
    const int64_t L = m.loopSample, B = m.bodySamples;

    // Intro: laid out to end exactly at the loop start; what rings past it is faded
    // out over the last 30 ms, where the body takes over (below).
    Bus intro;
    intro.Resize(static_cast<size_t>(L));
    // The intro starts its length in samples before L so it ends at the loop start; within the 2
    // ms ParseMusic allows, that start can lie before 0, where the non-circular bus drops samples.
    MixSection(t, t.intro, L - std::llround(t.intro.beats * spb), spb, intro, 1, 0);
    // The intro has its own reverb, and its tail past L is cut along with the bus.
    Reverb ri(t.room);
    for (size_t i = 0; i < intro.l.size(); ++i) {
        double a, b;
        ri.Process(intro.send[i], a, b);
        intro.l[i] = static_cast<float>(intro.l[i] + a * t.reverb);
        intro.r[i] = static_cast<float>(intro.r[i] + b * t.reverb);
    }
    const int64_t fade = kSampleRate * 30 / 1000;

    Bus body;
    if (linearRepeats == 0) {
        body.circular = true;
        body.Resize(static_cast<size_t>(B));
        MixSection(t, t.body, 0, spb, body, 1, B);
        // The reverb runs over the loop twice; the second pass starts from the state
        // the first pass ended in, as the looping track will.
        Reverb rb(t.room);
        double wl, wr;
        // This first pass only warms the reverb up; its output is thrown away.
        for (size_t i = 0; i < static_cast<size_t>(B); ++i) rb.Process(body.send[i], wl, wr);
        for (size_t i = 0; i < static_cast<size_t>(B); ++i) {
            rb.Process(body.send[i], wl, wr);
            body.l[i] = static_cast<float>(body.l[i] + wl * t.reverb);
            body.r[i] = static_cast<float>(body.r[i] + wr * t.reverb);
        }
    } else {
        // Linear layout: the passes one after another plus 4 s for the last notes and the reverb
        // to ring out, with no wrap.
        body.Resize(static_cast<size_t>(B * linearRepeats + kSampleRate * 4));
        MixSection(t, t.body, 0, spb, body, linearRepeats, B);
        Reverb rb(t.room);
        for (size_t i = 0; i < body.l.size(); ++i) {
            double a, b;
            rb.Process(body.send[i], a, b);
            body.l[i] = static_cast<float>(body.l[i] + a * t.reverb);
            body.r[i] = static_cast<float>(body.r[i] + b * t.reverb);
        }
    }

    // The hand-over: over the intro's last 30 ms its own sound fades out while the
    // body's end fades in. The body's start holds what rings over from its end,
    // so the first pass into the body then continues as smoothly as every loop
    // after it, instead of jumping from a faded intro into notes already sounding.
    // (Laid out linearly for the tests, the body starts clean and only the intro fades.)
    for (int64_t i = std::max<int64_t>(0, L - fade); i < L; ++i) {
        // u runs from 1/fade to 1, so g = 0.5 - 0.5 * cos(pi * u) rises from near 0 to 1.
        double u = static_cast<double>(i - (L - fade) + 1) / static_cast<double>(fade);
        double g = 0.5 - 0.5 * SinTurns(0.25 + 0.5 * u);   // 0..1, eased; 1 on the intro's last sample
        size_t k = static_cast<size_t>(i);
        double inL = intro.l[k] * (1 - g), inR = intro.r[k] * (1 - g);
        if (linearRepeats == 0 && B > 0) {
            // from is the body sample as far before the body's end as i is before L, so intro
            // sample L - 1 takes body sample B - 1; the intro then ends on the body's own last
            // samples, and the body's first sample follows them as it does in every loop.
            size_t from = static_cast<size_t>(((B - (L - i)) % B + B) % B);
            inL += body.l[from] * g;
            inR += body.r[from] * g;
        }
        intro.l[k] = static_cast<float>(inL);
        intro.r[k] = static_cast<float>(inR);
    }
    // An intro a whisker longer than the loop start begins inside its first notes:
    // it fades in over 5 ms like an effect does.
    const int64_t fadeIn = std::min<int64_t>(kSampleRate * 5 / 1000, L - fade);
    // The fade-in is 5 ms, shorter when the intro is under fade + 5 ms, and absent when the intro
    // is no longer than fade.
    for (int64_t i = 0; i < fadeIn; ++i) {
        double g = 0.5 - 0.5 * SinTurns(0.25 + 0.5 * static_cast<double>(i) / static_cast<double>(fadeIn));
        intro.l[static_cast<size_t>(i)] = static_cast<float>(intro.l[static_cast<size_t>(i)] * g);
        intro.r[static_cast<size_t>(i)] = static_cast<float>(intro.r[static_cast<size_t>(i)] * g);
    }
    // The body follows the intro, so in the joined buffers it starts at loopSample.
    m.left = std::move(intro.l);
    m.right = std::move(intro.r);
    m.left.insert(m.left.end(), body.l.begin(), body.l.end());
    m.right.insert(m.right.end(), body.r.begin(), body.r.end());
    return m;
}

std::vector<float> MasterMusic(const MusicMix& m) {
    // Sets the level from the RMS of both channels to 0.2, soft-clips, then scales the peak to
    // kMusicPeak, returning samples interleaved left, right.
    double sum = 0;
    for (size_t i = 0; i < m.left.size(); ++i) sum += double(m.left[i]) * m.left[i] + double(m.right[i]) * m.right[i];
    // The max keeps an empty mix from dividing by zero; a silent mix gets gain 0 and comes out
    // silent.
    double rms = std::sqrt(sum / std::max<size_t>(1, 2 * m.left.size()));
    double gain = rms > 0 ? 0.2 / rms : 0;
    // Up to 0.6 a sample passes unchanged; above it a tanh knee bends toward 1.0 without reaching
    // it: 1.0 becomes 0.6 + 0.4 * tanh(1), about 0.905.
    auto clip = [](double v) {
        double a = std::fabs(v);
        if (a <= 0.6) return v;
        double y = 0.6 + 0.4 * std::tanh((a - 0.6) / 0.4);
        return v < 0 ? -y : y;
    };
    std::vector<float> out(m.left.size() * 2);
    double peak = 0;
    for (size_t i = 0; i < m.left.size(); ++i) {
        double a = clip(m.left[i] * gain), b = clip(m.right[i] * gain);
        out[2 * i] = static_cast<float>(a);
        out[2 * i + 1] = static_cast<float>(b);
        peak = std::max({peak, std::fabs(a), std::fabs(b)});
    }
    // The music's share of the mix, which leaves the codec its overshoot too.
    double g2 = peak > 0 ? kMusicPeak / peak : 0;
    for (float& v : out) v = static_cast<float>(v * g2);
    return out;
}

}  // namespace content
