/*
 * Sets up what a headless stage run needs: a temp working folder holding copies of the game's four
 * data packs, and the game's globals reset and primed. SimFolder::Make must succeed before
 * PrimeGame, which loads the packs by relative path from that folder. ReleasePacks frees them, and
 * the SimFolder destructor then restores the earlier working folder and deletes the temp one.
 * kPacks names the packs for both the copy and the load.
 */
#include "sim_setup.h"

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <vector>

#include "framework/config.h"
#include "framework/data_pack.h"
#include "framework/game_state.h"
#include "framework/input.h"
#include "framework/random.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "platform/kit.h"

namespace fs = std::filesystem;

namespace {

// PrimeGame matches this list by position to its array of pack objects, so the two orders must
// agree.
const char* const kPacks[] = {"stage.dat", "story.dat", "camera.dat", "objmap.dat"};

}  // namespace

double Seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool SimFolder::Make(const std::string& gameDir, std::string& error) {
    previous_ = fs::current_path().string();
    // mkdtemp replaces the XXXXXX with a unique suffix in place, so the template is copied into a
    // writable, null-terminated buffer.
    std::string tmpl = (fs::temp_directory_path() / "velmora-sim-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) {
        error = "cannot make a temp folder";
        return false;
    }
    path_ = buf.data();
    std::error_code ec;
    fs::create_directories(fs::path(path_) / "dat", ec);
    fs::create_directories(fs::path(path_) / "rpy", ec);
    for (const char* p : kPacks) {
        fs::copy_file(fs::path(gameDir) / "dat" / p, fs::path(path_) / "dat" / p, ec);
        if (ec) {
            error = "cannot read " + (fs::path(gameDir) / "dat" / p).string();
            return false;
        }
    }
    // Entering the folder is the last step; if an earlier step failed, previous_ is already set
    // and the destructor still removes whatever was made.
    fs::current_path(path_, ec);
    return !ec;
}

SimFolder::~SimFolder() {
    std::error_code ec;
    if (!previous_.empty()) fs::current_path(previous_, ec);
    if (!path_.empty()) fs::remove_all(path_, ec);
}

bool PrimeGame(std::string& error) {
    g_config = Config();
    g_gameState = GameState();
    PrimeGameState(g_gameState, 0);
    g_scoreData.Reset();
    g_spellResults.Clear();
    g_padInput = PadInput();
    ResetRandomForTests();
    GetFileAccessTable() = PlainFileAccessTable();
    // The background's models: the headless kit hands out a handle for each.
    InitModelTables();
    if (!LoadFieldModels() || !LoadObjectModels()) {
        error = "cannot load the background models";
        return false;
    }
    DataPack* packs[] = {&StagePack, &StoryPack, &CameraPack, &ObjMapPack};
    // Index i pairs each pack object with its file name in kPacks.
    for (int i = 0; i < 4; ++i) {
        const std::string path = std::string("dat\\") + kPacks[i];
        if (!packs[i]->Load(path.c_str())) {
            error = "cannot load the data pack " + path;
            return false;
        }
    }
    return true;
}

// Only packs with a count above zero are released, so a pack that never loaded is skipped.
void ReleasePacks() {
    for (DataPack* p : {&StagePack, &StoryPack, &CameraPack, &ObjMapPack})
        if (p->count > 0) p->Release(true);
}
