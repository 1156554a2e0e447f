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

// Moves into a fresh working folder with the game's "dat" and "rpy" folders.
inline void EnterWorkFolder(const char* name) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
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
inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "velmora fuzz: %s\n", what);
    std::abort();
}

}  // namespace fuzzgame
