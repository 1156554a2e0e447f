// The frame-time report: with VELMORA_FRAME_TIMES set, the frame loop times the
// update, the drawing and the present of every frame, and once a second writes
// one line with the median, 99th percentile and worst of each, and the worst
// frame of that second with its scene frame number. The variable names a file
// to append the lines to, or is "1" (or "-") for standard error.
//
// Timing reads a clock only: it changes nothing the game does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class FrameTimes {
public:
    // One frame's parts in milliseconds.
    struct Frame {
        double update = 0, draw = 0, present = 0;
        int32_t number = 0;   // the scene's frame number
        double Total() const { return update + draw + present; }
    };

    // Percentiles (nearest rank) of one part over a second of frames.
    struct Spread {
        double p50 = 0, p99 = 0, max = 0;
    };
    static Spread SpreadOf(std::vector<double> ms);

    // A report of the frames since the last one, in the line's own words.
    static std::string Line(const std::vector<Frame>& frames);

    // The process's report, or null when VELMORA_FRAME_TIMES is not set.
    static FrameTimes* Active();

    explicit FrameTimes(std::FILE* out) : out_(out) {}
    // Adds a frame; writes the line once a second of frames (by the clock) has
    // been added.
    void Add(const Frame& f, double nowMs);
    // Writes what has been added since the last line.
    void WriteNow();
    // Writes a line of another report (start-up's) to the same place.
    void WriteLine(const std::string& line);

    // Milliseconds on a steady clock.
    static double NowMs();

private:
    std::FILE* out_;
    std::vector<Frame> frames_;
    double since_ = -1;
};
