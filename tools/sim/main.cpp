// velmora_sim: runs the stage with no window and no drawing, from the built game
// folder, and prints the state hashes that tell runs apart.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim_runner.h"

namespace {

void Usage() {
    std::fputs(
        "usage:\n"
        "  velmora_sim --game DIR --replay FILE.rpy [--hash-every N] [--draw]\n"
        "      plays a replay (every stage of a story replay) to its end\n"
        "  velmora_sim --game DIR --mode practice|story [--stage N] [--difficulty D]\n"
        "              [--character C] [--seed S] [--input SCRIPT] [--record OUT.rpy]\n"
        "              [--hash-every N] [--frames N] [--draw]\n"
        "      runs a scripted input and can save the replay it made\n"
        "\n"
        "The input script holds one line a frame range, '#' starts a comment:\n"
        "  FROM-TO button...   or   FRAME button...\n"
        "frames count from 1 (scene frames, menus included); buttons are held on\n"
        "those frames: up down left right shot slow bomb switch pause. Frames no line\n"
        "names hold nothing. Example:\n"
        "  1-600     shot\n"
        "  200-260   shot left slow\n"
        "  300       pause          # pause for a while ...\n"
        "  340       pause          # ... and go on\n"
        "\n"
        "Output: 'hash STEP HEX' every N play steps (frames in which the play ran),\n"
        "'frames N' (scene frames run), 'steps N' (play steps), 'final HEX' (the state\n"
        "hash after the last frame) and 'fps X' (simulated frames a second, single\n"
        "thread; 'realtime X' is that over the game's 60 frames a second).\n",
        stderr);
}

bool TakeInt(int argc, char** argv, int& i, int& out) {
    if (i + 1 >= argc) return false;
    char* end = nullptr;
    long v = std::strtol(argv[++i], &end, 10);
    if (*end != 0) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool ok = true;
        auto text = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        int seed = 0;
        if (a == "--game") ok = text(o.gameDir);
        else if (a == "--replay") ok = text(o.replay);
        else if (a == "--mode") ok = text(o.mode);
        else if (a == "--stage") ok = TakeInt(argc, argv, i, o.stage);
        else if (a == "--difficulty") ok = TakeInt(argc, argv, i, o.difficulty);
        else if (a == "--character") ok = TakeInt(argc, argv, i, o.character);
        else if (a == "--seed") ok = TakeInt(argc, argv, i, seed), o.seed = seed;
        else if (a == "--input") ok = text(o.input);
        else if (a == "--record") ok = text(o.record);
        else if (a == "--hash-every") ok = TakeInt(argc, argv, i, o.hashEvery);
        else if (a == "--frames") ok = TakeInt(argc, argv, i, o.maxFrames);
        else if (a == "--draw") o.draw = true;
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else ok = false;
        if (!ok) {
            std::fprintf(stderr, "velmora_sim: bad argument '%s'\n", a.c_str());
            Usage();
            return 2;
        }
    }
    if (o.gameDir.empty() || o.stage < 1 || o.stage > 2 || o.difficulty < 0 || o.difficulty > 5 ||
        o.character < 0 || o.character > 2 || o.seed < 0) {
        Usage();
        return 2;
    }
    SimResult r;
    std::string error;
    if (!RunSim(o, r, error)) {
        std::fprintf(stderr, "velmora_sim: %s\n", error.c_str());
        return 1;
    }
    for (const auto& h : r.hashes) std::printf("hash %d %016" PRIx64 "\n", h.first, h.second);
    std::printf("frames %d\nsteps %d\nfinal %016" PRIx64 "\n", r.frames, r.playSteps, r.finalHash);
    const double fps = r.seconds > 0 ? r.frames / r.seconds : 0;
    std::printf("fps %.0f\nrealtime %.1f\n", fps, fps / 60.0);
    return 0;
}
