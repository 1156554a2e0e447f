// Picture files for the content builder: an 8-bit RGBA image and its encoders
// (PNG through libpng, baseline JPEG through libjpeg, 32-bit BMP with alpha by
// our own writer). Output depends only on the pixels: no time stamps, fixed
// compression settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/canvas_pool.h"

namespace gfx {

struct Image8 {
    int w = 0, h = 0;
    ByteBuffer rgba;  // row by row from the top, 4 bytes a pixel, straight alpha

    Image8() = default;
    Image8(int width, int height) : w(width), h(height), rgba(static_cast<size_t>(width) * height * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Each returns the whole file; on failure an empty vector and a message.
// PNG: 8-bit RGBA (or RGB when `alpha` is false), zlib level 6.
std::vector<uint8_t> EncodePng(const Image8& image, bool alpha, std::string* error);
// JPEG: opaque (alpha dropped), baseline, 4:2:0, the given quality.
std::vector<uint8_t> EncodeJpeg(const Image8& image, int quality, std::string* error);
// BMP: 32 bits a pixel with an alpha mask (BITMAPV4HEADER, BI_BITFIELDS), bottom-up.
std::vector<uint8_t> EncodeBmp32(const Image8& image);

// Writes the bytes whole or not at all (WritePathAtomic), making missing folders;
// the old file stays on any failure.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace gfx
