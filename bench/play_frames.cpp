// Frames of real play drawn by the SDL/GL kit: the stage runner's headless kit
// keeps the clock, the pad and the sounds (so the play is the one the replay or
// the golden runs know), and every picture, font, model, draw target and draw
// goes on to the GL kit. Each frame is timed from its start (the update) to its
// present finished on the GL, its GL draw calls counted, and set against its
// floor: the triangles it sent and the pixels its draws filled (the GL's own
// count of the fragments that passed) at the rates of quads drawn in the same
// run, the pixels it copied between targets at the rate of a copy, and a bare
// present.
//
// The pixels are counted in a run of their own, the same play drawn the same
// way, before the timed one: a count spanning a frame makes a software GL
// hand its threads two more batches a frame (one where the count starts, one
// where it ends), which the game never does, and on the machine these figures
// were taken on that cost a frame about 0.4 ms. The timed run then draws
// exactly what the game draws, and each of its frames must match the counting
// run's in triangles, copies and draw calls.
#include "play_frames.h"

#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "archive/archive_routing.h"
#include "framework/image_table.h"
#include "framework/resources.h"
#include "framework/scene_base.h"
#include "platform/headless/headless_kit.h"
#include "platform/sdlgl/gl.h"
#include "platform/sdlgl/sdlgl_kit.h"
#include "sim_runner.h"
#include "stage/ripple.h"

namespace {

double ClockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double NowMs() { return ClockMs(CLOCK_MONOTONIC); }
// The processor time of the whole run, every thread of the GL's own as well.
double CpuMs() { return ClockMs(CLOCK_PROCESS_CPUTIME_ID); }
// The processor time of the thread that draws (the GL's calling thread).
double ThreadCpuMs() { return ClockMs(CLOCK_THREAD_CPUTIME_ID); }

void SleepUntilMs(double ms) {
    const double left = ms - NowMs();
    if (left <= 0) return;
    timespec t{static_cast<time_t>(left / 1e3), static_cast<long>(std::fmod(left, 1e3) * 1e6)};
    nanosleep(&t, nullptr);
}

// One frame's figures.
struct FrameRecord {
    int frame = 0;
    double startS = 0;                 // CLOCK_MONOTONIC seconds (perf record -k CLOCK_MONOTONIC lines up)
    double updateMs = 0, drawMs = 0;   // draw: to the present finished, less its pacing wait
    double cpuMs = 0;                  // processor time on every thread, the GL's too
    double callerCpuMs = 0;            // of that, the drawing thread's own
    long calls = 0;
    double pixels = 0;        // drawn (the GL's count of fragments that passed)
    double triangles = 0;     // sent to be drawn
    double copied = 0;        // pixels copied between targets
    double TotalMs() const { return updateMs + drawMs; }
};

// The headless kit of the run with the drawing sent on to the GL kit. Until
// Forward(true) models go to the headless kit (the runner loads them before the
// content is in its folder); everything drawn after goes to the GL.
class GlPlayKit : public HeadlessKit {
public:
    explicit GlPlayKit(Kit& gl) : gl_(gl) {
        record = false;
        glGenQueries(1, &query_);
    }
    ~GlPlayKit() override { glDeleteQueries(1, &query_); }
    void Forward(bool on) { forward_ = on; }
    int shotFrame = 0, frame = 0;
    // Whether each frame's filled pixels are counted (the counting run).
    bool countPixels = false;
    std::string shotPath;
    // This frame's kit calls that sent GL draws, copied or cleared go to stderr
    // with what the draws filled, drew and copied and the time until they were
    // done (each waited for: the frame's own time is then no measure).
    int traceFrame = 0;
    // This frame's kit calls with the time each returned at and the drawing
    // thread's processor time by then, unfinished: a call that waits for the
    // GL shows as time without processor time.
    int timelineFrame = 0;

    template <typename Call>
    int Traced(const char* name, Call call) {
        if (frame + 1 == timelineFrame) return Timed(name, call);
        if (frame + 1 != traceFrame) return call();
        EndCount();
        ReadCount();
        const long before = SdlGlDrawCalls(gl_);
        long trianglesBefore = 0, triangles = 0;
        double copiedBefore = 0, copied = 0;
        SdlGlWorkSent(gl_, &trianglesBefore, &copiedBefore);
        const double t0 = NowMs();
        glBeginQuery(GL_SAMPLES_PASSED, query_);
        auto r = call();
        glEndQuery(GL_SAMPLES_PASSED);
        const long sent = SdlGlDrawCalls(gl_) - before;
        GLuint64 filled = 0;
        glGetQueryObjectui64v(query_, GL_QUERY_RESULT, &filled);   // waits for the draws
        const double ms = NowMs() - t0;
        SdlGlWorkSent(gl_, &triangles, &copied);
        if (sent > 0 || copied != copiedBefore)
            std::fprintf(stderr,
                         "frame %d: %s sent %ld GL draw%s: %llu pixels filled, %ld triangles, %.0f pixels copied, "
                         "%.2f ms\n",
                         traceFrame, name, sent, sent > 1 ? "s" : "", static_cast<unsigned long long>(filled),
                         triangles - trianglesBefore, copied - copiedBefore, ms);
        return r;
    }

