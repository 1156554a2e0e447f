/*
 * Picks a decoder from a file's leading bytes and hands it the whole buffer. The format probes
 * fill in the picture size, and the format decoders fill in the pixels. When no signature matches,
 * ProbeImage and DecodeImage give the reason "unknown picture format". LoadImageThroughKit only
 * adds reading the whole file first.
 */
#include "platform/codecs/image.h"

#include <cstring>

#include "platform/codecs/bmp.h"
#include "platform/codecs/jpeg.h"
#include "platform/codecs/png.h"
#include "platform/kit.h"

// Each signature is tested only when enough bytes exist, so a short buffer gives Unknown instead
// of a read past its end. A BMP is recognised by its first two bytes alone; everything after them
// is left to its probe or decoder.
ImageType DetectImageType(const uint8_t* d, size_t n) {
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageType::Png;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageType::Jpeg;
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return ImageType::Bmp;
    return ImageType::Unknown;
}

bool ProbeImage(const uint8_t* data, size_t size, ImageHeader& out, std::string* error) {
    out = ImageHeader{};
    const ImageType type = DetectImageType(data, size);
    bool ok = false;
    switch (type) {
        case ImageType::Png: ok = ProbePng(data, size, out.w, out.h, error); break;
        case ImageType::Jpeg: ok = ProbeJpeg(data, size, out.w, out.h, error); break;
        case ImageType::Bmp: ok = ProbeBmp(data, size, out.w, out.h, error); break;
        case ImageType::Unknown:
            if (error) *error = "unknown picture format";
            break;
    }
    // Clears any width or height a failed probe had already written, so a caller never sees a size
    // paired with an Unknown type.
    if (!ok) {
        out = ImageHeader{};
        return false;
    }
    // The type is set only once the probe has passed.
    out.type = type;
    return true;
}

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
    switch (DetectImageType(data, size)) {
        case ImageType::Png: return DecodePng(data, size, out, error);
        case ImageType::Jpeg: return DecodeJpeg(data, size, out, error);
        case ImageType::Bmp: return DecodeBmp(data, size, out, error);
        case ImageType::Unknown: break;
    }
    out = DecodedImage{};
    if (error) *error = "unknown picture format";
    return false;
}

bool LoadImageThroughKit(const char* gamePath, DecodedImage& out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!gamePath || !ReadWholeKitFile(gamePath, bytes)) {
        out = DecodedImage{};
        if (error) *error = "cannot read the file";
        return false;
    }
    return DecodeImage(bytes.data(), bytes.size(), out, error);
}
