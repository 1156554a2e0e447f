// The headless runner against the golden traces, and the replay round trip: what a
// run records plays back with the same state, step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "golden_runs.h"
#include "sim_runner.h"
#include "sim_trace.h"
#include "framework/scene_base.h"

namespace fs = std::filesystem;

namespace {

// The options of golden run `name` (tests/golden/NAME.args).
SimOptions GoldenOptions(const std::string& name) {
    SimOptions o;
    std::string error;
    EXPECT_TRUE(golden::Options(name, o, error)) << error;
    return o;
}

// What tells the i-th traced steps of two runs apart: the step, the parts of the
// play and the plain values that differ.
std::string WhereTheyPart(const SimResult& expected, const SimResult& actual, size_t i) {
    return CompareTraces(FormatTraceLine("hash", expected.hashes[i].first, expected.states[i]),
                         FormatTraceLine("hash", actual.hashes[i].first, actual.states[i]));
}

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(VELMORA_GAME_DIR) / "dat" / "stage.dat")) GTEST_SKIP() << "content not built";
    }
    SimResult Run(const SimOptions& o) {
        SimResult r;
        std::string error;
        EXPECT_TRUE(RunSim(o, r, error)) << error;
        return r;
    }
};

// The golden runs by name, as tests/golden holds them.
std::vector<std::string> GoldenNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(golden::Folder()))
        if (entry.path().extension() == ".args") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Golden runs that other tests play anyway with every step hashed, checking their
// trace on the way: the recorded runs below and the story playthrough's sim
// (tests/scenes/replay_playback_test.cpp). Played again here they would prove
// nothing more.
const std::vector<std::string> kCheckedElsewhere = {"bombs0", "bombs1", "bombs2", "practice1", "stage2", "storyreplay"};

// Every other golden run a test of its own, so the long ones (whole stages, the
// story game) run beside the others.
std::vector<std::string> GoldenNamesCheckedHere() {
    std::vector<std::string> names = GoldenNames();
    std::erase_if(names, [](const std::string& n) {
        return std::find(kCheckedElsewhere.begin(), kCheckedElsewhere.end(), n) != kCheckedElsewhere.end();
    });
    return names;
}

