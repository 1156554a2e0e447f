// Whole plays through the scenes as the dispatcher runs them: a stage practice saved
// from the practice menu and a story game that plays its ending and ends on the
// result screen are saved through the replay screen, chosen again from its list,
// played by the stage and handed back to the list; the stage's state hashes of every
// play step match the run that made the replay, in the game and in velmora_sim. The
// story game is the one of the golden runs (tests/golden/story.*): the replay it
// saves is story.rpy, so the sim and the list can play that back in child processes
// while the scenes play the game.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/startup.h"
#include "demo_fixture.h"
#include "golden_runs.h"
#include "framework/data_pack.h"
#include "framework/file_util.h"
#include "framework/helpers.h"
#include "framework/replay_file.h"
#include "framework/resources.h"
#include "menu_scene_fixture.h"
#include "play/stage_scene.h"
#include "play/state_hash.h"
#include "scenes/replay.h"
#include "scenes/result.h"
#include "scenes/spell.h"
#include "stage/effects/messages.h"
#include "sim_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace menu_test;

constexpr uint32_t kShot = kDecide, kBomb = kCancel, kSwitch = 0x80, kPause = 0x1000;

using PadFn = std::function<uint32_t(Scene_Base&, int frame)>;
using Hashes = std::vector<uint64_t>;

// Shot held (let go every 64th frame, which also closes the clear board), some
// weaving, a bomb now and then and the polarity switch.
uint32_t PlayInput(int f) {
    uint32_t p = f % 64 == 0 ? 0 : kShot;
    if (f % 300 < 40) p |= kLeft;
    else if (f % 300 >= 150 && f % 300 < 190) p |= kRight | kSlow;
    if (f % 700 == 350) p |= kBomb;
    if (f % 1000 < 30) p |= kSwitch;
    return p;
}

// A press every fourth frame, let go in between.
uint32_t Tap(int f, uint32_t mask) { return f % 4 == 1 ? mask : 0; }

// The player of a stage: plays, ends the record name entry, and picks item
// `menuItem` of the practice menu.
PadFn Player(int32_t menuItem) {
    return [menuItem](Scene_Base& s, int f) -> uint32_t {
        auto& st = static_cast<Scene_Stage&>(s);
        switch (st.subState) {
        case StageSubState::PracticeRecordClear:
        case StageSubState::PracticeRecordOver: return f % 4 == 1 ? kSlow : Tap(f + 2, kDecide);
        case StageSubState::PracticeOver:
            return st.menuCursor.current != menuItem ? Tap(f, kDown) : Tap(f + 2, kDecide);
        default: return PlayInput(f);
        }
    };
}

uint32_t Nobody(Scene_Base&, int) { return 0; }

// The result screen: ends the name, then goes on.
uint32_t ResultPlayer(Scene_Base& s, int f) {
    auto& r = static_cast<Scene_Result&>(s);
    if (r.step == 2) return f % 4 == 1 ? kSlow : Tap(f + 2, kDecide);
    return Tap(f, kDecide);
}

// The replay screen in save mode: yes, the first slot, no name, then back out.
uint32_t Saver(Scene_Base& s, int f) {
    auto& r = static_cast<Scene_Replay&>(s);
    switch (r.state) {
    case ReplayMenuState::NameEntry: return f % 4 == 1 ? kSlow : Tap(f + 2, kDecide);
    case ReplayMenuState::SlotList: return Tap(f, r.saveAttempted ? kCancel : kDecide);
    default: return Tap(f, kDecide);
    }
}

// The replay screen in view mode: the first slot, from `stage`.
PadFn Viewer(int stage) {
    return [stage](Scene_Base& s, int f) -> uint32_t {
        auto& r = static_cast<Scene_Replay&>(s);
        if (r.state == ReplayMenuState::StageChoice && r.stageCursor.current != stage - 1) return Tap(f, kDown);
        return Tap(f, kDecide);
    };
}

