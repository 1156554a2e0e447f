// JPEG decoding with libjpeg from a memory buffer (baseline and progressive,
// greyscale or colour); the result is opaque RGBA.
#pragma once

#include <string>

#include "platform/codecs/image.h"

// The picture size, after a walk over every segment from the start marker to
// the end marker (entropy-coded data is skipped, not decoded).
bool ProbeJpeg(const uint8_t* data, size_t size, int& w, int& h, std::string* error);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string* error);
