/*
 * Runs the game's stage scene with no window, either playing back a replay or driving it from a
 * scripted pad input, and gathers frame counts, periodic state hashes and a final state summary.
 * RunSim parses the script with ScriptedFrames, makes a SimFolder working folder, installs a
 * headless kit and primes the game's globals. It then loops over stage scenes until the play
 * leaves the stage or the frame limit is reached, and a scripted run may afterwards be saved as a
 * replay through the game's own replay code. ParseSimArgs fills SimOptions from a command line and
 * range-checks it, and FormatSimResult renders a SimResult in sim_trace's line format. The game
 * globals, the kit and the working folder are process-wide, and each run sets them up and tears
 * them down again.
 */
#include "sim_runner.h"

#include <time.h>
#include <unistd.h>

#include <climits>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "framework/config.h"
#include "framework/data_pack.h"
#include "framework/game_state.h"
#include "framework/input.h"
#include "framework/random.h"
#include "framework/records.h"
#include "framework/replay_file.h"
#include "framework/resources.h"
#include "platform/headless/headless_kit.h"
#include "play/stage_scene.h"
#include "play/state_hash.h"
#include "demo_player.h"
#include "sim_setup.h"
#include "sim_trace.h"
#include "test_boss.h"
#include "test_shooter.h"

namespace fs = std::filesystem;

namespace {

// A CP932 line of the game (a check's log line) for the terminal: UTF-8, no line end.
std::string Readable(const std::string& sjis) {
    // Sized at three output bytes per input byte plus a little slack; only the n bytes the
    // converter reports are kept.
    std::vector<char> utf8(sjis.size() * 3 + 4);
    const size_t n = Cp932ToUtf8(sjis.data(), sjis.size(), utf8.data(), utf8.size());
    std::string out(utf8.data(), n);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The last line the run wrote to its log, without its time stamp ("" when none).
std::string LastLogLine() {
    std::string log;
    // A missing or unreadable log gives an empty string, so an error message built with it then
    // ends with nothing after its colon.
    if (!ReadText("Log.txt", log)) return "";
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
    // Trailing line ends were stripped first, so the last '\n' found ends the line before the last
    // one; with none, the whole log is taken as the one line.
    const size_t start = log.find_last_of('\n');
    std::string line = log.substr(start == std::string::npos ? 0 : start + 1);
    // Everything up to and including the first colon is taken as the time stamp and dropped; a
    // line with no colon is kept whole.
    const size_t colon = line.find(':');
    if (colon != std::string::npos) line.erase(0, colon + 1);
    return Readable(line);
}

// restartFrame: the frame a menu restarted the play on (0: never).
bool SaveRecordedReplay(const SimOptions& o, int restartFrame, std::string& error) {
    // A restart throws the stage's input record away and starts a new play; the game
    // never saves the play that went before it, and a replay holds one play from its
    // start: what was played has no replay.
    if (restartFrame > 0) {
        error = "--record: the play was restarted from its menu at frame " + std::to_string(restartFrame) +
                ", and a replay cannot hold a play with a restart in it; nothing was saved to " + o.record;
        return false;
    }
    if (!g_gameState.replaySavable) {
        error = "--record: the game would not save this play as a replay (a continue was used, or its input "
                "outgrew what a replay holds); nothing was saved to " + o.record;
        return false;
    }
    // The replay is put together as the replay screen saves one, on a fixed date.
    ReplayInfo info;
    if (!BuildReplayInfo(g_gameState, 20260101, info)) {
        error = "cannot read the stage records of the run";
        return false;
    }
    // The game writes the replay inside the working folder under its own backslash path; it is
    // then copied out as rpy/sim.rpy to the absolute record path RunSim worked out before it
    // entered the folder.
    if (!SaveReplayFromStageRecords("rpy\\sim.rpy", info, g_config.shotType, g_gameState.seed, {})) {
        error = "cannot assemble the replay";
        return false;
    }
    std::error_code ec;
    // overwrite_existing replaces an older file at the record path, and the error_code form
    // reports a failed copy instead of throwing.
    fs::copy_file("rpy/sim.rpy", o.record, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot write " + o.record;
        return false;
    }
    return true;
}

}  // namespace

bool ReadText(const std::string& path, std::string& out) {
    // Binary mode keeps the bytes exactly as stored, with no line-end translation, which replay
    // files need.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Appends to ranges and raises last without clearing either, so parsing a second text adds to the
// script already held.
bool ScriptedFrames::Parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Text after '#' is cut before the words are split, so a blank or comment-only line has no
        // first word and is skipped.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string span;
        if (!(words >> span)) continue;
        Range r{0, 0, 0};
        char* end = nullptr;
        // strtol reads the first number and leaves end just past it. For "10-20", from is 10, end
        // stops at '-', and the second strtol reads 20. A span that is not a number leaves end at
        // its start, so *end is not the terminator and the line is refused.
        r.from = static_cast<int>(std::strtol(span.c_str(), &end, 10));
        r.to = r.from;
        if (*end == '-') r.to = static_cast<int>(std::strtol(end + 1, &end, 10));
        // Refused: trailing characters, a frame below 1 (frames are 1-based), or a range running
        // backwards such as "20-10".
        if (*end != 0 || r.from < 1 || r.to < r.from) {
            error = "input line " + std::to_string(number) + ": bad frame range '" + span + "'";
            return false;
        }
        // A default Config supplies the button masks, so a script maps to the same bits whatever
        // the run's config holds; it is built once, on first use.
        static const Config defaults;
        std::string name;
        // Every remaining word must be a button name; a range with none is kept with an empty mask
        // and still raises last.
        while (words >> name) {
            if (name == "up") r.pad |= PadBit::Up;
            else if (name == "down") r.pad |= PadBit::Down;
            else if (name == "left") r.pad |= PadBit::Left;
            else if (name == "right") r.pad |= PadBit::Right;
            else if (name == "shot") r.pad |= static_cast<uint32_t>(defaults.buttons[0]);
            else if (name == "slow") r.pad |= static_cast<uint32_t>(defaults.buttons[1]);
            else if (name == "bomb") r.pad |= static_cast<uint32_t>(defaults.buttons[2]);
            else if (name == "switch") r.pad |= static_cast<uint32_t>(defaults.buttons[3]);
            else if (name == "pause") r.pad |= static_cast<uint32_t>(defaults.buttons[4]);
            else {
                error = "input line " + std::to_string(number) + ": unknown button '" + name + "'";
                return false;
            }
        }
        ranges.push_back(r);
        if (r.to > last) last = r.to;
    }
    return true;
}

