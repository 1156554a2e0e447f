#include "app/startup.h"

#include <algorithm>
#include <set>

#include "framework/config.h"
#include "framework/data_pack.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "framework/scene_base.h"
#include "scenes/ending.h"
#include "scenes/title.h"
#include "demo_fixture.h"
#include "harness.h"

namespace {

// What the scene factory was asked for, and the scenes it hands out.
struct Script {
    std::vector<int32_t> requested;
    std::vector<std::function<Scene_Base*()>> scenes;   // one per request; empty = none
};
Script* g_script = nullptr;

Scene_Base* ScriptedFactory(int32_t id) {
    g_script->requested.push_back(id);
    size_t n = g_script->requested.size() - 1;
    return n < g_script->scenes.size() ? g_script->scenes[n]() : nullptr;
}

class ScriptedScene : public Scene_Base {
public:
    ScriptedScene(int32_t result, int frames, bool leaveOk = true)
        : result_(result), frames_(frames), leaveOk_(leaveOk) {}
    int32_t Update() override { return --frames_ <= 0 ? result_ : SceneId::Stay; }
    void Draw() const override {}
    bool Leave() override { return leaveOk_; }

private:
    int32_t result_;
    int frames_;
    bool leaveOk_;
};

class StartupTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        script = {};
        g_script = &script;
        SetSceneFactory(ScriptedFactory);
        // A minimal working folder: strings, settings, the four packs, a kept score file.
        dir->Write("dat\\string.dat", std::string("line\r\n"));
        dir->Write("config.ini",
                   std::string("[config]\r\nwindowSize=3\r\nscreenType=2\r\nshotType=normal\r\n"
                               "shotDraw=true\r\nshotTrans=8\r\nsptDraw=chara\r\nskipFrame=false\r\n"
                               "SE=100\r\nBGM=80\r\nbutton0=A\r\nbutton1=B\r\nbutton2=C\r\n"
                               "button3=X\r\nbutton4=E\r\n"));
        std::vector<DataPackEntryIn> entries(1);
        entries[0].name = "entry";
        entries[0].bytes = {8, 0, 0, 0, 0, 0, 0, 0};
        const std::pair<const char*, const DataPackKey*> packs[] = {
            {"dat/stage.dat", &kStagePackKey}, {"dat/story.dat", &kStoryPackKey},
            {"dat/camera.dat", &kCameraPackKey}, {"dat/objmap.dat", &kObjMapPackKey}};
        for (auto& p : packs) ASSERT_TRUE(WriteDataPack(p.first, entries, *p.second));
        ScoreData fresh;
        fresh.unlock[UnlockFlag::FirstRun] = 0;
        g_scoreData = fresh;
        ASSERT_TRUE(g_scoreData.Save());
    }
    void TearDown() override {
        SetSceneFactory(nullptr);
        g_script = nullptr;
        KitTest::TearDown();
    }
    std::string Log() {
        auto b = dir->Read("Log.txt");
        return std::string(b.begin(), b.end());
    }
    bool Box(const char* text) {
        return std::any_of(hk->messageBoxes.begin(), hk->messageBoxes.end(), [&](const auto& m) {
            return m.text == text && m.caption == "エラー";
        });
    }
    // The first run without a playable demo 1: the title, and a log line saying why.
    void ExpectTitleWithoutDemo() {
        script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1); });
        EXPECT_EQ(GameMain(), 0);
        EXPECT_EQ(script.requested, std::vector<int32_t>{SceneId::Title});
        EXPECT_NE(Log().find("デモ1を再生できないため"), std::string::npos);
    }
    Script script;
};

