// Where the software GL's rasterising threads and the game's thread run.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdlgl/driver_threads.h"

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
                changed_.wait(lock, [this] { return done_; });
            });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return named_ == count; });
    }
    ~NamedThreads() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    pid_t Tid(int i) const { return tids_[i]; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int named_ = 0;
    bool done_ = false;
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
    // A thread started now inherits the game's one core unless it roams.
    EXPECT_EQ(NewThreadsCores(false), mine);
    EXPECT_EQ(NewThreadsCores(true), allowed);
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
    if (std::getenv("LP_NUM_THREADS"))
        EXPECT_EQ(sdlgl::PlaceDriverThreads("llvmpipe (LLVM 15.0.6, 256 bits)"), "");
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

}  // namespace
