/*
 * Drives a stage headlessly to make, search for and check demo input. StageRun makes a sim folder,
 * installs the headless kit and starts the stage either as demo playback or as stage practice,
 * then steps it one frame at a time, putting buttons into the stage's replay run slots or onto the
 * pad. The searcher calls Decide every `step` frames; Decide forks one child per candidate button
 * pattern, each child plays the window ahead from the shared state and sends its Outcome back
 * through a pipe, and the parent scores them with Value. RecordDemo turns a text script into
 * replay runs and assembles a demo file; PlayDemoFile plays one back while HitWatch counts hits.
 * All of them share g_gameState, g_config and the installed kit.
 */
#include "demo_player.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "framework/config.h"
#include "framework/file_util.h"
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/input.h"
#include "framework/replay_file.h"
#include "framework/vmath.h"
#include "platform/headless/headless_kit.h"
#include "sim_runner.h"
#include "sim_setup.h"
#include "play/stage_scene.h"
#include "play/state_hash.h"

namespace fs = std::filesystem;

namespace {

// ---- input ---------------------------------------------------------------------

constexpr uint8_t kDirs = InputBit::Up | InputBit::Down | InputBit::Left | InputBit::Right;

// The raw pad mask that packs into the frame buttons b (default button masks).
uint32_t PadOf(uint8_t b) {
    // A default Config, so the masks are the default ones whatever g_config holds.
    static const Config defaults;
    uint32_t pad = 0;
    if (b & InputBit::Up) pad |= PadBit::Up;
    if (b & InputBit::Down) pad |= PadBit::Down;
    if (b & InputBit::Left) pad |= PadBit::Left;
    if (b & InputBit::Right) pad |= PadBit::Right;
    // Config button slots 0 to 3 serve Shot, Slow, Bomb and Switch in that order.
    if (b & InputBit::Shot) pad |= static_cast<uint32_t>(defaults.buttons[0]);
    if (b & InputBit::Slow) pad |= static_cast<uint32_t>(defaults.buttons[1]);
    if (b & InputBit::Bomb) pad |= static_cast<uint32_t>(defaults.buttons[2]);
    if (b & InputBit::Switch) pad |= static_cast<uint32_t>(defaults.buttons[3]);
    return pad;
}

// One frame of the buttons b as the stage records it: the direction bits push the
// stick to full strength, as they do on the pad.
ReplayRun RunOf(uint8_t b, uint8_t length) {
    // 127 is the centre; one direction gives 0 or 254, opposite directions cancel back to 127, and
    // Left+Up gives (0, 0).
    int x = 127, y = 127;
    if (b & InputBit::Left) x -= 127;
    if (b & InputBit::Right) x += 127;
    if (b & InputBit::Up) y -= 127;
    if (b & InputBit::Down) y += 127;
    return ReplayRun{b, static_cast<uint8_t>(x), static_cast<uint8_t>(y), length};
}

// ---- one stage run ---------------------------------------------------------------

// A stage in its own temp folder with the headless kit, fed frame by frame.
class StageRun {
public:
    // The scene leaves before the packs are released, and the kit is unset before hk_ is destroyed
    // after this body, so no dangling kit pointer is left installed.
    ~StageRun() {
        if (scene_) scene_->Leave();
        scene_.reset();
        ReleasePacks();
        SetKit(nullptr);
    }
    // Demo playback of the demo bytes (demo set), or stage practice (demo 0).
    bool Start(const std::string& gameDir, const DemoSetup& setup, const std::string& demoBytes, std::string& error) {
        if (!folder_.Make(fs::absolute(gameDir).string(), error)) return false;
        hk_ = std::make_unique<HeadlessKit>();
        // The kit is installed before PrimeGame and before the scene is made.
        SetKit(hk_.get());
        if (!PrimeGame(error)) return false;
        GameState& gs = g_gameState;
        gs.stage = static_cast<uint16_t>(setup.stage);
        gs.character = static_cast<uint16_t>(setup.character);
        gs.difficulty = static_cast<uint16_t>(setup.difficulty);
        if (!demoBytes.empty()) {
            // The path is relative to the current directory.
            std::ofstream(fs::path("dat") / ("demo" + std::to_string(setup.demo) + ".rpy"), std::ios::binary)
                << demoBytes;
            // In demo playback the stage field carries the demo number; DemoSetupOf makes the two
            // equal.
            gs.stage = static_cast<uint16_t>(setup.demo);
            gs.mode = GameMode::DemoPlay;
        } else {
            gs.mode = GameMode::StagePractice;
        }
        // The setup's seed becomes the headless clock's starting value.
        hk_->SetClock(setup.seed);
        scene_ = std::make_unique<Scene_Stage>();
        if (!scene_->Enter(false)) {
            error = "the stage could not start (see the log)";
            // Reset so the destructor does not call Leave on a scene that never entered.
            scene_.reset();
            return false;
        }
        return true;
    }
    // One frame; with `inject` the frame's buttons are b (searching), else the
    // replay's. True when the frame took an input.
    bool Frame(bool inject, uint8_t b) {
        GameState& gs = g_gameState;
        // Kept to tell whether this frame consumed a replay run.
        const int32_t runsBefore = gs.runCount;
        // Cleared every frame, so an injected press lasts one frame only.
        hk_->padButtons = 0;
        if (inject) {
            if (gs.mode == GameMode::DemoPlay) {
                // Only when the current run is used up and a slot is free, the buttons become the
                // run the stage reads next, one frame long: with runCount 5, slot 5 is filled.
                if (scene_->replayRun.length == 0 && gs.runCount < Scene_Stage::kMaxRuns)
                    scene_->replayRuns[gs.runCount] = RunOf(b, 1);
            } else {
                hk_->padButtons = PadOf(b);
            }
        }
        UpdatePadInput();
        const int32_t steps = scene_->playSteps;
        next_ = scene_->Frame(false);
        // 17 ms of clock a frame.
        hk_->AdvanceClock(17);
        ++frames_;
        // In demo playback a frame took input if the run count moved; in practice if playSteps
        // did.
        if (gs.mode == GameMode::DemoPlay) return gs.runCount != runsBefore;
        return scene_->playSteps != steps;
    }
    Scene_Stage& scene() { return *scene_; }
    int32_t next() const { return next_; }
    int frames() const { return frames_; }

private:
    SimFolder folder_;
    std::unique_ptr<HeadlessKit> hk_;
    std::unique_ptr<Scene_Stage> scene_;
    int32_t next_ = 0;
    int frames_ = 0;
};

// Counts the hits and lost lives of a run, frame by frame.
struct HitWatch {
    // The previous frame's state, so hits and losses are counted on entry, not on every frame
    // spent in them.
    int32_t lastState = ShipState::Normal;
    int lastHit = -1;
    void After(const Scene_Stage& s, int frame, PlayerReport& r) {
        const MyShip* ship = s.Ship();
        const int32_t state = ship ? ship->state : 0;
        if (state == ShipState::Hit && lastState != ShipState::Hit) {
            ++r.hits;
            lastHit = frame;
            if (r.firstHit < 0) r.firstHit = frame;
        }
        if (state == ShipState::Dying && lastState != ShipState::Dying) {
            ++r.livesLost;
            // The loss is dated at the hit that led to it when one was seen, so RunDemoPlayback
            // can compare it with the first hit.
            if (r.firstLoss < 0) r.firstLoss = lastHit >= 0 ? lastHit : frame;
        }
        lastState = state;
    }
};

// ---- the look-ahead -----------------------------------------------------------------

// What a candidate did over its window.
struct Outcome {
    int32_t hitAt = -1;      // frame of the window the ship was hit in, -1 none
    float minClear = 999;    // closest a harmful bullet or enemy came (px past touching)
    int32_t gain = 0;        // score gained
    // The ship's position at the end of the window.
    float endX = 0, endY = 0;
};

struct Candidate {
    uint8_t first;    // buttons of the first step's frames
    uint8_t after;    // buttons of the rest of the window
    // Without `press`, `first` is held over all of the first `step` frames.
    bool press;       // `first` carries a press (switch) on its first frame only
};

// How close harm comes to the ship now (0 or less: touching).
float Clearance(const Scene_Stage& s) {
    const MyShip* ship = s.Ship();
    // No ship, or a ship not in Normal state, counts as far from harm.
    if (!ship || ship->state != ShipState::Normal) return 999;
    const ShipTraits& t = TraitsOf(PlayedCharacter());
    // The ship's shrink depends on whether a release is running.
    const float shrink = static_cast<float>(s.ReleaseRuns() ? t.shrinkRelease : t.shrink);
    float best = 999;
    auto bullet = [&](const Attack& b) {
        // Bullets still delayed, not in Normal state or flagged harmless cannot hurt.
        if (b.delay > 0 || b.state != AttackState::Normal || (b.flags & AttackFlag::Harmless)) return;
        // A bullet whose polarity flag matches the ship's polarity is skipped.
        const bool own = (b.polarityA && ship->polarity == 0) || (b.polarityB && ship->polarity == 1);
        if (own) return;
        // Gap between edges: 20 px apart, shrink 2, radius 5 gives 13.
        const float e = GetDistance(ship->x, ship->y, b.x, b.y) - shrink - b.HitRadius();
        best = std::min(best, e);
    };
    s.eshotList.ForEach([&](const EShot& b) { bullet(b); });
    s.plaserList.ForEach([&](const PLaser& b) { bullet(b); });
    s.enemyList.ForEach([&](const Enemy& e) {
        // Enemies count as a fixed 24 px reach, with no shrink.
        best = std::min(best, GetDistance(ship->x, ship->y, e.x, e.y) - 24.0f);
    });
    return best;
}

// Runs inside a forked child, so changing the shared run here does not reach the parent. Stops at
// a hit (hitAt is the window frame), a missing ship or a scene change.
Outcome PlayAhead(StageRun& run, const Candidate& c, const PlayerOptions& o) {
    Outcome out;
    const int32_t score0 = g_gameState.scoreLow;
    for (int i = 0; i < o.window; ++i) {
        uint8_t b = i < o.step ? c.first : c.after;
        // A switch or bomb press lasts only the window's first frame.
        if (c.press && i > 0) b &= static_cast<uint8_t>(~(InputBit::Switch | InputBit::Bomb));
        run.Frame(true, b);
        const MyShip* ship = run.scene().Ship();
        if (!ship) break;
        if (ship->state == ShipState::Hit || ship->state == ShipState::Dying) {
            out.hitAt = i;
            break;
        }
        // Sampled only after frames with no hit.
        out.minClear = std::min(out.minClear, Clearance(run.scene()));
        if (run.next() != 0) break;
    }
    // Only the scoreLow field's difference counts.
    out.gain = g_gameState.scoreLow - score0;
    if (const MyShip* ship = run.scene().Ship()) {
        out.endX = ship->x;
        out.endY = ship->y;
    }
    return out;
}

// The x to line up with: the lowest enemy above the ship, else the field's middle.
float AimX(const Scene_Stage& s) {
    const MyShip* ship = s.Ship();
    float x = kFieldWidth / 2, lowest = -1e9f;
    s.enemyList.ForEach([&](const Enemy& e) {
        // Skips enemies off the field or not at least 40 px above the ship; y grows downward, so
        // the largest y left is the lowest enemy.
        if (e.x < 0 || e.x > kFieldWidth || e.y < 0 || (ship && e.y > ship->y - 40)) return;
        if (e.y > lowest) {
            lowest = e.y;
            x = e.x;
        }
    });
    return x;
}

double Value(const Outcome& r, float aimX) {
    // Every hit ranks below every clean outcome, later hits above earlier ones: a hit at frame 0
    // gives -1e9, at frame 10 -9.9e8.
    if (r.hitAt >= 0) return -1e9 + r.hitAt * 1e6;
    // Clearance counts up to 24 px, worth at most 96000.
    double v = std::min(r.minClear, 24.0f) * 4000.0;
    // Under 8 px costs more: 3 px clear takes off another 100000.
    if (r.minClear < 8) v -= (8 - r.minClear) * 20000.0;
    // Score gain counts up to 200000, worth at most 10000.
    v += std::min(r.gain, 200000) * 0.05;
    v -= std::abs(r.endX - aimX) * 12.0;
    // Pulls the ship toward x = aimX and y = 440.
    v -= std::abs(r.endY - 440.0f) * 6.0;
    return v;
}

// Shot is always held. Two slow settings times nine directions, plus a move-then-stop variant for
// each of the eight moves, make 34 candidates; 9 switch candidates follow when a switch is ready.
std::vector<Candidate> Candidates(const Scene_Stage& s) {
    static const uint8_t dirs[9] = {0,
                                    InputBit::Up,
                                    InputBit::Down,
                                    InputBit::Left,
                                    InputBit::Right,
                                    InputBit::Up | InputBit::Left,
                                    InputBit::Up | InputBit::Right,
                                    InputBit::Down | InputBit::Left,
                                    InputBit::Down | InputBit::Right};
    std::vector<Candidate> list;
    for (uint8_t slow : {uint8_t{0}, InputBit::Slow})
        for (uint8_t d : dirs) {
            const uint8_t b = static_cast<uint8_t>(InputBit::Shot | slow | d);
            list.push_back({b, b, false});
            if (d) list.push_back({b, static_cast<uint8_t>(InputBit::Shot | slow), false});
        }
    const MyShip* ship = s.Ship();
    // Switch candidates only when the counter is 0 and the ship is Normal, and never with slow.
    if (ship && ship->switchCounter == 0 && ship->state == ShipState::Normal)
        for (uint8_t d : dirs) {
            const uint8_t b = static_cast<uint8_t>(InputBit::Shot | d);
            list.push_back({static_cast<uint8_t>(b | InputBit::Switch), b, true});
        }
    return list;
}

// Plays every candidate from the current state in forked children; the best one's
// buttons for the next step.
bool Decide(StageRun& run, const PlayerOptions& o, std::vector<uint8_t>& plan, std::string& error) {
    const std::vector<Candidate> list = Candidates(run.scene());
    std::vector<Outcome> results(list.size());
    // stdio buffers are flushed so the children start with them empty.
    std::fflush(nullptr);
    // Batches of o.jobs children; o.jobs must be at least 1, as RunPlayerCommand requires.
    for (size_t first = 0; first < list.size(); first += static_cast<size_t>(o.jobs)) {
        const size_t last = std::min(list.size(), first + static_cast<size_t>(o.jobs));
        std::vector<std::pair<pid_t, int>> children;
        for (size_t i = first; i < last; ++i) {
            int fd[2];
            if (pipe(fd) != 0) {
                error = "cannot make a pipe";
                return false;
            }
            // The child gets a copy of the whole process, its stage state included.
            const pid_t pid = fork();
            if (pid < 0) {
                error = "cannot fork";
                return false;
            }
            if (pid == 0) {
                close(fd[0]);
                const Outcome r = PlayAhead(run, list[i], o);
                const ssize_t n = write(fd[1], &r, sizeof r);
                // _exit skips destructors, so the child's copy of StageRun never leaves the scene
                // or unsets the kit.
                _exit(n == static_cast<ssize_t>(sizeof r) ? 0 : 1);
            }
            // The parent drops the write end so a read from a dead child ends instead of waiting.
            close(fd[1]);
            children.emplace_back(pid, fd[0]);
        }
        for (size_t k = 0; k < children.size(); ++k) {
            Outcome r;
            // The default's Value is -1e9, the lowest there is.
            r.hitAt = 0;   // a child that reports nothing counts as a hit at once
            r.minClear = -1;
            Outcome got;
            // The Outcome crosses the pipe as raw bytes; parent and child are the same program.
            if (read(children[k].second, &got, sizeof got) == static_cast<ssize_t>(sizeof got)) r = got;
            close(children[k].second);
            int status = 0;
            // Reaps each child so none stays a zombie.
            waitpid(children[k].first, &status, 0);
            results[first + k] = r;
        }
    }
    const float aimX = AimX(run.scene());
    size_t best = 0;
    // Strict `>` keeps the earliest of equal values, so list order breaks ties.
    double bestValue = -1e18;
    for (size_t i = 0; i < list.size(); ++i) {
        const double v = Value(results[i], aimX);
        if (v > bestValue) {
            bestValue = v;
            best = i;
        }
    }
    const Candidate& c = list[best];
    plan.assign(static_cast<size_t>(o.step), c.first);
    if (c.press)
        for (size_t i = 1; i < plan.size(); ++i) plan[i] = static_cast<uint8_t>(c.first & ~InputBit::Switch);
    return true;
}

// Plays the started run to its end by itself; the buttons of every frame that took
// an input.
bool PlayByItself(StageRun& run, const PlayerOptions& o, bool endlessLives, std::vector<uint8_t>& played,
                  PlayerReport& report, std::string& error) {
    const double start = Seconds();
    HitWatch watch;
    std::vector<uint8_t> plan;
    uint8_t last = 0;
    int frame = 0;
    // The stage is over once its clear board shows: closing the board is no play.
    while (run.next() == 0 && frame < o.maxFrames && !run.scene().ClearBoardRuns()) {
        if (o.progressEvery > 0 && frame > 0 && frame % o.progressEvery == 0)
            std::fprintf(stderr, "frame %d: hits %d, lives lost %d, %.0f s\n", frame, report.hits, report.livesLost,
                         Seconds() - start);
        // A decision on frames 0, step, 2*step and so on.
        if (frame % o.step == 0) {
            if (!Decide(run, o, plan, error)) return false;
            ++report.decisions;
        }
        uint8_t b = plan[static_cast<size_t>(frame % o.step)];
        // A hit nothing avoided: the death bomb, while there is one.
        const MyShip* ship = run.scene().Ship();
        // A new press is needed: the bomb goes only if it was not held last frame. Directions are
        // cleared from that frame.
        if (ship && ship->state == ShipState::Hit && g_gameState.bombs > 0 && !(last & InputBit::Bomb)) {
            b = static_cast<uint8_t>((b & ~kDirs) | InputBit::Bomb);
            ++report.bombs;
        }
        // Stage search keeps lives at 3 so the run goes on to the end.
        if (endlessLives && g_gameState.lives < 3) g_gameState.lives = 3;
        // Only frames that took input are kept, so the script's frames line up with the runs the
        // stage reads.
        if (run.Frame(true, b)) played.push_back(b);
        // Counts presses, not frames held.
        if ((b & InputBit::Switch) && !(last & InputBit::Switch)) ++report.switches;
        last = b;
        ++frame;
        // Called after the increment, so frames count from 1.
        watch.After(run.scene(), frame, report);
    }
    report.frames = frame;
    // True only when the loop ended at maxFrames.
    report.stoppedAtLimit = run.next() == 0 && !run.scene().ClearBoardRuns();
    report.grazes = g_gameState.grazeStage;
    report.absorbs = g_gameState.absorbStage;
    report.seconds = Seconds() - start;
    report.finalHash = StageStateHash(run.scene());
    return true;
}

std::string NoDemoError(int demo) { return "there is no demo " + std::to_string(demo) + " (1 or 2)"; }

}  // namespace

