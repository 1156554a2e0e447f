// The draw benchmark's real frame: the game's own bullet and particle drawing with
// the game's pictures, at peak load (4,095 bullets with their second parts, 2,999
// laser nodes, 2,999 particles, from the test shooter's fill), layered as the
// stage draws its field, over a background and a panel picture, composed into the
// screen image and presented. A fill probe in the same run (large blended, bilinear
// quads) gives the frame's floor: its pixels at the probe's rate, plus composing
// and presenting.
#include "stage/bullets/draw_batch.h"
#include "stage_frame.h"

#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_routing.h"
#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "platform/headless/headless_kit.h"
#include "platform/sdlgl/sdlgl_kit.h"
#include "play/stage_scene.h"
#include "stage/bullets/bullet_draw.h"
#include "stage/effects/particle.h"
#include "test_shooter.h"

namespace {

struct Targets {
    int field = 0, screen = 0;
};

// The field in the stage's layer order (the other objects of the field are not
// drawn here), then the field on the screen image, the screen to the back buffer.
void DrawFrame(Kit& k, const Scene_Stage& stage, const Targets& t) {
    static drawbatch::Order order;   // the passes' sort storage, kept between frames
    k.SelectRenderTarget(t.screen);
    k.ResetBlendAndTint();
    k.DrawImage(0, 0, ImageTable.Of(Pic::StageBack), 0);   // the panel picture
    k.SelectRenderTarget(t.field);
    k.SetClipRect(0, 0, 440, 560);
    k.DrawImageStretched(0, 0, 440, 560, ImageTable.Of(Pic::DistantField), 0);   // a background
    for (int l = 0; l <= 6; ++l) DrawParticleLayer(stage, l, order);
    DrawBulletLayers(stage, 0, 1, order);
    DrawParticleLayer(stage, 7, order);
    DrawBulletLayers(stage, 2, 5, order);
    DrawParticleLayer(stage, 8, order);
    DrawParticleLayer(stage, 9, order);
    DrawBulletLayers(stage, 6, 10, order);
    DrawParticleLayer(stage, 10, order);
    k.SelectRenderTarget(t.screen);
    k.SetClipRect(350, 30, 770, 570);
    k.DrawImage(340, 20, t.field, 0);
    k.SetClipRect(0, 0, 800, 600);
    k.SelectRenderTarget(kBackBuffer);
    k.DrawImage(0, 0, t.screen, 0);
}

// Pixels a recorded draw covers (its quad's area; the rasteriser skips the empty
// borders of some cells, so this is a little above what it fills).
double Area(const HeadlessKit& hk, const DrawCall& c) {
    const HeadlessKit::Image* im = hk.FindImage(c.img);
    const double w = im ? im->w : 0, h = im ? im->h : 0;
    if (c.op == "DrawImageStretched") return std::abs(double(c.x2 - c.x)) * std::abs(double(c.y2 - c.y));
    if (c.op == "DrawImageRotated" || c.op == "DrawImageRotatedAroundPivot") return w * h * c.scale * c.scale;
    if (c.op == "DrawImageRotatedScaledXY") return w * h * std::abs(c.sx * c.sy);
    if (c.op == "DrawRectangle") return std::abs(double(c.x2 - c.x)) * std::abs(double(c.y2 - c.y));
    if (c.op.rfind("DrawImage", 0) == 0) return w * h;
    return 0;
}

// A stage at peak load, its objects aged by some steps of play.
std::unique_ptr<Scene_Stage> PeakStage() {
    g_config = Config();
    g_gameState = GameState();
    g_gameState.difficulty = 5;
    SeedRandom(20240611);
    auto stage = std::make_unique<Scene_Stage>();
    if (!stage->CreateTaskLists()) return nullptr;
    for (int s = 0; s < 90; ++s) {
        FillPeakLoad(*stage);
        stage->UpdatePlay();
    }
    FillPeakLoad(*stage);
    return stage;
}

bool LoadPictures(const std::string& gameDir) {
    char previous[4096];
    if (!getcwd(previous, sizeof previous) || chdir(gameDir.c_str()) != 0) return false;
    EnableArchiveAccess(1);
    SetArchiveExtension("qzp");
    ResetImageTable();
    LoadImages();
    EnableArchiveAccess(0);
    return chdir(previous) == 0 && ImageTable.Of(Pic::Particles) > 0;
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU seconds of the calling thread.
double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int RunStageFrameBench(const std::string& gameDir, int frames, std::vector<double>& times, std::vector<long>& calls,
                       double& floorMs) {
    // The frame's pixels, from the headless kit's record of the same draws.
    double pixels = 0;
    {
        HeadlessKit hk;
        SetKit(&hk);
        if (!LoadPictures(gameDir)) {
            std::fprintf(stderr, "draw_bench: cannot read the pictures of %s\n", gameDir.c_str());
            return 1;
        }
        auto stage = PeakStage();
        Targets t{hk.CreateRenderTargetImage(440, 560, 0), hk.CreateRenderTargetImage(800, 600, 0)};
        hk.ClearCalls();
        DrawFrame(hk, *stage, t);
        long draws = 0, batches = 0;
        std::string lastKey;
        for (const DrawCall& c : hk.calls) {
            pixels += Area(hk, c);
            if (c.op.rfind("DrawImage", 0) != 0 && c.op != "DrawRectangle") continue;
            ++draws;
            // What splits the renderer's batches: target, picture and blend family.
            const HeadlessKit::Image* im = hk.FindImage(c.img);
            while (im && im->parent) im = hk.FindImage(im->parent);
            const int family = c.blend == kBlendAdd ? 2 : (c.blend == kBlendSub ? 3 : 1);
            const std::string key = std::to_string(c.target) + (im ? im->path : c.op) + std::to_string(family);
            batches += key != lastKey;
            lastKey = key;
        }
        std::printf("real frame: %d bullets, %d laser nodes, %d particles; %ld sprite draws in %ld runs of one "
                    "picture and blend, %.1f million pixels\n",
                    stage->eshotList.Count(), stage->plaserList.Count(), stage->particleList.Count(), draws, batches,
                    pixels / 1e6);
        stage.reset();
        ResetImageTable();
        SetKit(nullptr);
    }

    Kit* k = CreateSdlGlKit();
    SetKit(k);
    k->SetScreenMode(800, 600, 32, 60);
    if (k->InitSystem() != 0 || !LoadPictures(gameDir)) {
        std::fprintf(stderr, "draw_bench: the kit did not start\n");
        return 1;
    }
    auto stage = PeakStage();
    Targets t{k->CreateRenderTargetImage(440, 560, 0), k->CreateRenderTargetImage(800, 600, 0)};
    k->SetTextureFilterMode(1);
    // Pictures go to the GPU when first drawn: one frame before anything is timed.
    DrawFrame(*k, *stage, t);
    k->PresentFrame();
    SdlGlFinish(*k);

    // The fill probe: large blended, bilinear quads.
    const int probeImage = ImageTable.Of(Pic::DistantField);
    double probeSeconds = 0, probePixels = 0;
    for (int round = 0; round < 5; ++round) {
        k->SelectRenderTarget(t.field);
        k->SetBlendMode(kBlendAdd, 96);
        SdlGlFinish(*k);
        const double s0 = Seconds();
        for (int q = 0; q < 24; ++q) k->DrawImageRotated(220, 280, 0.9, 0.02 * q, probeImage, 1, 0);
        SdlGlFinish(*k);
        if (round > 0) {
            probeSeconds += Seconds() - s0;
            probePixels += 24.0 * 1024 * 512 * 0.81;
        }
    }
    k->ResetBlendAndTint();
    const double nsPerPixel = probeSeconds * 1e9 / probePixels;
    // Composing and presenting alone.
    double composeSeconds = 0;
    for (int f = 0; f < 10; ++f) {
        k->WaitMilliseconds(17);
        SdlGlFinish(*k);
        const double s0 = Seconds();
        k->SelectRenderTarget(t.screen);
        k->DrawImage(0, 0, ImageTable.Of(Pic::StageBack), 0);
        k->DrawImage(340, 20, t.field, 0);
        k->SelectRenderTarget(kBackBuffer);
        k->DrawImage(0, 0, t.screen, 0);
        k->PresentFrame();
        SdlGlFinish(*k);
        composeSeconds += Seconds() - s0;
    }
    floorMs = pixels * nsPerPixel / 1e6 + composeSeconds * 100;
    std::printf("fill probe: %.2f ns a pixel (%.0f million pixels a second); composing and presenting %.2f ms\n",
                nsPerPixel, 1e3 / nsPerPixel, composeSeconds * 100);

    std::vector<double> submit;
    for (int f = 0; f < frames + 10; ++f) {
        k->WaitMilliseconds(17);   // out of the timing: the present's 16 ms spacing
        const long before = SdlGlDrawCalls(*k);
        SdlGlFinish(*k);
        const double s0 = Seconds();
        const double c0 = ThreadSeconds();
        DrawFrame(*k, *stage, t);
        if (f >= 10) submit.push_back((ThreadSeconds() - c0) * 1e3);
        k->PresentFrame();
        SdlGlFinish(*k);
        if (f >= 10) {
            times.push_back((Seconds() - s0) * 1e3);
            calls.push_back(SdlGlDrawCalls(*k) - before);
        }
        if (k->PumpWindowMessages() != 0) break;
    }
    std::sort(submit.begin(), submit.end());
    if (!submit.empty())
        std::printf("the drawing thread's CPU to hand the frame over (median): %.2f ms\n", submit[submit.size() / 2]);
    stage.reset();
    ResetImageTable();
    k->ShutdownSystem();
    delete k;
    SetKit(nullptr);
    return 0;
}
