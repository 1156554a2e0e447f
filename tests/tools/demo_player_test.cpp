// The shipped demos and the player that makes their input: each demo plays to the
// end of its timeline without a hit, a demo that is hit names the frame of the hit
// (even when a death bomb saves the life), the input script keeps every frame, what
// the player plays is exactly what its demo plays back, and a stage search that
// stops at its frame limit says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "demo_player.h"
#include "sim_runner.h"
#include "sim_setup.h"
#include "play/stage_scene.h"

namespace fs = std::filesystem;

namespace {

class DemoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(VELMORA_GAME_DIR) / "dat" / "stage.dat")) GTEST_SKIP() << "content not built";
        // A game folder of our own with the data packs, where demos can be written.
        folder_ = fs::temp_directory_path() / ("velmora-demo-test-" + std::to_string(getpid()));
        fs::create_directories(folder_ / "dat");
        for (const char* p : {"stage.dat", "story.dat", "camera.dat", "objmap.dat"})
            fs::copy_file(fs::path(VELMORA_GAME_DIR) / "dat" / p, folder_ / "dat" / p);
    }
    void TearDown() override {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    // Writes demo n of the script into our folder.
    void Record(int n, const std::string& script) {
        std::string error;
        ASSERT_TRUE(RecordDemo(folder_.string(), n, script, (folder_ / "dat" / ("demo" + std::to_string(n) + ".rpy")).string(),
                               error))
            << error;
    }
    SimOptions DemoOptions(const fs::path& game, int n) {
        SimOptions o;
        o.gameDir = game.string();
        o.playDemo = n;
        return o;
    }
    fs::path folder_;
};

TEST_F(DemoPlayerTest, ShippedDemosPlayToTheEndWithoutAHit) {
    for (int n : {1, 2}) {
        if (!fs::exists(fs::path(VELMORA_SOURCE_DIR) / "content" / "demo" / ("demo" + std::to_string(n) + ".txt")))
            continue;
        SCOPED_TRACE("demo " + std::to_string(n));
        SimResult r;
        std::string error;
        EXPECT_TRUE(RunDemoPlayback(DemoOptions(VELMORA_GAME_DIR, n), r, error)) << error;
        EXPECT_EQ(r.lastScene, SceneId::Title);
        // Well past the title's 180 frames before the skip prompt shows.
        EXPECT_GT(r.frames, 1800);
    }
}

TEST_F(DemoPlayerTest, ADemoThatNoLongerSurvivesNamesTheFrameOfTheHit) {
    // Flying up into the first wave and staying there: the ship meets the enemies.
    Record(1, "1-3000 up\n");
    SimResult r;
    PlayerReport report;
    std::string error;
    ASSERT_TRUE(PlayDemoFile(DemoOptions(folder_, 1), r, report, error)) << error;
    ASSERT_GT(report.livesLost, 0);
    ASSERT_GT(report.firstLoss, 0);
    ASSERT_EQ(report.firstHit, report.firstLoss);
    EXPECT_FALSE(RunDemoPlayback(DemoOptions(folder_, 1), r, error));
    EXPECT_NE(error.find("demo 1: the ship was hit at frame " + std::to_string(report.firstLoss) + " and lost a life;"),
              std::string::npos)
        << error;
}

TEST_F(DemoPlayerTest, AHitThatADeathBombAnswersFailsTheDemoAllTheSame) {
    // Up into the first wave: the frame of the first hit.
    Record(1, "1-3000 up\n");
    SimResult r;
    PlayerReport up;
    std::string error;
    ASSERT_TRUE(PlayDemoFile(DemoOptions(folder_, 1), r, up, error)) << error;
    ASSERT_GT(up.firstHit, 0);
    // The same flight, the hit answered by a death bomb on the next frame, then the
    // rest of the timeline from below.
    const int hit = up.firstHit;
    auto frames = [](int from, int to) { return std::to_string(from) + "-" + std::to_string(to); };
    Record(1, frames(1, hit) + " up\n" + std::to_string(hit + 1) + " bomb\n" + frames(hit + 2, hit + 44) +
                  " down shot\n" + frames(hit + 45, 3000) + " shot\n");
    PlayerReport bombed;
    ASSERT_TRUE(PlayDemoFile(DemoOptions(folder_, 1), r, bombed, error)) << error;
    EXPECT_EQ(bombed.firstHit, hit);
    // No life lost, and the timeline played to its end: a check of lives alone passes it.
    EXPECT_EQ(bombed.livesLost, 0);
    EXPECT_FALSE(bombed.inputRanOut);
    EXPECT_EQ(r.lastScene, SceneId::Title);
    EXPECT_FALSE(RunDemoPlayback(DemoOptions(folder_, 1), r, error));
    EXPECT_NE(error.find("demo 1: the ship was hit at frame " + std::to_string(hit) + ";"), std::string::npos)
        << error;
}

