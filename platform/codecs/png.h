// PNG decoding with libpng from a memory buffer: every PNG colour type and bit
// depth becomes 8-bit RGBA.
#pragma once

#include <string>

#include "platform/codecs/image.h"

// The picture size, after a walk over every chunk up to IEND: the header
// chunk valid, chunks in their places, every critical chunk's CRC right
// (ancillary ones libpng forgives). The compressed pixels are not inflated.
bool ProbePng(const uint8_t* data, size_t size, int& w, int& h, std::string* error);
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string* error);
