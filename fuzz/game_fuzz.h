// Set-up shared by the fuzz targets of the game's own files: the headless kit (no
// window; message boxes answer at once and are forgotten), a working folder of its
// own in memory-backed storage where there is one, and helpers that put an input
// where the game looks for a file.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/file_util.h"
#include "fuzz_require.h"
#include "platform/headless/headless_kit.h"

namespace fuzzgame {

inline HeadlessKit& Kit() {
    static HeadlessKit* k = [] {
        auto* made = new HeadlessKit;
        made->record = false;   // nothing looks at the draws; they must only not crash
        SetKit(made);
        return made;
    }();
    return *k;
}

// Moves into a fresh working folder with the game's "dat" and "rpy" folders (the game
// reads and writes relative to its working folder). libFuzzer reads its arguments
// after this, so relative inputs, corpus folders and artifact paths are made absolute
// first, and failing inputs land in the folder the target was started in.
inline void EnterWorkFolder(const char* name, int* argc, char*** argv) {
    char here[4096];
    if (!getcwd(here, sizeof here)) std::abort();
    auto absolute = [&](const std::string& p) { return p.empty() || p[0] == '/' ? p : std::string(here) + "/" + p; };
    static std::vector<std::string> args;
    bool artifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string a = (*argv)[i];
        if (i > 0 && a[0] != '-') {
            a = absolute(a);
        } else {
            for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
                const std::string f = flag;
                if (a.compare(0, f.size(), f) != 0) continue;
                a = f + absolute(a.substr(f.size()));
                if (f == "-artifact_prefix=") artifactPrefix = true;
            }
        }
        args.push_back(a);
    }
    if (!artifactPrefix) args.push_back(std::string("-artifact_prefix=") + here + "/");
    static std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();

    // run_fuzz.sh names a folder it removes afterwards, also after a failure.
    const char* given = std::getenv("VELMORA_FUZZ_WORK");
    const char* tmp = std::getenv("TMPDIR");
    const char* base = given ? given : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp ? tmp : "/tmp";
    std::string pattern = std::string(base) + "/velmora-fuzz-" + name + "-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (!mkdtemp(path.data()) || chdir(path.data()) != 0) {
        std::perror("velmora fuzz: working folder");
        std::abort();
    }
    static std::string folder;
    folder = path.data();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    mkdir("dat", 0755);
    mkdir("rpy", 0755);
    Kit();
}

// Puts the input where the game reads a file (game path).
inline void PutFile(const char* gamePath, const uint8_t* data, size_t size) {
    DeleteDataFile(gamePath);
    if (!WriteFileAtomic(gamePath, data, size)) std::abort();
}

// Forgets what the last input left in the kit.
inline void ResetKit() {
    HeadlessKit& k = Kit();
    k.messageBoxes.clear();
    k.calls.clear();
}

// A check of the game's own promises; a broken one is a fault like a crash.
using fuzzcheck::Require;

}  // namespace fuzzgame