// Every range covering the frame contributes, so overlapping ranges combine: with "1-10 up" and "5
// shot", frame 5 gets up|shot, and a frame outside every range gets 0. The cost per frame grows
// with the number of ranges.
uint32_t ScriptedFrames::PadFor(int frame) const {
    uint32_t pad = 0;
    for (const Range& r : ranges)
        if (frame >= r.from && frame <= r.to) pad |= r.pad;
    return pad;
}

bool RunSim(const SimOptions& options, SimResult& result, std::string& error) {
    result = SimResult();
    // Demo playback takes its own path and skips every step below.
    if (options.playDemo != 0) return RunDemoPlayback(options, result, error);
    // Paths are taken before the run moves into its own working folder.
    SimOptions o = options;
    // fs::absolute resolves against the current folder, which SimFolder changes below, so the game
    // folder and record path are fixed here; the input and replay files are read before the
    // change.
    if (!o.record.empty()) o.record = fs::absolute(o.record).string();
    o.gameDir = fs::absolute(o.gameDir).string();
    ScriptedFrames script;
    std::string text = o.inputText;
    // A script file, when given, replaces inputText; with neither, the empty script gives a pad of
    // 0 on every frame.
    if (!o.input.empty() && !ReadText(o.input, text)) {
        error = "cannot read the input script " + o.input;
        return false;
    }
    if (!script.Parse(text, error)) return false;
    // A replay file given is played or refused, even an empty one.
    const bool playback = !o.replay.empty();
    std::string replayBytes;
    if (playback && !ReadText(o.replay, replayBytes)) {
        error = "cannot read the replay " + o.replay;
        return false;
    }
    // The mode is checked even for a playback, whose branch below does not read it.
    if (o.mode != "practice" && o.mode != "story" && o.mode != "spell") {
        error = "unknown mode " + o.mode;
        return false;
    }

    // Declared before kitReset, so it is destroyed after it: the packs are released and the kit
    // cleared first, then the old folder is restored and the temp one removed.
    SimFolder folder;
    if (!folder.Make(o.gameDir, error)) return false;
    std::unique_ptr<HeadlessKit> own;
    HeadlessKit* hk = o.kit;
    // A caller's kit is used as it is; otherwise one is owned here and freed on return, after
    // KitReset has cleared it from the game.
    if (!hk) {
        own = std::make_unique<HeadlessKit>();
        hk = own.get();
    }
    SetKit(hk);
    // Its destructor runs on every return from here on, error or not, so no pack stays loaded and
    // the game keeps no pointer to a kit about to be freed.
    struct KitReset {
        ~KitReset() {
            ReleasePacks();
            SetKit(nullptr);
        }
    } kitReset;
    if (!PrimeGame(error)) return false;
    // The run keeps the game's log in its folder; every line also goes to stderr, so
    // a stage that refuses to start says why.
    CreateLogFile();
    // afterPrime runs inside the working folder once the globals are primed; false from it ends
    // the run with the error it set.
    if (o.afterPrime && !o.afterPrime(error)) return false;

    GameState& gs = g_gameState;
    gs.difficulty = static_cast<uint16_t>(o.difficulty);
    gs.character = static_cast<uint16_t>(o.character);
    int storyStages = 0;   // story replay: stages in the file
    if (playback) {
        // The replay bytes are written into the working folder's rpy folder, checked in memory,
        // then loaded through the game's own path as the slot set below.
        std::ofstream("rpy/ombrel_replay01.rpy", std::ios::binary) << replayBytes;
        ReplayFile file;
        // A non-null result is the check's message in the game's charset, converted for the error
        // text.
        if (const char* bad = CheckReplay(reinterpret_cast<const uint8_t*>(replayBytes.data()),
                                          replayBytes.size(), nullptr, nullptr)) {
            error = "the replay " + options.replay + " does not pass its check: " + Readable(bad);
            return false;
        }
        if (!LoadReplayFile("rpy\\ombrel_replay01.rpy", file)) {
            error = "the replay " + options.replay + " cannot be read: " + LastLogLine();
            return false;
        }
        // Only a story replay plays on past its first stage; for any other replay storyStages
        // stays 0, so the loop below ends after one stage.
        storyStages = file.header.mode == ReplayMode::Story ? file.stageCount : 0;
        gs.mode = GameMode::ReplayPlayback;
        gs.replaySlot = 1;
        gs.stage = 1;
    } else {
        gs.mode = o.mode == "story" ? GameMode::Story : GameMode::StagePractice;
        // A story run always starts at stage 1; --stage applies to stage and spell practice.
        gs.stage = static_cast<uint16_t>(o.mode == "story" ? 1 : o.stage);
        if (o.mode == "spell") {
            gs.mode = GameMode::SpellPractice;
            gs.practiceSpell = o.spell;
        }
    }
    // The stage takes its seed from the clock at entry.
    hk->SetClock(o.seed);

    std::optional<TestBossStandIn> standIn;
    // Constructed only with --test-boss, and it lives for the whole loop below.
    if (o.testBoss) standIn.emplace();
    int stagesPlayed = 0;
    int stepBase = 0;   // play steps of the stages before this one
    int restartFrame = 0;   // the frame a menu restarted the play on (0: never)
    const double start = Seconds();
    // One pass per stage scene; frames, hashes and the play step count carry on across stages.
    for (;;) {
        auto scene = std::make_unique<Scene_Stage>();
        if (!scene->Enter(false)) {
            error = "the stage could not start: " + LastLogLine();
            return false;
        }
        ++stagesPlayed;
        const uint16_t stageAtEntry = gs.stage;
        int32_t next = 0;
        int32_t shotAt = -1;   // the play step the shooter last acted for
        // next is the scene the stage asks for, and 0 keeps playing. result.frames counts over
        // every stage, so maxFrames caps the whole run, and the script is looked up by this
        // run-wide frame.
        while (next == 0 && result.frames < o.maxFrames) {
            ++result.frames;
            hk->padButtons = script.PadFor(result.frames);
            UpdatePadInput();
            const int before = scene->playSteps;
            // shotAt keeps the shooter and the peak fill to one call per play step: a frame in
            // which the play did not advance has the same before, so it is skipped. Nothing runs
            // while there is no ship.
            if ((o.shooter || o.peak) && before + 1 != shotAt && scene->Ship()) {
                shotAt = before + 1;
                if (o.shooter) RunTestShooter(*scene, shotAt);
                if (o.peak) FillPeakLoad(*scene);
            }
            // Topped up before each frame runs, so every frame starts with at least 3 lives.
            if (o.endlessLives && gs.lives < 3) gs.lives = 3;
            next = scene->Frame(o.draw);
            // Nobody reads the draws of a run on its own kit: kept, a drawn run would
            // hold every call of every frame.
            if (own) hk->ClearCalls();
            // Each frame moves the kit's clock on by 17 ms, close to 1/60 s, and afterFrame is
            // given the same figure.
            hk->AdvanceClock(17);
            if (o.afterFrame) o.afterFrame(17);
            // Hashes are keyed by run-wide play step. Example: with hashEvery 60 and a first stage
            // of 1000 steps, stepBase is 1000 in stage 2, so that stage's step 200 is hashed as
            // step 1200. A frame that ran no play step is never hashed.
            if (o.hashEvery > 0 && scene->playSteps != before) {
                const int step = stepBase + scene->playSteps;
                if (step % o.hashEvery == 0) {
                    // totalsOnly keeps just the hash; otherwise the summary is kept and its total
                    // is the hash, so states and hashes stay the same length for FormatSimResult.
                    if (o.totalsOnly) {
                        result.hashes.emplace_back(step, StageStateHash(*scene));
                    } else {
                        result.states.push_back(SummariseStageState(*scene));
                        result.hashes.emplace_back(step, result.states.back().total);
                    }
                }
            }
        }
        // Overwritten after each stage, so it ends as the last stage's state.
        result.finalState = SummariseStageState(*scene);
        result.finalHash = result.finalState.total;
        // Added before the scene is freed, so the next stage's steps are counted on from here.
        stepBase += scene->playSteps;
        scene->Leave();
        scene.reset();
        result.lastScene = next;
        // The stage again without moving on to the next one: the menu's restart
        // (practice: the same stage; story: the first).
        if (next == SceneId::Stage && gs.stage <= stageAtEntry && restartFrame == 0) restartFrame = result.frames;
        // A story game runs on into its next stage; a story replay plays its stages in turn.
        if (next == SceneId::Stage && gs.mode == GameMode::Story) continue;
        // A story replay moves on to its next stage here. Example: a three-stage replay ends stage
        // 1 with stagesPlayed 1, so stage 2 is set; after stage 3, 3 > 3 fails and the loop ends.
        if (next == SceneId::Replay && storyStages > stagesPlayed) {
            gs.mode = GameMode::ReplayPlayback;
            gs.stage = static_cast<uint16_t>(stagesPlayed + 1);
            continue;
        }
        // Any other scene, or the 0 left when the frame limit stopped the stage, ends the run.
        break;
    }
    result.playSteps = stepBase;
    result.seconds = Seconds() - start;
    // A playback is never recorded again; a failed save fails the run after the result has been
    // filled in.
    if (!o.record.empty() && !playback && !SaveRecordedReplay(o, restartFrame, error)) return false;
    return true;
}

