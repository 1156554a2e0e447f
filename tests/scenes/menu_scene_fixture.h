// A fixture for the menu scenes: a temp folder with the loaded pictures, sounds and
// fonts of the headless kit, default records and settings, and helpers that feed the
// pad frame by frame and read back what a scene drew, played and wrote.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "framework/config.h"
#include "framework/file_util.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/input.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "harness.h"

namespace menu_test {

constexpr uint32_t kDown = PadBit::Down, kUp = PadBit::Up, kRight = PadBit::Right,
                   kLeft = PadBit::Left;
constexpr uint32_t kDecide = 0x10;   // default shot button (Z)
constexpr uint32_t kSlow = 0x20;     // default slow button (X)
constexpr uint32_t kCancel = 0x40;   // default bomb button (C)

class MenuSceneTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        g_config = Config();
        g_scoreData.Reset();
        g_scoreData.unlock[UnlockFlag::FirstRun] = 0;
        g_spellResults.Clear();
        g_gameState = GameState();
        g_padInput = PadInput();
        ASSERT_TRUE(CreateDataFolder("dat"));
        CreateLogFile();
        ResetSoundHandles();
        ASSERT_TRUE(LoadSounds());
        ResetImageTable();
        LoadImages();
        ResetFontHandles();
        ChooseFontFace();
        ASSERT_TRUE(CreateFonts());
    }
    // The scenes change the shared records; later tests start from the defaults.
    void TearDown() override {
        g_config = Config();
        g_scoreData.Reset();
        g_gameState = GameState();
        g_padInput = PadInput();
        KitTest::TearDown();
    }

    // One frame with the pad holding `held`.
    int32_t Frame(Scene_Base& s, uint32_t held = 0) {
        hk->padButtons = held;
        UpdatePadInput();
        return RunSceneFrames(s, 1);
    }
    // A press of one frame, then `idle` frames with nothing held.
    int32_t Press(Scene_Base& s, uint32_t mask, int idle = 1) {
        int32_t r = Frame(s, mask);
        for (int i = 0; i < idle && r == 0; ++i) r = Frame(s);
        return r;
    }
    void Idle(Scene_Base& s, int frames) {
        for (int i = 0; i < frames; ++i) Frame(s);
    }
    // Frames until the scene names the next one (at most `limit`); -1 when it never does.
    int FramesUntilLeave(Scene_Base& s, int limit = 200) {
        for (int i = 1; i <= limit; ++i)
            if (Frame(s) != 0) return i;
        return -1;
    }
    int Plays(SeId id) { return hk->FindSound(SoundTable.se[id])->plays; }
    std::string FileText(const std::string& gamePath) {
        std::vector<uint8_t> b = dir->Read(gamePath);
        return std::string(b.begin(), b.end());
    }
    bool Logged(const std::string& line) { return FileText("Log.txt").find(line) != std::string::npos; }

    // The draw calls of one Draw of the scene.
    std::vector<DrawCall> Drawn(const Scene_Base& s) {
        hk->ClearCalls();
        s.Draw();
        return hk->calls;
    }
    static bool DrewImage(const std::vector<DrawCall>& calls, int32_t img, int x, int y) {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const DrawCall& c) { return c.img == img && c.x == x && c.y == y; });
    }
    static const DrawCall* FindText(const std::vector<DrawCall>& calls, const std::string& text) {
        for (const DrawCall& c : calls)
            if (c.op == "DrawText" && c.text == text) return &c;
        return nullptr;
    }
    // The medium digits drawn on row y, left to right, and the right edge of the last.
    static std::string DigitsOnRow(const std::vector<DrawCall>& calls, int y, int* right = nullptr) {
        std::vector<std::pair<int, int>> found;
        for (const DrawCall& c : calls)
            for (int d = 0; d < 10; ++d)
                if (c.img == ImageTable.At(Cell::Digits20, d) && c.y == y) found.push_back({c.x, d});
        std::sort(found.begin(), found.end());
        std::string out;
        for (const auto& f : found) out += static_cast<char>('0' + f.second);
        if (right && !found.empty()) {
            for (const DrawCall& c : calls)
                if (c.y == y && c.x == found.back().first && c.img == ImageTable.At(Cell::Digits20, found.back().second))
                    *right = c.x2;
        }
        return out;
    }
};

}  // namespace menu_test