TEST_F(StartupTest, QuitFromTheFirstSceneEndsWithZeroAndLogsEachStep) {
    script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 3); });
    EXPECT_EQ(GameMain(), 0);
    EXPECT_EQ(script.requested, std::vector<int32_t>{SceneId::Title});
    std::string log = Log();
    size_t a = log.find("シーンの初期化を実行します。"), b = log.find("シーンの内容を実行します。"),
           c = log.find("シーンの終了処理を実行します。"), d = log.find("シーンが正しく完了しました。");
    ASSERT_NE(d, std::string::npos);
    EXPECT_TRUE(a < b && b < c && c < d);
    EXPECT_EQ(log.find("何らかのエラー"), std::string::npos);
    EXPECT_FALSE(hk->initialised);   // the kit was shut down
    // The caution fade: 52 presents, then the scene's frames.
    EXPECT_EQ(hk->presentCount, 52 + 3);
    EXPECT_EQ(hk->windowTitle, "Velmora");
}

// The loading runs under the caution fade, not after it: the fade keeps
// showing its frames, each brightness once and in order, between the files
// the loaders read, and the image table's composed pictures are made while the
// fade still has frames to show.
TEST_F(StartupTest, LoadingOverlapsTheCautionFade) {
    script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1); });
    hk->clockStepPerRead = 2;   // time passes while the loaders work
    ASSERT_EQ(GameMain(), 0);
    std::vector<uint32_t> fade;
    size_t beforeComposing = 0;
    for (const DrawCall& c : hk->calls) {
        if (c.target == ImageTable.banner360 && beforeComposing == 0) beforeComposing = fade.size();
        if (c.op == "DrawImageStretched" && c.target == kBackBuffer) fade.push_back(c.tint);
    }
    // The first of the 52 frames, at brightness 0, is the cleared screen.
    EXPECT_EQ(hk->presentCount, 52 + 1);
    ASSERT_EQ(fade.size(), 51u);
    for (size_t i = 0; i < fade.size(); ++i)
        EXPECT_EQ(fade[i], 0x010101u * static_cast<uint32_t>(5 * (i + 1))) << i;
    EXPECT_GT(beforeComposing, 1u) << "frames shown while the pictures load";
    EXPECT_LT(beforeComposing, 52u);
    EXPECT_EQ(hk->drawingPrepared, 1) << "the drawing readied once, while loading";
    EXPECT_EQ(hk->modelsPrepared.size(), 7u);
    EXPECT_EQ(hk->modelsLoadedUnprepared, 0) << "every model file is read ahead of its loader";
}

// What the title would do before its first frame is done while the caution
// still fades: the screen image, the title's layer composed and the glyphs of
// its first help line, and the memory the loading freed given back. Nothing
// is drawn, shown or given back between the fade's last frame and the title's
// entry, and its first frames copy the layer as it was made.
TEST_F(StartupTest, TheTitleIsReadiedWhileTheCautionFades) {
    struct AtEnter {
        size_t calls = 0;
        int presents = 0, memoryReturned = 0;
    } seen;
    class BriefTitle : public Scene_Title {
    public:
        explicit BriefTitle(AtEnter* seen) : seen_(seen) {}
        bool Enter(bool skipAllowed) override {
            auto& k = static_cast<HeadlessKit&>(kit());
            *seen_ = {k.calls.size(), k.presentCount, k.memoryReturned};
            return Scene_Title::Enter(skipAllowed);
        }
        int32_t Update() override {
            Scene_Title::Update();
            return frameCount >= 3 ? SceneId::Quit : SceneId::Stay;
        }

    private:
        AtEnter* seen_;
    };
    script.scenes.push_back([&] { return new BriefTitle(&seen); });
    ASSERT_EQ(GameMain(), 0);

    const std::vector<DrawCall>& calls = hk->calls;
    size_t lastFade = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].op == "DrawImageStretched" && calls[i].target == kBackBuffer) lastFade = i;
    EXPECT_EQ(calls[lastFade].tint, 0xFFFFFFu) << "the fade's last frame";
    EXPECT_EQ(seen.calls, lastFade + 1) << "drawn between the fade and the title";
    EXPECT_EQ(seen.presents, 52);
    EXPECT_EQ(seen.memoryReturned, 1);

    const int32_t back = ImageTable.Of(Pic::TitleBack);
    std::string glyphs;
    bool composed = false;
    for (size_t i = 0; i < lastFade; ++i) {
        const DrawCall& c = calls[i];
        if (c.target == kBackBuffer) continue;
        if (c.op == "DrawText" && c.img == FontHandles.font24) glyphs += c.text;
        composed |= c.op == "DrawImage" && c.img == back;
    }
    EXPECT_NE(glyphs.find(StringTable[0]), std::string::npos);
    EXPECT_TRUE(composed);
    for (size_t i = lastFade; i < calls.size(); ++i)
        EXPECT_FALSE(calls[i].op == "DrawImage" && calls[i].img == back) << "composed again in frame " << i;
}

