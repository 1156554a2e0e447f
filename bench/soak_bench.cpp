// Soak benchmark, headless: plays one run of the stage runner (a replay, or a
// scripted practice or spell practice) again and again in one process until the
// given hours of game time have gone by, and after each run prints the game time
// so far, the resident memory and the run's final state hash. Memory should stay
// flat once the first runs have warmed the pools and caches, and every run of the
// same input must end in the same state: a run that leaves something behind
// shows in either.
//
//   soak_bench HOURS [velmora_sim arguments...]
//
// Ends 1 when the memory after the warm-up (the first two runs) grew by more than
// 5 MB, or a run ended in another state than the first, or a run failed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sim_runner.h"

namespace {

// Resident memory in MB, from /proc/self/statm.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    const double hours = argc > 1 ? std::atof(argv[1]) : 0;
    SimOptions o;
    bool help = false;
    std::string error;
    if (hours <= 0 || !ParseSimArgs(std::vector<std::string>(argv + 2, argv + argc), o, help, error) || help) {
        std::fprintf(stderr,
                     "usage: soak_bench HOURS velmora_sim-arguments...\n"
                     "  e.g. soak_bench 10 --game build/game --mode practice --endless-lives --input "
                     "tests/golden/practice1.input\n%s%s",
                     error.empty() ? "" : "soak_bench: ", error.empty() ? "" : (error + "\n").c_str());
        return 2;
    }
    const long frames = static_cast<long>(hours * 3600 * 60);
    long played = 0;
    int runs = 0;
    uint64_t firstHash = 0;
    double warm = 0, highest = 0, seconds = 0;
    bool sameEnd = true;
    std::printf("run  game-hours  resident-MB  final-hash        realtime\n");
    while (played < frames) {
        SimResult r;
        if (!RunSim(o, r, error)) {
            std::fprintf(stderr, "soak_bench: %s\n", error.c_str());
            return 1;
        }
        if (r.frames <= 0) {
            std::fprintf(stderr, "soak_bench: a run played no frame\n");
            return 1;
        }
        ++runs;
        played += r.frames;
        seconds += r.seconds;
        const double mb = ResidentMb();
        if (runs == 1) firstHash = r.finalHash;
        sameEnd = sameEnd && r.finalHash == firstHash;
        if (runs == 2) warm = mb;
        if (runs > 2 && mb > highest) highest = mb;
        std::printf("%3d  %10.2f  %11.1f  %016llx  %.0f\n", runs, static_cast<double>(played) / 216000.0, mb,
                    static_cast<unsigned long long>(r.finalHash), r.seconds > 0 ? r.frames / r.seconds / 60 : 0);
        std::fflush(stdout);
    }
    const double growth = runs > 2 ? highest - warm : 0;
    std::printf("%d runs, %.2f hours of game time in %.0f s; resident memory after the warm-up %.1f MB, "
                "grew by %.1f MB; every run ended in %s state\n",
                runs, static_cast<double>(played) / 216000.0, seconds, warm, growth, sameEnd ? "the same" : "ANOTHER");
    return growth <= 5.0 && sameEnd ? 0 : 1;
}
