/*
 * Collects per-frame timings and writes one summary line per second of frames. Active reads
 * VELMORA_FRAME_TIMES once and builds the single report, writing to standard error or to an
 * appended file. The frame loop passes each frame and a NowMs reading to Add, which buffers frames
 * until a second has passed since the first frame of the batch. WriteNow then builds the line
 * through Line and SpreadOf, writes and flushes it, and empties the buffer. WriteLine writes to
 * the same stream.
 */
#include "framework/frame_times.h"

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The vector is taken by value, so sorting leaves the caller's copy alone; an empty one gives all
// zeros.
FrameTimes::Spread FrameTimes::SpreadOf(std::vector<double> ms) {
    Spread s;
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    auto rank = [&](int percent) {
        // Nearest rank: the smallest value with at least percent % at or below it.
        const size_t r = (n * static_cast<size_t>(percent) + 99) / 100;
        // Example with n = 10: p50 has rank (500+99)/100 = 5, which is ms[4]; p99 has rank
        // (990+99)/100 = 10, which is ms[9], the maximum. The clamp keeps rank 0 off the front.
        return ms[std::clamp<size_t>(r, 1, n) - 1];
    };
    s.p50 = rank(50);
    s.p99 = rank(99);
    s.max = ms.back();
    return s;
}

std::string FrameTimes::Line(const std::vector<Frame>& frames) {
    if (frames.empty()) return {};
    std::vector<double> parts[3];
    const Frame* worst = &frames.front();
    for (const Frame& f : frames) {
        parts[0].push_back(f.update);
        parts[1].push_back(f.draw);
        parts[2].push_back(f.present);
        // Strictly greater, so on a tie the earliest frame stays the worst.
        if (f.Total() > worst->Total()) worst = &f;
    }
    const char* names[3] = {"update", "draw", "present"};
    std::string line = "frame times (ms, p50/p99/max) over " + std::to_string(frames.size()) + " frames:";
    char buf[96];
    for (int i = 0; i < 3; ++i) {
        const Spread s = SpreadOf(parts[i]);
        std::snprintf(buf, sizeof buf, " %s %.2f/%.2f/%.2f;", names[i], s.p50, s.p99, s.max);
        line += buf;
    }
    std::snprintf(buf, sizeof buf, " worst frame %d at %.2f", static_cast<int>(worst->number), worst->Total());
    return line + buf;
}

FrameTimes* FrameTimes::Active() {
    // A function-local static is initialised once. Every later call returns the same pointer, null
    // included, even if the variable changes.
    static FrameTimes* active = [] () -> FrameTimes* {
        const char* where = std::getenv("VELMORA_FRAME_TIMES");
        if (!where || !*where || std::strcmp(where, "0") == 0) return nullptr;
        std::FILE* out = stderr;
        // "1" or "-" means standard error. Any other value is a path, opened for appending; when
        // it cannot be opened, the lines still go to standard error.
        if (std::strcmp(where, "1") != 0 && std::strcmp(where, "-") != 0) {
            out = std::fopen(where, "a");
            if (!out) {
                std::fprintf(stderr, "frame times: cannot open %s; writing them here\n", where);
                out = stderr;
            }
        }
        return new FrameTimes(out);   // kept to the end of the process
    }();
    return active;
}

void FrameTimes::Add(const Frame& f, double nowMs) {
    // since_ starts at -1, so the first Add opens the window. Example: frames added at 0, 16, ...,
    // 1008 ms; the Add at 1008 writes all of them, that frame included, and the next window starts
    // at 1008.
    if (since_ < 0) since_ = nowMs;
    frames_.push_back(f);
    if (nowMs - since_ >= 1000) {
        WriteNow();
        since_ = nowMs;
    }
}

void FrameTimes::WriteNow() {
    if (frames_.empty()) return;
    const std::string line = Line(frames_);
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
    frames_.clear();
}

void FrameTimes::WriteLine(const std::string& line) {
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

double FrameTimes::NowMs() {
    timespec ts{};
    // A monotonic clock, so a change of the wall-clock time cannot make a window negative or
    // overlong.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