bool DemoSetupOf(int demo, DemoSetup& setup) {
    // Demo n plays stage n with character n-1 on difficulty 1 and a fixed seed of its own.
    if (demo != 1 && demo != 2) return false;
    setup.demo = demo;
    setup.stage = demo;
    setup.character = demo - 1;
    setup.difficulty = 1;
    setup.seed = 20260101 + demo;
    return true;
}

// Writes one line per run of equal frames, frames counted from 1, the span padded to 12 columns
// then the held names in table order: three frames of Shot then Shot+Left give "1-2 shot" and "3
// left shot".
std::string ButtonsToScript(const std::vector<uint8_t>& buttons) {
    static const struct {
        uint8_t bit;
        const char* name;
    } names[] = {{InputBit::Up, "up"},       {InputBit::Down, "down"}, {InputBit::Left, "left"},
                 {InputBit::Right, "right"}, {InputBit::Shot, "shot"}, {InputBit::Slow, "slow"},
                 {InputBit::Bomb, "bomb"},   {InputBit::Switch, "switch"}};
    std::string out;
    size_t i = 0;
    while (i < buttons.size()) {
        size_t j = i;
        while (j + 1 < buttons.size() && buttons[j + 1] == buttons[i]) ++j;
        // Idle runs get no line.
        if (buttons[i] != 0) {
            char span[48];
            if (j > i) std::snprintf(span, sizeof span, "%zu-%zu", i + 1, j + 1);
            else std::snprintf(span, sizeof span, "%zu", i + 1);
            char padded[64];
            std::snprintf(padded, sizeof padded, "%-12s", span);
            std::string line = padded;
            for (const auto& n : names)
                if (buttons[i] & n.bit) line += std::string(" ") + n.name;
            out += line + "\n";
        }
        i = j + 1;
    }
    // The last frame is named even when nothing is held on it, so the script keeps its length.
    if (!buttons.empty() && buttons.back() == 0) out += std::to_string(buttons.size()) + "\n";
    return out;
}

