// What every headless run of the stage stands on: a temp working folder with the
// game's data packs, and the game's globals as start-up leaves them.
#pragma once

#include <string>

// A temp working folder with the game's data packs, entered for the run and
// removed afterwards; the run's record files are written there, never into the game.
class SimFolder {
public:
    SimFolder() = default;
    SimFolder(const SimFolder&) = delete;
    SimFolder& operator=(const SimFolder&) = delete;
    bool Make(const std::string& gameDir, std::string& error);
    ~SimFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// The game's globals as start-up leaves them, without a window; loads the data
// packs from the working folder. The headless kit must be set.
bool PrimeGame(std::string& error);
// Frees the data packs PrimeGame loaded.
void ReleasePacks();
// A monotonic clock in seconds (no <chrono>: the tests build this for the game's charset).
double Seconds();