// The fade's first frame is the cleared screen (nothing of the picture shows
// at brightness 0), so it does not wait for the picture's decoding; the way
// the fade draws (the kit's first step of readying its drawing) is readied
// meanwhile, and the picture's texture made before the second frame draws
// it; the rest of the drawing later.
TEST_F(StartupTest, TheFadesFirstFrameWaitsForNothingTheSecondFindsItsDrawingReady) {
    struct AtPresent {
        int stretched = 0, prepared = 0;
        bool pictureUp = false;
    };
    std::vector<AtPresent> at;
    hk->drawingSteps = 4;
    hk->drawingStepMs = 17;   // each step a frame's time
    hk->onPresent = [&] {
        AtPresent p;
        for (const DrawCall& c : hk->calls) {
            if (c.op != "DrawImageStretched" || c.target != kBackBuffer) continue;
            ++p.stretched;
            p.pictureUp = hk->uploadedImages.count(c.img) != 0;
        }
        p.prepared = hk->drawingPrepared;
        at.push_back(p);
    };
    script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1); });
    ASSERT_EQ(GameMain(), 0);
    ASSERT_GE(at.size(), 52u);
    EXPECT_EQ(at[0].stretched, 0);
    EXPECT_EQ(at[0].prepared, 1) << "readied while the picture decodes";
    EXPECT_EQ(at[1].stretched, 1);
    EXPECT_TRUE(at[1].pictureUp);
    EXPECT_EQ(at[51].prepared, 4) << "the rest readied under the fade";
}

// The kit readies its drawing, and finishes decoding the sounds, in steps: the
// fade shows its next frame before a step that, as long as the last one,
// would hold it back past its time (here a frame costs no time and presents
// do not wait), so no two frames are further apart than a frame's time and a
// little, or one step where a step is longer; and the steps go on until the
// kit is done.
TEST_F(StartupTest, TheFadeShowsItsFramesBetweenTheKitsLoadingSteps) {
    struct Case {
        const char* op;
        int HeadlessKit::*steps;
        int HeadlessKit::*stepMs;
        int HeadlessKit::*calls;
    };
    const Case cases[] = {
        {"PrepareDrawing", &HeadlessKit::drawingSteps, &HeadlessKit::drawingStepMs, &HeadlessKit::drawingPrepared},
        {"PrepareSounds", &HeadlessKit::soundSteps, &HeadlessKit::soundStepMs, &HeadlessKit::soundsPrepared},
    };
    // Step length, and the fade frames between two steps at least.
    const std::pair<int, int> lengths[] = {{17, 1}, {12, 1}, {5, 0}};
    for (const Case& c : cases)
        for (const auto& [stepMs, framesBetween] : lengths) {
            SCOPED_TRACE(std::string(c.op) + " " + std::to_string(stepMs) + " ms");
            TearDown();   // a fresh folder and kit
            SetUp();
            script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1); });
            (*hk).*c.steps = 12;
            (*hk).*c.stepMs = stepMs;
            std::vector<int> shown;
            hk->onPresent = [&] { shown.push_back(hk->GetMillisecondClock()); };
            ASSERT_EQ(GameMain(), 0);
            EXPECT_EQ((*hk).*c.calls, 12);
            int fadeFrames = 0, steps = 0;
            for (const DrawCall& d : hk->calls) {
                if (d.op == "ClearRenderTarget" && d.target == kBackBuffer) ++fadeFrames;
                if (d.op != c.op) continue;
                if (steps > 0) {
                    EXPECT_GE(fadeFrames, framesBetween) << "before step " << steps + 1;
                }
                fadeFrames = 0;
                ++steps;
            }
            EXPECT_EQ(steps, 12);
            for (size_t i = 1; i < std::min<size_t>(shown.size(), 52); ++i)
                EXPECT_LE(shown[i] - shown[i - 1], std::max(stepMs, 18)) << "fade frame " << i;
        }
}

