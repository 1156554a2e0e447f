// Shared fixture of the real-pixel tests: one SDL/GL kit per test suite on the
// offscreen video driver (Mesa's software GL), started in a temp working folder,
// with helpers to make pictures, targets and read pixels back.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>

#include "archive/archive_routing.h"
#include "framework/image_table.h"
#include "harness.h"
#include "platform/kit.h"
#include "platform/sdlgl/sdlgl_backend.h"

namespace gltest {

// Straight-alpha 0xAARRGGBB pixels to PNG bytes.
inline std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        rgba[i * 4 + 0] = static_cast<uint8_t>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
        rgba[i * 4 + 3] = static_cast<uint8_t>(argb[i] >> 24);
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// PNG chunks: the offset of the first chunk of a type (0: none), and a
// chunk's CRC made right again after its bytes were changed.
inline size_t FindPngChunk(const std::vector<uint8_t>& png, const char* type) {
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const size_t len = static_cast<size_t>(png[pos]) << 24 | png[pos + 1] << 16 | png[pos + 2] << 8 | png[pos + 3];
        if (std::memcmp(&png[pos + 4], type, 4) == 0) return pos;
        pos += 12 + len;
    }
    return 0;
}
inline void FixPngCrc(std::vector<uint8_t>& png, size_t chunk) {
    const size_t len = static_cast<size_t>(png[chunk]) << 24 | png[chunk + 1] << 16 | png[chunk + 2] << 8 | png[chunk + 3];
    const uLong crc = crc32(0, &png[chunk + 4], static_cast<uInt>(len + 4));
    for (int i = 0; i < 4; ++i) png[chunk + 8 + len + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

// Restores an environment variable when it goes out of scope.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        const char* v = std::getenv(name);
        had_ = v != nullptr;
        if (had_) value_ = v;
    }
    ~EnvGuard() {
        if (had_) setenv(name_, value_.c_str(), 1);
        else unsetenv(name_);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    bool had_;
    std::string value_;
};

// Channel of a 0xAARRGGBB value: 0 blue, 1 green, 2 red, 3 alpha.
inline int Ch(uint32_t c, int i) { return static_cast<int>(c >> (8 * i) & 0xFF); }

class GlKitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir_ = new testing_support::TempWorkDir();
        kit_ = new sdlgl::SdlGlKit();
        SetKit(kit_);
        kit_->SetScreenMode(64, 48, 32, 60);
        initResult_ = kit_->InitSystem();
    }
    static void TearDownTestSuite() {
        kit_->ShutdownSystem();
        delete kit_;
        kit_ = nullptr;
        SetKit(nullptr);
        ResetLogForTests();
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(initResult_, 0) << "no offscreen GL 3.3 core context";
        k().SelectRenderTarget(kBackBuffer);
        k().ResetBlendAndTint();
        k().SetTextureFilterMode(1);
        k().SetTextureWrapMode(0);
        k().SetAlphaTestRule(AlphaTest::Default, 0);
    }

    static sdlgl::SdlGlKit& k() { return *kit_; }

    // A picture from straight-alpha pixels, loaded through the kit.
    int Picture(int w, int h, const std::vector<uint32_t>& argb) {
        std::string name = "pic" + std::to_string(++pictures_) + ".png";
        dir_->Write(name, EncodePng(w, h, argb));
        int handle = k().LoadImageFile(name.c_str(), 0);
        EXPECT_GT(handle, 0);
        return handle;
    }
    int Solid(int w, int h, uint32_t argb) {
        return Picture(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
    }

    // A new target, selected and cleared.
    int Target(int w, int h, bool alpha) {
        int t = k().CreateRenderTargetImage(w, h, alpha ? 1 : 0);
        EXPECT_GT(t, 0);
        EXPECT_EQ(k().SelectRenderTarget(t), 0);
        k().ClearRenderTarget();
        return t;
    }

    // The built game's pictures into the image table, read through the archives of
    // the game folder (the working folder is kept).
    static void LoadGamePictures() {
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_GAME_DIR);
        EnableArchiveAccess(1);
        SetArchiveExtension("qzp");
        ResetImageTable();
        LoadImages();
        EnableArchiveAccess(0);
        std::filesystem::current_path(previous);
    }

    std::vector<uint32_t> Pixels(int target) {
        std::vector<uint32_t> px;
        EXPECT_TRUE(k().ReadTargetPixels(target, px));
        return px;
    }
    uint32_t Pixel(int target, int x, int y) {
        int w = 0;
        std::vector<uint32_t> px;
        EXPECT_TRUE(k().ReadTargetPixels(target, px, &w));
        return px.at(static_cast<size_t>(y) * w + x);
    }

    static testing_support::TempWorkDir* dir_;
    static sdlgl::SdlGlKit* kit_;
    static int initResult_;
    static int pictures_;
};

inline testing_support::TempWorkDir* GlKitTest::dir_ = nullptr;
inline sdlgl::SdlGlKit* GlKitTest::kit_ = nullptr;
inline int GlKitTest::initResult_ = -1;
inline int GlKitTest::pictures_ = 0;

}  // namespace gltest

// Expects a stored pixel to be within tol of (a, r, g, b) on every channel.
#define EXPECT_ARGB_NEAR(px, a, r, g, b, tol)                                              \
    do {                                                                                   \
        const uint32_t px_ = (px);                                                         \
        EXPECT_NEAR(gltest::Ch(px_, 3), (a), (tol)) << std::hex << "pixel 0x" << px_;      \
        EXPECT_NEAR(gltest::Ch(px_, 2), (r), (tol)) << std::hex << "pixel 0x" << px_;      \
        EXPECT_NEAR(gltest::Ch(px_, 1), (g), (tol)) << std::hex << "pixel 0x" << px_;      \
        EXPECT_NEAR(gltest::Ch(px_, 0), (b), (tol)) << std::hex << "pixel 0x" << px_;      \
    } while (0)
