// Draw benchmark: a heavy frame of this game drawn through the SDL/GL kit.
// 4,000 rotated 40x40 bullets from two sheets (half of them additive), 3,000
// particles, 1,000 laser quads and a line of text go into the 440x560 field,
// which is composed into the 800x600 screen image, copied to the back buffer
// and presented. Prints milliseconds per frame (median, 99th percentile and
// worst, so a hitch every few frames shows), the slowest frames by number, and
// GL draw calls per frame.
//
//   draw_bench [--background SECTION [--alone] [--ungrouped] [--game DIR] [--ahead N] [--shot FILE.png]]
//              [frames [times.txt]]
//   draw_bench --game DIR [frames]
//   draw_bench [--times FILE] [--shot-frame N FILE.png] [--trace-frame N] [--timeline-frame N] [--unpaced] --play VELMORA_SIM_ARGS...
//
// Default 300 frames; LP_NUM_THREADS sets Mesa's software threads; the file,
// when named, gets each frame's ms a line; DRAW_BENCH_PHASES=1 also times each
// part of the frame, finished on its own.
//
// --background puts the stage's 3D background under the field, running its
// camera script every frame with the built content (DIR, default the build's
// game folder): section 1 is stage 1's paddies, 2 the meadow that opens stage 2,
// 3 the forest that stage 2 turns into. --alone draws the background without
// the bullets, particles, lasers and text; --ungrouped sends every part of every
// model as a draw call of its own, as before model draws were grouped. --ahead runs the camera script N
// frames further before the timing starts; --shot writes the field image of the
// last frame as a PNG picture.
//
// --game DIR without --background draws the real frame instead: the game's
// bullet, laser and particle drawing at peak load with the pictures of the built
// game folder DIR, and its floor from a fill probe.
//
// --play plays what velmora_sim's arguments name (a replay, a stage or a spell
// practice, with the built game folder of --game) with every frame drawn by the
// GL kit offscreen, and prints the frames' milliseconds, GL draw calls and
// ratio to their fill floor, naming the busiest frame; --times writes each
// frame's figures a line (frame, update ms, draw and present ms, calls, million
// pixels filled, floor ms, ratio, processor ms on every thread, triangles,
// million pixels copied or cleared, the drawing thread's processor ms, start in
// CLOCK_MONOTONIC seconds), --shot-frame the screen of frame N as a PNG
// picture, --trace-frame N every kit call of frame N that sent GL draws,
// --timeline-frame N when each kit call of frame N returned (nothing waited
// for on the way); --unpaced runs the frames back to back instead of 17 ms apart.
// The pixels are counted first, in a run of this program of its own (the same
// play, with --count-into FILE), so that the timed run draws only what the
// game draws.
#include <png.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <filesystem>

#include "archive/archive_routing.h"
#include "framework/data_pack.h"
#include "framework/image_table.h"
#include "framework/resources.h"
#include "platform/kit.h"
#include "platform/sdlgl/sdlgl_kit.h"
#include "play_frames.h"
#include "stage_frame.h"
#include "stage/background/back_manager.h"

namespace {

uint32_t g_seed = 20240611;
int Rand(int n) {
    g_seed = g_seed * 1664525u + 1013904223u;
    return static_cast<int>((g_seed >> 8) % static_cast<uint32_t>(n));
}

// A sheet of cols x rows cells, each a soft oval filling its cell with a
// bright core, tinted by cell number.
bool WriteSheet(const char* path, int cols, int rows, int cw, int ch) {
    const int w = cols * cw, h = rows * ch;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols; ++cx) {
            const int k = cy * cols + cx;
            const double hue = k * 0.7;
            const uint8_t r = static_cast<uint8_t>(128 + 127 * std::cos(hue));
            const uint8_t g = static_cast<uint8_t>(128 + 127 * std::cos(hue + 2.1));
            const uint8_t b = static_cast<uint8_t>(128 + 127 * std::cos(hue + 4.2));
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    const double dx = (x + 0.5 - cw / 2.0) / (cw / 2.0);
                    const double dy = (y + 0.5 - ch / 2.0) / (ch / 2.0);
                    const double d = std::sqrt(dx * dx + dy * dy);
                    if (d >= 1) continue;
                    uint8_t* p = &px[(static_cast<size_t>(cy * ch + y) * w + cx * cw + x) * 4];
                    const double core = d < 0.4 ? 1 : (1 - d) / 0.6;
                    p[0] = static_cast<uint8_t>(r + (255 - r) * core);
                    p[1] = static_cast<uint8_t>(g + (255 - g) * core);
                    p[2] = static_cast<uint8_t>(b + (255 - b) * core);
                    p[3] = static_cast<uint8_t>(255 * std::min(1.0, (1 - d) * 3));
                }
        }
    return WritePng(path, w, h, PNG_FORMAT_RGBA, px);
}