bool ScriptToButtons(const std::string& script, std::vector<uint8_t>& buttons, std::string& error) {
    ScriptedFrames frames;
    // A parse failure returns before g_config is touched.
    if (!frames.Parse(script, error)) return false;
    static const Config defaults;
    const Config saved = g_config;
    // PackInput reads the button masks from g_config, so the defaults stand in while packing,
    // matching PadOf; the user's config is restored after.
    g_config = defaults;
    buttons.clear();
    for (int f = 1; f <= frames.LastFrame(); ++f) buttons.push_back(PackInput(frames.PadFor(f)));
    g_config = saved;
    return true;
}

bool RecordDemo(const std::string& gameDir, int demo, const std::string& script, const std::string& outPath,
                std::string& error) {
    DemoSetup setup;
    if (!DemoSetupOf(demo, setup)) {
        error = NoDemoError(demo);
        return false;
    }
    std::vector<uint8_t> buttons;
    if (!ScriptToButtons(script, buttons, error)) return false;
    // The runs as the stage records them.
    std::vector<ReplayRun> runs;
    for (uint8_t b : buttons) {
        // Equal frames merge up to 255 a run: 600 equal frames give 255, 255 and 90.
        if (!runs.empty() && runs.back().buttons == b && runs.back().length < 255) ++runs.back().length;
        else runs.push_back(RunOf(b, 1));
    }
    if (runs.size() > static_cast<size_t>(kMaxReplayRuns)) {
        error = "the input is longer than a replay holds";
        return false;
    }
    // Resolved against the current directory before the sim folder is made.
    const std::string out = fs::absolute(outPath).string();
    SimFolder folder;
    if (!folder.Make(fs::absolute(gameDir).string(), error)) return false;
    const int32_t count = static_cast<int32_t>(runs.size());
    if (!WriteInputRecord(setup.stage, 0, 0, runs.data(), count)) {
        error = "cannot write the input record";
        return false;
    }
    ReplayHeader h;
    h.mode = ReplayMode::Practice;
    h.difficulty = static_cast<uint16_t>(setup.difficulty);
    h.character = static_cast<uint16_t>(setup.character);
    h.stage = static_cast<uint16_t>(setup.stage);
    h.shotType = 0;
    ReplayAssembler a;
    a.AddHeader(h);
    PracticeSummary summary;
    summary.runCount = count;
    summary.seed = setup.seed;
    a.AddPracticeSummary(summary);
    std::string failure;
    AtomicFile file;
    // The record file's size is its header plus 4 bytes a run.
    if (!a.AddRecordFile(InputRecordPath(setup.stage).c_str(), InputRecordHeader::kSize + 4 * runs.size()) ||
        !file.Create(DemoReplayPath(demo).c_str()) || !a.Commit(file, &failure)) {
        error = "cannot assemble the demo: " + failure;
        return false;
    }
    std::error_code ec;
    // Copies the assembled demo from the dat folder under the current directory to the requested
    // path.
    fs::copy_file(fs::path("dat") / ("demo" + std::to_string(demo) + ".rpy"), out,
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot write " + out;
        return false;
    }
    return true;
}

