// velmora_sim: runs the stage with no window and no drawing, from the built game
// folder, and prints the state hashes that tell runs apart.
#include <cstdio>
#include <string>
#include <vector>

#include "demo_player.h"
#include "sim_runner.h"
#include "sim_trace.h"

namespace {

// Prints the full help text to stderr. Callers choose the exit status: 0 when help was asked for,
// 2 after a usage or argument error.
void Usage() {
    std::fputs(
        "usage:\n"
        "  velmora_sim --game DIR --replay FILE.rpy [--hash-every N] [--draw]\n"
        "      plays a replay (every stage of a story replay) to its end\n"
        "  velmora_sim --diff EXPECTED ACTUAL\n"
        "      compares two traces (a golden .hashes file and a run's output) and\n"
        "      says where they part: the first step, the parts of the play that\n"
        "      differ there and the plain values that moved; exit 1 when they differ\n"
        "  velmora_sim --game DIR --mode practice|story|spell [--stage N] [--spell N]\n"
        "              [--difficulty D] [--character C] [--seed S] [--input SCRIPT]\n"
        "              [--record OUT.rpy] [--hash-every N] [--frames N] [--draw]\n"
        "              [--shooter] [--peak] [--test-boss] [--endless-lives]\n"
        "      runs a scripted input and can save the replay it made (as the replay\n"
        "      scene assembles it; a play restarted from its menu, or one the game\n"
        "      would not save, has no replay: --record then fails and saves nothing);\n"
        "      --shooter adds a test shooter that fires every\n"
        "      movement type, lasers and particles; --peak keeps the bullet, laser\n"
        "      node and particle pools full (for timing the play step); --test-boss\n"
        "      lets the stage's boss events bring a small test boss that fights one\n"
        "      attack and one spell; --endless-lives tops the lives up every frame,\n"
        "      so a run plays the whole stage however often the ship is hit (for\n"
        "      timing a stage); --mode spell practises spell N (0..8; a spell\n"
        "      practice makes no replay)\n"
        "  velmora_sim --game DIR --play-demo N [--hash-every N]\n"
        "      plays the folder's demo N (dat/demoN.rpy) as the title does; fails,\n"
        "      naming the frame, when the ship is hit (even when a death bomb saves\n"
        "      the life) or the demo does not end\n"
        "  velmora_sim --game DIR --make-demo N --input SCRIPT\n"
        "      writes dat/demoN.rpy from the input script and plays it back\n"
        "  velmora_sim --game DIR --search-demo N [--out SCRIPT] [--jobs J]\n"
        "      plays demo N's timeline by itself and writes the input it played\n"
        "  velmora_sim --game DIR --search-stage N [--difficulty D] [--character C]\n"
        "              [--seed S] [--jobs J] [--step N] [--frames N]\n"
        "      plays stage N in practice by itself with endless lives up to its clear\n"
        "      board; prints how often the ship was hit; fails when it stops at\n"
        "      --frames (default 60000, past any stage's end) before the board\n"
        "\n"
        "The input script holds one line a frame range, '#' starts a comment:\n"
        "  FROM-TO button...   or   FRAME button...\n"
        "Frames count from 1 (scene frames, menus included); the buttons are held on\n"
        "those frames: up down left right shot slow bomb switch pause. Frames no line\n"
        "names hold nothing. Example:\n"
        "  1-600     shot\n"
        "  200-260   shot left slow\n"
        "  300       pause          # pause for a while ...\n"
        "  340       pause          # ... and go on\n"
        "The run ends when the stage hands over to another scene (a story game goes on\n"
        "into its next stage), or after --frames frames (default 200000).\n"
        "\n"
        "Output: 'hash STEP HEX ...' every N play steps (frames in which the play ran;\n"
        "menus do not count), 'frames N' (scene frames run), 'steps N' (play steps),\n"
        "'final HEX ...' (the state after the last frame), 'fps X' (simulated frames\n"
        "a second, one thread) and 'realtime X' (that over the game's 60 a second).\n"
        "HEX is the state hash; after it come draws= (random words drawn), score=,\n"
        "lives=, ship=X,Y, boss=PHASE:HP, pools= (the pools that hold something), and\n"
        "after '|' a digest of each part of the play: random, ship, bullets, enemies,\n"
        "boss, background.\n",
        stderr);
}

// velmora_sim --diff EXPECTED ACTUAL
int Diff(int argc, char** argv) {
    // The arguments must be exactly the program name, --diff and two paths. Any other count is a
    // usage error and exits 2, keeping 2 distinct from the 1 that means the traces differ.
    if (argc != 4) {
        Usage();
        return 2;
    }
    std::string expected, actual;
    // Reads both files in order, expected first. The first file that cannot be read stops the
    // command with exit 2 and names that path, so nothing is compared when either trace is
    // missing.
    for (const auto& [path, text] : {std::pair{argv[2], &expected}, std::pair{argv[3], &actual}}) {
        if (!ReadText(path, *text)) {
            std::fprintf(stderr, "velmora_sim: cannot read %s\n", path);
            return 2;
        }
    }
    // CompareTraces returns an empty string when the two traces agree, giving exit 0. Otherwise
    // its report of where they part is printed to stdout and the command exits 1.
    const std::string diff = CompareTraces(expected, actual);
    if (diff.empty()) return 0;
    std::printf("%s\n", diff.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // --diff is recognised only as the very first argument and is handled before everything else.
    // It needs no game folder, and the player commands and ParseSimArgs never see it.
    if (argc > 1 && std::string(argv[1]) == "--diff") return Diff(argc, argv);
    // Holds the arguments after the program name, which both RunPlayerCommand and ParseSimArgs
    // take.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The demo player's commands have their own options.
    const int player = RunPlayerCommand(args);
    // RunPlayerCommand returns -1 when no player command is present. Any other value, 0 included,
    // is already the exit status, so a player command never falls through to the plain run.
    if (player >= 0) return player;
    SimOptions o;
    bool help = false;
    std::string error;
    // A parse failure prints the reason and then the usage text, and exits 2 like the other
    // argument errors.
    if (!ParseSimArgs(args, o, help, error)) {
        std::fprintf(stderr, "velmora_sim: %s\n", error.c_str());
        Usage();
        return 2;
    }
    // Help is checked only after a successful parse. Help is shown on stderr like the errors, but
    // it exits 0.
    if (help) {
        Usage();
        return 0;
    }
    SimResult r;
    // A run that cannot complete exits 1, which keeps it apart from the 2 used for bad arguments.
    // Nothing is printed to stdout in that case.
    if (!RunSim(o, r, error)) {
        std::fprintf(stderr, "velmora_sim: %s\n", error.c_str());
        return 1;
    }
    // The result is the only text written to stdout, while usage and errors go to stderr. A run's
    // stdout can therefore serve as the ACTUAL trace for --diff.
    std::fputs(FormatSimResult(r, true).c_str(), stdout);
    return 0;
}
