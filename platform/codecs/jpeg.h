// JPEG decoding with libjpeg from a memory buffer (baseline and progressive,
// greyscale or colour); the result is opaque RGBA.
#pragma once

#include <string>

#include "platform/codecs/image.h"

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string* error);
