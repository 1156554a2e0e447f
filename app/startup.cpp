#include "app/startup.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_routing.h"
#include "framework/config.h"
#include "framework/data_pack.h"
#include "framework/file_util.h"
#include "framework/frame_times.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/records.h"
#include "framework/replay_file.h"
#include "framework/resources.h"
#include "framework/scene_base.h"
#include "platform/kit.h"
#include "play/stage_scene.h"
#include "scenes/ending.h"
#include "scenes/record.h"
#include "scenes/replay.h"
#include "scenes/result.h"
#include "scenes/spell.h"
#include "scenes/title.h"
#include "stage/ripple.h"

// ---- scenes ------------------------------------------------------------------

namespace {

SceneFactory g_factory = nullptr;

// The scene of an id; any other id ends the loop.
Scene_Base* CreateGameScene(int32_t id) {
    switch (id) {
        case SceneId::Title: return new Scene_Title;
        case SceneId::Stage: return new Scene_Stage;
        case SceneId::Spell: return new Scene_Spell;
        case SceneId::Replay: return new Scene_Replay;
        case SceneId::Record: return new Scene_Record;
        case SceneId::Result: return new Scene_Result;
        case SceneId::Ending: return new Scene_Ending;
        default: return nullptr;
    }
}

}  // namespace

void SetSceneFactory(SceneFactory factory) { g_factory = factory; }

Scene_Base* CreateScene(int32_t id) { return g_factory ? g_factory(id) : CreateGameScene(id); }

// ---- start-up ----------------------------------------------------------------

namespace {

int Fail(const char* message) {
    if (message) kit().ShowMessageBox(message, "エラー", MsgIcon::Warning, MsgButtons::Ok);
    return -1;
}

// Static construction of the global records, in the game's order.
void PrimeGlobals() {
    ResetRippleMeshes();
    ResetSoundHandles();
    ResetFontHandles();
    InitModelTables();
    ClearStringTable();
    ResetImageTable();
    g_config = Config();
    g_gameState = GameState();
    PrimeGameState(g_gameState, 0);
    g_spellResults.Clear();
    g_scoreData.Reset();
    ScreenImage = 0;
    StageField::CloseAll();
}

bool LoadDataPacks() {
    struct { DataPack* pack; const char* path; } packs[4] = {
        {&StagePack, "dat\\stage.dat"}, {&StoryPack, "dat\\story.dat"},
        {&CameraPack, "dat\\camera.dat"}, {&ObjMapPack, "dat\\objmap.dat"}};
    for (auto& p : packs) {
        if (!p.pack->Load(p.path)) {
            std::fprintf(stderr, "velmora: cannot load the data pack %s\n", p.path);
            return false;
        }
    }
    return true;
}

// Temp files of saves that were cut off (the game killed while writing): the file
// they were to replace is whole, so they only take room.
void RemoveStaleTempFiles() {
    std::vector<std::string> paths = {Config::kPath, ScoreData::kPath, SpellResults::kPath,
                                      Scene_Replay::kSaveLogPath};
    for (int s = 0; s <= 9; ++s) {
        paths.push_back(StageStartPath(s));
        paths.push_back(InputRecordPath(s));
    }
    for (int n = 1; n <= kReplaySlots; ++n) paths.push_back(ReplaySlotPath(n));
    for (const std::string& p : paths) {
        const std::string temp = TempPathOf(p.c_str());
        if (DataFileExists(temp.c_str()) && DeleteDataFile(temp.c_str()))
            LogFileNotice(temp + ": 保存の途中で残った一時ファイルを削除しました。");
    }
}

void ReleaseDataPacks() {
    for (DataPack* p : {&StagePack, &StoryPack, &CameraPack, &ObjMapPack})
        if (p->count > 0) p->Release(true);
}

// One part of the loading that follows the caution, the message it fails with
// (null: a failure is only logged and start-up goes on) and its name in the
// frame-time report.
struct LoadStep {
    bool (*load)();
    const char* failure;
    const char* name;
};

// With the frame-time report on: when each fade frame was shown and how long
// each loading step took (and of that, the loading's own time), written as
// one line once the fade is over, with the longest wait between two fade
// frames and the step it fell in, and every wait over 20 ms with the part of
// its step and how long the frame itself took (its present's uploads in it).
struct FadeTrace {
    bool on = false;
    double start = 0, lastFrame = 0, loaded = 0, frameBegan = 0;
    double framesMs = 0;   // the frames' own time, waits for the present's pace included
    double firstFrame = 0;  // the first one: the fade's way of drawing readied, the window's first present
    int frames = 0, framesWhileLoading = 0;
    double longestGap = 0;
    const char* gapStep = "";
    int gapPart = 0;
    std::string slowGaps;   // every wait over 20 ms: its step, part and length
    const char* step = "";   // the step running now
    int part = 0;            // the files (or other parts) it has done so far
    std::string steps;