    // Frame bookkeeping, called by the bench around each frame.
    void StartFrame() {
        frameStart_ = NowMs();
        cpuStart_ = CpuMs();
        callerCpuStart_ = ThreadCpuMs();
        drawStart_ = -1;
        if (countPixels) {
            glBeginQuery(GL_SAMPLES_PASSED, query_);
            counting_ = true;
        }
        callsBefore_ = SdlGlDrawCalls(gl_);
        SdlGlWorkSent(gl_, &trianglesBefore_, &copiedBefore_);
    }
    FrameRecord EndFrame(int frame) {
        FrameRecord r;
        r.frame = frame;
        r.startS = frameStart_ / 1e3;
        if (counting_) EndCount();   // a frame that drew nothing
        ReadCount();
        const double drawStart = drawStart_ < 0 ? presentDone_ : drawStart_;
        r.updateMs = drawStart - frameStart_;
        r.drawMs = std::max(0.0, presentDone_ - drawStart - gl_.PresentWaitMs());
        r.cpuMs = cpuDone_ - cpuStart_;
        r.callerCpuMs = callerCpuDone_ - callerCpuStart_;
        if (frame == timelineFrame) PrintTimeline();
        r.calls = SdlGlDrawCalls(gl_) - callsBefore_;
        r.pixels = pixels_;
        long triangles = 0;
        SdlGlWorkSent(gl_, &triangles, &r.copied);
        r.triangles = static_cast<double>(triangles - trianglesBefore_);
        r.copied -= copiedBefore_;
        return r;
    }
    double FrameStart() const { return frameStart_; }

