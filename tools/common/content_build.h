// The content builder: compiles everything in content/ except the pictures into
// the game's working folder (sounds, music, models, texts and data packs).
// Heavy files are made on worker threads; the output does not depend on their
// number or order.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace content {

struct OutputFile {
    std::string gamePath;   // as the game names it: "se\Shot_Bravika.ogg"
    std::string bytes;
};

struct BuildOptions {
    std::string contentDir;
    std::string gameDir;
    int threads = 0;                 // 0: one per processor
    std::vector<std::string> only;   // parts to build ("text", "sound", "music", "model", "pack"); empty = all
    bool quiet = false;
    bool planOnly = false;           // read and check the sources, list the files, make nothing
};

struct BuildReport {
    std::vector<std::string> errors;   // "file:line: message"
    std::vector<std::string> written;  // game paths, in order
    int unchanged = 0;                 // files already holding the same bytes
    double seconds = 0;
};

// Compiles every part in memory; on any source error nothing is written.
// Returns the files in a fixed order.
std::vector<OutputFile> CompileContent(const BuildOptions& options, BuildReport& report);
// Compiles and writes (each file through a temp file and a rename).
bool BuildContent(const BuildOptions& options, BuildReport& report);

// "se\x.ogg" under a folder: "<dir>/se/x.ogg".
std::string HostPath(const std::string& dir, const std::string& gamePath);
// Writes a file whole or not at all; an identical file is left alone (false then,
// through `changed`). Throws on failure.
void WriteFileAtomic(const std::string& path, const std::string& bytes, bool* changed = nullptr);

// Runs the tasks on up to `threads` workers; the first exception is rethrown.
void RunParallel(const std::vector<std::function<void()>>& tasks, int threads);

}  // namespace content
