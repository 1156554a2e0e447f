// The demo player: plays a stage by itself as a skilled player would and keeps
// what it pressed as an input script, and turns such a script into the demo
// replay "dat\demo%d.rpy" the game ships.
//
// The player looks ahead through the simulation itself: every few frames it forks
// one child per candidate input (a direction, slow or not, a polarity switch),
// each child plays its candidate on for a while from the very same state and
// reports whether the ship was hit, how close the nearest harmful bullet came and
// what the candidate scored; the parent keeps the best and plays it. Shots are
// always held, bullets of the ship's own colour count as no danger (the aura takes
// them), and a hit nothing avoided is answered with a death bomb. The search is
// deterministic: the same game gives the same script every time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SimOptions;
struct SimResult;

// What a demo plays: the stage, its character, difficulty and seed.
struct DemoSetup {
    int demo = 1;
    int stage = 1;
    int character = 0;
    int difficulty = 0;
    int32_t seed = 0;
};
// Demo 1 is stage 1 with character 0, demo 2 stage 2 with character 1. False for
// another number.
bool DemoSetupOf(int demo, DemoSetup& setup);

struct PlayerOptions {
    int step = 6;       // frames between decisions
    int window = 48;    // frames each candidate is played ahead
    int jobs = 4;       // candidates played at once
    // Frames before the search stops. Past the longest stage's end: stage 2's waves
    // take 12,000 frames and its two bosses, every attack run to its time limit,
    // 23,100 more, besides their talks.
    int maxFrames = 60000;
    int progressEvery = 0;   // a progress line on stderr every N frames (0: none)
};

struct PlayerReport {
    int frames = 0;        // frames played
    int hits = 0;          // times the ship was hit
    int livesLost = 0;
    int bombs = 0;         // death bombs pressed
    int firstHit = -1;     // frame of the first hit (1-based), -1 none
    int firstLoss = -1;    // frame of the first hit that cost a life, -1 none
    int decisions = 0;
    int switches = 0;      // polarity switches pressed
    int grazes = 0;        // the stage's grazes and absorbed bullets at the end
    int absorbs = 0;
    double seconds = 0;
    uint64_t finalHash = 0;   // the stage's state hash after the last frame
    bool inputRanOut = false; // demo playback: frames were played past the recorded input
    bool stoppedAtLimit = false;   // the search stopped at maxFrames before the stage's end
};

// Plays demo `demo`'s timeline by itself and returns the input script it played.
bool SearchDemoInput(const std::string& gameDir, int demo, const PlayerOptions& options,
                     std::string& script, PlayerReport& report, std::string& error);
// Plays a whole stage in stage practice by itself with endless lives, up to its
// clear board (the figure of its skill: how often it is hit). A search that stops
// at options.maxFrames first sets report.stoppedAtLimit.
bool SearchStage(const std::string& gameDir, int stage, int difficulty, int character, int32_t seed,
                 const PlayerOptions& options, PlayerReport& report, std::string& error);

// Frame buttons (InputFrame.buttons, frame 1 first) as an input script, and back.
std::string ButtonsToScript(const std::vector<uint8_t>& buttons);
bool ScriptToButtons(const std::string& script, std::vector<uint8_t>& buttons, std::string& error);

// Writes the demo replay of the script to outPath (a file-system path).
bool RecordDemo(const std::string& gameDir, int demo, const std::string& script, const std::string& outPath,
                std::string& error);

// Plays "dat\demo%d.rpy" of the game folder (options.playDemo) in demo playback as
// the title does: state hashes as RunSim gives them; report.firstHit and
// report.livesLost tell how it went. False with error set when it cannot start.
bool PlayDemoFile(const SimOptions& options, SimResult& result, PlayerReport& report, std::string& error);
// The same, and false with an error naming the frame when the ship is hit or the
// demo does not reach the end of its timeline (what the runner's --play-demo does).
bool RunDemoPlayback(const SimOptions& options, SimResult& result, std::string& error);

// velmora_sim's player commands (--search-demo, --search-stage, --make-demo): the
// exit status, or -1 when args hold none of them.
int RunPlayerCommand(const std::vector<std::string>& args);
