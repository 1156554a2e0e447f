// Small archive fixtures shared by the archive tests.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/archive_packer.h"

namespace archive_test {

using Bytes = std::vector<uint8_t>;

// The same n and seed always give the same bytes, since mt19937 is fully specified; each byte is
// the low 8 bits of one draw.
inline Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b) v = static_cast<uint8_t>(rng());
    return b;
}

inline Bytes TextBytes(size_t lines) {
    std::string s;
    // The vertex number cycles through 0 to 12, so the text repeats; each line ends in CRLF, and a
    // count of 0 gives empty text.
    for (size_t i = 0; i < lines; ++i) s += "Object \"Ground\" vertex " + std::to_string(i % 13) + " 1.5 -2\r\n";
    return Bytes(s.begin(), s.end());
}

// Nested folders, mixed case, an empty file, a 4-byte name, an empty folder.
inline std::vector<PackFile> SampleFiles() {
    return {
        {"Chars.png", RandomBytes(777, 1)},
        {"Banana.png", RandomBytes(64, 2)},
        {"abcd", TextBytes(3)},
        {"Empty.dat", {}},
        {"se/Shot_Bravika.ogg", RandomBytes(5000, 3)},
        {"model/Field/Ground.mqo", TextBytes(400)},
        {"model/Field/deep/Rock.X", TextBytes(50)},
        {"model/readme.txt", TextBytes(1)},
        {"hollow", {}, true},
    };
}

inline Bytes Build(const std::vector<PackFile>& files, int version, PackCompression compression,
                   bool plain = false) {
    PackOptions options;
    options.version = version;
    options.compression = compression;
    options.plain = plain;
    Bytes image;
    std::string error;
    // On failure the packer's error is recorded as a test failure, but the image is still
    // returned, so the caller goes on with whatever it holds.
    if (!BuildArchiveImage(files, options, image, &error)) ADD_FAILURE() << error;
    return image;
}

// Flips the case of every ASCII letter.
inline std::string FlipCase(std::string s) {
    for (char& c : s) {
        // Only ASCII letters change, by the 32 that separates the two cases; other bytes,
        // including those of double-byte names, stay as they are.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

}  // namespace archive_test
