// Where the software GL's threads run. Without a graphics card the frames are
// drawn by Mesa's llvmpipe: the game's thread sends the draws and the driver's
// rasterising threads ("llvmpipe-0", "llvmpipe-1"...) fill the pixels, all of
// them meeting at the end of every batch of draws. Left to the system, a
// rasteriser woken by the game's thread is often put on that thread's own core
// and runs there while other cores stand idle: the game's thread waits, then
// the whole batch waits for the rasteriser that was late. With three cores or
// more the game keeps one core for its own thread and gives each rasteriser a
// core of its own among the rest.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sdlgl {

// Which core each thread goes to: the game's thread on `drawingCpu` (the first
// allowed core if that one is not allowed), rasteriser i on the i-th of the
// other allowed cores. Nothing is placed (drawingCpu -1, no rasterisers) with
// fewer than three allowed cores, no rasterisers or more rasterisers than the
// other cores.
struct ThreadPlacement {
    int drawingCpu = -1;
    std::vector<int> rasterCpus;   // by the rasterisers' numbers
    bool Placed() const { return drawingCpu >= 0; }
};
ThreadPlacement PlanThreadPlacement(const std::vector<int>& allowedCpus, int drawingCpu, size_t rasterisers);

// Before the GL is opened: unless the player set LP_NUM_THREADS, ask llvmpipe
// for one rasteriser fewer than the cores the game may use (three or more).
// A player's own LP_NUM_THREADS leaves the driver's threads to the system.
void ReserveDrawingCore();

// After the GL is opened, on the game's thread, when the renderer is llvmpipe
// and the count of rasterisers was ReserveDrawingCore's: places the game's
// thread and the rasterisers (found by their names among the process's
// threads). Returns a line for the log, or "" when nothing was placed.
std::string PlaceDriverThreads(const char* renderer);

// The same for threads named `prefix` followed by their number (for tests).
std::string PlaceThreadsNamed(const char* prefix);

// The placement watched, once a second from the game's thread (each present):
// when another program keeps one of the placed cores busy, a placed thread
// waits for it (the rasterisers cannot move), so every thread goes back to
// every core; once the game's cores have been free again for a few seconds,
// the threads are placed again.
constexpr int64_t kLookEveryNs = 1000000000;
constexpr double kCrowdedWaitShare = 0.15;   // of the time since the last look, for any placed thread
constexpr double kCalmOthersCores = 0.5;     // other programs' work on the game's cores, in cores
constexpr int kCalmLooksToPlace = 5;
enum class PlacementLook { Keep, Yield, Calm, PlaceAgain };
// What one look decides: placed, whether any placed thread waited too long for
// its core (`waitsNs`, each since the last look); left to the system, whether
// this is the last calm look needed to place again (`calmLooks` before it).
PlacementLook LookAtPlacement(bool placed, const std::vector<uint64_t>& waitsNs, double othersCores, int64_t elapsedNs,
                              int calmLooks);
void WatchDriverThreads(int64_t nowNs);

// What the watch reads of the machine, each figure a running total: the game
// reads /proc; a test gives its own reading to say when the cores are crowded
// and when they are calm.
class CoreReading {
public:
    virtual ~CoreReading() = default;
    // How long a thread of this process has waited for a core it could run on.
    virtual uint64_t RunQueueWaitNs(pid_t tid) = 0;
    // Every program's busy time on these cores.
    virtual uint64_t CoresBusyNs(const std::vector<int>& cpus) = 0;
    // This process's own processor time.
    virtual uint64_t OwnNs() = 0;
};
// The placement and its watch read `reading` from now on (nullptr: /proc
// again); the caller keeps it alive until it is replaced.
void UseCoreReading(CoreReading* reading);

// The files /proc's reading parses, 0 where a figure is missing: the run-queue
// wait (the second figure of a thread's schedstat), and the busy clock ticks
// (user, nice, system, irq, softirq, steal) of the given cores in /proc/stat.
uint64_t RunQueueWaitIn(const std::string& schedstat);
uint64_t BusyTicksIn(const std::string& procStat, const std::vector<int>& cpus);

// Threads started by the game's thread after the placement inherit its single
// core: the game's worker threads call this first, to run on any allowed core
// but the game's thread's (a picture decoded beside a loading step would
// otherwise take half of that step's core).
void LetThreadRoam();

// Every thread back on every core it had, nothing watched (the kit shutting down).
void ReleaseDrawingCore();

}  // namespace sdlgl
