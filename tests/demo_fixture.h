// Writes a small valid one-stage demo replay "dat\demoN.rpy" for tests that need
// a playable demo.
#pragma once

#include <gtest/gtest.h>

#include "framework/file_util.h"
#include "framework/replay_file.h"

inline void WriteTestDemo(int n) {
    std::vector<ReplayRun> runs(3);
    for (ReplayRun& r : runs) r.length = 10;
    ASSERT_TRUE(WriteInputRecord(n, 0, 0, runs.data(), 3));
    ReplayInfo info;
    info.mode = ReplayMode::Practice;
    info.stage = static_cast<uint16_t>(n);
    info.character = static_cast<uint16_t>(n - 1);
    ASSERT_TRUE(SaveReplayFromStageRecords(DemoReplayPath(n).c_str(), info, 0, 1234, {}));
    DeleteDataFile(InputRecordPath(n).c_str());
}