bool SearchDemoInput(const std::string& gameDir, int demo, const PlayerOptions& options, std::string& script,
                     PlayerReport& report, std::string& error) {
    report = PlayerReport();
    DemoSetup setup;
    if (!DemoSetupOf(demo, setup)) {
        error = NoDemoError(demo);
        return false;
    }
    // An empty demo of the right stage: the player feeds its runs as it goes.
    const std::string empty = (fs::temp_directory_path() / ("velmora-empty-demo-" + std::to_string(getpid()))).string();
    // An empty script gives a demo with no runs.
    if (!RecordDemo(gameDir, demo, "", empty, error)) return false;
    std::string bytes;
    const bool read = ReadText(empty, bytes);
    std::error_code ec;
    fs::remove(empty, ec);
    if (!read) {
        error = "cannot read the empty demo";
        return false;
    }
    StageRun run;
    // The demo bytes are not empty, so the stage starts in demo playback and the player fills its
    // runs frame by frame.
    if (!run.Start(gameDir, setup, bytes, error)) return false;
    std::vector<uint8_t> played;
    // Lives are not kept up: a demo search plays with real lives.
    if (!PlayByItself(run, options, false, played, report, error)) return false;
    script = ButtonsToScript(played);
    return true;
}

bool SearchStage(const std::string& gameDir, int stage, int difficulty, int character, int32_t seed,
                 const PlayerOptions& options, PlayerReport& report, std::string& error) {
    report = PlayerReport();
    DemoSetup setup;
    setup.demo = 0;
    setup.stage = stage;
    setup.character = character;
    setup.difficulty = difficulty;
    setup.seed = seed;
    StageRun run;
    if (!run.Start(gameDir, setup, "", error)) return false;
    std::vector<uint8_t> played;
    return PlayByItself(run, options, true, played, report, error);
}

