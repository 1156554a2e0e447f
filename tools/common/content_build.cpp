/*
 * Compiles every content part except the pictures into in-memory files, then writes them into the
 * game folder. Each part's plan function runs on the calling thread: it reads and checks its
 * sources, fills finished files directly, and, for sounds and music, reserves empty slots and
 * queues tasks that fill them later. RunParallel then runs the queued tasks. Each part has its own
 * output vector and each task has its own index, so the order of the files depends only on the
 * part table and the plan order, never on thread timing. BuildContent writes only when compiling
 * produced no error at all.
 */
#include "content_build.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "content_audio.h"
#include "content_models.h"
#include "content_music.h"
#include "content_packs.h"
#include "content_source.h"
#include "content_synth.h"
#include "content_text.h"
#include "framework/file_util.h"
#include "framework/resources.h"
#include "platform/kit.h"

namespace fs = std::filesystem;

namespace content {

// MapGamePath turns the game's backslash path into a relative host path; a path it refuses becomes
// a runtime_error naming the game path.
std::string HostPath(const std::string& dir, const std::string& gamePath) {
    std::string mapped;
    if (!MapGamePath(gamePath.c_str(), mapped)) throw std::runtime_error(gamePath + ": not a game path");
    return dir + "/" + mapped;
}

// The file is read and compared byte for byte before anything is written, so an identical file
// keeps its timestamp and counts as unchanged. `changed` is set to true first, so a caller that
// catches the throw below still sees true.
void WriteFileAtomic(const std::string& path, const std::string& bytes, bool* changed) {
    if (changed) *changed = true;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            if (s.str() == bytes) {
                if (changed) *changed = false;
                return;
            }
        }
    }
    fs::path target(path);
    std::error_code ec;
    // Missing parent folders are made on the fly, so a fresh game folder needs no setup.
    fs::create_directories(target.parent_path(), ec);
    std::string why;
    if (!WritePathAtomic(path, bytes.data(), bytes.size(), &why))
        throw std::runtime_error(path + ": cannot be written (" + why + ")");
}

// Only the first exception is kept; the others are dropped. After a failure, workers stop taking
// new tasks, but tasks already running finish before the rethrow.
void RunParallel(const std::vector<std::function<void()>>& tasks, int threads) {
    // Zero or negative means one worker per hardware thread; if the library reports 0, max makes
    // it 1.
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // There are never more workers than tasks: with 3 tasks and 8 threads, 3 workers start. With
    // no tasks this gives 0, which takes the inline path below, and that path returns at once.
    threads = std::min<int>(threads, static_cast<int>(tasks.size()));
    std::atomic<size_t> next{0};
    std::mutex m;
    std::exception_ptr first;
    auto worker = [&] {
        while (true) {
            // The shared atomic counter hands out each index exactly once across all workers. A
            // worker that draws an index past the end stops.
            size_t i = next++;
            if (i >= tasks.size()) return;
            {
                std::lock_guard<std::mutex> g(m);
                // The failure check comes after taking an index, so a worker that sees an earlier
                // failure drops its index and the task never runs.
                if (first) return;
            }
            try {
                tasks[i]();
            } catch (...) {
                std::lock_guard<std::mutex> g(m);
                if (!first) first = std::current_exception();
            }
        }
    };
    // A single worker runs on the calling thread and no thread is spawned.
    if (threads <= 1) {
        worker();
    } else {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
        for (auto& t : pool) t.join();
    }
    if (first) std::rethrow_exception(first);
}

// ---- the parts -----------------------------------------------------------------