    void Begin() {
        *this = FadeTrace{};
        on = FrameTimes::Active() != nullptr;
        start = lastFrame = FrameTimes::NowMs();
    }
    void FrameBegins() {
        if (on) frameBegan = FrameTimes::NowMs();
    }
    void Frame() {
        if (!on) return;
        const double now = FrameTimes::NowMs();
        if (frames > 0 && now - lastFrame > longestGap) {
            longestGap = now - lastFrame;
            gapStep = step;
            gapPart = part;
        }
        if (frames == 0) firstFrame = now - start;
        if (frames > 0 && now - lastFrame > 20) {
            char gap[112];
            std::snprintf(gap, sizeof gap, "%s%s/%d %.1f (the frame %.1f)", slowGaps.empty() ? "" : ", ", step, part,
                          now - lastFrame, now - frameBegan);
            slowGaps += gap;
        }
        framesMs += now - frameBegan;
        lastFrame = now;
        ++frames;
    }
    // A step's time, and of it the loading's own (the fade's frames left out).
    void Step(const char* name, double ms, double framesBefore) {
        if (!on) return;
        char part[80];
        std::snprintf(part, sizeof part, "%s%s %.1f/%.1f", steps.empty() ? "" : ", ", name, ms,
                      ms - (framesMs - framesBefore));
        steps += part;
    }
    void Loaded() {
        loaded = FrameTimes::NowMs();
        framesWhileLoading = frames;
        step = "after the loading";
    }
    void Report() const {
        if (!on) return;
        char line[320];
        std::snprintf(line, sizeof line,
                      "caution fade: %d frames in %.1f ms (the first %.1f), longest gap %.1f ms (%s, after part %d); "
                      "loading %.1f ms, done after frame %d; steps (ms, all/without the frames): ",
                      frames, lastFrame - start, firstFrame, longestGap, gapStep, gapPart, loaded - start,
                      framesWhileLoading);
        FrameTimes::Active()->WriteLine(line + steps + "; waits over 20 ms (step/part ms): " +
                                        (slowGaps.empty() ? "none" : slowGaps));
    }
};
FadeTrace g_trace;

// The caution picture fading in from black, one frame at each brightness step.
struct CautionFade {
    int32_t picture = 0;
    int brightness = 0;
    int32_t lastFrame = 0;
    int32_t partBegan = 0;   // when the loading's part now running began
    int32_t work = 0;        // the last frame's own time, without its wait for the present's pace

