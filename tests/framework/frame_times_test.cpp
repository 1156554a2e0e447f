#include "framework/frame_times.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(FrameTimes, PercentilesAreNearestRank) {
    struct Case {
        std::vector<double> ms;
        double p50, p99, max;
    };
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i);   // unsorted on purpose
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{7}, 7, 7, 7},
        {{3, 1, 2}, 2, 3, 3},
        {{1, 2, 3, 4}, 2, 4, 4},
        {hundred, 50, 99, 100},
    };
    for (const Case& c : cases) {
        const FrameTimes::Spread s = FrameTimes::SpreadOf(c.ms);
        EXPECT_EQ(s.p50, c.p50) << c.ms.size();
        EXPECT_EQ(s.p99, c.p99) << c.ms.size();
        EXPECT_EQ(s.max, c.max) << c.ms.size();
    }
}

TEST(FrameTimes, TheLineNamesEachPartAndTheWorstWholeFrame) {
    // The worst frame is the one with the longest total, not the longest part.
    const std::vector<FrameTimes::Frame> frames = {
        {1.0, 2.0, 3.0, 100}, {0.5, 9.0, 0.0, 101}, {4.0, 4.0, 4.0, 102}, {1.0, 1.0, 1.0, 103}};
    EXPECT_EQ(FrameTimes::Line(frames),
              "frame times (ms, p50/p99/max) over 4 frames: update 1.00/4.00/4.00; draw 2.00/9.00/9.00; "
              "present 1.00/4.00/4.00; worst frame 102 at 12.00");
    EXPECT_EQ(FrameTimes::Line({}), "");
}

TEST(FrameTimes, ALineGoesOutOnceASecondOfFramesIsIn) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    FrameTimes report(out);
    // Frames at 16 ms apart: the first line covers the frames up to one a second
    // after the first, the next starts after it.
    for (int i = 0; i < 100; ++i) report.Add({1, 1, 1, i}, 5000.0 + 16 * i);
    report.WriteNow();
    report.WriteNow();   // nothing new: no line
    std::rewind(out);
    std::vector<std::string> lines;
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) lines.emplace_back(buf);
    std::fclose(out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("over 64 frames"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("over 36 frames"), std::string::npos) << lines[1];
}

}  // namespace