bool PlayDemoFile(const SimOptions& o, SimResult& result, PlayerReport& report, std::string& error) {
    result = SimResult();
    report = PlayerReport();
    DemoSetup setup;
    if (!DemoSetupOf(o.playDemo, setup)) {
        error = NoDemoError(o.playDemo);
        return false;
    }
    const fs::path file = fs::absolute(o.gameDir) / "dat" / ("demo" + std::to_string(setup.demo) + ".rpy");
    std::string bytes;
    if (!ReadText(file.string(), bytes)) {
        error = "cannot read " + file.string();
        return false;
    }
    ReplayFile parsed;
    // A null result means the replay passed.
    if (CheckReplay(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &parsed, nullptr) != nullptr) {
        error = file.string() + " does not pass the replay check";
        return false;
    }
    // Once the stage's run count passes the runs stored, the recorded input has run out.
    const int32_t storedRuns = static_cast<int32_t>(parsed.stages[0].runs.size());
    StageRun run;
    if (!run.Start(o.gameDir, setup, bytes, error)) return false;
    HitWatch watch;
    const double start = Seconds();
    while (run.next() == 0 && run.frames() < o.maxFrames) {
        const int32_t before = run.scene().playSteps;
        // `false` plays the replay's own input.
        if (run.Frame(false, 0) && g_gameState.runCount > storedRuns) report.inputRanOut = true;
        watch.After(run.scene(), run.frames(), report);
        const int32_t step = run.scene().playSteps;
        // A state is kept each time playSteps reaches a new multiple of hashEvery.
        if (o.hashEvery > 0 && step != before && step % o.hashEvery == 0) {
            result.states.push_back(SummariseStageState(run.scene()));
            result.hashes.emplace_back(step, result.states.back().total);
        }
    }
    result.frames = run.frames();
    result.playSteps = run.scene().playSteps;
    result.finalState = SummariseStageState(run.scene());
    result.finalHash = result.finalState.total;
    result.lastScene = run.next();
    result.seconds = Seconds() - start;
    report.frames = run.frames();
    report.finalHash = result.finalHash;
    return true;
}

