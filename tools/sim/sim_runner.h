// Runs stages with no window and no drawing, from a built game folder: a replay to
// its end, or a scripted input that can be saved as a replay. Prints nothing; the
// caller reads the result. The state hash trace is keyed by play steps (frames in
// which the play ran), so a recording with pauses and its playback line up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "play/state_hash.h"

class HeadlessKit;

struct SimOptions {
    std::string gameDir;         // built game folder (dat\stage.dat and the other packs)
    std::string replay;          // a replay to play back (file-system path); empty: scripted run
    std::string mode = "practice";   // practice | story | spell
    int stage = 1;
    int spell = 0;               // spell practice: the spell (0..8)
    int difficulty = 0;
    int character = 0;
    int32_t seed = 0;
    std::string input;           // input script (file-system path); empty: no input
    std::string inputText;       // or the script itself
    std::string record;          // save the run as a replay here (file-system path)
    int hashEvery = 0;           // hash every N play steps (0: none)
    bool totalsOnly = false;     // keep each traced step's whole-state hash alone (no states)
    int maxFrames = 200000;      // stop after this many frames
    bool draw = false;           // draw every frame (drawing must not change a thing)
    bool testBoss = false;       // boss events bring the test boss
    bool shooter = false;        // the test shooter fires every movement type, lasers, particles
    bool peak = false;           // keep the bullet, node and particle pools at their peak
    bool endlessLives = false;   // lives topped up every frame: a run never ends in a game over
    int playDemo = 0;            // 1 or 2: play the game folder's demo (demo_player.h)
    // Benchmarks: run on this kit instead of a plain headless one (it may send the
    // sound calls on, to a mixer); call afterPrime once the game's globals are set
    // (in the run's working folder: false stops the run), and afterFrame once a
    // frame has run and the clock moved on by frameMs.
    HeadlessKit* kit = nullptr;
    std::function<bool(std::string& error)> afterPrime;
    std::function<void(int frameMs)> afterFrame;
};

struct SimResult {
    int frames = 0;              // scene frames run
    int playSteps = 0;           // play steps run, over every stage played
    uint64_t finalHash = 0;
    std::vector<std::pair<int, uint64_t>> hashes;   // (play step, hash)
    std::vector<StageStateSummary> states;          // the state behind each of hashes (none with totalsOnly)
    StageStateSummary finalState;                   // behind finalHash
    double seconds = 0;          // wall time of the frames (for the frames-per-second figure)
    int32_t lastScene = 0;       // the scene id the run ended with (0: stopped by maxFrames)
};

// One frame of scripted pad input: held buttons by name.
struct ScriptedFrames {
    // Parses "FROM-TO names..." or "FRAME names..." lines ('#' starts a comment).
    // Names: up down left right shot slow bomb switch pause. False with a message
    // naming the line for anything else.
    bool Parse(const std::string& text, std::string& error);
    // The raw pad mask for a frame (1-based), with the default button masks.
    uint32_t PadFor(int frame) const;
    int LastFrame() const { return last; }

    struct Range {
        int from, to;
        uint32_t pad;
    };
    std::vector<Range> ranges;
    int last = 0;
};

// Reads a whole file (file-system path). False when it cannot be read.
bool ReadText(const std::string& path, std::string& out);

// Runs the simulation. False with error set when it cannot start.
bool RunSim(const SimOptions& options, SimResult& result, std::string& error);

// Reads the command line's options (without the program name). False with error
// set for an unknown or malformed option or a value out of range; help is set
// for --help.
bool ParseSimArgs(const std::vector<std::string>& args, SimOptions& options, bool& help,
                  std::string& error);

// The result as the runner prints it: the 'hash' lines, 'frames', 'steps' and
// 'final' (the lines golden traces keep, see sim_trace.h), then 'fps' and 'realtime'.
std::string FormatSimResult(const SimResult& result, bool withSpeed);