fs::path Golden(const char* name) { return fs::path(VELMORA_SOURCE_DIR) / "tests" / "golden" / name; }

std::vector<uint8_t> FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a run in a child process sends back: the scene it ended with (-1: it could
// not run), the hash of every play step, and a message: why it could not run, or
// what a check of the child's found ("" when nothing).
struct ChildRun {
    int32_t last = 0;
    Hashes hashes;
    std::string message;
};

// `work` run in a child process while the test goes on. The sim and the scenes
// share the game's globals, so in one process they take turns; in two, a playback
// runs beside the scenes' play of the game it holds.
class InChild {
public:
    explicit InChild(const std::function<ChildRun()>& work) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ < 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (pid_ > 0) {
            close(fds[1]);
            fd_ = fds[0];
            return;
        }
        close(fds[0]);
        const ChildRun r = work();
        ByteWriter w;
        w.I32(r.last);
        w.U32(static_cast<uint32_t>(r.hashes.size()));
        for (const uint64_t h : r.hashes) {
            w.U32(static_cast<uint32_t>(h));
            w.U32(static_cast<uint32_t>(h >> 32));
        }
        w.Bytes(r.message.data(), r.message.size());
        size_t sent = 0;
        while (sent < w.bytes.size()) {
            const ssize_t n = write(fds[1], w.bytes.data() + sent, w.bytes.size() - sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(2);
            sent += static_cast<size_t>(n);
        }
        _exit(0);   // nothing of the test's own runs in the child
    }
    ~InChild() {
        if (fd_ >= 0) close(fd_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    InChild(const InChild&) = delete;
    InChild& operator=(const InChild&) = delete;

    // Waits for the child's run. An empty string, or why it failed.
    std::string Collect(ChildRun& run) {
        if (pid_ <= 0 || fd_ < 0) return "the child process could not start";
        std::vector<uint8_t> bytes;
        uint8_t buf[65536];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            bytes.insert(bytes.end(), buf, buf + n);
        }
        close(fd_);
        fd_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "the child process ended with status " + std::to_string(status);
        ByteReader r(bytes);
        run.last = r.I32();
        const uint32_t count = r.U32();
        if (bytes.size() < 8 + 8 * static_cast<size_t>(count)) return "the child sent a cut reply";
        run.hashes.clear();
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t low = r.U32();
            run.hashes.push_back(low | static_cast<uint64_t>(r.U32()) << 32);
        }
        run.message.assign(bytes.begin() + 8 + 8 * count, bytes.end());
        if (run.last < 0) return run.message;
        return "";
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

// velmora_sim playing a replay to its end, every play step hashed (the child's
// work). The parent's packs are the child's to let go: the sim loads its own.
ChildRun PlayInSim(const SimOptions& options, const std::function<std::string(const SimResult&)>& check = {}) {
    for (DataPack* p : {&StagePack, &StoryPack, &CameraPack, &ObjMapPack})
        if (p->count > 0) p->Release(true);
    SimResult r;
    ChildRun run;
    if (!RunSim(options, r, run.message)) {
        run.last = -1;
        return run;
    }
    run.last = r.lastScene;
    for (const auto& h : r.hashes) run.hashes.push_back(h.second);
    if (check) run.message = check(r);
    return run;
}

// The sim's playback of a replay the scenes saved: lives topped up, as the scenes'
// runs keep the stages going.
SimOptions SimPlayback(const fs::path& replay) {
    SimOptions o;
    o.gameDir = VELMORA_GAME_DIR;
    o.replay = replay.string();
    o.hashEvery = 1;
    o.totalsOnly = true;
    o.endlessLives = true;
    return o;
}

class PlaythroughTest : public MenuSceneTest {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(VELMORA_GAME_DIR) / "dat" / "stage.dat")) GTEST_SKIP() << "content not built";
        MenuSceneTest::SetUp();
        for (const char* pack : {"stage.dat", "story.dat", "camera.dat", "objmap.dat"})
            fs::copy_file(fs::path(VELMORA_GAME_DIR) / "dat" / pack, fs::path(dir->path()) / "dat" / pack);
        LoadPacks();
    }
    void TearDown() override {
        ReleasePacks();
        MenuSceneTest::TearDown();
    }
    void LoadPacks() {
        ASSERT_TRUE(StagePack.Load("dat\\stage.dat"));
        ASSERT_TRUE(StoryPack.Load("dat\\story.dat"));
        ASSERT_TRUE(CameraPack.Load("dat\\camera.dat"));
        ASSERT_TRUE(ObjMapPack.Load("dat\\objmap.dat"));
        // The stage's background stands on the models (fake handles in the headless kit).
        InitModelTables();
        ASSERT_TRUE(LoadFieldModels());
        ASSERT_TRUE(LoadObjectModels());
    }
    void ReleasePacks() {
        for (DataPack* p : {&StagePack, &StoryPack, &CameraPack, &ObjMapPack})
            if (p->count > 0) p->Release(true);
    }

    // Creates the scene of an id as the dispatcher does, enters it, runs it until it
    // names the next scene and leaves it. A stage's state hash after each play step
    // goes into `hashes`. The stages' lives are topped up before every frame (the
    // recordings and their playbacks alike), so every run plays its stages to their
    // end however often the enemies hit the ship.
    int32_t Run(int32_t id, const PadFn& pad, Hashes* hashes = nullptr, int limit = 30000) {
        std::unique_ptr<Scene_Base> scene(CreateScene(id));
        EXPECT_NE(scene, nullptr) << id;
        if (!scene) return 0;
        EXPECT_TRUE(scene->Enter(false)) << id;
        auto* stage = dynamic_cast<Scene_Stage*>(scene.get());
        int32_t next = 0;
        for (int f = 1; next == 0 && f <= limit; ++f) {
            hk->padButtons = pad(*scene, f);
            UpdatePadInput();
            const int before = stage ? stage->playSteps : 0;
            if (stage && g_gameState.lives < 3) g_gameState.lives = 3;
            next = RunSceneFrames(*scene, 1, false);
            if (stage && hashes && stage->playSteps != before) hashes->push_back(StageStateHash(*stage));
        }
        EXPECT_TRUE(scene->Leave()) << id;
        return next;
    }

    // From the title, where no spell was practised yet, the spell practice list
    // starts stage 2's third spell (Sprelle's first) at difficulty 4 with the
    // first character.
    void ChooseASpellOfStage2();

    // The hashes of a playback agree with the recording's, step for step, but for
    // the last one: playback ends in the step where the clear board has counted,
    // and marks the replay finished there.
    static void ExpectSamePlay(const Hashes& played, const Hashes& recorded) {
        ASSERT_GT(played.size(), 3000u);
        ASSERT_LE(played.size(), recorded.size());
        for (size_t i = 0; i + 1 < played.size(); ++i) ASSERT_EQ(played[i], recorded[i]) << "step " << i + 1;
    }
};

