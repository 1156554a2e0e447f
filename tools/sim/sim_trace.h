// The runner's state trace as text, and the comparison of two traces.
//
// A trace line is the state hash of one play step with a few values a person reads
// and the digest of each part of the play:
//   hash 60 c26f6e595baddc76 draws=12 score=4200 lives=3 ship=210,490 boss=- pools=ship:1,shot:4 | random=5d1e02a4 ship=... bullets=... enemies=... boss=... background=...
// The third column is the whole state's hash (StageStateHash). 'final' lines carry
// the same after the last frame, without a step; 'frames' and 'steps' lines count.
#pragma once

#include <string>

#include "play/state_hash.h"

// One trace line: "HEAD [STEP] HASH fields... | parts...", with a line end. A
// negative step is left out.
std::string FormatTraceLine(const char* head, int step, const StageStateSummary& state);

// Compares an expected trace (a golden file) with a run's: the 'hash', 'frames',
// 'steps' and 'final' lines, in order; other lines are not compared. "" when they
// agree, or what parts them first: the step, the parts of the play that differ and
// the plain values that differ, and how many lines differ in all.
std::string CompareTraces(const std::string& expected, const std::string& actual);
