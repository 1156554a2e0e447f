// Test harness: a temp working folder and a fresh headless kit per test, frame
// runners for scenes, and a state hash that runs can be compared by.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/fnv_hash.h"
#include "framework/scene_base.h"
#include "platform/headless/headless_kit.h"

namespace testing_support {

// Makes a temp folder, enters it, and removes it again. Nested use is fine.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    const std::string& path() const { return path_; }
    // Writes a file (game path, "\" or "/") with the given bytes, creating folders.
    void Write(const std::string& gamePath, const std::string& bytes) const;
    void Write(const std::string& gamePath, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> Read(const std::string& gamePath) const;
    bool Exists(const std::string& gamePath) const;

private:
    std::string path_;
    std::string previous_;
};

// FNV-1a over what a test feeds it; runs that feed the same values agree.
using StateHash = Fnv1a;

}  // namespace testing_support

// Base fixture: each test runs in its own temp folder with a fresh headless kit.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frames of a scene: update, then (when drawing) draw into the current
    // target; the virtual clock moves 17 ms a frame. Returns the first non-zero
    // id the update returned, or 0 when every frame stayed.
    int32_t RunSceneFrames(Scene_Base& scene, int n, bool draw = true);

    std::unique_ptr<testing_support::TempWorkDir> dir;
    std::unique_ptr<HeadlessKit> hk;
};