TEST_F(DemoPlayerTest, ADemoWhoseInputEndsBeforeItsTimelineFails) {
    Record(1, "1-100 shot\n");
    SimResult r;
    std::string error;
    EXPECT_FALSE(RunDemoPlayback(DemoOptions(folder_, 1), r, error));
    EXPECT_NE(error.find("runs out before the end of its timeline"), std::string::npos) << error;
}

TEST_F(DemoPlayerTest, MissingOrUnknownDemosFailWithAReason) {
    SimResult r;
    std::string error;
    EXPECT_FALSE(RunDemoPlayback(DemoOptions(folder_, 2), r, error));   // never written
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    std::ofstream(folder_ / "dat" / "demo1.rpy", std::ios::binary) << "damaged";
    EXPECT_FALSE(RunDemoPlayback(DemoOptions(folder_, 1), r, error));
    EXPECT_NE(error.find("does not pass the replay check"), std::string::npos) << error;
    EXPECT_FALSE(RecordDemo(folder_.string(), 3, "1 shot\n", (folder_ / "x.rpy").string(), error));
    EXPECT_FALSE(RecordDemo(folder_.string(), 1, "1 jump\n", (folder_ / "x.rpy").string(), error));
    EXPECT_NE(error.find("unknown button 'jump'"), std::string::npos) << error;
}

TEST(DemoScriptTest, ButtonsSurviveTheScriptFormat) {
    const struct {
        const char* name;
        std::vector<uint8_t> buttons;
    } cases[] = {
        {"nothing", {}},
        {"one frame", {InputBit::Shot}},
        {"every button at once", {0xFF, 0xFF, 0}},
        {"runs and single frames",
         {InputBit::Shot, InputBit::Shot, InputBit::Shot | InputBit::Left, InputBit::Shot | InputBit::Switch,
          InputBit::Shot, InputBit::Slow | InputBit::Down | InputBit::Right, InputBit::Bomb}},
        {"idle frames inside and at the end", {0, 0, InputBit::Up, 0, InputBit::Up | InputBit::Slow, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> back;
        std::string error;
        ASSERT_TRUE(ScriptToButtons(ButtonsToScript(c.buttons), back, error)) << error;
        EXPECT_EQ(back, c.buttons);
    }
}

TEST_F(DemoPlayerTest, WhatThePlayerPlaysIsWhatItsDemoPlaysBack) {
    // A short look-ahead keeps the search cheap; the point is the round trip.
    PlayerOptions po;
    po.window = 8;
    po.maxFrames = 6;   // one decision: forks are slow under the sanitizers
    po.jobs = 2;
    std::string script, again, error;
    PlayerReport searched, repeated;
    ASSERT_TRUE(SearchDemoInput(folder_.string(), 1, po, script, searched, error)) << error;
    ASSERT_TRUE(SearchDemoInput(folder_.string(), 1, po, again, repeated, error)) << error;
    EXPECT_EQ(script, again);   // the search is deterministic
    EXPECT_NE(script.find("shot"), std::string::npos);
    Record(1, script);
    SimOptions o = DemoOptions(folder_, 1);
    o.maxFrames = searched.frames;
    SimResult r;
    PlayerReport played;
    ASSERT_TRUE(PlayDemoFile(o, r, played, error)) << error;
    EXPECT_EQ(r.frames, searched.frames);
    EXPECT_EQ(played.finalHash, searched.finalHash);
}

TEST_F(DemoPlayerTest, AStageSearchStoppedAtItsFrameLimitSaysSoAndFails) {
    // One decision (forks are slow under the sanitizers): far short of the clear board.
    ::testing::internal::CaptureStderr();
    const int status =
        RunPlayerCommand({"--game", folder_.string(), "--search-stage", "1", "--frames", "6", "--jobs", "2"});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("frames 6\n"), std::string::npos) << said;
    EXPECT_NE(said.find("stopped at the frame limit (--frames 6) before stage 1's clear board"), std::string::npos)
        << said;
}

}  // namespace