// Start-up lets go of the pixels of every picture the first scene does not
// draw (so they are not even decoded), and keeps the others, made into
// textures while the caution fades.
TEST_F(StartupTest, StartUpKeepsOnlyTheFirstScenesPictures) {
    for (const bool firstRun : {false, true}) {
        SCOPED_TRACE(firstRun);
        script = {};
        hk->releasedImages.clear();
        hk->uploadedImages.clear();
        if (firstRun) {
            std::remove("dat/score.dat");
            WriteTestDemo(1);
        }
        script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1); });
        GameMain();
        const PictureScene first = firstRun ? PictureScene::Stage1 : PictureScene::Menus;
        int kept = 0;
        for (int i = 0; i < kPictureCount; ++i) {
            const int32_t h = ImageTable.pic[i];
            if (h <= 0) continue;
            const bool keeps = UseOf(first, g_gameState.character, static_cast<Pic>(i)).drawn;
            kept += keeps;
            EXPECT_EQ(hk->releasedImages.count(h) == 0, keeps) << kPictures[i].name;
            EXPECT_EQ(hk->uploadedImages.count(h) != 0, keeps) << kPictures[i].name;
        }
        EXPECT_GT(kept, 2);
    }
}

// Each picture the first scene does not draw is let go of as soon as it is
// read, so no fade frame's present uploads (or waits for the decoding of) a
// picture it will not show; the composed images' pictures come back only for
// their composing.
TEST_F(StartupTest, PicturesTheFirstSceneDoesNotDrawAreLetGoOfAsTheyAreRead) {
    std::set<Pic> composedFrom;
    for (const Cell c : {Cell::SprelleEpithetHalves, Cell::TilesDestroyed, Cell::CaptionHoming, Cell::CaptionBroken})
        composedFrom.insert(CellPic(c));
    std::set<std::string> heldAtAPresent;
    hk->onPresent = [&] {
        for (int i = 0; i < kPictureCount; ++i) {
            const int32_t h = ImageTable.pic[i];
            const Pic p = static_cast<Pic>(i);
            if (h <= 0 || composedFrom.count(p) || UseOf(PictureScene::Menus, g_gameState.character, p).drawn) continue;
            if (!hk->releasedImages.count(h)) heldAtAPresent.insert(kPictures[i].name);
        }
    };
    script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1); });
    hk->clockStepPerRead = 2;   // fade frames between the files
    ASSERT_EQ(GameMain(), 0);
    EXPECT_GT(hk->presentCount, 52);
    EXPECT_TRUE(heldAtAPresent.empty()) << *heldAtAPresent.begin();
}

// The first scene's pictures decoded early go up as loading parts early (the
// decoded pixels waiting would hold the next decodes back, and a late present
// would upload them); one still decoding then goes up last, once decoded.
TEST_F(StartupTest, TheFirstScenesPicturesGoUpAsTheirDecodingEnds) {
    hk->decodingPaths = {PictureOf(Pic::CBack).path};
    hk->drawingSteps = 2;   // the fade's way first, then the rest
    script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1); });
    ASSERT_EQ(GameMain(), 0);
    ASSERT_TRUE(hk->uploadedImages.count(ImageTable.Of(Pic::Chars)));
    ASSERT_TRUE(hk->uploadedImages.count(ImageTable.Of(Pic::CBack)));
    EXPECT_EQ(hk->uploadedImages[ImageTable.Of(Pic::Chars)], 1) << "before the drawing is readied";
    EXPECT_EQ(hk->uploadedImages[ImageTable.Of(Pic::CBack)], 2) << "after it";
}