namespace {

// One buildable part, chosen by name in BuildOptions::only. The plan appends finished files or
// empty slots to its own vector and queues tasks that fill those slots.
struct Part {
    std::string name;
    // Reads and checks the sources (on the main thread) and adds the work that
    // makes its files; each task fills its own output slot.
    std::function<void(const BuildOptions&, std::vector<std::function<void()>>&,
                       std::vector<OutputFile>&)> plan;
};

// An empty `only` list selects every part; otherwise the name must match an entry exactly.
bool Wanted(const BuildOptions& o, const std::string& part) {
    return o.only.empty() || std::find(o.only.begin(), o.only.end(), part) != o.only.end();
}

// Reads from the content folder, but errors name the file as "content/<rel>", so messages do not
// depend on where the folder lives.
std::vector<SourceLine> Source(const BuildOptions& o, const std::string& rel) {
    return ReadSource(o.contentDir + "/" + rel, "content/" + rel);
}

// Text files are cheap, so they are compiled right here and no task is queued.
void PlanText(const BuildOptions& o, std::vector<std::function<void()>>&, std::vector<OutputFile>& out) {
    out.push_back({"dat\\string.dat", CompileStringTable(Source(o, "text/strings.txt"))});
    out.push_back({"dat\\spellname.txt", CompileSpellNames(Source(o, "text/spellnames.txt"))});
    out.push_back({"dat\\ending_story1.dat", CompileEndingStory(Source(o, "text/ending_story1.txt"), 0)});
    out.push_back({"dat\\ending_story2.dat", CompileEndingStory(Source(o, "text/ending_story2.txt"), 1)});
    out.push_back({"dat\\ending_credit.dat", CompileEndingCredits(Source(o, "text/ending_credit.txt"))});
}

void PlanSound(const BuildOptions& o, std::vector<std::function<void()>>& tasks,
               std::vector<OutputFile>& out) {
    std::vector<SourceLine> src = Source(o, "sound/effects.txt");
    std::vector<EffectRecipe> effects = ParseEffects(src);
    // The game loads the effects by its own table: the source must name the same
    // files in the same order.
    for (int i = 0; i < kSeCount; ++i) {
        // Drops the first three characters, the length of the "se\" prefix that is put back on the
        // game path below.
        std::string want = std::string(kSeFiles[i]).substr(3);
        if (i >= static_cast<int>(effects.size()))
            throw SourceError("content/sound/effects.txt", src.empty() ? 0 : src.back().number,
                              "effect " + want + " (number " + std::to_string(i) + " of the game's sound table) is missing");
        if (effects[static_cast<size_t>(i)].file != want)
            throw SourceError("content/sound/effects.txt", effects[static_cast<size_t>(i)].line,
                              "effect number " + std::to_string(i) + " of the game's sound table is " + want +
                                  ", not " + effects[static_cast<size_t>(i)].file);
    }
    if (effects.size() > static_cast<size_t>(kSeCount))
        throw SourceError("content/sound/effects.txt", effects[static_cast<size_t>(kSeCount)].line,
                          "the game's sound table has " + std::to_string(kSeCount) + " effects; " +
                              effects[static_cast<size_t>(kSeCount)].file + " is one too many");
    // The slots are sized once, before any task is queued. Each task then writes only its own
    // index, so the tasks need no lock. The pointer stays valid because this vector is never
    // resized again.
    size_t first = out.size();
    out.resize(first + effects.size());
    for (size_t i = 0; i < effects.size(); ++i) {
        out[first + i].gamePath = "se\\" + effects[i].file;
        tasks.push_back([r = effects[i], slot = &out, idx = first + i] {
            std::vector<float> pcm = RenderEffect(r);
            // A name ending in ".wav" gets 16-bit WAVE; any other name gets Vorbis at quality 0.4.
            // The serial comes from the file name, so a rebuild gives the same bytes.
            bool wav = r.file.size() > 4 && r.file.compare(r.file.size() - 4, 4, ".wav") == 0;
            (*slot)[idx].bytes = wav ? EncodeWave(pcm, 1) : EncodeVorbis(pcm, 1, 0.4f, SerialFor(r.file));
            // The empty layout means a one-shot: steps into and out of silence are checked, and
            // there is no loop seam. The budget is kEffectPeak + kCodecOvershoot = 0.49.
            RejectFaultySound("content/sound/effects.txt", r.line, (*slot)[idx].gamePath, pcm, 1, {},
                              (*slot)[idx].bytes, kEffectPeak + kCodecOvershoot);
        });
    }
}

void PlanMusic(const BuildOptions& o, std::vector<std::function<void()>>& tasks,
               std::vector<OutputFile>& out) {
    size_t first = out.size();
    out.resize(first + kBgmCount);
    for (int i = 0; i < kBgmCount; ++i) {
        // Drops the first four characters, the length of "bgm\". For example, "bgm\opening.ogg"
        // becomes "opening.ogg", and its score is read from "music/opening.txt".
        std::string file = std::string(kBgmFiles[i]).substr(4);   // "opening.ogg"
        std::string rel = "music/" + file.substr(0, file.size() - 4) + ".txt";
        MusicTrack t = ParseMusic(Source(o, rel), kBgmLoopStarts[i]);
        // The score must name the same file the game's table expects at this position.
        if (t.file != file)
            throw SourceError("content/" + rel, t.line, "this score is for bgm\\" + file + ", not " + t.file);
        out[first + static_cast<size_t>(i)].gamePath = kBgmFiles[i];
        tasks.push_back([t, rel, slot = &out, idx = first + static_cast<size_t>(i)] {
            MusicMix mix = RenderMusic(t);
            std::vector<float> pcm = MasterMusic(mix);
            (*slot)[idx].bytes = EncodeVorbis(pcm, 2, 0.4f, SerialFor(t.file));
            // Music is checked as a loop: the intro's hand-over and the seam at mix.loopSample are
            // checked instead of the end into silence. The budget is kMusicPeak + kCodecOvershoot
            // = 0.41.
            RejectFaultySound("content/" + rel, t.line, (*slot)[idx].gamePath, pcm, 2, {true, mix.loopSample},
                              (*slot)[idx].bytes, kMusicPeak + kCodecOvershoot);
        });
    }
}

void PlanModels(const BuildOptions& o, std::vector<std::function<void()>>&, std::vector<OutputFile>& out) {
    for (auto& m : BuildModels(Source(o, "models/models.txt"))) {
        // BuildModels only accepts paths ending in ".mqo" or ".x", so anything that is not ".x"
        // goes to the .mqo writer.
        bool x = m.path.substr(m.path.size() - 2) == ".x";
        out.push_back({m.path, x ? WriteX(m.mesh) : WriteMqo(m.mesh)});
    }
}

void PlanPacks(const BuildOptions& o, std::vector<std::function<void()>>&, std::vector<OutputFile>& out) {
    PackFiles p = CompilePacks(o.contentDir);
    auto bytes = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
    out.push_back({"dat\\stage.dat", bytes(p.stage)});
    out.push_back({"dat\\story.dat", bytes(p.story)});
    out.push_back({"dat\\camera.dat", bytes(p.camera)});
    out.push_back({"dat\\objmap.dat", bytes(p.objmap)});
}

// The order of this table is the order of the output files and of report.written.
const std::vector<Part>& Parts() {
    static const std::vector<Part> parts = {
        {"text", PlanText},
        {"sound", PlanSound},
        {"music", PlanMusic},
        {"model", PlanModels},
        {"pack", PlanPacks},
    };
    return parts;
}

}  // namespace