// The lines of a dialogue, command, texts and parameter, as one string.
std::string Lines(const Talk& t) {
    std::string s;
    for (const TalkLine& l : t.lines.items) {
        s += std::to_string(l.command) + ":" + std::string(l.text[0], strnlen(l.text[0], 64)) + "|" +
             std::string(l.text[1], strnlen(l.text[1], 64)) + ":" + std::to_string(l.param) + "\n";
    }
    return s;
}

TEST_F(PlaythroughTest, EachStageLoadsTheDialogueOfItsStageAndCharacter) {
    // Mode, stage, character, the dialogue entry: three a stage in the story and its
    // practice, one per character; the demos take the entries after the story's six.
    struct Case {
        uint16_t mode, stage, character;
        int32_t entry;
    };
    const Case cases[] = {{GameMode::Story, 1, 0, 0},         {GameMode::Story, 2, 2, 5},
                          {GameMode::StagePractice, 1, 1, 1}, {GameMode::StagePractice, 2, 0, 3},
                          {GameMode::DemoPlay, 1, 0, 6},      {GameMode::DemoPlay, 2, 1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stage " << c.stage);
        Talk expected;
        ASSERT_TRUE(ParseDataPackEntry(StoryPack, kStoryPackKey, c.entry,
                                       [&](const uint8_t* d, size_t n) { return expected.Load(d, n); }));
        GameState& gs = g_gameState;
        PrimeGameState(gs, 2);
        gs.mode = c.mode;
        gs.stage = c.stage;
        gs.character = c.character;
        if (c.mode == GameMode::DemoPlay) WriteTestDemo(c.stage);
        Scene_Stage s;
        ASSERT_TRUE(s.Enter(false));
        EXPECT_EQ(s.failedNext, 0);
        EXPECT_FALSE(expected.lines.items.empty());
        EXPECT_EQ(Lines(s.talk), Lines(expected));
        EXPECT_TRUE(s.Leave());
    }
}

TEST_F(PlaythroughTest, AStageWhoseDrawingImagesCannotBeMadeDoesNotEnter) {
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        GameState& gs = g_gameState;
        PrimeGameState(gs, 2);
        gs.mode = GameMode::StagePractice;
        gs.stage = 1;
        hk->failRenderTargets = failing;
        {
            Scene_Stage s;
            EXPECT_FALSE(s.Enter(false));
            EXPECT_EQ(s.fieldScreen, 0);
        }
        hk->failRenderTargets = 0;
        const auto log = dir->Read("Log.txt");
        EXPECT_NE(std::string(log.begin(), log.end()).find("ステージの描画先の画像を作成できませんでした。"),
                  std::string::npos);
        Scene_Stage s;
        EXPECT_TRUE(s.Enter(false));   // with the images to be had, the stage enters
        EXPECT_GT(s.fieldScreen, 0);
        EXPECT_TRUE(s.Leave());
    }
}