// Options are applied in order, and a repeated one keeps its last value; validation runs only
// after every argument is read and reports just the first bad value.
bool ParseSimArgs(const std::vector<std::string>& args, SimOptions& o, bool& help, std::string& error) {
    help = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // text and number consume the following argument by advancing i, so an option that takes a
        // value fails when it is the last argument.
        const bool hasValue = i + 1 < args.size();
        auto text = [&](std::string& out) {
            if (!hasValue) return false;
            out = args[++i];
            return true;
        };
        auto number = [&](int& out) {
            if (!hasValue) return false;
            const std::string& v = args[++i];
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // Rejects an empty value, trailing characters such as "12x", and anything outside the
            // int32 range.
            if (v.empty() || *end != 0 || n < INT32_MIN || n > INT32_MAX) return false;
            out = static_cast<int>(n);
            return true;
        };
        bool ok = true;
        int seed = 0;
        if (a == "--game") ok = text(o.gameDir);
        else if (a == "--replay") ok = text(o.replay);
        else if (a == "--mode") ok = text(o.mode);
        else if (a == "--stage") ok = number(o.stage);
        else if (a == "--spell") ok = number(o.spell);
        else if (a == "--difficulty") ok = number(o.difficulty);
        else if (a == "--character") ok = number(o.character);
        else if (a == "--seed") ok = number(seed), o.seed = seed;
        else if (a == "--input") ok = text(o.input);
        else if (a == "--record") ok = text(o.record);
        else if (a == "--hash-every") ok = number(o.hashEvery);
        else if (a == "--frames") ok = number(o.maxFrames);
        else if (a == "--draw") o.draw = true;
        else if (a == "--shooter") o.shooter = true;
        else if (a == "--test-boss") o.testBoss = true;
        else if (a == "--peak") o.peak = true;
        else if (a == "--endless-lives") o.endlessLives = true;
        else if (a == "--play-demo") ok = number(o.playDemo);
        else if (a == "--help" || a == "-h") help = true;
        else ok = false;
        if (!ok) {
            error = "bad argument '" + a + "'";
            return false;
        }
    }
    // --help skips validation, so it works without --game.
    if (help) return true;
    if (o.gameDir.empty()) error = "--game is needed";
    else if (o.mode != "practice" && o.mode != "story" && o.mode != "spell") error = "--mode is practice, story or spell";
    else if (o.stage < 1 || o.stage > 2) error = "--stage is 1 or 2";
    else if (o.spell < 0 || o.spell > 8) error = "--spell is 0 to 8";
    else if (o.mode == "spell" && !o.record.empty()) error = "a spell practice makes no replay";
    else if (o.difficulty < 0 || o.difficulty > 5) error = "--difficulty is 0 to 5";
    else if (o.character < 0 || o.character > 2) error = "--character is 0 to 2";
    else if (o.seed < 0) error = "--seed is 0 or more";
    else if (o.hashEvery < 0 || o.maxFrames < 1) error = "--hash-every and --frames are positive";
    else if (o.playDemo != 0 && o.playDemo != 1 && o.playDemo != 2) error = "--play-demo is 1 or 2";
    return error.empty();
}

std::string FormatSimResult(const SimResult& r, bool withSpeed) {
    std::string out;
    char line[96];
    // A totalsOnly run has no states, and so no hash lines.
    for (size_t i = 0; i < r.states.size(); ++i) out += FormatTraceLine("hash", r.hashes[i].first, r.states[i]);
    std::snprintf(line, sizeof line, "frames %d\nsteps %d\n", r.frames, r.playSteps);
    out += line;
    // Step -1 leaves the step column out of the final line.
    out += FormatTraceLine("final", -1, r.finalState);
    if (withSpeed) {
        // fps is frames over wall seconds, or 0 when no time was measured, and realtime is its
        // ratio to 60 fps. Example: 12000 frames in 2.0 s give fps 6000 and realtime 100.0.
        const double fps = r.seconds > 0 ? r.frames / r.seconds : 0;
        std::snprintf(line, sizeof line, "fps %.0f\nrealtime %.1f\n", fps, fps / 60.0);
        out += line;
    }
    return out;
}