// Each part's plan runs under its own try, so one build reports the first error of every failing
// part, not just the first part's. The tasks run only when no plan failed and planOnly is off.
std::vector<OutputFile> CompileContent(const BuildOptions& options, BuildReport& report) {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<OutputFile> out;
    // Slots are reserved before any task runs, so tasks may keep pointers into it.
    std::vector<std::vector<OutputFile>> perPart(Parts().size());
    std::vector<std::function<void()>> tasks;
    for (size_t i = 0; i < Parts().size(); ++i) {
        const Part& p = Parts()[i];
        if (!Wanted(options, p.name)) continue;
        try {
            p.plan(options, tasks, perPart[i]);
        } catch (const std::exception& e) {
            report.errors.push_back(e.what());
        }
    }
    // With planOnly set, the sound and music slots keep their game paths but hold empty bytes.
    if (report.errors.empty() && !options.planOnly) {
        try {
            RunParallel(tasks, options.threads);
        } catch (const std::exception& e) {
            report.errors.push_back(e.what());
        }
    }
    // On any error the slots are dropped and the returned list is empty.
    if (report.errors.empty())
        for (auto& v : perPart)
            for (auto& f : v) out.push_back(std::move(f));
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

// Files are written in the compiled order. The first write failure stops the loop, and files
// written before it stay written. The time spent writing is added to the compile time already in
// report.seconds.
bool BuildContent(const BuildOptions& options, BuildReport& report) {
    std::vector<OutputFile> files = CompileContent(options, report);
    if (!report.errors.empty()) return false;
    auto t0 = std::chrono::steady_clock::now();
    try {
        for (const auto& f : files) {
            bool changed = false;
            WriteFileAtomic(HostPath(options.gameDir, f.gamePath), f.bytes, &changed);
            if (changed) report.written.push_back(f.gamePath);
            else ++report.unchanged;
        }
    } catch (const std::exception& e) {
        report.errors.push_back(e.what());
        return false;
    }
    report.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

}  // namespace content