TEST_F(PlaythroughTest, APracticeSavedFromThePracticeMenuPlaysBackFromTheListAndInTheSim) {
    GameState& gs = g_gameState;
    PrimeGameState(gs, 2);
    gs.mode = GameMode::StagePractice;
    gs.character = 1;
    hk->SetClock(777);
    Hashes recorded;
    ASSERT_EQ(Run(SceneId::Stage, Player(1), &recorded), SceneId::Replay);   // "save the replay"
    ASSERT_EQ(gs.mode, GameMode::StagePractice);
    ASSERT_TRUE(dir->Exists(InputRecordPath(1)));
    ASSERT_EQ(Run(SceneId::Replay, Saver), SceneId::Title);
    // The sim plays the saved replay while the list plays it in the scenes.
    InChild sim([&] { return PlayInSim(SimPlayback(fs::path(dir->path()) / "rpy" / "ombrel_replay01.rpy")); });
    EXPECT_FALSE(dir->Exists(InputRecordPath(1)));   // gone with the save screen
    ReplayInfo info;
    ASSERT_TRUE(ReadReplayInfoFile(ReplaySlotPath(1).c_str(), info));
    EXPECT_EQ(info.mode, ReplayMode::Practice);
    EXPECT_EQ(info.character, 1);
    EXPECT_EQ(info.scoreLow[2], gs.scoreLow);

    // From the title's replay item: the list, the stage, and back to the list on the
    // same slot.
    PrimeGameState(gs, 2);
    gs.mode = GameMode::ReplayBrowse;
    ASSERT_EQ(Run(SceneId::Replay, Viewer(1)), SceneId::Stage);
    EXPECT_EQ(gs.mode, GameMode::ReplayPlayback);
    EXPECT_EQ(gs.replaySlot, 1);
    Hashes played;
    ASSERT_EQ(Run(SceneId::Stage, Nobody, &played), SceneId::Replay);
    EXPECT_EQ(gs.mode, GameMode::ReplayBrowse);
    ExpectSamePlay(played, recorded);
    Scene_Replay list;
    ASSERT_TRUE(list.Enter(false));
    EXPECT_EQ(list.viewMode, 1);
    EXPECT_EQ(list.state, ReplayMenuState::SlotList);
    EXPECT_EQ(list.slotCursor.current, 0);
    EXPECT_TRUE(list.Leave());

    ChildRun inSim;
    ASSERT_EQ(sim.Collect(inSim), "");
    EXPECT_EQ(inSim.last, SceneId::Replay);
    ExpectSamePlay(inSim.hashes, recorded);
}