    bool Done() const { return brightness > 255; }
    void Frame() {
        g_trace.FrameBegins();
        Kit& k = kit();
        const int32_t began = k.GetMillisecondClock();
        // A loader may have a target of its own selected: the fade draws to the
        // screen and leaves the state as the loader had it.
        const int32_t target = k.GetRenderTarget();
        k.SelectRenderTarget(kBackBuffer);
        k.ClearRenderTarget();
        // At brightness 0 nothing of the picture shows: the first frame is the
        // cleared screen, shown while the picture is still decoding.
        if (brightness > 0) {
            k.SetTintColor(brightness, brightness, brightness);
            k.DrawImageStretched(0, 0, g_config.windowWidth, g_config.windowHeight, picture, 0);
        }
        k.PresentFrame();
        k.SetTintColor(255, 255, 255);
        k.SelectRenderTarget(target);
        lastFrame = k.GetMillisecondClock();
        work = std::max(lastFrame - began - static_cast<int32_t>(k.PresentWaitMs()), 0);
        brightness += 5;
        g_trace.Frame();
    }
};
CautionFade g_fade;
// Whether the kit has ways of drawing left to ready after the fade's own.
bool g_drawingLeft = true;

// The fade's pace (the present's) and how late a frame may come rather than
// wait for one more part of the loading.
constexpr int32_t kFadeFrameMs = 16, kFadeFrameSlackMs = 2;

// Between two parts of the loading: the fade's next frame once its time has
// come, or already when the next part, as long as the last one was, and the
// frame's own drawing would hold it back (the present then waits for its
// time, uploading meanwhile).
void FadeFrameIfDue() {
    ++g_trace.part;
    if (g_fade.Done()) return;
    const int32_t now = kit().GetMillisecondClock();
    const int32_t nextPart = std::min(now - g_fade.partBegan, kFadeFrameMs);
    const int32_t since = now - g_fade.lastFrame;
    if (since >= kFadeFrameMs || since + nextPart + g_fade.work >= kFadeFrameMs + kFadeFrameSlackMs) {
        g_fade.Frame();
        g_fade.partBegan = g_fade.lastFrame;
    } else {
        g_fade.partBegan = now;
    }
}

// Fades the caution picture in from black and does the loading meanwhile: the
// loaders give the fade its frames between their files, as often as a frame is
// due, and the fade shows the frames left once the loading is done. A failed
// step stops the loading; the fade is still shown whole. Returns the failed
// step's message, or null.
const char* FadeInCautionWhileLoading(int32_t caution, const LoadStep* steps, int count) {
    const char* failure = nullptr;
    g_trace.Begin();
    g_fade = CautionFade{caution};
    // The fade's way of drawing (the kit's first) is readied while the
    // picture decodes; the first frame, black, needs neither.
    g_drawingLeft = kit().PrepareDrawing();
    g_fade.Frame();
    g_fade.partBegan = g_fade.lastFrame;
    SetLoadingProgress(FadeFrameIfDue);
    for (int next = 0; next < count && !failure; ++next) {
        g_trace.step = steps[next].name;
        g_trace.part = 0;
        const double began = g_trace.on ? FrameTimes::NowMs() : 0, framesBefore = g_trace.framesMs;
        if (!steps[next].load() && steps[next].failure) failure = steps[next].failure;
        if (g_trace.on) g_trace.Step(steps[next].name, FrameTimes::NowMs() - began, framesBefore);
        // A step may compose pictures in targets of its own: the fade's state again after it.
        kit().SelectRenderTarget(kBackBuffer);
        kit().ResetBlendAndTint();
        FadeFrameIfDue();
    }
    SetLoadingProgress(nullptr);
    g_trace.Loaded();
    // The memory the loading and the frames after it freed goes back while the
    // last frame waits for its time (the heap is held meanwhile).
    bool memoryReturned = false;
    while (!g_fade.Done()) {
        if (g_fade.brightness == 255) {
            kit().ReturnFreeMemory();
            memoryReturned = true;
        }
        g_fade.Frame();
    }
    if (!memoryReturned) kit().ReturnFreeMemory();
    g_trace.Report();
    return failure;
}

int32_t g_firstScene = SceneId::Title;
// The first scene, made and readied while the caution fades.
std::unique_ptr<Scene_Base> g_firstSceneMade;

// The first run opens with demo 1; without a playable demo it opens the title.
int32_t FirstScene() {
    if (g_scoreData.unlock[UnlockFlag::FirstRun] == 0) return SceneId::Title;
    ReplayFile demo;
    if (!LoadReplayFile(DemoReplayPath(1).c_str(), demo)) {
        AppendLogLine("デモ1を再生できないため、タイトル画面から始めます。\n");
        return SceneId::Title;
    }
    g_gameState.stage = 1;
    g_gameState.mode = GameMode::DemoPlay;
    g_gameState.character = 0;
    return SceneId::Stage;
}

// The screen image every scene draws into, and one hidden frame in it that
// makes the kit prepare its shape and text paths; the first scene's first
// frame draws over it.
bool PrepareScreen() {
    Kit& k = kit();
    k.SetCreateRenderableImages(1);
    ScreenImage = k.CreateRenderTargetImage(800, 600, 0);
    k.SetCreateRenderableImages(0);
    if (ScreenImage <= 0) return false;
    LoadingProgress();
    k.SelectRenderTarget(ScreenImage);
    k.EnableBackfaceCulling(1);
    k.ClearRenderTarget();
    k.SetBlendMode(kBlendNone, 255);
    k.DrawRectangle(0, 0, 800, 600, MakeDisplayColor(0, 0, 0), 1);
    k.DrawTextWithFont(0, 0, "ダミー", MakeDisplayColor(1, 1, 1), FontHandles.font24, 0);
    return true;
}

// The first scene's pictures made into textures, one a part: those decoded
// by then (the decoded pixels waiting make room for the next decodes, and no
// present has to upload them when its frame is late), or all of them, waiting
// for their decoding; neither a present of the fade nor the scene's first
// frames do it.
template <int kWait>
bool UploadFirstScenePictures() {
    const PictureScene scene = PictureSceneOf(g_firstScene, g_gameState);
    for (int i = 0; i < kPictureCount; ++i) {
        const int32_t h = ImageTable.pic[i];
        if (h <= 0 || !UseOf(scene, g_gameState.character, static_cast<Pic>(i)).drawn) continue;
        if (kit().UploadImagePixels(h, kWait) == 0) LoadingProgress();
    }
    return true;
}

// The first scene made ahead, and readied in the screen image.
void PrepareFirstScene() {
    g_firstSceneMade.reset(CreateScene(g_firstScene));
    if (!g_firstSceneMade) return;   // the loop reports it
    kit().SelectRenderTarget(ScreenImage);
    g_firstSceneMade->Prepare();
}

// Runs scenes until one quits, the window closes or something fails; the first
// is the one start-up made. Returns the last next id; sets closed when the
// window was closed.
int32_t Dispatch(int32_t first, Scene_Base*& scene, bool& closed) {
    bool running = true;
    closed = false;
    int32_t next = first;
    bool madeAhead = true;
    while (running && !closed) {
        if (kit().PumpWindowMessages() != 0) {
            closed = true;
            break;
        }
        delete scene;
        scene = nullptr;
        if (next == SceneId::Quit) break;
        // Start-up kept the first scene's pictures and gave the memory back.
        const bool readied = std::exchange(madeAhead, false);
        scene = readied ? g_firstSceneMade.release() : CreateScene(next);
        if (!scene) {
            next = -1;
            break;
        }
        if (!readied) KeepPicturesFor(PictureSceneOf(next, g_gameState));
        AppendLogLine("シーンの初期化を実行します。\n");
        if (!scene->Enter(g_config.skipFrame != 0)) {
            AppendLogLine("シーンの初期化でエラーが発生しました。\n");
            next = -1;
            break;
        }
        AppendLogLine("シーンの内容を実行します。\n");
        next = Scene_Base::Run(scene);
        if (next == 0 || next == -1) {
            AppendLogLine("シーンの内部でエラーが発生しました。\n");
            next = -1;
            break;
        }
        AppendLogLine("シーンの終了処理を実行します。\n");
        if (!scene->Leave()) {
            AppendLogLine("シーンの終了処理でエラーが発生しました。\n");
            // A scene that cannot leave cleanly ends the program as a failure.
            next = -1;
            break;
        }
        AppendLogLine("シーンが正しく完了しました。\n");
    }
    if (next == -1 && !closed) AppendLogLine("何らかのエラーが発生したため終了します。\n");
    return next;
}

}  // namespace

