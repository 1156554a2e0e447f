// Audio benchmark: the game's sound as a player hears it. Runs recorded stage-1
// inputs headless (the golden runs: bombs, death bombs, deaths and releases with
// every character, and a whole stage with its bosses) on a kit that sends every
// sound call on to the real mixer as well, and mixes 17 ms of output after each
// frame, as the audio device would pull it. Prints, for each run and in all:
// clipped samples (at full scale after the mix: the goal is 0), the samples the
// voices' sum took past full scale before the limiter (what a plain clamp would
// have clipped), how much of the time the limiter was turning the mix down and
// how far, the mix's cost in microseconds per second of audio, and the peak
// memory of the process.
//
//   audio_bench [game folder] [run name ...]   (default: build/game, every run)
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_routing.h"
#include "framework/resources.h"
#include "platform/headless/headless_kit.h"
#include "platform/sdlgl/mixer.h"
#include "sim_runner.h"

namespace {

constexpr int kRate = 48000;

double NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The headless kit keeps its own play state (the game's logic reads it, so the
// run stays the golden one); every sound call also goes to the mixer.
class MixingKit : public HeadlessKit {
public:
    Mixer mixer{kRate};

    int LoadSoundFile(const char* path, int voices, int p3) override {
        const int h = HeadlessKit::LoadSoundFile(path, voices, p3);
        if (h > 0) toMixer_[h] = mixer.Load(path, voices);
        return h;
    }
    int PlaySoundHandle(int s, int playType, int fromTop) override {
        mixer.Play(M(s), playType, fromTop);
        return HeadlessKit::PlaySoundHandle(s, playType, fromTop);
    }
    int StopSoundHandle(int s) override {
        mixer.Stop(M(s));
        return HeadlessKit::StopSoundHandle(s);
    }
    int SetSoundVolume(int level, int s) override {
        mixer.SetLevel(level, M(s));
        return HeadlessKit::SetSoundVolume(level, s);
    }
    int SetSoundLoopStart(int ms, int s) override {
        mixer.SetLoopStart(ms, M(s));
        return HeadlessKit::SetSoundLoopStart(ms, s);
    }

private:
    int M(int s) const {
        auto it = toMixer_.find(s);
        return it == toMixer_.end() ? -1 : it->second;
    }
    std::map<int, int> toMixer_;
};

struct Figures {
    int64_t frames = 0, clipped = 0, nearFull = 0;
    Limiter::Facts limiter;
    float peakOut = 0;
    double mixUs = 0;
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

bool RunOne(const std::string& gameDir, const std::string& name, Figures& f, std::string& error) {
    std::ifstream args(std::string(VELMORA_SOURCE_DIR) + "/tests/golden/" + name + ".args");
    std::string line;
    if (!std::getline(args, line)) {
        error = "no tests/golden/" + name + ".args";
        return false;
    }
    std::vector<std::string> words = Words(line);
    words.insert(words.begin(), {"--game", gameDir});
    SimOptions o;
    bool help = false;
    if (!ParseSimArgs(words, o, help, error)) return false;
    if (!o.input.empty()) o.input = std::string(VELMORA_SOURCE_DIR) + "/" + o.input;
    o.hashEvery = 0;
    MixingKit kit;
    o.kit = &kit;
    const std::filesystem::path gameAbs = std::filesystem::absolute(gameDir);
    // The run's folder gets the game's sound archives; the sound table is loaded
    // as start-up loads it (the plain runner plays without sound).
    o.afterPrime = [&](std::string& err) {
        std::error_code ec;
        for (const char* a : {"se.qzp", "bgm.qzp"}) {
            std::filesystem::create_symlink(gameAbs / a, a, ec);
            if (ec) {
                err = std::string("cannot link ") + a;
                return false;
            }
        }
        GetFileAccessTable() = ArchiveFileAccessTable();
        EnableArchiveAccess(1);
        SetArchiveExtension("qzp");
        ResetSoundHandles();
        if (!LoadSounds()) {
            err = "cannot load the sounds";
            return false;
        }
        return true;
    };
    std::vector<float> buf;
    o.afterFrame = [&](int ms) {
        const int n = kRate * ms / 1000;
        buf.resize(2 * static_cast<size_t>(n));
        const double t0 = NowUs();
        kit.mixer.PumpStreams();
        kit.mixer.Mix(buf.data(), n);
        f.mixUs += NowUs() - t0;
        for (float v : buf) {
            const float a = std::fabs(v);
            f.peakOut = std::max(f.peakOut, a);
            if (a >= 1.0f) ++f.clipped;
            if (a >= 0.999f) ++f.nearFull;
        }
        f.frames += n;
    };
    SimResult result;
    const bool ran = RunSim(o, result, error);
    EnableArchiveAccess(0);
    GetFileAccessTable() = PlainFileAccessTable();
    if (!ran) return false;
    f.limiter = kit.mixer.LimiterFacts();
    return true;
}

void Print(const char* name, const Figures& f) {
    const double seconds = static_cast<double>(f.frames) / kRate;
    std::printf("%-10s %7.1f s  clipped %lld (>= 0.999: %lld)  peak %.3f  over full scale before the limiter %lld"
                "  limited %.2f %% of the time, lowest gain %.3f (%.1f dB)  mix %.0f us per s\n",
                name, seconds, static_cast<long long>(f.clipped), static_cast<long long>(f.nearFull), f.peakOut,
                static_cast<long long>(f.limiter.overFullScale),
                f.limiter.frames ? 100.0 * static_cast<double>(f.limiter.limitedFrames) / static_cast<double>(f.limiter.frames) : 0.0,
                f.limiter.lowestGain, 20 * std::log10(std::max(f.limiter.lowestGain, 1e-6f)),
                seconds > 0 ? f.mixUs / seconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string gameDir = argc > 1 ? argv[1] : "build/game";
    std::vector<std::string> runs;
    for (int i = 2; i < argc; ++i) runs.push_back(argv[i]);
    if (runs.empty()) runs = {"bombs0", "bombs1", "bombs2", "practice1"};
    Figures all;
    for (const std::string& name : runs) {
        Figures f;
        std::string error;
        if (!RunOne(gameDir, name, f, error)) {
            std::fprintf(stderr, "audio_bench: %s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
        Print(name.c_str(), f);
        all.frames += f.frames;
        all.clipped += f.clipped;
        all.nearFull += f.nearFull;
        all.peakOut = std::max(all.peakOut, f.peakOut);
        all.mixUs += f.mixUs;
        all.limiter.frames += f.limiter.frames;
        all.limiter.overFullScale += f.limiter.overFullScale;
        all.limiter.limitedFrames += f.limiter.limitedFrames;
        all.limiter.lowestGain = std::min(all.limiter.lowestGain, f.limiter.lowestGain);
    }
    Print("all", all);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak memory %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    return all.clipped == 0 ? 0 : 2;
}
