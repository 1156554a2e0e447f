#include "platform/sdlgl/driver_threads.h"

#include <dirent.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace sdlgl {

namespace {

std::mutex g_mutex;
cpu_set_t g_allowed;     // the game's thread's cores before it was placed
bool g_placed = false;   // the game's thread is on one core
int g_drawingCpu = -1;   // ... this one
std::string g_ourCount;  // the LP_NUM_THREADS the game set ("" if none)

// The placement as it stands, for the watch: every placed thread (the game's
// own first) and its run-queue wait when last looked at.
struct Placed {
    pid_t tid;
    uint64_t waitNs;
};
std::vector<Placed> g_threads;
std::string g_prefix;            // the rasterisers' names ("" before any placement)
bool g_yielded = false;          // placed once, now left to the system while others are busy
int64_t g_lastLookNs = 0;        // when the watch last looked
uint64_t g_lastBusyNs = 0;       // the allowed cores' busy time then
uint64_t g_lastOwnNs = 0;        // the process's own processor time then
int g_calmLooks = 0;             // looks in a row that found the cores free since the yield

int64_t ClockNs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::vector<int> CpusOf(const cpu_set_t& set) {
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

cpu_set_t OneCpu(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return set;
}

// The cores the game's thread may use (read while it is not placed).
bool AllowedLocked(cpu_set_t& out) {
    if (g_placed) return false;
    if (sched_getaffinity(0, sizeof g_allowed, &g_allowed) != 0) return false;
    out = g_allowed;
    return true;
}

// The threads named `prefix` and a number, by their numbers: (number, thread id).
std::vector<std::pair<int, pid_t>> FindNumberedThreads(const char* prefix) {
    std::vector<std::pair<int, pid_t>> found;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return found;
    const size_t prefixLength = std::strlen(prefix);
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        const long tid = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0' || tid <= 0) continue;
        const std::string path = std::string("/proc/self/task/") + e->d_name + "/comm";
        FILE* f = std::fopen(path.c_str(), "r");
        if (!f) continue;
        char name[32] = {};
        const bool read = std::fgets(name, sizeof name, f) != nullptr;
        std::fclose(f);
        if (!read) continue;
        name[std::strcspn(name, "\n")] = '\0';
        if (std::strncmp(name, prefix, prefixLength) != 0) continue;
        const char* digits = name + prefixLength;
        if (!*digits || !std::all_of(digits, digits + std::strlen(digits),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        found.emplace_back(std::atoi(digits), static_cast<pid_t>(tid));
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

// A file of /proc whole ("" if unreadable): they show no size, so read to the end.
std::string ReadProcFile(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return text;
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
    return text;
}

// The machine as /proc shows it.
class ProcCoreReading final : public CoreReading {
public:
    uint64_t RunQueueWaitNs(pid_t tid) override {
        return RunQueueWaitIn(ReadProcFile("/proc/self/task/" + std::to_string(tid) + "/schedstat"));
    }
    uint64_t CoresBusyNs(const std::vector<int>& cpus) override {
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        if (ticksPerSecond <= 0) return 0;
        return BusyTicksIn(ReadProcFile("/proc/stat"), cpus) * static_cast<uint64_t>(1000000000 / ticksPerSecond);
    }
    uint64_t OwnNs() override { return static_cast<uint64_t>(ClockNs(CLOCK_PROCESS_CPUTIME_ID)); }
};

ProcCoreReading g_procReading;
CoreReading* g_reading = &g_procReading;

void ForgetLooksLocked(int64_t nowNs) {
    g_lastLookNs = nowNs;
    for (Placed& p : g_threads) p.waitNs = g_reading->RunQueueWaitNs(p.tid);
    g_lastBusyNs = g_reading->CoresBusyNs(CpusOf(g_allowed));
    g_lastOwnNs = g_reading->OwnNs();
    g_calmLooks = 0;
}

std::string PlaceLocked(const char* prefix) {
    cpu_set_t allowed;
    if (!AllowedLocked(allowed)) return "";
    const std::vector<std::pair<int, pid_t>> rasterisers = FindNumberedThreads(prefix);
    const ThreadPlacement plan = PlanThreadPlacement(CpusOf(allowed), sched_getcpu(), rasterisers.size());
    if (!plan.Placed()) return "";
    const cpu_set_t drawing = OneCpu(plan.drawingCpu);
    if (sched_setaffinity(0, sizeof drawing, &drawing) != 0) return "";
    g_placed = true;
    g_drawingCpu = plan.drawingCpu;
    g_yielded = false;
    g_prefix = prefix;
    g_threads.assign(1, Placed{static_cast<pid_t>(gettid()), 0});
    size_t placed = 0;
    for (size_t i = 0; i < rasterisers.size(); ++i) {
        const cpu_set_t one = OneCpu(plan.rasterCpus[i]);
        if (sched_setaffinity(rasterisers[i].second, sizeof one, &one) != 0) continue;
        g_threads.push_back(Placed{rasterisers[i].second, 0});
        ++placed;
    }
    ForgetLooksLocked(ClockNs(CLOCK_MONOTONIC));
    return "Drawing: the game on core " + std::to_string(plan.drawingCpu) + ", " + std::to_string(placed) +
           " rasterising threads on cores of their own\n";
}

// Every placed thread back on every allowed core.
void UnplaceLocked() {
    if (!g_placed) return;
    for (const Placed& p : g_threads) sched_setaffinity(p.tid, sizeof g_allowed, &g_allowed);
    g_placed = false;
}

}  // namespace

ThreadPlacement PlanThreadPlacement(const std::vector<int>& allowedCpus, int drawingCpu, size_t rasterisers) {
    ThreadPlacement plan;
    if (allowedCpus.size() < 3 || rasterisers == 0 || rasterisers > allowedCpus.size() - 1) return plan;
    plan.drawingCpu = std::find(allowedCpus.begin(), allowedCpus.end(), drawingCpu) != allowedCpus.end()
                          ? drawingCpu
                          : allowedCpus.front();
    for (int cpu : allowedCpus) {
        if (plan.rasterCpus.size() == rasterisers) break;
        if (cpu != plan.drawingCpu) plan.rasterCpus.push_back(cpu);
    }
    return plan;
}

PlacementLook LookAtPlacement(bool placed, const std::vector<uint64_t>& waitsNs, double othersCores, int64_t elapsedNs,
                              int calmLooks) {
    if (elapsedNs <= 0) return PlacementLook::Keep;
    if (placed) {
        for (uint64_t w : waitsNs)
            if (static_cast<double>(w) > kCrowdedWaitShare * static_cast<double>(elapsedNs)) return PlacementLook::Yield;
        return PlacementLook::Keep;
    }
    if (othersCores >= kCalmOthersCores) return PlacementLook::Keep;
    return calmLooks + 1 >= kCalmLooksToPlace ? PlacementLook::PlaceAgain : PlacementLook::Calm;
}

void ReserveDrawingCore() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (std::getenv("LP_NUM_THREADS")) return;   // the player's own choice (or ours, set before)
    cpu_set_t allowed;
    if (!AllowedLocked(allowed)) return;
    const int cores = CPU_COUNT(&allowed);
    if (cores < 3) return;   // on two cores two rasterisers beside the game do better
    const std::string count = std::to_string(cores - 1);
    if (setenv("LP_NUM_THREADS", count.c_str(), 0) == 0) g_ourCount = count;
}

std::string PlaceDriverThreads(const char* renderer) {
    if (!renderer || !std::strstr(renderer, "llvmpipe")) return "";
    {
        // A player who chose the count of rasterisers also keeps where they run.
        std::lock_guard<std::mutex> lock(g_mutex);
        const char* count = std::getenv("LP_NUM_THREADS");
        if (!count || g_ourCount.empty() || g_ourCount != count) return "";
    }
    return PlaceThreadsNamed("llvmpipe-");
}

std::string PlaceThreadsNamed(const char* prefix) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return PlaceLocked(prefix);
}

void WatchDriverThreads(int64_t nowNs) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_prefix.empty() || (!g_placed && !g_yielded) || nowNs - g_lastLookNs < kLookEveryNs) return;
    const int64_t elapsed = nowNs - g_lastLookNs;
    std::vector<uint64_t> waits;
    double othersCores = 0;
    if (g_placed) {
        for (Placed& p : g_threads) {
            const uint64_t w = g_reading->RunQueueWaitNs(p.tid);
            waits.push_back(w > p.waitNs ? w - p.waitNs : 0);
            p.waitNs = w;
        }
    } else {
        // Others' work on the game's cores: their busy time less the game's own.
        const uint64_t busy = g_reading->CoresBusyNs(CpusOf(g_allowed));
        const uint64_t own = g_reading->OwnNs();
        const double busyNs = static_cast<double>(busy - std::min(busy, g_lastBusyNs));
        othersCores = std::max(0.0, busyNs - static_cast<double>(own - std::min(own, g_lastOwnNs))) /
                      static_cast<double>(elapsed);
        g_lastBusyNs = busy;
        g_lastOwnNs = own;
    }
    g_lastLookNs = nowNs;
    switch (LookAtPlacement(g_placed, waits, othersCores, elapsed, g_calmLooks)) {
    case PlacementLook::Keep:
        g_calmLooks = 0;
        break;
    case PlacementLook::Yield:
        UnplaceLocked();
        g_yielded = true;
        ForgetLooksLocked(nowNs);
        break;
    case PlacementLook::Calm:
        ++g_calmLooks;
        break;
    case PlacementLook::PlaceAgain:
        PlaceLocked(g_prefix.c_str());
        break;
    }
}