// Page faults the process has taken (a heap handed back and taken again shows here).
long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// CPU time of the whole process (every rasteriser thread) or of this thread.
double CpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct Sprite {
    int x, y, cell;
    double angle, scale, sx, sy;
};

// Milliseconds at a share of the sorted times (nearest rank).
double Percentile(const std::vector<double>& sorted, double share) {
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

int RealFrame(const char* gameDir, int frames) {
    std::vector<double> times;
    std::vector<long> calls;
    double floorMs = 0;
    if (RunStageFrameBench(gameDir, frames, times, calls, floorMs) != 0 || times.empty()) return 1;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("frames %zu, LP_NUM_THREADS=%s\n", times.size(), threads ? threads : "(default)");
    std::printf("ms per frame: median %.2f, p99 %.2f, worst %.2f; floor %.2f, median / floor %.2f\n",
                Percentile(sorted, 0.5), Percentile(sorted, 0.99), sorted.back(), floorMs,
                Percentile(sorted, 0.5) / floorMs);
    std::printf("GL draw calls per frame: %ld\n", *std::max_element(calls.begin(), calls.end()));
    return 0;
}

void StepBackground(BackManager& b) {
    if (b.Update() && b.ScrollObjects()) b.UpdateDrawList();
}

// The built content the background needs, linked into the bench's folder: the
// model and picture archives and the camera and scenery packs.
bool LinkContent(const std::string& game) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directory("dat", ec);
    for (const char* f : {"model_base.qzp", "model_object.qzp", "img.qzp", "dat/camera.dat", "dat/objmap.dat"}) {
        fs::create_symlink(fs::absolute(fs::path(game) / f), f, ec);
        if (ec) {
            std::fprintf(stderr, "draw_bench: cannot use %s/%s: %s\n", game.c_str(), f, ec.message().c_str());
            return false;
        }
    }
    return true;
}

// The stage's background at the given section, its camera script run up to there.
bool StartBackground(BackManager& b, int section, int ahead) {
    EnableArchiveAccess(1);
    SetArchiveExtension("qzp");
    if (!CameraPack.Load("dat\\camera.dat") || !ObjMapPack.Load("dat\\objmap.dat")) return false;
    InitModelTables();
    if (!LoadFieldModels() || !LoadObjectModels()) return false;
    ImageTable.pic[static_cast<int>(Pic::DistantField)] = kit().LoadImageFile("img\\distant_field.jpg", 0);
    ImageTable.pic[static_cast<int>(Pic::DistantForest)] = kit().LoadImageFile("img\\distant_forest.jpg", 0);
    b.Init(nullptr);
    if (!b.LoadStage(section == 1 ? 1 : 2)) return false;
    // Into the forest, and on until its scenery has come up to the camera.
    for (int f = 0; section == 3 && f < 20000 && b.section != 3; ++f) StepBackground(b);
    for (int f = 0; section == 3 && f < 900; ++f) StepBackground(b);
    for (int f = 0; f < ahead; ++f) StepBackground(b);
    return b.section == section;
}

}  // namespace

