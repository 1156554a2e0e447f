#include "sim_runner.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "framework/config.h"
#include "framework/data_pack.h"
#include "framework/game_state.h"
#include "framework/input.h"
#include "framework/random.h"
#include "framework/records.h"
#include "framework/replay_file.h"
#include "platform/headless/headless_kit.h"
#include "stage/stage_scene.h"
#include "stage/state_hash.h"

namespace fs = std::filesystem;

namespace {

const char* const kPacks[] = {"stage.dat", "story.dat", "camera.dat", "objmap.dat"};

bool ReadText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A temp working folder with the game's data packs, entered for the run and
// removed afterwards; the run's record files are written there, never into the game.
class SimFolder {
public:
    bool Make(const std::string& gameDir, std::string& error) {
        previous_ = fs::current_path().string();
        std::string tmpl = (fs::temp_directory_path() / "velmora-sim-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        if (!mkdtemp(buf.data())) {
            error = "cannot make a temp folder";
            return false;
        }
        path_ = buf.data();
        std::error_code ec;
        fs::create_directories(fs::path(path_) / "dat", ec);
        fs::create_directories(fs::path(path_) / "rpy", ec);
        for (const char* p : kPacks) {
            fs::copy_file(fs::path(gameDir) / "dat" / p, fs::path(path_) / "dat" / p, ec);
            if (ec) {
                error = "cannot read " + (fs::path(gameDir) / "dat" / p).string();
                return false;
            }
        }
        fs::current_path(path_, ec);
        return !ec;
    }
    ~SimFolder() {
        std::error_code ec;
        if (!previous_.empty()) fs::current_path(previous_, ec);
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// The game's globals as start-up leaves them, without a window.
bool PrimeGame(std::string& error) {
    g_config = Config();
    g_gameState = GameState();
    PrimeGameState(g_gameState, 0);
    g_scoreData.Reset();
    g_spellResults.Clear();
    g_padInput = PadInput();
    ResetRandomForTests();
    GetFileAccessTable() = PlainFileAccessTable();
    DataPack* packs[] = {&StagePack, &StoryPack, &CameraPack, &ObjMapPack};
    for (int i = 0; i < 4; ++i) {
        const std::string path = std::string("dat\\") + kPacks[i];
        if (!packs[i]->Load(path.c_str())) {
            error = "cannot load the data pack " + path;
            return false;
        }
    }
    return true;
}

void ReleasePacks() {
    for (DataPack* p : {&StagePack, &StoryPack, &CameraPack, &ObjMapPack})
        if (p->count > 0) p->Release(true);
}

bool SaveRecordedReplay(const SimOptions& o, int stagesPlayed, std::string& error) {
    const GameState& gs = g_gameState;
    ReplayInfo info;
    info.date = 20260101;
    info.mode = o.mode == "story" ? ReplayMode::Story : ReplayMode::Practice;
    info.difficulty = gs.difficulty;
    info.character = gs.character;
    info.stage = static_cast<uint16_t>(info.mode == ReplayMode::Story ? stagesPlayed : o.stage);
    info.scoreLow[2] = gs.scoreLow;
    info.scoreHigh[2] = gs.scoreHigh;
    std::string why;
    if (!SaveReplayFromStageRecords("rpy\\sim.rpy", info, g_config.shotType, gs.seed,
                                    [&](const std::string& line) { why = line; })) {
        error = "cannot assemble the replay";
        return false;
    }
    std::error_code ec;
    fs::copy_file("rpy/sim.rpy", o.record, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot write " + o.record;
        return false;
    }
    return true;
}

}  // namespace

bool ScriptedFrames::Parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string span;
        if (!(words >> span)) continue;
        Range r{0, 0, 0};
        char* end = nullptr;
        r.from = static_cast<int>(std::strtol(span.c_str(), &end, 10));
        r.to = r.from;
        if (*end == '-') r.to = static_cast<int>(std::strtol(end + 1, &end, 10));
        if (*end != 0 || r.from < 1 || r.to < r.from) {
            error = "input line " + std::to_string(number) + ": bad frame range '" + span + "'";
            return false;
        }
        static const Config defaults;
        std::string name;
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

uint32_t ScriptedFrames::PadFor(int frame) const {
    uint32_t pad = 0;
    for (const Range& r : ranges)
        if (frame >= r.from && frame <= r.to) pad |= r.pad;
    return pad;
}

bool RunSim(const SimOptions& options, SimResult& result, std::string& error) {
    result = SimResult();
    // Paths are taken before the run moves into its own working folder.
    SimOptions o = options;
    if (!o.record.empty()) o.record = fs::absolute(o.record).string();
    o.gameDir = fs::absolute(o.gameDir).string();
    ScriptedFrames script;
    std::string text = o.inputText;
    if (!o.input.empty() && !ReadText(o.input, text)) {
        error = "cannot read the input script " + o.input;
        return false;
    }
    if (!script.Parse(text, error)) return false;
    std::string replayBytes;
    if (!o.replay.empty() && !ReadText(o.replay, replayBytes)) {
        error = "cannot read the replay " + o.replay;
        return false;
    }
    if (o.mode != "practice" && o.mode != "story") {
        error = "unknown mode " + o.mode;
        return false;
    }

    SimFolder folder;
    if (!folder.Make(o.gameDir, error)) return false;
    auto hk = std::make_unique<HeadlessKit>();
    SetKit(hk.get());
    struct KitReset {
        ~KitReset() {
            ReleasePacks();
            SetKit(nullptr);
        }
    } kitReset;
    if (!PrimeGame(error)) return false;

    GameState& gs = g_gameState;
    gs.difficulty = static_cast<uint16_t>(o.difficulty);
    gs.character = static_cast<uint16_t>(o.character);
    int storyStages = 0;   // story replay: stages in the file
    if (!replayBytes.empty()) {
        std::ofstream("rpy/ombrel_replay01.rpy", std::ios::binary) << replayBytes;
        ReplayFile file;
        if (!LoadReplayFile("rpy\\ombrel_replay01.rpy", file)) {
            error = "the replay does not pass its check (see the log)";
            return false;
        }
        storyStages = file.header.mode == ReplayMode::Story ? file.stageCount : 0;
        gs.mode = GameMode::ReplayPlayback;
        gs.replaySlot = 1;
        gs.stage = 1;
    } else {
        gs.mode = o.mode == "story" ? GameMode::Story : GameMode::StagePractice;
        gs.stage = static_cast<uint16_t>(o.mode == "story" ? 1 : o.stage);
    }
    // The stage takes its seed from the clock at entry.
    hk->SetClock(o.seed);

    int stagesPlayed = 0;
    int stepBase = 0;   // play steps of the stages before this one
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        auto scene = std::make_unique<Scene_Stage>();
        if (!scene->Enter(false)) {
            error = "the stage could not start (see the log)";
            return false;
        }
        ++stagesPlayed;
        int32_t next = 0;
        while (next == 0 && result.frames < o.maxFrames) {
            ++result.frames;
            hk->padButtons = script.PadFor(result.frames);
            UpdatePadInput();
            const int before = scene->playSteps;
            next = scene->Frame(o.draw);
            hk->AdvanceClock(17);
            if (o.hashEvery > 0 && scene->playSteps != before) {
                const int step = stepBase + scene->playSteps;
                if (step % o.hashEvery == 0) result.hashes.emplace_back(step, StageStateHash(*scene));
            }
        }
        result.finalHash = StageStateHash(*scene);
        stepBase += scene->playSteps;
        scene->Leave();
        scene.reset();
        result.lastScene = next;
        // A story game runs on into its next stage; a story replay plays its stages in turn.
        if (next == SceneId::Stage && gs.mode == GameMode::Story) continue;
        if (next == SceneId::Replay && storyStages > stagesPlayed) {
            gs.mode = GameMode::ReplayPlayback;
            gs.stage = static_cast<uint16_t>(stagesPlayed + 1);
            continue;
        }
        break;
    }
    result.playSteps = stepBase;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!o.record.empty() && o.replay.empty() && !SaveRecordedReplay(o, stagesPlayed, error)) return false;
    return true;
}
