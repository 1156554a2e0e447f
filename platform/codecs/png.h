// PNG decoding with libpng from a memory buffer: every PNG colour type and bit
// depth becomes 8-bit RGBA.
#pragma once

#include <string>

#include "platform/codecs/image.h"

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string* error);