bool RunDemoPlayback(const SimOptions& o, SimResult& result, std::string& error) {
    PlayerReport report;
    if (!PlayDemoFile(o, result, report, error)) return false;
    const std::string name = "demo " + std::to_string(o.playDemo);
    // A hit fails the demo even when a death bomb saves the life: a demo shows clean play.
    if (report.hits > 0) {
        // The life counts as lost by this hit when the first loss dates to the first hit.
        const bool lost = report.livesLost > 0 && report.firstLoss == report.firstHit;
        error = name + ": the ship was hit at frame " + std::to_string(report.firstHit) +
                (lost ? " and lost a life" : "") +
                "; the play no longer flies clear: make its input again (velmora_sim --search-demo)";
        return false;
    }
    if (report.inputRanOut) {
        error = name + ": its recorded input runs out before the end of its timeline";
        return false;
    }
    // A finished demo must come back to the title scene.
    if (result.lastScene != SceneId::Title) {
        error = name + ": it did not reach the end of its timeline in " + std::to_string(result.frames) + " frames";
        return false;
    }
    return true;
}

// Returns -1 when no command of its own was given, so the caller can try others; 2 on a bad
// argument, 1 on failure, 0 on success.
int RunPlayerCommand(const std::vector<std::string>& args) {
    std::string gameDir, input, output, command;
    int which = 0, difficulty = 0, character = 0;
    int32_t seed = 1;
    PlayerOptions po;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has = i + 1 < args.size();
        auto number = [&](int& out) {
            if (!has) return false;
            char* end = nullptr;
            const long n = std::strtol(args[i + 1].c_str(), &end, 10);
            // Rejects an empty value, trailing characters, negatives and values over INT_MAX.
            if (args[i + 1].empty() || *end != 0 || n < 0 || n > INT_MAX) return false;
            out = static_cast<int>(n);
            ++i;
            return true;
        };
        bool ok = true;
        if (a == "--search-demo" || a == "--search-stage" || a == "--make-demo") {
            command = a;
            ok = number(which);
        } else if (a == "--game" && has) gameDir = args[++i];
        else if (a == "--input" && has) input = args[++i];
        else if (a == "--out" && has) output = args[++i];
        else if (a == "--difficulty") ok = number(difficulty) && difficulty <= 5;
        else if (a == "--character") ok = number(character) && character <= 2;
        else if (a == "--seed") ok = number(seed);
        else if (a == "--jobs") ok = number(po.jobs) && po.jobs >= 1;
        else if (a == "--step") ok = number(po.step) && po.step >= 1 && po.step <= po.window;
        else if (a == "--frames") ok = number(po.maxFrames) && po.maxFrames >= 1;
        else if (a == "--progress") ok = number(po.progressEvery);
        else ok = false;
        if (!ok) {
            // Before a command is seen an unknown argument is not this function's: -1.
            if (command.empty()) return -1;
            std::fprintf(stderr, "velmora_sim: bad argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (command.empty()) return -1;
    if (gameDir.empty()) {
        std::fprintf(stderr, "velmora_sim: --game is needed\n");
        return 2;
    }
    std::string error;
    PlayerReport report;
    if (command == "--make-demo") {
        // The build's step: the demo from its committed input, then played back.
        std::string script;
        // An empty or unreadable input path leaves error set, which skips the recording below.
        if (input.empty() || !ReadText(input, script)) error = "cannot read the input script '" + input + "'";
        const std::string out = (fs::path(gameDir) / "dat" / ("demo" + std::to_string(which) + ".rpy")).string();
        if (error.empty() && RecordDemo(gameDir, which, script, out, error)) {
            SimOptions o;
            o.gameDir = gameDir;
            o.playDemo = which;
            SimResult r;
            if (RunDemoPlayback(o, r, error)) {
                std::printf("demo %d: %d frames to the end of its timeline, no hit\n", which, r.frames);
                return 0;
            }
            // A demo that is hit still ships; its test names the frame.
            std::fprintf(stderr, "velmora_sim: warning: %s\n", error.c_str());
            // A demo that fails its playback still returns 0.
            return 0;
        }
    } else if (command == "--search-demo") {
        std::string script;
        if (SearchDemoInput(gameDir, which, po, script, report, error)) {
            DemoSetup setup;
            DemoSetupOf(which, setup);
            std::string text = "# Demo " + std::to_string(which) + "'s input, made by velmora_sim --search-demo " +
                               std::to_string(which) + ":\n# stage " + std::to_string(setup.stage) +
                               ", character " + std::to_string(setup.character) + ", difficulty " +
                               std::to_string(setup.difficulty) + ". Frames count from 1.\n" + script;
            if (!output.empty()) {
                // Written beside the target then renamed, so the output is replaced whole.
                const std::string tmp = output + ".tmp";
                std::ofstream(tmp, std::ios::binary) << text;
                std::error_code ec;
                fs::rename(tmp, output, ec);
                if (ec) error = "cannot write " + output;
            } else {
                std::fputs(text.c_str(), stdout);
            }
        }
    } else {
        // Its result is not needed here: failure shows in error.
        SearchStage(gameDir, which, difficulty, character, seed, po, report, error);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "velmora_sim: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr,
                 "frames %d\nhits %d\nlives-lost %d\ndeath-bombs %d\nfirst-hit %d\nswitches %d\ngrazes %d\n"
                 "absorbs %d\ndecisions %d\nseconds %.1f\n",
                 report.frames, report.hits, report.livesLost, report.bombs, report.firstHit, report.switches,
                 report.grazes, report.absorbs, report.decisions, report.seconds);
    // The figures of a stage search cover the whole stage, or the search fails.
    if (command == "--search-stage" && report.stoppedAtLimit) {
        // The report above was still printed before this failure.
        std::fprintf(stderr,
                     "velmora_sim: stopped at the frame limit (--frames %d) before stage %d's clear board: "
                     "the figures above cover only the frames played\n",
                     po.maxFrames, which);
        return 1;
    }
    return 0;
}