int main(int argc, char** argv) {
    int section = 0;
    bool alone = false;
    bool ungrouped = false;
    std::string game = VELMORA_GAME_DIR;
    int ahead = 0;
    std::string shot;
    std::vector<char*> rest = {argv[0]};
    bool help = false;
    bool gameNamed = false;
    PlayFramesOptions play;
    bool playing = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--times" && i + 1 < argc) play.timesPath = argv[++i];
        else if (a == "--shot-frame" && i + 2 < argc) play.shotFrame = std::atoi(argv[++i]), play.shotPath = argv[++i];
        else if (a == "--unpaced") play.paced = false;
        else if (a == "--trace-frame" && i + 1 < argc) play.traceFrame = std::atoi(argv[++i]);
        else if (a == "--timeline-frame" && i + 1 < argc) play.timelineFrame = std::atoi(argv[++i]);
        else if (a == "--count-into" && i + 1 < argc) play.countPath = argv[++i];
        else if (a == "--play") playing = true;
        else if (playing) play.simArgs.push_back(argv[i]);
        else if (a == "--help") help = true;
        else if (a == "--background" && i + 1 < argc) section = std::atoi(argv[++i]);
        else if (a == "--alone") alone = true;
        else if (a == "--ungrouped") ungrouped = true;
        else if (a == "--game" && i + 1 < argc) game = argv[++i], gameNamed = true;
        else if (a == "--ahead" && i + 1 < argc) ahead = std::max(0, std::atoi(argv[++i]));
        else if (a == "--shot" && i + 1 < argc) shot = std::filesystem::absolute(argv[++i]).string();
        else rest.push_back(argv[i]);
    }
    if (playing) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return RunPlayFrames(play);
    }
    if (help || section < 0 || section > 3 || (alone && section == 0) || rest.size() > 3) {
        std::fprintf(help ? stdout : stderr,
                     "usage: draw_bench [--background 1|2|3 [--alone] [--ungrouped] [--game DIR] [--ahead N] "
                     "[--shot FILE.png]] [frames [times.txt]]\n"
                     "       draw_bench [--times FILE] [--shot-frame N FILE.png] [--trace-frame N] [--timeline-frame N] [--unpaced] --play SIM_ARGS...\n"
                     "  --background  the stage's 3D background under the field: 1 the paddies,\n"
                     "                2 the meadow, 3 the forest (built content from DIR,\n"
                     "                default %s)\n"
                     "  --alone       the background without the bullets, particles, lasers and text\n"
                     "  --ungrouped   each part of each model its own draw call (as before grouping)\n"
                     "  --game DIR    with --background: its content; without: the real frame of play\n"
                     "                (the game's bullets, lasers and particles at peak load)\n"
                     "  --ahead N     run the camera script N frames on before timing\n"
                     "  --shot FILE   write the field of the last frame as a PNG picture\n"
                     "  --play ...    play what velmora_sim's arguments name, drawn on the GL kit, and\n"
                     "                time every frame (--times FILE: a line a frame; --shot-frame N\n"
                     "                FILE: that frame's screen; --unpaced: frames back to back)\n",
                     VELMORA_GAME_DIR);
        return help ? 0 : 2;
    }
    argc = static_cast<int>(rest.size());
    argv = rest.data();
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (gameNamed && section == 0) return RealFrame(game.c_str(), frames);

    FILE* timesOut = argc > 2 ? std::fopen(argv[2], "w") : nullptr;   // opened before the chdir
    if (argc > 2 && !timesOut) {
        std::perror(argv[2]);
        return 1;
    }
    if (section > 0) game = std::filesystem::absolute(game).string();
    char folder[] = "/tmp/velmora-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) {
        std::perror("draw_bench: temp folder");
        return 1;
    }
    if (section > 0 && !LinkContent(game)) return 1;
    if (!WriteSheet("bullet1.png", 8, 8, 40, 40) || !WriteSheet("bullet2.png", 8, 8, 40, 40) ||
        !WriteSheet("particle.png", 8, 8, 16, 16) || !WriteSheet("laser.png", 4, 1, 30, 60)) {
        std::fprintf(stderr, "draw_bench: cannot write the sheets\n");
        return 1;
    }

    Kit* k = CreateSdlGlKit();
    SetKit(k);
    k->SetScreenMode(800, 600, 32, 60);
    if (k->InitSystem() != 0) {
        std::fprintf(stderr, "draw_bench: the kit did not start\n");
        return 1;
    }
    SdlGlGroupModels(*k, !ungrouped);
    int bullets[2][64], particles[64], lasers[4];
    if (k->LoadImageSheet("bullet1.png", 64, 8, 8, 40, 40, bullets[0]) != 0 ||
        k->LoadImageSheet("bullet2.png", 64, 8, 8, 40, 40, bullets[1]) != 0 ||
        k->LoadImageSheet("particle.png", 64, 8, 8, 16, 16, particles) != 0 ||
        k->LoadImageSheet("laser.png", 4, 4, 1, 30, 60, lasers) != 0) {
        std::fprintf(stderr, "draw_bench: cannot load the sheets\n");
        return 1;
    }
    const int font = k->CreateFontObject("IPAexMincho", 18, -1, 2, -1, -1, 0, -1);
    BackManager background;
    if (section > 0 && !StartBackground(background, section, ahead)) {
        std::fprintf(stderr, "draw_bench: the background of section %d does not load from %s\n", section, game.c_str());
        return 1;
    }
    long pieces = 0, scenery = 0;
    const int field = k->CreateRenderTargetImage(440, 560, 0);
    const int screen = k->CreateRenderTargetImage(800, 600, 0);

    // Bullets in eight groups of 500, as the stage's layers draw them: each
    // group one sheet, alternately alpha and additive.
    std::vector<Sprite> bulletSprites(4000), particleSprites(3000), laserSprites(1000);
    for (Sprite& s : bulletSprites)
        s = {Rand(440), Rand(560), Rand(64), Rand(6283) / 1000.0, 1.0, 1, 1};
    for (Sprite& s : particleSprites)
        s = {Rand(440), Rand(560), Rand(64), Rand(6283) / 1000.0, 0.5 + Rand(100) / 100.0, 1, 1};
    for (Sprite& s : laserSprites)
        s = {Rand(440), Rand(560), Rand(4), Rand(6283) / 1000.0, 1, 0.5 + Rand(50) / 100.0,
             0.5 + Rand(100) / 100.0};
    // "Score 123456789  Graze 1234" with the Japanese word for score.
    const char* text = "\x93\xBE\x93\x5F 123456789  Graze 1234";

    std::vector<double> times, cpu, mainCpu;
    std::vector<long> calls;
    // With DRAW_BENCH_PHASES set, every part of the frame is finished before
    // the next starts and timed on its own (the frame then takes longer).
    const bool phases = std::getenv("DRAW_BENCH_PHASES") != nullptr;
    const char* phaseNames[] = {"background", "bullets", "particles", "lasers and text", "composing", "presenting"};
    constexpr int kPhases = 6;
    std::vector<double> phaseTimes[kPhases];
    long faults = 0;
    auto phaseStart = std::chrono::steady_clock::now();
    auto mark = [&](int phase, int f) {
        if (!phases) return;
        SdlGlFinish(*k);
        const auto now = std::chrono::steady_clock::now();
        if (f >= 10) phaseTimes[phase].push_back(std::chrono::duration<double, std::milli>(now - phaseStart).count());
        phaseStart = now;
    };
    for (int f = 0; f < frames + 10; ++f) {
        const long callsBefore = SdlGlDrawCalls(*k);
        const long faultsBefore = MinorFaults();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = CpuMs(), m0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        phaseStart = t0;

        k->SelectRenderTarget(field);
        k->ClearRenderTarget();
        if (section > 0) {
            StepBackground(background);
            background.SetupCamera(0, 0);
            background.Draw();
            if (f >= 10) {
                pieces += background.rowPool.Count();
                for (int32_t i = 0; i < background.drawList.capacity; ++i) scenery += background.drawList.entries[i].inUse;
            }
        }
        mark(0, f);
        for (int group = 0; group < 8 && !alone; ++group) {
            k->SetBlendMode(group % 2 ? kBlendAdd : kBlendAlpha, 255);
            const int* sheet = bullets[(group / 2) % 2];
            for (int i = group * 500; i < group * 500 + 500; ++i) {
                const Sprite& s = bulletSprites[static_cast<size_t>(i)];
                k->DrawImageRotated(s.x, s.y, s.scale, s.angle + f * 0.01, sheet[s.cell], 1, 0);
            }
        }
        mark(1, f);
        for (int group = 0; group < 2 && !alone; ++group) {
            k->SetBlendMode(group ? kBlendAdd : kBlendAlpha, 192);
            for (int i = group * 1500; i < group * 1500 + 1500; ++i) {
                const Sprite& s = particleSprites[static_cast<size_t>(i)];
                k->DrawImageRotated(s.x, s.y, s.scale, s.angle, particles[s.cell], 1, 0);
            }
        }
        mark(2, f);
        k->SetBlendMode(kBlendAdd, 255);
        for (size_t i = 0; i < laserSprites.size() && !alone; ++i) {
            const Sprite& s = laserSprites[i];
            k->DrawImageRotatedScaledXY(s.x, s.y, 15, 30, s.sx, s.sy, s.angle, lasers[s.cell], 1, 0);
        }
        k->ResetBlendAndTint();
        if (font > 0 && !alone) k->DrawTextWithFont(12, 8, text, MakeDisplayColor(255, 255, 255), font, 0);
        mark(3, f);

        k->SelectRenderTarget(screen);
        k->ClearRenderTarget();
        k->DrawRectangle(0, 0, 800, 600, MakeDisplayColor(20, 24, 60), 1);
        k->DrawImage(340, 20, field, 0);
        k->SelectRenderTarget(kBackBuffer);
        k->DrawImage(0, 0, screen, 0);
        mark(4, f);
        k->PresentFrame();
        SdlGlFinish(*k);
        mark(5, f);

        const auto t1 = std::chrono::steady_clock::now();
        if (f >= 10) {
            times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            cpu.push_back(CpuMs() - c0);
            mainCpu.push_back(CpuMs(CLOCK_THREAD_CPUTIME_ID) - m0);
            calls.push_back(SdlGlDrawCalls(*k) - callsBefore);
            faults += MinorFaults() - faultsBefore;
        }
        // Out of the timing: keeps the present's 16 ms spacing from pacing us.
        k->WaitMilliseconds(17);
        if (k->PumpWindowMessages() != 0) break;
    }
    if (!shot.empty()) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!SdlGlReadTargetPixels(*k, field, px, &w, &h) || !WriteOpaquePng(shot.c_str(), w, h, px))
            std::fprintf(stderr, "draw_bench: cannot write %s\n", shot.c_str());
    }
    background.ReleaseStage();
    background.Release();
    k->ShutdownSystem();
    delete k;
    for (const char* f : {"bullet1.png", "bullet2.png", "particle.png", "laser.png", "Log.txt", "model_base.qzp",
                          "model_object.qzp", "img.qzp", "dat/camera.dat", "dat/objmap.dat"})
        unlink(f);
    rmdir("dat");
    if (chdir("/") == 0) rmdir(folder);

    if (times.empty()) return 1;
    if (timesOut) {
        for (double t : times) std::fprintf(timesOut, "%.3f\n", t);
        std::fclose(timesOut);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    auto percentile = [&sorted](double share) { return Percentile(sorted, share); };
    double mean = 0;
    for (double t : times) mean += t;
    mean /= static_cast<double>(times.size());
    const char* threads = std::getenv("LP_NUM_THREADS");
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
    std::printf("frames %zu, LP_NUM_THREADS=%s, load average %.2f %.2f %.2f\n", times.size(),
                threads ? threads : "(default)", load[0], load[1], load[2]);
    if (section > 0)
        std::printf("background: section %d%s, %.1f pieces and %.1f scenery objects a frame\n", section,
                    alone ? " alone" : " under the busy frame", static_cast<double>(pieces) / times.size(),
                    static_cast<double>(scenery) / times.size());
    std::printf("ms per frame: median %.2f, p99 %.2f, worst %.2f (mean %.2f, best %.2f)\n",
                percentile(0.5), percentile(0.99), sorted.back(), mean, sorted.front());
    size_t over = 0;
    for (double t : times) over += t > 17.0 ? 1 : 0;
    std::printf("frames over 17 ms: %zu\n", over);
    // The slowest frames in order of their number: a hitch that comes back
    // every so many frames shows as evenly spaced numbers.
    std::vector<size_t> order(times.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const size_t shown = std::min<size_t>(8, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<long>(shown), order.end(),
                      [&times](size_t a, size_t b) { return times[a] > times[b]; });
    std::sort(order.begin(), order.begin() + static_cast<long>(shown));
    std::printf("slowest frames:");
    for (size_t i = 0; i < shown; ++i) std::printf(" #%zu %.1f", order[i], times[order[i]]);
    std::printf("\n");
    std::sort(cpu.begin(), cpu.end());
    std::sort(mainCpu.begin(), mainCpu.end());
    std::printf("CPU ms per frame (median): all threads %.2f, drawing thread %.2f; page faults per frame %.1f\n",
                cpu[cpu.size() / 2], mainCpu[mainCpu.size() / 2], static_cast<double>(faults) / times.size());
    for (int p = 0; p < kPhases && phases; ++p) {
        std::sort(phaseTimes[p].begin(), phaseTimes[p].end());
        if (!phaseTimes[p].empty())
            std::printf("  %s: median %.2f ms\n", phaseNames[p], phaseTimes[p][phaseTimes[p].size() / 2]);
    }
    std::printf("GL draw calls per frame: %ld\n", *std::max_element(calls.begin(), calls.end()));
    return 0;
}