// A stage-2 practice played to its clear board and retried from the practice menu:
// the replay saved after the retry holds that run alone and plays back from its
// first step.
TEST_F(PlaythroughTest, APracticeRetriedFromThePracticeMenuSavesTheRetry) {
    GameState& gs = g_gameState;
    PrimeGameState(gs, 3);
    gs.mode = GameMode::StagePractice;
    gs.stage = 2;
    gs.character = 2;
    hk->SetClock(2020);
    ASSERT_EQ(Run(SceneId::Stage, Player(0)), SceneId::Stage);   // "retry"
    ASSERT_EQ(gs.stage, 2);
    ASSERT_EQ(gs.mode, GameMode::StagePractice);
    Hashes recorded;
    ASSERT_EQ(Run(SceneId::Stage, Player(1), &recorded), SceneId::Replay);
    ASSERT_EQ(Run(SceneId::Replay, Saver), SceneId::Title);
    PrimeGameState(gs, 0);
    gs.mode = GameMode::ReplayBrowse;
    ASSERT_EQ(Run(SceneId::Replay, Viewer(1)), SceneId::Stage);
    Hashes played;
    ASSERT_EQ(Run(SceneId::Stage, Nobody, &played), SceneId::Replay);
    EXPECT_EQ(gs.difficulty, 3);   // the replay's own
    ExpectSamePlay(played, recorded);
}

// The spell practice list: stage 2, its third spell, the first character.
uint32_t SpellPicker(Scene_Base& s, int f) {
    auto& l = static_cast<Scene_Spell&>(s);
    if (l.step == SpellStep::Stage && l.stageCursor.current != 1) return Tap(f, kDown);
    if (l.step == SpellStep::Spell && l.spellCursor.current != 2) return Tap(f, kRight);
    return Tap(f, kDecide);
}

// A spell practice paused after a while, and its menu's last item: back to the list.
uint32_t BackToTheList(Scene_Base& s, int f) {
    auto& st = static_cast<Scene_Stage&>(s);
    if (st.subState == StageSubState::Play) return f > 120 ? Tap(f, kPause) : 0;
    return st.menuCursor.current != 2 ? Tap(f, kDown) : Tap(f + 2, kDecide);
}

void PlaythroughTest::ChooseASpellOfStage2() {
    GameState& gs = g_gameState;
    PrimeGameState(gs, 2);
    gs.mode = GameMode::ReplayBrowse;   // as the title leaves for the list
    g_scoreData.unlock[UnlockFlag::Stage2] = 1;
    g_spellResults.gameAttempts[SpellResults::Index(1, 6, 4)] = 1;
    ASSERT_EQ(Run(SceneId::Spell, SpellPicker), SceneId::Stage);
}