// A scene that names the next one and fades out for a few frames: the next
// scene's pictures come back while it still runs, and the ones the next scene
// does not draw go only when it begins.
class LeavingScene : public Scene_Base {
public:
    explicit LeavingScene(std::set<int>* seen) : seen_(seen) {}
    int32_t Update() override {
        if (frameCount == 1) {
            g_gameState.stage = 2;
            nextScene = SceneId::Stage;
        }
        if (frameCount == 2) *seen_ = static_cast<HeadlessKit&>(kit()).releasedImages;
        return frameCount >= 3 ? nextScene : SceneId::Stay;
    }
    void Draw() const override {}

private:
    std::set<int>* seen_;
};

TEST_F(StartupTest, TheNextScenesPicturesComeBackBeforeItBegins) {
    std::set<int> fadingOut, begun;
    script.scenes.push_back([&] { return new LeavingScene(&fadingOut); });
    struct Begun : ScriptedScene {
        explicit Begun(std::set<int>* seen) : ScriptedScene(SceneId::Quit, 1), seen(seen) {}
        int32_t Update() override {
            *seen = static_cast<HeadlessKit&>(kit()).releasedImages;
            return ScriptedScene::Update();
        }
        std::set<int>* seen;
    };
    script.scenes.push_back([&] { return new Begun(&begun); });
    ASSERT_EQ(GameMain(), 0);
    EXPECT_EQ(script.requested, (std::vector<int32_t>{SceneId::Title, SceneId::Stage}));
    auto released = [](const std::set<int>& set, Pic p) { return set.count(ImageTable.Of(p)) != 0; };
    for (const Pic p : {Pic::Particles, Pic::BSprelle, Pic::DistantField}) {
        EXPECT_FALSE(released(fadingOut, p)) << PictureOf(p).name;
        EXPECT_FALSE(released(begun, p)) << PictureOf(p).name;
    }
    for (const Pic p : {Pic::TitleBack, Pic::CBack}) {
        EXPECT_FALSE(released(fadingOut, p)) << "still drawn by the title: " << PictureOf(p).name;
        EXPECT_TRUE(released(begun, p)) << PictureOf(p).name;
    }
    EXPECT_TRUE(released(begun, Pic::BOrbelk)) << "stage 1's boss";
    EXPECT_TRUE(released(begun, Pic::EndingLogo));
    EXPECT_TRUE(released(begun, Pic::DistantForest)) << "brought back by the background for its section";
}

// A cleared story game whose ending text is missing: the program goes on from
// the ending to the result screen rather than ending with an error.
TEST_F(StartupTest, AnEndingWithoutItsTextGoesOnToTheResult) {
    script.scenes.push_back([] {
        g_gameState.stage = 3;   // both stages cleared
        return new ScriptedScene(SceneId::Ending, 1);
    });
    script.scenes.push_back([] { return new Scene_Ending; });
    script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1); });
    EXPECT_EQ(GameMain(), 0);
    EXPECT_EQ(script.requested, (std::vector<int32_t>{SceneId::Title, SceneId::Ending, SceneId::Result}));
    const std::string log = Log();
    EXPECT_NE(log.find("dat\\ending_story1.dat を読み込めないため"), std::string::npos);
    EXPECT_EQ(log.find("何らかのエラー"), std::string::npos);
}

TEST_F(StartupTest, FreshInstallWritesScoresAndStartsTheDemo) {
    std::remove("dat/score.dat");
    WriteTestDemo(1);
    EXPECT_EQ(GameMain(), -1);   // the scripted factory has no stage: the loop ends
    EXPECT_TRUE(dir->Exists("dat\\score.dat"));
    EXPECT_EQ(script.requested, std::vector<int32_t>{SceneId::Stage});
    EXPECT_EQ(g_gameState.mode, GameMode::DemoPlay);
    EXPECT_EQ(g_gameState.stage, 1);
    EXPECT_NE(Log().find("何らかのエラーが発生したため終了します。"), std::string::npos);
}

