// Picture decoding for the kit: PNG, JPEG and BMP, told apart by their first
// bytes (never by the file name), into 8-bit RGBA rows, top row first, straight
// (not premultiplied) alpha. Damaged data gives false and a reason, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;   // w * h * 4 bytes: R, G, B, A
};

enum class ImageType { Unknown, Png, Jpeg, Bmp };

// Largest width or height a picture may have; larger headers are refused
// before anything is allocated.
constexpr int kMaxImageSide = 16384;

ImageType DetectImageType(const uint8_t* data, size_t size);

struct ImageHeader {
    ImageType type = ImageType::Unknown;
    int w = 0, h = 0;
};

// Checks a whole file held in memory as far as can be done without decoding
// its pixels: type, size, and every structure the format protects (PNG chunks
// and their CRCs, JPEG segments up to the end marker, everything of a BMP).
// A damaged or cut file fails here; one that passes decodes to w x h pixels,
// unless its compressed data was made wrong under valid checksums.
bool ProbeImage(const uint8_t* data, size_t size, ImageHeader& out, std::string* error = nullptr);

// Decodes a whole file held in memory. On failure `out` is left empty and
// `error` (when given) says why.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* error = nullptr);

// Reads a picture through the kit's file-access table and decodes it.
bool LoadImageThroughKit(const char* gamePath, DecodedImage& out, std::string* error = nullptr);
