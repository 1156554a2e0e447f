// Play-step benchmark: the stage's play step at peak load, with no window. The
// bullet, node and particle pools are kept full (4,095 bullets of mixed movement
// types around the ship, 2,999 curved-laser nodes, 2,999 particles); between steps
// the pools are topped up again, out of the timing. Prints microseconds per play
// step (median, 99th percentile, worst) on one thread.
//
//   play_bench [steps]   (default 1000)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/random.h"
#include "platform/headless/headless_kit.h"
#include "play/stage_scene.h"
#include "test_shooter.h"

namespace {

double NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    HeadlessKit kit;
    SetKit(&kit);
    g_config = Config();
    g_gameState = GameState();
    g_gameState.difficulty = 5;
    SeedRandom(20240611);
    auto stage = std::make_unique<Scene_Stage>();
    if (!stage->CreateTaskLists()) {
        std::fprintf(stderr, "play_bench: no pools\n");
        return 1;
    }
    std::vector<double> times;
    times.reserve(static_cast<size_t>(steps));
    long bullets = 0, nodes = 0, particles = 0;
    for (int s = 0; s < steps + 20; ++s) {
        FillPeakLoad(*stage);
        if (s >= 20) {
            bullets += stage->eshotList.Count();
            nodes += stage->plaserList.Count();
            particles += stage->particleList.Count();
        }
        const double t0 = NowUs();
        stage->UpdatePlay();
        const double t1 = NowUs();
        if (s >= 20) times.push_back(t1 - t0);
    }
    stage.reset();
    SetKit(nullptr);
    std::sort(times.begin(), times.end());
    auto at = [&](double share) {
        const size_t i = std::min(times.size() - 1, static_cast<size_t>(share * static_cast<double>(times.size())));
        return times[i];
    };
    std::printf("play steps %zu at peak load (alive at step start, mean: %ld bullets, %ld laser nodes, %ld particles)\n",
                times.size(), bullets / steps, nodes / steps, particles / steps);
    std::printf("us per play step: median %.0f, p99 %.0f, worst %.0f\n", at(0.5), at(0.99), times.back());
    return 0;
}
