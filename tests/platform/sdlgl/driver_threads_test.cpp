// Where the software GL's rasterising threads and the game's thread run.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdlgl/driver_threads.h"
#include "platform/sdlgl/sdlgl_backend.h"

namespace {

using sdlgl::PlanThreadPlacement;

std::vector<int> AffinityOf(pid_t tid) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(tid, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

TEST(DriverThreads, PlanGivesEachRasteriserACoreBesideTheGame) {
    const std::vector<int> six{2, 3, 4, 5, 6, 7};
    struct Case {
        const char* what;
        std::vector<int> allowed;
        int drawing;
        size_t rasterisers;
        int wantDrawing;   // -1: nothing placed
        std::vector<int> wantRaster;
    } cases[] = {
        {"five on six cores", six, 2, 5, 2, {3, 4, 5, 6, 7}},
        {"the game where it runs", six, 5, 5, 5, {2, 3, 4, 6, 7}},
        {"fewer rasterisers than cores", six, 7, 3, 7, {2, 3, 4}},
        {"the game on a core it may not use", six, 0, 5, 2, {3, 4, 5, 6, 7}},
        {"three cores", {0, 1, 2}, 1, 2, 1, {0, 2}},
        {"two cores: left to the system", {6, 7}, 6, 1, -1, {}},
        {"a rasteriser too many", six, 2, 6, -1, {}},
        {"no rasterisers", six, 2, 0, -1, {}},
    };
    for (const Case& c : cases) {
        const sdlgl::ThreadPlacement plan = PlanThreadPlacement(c.allowed, c.drawing, c.rasterisers);
        EXPECT_EQ(plan.drawingCpu, c.wantDrawing) << c.what;
        EXPECT_EQ(plan.Placed(), c.wantDrawing >= 0) << c.what;
        EXPECT_EQ(plan.rasterCpus, c.wantRaster) << c.what;
    }
}

// Threads named like rasterisers, waiting until they are let go.
class NamedThreads {
public:
    NamedThreads(const char* prefix, int count) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, name = prefix + std::to_string(i), i] {
                pthread_setname_np(pthread_self(), name.c_str());
                std::unique_lock<std::mutex> lock(mutex_);
                tids_[i] = static_cast<pid_t>(syscall(SYS_gettid));
                ++named_;
                changed_.notify_all();
                changed_.wait(lock, [this, i] { return done_ || spin_ == i; });
                if (done_) return;
                lock.unlock();
                while (!stopSpinning_.load()) {
                }
            });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return named_ == count; });
    }
    ~NamedThreads() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        stopSpinning_ = true;
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    pid_t Tid(int i) const { return tids_[i]; }
    // Thread i keeps its core busy until the end.
    void Spin(int i) {
        std::lock_guard<std::mutex> lock(mutex_);
        spin_ = i;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int named_ = 0;
    bool done_ = false;
    int spin_ = -1;
    std::atomic<bool> stopSpinning_{false};
    pid_t tids_[8] = {};
    std::vector<std::thread> threads_;
};

// The cores a thread started now from this one may use (after LetThreadRoam if asked).
std::vector<int> NewThreadsCores(bool roam) {
    std::vector<int> cpus;
    std::thread([&] {
        if (roam) sdlgl::LetThreadRoam();
        cpus = AffinityOf(0);
    }).join();
    return cpus;
}

TEST(DriverThreads, PlacesRealThreadsAndGivesTheCoresBack) {
    const std::vector<int> allowed = AffinityOf(0);
    ASSERT_FALSE(allowed.empty());
    NamedThreads rasterisers("vtest-rast-", 2);
    const std::string line = sdlgl::PlaceThreadsNamed("vtest-rast-");
    if (allowed.size() < 3) {   // left to the system: nothing moves
        EXPECT_EQ(line, "");
        EXPECT_EQ(AffinityOf(0), allowed);
        EXPECT_EQ(AffinityOf(rasterisers.Tid(0)), allowed);
        return;
    }
    ASSERT_NE(line, "");
    const std::vector<int> mine = AffinityOf(0);
    ASSERT_EQ(mine.size(), 1u);
    const sdlgl::ThreadPlacement plan = PlanThreadPlacement(allowed, mine[0], 2);
    EXPECT_EQ(AffinityOf(rasterisers.Tid(0)), std::vector<int>{plan.rasterCpus[0]});
    EXPECT_EQ(AffinityOf(rasterisers.Tid(1)), std::vector<int>{plan.rasterCpus[1]});
    EXPECT_NE(plan.rasterCpus[0], mine[0]);
    EXPECT_NE(plan.rasterCpus[1], mine[0]);
    // A thread started now inherits the game's one core unless it roams, and
    // then it keeps off that core.
    EXPECT_EQ(NewThreadsCores(false), mine);
    std::vector<int> others = allowed;
    others.erase(std::find(others.begin(), others.end(), mine[0]));
    EXPECT_EQ(NewThreadsCores(true), others);
    // Placed once: a second call leaves everything as it is.
    EXPECT_EQ(sdlgl::PlaceThreadsNamed("vtest-rast-"), "");
    sdlgl::ReleaseDrawingCore();
    EXPECT_EQ(AffinityOf(0), allowed);
    EXPECT_EQ(NewThreadsCores(true), allowed);
}

