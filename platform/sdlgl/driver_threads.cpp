#include "platform/sdlgl/driver_threads.h"

#include <dirent.h>
#include <sched.h>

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
std::string g_ourCount;  // the LP_NUM_THREADS the game set ("" if none)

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
        const size_t prefixLength = std::strlen(prefix);
        if (std::strncmp(name, prefix, prefixLength) != 0) continue;
        const char* digits = name + prefixLength;
        if (!*digits || !std::all_of(digits, digits + std::strlen(digits), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        found.emplace_back(std::atoi(digits), static_cast<pid_t>(tid));
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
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
    cpu_set_t allowed;
    if (!AllowedLocked(allowed)) return "";
    const std::vector<std::pair<int, pid_t>> rasterisers = FindNumberedThreads(prefix);
    const ThreadPlacement plan = PlanThreadPlacement(CpusOf(allowed), sched_getcpu(), rasterisers.size());
    if (!plan.Placed()) return "";
    const cpu_set_t drawing = OneCpu(plan.drawingCpu);
    if (sched_setaffinity(0, sizeof drawing, &drawing) != 0) return "";
    g_placed = true;
    size_t placed = 0;
    for (size_t i = 0; i < rasterisers.size(); ++i) {
        const cpu_set_t one = OneCpu(plan.rasterCpus[i]);
        placed += sched_setaffinity(rasterisers[i].second, sizeof one, &one) == 0;
    }
    return "Drawing: the game on core " + std::to_string(plan.drawingCpu) + ", " + std::to_string(placed) +
           " rasterising threads on cores of their own\n";
}

void LetThreadRoam() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_placed) sched_setaffinity(0, sizeof g_allowed, &g_allowed);
}

void ReleaseDrawingCore() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_placed) return;
    sched_setaffinity(0, sizeof g_allowed, &g_allowed);
    g_placed = false;
}

}  // namespace sdlgl