class GoldenTest : public SimTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(GoldenTest, TraceHolds) {
    const SimResult r = Run(GoldenOptions(GetParam()));
    EXPECT_EQ(golden::Verdict(GetParam(), r), "");
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenTest, ::testing::ValuesIn(GoldenNamesCheckedHere()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(GoldenList, HoldsTheRunsOfEveryKind) {
    const std::vector<std::string> names = GoldenNames();
    for (const char* name : {"practice1", "stage2", "spell3", "spell8", "story", "storyreplay", "demo1", "demo2"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// The recordings are golden runs (their traces are checked here, not again by
// GoldenTest): what the run records plays back with the same state, step by step.
// Each its own case: a whole stage recorded and played back.
struct RecordedRun {
    const char* golden;
    int32_t recordedLast;   // the scene the recording left for
    size_t minSteps;
};
class SimRecordTest : public SimTest, public ::testing::WithParamInterface<RecordedRun> {};

TEST_P(SimRecordTest, PlaysBackStepByStep) {
    const RecordedRun& c = GetParam();
    SimOptions o = GoldenOptions(c.golden);
    o.hashEvery = 1;
    const fs::path replay = fs::temp_directory_path() / ("velmora-sim-test-" + std::to_string(getpid()) + ".rpy");
    o.record = replay.string();
    const SimResult recorded = Run(o);
    EXPECT_EQ(golden::Verdict(c.golden, recorded), "");
    ASSERT_EQ(recorded.lastScene, c.recordedLast);
    ASSERT_TRUE(fs::exists(replay));

    SimOptions p;
    p.gameDir = VELMORA_GAME_DIR;
    p.replay = replay.string();
    p.hashEvery = 1;
    p.endlessLives = o.endlessLives;   // as the recording ran
    p.testBoss = o.testBoss;
    const SimResult played = Run(p);
    fs::remove(replay);
    EXPECT_EQ(played.lastScene, 4);   // back to the replay scene
    // The recording paused or waited at the clear board; playback has neither,
    // so steps line up, not frames. Playback ends in the step where the board
    // has counted (that step alone differs: the stage marks the replay finished
    // there).
    ASSERT_GT(played.hashes.size(), c.minSteps);
    ASSERT_LE(played.hashes.size(), recorded.hashes.size());
    for (size_t i = 0; i + 1 < played.hashes.size(); ++i) {
        ASSERT_EQ(played.hashes[i], recorded.hashes[i]) << WhereTheyPart(recorded, played, i);
    }
}

INSTANTIATE_TEST_SUITE_P(Recorded, SimRecordTest,
                         ::testing::Values(RecordedRun{"practice1", 1, 3900},   // left for the title from the practice menu
                                           RecordedRun{"stage2", 1, 14000}),    // the whole second stage, then the title
                         [](const ::testing::TestParamInfo<RecordedRun>& info) { return std::string(info.param.golden); });

// The recordings are the golden runs bombs0-2, their traces checked here.
TEST_F(SimTest, RunsThatBombDieAndReleasePlayBackExactly) {
    // Under the test shooter (which acts the same in the recording and the playback):
    // bombs, death bombs, deaths, releases and hits during releases, per character.
    for (const char* golden : {"bombs0", "bombs1", "bombs2"}) {
        SCOPED_TRACE(golden);
        SimOptions o = GoldenOptions(golden);
        o.hashEvery = 1;
        const fs::path replay =
            fs::temp_directory_path() / ("velmora-sim-bombs-" + std::to_string(getpid()) + ".rpy");
        o.record = replay.string();
        const SimResult recorded = Run(o);
        EXPECT_EQ(golden::Verdict(golden, recorded), "");
        ASSERT_TRUE(fs::exists(replay));

        SimOptions p;
        p.gameDir = VELMORA_GAME_DIR;
        p.replay = replay.string();
        p.shooter = true;
        p.hashEvery = 1;
        p.maxFrames = o.maxFrames;
        const SimResult played = Run(p);
        fs::remove(replay);
        // No menus were opened: frames and steps line up one to one.
        ASSERT_EQ(played.hashes.size(), recorded.hashes.size());
        for (size_t i = 0; i < played.hashes.size(); ++i) {
            ASSERT_EQ(played.hashes[i], recorded.hashes[i]) << WhereTheyPart(recorded, played, i);
        }
    }
}

// A play restarted from a menu has no replay: the restart threw its input record
// away (and a story game runs on from stage 1, which is not what was played). Nor
// has a story game that used a continue, which the game would not save. --record
// fails saying why, and leaves the file it was given as it was.
TEST_F(SimTest, RecordingAPlayWithNoReplayFailsAndSavesNothing) {
    auto scripted = [](const char* mode, const std::string& input, int frames) {
        SimOptions o;
        o.gameDir = VELMORA_GAME_DIR;
        o.mode = mode;
        o.seed = 77;
        o.inputText = input;
        o.maxFrames = frames;
        return o;
    };
    // Pause, down to "restart", decide, down to "yes", decide.
    const std::string restart = "100 pause\n110 down\n120 shot\n130 down\n140 shot\n";
    // The ship left to its fate; the continue menu's "yes" taken when it comes.
    std::string continued;
    for (int f = 20; f <= 8000; f += 20) continued += std::to_string(f) + " shot\n";
    // The whole second stage to its clear board, whose menu's first item retries.
    SimOptions retried = GoldenOptions("stage2");
    std::string input;
    ASSERT_TRUE(ReadText(retried.input, input));
    for (const char* line : {"14720 down\n", "14730 down\n"}) {
        const size_t at = input.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        input.erase(at, std::string(line).size());
    }
    retried.input.clear();
    retried.inputText = input;
    const struct {
        const char* name;
        SimOptions options;
        std::string why;
        int32_t last;   // the scene the run left for
    } cases[] = {
        {"practice, the pause menu's restart", scripted("practice", restart, 400),
         "restarted from its menu at frame 140,", SceneId::Stage},
        // The story game runs on from its first stage.
        {"story, the pause menu's restart", scripted("story", restart, 400), "restarted from its menu at frame 140,", 0},
        {"stage 2 practice, retried from its clear board", retried, "restarted from its menu at frame 14740,",
         SceneId::Stage},
        {"story, a continue used", scripted("story", continued, 8000), "a continue was used", 0},
    };
    const fs::path replay = fs::temp_directory_path() / ("velmora-sim-unsaved-" + std::to_string(getpid()) + ".rpy");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(replay, std::ios::binary) << "an older file";
        SimOptions o = c.options;
        o.record = replay.string();
        SimResult r;
        std::string error;
        EXPECT_FALSE(RunSim(o, r, error));
        EXPECT_EQ(r.lastScene, c.last);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        std::string kept;
        ASSERT_TRUE(ReadText(replay.string(), kept));
        EXPECT_EQ(kept, "an older file");
    }
    fs::remove(replay);
}

// A practice run, and the test shooter's bullets, lasers and particles. And the
// test boss's first fight: its display, captions and banners; and two spells of
// stage 1 (spirits, rain and fans; lasers, bursts and a barrier ring). Each its
// own case: every one plays minutes of a stage twice.
struct DrawnRun {
    const char* golden;
    int frames;
};
class SimDrawTest : public SimTest, public ::testing::WithParamInterface<DrawnRun> {};

TEST_P(SimDrawTest, DrawingChangesNothing) {
    SimOptions o = GoldenOptions(GetParam().golden);
    o.hashEvery = 7;
    o.maxFrames = GetParam().frames;
    const SimResult plain = Run(o);
    o.draw = true;
    const SimResult drawn = Run(o);
    EXPECT_EQ(plain.hashes, drawn.hashes);
    EXPECT_EQ(plain.finalHash, drawn.finalHash);
}

INSTANTIATE_TEST_SUITE_P(Runs, SimDrawTest,
                         ::testing::Values(DrawnRun{"practice2", 1850},   // past the mid-boss's talk
                                           DrawnRun{"stage2", 5600},   // past the mid-boss slot
                                           DrawnRun{"shooter1", 1850},
                                           DrawnRun{"testboss1", 4300},
                                           DrawnRun{"spell0", 1000},
                                           DrawnRun{"spell2", 1300}),
                         [](const ::testing::TestParamInfo<DrawnRun>& info) { return std::string(info.param.golden); });

// A replay the runner cannot play is refused with its reason, never played as a
// fresh game instead; a seed at the top of the clock's range runs like any other.
TEST_F(SimTest, RefusesAReplayItCannotPlayAndSaysWhy) {
    const fs::path folder = fs::temp_directory_path() / ("velmora-sim-refusal-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;   // UTF-8
    } cases[] = {
        {"empty file", "", reinterpret_cast<const char*>(u8"リプレイデータの長さの異常")},
        {"cut short", std::string(100, '\0'), reinterpret_cast<const char*>(u8"リプレイデータの長さの異常")},
        {"another version", std::string(200, '\0'), reinterpret_cast<const char*>(u8"バージョン違いのリプレイ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "refused.rpy";
        std::ofstream(file, std::ios::binary) << c.bytes;
        SimOptions o;
        o.gameDir = VELMORA_GAME_DIR;
        o.replay = file.string();
        SimResult r;
        std::string error;
        EXPECT_FALSE(RunSim(o, r, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(r.frames, 0);
    }
    fs::remove_all(folder);

    SimOptions top;
    top.gameDir = VELMORA_GAME_DIR;
    top.seed = 2147483647;
    top.maxFrames = 60;
    EXPECT_EQ(Run(top).frames, 60);
}

// A failing comparison names the first step that differs, the parts of the play
// and the plain values that moved there.
TEST(SimTrace, ComparisonNamesTheFirstStepAndPartThatDiffer) {
    const std::string golden =
        "hash 60 00000000000000aa draws=5 score=100 lives=3 ship=210,490 boss=- pools=ship:1,bullet:3 | random=1 ship=2 bullets=3 enemies=4 boss=5 background=6\n"
        "hash 120 00000000000000bb draws=9 score=100 lives=3 ship=210,490 boss=2:900 pools=ship:1,bullet:3,boss:1 | random=7 ship=8 bullets=9 enemies=4 boss=a background=6\n"
        "frames 130\nsteps 120\n"
        "final 00000000000000bb draws=9 score=100 lives=3 ship=210,490 boss=2:900 pools=ship:1,bullet:3,boss:1 | random=7 ship=8 bullets=9 enemies=4 boss=a background=6\n";
    const auto edited = [&](const std::string& from, const std::string& to, size_t at = 0) {
        std::string t = golden;
        t.replace(t.find(from, at), from.size(), to);
        return t;
    };
    const size_t second = golden.find("hash 120");
    struct Case {
        const char* what;
        std::string actual;
        std::string verdict;
    };
    const Case cases[] = {
        {"the same run, with the speed lines after it", golden + "fps 4000\nrealtime 66.7\n", ""},
        {"a bullet more at step 120",
         edited("bullet:3,boss:1 | random=7 ship=8 bullets=9", "bullet:4,boss:1 | random=7 ship=8 bullets=f", second),
         "step 120 differs in bullets (bullet 3 -> 4) [1 of 5 lines differ]"},
        {"hit at step 60 and on",
         edited("lives=3 ship=210,490 boss=- pools=ship:1,bullet:3 | random=1 ship=2", "lives=2 ship=210,490 boss=- pools=ship:1,bullet:3 | random=1 ship=c"),
         "step 60 differs in ship (lives 3 -> 2) [1 of 5 lines differ]"},
        {"the boss and the draws", edited("draws=9 score=100 lives=3 ship=210,490 boss=2:900 pools=ship:1,bullet:3,boss:1 | random=7 ship=8 bullets=9 enemies=4 boss=a",
                                          "draws=10 score=100 lives=3 ship=210,490 boss=2:850 pools=ship:1,bullet:3,boss:1 | random=d ship=8 bullets=9 enemies=4 boss=e", second),
         "step 120 differs in random, boss (draws 9 -> 10; boss 2:900 -> 2:850) [1 of 5 lines differ]"},
        {"more frames", edited("frames 130", "frames 131"), "frames: expected 130, got 131 [1 of 5 lines differ]"},
        {"a run that stops early", golden.substr(0, second),
         "line 2: expected \"" + golden.substr(second, golden.find('\n', second) - second) +
             "\", got \"<end>\"" + " [4 of 5 lines differ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CompareTraces(golden, c.actual), c.verdict);
    }
}

TEST(SimArgs, RejectsWhatItCannotRun) {
    const std::vector<std::vector<std::string>> bad = {
        {"--mode", "practice"},   // no game folder
        {"--game", "g", "--mode", "arcade"},
        {"--game", "g", "--stage", "3"},
        {"--game", "g", "--difficulty", "6"},
        {"--game", "g", "--seed", "-1"},
        {"--game", "g", "--seed", "12x"},
        {"--game", "g", "--frames"},
        {"--game", "g", "--mode", "spell", "--spell", "9"},
        {"--game", "g", "--mode", "spell", "--record", "r.rpy"},
        {"--game", "g", "--colour", "red"}};
    for (const auto& args : bad) {
        SimOptions o;
        bool help = false;
        std::string error;
        EXPECT_FALSE(ParseSimArgs(args, o, help, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
    ScriptedFrames s;
    std::string error;
    EXPECT_FALSE(s.Parse("1-10 shot\n20-10 shot\n", error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    ScriptedFrames t;
    EXPECT_FALSE(t.Parse("5 jump\n", error));
    ScriptedFrames u;
    ASSERT_TRUE(u.Parse("# comment\n1-3 shot left\n2 bomb # press\n", error));
    EXPECT_EQ(u.LastFrame(), 3);
    EXPECT_EQ(u.PadFor(2), u.PadFor(1) | u.PadFor(2));
    EXPECT_NE(u.PadFor(2), u.PadFor(1));
    EXPECT_EQ(u.PadFor(4), 0u);
}

}  // namespace
