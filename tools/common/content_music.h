// The game's music, composed from a score file per track (content/music/*.txt):
// tempo, key, instruments, a chord chart for the intro and the loop body, and
// parts that play the chords as pads, bass lines, arpeggios, generated melodies,
// drum patterns or written notes. The track is rendered so that its intro ends
// exactly at the loop start the game uses and the body after it loops without a
// seam: whatever rings past the body's end (note tails, reverb) is folded back
// onto the body's start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content_source.h"
#include "content_synth.h"

namespace content {

struct Instrument {
    std::string name;
    int line = 0;
    enum class Kind { Synth, Pluck, Fm, Drum } kind = Kind::Synth;
    Wave wave = Wave::Sine;
    int unison = 1;
    double detune = 0;        // cents between the outermost unison voices
    double sub = 0;           // sine an octave below
    double duty = 0.5;
    double attack = 0.005, decay = 0.3, sustain = 0.7, release = 0.2;
    double lp = 0, lpEnv = 0, q = 0.7;
    double vibRate = 0, vibDepth = 0, vibDelay = 0.25;
    double fmRatio = 2, fmIndex = 1, fmDecay = 0.5;
    double breath = 0;        // breath noise mixed in (flutes)
    double brightness = 0.5;  // pluck: how bright the pluck's first noise is
    std::string drum;         // kick snare hat openhat clap tom shaker crash taiko rim block
    double tune = 0;          // drum pitch shift, semitones
    double vol = 0.3, pan = 0, send = 0.2;
};

struct NoteEvent {
    int instrument = 0;
    double beat = 0;    // from the section's start
    double beats = 1;   // held length
    double midi = 60;
    double velocity = 1;
};

struct ChordSpan {
    double beat = 0, beats = 4;
    int root = 0;                 // pitch class
    std::vector<int> intervals;   // from the root
    std::string name;
};

struct MusicSection {
    double beats = 0;
    int chordsLine = 0;   // the source line of its last chords
    std::vector<ChordSpan> chords;
    std::vector<NoteEvent> notes;
};

struct MusicTrack {
    std::string file;   // "stage1.ogg" (in bgm\)
    std::string sourceName;
    int line = 0;
    double tempo = 120;
    int meter = 4;
    int seed = 1;
    int keyRoot = 0;
    std::vector<int> scale{0, 2, 4, 5, 7, 9, 11};
    double reverb = 0.2, room = 0.75;
    int loopStartMs = 0;            // from the game's table
    MusicSection intro, body;       // intro may be empty (loop start 0)
    std::vector<Instrument> instruments;
};

// Reads a score. loopStartMs is the loop start the game fixes for this file; the
// intro's length at the score's tempo must meet it (within 2 ms).
MusicTrack ParseMusic(const std::vector<SourceLine>& src, int loopStartMs);

struct MusicMix {
    int64_t loopSample = 0;          // trunc(loopStartMs x 44100 / 1000)
    int64_t bodySamples = 0;
    std::vector<float> left, right;  // before mastering
};
// Renders the track. With linearRepeats = 0 the body is folded into one loop
// (the file's layout); with n > 0 it is laid out n times one after the other
// and nothing is folded (tests compare the two).
MusicMix RenderMusic(const MusicTrack& t, int linearRepeats = 0);
// Levels and soft-limits the mix (sample by sample, so the loop stays seamless)
// and interleaves it.
std::vector<float> MasterMusic(const MusicMix& m);

double NoteNameToMidi(const std::string& name, bool& ok);

}  // namespace content