    int PresentFrame() override {
        EndCount();
        const int r = Traced("PresentFrame", [&] { return gl_.PresentFrame(); });
        Traced("the GL finished", [&] {
            SdlGlFinish(gl_);
            return 0;
        });
        presentDone_ = NowMs();
        cpuDone_ = CpuMs();
        callerCpuDone_ = ThreadCpuMs();
        ReadCount();
        // The screen image still holds the frame; read out of the timing.
        if (frame + 1 == shotFrame && !shotPath.empty()) WriteShot();
        return r;
    }

#define VELMORA_TO_GL(ret, name, params, args) \
    ret name params override { return Traced(#name, [&] { return gl_.name args; }); }
#define VELMORA_DRAW_TO_GL(name, params, args)                   \
    int name params override {                                   \
        if (drawStart_ < 0) drawStart_ = NowMs();                  \
        return Traced(#name, [&] { return gl_.name args; });     \
    }
    VELMORA_TO_GL(int, SetCreateRenderableImages, (int on), (on))
    VELMORA_TO_GL(int, CreateRenderTargetImage, (int w, int h, int a), (w, h, a))
    VELMORA_DRAW_TO_GL(SelectRenderTarget, (int t), (t))
    VELMORA_TO_GL(int, GetRenderTarget, (), ())
    VELMORA_DRAW_TO_GL(ClearRenderTarget, (), ())
    VELMORA_TO_GL(int, ClearDepthBuffer, (), ())
    VELMORA_TO_GL(int, SetClipRect, (int x1, int y1, int x2, int y2), (x1, y1, x2, y2))
    VELMORA_TO_GL(int, SetBlendMode, (int m, int s), (m, s))
    VELMORA_TO_GL(int, SetBlendAndTintPacked, (uint32_t c, int m), (c, m))
    VELMORA_TO_GL(int, ResetBlendAndTint, (), ())
    VELMORA_TO_GL(int, SetTintColor, (int r, int g, int b), (r, g, b))
    VELMORA_TO_GL(int, SetTintColorPacked, (uint32_t c), (c))
    VELMORA_TO_GL(int, SetTextureFilterMode, (int m), (m))
    VELMORA_TO_GL(int, SetTextureWrapMode, (int m), (m))
    VELMORA_TO_GL(int, SetAlphaTestRule, (AlphaTest rule, int ref), (rule, ref))
    VELMORA_TO_GL(int, LoadImageFile, (const char* p, int f), (p, f))
    VELMORA_TO_GL(int, LoadImageSheet, (const char* p, int n, int c, int r, int w, int h, int* out),
                  (p, n, c, r, w, h, out))
    VELMORA_TO_GL(int, CreateSubImage, (int x, int y, int w, int h, int s), (x, y, w, h, s))
    VELMORA_TO_GL(int, DeleteImage, (int h, int f), (h, f))
    VELMORA_TO_GL(int, QueryImageSize, (int h, int* w, int* hg), (h, w, hg))
    VELMORA_DRAW_TO_GL(ApplyImageFilterInto, (int s, int d, FilterKind k, int a, int b, int c), (s, d, k, a, b, c))
    VELMORA_DRAW_TO_GL(DrawImage, (int x, int y, int i, int t), (x, y, i, t))
    VELMORA_DRAW_TO_GL(DrawImageStretched, (int x1, int y1, int x2, int y2, int i, int t), (x1, y1, x2, y2, i, t))
    VELMORA_DRAW_TO_GL(DrawImagePart, (int x, int y, int sx, int sy, int w, int h, int i, int t),
                       (x, y, sx, sy, w, h, i, t))
    VELMORA_DRAW_TO_GL(DrawImageRotated, (int x, int y, double s, double a, int i, int t, int m), (x, y, s, a, i, t, m))
    VELMORA_DRAW_TO_GL(DrawImageRotatedAroundPivot,
                       (int x, int y, int px, int py, double s, double a, int i, int t, int m),
                       (x, y, px, py, s, a, i, t, m))
    VELMORA_DRAW_TO_GL(DrawImageRotatedScaledXY,
                       (int x, int y, int px, int py, double sx, double sy, double a, int i, int t, int m),
                       (x, y, px, py, sx, sy, a, i, t, m))
    VELMORA_DRAW_TO_GL(DrawImageMirrored, (int x, int y, int i, int t), (x, y, i, t))
    VELMORA_DRAW_TO_GL(DrawImageAtSubpixel, (float x, float y, int i, int t), (x, y, i, t))
    VELMORA_DRAW_TO_GL(DrawImageToQuad,
                       (int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int i, int t),
                       (x1, y1, x2, y2, x3, y3, x4, y4, i, t))
    VELMORA_DRAW_TO_GL(DrawRectangle, (int x1, int y1, int x2, int y2, uint32_t c, int f), (x1, y1, x2, y2, c, f))
    VELMORA_DRAW_TO_GL(DrawCircleShape, (int x, int y, int r, uint32_t c, int f), (x, y, r, c, f))
    VELMORA_DRAW_TO_GL(DrawLineSegment, (int x1, int y1, int x2, int y2, uint32_t c), (x1, y1, x2, y2, c))
    VELMORA_DRAW_TO_GL(DrawIndexedTriangles2D, (const Vertex3D* v, int nv, const uint16_t* i, int nt, int x, int t),
                       (v, nv, i, nt, x, t))
    VELMORA_TO_GL(int, FindFontFamily, (const char* f), (f))
    VELMORA_TO_GL(int, CreateFontObject, (const char* f, int s, int t, int y, int a, int b, int c, int d),
                  (f, s, t, y, a, b, c, d))
    VELMORA_TO_GL(int, DeleteFontObject, (int f), (f))
    VELMORA_DRAW_TO_GL(DrawTextWithFont, (int x, int y, const char* s, uint32_t c, int f, uint32_t e),
                       (x, y, s, c, f, e))
    VELMORA_TO_GL(int, MeasureTextWidth, (const char* s, int n, int f), (s, n, f))
    VELMORA_DRAW_TO_GL(BeginModelGroup, (), ())
    VELMORA_TO_GL(int, EndModelGroup, (), ())
    VELMORA_TO_GL(int, EnableDepthTest3D, (int on), (on))
    VELMORA_TO_GL(int, EnableBackfaceCulling, (int on), (on))
    VELMORA_TO_GL(int, EnableFog, (int on), (on))
    VELMORA_TO_GL(int, SetFogRgb, (int r, int g, int b), (r, g, b))
    VELMORA_TO_GL(int, SetFogRange, (float s, float e), (s, e))
    VELMORA_TO_GL(int, SetCameraLookAt, (Vec3 p, Vec3 t, Vec3 u), (p, t, u))
    VELMORA_TO_GL(int, SetCameraClipPlanes, (float n, float f), (n, f))
    VELMORA_TO_GL(int, SetPerspectiveFov, (float r), (r))
    VELMORA_TO_GL(int, SetProjectionCenter, (float x, float y), (x, y))
    VELMORA_TO_GL(int, EnableDefaultLight, (int on), (on))
    VELMORA_TO_GL(int, SetDefaultMaterial, (const Material& m), (m))
    VELMORA_DRAW_TO_GL(DrawVertexArray3D, (const Vertex2D* v, int n, Primitive p, int t, int a), (v, n, p, t, a))
#undef VELMORA_DRAW_TO_GL
#undef VELMORA_TO_GL

    // Models: the headless kit's until forwarding starts.
    int LoadModelFile(const char* p) override { return forward_ ? gl_.LoadModelFile(p) : HeadlessKit::LoadModelFile(p); }
    int DrawModel(int m) override {
        if (drawStart_ < 0) drawStart_ = NowMs();
        return forward_ ? Traced("DrawModel", [&] { return gl_.DrawModel(m); }) : HeadlessKit::DrawModel(m);
    }
    int SetModelPosition(int m, float x, float y, float z) override {
        return forward_ ? gl_.SetModelPosition(m, x, y, z) : HeadlessKit::SetModelPosition(m, x, y, z);
    }
    int SetModelScale(int m, float x, float y, float z) override {
        return forward_ ? gl_.SetModelScale(m, x, y, z) : HeadlessKit::SetModelScale(m, x, y, z);
    }
    int SetModelRotation(int m, float x, float y, float z) override {
        return forward_ ? gl_.SetModelRotation(m, x, y, z) : HeadlessKit::SetModelRotation(m, x, y, z);
    }
    int SetModelOpacity(int m, float o) override {
        return forward_ ? gl_.SetModelOpacity(m, o) : HeadlessKit::SetModelOpacity(m, o);
    }
    int EnableDepthTest(int m, int on) override {
        return forward_ ? gl_.EnableDepthTest(m, on) : HeadlessKit::EnableDepthTest(m, on);
    }

private:
    // The thread's processor time is read only after calls that sent draws or
    // took long: reading it is a system call, dearer than a quick call.
    template <typename Call>
    int Timed(const char* name, Call call) {
        const double wall0 = NowMs();
        const long calls0 = SdlGlDrawCalls(gl_);
        const int r = call();
        const double wall1 = NowMs();
        const long sent = SdlGlDrawCalls(gl_) - calls0;
        const bool quick = wall1 - wall0 < kQuickMs && sent == 0;
        timeline_.push_back({name, wall0 - frameStart_, wall1 - frameStart_,
                             quick ? -1 : ThreadCpuMs() - callerCpuStart_, sent});
        return r;
    }
    static constexpr double kQuickMs = 0.05;
    // Runs of quick calls that sent nothing are summed into one line.
    void PrintTimeline() {
        std::fprintf(stderr, "timeline of frame %d (ms from its start: returned at, drawing thread's processor "
                             "time by then, the call's own wall time)\n", timelineFrame);
        double runWall = 0;
        int run = 0;
        auto endRun = [&](const TimelineEntry& last) {
            if (run == 0) return;
            std::fprintf(stderr, "  %8.3f %8s  %6.3f  %d quick calls\n", last.at, "", runWall, run);
            run = 0, runWall = 0;
        };
        for (size_t i = 0; i < timeline_.size(); ++i) {
            const TimelineEntry& e = timeline_[i];
            const double own = e.at - e.from;
            if (e.cpu < 0) {
                ++run, runWall += own;
                if (i + 1 == timeline_.size()) endRun(e);
                continue;
            }
            if (i > 0) endRun(timeline_[i - 1]);
            std::fprintf(stderr, "  %8.3f %8.3f  %6.3f  %s%s\n", e.at, e.cpu, own, e.name,
                         e.sent ? (" (" + std::to_string(e.sent) + " GL draws)").c_str() : "");
        }
        timeline_.clear();
    }
    struct TimelineEntry {
        const char* name;
        double from, at, cpu;
        long sent;
    };
    std::vector<TimelineEntry> timeline_;
    double callerCpuStart_ = 0, callerCpuDone_ = 0;

    // The fragments counted so far this frame (the present's own copy is left out:
    // the bare present in the floor stands for it). The count ends once what the
    // kit holds back is sent, without waiting for the GL: the game does not wait
    // before its present either, and a wait there cost a frame 3-7 %. It is read
    // once the frame is done.
    void EndCount() {
        if (!counting_) return;
        SdlGlSendHeld(gl_);
        glEndQuery(GL_SAMPLES_PASSED);
        counting_ = false;
        unread_ = true;
    }
    void ReadCount() {
        if (!unread_) return;
        GLuint64 n = 0;
        glGetQueryObjectui64v(query_, GL_QUERY_RESULT, &n);   // waits for the draws
        pixels_ = static_cast<double>(n);
        unread_ = false;
    }
    // What the window shows (its first row is the bottom one).
    void WriteShot() {
        constexpr int w = 800, h = 600;
        std::vector<uint32_t> px(static_cast<size_t>(w) * h), rows(px.size());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        for (int y = 0; y < h; ++y)
            std::copy_n(&rows[static_cast<size_t>(h - 1 - y) * w], w, &px[static_cast<size_t>(y) * w]);
        if (glGetError() != GL_NO_ERROR || !WriteOpaquePng(shotPath.c_str(), w, h, px))
            std::fprintf(stderr, "draw_bench: cannot write %s\n", shotPath.c_str());
    }

    Kit& gl_;
    bool forward_ = false;
    GLuint query_ = 0;
    bool counting_ = false;
    bool unread_ = false;   // the count has ended and is not read yet
    double pixels_ = 0;
    double frameStart_ = 0, drawStart_ = -1, presentDone_ = 0;
    double cpuStart_ = 0, cpuDone_ = 0;
    long callsBefore_ = 0;
    long trianglesBefore_ = 0;
    double copiedBefore_ = 0;
};

// The game's pictures, models, fonts, ripple and screen image, loaded on the GL
// kit from the built game's archives linked into the run's folder.
bool LoadDrawing(GlPlayKit& kit, const std::string& gameDir, std::string& error) {
    namespace fs = std::filesystem;
    for (const char* f : {"img.qzp", "model.qzp", "model_base.qzp", "model_object.qzp"}) {
        std::error_code ec;
        fs::create_symlink(fs::path(gameDir) / f, f, ec);
        if (ec) {
            error = "cannot use " + (fs::path(gameDir) / f).string() + ": " + ec.message();
            return false;
        }
    }
    EnableArchiveAccess(1);
    SetArchiveExtension("qzp");
    kit.Forward(true);
    InitModelTables();
    ResetImageTable();
    ResetFontHandles();
    if (!LoadFieldModels() || !LoadObjectModels()) error = "cannot load the models";
    else if (!LoadImages()) error = "cannot load the pictures";
    else if (!InitRipple()) error = "cannot make the ripple";
    else if (!ChooseFontFace() || !CreateFonts()) error = "cannot make the fonts";
    if (!error.empty()) return false;
    kit.SetCreateRenderableImages(1);
    ScreenImage = kit.CreateRenderTargetImage(800, 600, 0);
    kit.SetCreateRenderableImages(0);
    if (ScreenImage <= 0) error = "cannot make the screen image";
    return error.empty();
}

// What this machine takes to put pixels on the screen, measured in the same
// run as the frames: drawn quads (a cost for each triangle and one for each
// filled pixel, from quads of many sizes), copies between draw targets (a cost
// for each copied pixel) and the present (the back buffer to the window).
struct FloorRates {
    double nsPerTriangle = 0, nsPerPixel = 0, nsPerCopiedPixel = 0, presentMs = 0;
    // Large quads alone, as if every pixel of a frame were drawn in a few
    // huge triangles: the floor the bench used to take (for comparison).
    double nsPerPixelLargeQuads = 0;
    double Ms(double triangles, double pixels, double copied) const {
        return (triangles * nsPerTriangle + pixels * nsPerPixel + copied * nsPerCopiedPixel) / 1e6 + presentMs;
    }
};

struct WorkSent {
    long triangles = 0;
    double copied = 0;
};
WorkSent SentSoFar(Kit& gl) {
    WorkSent w;
    SdlGlWorkSent(gl, &w.triangles, &w.copied);
    return w;
}

// One round of blended, bilinear (turned) quads of one size spread over the
// screen image, about two million pixels: (triangles, pixels, ms).
std::array<double, 3> ProbeRound(Kit& gl, int quad, int side, GLuint query) {
    const int count = std::max(24, 2000000 / (side * side));
    gl.SelectRenderTarget(ScreenImage);
    gl.SetBlendMode(kBlendAlpha, 192);
    SdlGlFinish(gl);
    const WorkSent before = SentSoFar(gl);
    const double t0 = NowMs();
    glBeginQuery(GL_SAMPLES_PASSED, query);
    for (int i = 0; i < count; ++i) {
        const int x = side / 2 + (i * 37) % std::max(1, 800 - side), y = side / 2 + (i * 53) % std::max(1, 600 - side);
        gl.DrawImageRotated(x, y, 1.0, 0.3 + 0.001 * (i % 100), quad, 1, 0);
    }
    SdlGlFinish(gl);
    glEndQuery(GL_SAMPLES_PASSED);
    const double ms = NowMs() - t0;
    GLuint64 n = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &n);
    gl.ResetBlendAndTint();
    return {static_cast<double>(SentSoFar(gl).triangles - before.triangles), static_cast<double>(n), ms};
}

// Adds the quickest of rounds 2 to 5 of quads of one size (the least the
// machine needs) as (triangles, pixels, ms).
void ProbeQuads(Kit& gl, int picture, int side, std::vector<std::array<double, 3>>& out) {
    const int quad = gl.CreateSubImage(0, 0, side, side, picture);
    if (quad <= 0) return;
    GLuint q = 0;
    glGenQueries(1, &q);
    std::array<double, 3> best{0, 0, 0};
    for (int round = 0; round < 5; ++round) {
        const std::array<double, 3> r = ProbeRound(gl, quad, side, q);
        if (round > 0 && (best[2] == 0 || r[2] < best[2])) best = r;
    }
    if (best[2] > 0) out.push_back(best);
    glDeleteQueries(1, &q);
    gl.DeleteImage(quad, 0);
}

// Nanoseconds a triangle and a pixel fitted to rounds of quads of several
// sizes (least squares on the relative error, so small and large quads weigh
// the same).
void FitDrawn(const std::vector<std::array<double, 3>>& points, FloorRates& r) {
    double stt = 0, stp = 0, spp = 0, st = 0, sp = 0;
    for (const auto& [tri, px, ms] : points) {
        if (ms <= 0) continue;
        const double a = tri / ms, b = px / ms;   // each point divided by its time: 1 = a x + b y
        stt += a * a, stp += a * b, spp += b * b, st += a, sp += b;
    }
    const double det = stt * spp - stp * stp;
    if (det > 0) {
        r.nsPerTriangle = (st * spp - sp * stp) / det * 1e6;
        r.nsPerPixel = (sp * stt - st * stp) / det * 1e6;
    }
    if (r.nsPerTriangle < 0 || r.nsPerPixel <= 0) {   // no cost a triangle to be seen: pixels alone
        r.nsPerTriangle = 0;
        r.nsPerPixel = spp > 0 ? sp / spp * 1e6 : 0;
    }
}

// The sizes of the floor's quads: 8 to 256 pixels a side, as far as the picture goes.
std::vector<int> QuadSides(Kit& gl, int picture) {
    int w = 0, h = 0;
    gl.QueryImageSize(picture, &w, &h);
    std::vector<int> sides;
    for (int side = 8; side <= std::min({256, w, h}); side *= 2) sides.push_back(side);
    return sides;
}

// The rates from quads of every size.
void ProbeDrawn(Kit& gl, int picture, FloorRates& r) {
    std::vector<std::array<double, 3>> points;
    for (int side : QuadSides(gl, picture)) {
        const size_t from = points.size();
        ProbeQuads(gl, picture, side, points);
        if (points.size() > from && points.back()[1] > 0)
            r.nsPerPixelLargeQuads = points.back()[2] * 1e6 / points.back()[1];   // the largest so far
    }
    FitDrawn(points, r);
}

// The floor probed through the run as well: after every few frames, in the
// pause before the next one, one round of quads of the next size. Each frame's
// floor is then fitted to the quickest round of each size in the frames round
// it, so a host that slows down or speeds up in a run moves the frame and its
// floor together.
struct FloorThroughRun {
    static constexpr int kEvery = 4;      // frames between rounds
    static constexpr int kReach = 120;    // frames either side whose rounds count
    struct Round {
        int frame, side;
        std::array<double, 3> figures;
    };
    std::vector<std::pair<int, int>> quads;   // (side, picture part)
    std::vector<int> sides;                   // kept once the quads go
    std::vector<Round> rounds;
    GLuint query = 0;

    void Start(Kit& gl, int picture) {
        for (int side : QuadSides(gl, picture)) {
            const int quad = gl.CreateSubImage(0, 0, side, side, picture);
            if (quad > 0) quads.emplace_back(side, quad), sides.push_back(side);
        }
        glGenQueries(1, &query);
    }
    void AfterFrame(Kit& gl, int frame) {
        if (quads.empty() || frame % kEvery != 0) return;
        const auto& [side, quad] = quads[static_cast<size_t>(frame / kEvery) % quads.size()];
        rounds.push_back({frame, side, ProbeRound(gl, quad, side, query)});
    }
    void Stop(Kit& gl) {
        for (const auto& q : quads) gl.DeleteImage(q.second, 0);
        quads.clear();
        if (query) glDeleteQueries(1, &query);
        query = 0;
    }
    // The rates round a frame (false: too few rounds there to fit).
    bool RatesAt(int frame, FloorRates& r) const {
        std::vector<std::array<double, 3>> best;
        for (int side : sides) {
            std::array<double, 3> b{0, 0, 0};
            for (const Round& round : rounds)
                if (round.side == side && std::abs(round.frame - frame) <= kReach &&
                    (b[2] == 0 || round.figures[2] < b[2]))
                    b = round.figures;
            if (b[2] > 0) best.push_back(b);
        }
        if (best.size() < sides.size() || best.size() < 2) return false;
        FitDrawn(best, r);
        return true;
    }
};

// Nanoseconds a copied pixel (the quickest round): an opaque target copied
// over the screen image, as the game copies its panel backdrop, layers and the
// field. (A row taller than the screen: a whole target of the screen's size
// copied whole is copied only once used, and the screen image covered it.)
double ProbeCopy(Kit& gl) {
    const int source = gl.CreateRenderTargetImage(800, 601, 0);
    if (source <= 0) return 0;
    double best = 0;
    for (int round = 0; round < 6; ++round) {
        gl.SelectRenderTarget(ScreenImage);
        gl.SetBlendMode(kBlendNone, 255);
        SdlGlFinish(gl);
        const WorkSent before = SentSoFar(gl);
        const double t0 = NowMs();
        for (int i = 0; i < 12; ++i) gl.DrawImage(0, 0, source, 0);
        SdlGlFinish(gl);
        const double ms = NowMs() - t0, copied = SentSoFar(gl).copied - before.copied;
        if (round > 0 && copied > 0 && (best == 0 || ms * 1e6 / copied < best)) best = ms * 1e6 / copied;
    }
    gl.ResetBlendAndTint();
    gl.DeleteImage(source, 0);
    return best;
}

// A bare present, the quickest of twelve: the back buffer as it stands put to
// the window.
double BarePresentMs(Kit& gl) {
    std::vector<double> ms;
    for (int i = 0; i < 12; ++i) {
        SleepUntilMs(NowMs() + 17);
        SdlGlFinish(gl);
        const double t0 = NowMs();
        gl.PresentFrame();
        SdlGlFinish(gl);
        ms.push_back(NowMs() - t0 - gl.PresentWaitMs());
    }
    return *std::min_element(ms.begin(), ms.end());
}

// What the counting run found for a frame, and what the timed run's frame
// must match.
struct Counted {
    double pixels = 0, triangles = 0, copied = 0;
    long calls = 0;
};

bool WriteCounts(const std::string& path, const std::vector<FrameRecord>& frames) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (const FrameRecord& r : frames)
        std::fprintf(f, "%d %.0f %.0f %.0f %ld\n", r.frame, r.pixels, r.triangles, r.copied, r.calls);
    return std::fclose(f) == 0;
}

// The counting run: this program again, in a process of its own, with the
// same play and the pixels counted into a temporary file.
bool CountInOwnRun(const PlayFramesOptions& po, std::map<int, Counted>& out, std::string& error) {
    char path[] = "/tmp/velmora-counts-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        error = "cannot make a file for the counting run";
        return false;
    }
    close(fd);
    std::vector<std::string> args = {"draw_bench", "--count-into", path, "--play"};
    args.insert(args.end(), po.simArgs.begin(), po.simArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    const bool ran = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) == 0 &&
                     waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::FILE* f = ran ? std::fopen(path, "r") : nullptr;
    if (f) {
        int frame = 0;
        Counted c;
        while (std::fscanf(f, "%d %lf %lf %lf %ld", &frame, &c.pixels, &c.triangles, &c.copied, &c.calls) == 5)
            out[frame] = c;
        std::fclose(f);
    }
    std::remove(path);
    if (!ran || out.empty()) error = "the counting run failed";
    return error.empty();
}

// The counted pixels into the timed frames; false (and the first frame that
// differs in the error) when the two runs did not draw the same frames.
bool TakeCounts(std::vector<FrameRecord>& frames, const std::map<int, Counted>& counts, std::string& error) {
    for (FrameRecord& f : frames) {
        const auto c = counts.find(f.frame);
        if (c == counts.end() || c->second.triangles != f.triangles || c->second.copied != f.copied ||
            c->second.calls != f.calls) {
            error = "frame " + std::to_string(f.frame) + " was drawn otherwise in the counting run";
            return false;
        }
        f.pixels = c->second.pixels;
    }
    return true;
}

double Rank(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t r = static_cast<size_t>(std::ceil(share * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(r, 1, v.size()) - 1];
}

}  // namespace

bool WriteOpaquePng(const char* path, int w, int h, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < argb.size() && i * 3 + 2 < rgb.size(); ++i) {
        rgb[i * 3] = static_cast<uint8_t>(argb[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(argb[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(argb[i]);
    }
    return WritePng(path, w, h, PNG_FORMAT_RGB, rgb);
}

bool WritePng(const char* path, int w, int h, uint32_t format, const std::vector<uint8_t>& px) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = format;
    return png_image_write_to_file(&img, path, 0, px.data(), 0, nullptr) != 0;
}

int RunPlayFrames(const PlayFramesOptions& po) {
    SimOptions o;
    bool help = false;
    std::string error;
    if (!ParseSimArgs(po.simArgs, o, help, error) || help) {
        std::fprintf(stderr, "draw_bench --play: %s\n", help ? "takes velmora_sim's arguments" : error.c_str());
        return 2;
    }
    o.draw = true;
    const bool counting = !po.countPath.empty();
    std::map<int, Counted> counts;
    if (!counting && !CountInOwnRun(po, counts, error)) {
        std::fprintf(stderr, "draw_bench: %s\n", error.c_str());
        return 1;
    }
    const std::string shotPath = po.shotPath.empty() ? "" : std::filesystem::absolute(po.shotPath).string();
    std::FILE* timesOut = po.timesPath.empty() ? nullptr : std::fopen(po.timesPath.c_str(), "w");
    if (!po.timesPath.empty() && !timesOut) {
        std::perror(po.timesPath.c_str());
        return 1;
    }

    std::unique_ptr<Kit> gl(CreateSdlGlKit());
    SetKit(gl.get());
    gl->SetScreenMode(800, 600, 32, 60);
    if (gl->InitSystem() != 0) {
        std::fprintf(stderr, "draw_bench: the kit did not start\n");
        return 1;
    }
    GlPlayKit kit(*gl);
    kit.countPixels = counting;
    kit.shotFrame = po.shotFrame;
    kit.shotPath = shotPath;
    kit.traceFrame = po.traceFrame;
    kit.timelineFrame = po.timelineFrame;
    const std::string gameDir = std::filesystem::absolute(o.gameDir).string();
    FloorRates rates;
    FloorThroughRun through;
    std::vector<FrameRecord> frames;
    o.kit = &kit;
    double warmUpMs = 0;
    o.afterPrime = [&](std::string& err) {
        // The GL's code for every way of drawing, built before any frame is timed.
        warmUpMs = SdlGlWarmUp(*gl);
        if (!LoadDrawing(kit, gameDir, err)) return false;
        // Every picture goes to the GL before anything is timed.
        gl->SelectRenderTarget(ScreenImage);
        for (int32_t h : ImageTable.pic) if (h > 0) gl->DrawImage(0, 0, h, 1);
        // The counting run needs no floor.
        if (!counting) {
            ProbeDrawn(*gl, ImageTable.Of(Pic::DistantField), rates);
            rates.nsPerCopiedPixel = ProbeCopy(*gl);
            rates.presentMs = BarePresentMs(*gl);
            if (po.paced) through.Start(*gl, ImageTable.Of(Pic::DistantField));
        }
        kit.StartFrame();
        return true;
    };
    o.afterFrame = [&](int) {
        ++kit.frame;
        frames.push_back(kit.EndFrame(kit.frame));
        gl->PumpWindowMessages();
        if (!counting) {
            through.AfterFrame(*gl, kit.frame);
            if (po.paced) SleepUntilMs(kit.FrameStart() + 17);
        }
        kit.StartFrame();
    };
    SimResult result;
    bool ok = RunSim(o, result, error);
    kit.EndFrame(0);
    through.Stop(*gl);
    ScreenImage = 0;
    SetKit(gl.get());
    gl->ShutdownSystem();
    SetKit(nullptr);
    if (ok && counting && !WriteCounts(po.countPath, frames)) {
        error = "cannot write " + po.countPath;
        ok = false;
    }
    if (ok && !counting) ok = TakeCounts(frames, counts, error);
    if (!ok) {
        std::fprintf(stderr, "draw_bench: %s\n", error.c_str());
        return 1;
    }
    if (counting) return 0;
    // The first frames make the stage's own pictures and fill the GL's caches:
    // written to the times file, left out of the figures.
    constexpr size_t kWarmUp = 10;
    if (frames.size() <= kWarmUp) return 1;

    auto floorMs = [&](const FrameRecord& f) { return rates.Ms(f.triangles, f.pixels, f.copied); };
    // The floor probed through the run (the one taken before the first frame
    // where there were too few rounds round a frame).
    std::vector<double> throughFloor(frames.size());
    double leastTri = 0, mostTri = 0, leastPx = 0, mostPx = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        FloorRates r = rates;
        if (through.RatesAt(frames[i].frame, r) && i >= kWarmUp) {
            if (leastPx == 0 || r.nsPerPixel < leastPx) leastPx = r.nsPerPixel;
            if (r.nsPerPixel > mostPx) mostPx = r.nsPerPixel;
            if (leastTri == 0 || r.nsPerTriangle < leastTri) leastTri = r.nsPerTriangle;
            if (r.nsPerTriangle > mostTri) mostTri = r.nsPerTriangle;
        }
        throughFloor[i] = r.Ms(frames[i].triangles, frames[i].pixels, frames[i].copied);
    }
    // The floor as the bench used to take it: drawn pixels at the rate of large
    // quads, and the present with one copy of the screen.
    auto largeQuadFloorMs = [&](const FrameRecord& f) {
        return (f.pixels * rates.nsPerPixelLargeQuads + 800.0 * 600 * rates.nsPerCopiedPixel) / 1e6 + rates.presentMs;
    };
    std::vector<double> total, update, draw, calls, ratio, throughRatio, largeQuadRatio, cpu, callerCpu;
    const FrameRecord* busiest = &frames[kWarmUp];
    const FrameRecord* fullest = busiest;
    const FrameRecord* mostCalls = busiest;
    int over60 = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const FrameRecord& f = frames[i];
        if (timesOut)
            std::fprintf(timesOut, "%d %.3f %.3f %ld %.3f %.3f %.2f %.3f %.0f %.3f %.3f %.6f %.2f\n", f.frame,
                         f.updateMs, f.drawMs, f.calls, f.pixels / 1e6, floorMs(f), f.drawMs / floorMs(f), f.cpuMs,
                         f.triangles, f.copied / 1e6, f.callerCpuMs, f.startS, f.drawMs / throughFloor[i]);
        if (static_cast<size_t>(f.frame) <= kWarmUp) continue;
        total.push_back(f.TotalMs());
        update.push_back(f.updateMs);
        draw.push_back(f.drawMs);
        calls.push_back(static_cast<double>(f.calls));
        ratio.push_back(f.drawMs / floorMs(f));
        throughRatio.push_back(f.drawMs / throughFloor[i]);
        largeQuadRatio.push_back(f.drawMs / largeQuadFloorMs(f));
        cpu.push_back(f.cpuMs);
        callerCpu.push_back(f.callerCpuMs);
        over60 += f.calls > 60;
        if (f.TotalMs() > busiest->TotalMs()) busiest = &f;
        if (f.pixels > fullest->pixels) fullest = &f;
        if (f.calls > mostCalls->calls) mostCalls = &f;
    }
    if (timesOut) std::fclose(timesOut);
    double load[3] = {-1, -1, -1};
    getloadavg(load, 3);
    std::printf("frames %zu (%d play steps; the first %zu left out), load average %.2f %.2f %.2f\n", frames.size(),
                result.playSteps, kWarmUp, load[0], load[1], load[2]);
    std::printf("floor rates: %.1f ns a triangle and %.2f ns a pixel drawn (large quads alone %.2f), %.2f ns a pixel "
                "copied, bare present %.2f ms; drawing warmed up in %.1f ms\n",
                rates.nsPerTriangle, rates.nsPerPixel, rates.nsPerPixelLargeQuads, rates.nsPerCopiedPixel,
                rates.presentMs, warmUpMs);
    std::printf("ms per frame p50/p99/max: whole %.2f/%.2f/%.2f, update %.2f/%.2f/%.2f, draw and present "
                "%.2f/%.2f/%.2f\n",
                Rank(total, 0.5), Rank(total, 0.99), Rank(total, 1), Rank(update, 0.5), Rank(update, 0.99),
                Rank(update, 1), Rank(draw, 0.5), Rank(draw, 0.99), Rank(draw, 1));
    std::printf("draw and present / floor p50/p99/max: %.2f/%.2f/%.2f (against large quads' pixels alone: "
                "%.2f/%.2f/%.2f)\n",
                Rank(ratio, 0.5), Rank(ratio, 0.99), Rank(ratio, 1), Rank(largeQuadRatio, 0.5),
                Rank(largeQuadRatio, 0.99), Rank(largeQuadRatio, 1));
    if (!through.rounds.empty())
        std::printf("draw and present / floor probed through the run p50/p99/max: %.2f/%.2f/%.2f (%zu rounds of "
                    "quads between frames; a triangle %.1f-%.1f ns, a pixel drawn %.2f-%.2f ns)\n",
                    Rank(throughRatio, 0.5), Rank(throughRatio, 0.99), Rank(throughRatio, 1), through.rounds.size(),
                    leastTri, mostTri, leastPx, mostPx);
    std::printf("processor ms per frame, every thread, p50/p99/max: %.2f/%.2f/%.2f; the drawing thread's own "
                "%.2f/%.2f/%.2f\n",
                Rank(cpu, 0.5), Rank(cpu, 0.99), Rank(cpu, 1), Rank(callerCpu, 0.5), Rank(callerCpu, 0.99),
                Rank(callerCpu, 1));
    std::printf("GL draw calls p50/max: %.0f/%.0f; frames over 60 calls: %d\n", Rank(calls, 0.5), Rank(calls, 1),
                over60);
    auto show = [&](const char* what, const FrameRecord& f) {
        std::printf("%s: frame %d, %.2f ms (update %.2f, draw and present %.2f), %ld calls, %.0f triangles, %.2f "
                    "million pixels drawn and %.2f copied, floor %.2f ms, ratio %.2f\n",
                    what, f.frame, f.TotalMs(), f.updateMs, f.drawMs, f.calls, f.triangles, f.pixels / 1e6,
                    f.copied / 1e6, floorMs(f), f.drawMs / floorMs(f));
    };
    show("busiest frame", *busiest);
    show("most pixels", *fullest);
    show("most draw calls", *mostCalls);
    return 0;
}
