// Windows bitmap decoding of our own: 1-, 4- and 8-bit palettes, 16-, 24- and
// 32-bit pixels, bottom-up or top-down. A 32-bit file whose alpha bytes are not
// all zero keeps its alpha; every other bitmap is opaque (no colour key).
#pragma once

#include <string>

#include "platform/codecs/image.h"

// The picture size, after every check DecodeBmp makes: a file that passes
// decodes.
bool ProbeBmp(const uint8_t* data, size_t size, int& w, int& h, std::string* error);
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string* error);