// Other drivers' threads are left alone, and so are llvmpipe's when the player
// chose their count (the GL tests run with LP_NUM_THREADS=1).
TEST(DriverThreads, OnlyLlvmpipeOfTheGamesCountIsPlaced) {
    const std::vector<int> allowed = AffinityOf(0);
    NamedThreads rasterisers("llvmpipe-", 1);
    EXPECT_EQ(sdlgl::PlaceDriverThreads("AMD Radeon RX 6600 (radeonsi)"), "");
    EXPECT_EQ(sdlgl::PlaceDriverThreads(nullptr), "");
    if (std::getenv("LP_NUM_THREADS")) {
        EXPECT_EQ(sdlgl::PlaceDriverThreads("llvmpipe (LLVM 15.0.6, 256 bits)"), "");
    }
    EXPECT_EQ(AffinityOf(0), allowed);
    EXPECT_EQ(AffinityOf(rasterisers.Tid(0)), allowed);
}

TEST(DriverThreads, AsksForOneRasteriserFewerThanTheCoresUnlessThePlayerChose) {
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    const size_t cores = AffinityOf(0).size();

    setenv("LP_NUM_THREADS", "3", 1);
    sdlgl::ReserveDrawingCore();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3");

    unsetenv("LP_NUM_THREADS");
    sdlgl::ReserveDrawingCore();
    if (cores >= 3)
        EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : ""),
                  std::to_string(cores - 1));
    else
        EXPECT_EQ(std::getenv("LP_NUM_THREADS"), nullptr);

    if (saved) setenv("LP_NUM_THREADS", saved->c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
}

TEST(DriverThreads, LookYieldsToOthersAndPlacesAgainWhenCalm) {
    using sdlgl::LookAtPlacement;
    using sdlgl::PlacementLook;
    constexpr int64_t kSecond = 1000000000;
    struct Case {
        const char* what;
        bool placed;
        std::vector<uint64_t> waits;
        double others;
        int64_t elapsed;
        int calm;
        PlacementLook want;
    } cases[] = {
        {"placed, every wait short", true, {20000000, 50000000, 0}, 0, kSecond, 0, PlacementLook::Keep},
        {"placed, one rasteriser kept waiting", true, {20000000, 300000000}, 0, kSecond, 0, PlacementLook::Yield},
        {"placed, the game's thread kept waiting", true, {160000000}, 0, kSecond, 0, PlacementLook::Yield},
        {"the same wait over a longer look", true, {160000000}, 0, 2 * kSecond, 0, PlacementLook::Keep},
        {"placed: others' work alone changes nothing", true, {0}, 3.0, kSecond, 0, PlacementLook::Keep},
        {"yielded, others still busy", false, {}, 1.0, kSecond, 3, PlacementLook::Keep},
        {"yielded, calm", false, {}, 0.1, kSecond, 0, PlacementLook::Calm},
        {"yielded, the last calm look", false, {}, 0.1, kSecond, 4, PlacementLook::PlaceAgain},
        {"no time since the last look", true, {300000000}, 0, 0, 0, PlacementLook::Keep},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookAtPlacement(c.placed, c.waits, c.others, c.elapsed, c.calm), c.want) << c.what;
}

// A placed rasteriser that has to share its core with a busy thread sends every
// thread back to every core; calm looks later they are placed again.
TEST(DriverThreads, WatchGivesCoresBackWhenCrowdedAndPlacesAgain) {
    const std::vector<int> allowed = AffinityOf(0);
    NamedThreads rasterisers("vtest-rast-", 2);
    if (sdlgl::PlaceThreadsNamed("vtest-rast-").empty()) {
        EXPECT_LT(allowed.size(), 3u);
        return;
    }
    const std::vector<int> first = AffinityOf(rasterisers.Tid(0));
    ASSERT_EQ(first.size(), 1u);
    // The rasteriser and another thread on its one core, both wanting all of it.
    rasterisers.Spin(0);
    std::atomic<bool> stop{false};
    std::thread other([&] {
        const cpu_set_t one = [&] {
            cpu_set_t s;
            CPU_ZERO(&s);
            CPU_SET(first[0], &s);
            return s;
        }();
        sched_setaffinity(0, sizeof one, &one);
        while (!stop.load()) {
        }
    });
    usleep(1100000);
    sdlgl::WatchDriverThreads(sdlgl::MonotonicNs());
    stop = true;
    other.join();
    EXPECT_EQ(AffinityOf(0), allowed);
    EXPECT_EQ(AffinityOf(rasterisers.Tid(0)), allowed);
    EXPECT_EQ(AffinityOf(rasterisers.Tid(1)), allowed);
    // Looks a second apart (as the game's presents make them) with the cores
    // free again: the fifth places the threads once more.
    int64_t now = sdlgl::MonotonicNs();
    for (int look = 1; look <= sdlgl::kCalmLooksToPlace; ++look) {
        EXPECT_EQ(AffinityOf(0), allowed) << look;
        now += sdlgl::kLookEveryNs;
        sdlgl::WatchDriverThreads(now);
    }
    EXPECT_EQ(AffinityOf(0).size(), 1u);
    EXPECT_EQ(AffinityOf(rasterisers.Tid(1)).size(), 1u);
    sdlgl::ReleaseDrawingCore();
    EXPECT_EQ(AffinityOf(0), allowed);
    EXPECT_EQ(AffinityOf(rasterisers.Tid(1)), allowed);
}

}  // namespace