TEST_F(StartupTest, FreshInstallWithoutAPlayableDemoOpensTheTitle) {
    std::remove("dat/score.dat");
    dir->Write("dat\\demo1.rpy", std::string("damaged"));
    ExpectTitleWithoutDemo();
}

TEST_F(StartupTest, FreshInstallWithNoDemoAtAllOpensTheTitle) {
    std::remove("dat/score.dat");
    std::remove("dat/demo1.rpy");
    ExpectTitleWithoutDemo();
}

TEST_F(StartupTest, AnIdThatNamesNoSceneEndsWithAnError) {
    script.scenes.push_back([] { return new ScriptedScene(6, 1); });
    EXPECT_EQ(GameMain(), -1);
    EXPECT_EQ(script.requested, (std::vector<int32_t>{SceneId::Title, 6}));
    EXPECT_NE(Log().find("何らかのエラーが発生したため終了します。"), std::string::npos);
}

TEST_F(StartupTest, AFailedLeaveEndsWithMinusOneEvenWhenQuitting) {
    script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1, false); });
    EXPECT_EQ(GameMain(), -1);
    EXPECT_NE(Log().find("シーンの終了処理でエラーが発生しました。"), std::string::npos);
}

TEST_F(StartupTest, ClosingTheWindowLeavesTheSceneNormallyAndEndsWithZero) {
    script.scenes.push_back([] { return new ScriptedScene(SceneId::Title, 1000); });
    hk->pumpBudget = 10;
    EXPECT_EQ(GameMain(), 0);
    EXPECT_NE(Log().find("シーンが正しく完了しました。"), std::string::npos);
    EXPECT_EQ(script.requested.size(), 1u);
}

