#include "platform/codecs/jpeg.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool endedEarly;
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings are quiet, except that a file cut short (which libjpeg pads with
// grey) counts as damaged.
void OnMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->endedEarly = true;
}

}  // namespace

// libjpeg reports errors by longjmp back here; the pixel buffer belongs to the
// caller and nothing with a destructor is created after the jump point.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
    out = DecodedImage{};
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        if (error) *error = "not a JPEG file";
        return false;
    }
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    std::vector<uint8_t>& pixels = out.rgba;
    std::vector<uint8_t> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out = DecodedImage{};
        if (error) *error = err.message[0] ? err.message : "damaged JPEG";
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > static_cast<JDIMENSION>(kMaxImageSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(kMaxImageSide)) {
        std::snprintf(err.message, sizeof err.message, "picture size out of range");
        longjmp(err.jump, 1);
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        std::snprintf(err.message, sizeof err.message, "unsupported colour layout");
        longjmp(err.jump, 1);
    }
    const size_t w = cinfo.output_width, h = cinfo.output_height;
    pixels.resize(w * h * 4);
    row.resize(w * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        size_t y = cinfo.output_scanline;
        JSAMPROW rp = row.data();
        if (jpeg_read_scanlines(&cinfo, &rp, 1) != 1) {
            std::snprintf(err.message, sizeof err.message, "the file ends early");
            longjmp(err.jump, 1);
        }
        uint8_t* dst = pixels.data() + y * w * 4;
        for (size_t x = 0; x < w; ++x) {
            dst[x * 4 + 0] = row[x * 3 + 0];
            dst[x * 4 + 1] = row[x * 3 + 1];
            dst[x * 4 + 2] = row[x * 3 + 2];
            dst[x * 4 + 3] = 0xFF;
        }
    }
    if (err.endedEarly) {
        std::snprintf(err.message, sizeof err.message, "the file ends early");
        longjmp(err.jump, 1);
    }
    jpeg_finish_decompress(&cinfo);
    if (err.endedEarly) {   // the end marker itself was missing
        std::snprintf(err.message, sizeof err.message, "the file ends early");
        longjmp(err.jump, 1);
    }
    jpeg_destroy_decompress(&cinfo);
    out.w = static_cast<int>(w);
    out.h = static_cast<int>(h);
    return true;
}