void UseCoreReading(CoreReading* reading) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_reading = reading ? reading : &g_procReading;
}

uint64_t RunQueueWaitIn(const std::string& schedstat) {
    unsigned long long run = 0, wait = 0;
    return std::sscanf(schedstat.c_str(), "%llu %llu", &run, &wait) == 2 ? wait : 0;
}

uint64_t BusyTicksIn(const std::string& procStat, const std::vector<int>& cpus) {
    uint64_t busy = 0;
    size_t at = 0;
    while (at < procStat.size()) {
        size_t end = procStat.find('\n', at);
        if (end == std::string::npos) end = procStat.size();
        const std::string line = procStat.substr(at, end - at);
        at = end + 1;
        // "cpu3 ..." lines only: the first line, "cpu  ...", sums every core.
        if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line[3])))
            continue;
        int cpu = -1;
        unsigned long long v[8] = {};
        if (std::sscanf(line.c_str() + 3, "%d %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &v[0], &v[1], &v[2],
                        &v[3], &v[4], &v[5], &v[6], &v[7]) != 9)
            continue;
        if (std::find(cpus.begin(), cpus.end(), cpu) == cpus.end()) continue;
        busy += v[0] + v[1] + v[2] + v[5] + v[6] + v[7];   // user nice system irq softirq steal
    }
    return busy;
}

void LetThreadRoam() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_placed) return;
    cpu_set_t others = g_allowed;
    CPU_CLR(g_drawingCpu, &others);
    sched_setaffinity(0, sizeof others, &others);
}

void ReleaseDrawingCore() {
    std::lock_guard<std::mutex> lock(g_mutex);
    UnplaceLocked();
    g_yielded = false;
    g_prefix.clear();
    g_threads.clear();
}

}  // namespace sdlgl