TEST_F(PlaythroughTest, ASpellChosenFromTheListIsPractisedAndTheListComesBackOnIt) {
    GameState& gs = g_gameState;
    ChooseASpellOfStage2();
    EXPECT_EQ(gs.mode, GameMode::SpellPractice);
    EXPECT_EQ(gs.practiceSpell, 6);
    EXPECT_EQ(gs.difficulty, 4);
    EXPECT_EQ(gs.character, 0);
    ASSERT_EQ(Run(SceneId::Stage, BackToTheList), SceneId::Spell);
    EXPECT_EQ(gs.practiceSection, 4);
    std::unique_ptr<Scene_Base> scene(CreateScene(SceneId::Spell));
    ASSERT_TRUE(scene->Enter(false));
    const auto& list = static_cast<const Scene_Spell&>(*scene);
    EXPECT_EQ(list.step, SpellStep::Character);
    EXPECT_EQ(list.stageCursor.current, 1);
    EXPECT_EQ(list.spellCursor.current, 2);
    EXPECT_EQ(list.difficultyCursor.current, 4);
    EXPECT_EQ(list.characterCursor.current, 0);
}

// The music title each timeline shows names the music its stage plays: the
// stages their own theme, both demos the music every demo plays. The titles run
// in the order of the music from string line 120.
TEST_F(PlaythroughTest, EachTimelinesMusicTitleNamesTheMusicThatPlays) {
    for (const char* file : {"string.dat", "demo1.rpy", "demo2.rpy"})
        fs::copy_file(fs::path(VELMORA_GAME_DIR) / "dat" / file, fs::path(dir->path()) / "dat" / file);
    ASSERT_TRUE(LoadStringTable());
    struct Case {
        uint16_t mode, stage;
    } cases[] = {{GameMode::StagePractice, 1}, {GameMode::StagePractice, 2}, {GameMode::DemoPlay, 1}, {GameMode::DemoPlay, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stage " << c.stage);
        GameState& gs = g_gameState;
        PrimeGameState(gs, 2);
        gs.mode = c.mode;
        gs.stage = c.stage;
        Scene_Stage s;
        ASSERT_TRUE(s.Enter(false));
        int32_t title = -1;
        for (int f = 0; f < 300 && title < 0; ++f) {
            RunSceneFrames(s, 1, false);
            s.informationList.ForEach([&](const Information& i) {
                if (i.kind == 110) title = i.value;
            });
        }
        int playing = -1;
        for (int b = 0; b < kBgmCount; ++b)
            if (hk->FindSound(SoundTable.bgm[b].handle)->playing) playing = b;
        ASSERT_GE(title, 0) << "no music title";
        ASSERT_GE(playing, 0) << "no music";
        EXPECT_STREQ(StringTable[120 + title], StringTable[120 + playing]) << "music " << playing;
        EXPECT_TRUE(s.Leave());
    }
}

// A stage-2 spell practised from the title, where no spell was practised yet:
// the stage begins with stage 2's pictures held, its boss's picture and the
// part of the boss's title picture among them, and stage 1's bosses let go, so
// no picture is decoded as the spell starts.
TEST_F(PlaythroughTest, ASpellPractisedFromTheTitleBeginsWithItsStagesPictures) {
    GameState& gs = g_gameState;
    ChooseASpellOfStage2();
    ASSERT_EQ(gs.practiceSpell, 6);
    ASSERT_EQ(gs.practiceSection, 0);
    // As the dispatcher begins the stage.
    KeepPicturesFor(PictureSceneOf(SceneId::Stage, gs));
    Scene_Stage stage;
    ASSERT_TRUE(stage.Enter(false));
    ASSERT_EQ(gs.practiceSection, 4);   // Sprelle's
    auto held = [&](Pic p) { return hk->releasedImages.count(ImageTable.Of(p)) == 0; };
    EXPECT_TRUE(held(Pic::BSprelle));
    EXPECT_TRUE(held(Pic::CSpell));
    const CellRectT title = CellRect(Cell::SpellPictureSprelle);
    EXPECT_EQ(hk->preparedParts[ImageTable.Of(Pic::CSpell)], (std::vector<int>{title.x, title.y, title.w, title.h}));
    EXPECT_FALSE(held(Pic::BOrbelk));
    EXPECT_FALSE(held(Pic::BVessane));
    EXPECT_TRUE(stage.Leave());
}

// The ending with the fourth button held: it runs fast to its last page.
uint32_t FastForward(Scene_Base&, int) { return kSwitch; }

// The built ending texts: every page of the first and second characters' endings,
// then the result (the third character has none of her own).
TEST_F(PlaythroughTest, TheBuiltEndingsRunToTheResult) {
    for (const char* text : {"ending_story1.dat", "ending_story2.dat", "ending_credit.dat"})
        fs::copy_file(fs::path(VELMORA_GAME_DIR) / "dat" / text, fs::path(dir->path()) / "dat" / text);
    for (uint16_t character : {0, 1}) {
        SCOPED_TRACE(character);
        GameState& gs = g_gameState;
        PrimeGameState(gs, 2);
        gs.character = character;
        gs.stage = 3;
        EXPECT_EQ(Run(SceneId::Ending, FastForward), SceneId::Result);
    }
}

// The story game of the golden runs (tests/golden/story.args), played through the
// scenes with its input script: frame numbers run on from stage to stage, as in
// velmora_sim.
PadFn GoldenStoryPlayer(const ScriptedFrames& script, int& frame) {
    return [&script, &frame](Scene_Base&, int) { return script.PadFor(++frame); };
}

// The story game of the golden runs, three ways at once: the scenes play it and
// save its replay, which must be the golden replay story.rpy; the sim plays
// story.rpy back in a child process (the golden run storyreplay, its trace checked
// there); and in another child the replay list plays stage 2 of story.rpy on its
// own, from its own starting values. Every play step of each stage agrees in all
// three.
TEST_F(PlaythroughTest, AStoryGameEndsOnTheResultAndPlaysBackWholeAndByStage) {
    InChild sim([] {
        SimOptions o;
        std::string error;
        if (!golden::Options("storyreplay", o, error)) return ChildRun{-1, {}, error};
        o.hashEvery = 1;   // every step, to be compared with the scenes'
        return PlayInSim(o, [](const SimResult& r) { return golden::Verdict("storyreplay", r); });
    });
    InChild secondStage([this] {
        // A working folder of the child's own, with what the test's holds.
        testing_support::TempWorkDir own;
        std::error_code ec;
        fs::copy(dir->path(), own.path(), fs::copy_options::recursive, ec);
        CreateLogFile();
        own.Write(ReplaySlotPath(1), FileBytes(Golden("story.rpy")));
        GameState& gs = g_gameState;
        PrimeGameState(gs, 0);
        gs.mode = GameMode::ReplayBrowse;
        ChildRun run;
        if (Run(SceneId::Replay, Viewer(2)) != SceneId::Stage || gs.stage != 2)
            return ChildRun{-1, {}, "the replay list did not start stage 2 (stage " + std::to_string(gs.stage) + ")"};
        run.last = Run(SceneId::Stage, Nobody, &run.hashes);
        if (HasFailure()) run.message = "a check failed in the child process (see its output)";
        return run;
    });
    ScriptedFrames script;
    std::string text, error;
    ASSERT_TRUE(ReadText(Golden("story.input").string(), text));
    ASSERT_TRUE(script.Parse(text, error)) << error;
    GameState& gs = g_gameState;
    PrimeGameState(gs, 4);
    gs.character = 2;
    hk->SetClock(4242);
    int frame = 0;
    Hashes stage1, stage2;
    ASSERT_EQ(Run(SceneId::Stage, GoldenStoryPlayer(script, frame), &stage1), SceneId::Stage);
    ASSERT_EQ(Run(SceneId::Stage, GoldenStoryPlayer(script, frame), &stage2), SceneId::Ending);
    ASSERT_EQ(gs.stage, 3);
    ASSERT_EQ(Run(SceneId::Ending, FastForward), SceneId::Result);
    const int32_t score = gs.scoreLow;
    const int32_t grazePoints = 2000 * gs.grazeTotal;   // grazes count to the game score alone
    const int32_t rank = FindStoryRank(g_scoreData, gs);
    ASSERT_EQ(rank, 1);   // two clear-board bonuses beat the default table
    ASSERT_EQ(Run(SceneId::Result, ResultPlayer), SceneId::Replay);
    ScoreData saved;
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.ranking[ScoreData::RankingIndex(2, 4, 1)].scoreLow, score);
    EXPECT_EQ(saved.ranking[ScoreData::RankingIndex(2, 4, 1)].stage, 3);
    ASSERT_EQ(Run(SceneId::Replay, Saver), SceneId::Title);

    ReplayInfo info;
    ASSERT_TRUE(ReadReplayInfoFile(ReplaySlotPath(1).c_str(), info));
    EXPECT_EQ(info.mode, ReplayMode::Story);
    EXPECT_EQ(info.stage, 3);
    EXPECT_EQ(info.scoreLow[2], score);
    EXPECT_EQ(info.scoreLow[0] + info.scoreLow[1] + grazePoints, score);   // each stage's gain

    // Byte for byte the replay velmora_sim saved of the same game, but for the day
    // it was saved on and the name entered (the sim's has none).
    std::vector<uint8_t> bytes = dir->Read(ReplaySlotPath(1));
    const std::vector<uint8_t> golden = FileBytes(Golden("story.rpy"));
    ASSERT_GE(bytes.size(), ReplayHeader::kSize);
    ASSERT_GE(golden.size(), ReplayHeader::kSize);
    ReplayHeader ours, theirs;
    ByteReader ourHead(bytes.data(), ReplayHeader::kSize), theirHead(golden.data(), ReplayHeader::kSize);
    ours.Read(ourHead);
    theirs.Read(theirHead);
    EXPECT_EQ(ours.date, GetTodayYmd());
    ours.date = theirs.date;
    std::copy(std::begin(theirs.name), std::end(theirs.name), std::begin(ours.name));
    ByteWriter head;
    ours.Write(head);
    ASSERT_EQ(head.bytes.size(), ReplayHeader::kSize);
    std::copy(head.bytes.begin(), head.bytes.end(), bytes.begin());
    ASSERT_EQ(bytes.size(), golden.size());
    const auto differ = std::mismatch(bytes.begin(), bytes.end(), golden.begin());
    ASSERT_TRUE(differ.first == bytes.end()) << "first differing byte " << differ.first - bytes.begin();

    // velmora_sim plays both stages in turn, as its golden trace holds; each agrees
    // with its recording.
    ChildRun whole;
    ASSERT_EQ(sim.Collect(whole), "");
    EXPECT_EQ(whole.message, "");
    EXPECT_EQ(whole.last, SceneId::Replay);
    const Hashes& played = whole.hashes;
    size_t split = 0;
    while (split < played.size() && split < stage1.size() && played[split] == stage1[split]) ++split;
    ExpectSamePlay(Hashes(played.begin(), played.begin() + std::min(split + 1, played.size())), stage1);
    ExpectSamePlay(Hashes(played.begin() + std::min(split + 1, played.size()), played.end()), stage2);

    // Stage 2 alone from the list: the sim's steps from the first of stage 2 on.
    ChildRun alone;
    ASSERT_EQ(secondStage.Collect(alone), "");
    EXPECT_EQ(alone.message, "");
    ASSERT_EQ(alone.last, SceneId::Replay);
    ASSERT_FALSE(alone.hashes.empty());
    size_t from = 0;
    while (from < played.size() && played[from] != alone.hashes[0]) ++from;
    ASSERT_LT(from, played.size()) << "stage 2's first step is not in the sim's run";
    ASSERT_GT(from, 3000u);   // after the whole of stage 1
    ExpectSamePlay(alone.hashes, Hashes(played.begin() + from, played.end()));
}

}  // namespace