int GameMain() {
    // A second copy in this folder stops before it reads or writes a file: the
    // records, settings and per-stage files are the running copy's.
    if (kit().AllowSecondInstance(0) != 0)
        return Fail("ゲームの初期化に失敗しました。\nこのゲームはすでに起動しています。");
    PrimeGlobals();
    RemoveStaleTempFiles();
    EnableArchiveAccess(1);
    SetArchiveExtension("qzp");
    std::setlocale(LC_ALL, "C");   // texts are CP932 throughout; no locale to select

    if (!g_scoreData.Load()) {
        g_scoreData.Reset();
        if (!g_scoreData.Save()) return Fail("スコアデータの読み込みに失敗しました。");
    }
    if (!LoadStringTable()) return Fail("文字列データの読み込みに失敗しました。");
    if (!g_config.Load()) return Fail("設定の読み込みに失敗しました。");
    ChooseFontFace();
    if (!LoadDataPacks()) return -1;
    LoadSpellNames();
    g_spellResults.Load();

    kit().SelectRenderTarget(kBackBuffer);
    kit().SetWindowTitle("Velmora");
    kit().EnableDepthTest3D(0);
    if (!g_config.ApplyWindowMode()) return -1;
    kit().SetWindowIconResource(103);
    if (kit().InitSystem() == -1)
        return Fail(kit().LastInitFailure() == InitFailure::AnotherCopy
                        ? "ゲームの初期化に失敗しました。\nこのゲームはすでに起動しています。"
                        : "ゲームの初期化に失敗しました。");
    // The log exists now: what start-up found wrong with the game's files goes in.
    FlushFileNotices();

    // From here on the window is open: failures close the kit before leaving.
    auto failOpen = [](const char* message) {
        int r = Fail(message);
        kit().ShutdownSystem();
        return r;
    };
    int32_t caution = kit().LoadImageFile("dat\\caution.png", 0);
    if (caution == -1) return failOpen("画像の読み込みに失敗しました。");
    g_firstScene = FirstScene();
    const LoadStep loading[] = {
        // The fade's picture, decoded while the first frame was shown, made
        // into a texture before the second frame draws it.
        {[] { return kit().UploadImagePixels(g_fade.picture, 1) == 0; }, nullptr, "fade's picture"},
        // The model files are read now and read into meshes away from this
        // thread while the pictures load.
        {[] {
             PrepareModels();
             return true;
         }, nullptr, "models read"},
        // Only the first scene's pictures are decoded now, and those the composed
        // images are made from (they are decoded while the rest loads); the others
        // when a scene needs them.
        {[] { return LoadPictureFiles(PictureSceneOf(g_firstScene, g_gameState)); }, nullptr, "pictures"},
        {[] {
             PrepareComposition();
             return true;
         }, nullptr, "composition's pictures"},
        {UploadFirstScenePictures<0>, nullptr, "decoded pictures up"},
        {InitRipple, "特殊画像の作成に失敗しました。", "ripple"},
        {LoadSounds, "効果音の読み込みに失敗しました。", "sounds"},
        {[] { return LoadFieldModels() && LoadObjectModels(); }, "モデルの読み込みに失敗しました。", "models"},
        {CreateFonts, "フォントの読み込みに失敗しました。", "fonts"},
        {UploadFirstScenePictures<0>, nullptr, "decoded pictures up"},
        // The kit readies its ways of drawing now rather than in the first
        // frames, a step at a time: the fade goes on between the steps.
        {[] {
             while (g_drawingLeft) {
                 LoadingProgress();
                 g_drawingLeft = kit().PrepareDrawing();
             }
             return true;
         }, nullptr, "drawing"},
        {[] {
             ComposeImages();
             KeepPicturesFor(PictureSceneOf(g_firstScene, g_gameState), false);
             return true;
         }, nullptr, "composed images"},
        // The sounds were read above and are decoded away from this thread
        // meanwhile: the loading ends once every one is whole.
        {[] {
             while (kit().PrepareSounds()) LoadingProgress();
             return true;
         }, nullptr, "sounds decoded"},
        {UploadFirstScenePictures<1>, nullptr, "first scene's pictures up"},
        // What the first scene would otherwise do before its first frame.
        {PrepareScreen, "画面用の画像の作成に失敗しました。", "screen"},
        {[] {
             PrepareFirstScene();
             return true;
         }, nullptr, "first scene"},
    };
    const char* failure = FadeInCautionWhileLoading(caution, loading, static_cast<int>(std::size(loading)));
    kit().DeleteImage(caution, 0);   // shown once: its 1.8 MB are not kept for the whole run
    if (failure) {
        g_firstSceneMade.reset();
        return failOpen(failure);
    }

    const int32_t first = g_firstScene;
    kit().MapKeysToPadBit(1, 0x4000, Key::LShift, -1, -1, -1);
    kit().MapKeysToPadBit(1, 0x8000, Key::RShift, -1, -1, -1);

    Scene_Base* scene = nullptr;
    bool closed = false;
    const int32_t last = Dispatch(first, scene, closed);
    g_firstSceneMade.reset();   // made, but the window closed before it began

    ReleaseDataPacks();
    FreeRipple();
    delete scene;
    kit().DeleteImage(ScreenImage, 0);
    ScreenImage = 0;
    kit().ShutdownSystem();
    return (last == SceneId::Quit || closed) ? 0 : -1;
}
