// Fuzz target: a replay file as a user can put one in a slot (or as a demo). The
// check must never read outside the image; a replay it accepts must be whole (written
// again field by field it gives the same bytes), read the same from a file as from
// memory, and its list row must draw; a rejected one gives the invalid row.
#include <cstring>

#include "framework/game_state.h"
#include "framework/replay_file.h"
#include "game_fuzz.h"

namespace {

// The replay written again from what the check read.
std::vector<uint8_t> Rewrite(const ReplayFile& f) {
    ReplayAssembler a;
    a.AddHeader(f.header);
    if (f.header.mode == ReplayMode::Story) a.AddStorySummary(f.story);
    else a.AddPracticeSummary(f.practice);
    ByteWriter w;
    for (int i = 0; i < f.stageCount; ++i) {
        const ReplayStage& s = f.stages[i];
        if (s.hasStart) s.start.Write(w);
        s.input.Write(w);
        for (const ReplayRun& r : s.runs) {
            w.U8(r.buttons);
            w.U8(r.stickX);
            w.U8(r.stickY);
            w.U8(r.length);
        }
    }
    std::vector<uint8_t> out = a.bytes();
    out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    return out;
}

int32_t g_letters[81];
int32_t g_digits[14];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzgame::EnterWorkFolder("replay", argc, argv);
    HeadlessKit& k = fuzzgame::Kit();
    const int32_t sheet = k.LoadImageFile("img\\chars.png", 0);
    for (int i = 0; i < 81; ++i) g_letters[i] = k.CreateSubImage(20 * (i % 11), 30 * (i / 11), 20, 30, sheet);
    for (int i = 0; i < 14; ++i) g_digits[i] = k.CreateSubImage(20 * i, 300, 20, 30, sheet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzgame::Require;
    fuzzgame::ResetKit();
    std::vector<uint8_t> image(data, data + size);   // exactly the input's bytes, no more

    ReplayFile file;
    ReplayInfo info;
    const bool valid = CheckReplay(image.data(), image.size(), &file, &info) == nullptr;
    ReplayInfo listed;
    Require(ReadReplayInfo(image.data(), image.size(), listed) == valid, "the list and the check disagree");
    Require(listed.status == (valid ? ReplayStatus::Valid : ReplayStatus::Invalid), "wrong list status");

    const ReplayRowArt art{g_letters, g_digits, 1};
    DrawReplayInfo(100, listed, true, art);
    DrawReplayInfo(100, listed, false, art);

    if (valid) {
        Require(Rewrite(file) == image, "an accepted replay does not write back to its bytes");
        Require(file.stageCount >= 1 && file.stageCount <= 2, "stage blocks out of range");
        GameState state;
        for (int i = 0; i < file.stageCount; ++i)
            if (file.stages[i].hasStart) ApplyStageStart(file.stages[i].start, state);
    }

    // The same file read from a slot and as a demo.
    fuzzgame::PutFile("rpy\\ombrel_replay01.rpy", data, size);
    ReplayInfo fromFile;
    Require(ReadReplayInfoFile("rpy\\ombrel_replay01.rpy", fromFile) == valid, "file and memory disagree");
    ReplayFile loaded;
    Require(LoadReplayFile("rpy\\ombrel_replay01.rpy", loaded) == valid, "playback and the list disagree");
    return 0;
}
