// Where the software GL's rasterising threads and the game's thread run.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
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

// The machine as a test tells it: running totals it moves on between looks.
class ToldReading : public sdlgl::CoreReading {
public:
    std::map<pid_t, uint64_t> waitNs;
    uint64_t busyNs = 0;
    uint64_t ownNs = 0;
    std::vector<int> busyCpusAsked;

    uint64_t RunQueueWaitNs(pid_t tid) override { return waitNs[tid]; }
    uint64_t CoresBusyNs(const std::vector<int>& cpus) override {
        busyCpusAsked = cpus;
        return busyNs;
    }
    uint64_t OwnNs() override { return ownNs; }
};

// The watch reads `reading` for the test's length; every thread goes back
// to every core at its end, whatever the test's outcome.
class ReadingForTest {
public:
    explicit ReadingForTest(sdlgl::CoreReading& reading) { sdlgl::UseCoreReading(&reading); }
    ~ReadingForTest() {
        sdlgl::ReleaseDrawingCore();
        sdlgl::UseCoreReading(nullptr);
    }
};

// A placed thread kept waiting for its core sends every thread back to every
// core; after five calm looks in a row (the game's own work not counted)
// they are placed again, and watched again from there.
TEST(DriverThreads, WatchGivesCoresBackWhenCrowdedAndPlacesAgain) {
    constexpr uint64_t kMs = 1000000;
    constexpr uint64_t kSecondNs = static_cast<uint64_t>(sdlgl::kLookEveryNs);
    const std::vector<int> allowed = AffinityOf(0);
    ToldReading told;
    ReadingForTest reading(told);
    NamedThreads rasterisers("vtest-rast-", 2);
    if (sdlgl::PlaceThreadsNamed("vtest-rast-").empty()) {
        EXPECT_LT(allowed.size(), 3u);
        return;
    }
    const pid_t game = static_cast<pid_t>(syscall(SYS_gettid));
    const auto placed = [&] {
        return AffinityOf(0).size() == 1 && AffinityOf(rasterisers.Tid(0)).size() == 1 &&
               AffinityOf(rasterisers.Tid(1)).size() == 1;
    };
    const auto everywhere = [&] {
        return AffinityOf(0) == allowed && AffinityOf(rasterisers.Tid(0)) == allowed &&
               AffinityOf(rasterisers.Tid(1)) == allowed;
    };
    ASSERT_TRUE(placed());
    // The looks come a second apart on the game's clock, which has only to be
    // at or past the placement's.
    int64_t now = sdlgl::MonotonicNs();

    // A tenth of the second waited: nothing moves.
    told.waitNs[rasterisers.Tid(0)] += 100 * kMs;
    now += sdlgl::kLookEveryNs;
    sdlgl::WatchDriverThreads(now);
    EXPECT_TRUE(placed());
    // Crowded, but half a second is too soon for a look ...
    told.waitNs[rasterisers.Tid(0)] += 900 * kMs;
    sdlgl::WatchDriverThreads(now + sdlgl::kLookEveryNs / 2);
    EXPECT_TRUE(placed());
    // ... and a second on, the rasteriser waited 0.9 s of it.
    now += sdlgl::kLookEveryNs;
    sdlgl::WatchDriverThreads(now);
    EXPECT_TRUE(everywhere());

    // Left to the system: what decides is others' work on the game's cores.
    struct Look {
        const char* what;
        uint64_t busyNs, ownNs;   // added since the last look
        bool wantPlaced;
    } looks[] = {
        {"calm", 0, 0, false},
        {"the game's own work", 3 * kSecondNs, 3 * kSecondNs, false},
        {"another program on a core: counting starts again", 2 * kSecondNs, kSecondNs, false},
        {"calm 1", kSecondNs / 4, 0, false},
        {"calm 2", 0, 0, false},
        {"calm 3", 0, 0, false},
        {"calm 4", 0, 0, false},
        {"calm 5: placed again", 0, 0, true},
    };
    for (const Look& l : looks) {
        told.busyNs += l.busyNs;
        told.ownNs += l.ownNs;
        now += sdlgl::kLookEveryNs;
        sdlgl::WatchDriverThreads(now);
        EXPECT_EQ(told.busyCpusAsked, allowed) << l.what;
        EXPECT_TRUE(l.wantPlaced ? placed() : everywhere()) << l.what;
    }

    // Placed again, the waits count from there: the game's thread kept
    // waiting sends everything back once more.
    now = std::max(now, sdlgl::MonotonicNs());
    now += sdlgl::kLookEveryNs;
    sdlgl::WatchDriverThreads(now);
    EXPECT_TRUE(placed());
    told.waitNs[game] += 200 * kMs;
    now += sdlgl::kLookEveryNs;
    sdlgl::WatchDriverThreads(now);
    EXPECT_TRUE(everywhere());
}

// What the watch parses of /proc.
TEST(DriverThreads, ReadsWaitsAndBusyTimeFromProcText) {
    EXPECT_EQ(sdlgl::RunQueueWaitIn("8251716372 1234567 4107\n"), 1234567u);
    EXPECT_EQ(sdlgl::RunQueueWaitIn("8251716372\n"), 0u);
    EXPECT_EQ(sdlgl::RunQueueWaitIn(""), 0u);

    // The summed first line starts with a small figure (a machine just up):
    // it is never taken for a core's line.
    const std::string stat =
        "cpu  5 1 2 900 3 0 0 0 0 0\n"
        "cpu0 100 1 20 5000 7 3 4 1 0 0\n"
        "cpu1 200 2 30 5000 7 5 6 2 0 0\n"
        "cpu2 300 3 40 5000 7 0 0 0 0 0\n"
        "cpu10 1000 0 0 5000 7 0 0 0 0 0\n"
        "intr 123456 0 0 0\n"
        "ctxt 987654\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> cpus;
        uint64_t want;
    } cases[] = {
        {"one core: idle and disk waits left out", stat, {0}, 100 + 1 + 20 + 3 + 4 + 1},
        {"two cores", stat, {1, 2}, (200 + 2 + 30 + 5 + 6 + 2) + (300 + 3 + 40)},
        {"core 10 is not core 1", stat, {10}, 1000},
        {"the summed line's first figure as a core", stat, {5}, 0},
        {"a core not listed", stat, {7}, 0},
        {"no cores", stat, {}, 0},
        {"a cut line", "cpu0 100 1 20\ncpu1 7 0 0 0 0 0 0 0\n", {0, 1}, 7},
        {"no newline at the end", "cpu3 1 1 1 1 1 1 1 1", {3}, 6},
        {"empty", "", {0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(sdlgl::BusyTicksIn(c.text, c.cpus), c.want) << c.what;
}

}  // namespace