TEST_F(StartupTest, FailureTable) {
    struct Case {
        const char* name;
        std::function<void(HeadlessKit&, testing_support::TempWorkDir&)> breakIt;
        const char* message;   // null: no message box
        bool windowOpened;
    };
    const Case cases[] = {
        {"string table", [](HeadlessKit&, testing_support::TempWorkDir&) { std::remove("dat/string.dat"); },
         "文字列データの読み込みに失敗しました。", false},
        {"data pack", [](HeadlessKit&, testing_support::TempWorkDir&) { std::remove("dat/objmap.dat"); }, nullptr, false},
        {"damaged data pack", [](HeadlessKit&, testing_support::TempWorkDir& d) { d.Write("dat\\camera.dat", std::string("xx")); },
         nullptr, false},
        {"kit start", [](HeadlessKit& k, testing_support::TempWorkDir&) { k.failInit = true; }, "ゲームの初期化に失敗しました。", false},
        {"second copy",
         [](HeadlessKit& k, testing_support::TempWorkDir&) {
             k.failInit = true;
             k.failInitReason = InitFailure::AnotherCopy;
         },
         "ゲームの初期化に失敗しました。\nこのゲームはすでに起動しています。", false},
        {"caution picture", [](HeadlessKit& k, testing_support::TempWorkDir&) { k.FailPath("dat\\caution.png"); },
         "画像の読み込みに失敗しました。", true},
        {"sounds", [](HeadlessKit& k, testing_support::TempWorkDir&) { k.FailPath("bgm\\boss2.ogg"); },
         "効果音の読み込みに失敗しました。", true},
        {"models", [](HeadlessKit& k, testing_support::TempWorkDir&) { k.FailPath("model_base\\field2_2.mqo"); },
         "モデルの読み込みに失敗しました。", true},
        {"fonts", [](HeadlessKit& k, testing_support::TempWorkDir&) { k.failFonts = true; }, "フォントの読み込みに失敗しました。", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.breakIt(*hk, *dir);
        EXPECT_EQ(GameMain(), -1);
        if (c.message) {
            EXPECT_TRUE(Box(c.message));
        } else {
            EXPECT_TRUE(hk->messageBoxes.empty());
        }
        EXPECT_EQ(dir->Exists("Log.txt"), c.windowOpened);   // the kit makes the log
        EXPECT_FALSE(hk->initialised);   // shut down again when it was opened
        EXPECT_TRUE(script.requested.empty());
    }
}

// A second copy in the same folder touches no file of the running one: not even a
// damaged score file, an oversized settings file or the running play's records.
TEST_F(StartupTest, ASecondCopyStopsBeforeItReadsOrWritesAFile) {
    hk->anotherCopyRunning = true;
    dir->Write("dat\\score.dat", std::string("damaged"));
    const std::string bigConfig = "[config]\r\n" + std::string(300 << 10, ';');
    dir->Write("config.ini", bigConfig);
    dir->Write("dat\\stage1_pry", std::string("the running play"));
    dir->Write("dat\\score.dat.tmp", std::string("a save in progress"));
    EXPECT_EQ(GameMain(), -1);
    EXPECT_TRUE(Box("ゲームの初期化に失敗しました。\nこのゲームはすでに起動しています。"));
    EXPECT_EQ(hk->messageBoxes.size(), 1u);
    const std::vector<uint8_t> score = dir->Read("dat\\score.dat");
    EXPECT_EQ(std::string(score.begin(), score.end()), "damaged");
    EXPECT_FALSE(dir->Exists("dat\\score.dat.bak"));
    EXPECT_EQ(dir->Read("config.ini").size(), bigConfig.size());
    EXPECT_FALSE(dir->Exists("config.ini.bak"));
    EXPECT_TRUE(dir->Exists("dat\\stage1_pry"));
    EXPECT_TRUE(dir->Exists("dat\\score.dat.tmp"));
    EXPECT_FALSE(dir->Exists("dat\\spellresult.dat"));
    EXPECT_FALSE(dir->Exists("Log.txt"));
    EXPECT_TRUE(script.requested.empty());
}

// What start-up finds wrong with the game's own files reaches the log, which the kit
// makes only later: temp files of cut-off saves are removed, damaged records and an
// unreadable settings file are kept aside, each with a line naming it.
TEST_F(StartupTest, StartUpCleansUpAndLogsTheFilesItRefused) {
    const std::vector<std::string> temps = {"dat\\score.dat.tmp", "rpy\\ombrel_replay03.rpy.tmp",
                                            "config.ini.tmp", "dat\\spellresult.dat.tmp"};
    for (const std::string& t : temps) dir->Write(t, std::string("cut off"));
    dir->Write("dat\\spellresult.dat", std::string("short"));
    const std::string bigConfig = "[config]\r\nwindowSize=2\r\n" + std::string(300 << 10, ';');
    dir->Write("config.ini", bigConfig);
    script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1); });
    EXPECT_EQ(GameMain(), 0);
    const std::string log = Log();
    for (const std::string& t : temps) {
        EXPECT_FALSE(dir->Exists(t)) << t;
        EXPECT_NE(log.find(t + ": "), std::string::npos) << t;
    }
    EXPECT_EQ(dir->Read("dat\\spellresult.dat.bak").size(), 5u);
    EXPECT_NE(log.find("dat\\spellresult.dat: ファイルの長さが違います。dat\\spellresult.dat.bakに退避しました。"),
              std::string::npos);
    EXPECT_EQ(dir->Read("config.ini.bak").size(), bigConfig.size());
    EXPECT_NE(log.find("config.ini: "), std::string::npos);
    EXPECT_LT(dir->Read("config.ini").size(), 1000u);   // rewritten with the values in force
    // The lines come after the kit's start, before the first scene.
    EXPECT_LT(log.find("config.ini: "), log.find("シーンの初期化を実行します。"));
}

TEST_F(StartupTest, AMissingPictureIsLoggedAndStartUpGoesOn) {
    hk->FailPath("img\\b_orbelk.png");
    script.scenes.push_back([] { return new ScriptedScene(SceneId::Quit, 1); });
    EXPECT_EQ(GameMain(), 0);
    EXPECT_NE(Log().find("img\\b_orbelk.png"), std::string::npos);
    EXPECT_EQ(ImageTable.Of(Pic::BOrbelk), -1);
}

}  // namespace
