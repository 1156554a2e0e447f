// Fuzz target: the BMP reader behind "img\" pictures the content set may hold as
// bitmaps. The probe and the decoder must agree (a file that passes the probe
// decodes, to the probed size), a decoded picture holds exactly w x h RGBA pixels
// within the side limit, and nothing reads outside the file's bytes.
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "platform/codecs/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzcheck::Require;
    int w = 0, h = 0;
    std::string why;
    const bool probed = ProbeBmp(data, size, w, h, &why);
    Require(probed || !why.empty(), "a refused bitmap gives no reason");
    DecodedImage image;
    const bool decoded = DecodeBmp(data, size, image, &why);
    Require(probed == decoded, "the probe and the decoder disagree");
    if (!decoded) return 0;
    Require(image.w == w && image.h == h, "the decoded size is not the probed one");
    Require(w >= 1 && h >= 1 && w <= kMaxImageSide && h <= kMaxImageSide, "a side out of range");
    Require(image.rgba.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4, "pixels missing");
    return 0;
}
