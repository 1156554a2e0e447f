/*
 * Encodes an Image8 into a whole PNG, JPEG or BMP file held in memory, and writes such bytes to
 * disk. PNG and JPEG go through libpng and libjpeg with their error handlers replaced: each
 * handler records the library's message and longjmps back to a setjmp point in the encoder, which
 * frees the library state and returns an empty vector with that message. Both first check that
 * rgba holds exactly w*h*4 bytes; the BMP writer has no such check. Opaque outputs copy the RGB
 * bytes out of the RGBA buffer before encoding.
 */
#include "tools/common/image_writers.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <csetjmp>
#include <filesystem>
#include <fstream>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "framework/file_util.h"
#include "platform/byte_order.h"

namespace gfx {

namespace {

// Sets the message only when a holder is given and always returns false, so callers can write
// `return Fail(...)`.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// ---- PNG ----------------------------------------------------------------------

struct PngSink {
    // The vector every compressed chunk is appended to; it belongs to EncodePng's frame.
    std::vector<uint8_t>* out;
    // Filled by PngError just before its jump; EncodePng reads it after WritePng returns false.
    std::string message;
};

// libpng's write callback: chunks arrive in file order and are appended as they come.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}
// Nothing to flush: the output is a vector in memory.
void PngFlush(png_structp) {}
// libpng's error handler must not return, so after recording the message it jumps back to the
// setjmp in WritePng.
void PngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    if (sink) sink->message = message;
    png_longjmp(png, 1);
}
// Warnings are dropped and the encode goes on.
void PngWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {

// The libpng calls on their own: this frame holds nothing but plain pointers that
// stay as they are after setjmp, so a jump out of libpng clobbers nothing (the
// caller's vectors live in the frame above).
bool WritePng(PngSink* sink, int w, int h, bool alpha, const uint8_t* const* rows) {
    // The sink doubles as the error pointer so PngError can reach its message; if creation itself
    // fails no handler has run, so the message is set here.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, PngError, PngWarning);
    if (!png) {
        sink->message = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when PngError jumps back; the structs are then destroyed, passing no
    // info pointer when it was never made.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, sink, PngWrite, PngFlush);
    // 8 bits a channel, with RGBA or RGB chosen to match the 4- or 3-byte rows EncodePng prepared.
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    // libpng picks among these three filters row by row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rows[y]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image8& image, bool alpha, std::string* error) {
    std::vector<uint8_t> out;
    // Rejects empty images and a buffer of the wrong length: a 2x3 image must hold exactly 24
    // bytes.
    if (image.w <= 0 || image.h <= 0 || image.rgba.size() != static_cast<size_t>(image.w) * image.h * 4) {
        Fail(error, "PNG: bad image size");
        return {};
    }
    // Opaque pictures are converted first.
    const size_t stride = static_cast<size_t>(image.w) * (alpha ? 4u : 3u);
    // Lives in this frame until WritePng returns, since the row pointers point into it.
    std::vector<uint8_t> rgbRows;
    if (!alpha) {
        rgbRows.resize(stride * image.h);
        // Pixel i's bytes 4i..4i+2 go to 3i..3i+2, dropping alpha.
        for (size_t i = 0, n = static_cast<size_t>(image.w) * image.h; i < n; ++i)
            for (int k = 0; k < 3; ++k) rgbRows[i * 3 + k] = image.rgba[i * 4 + k];
    }
    std::vector<const uint8_t*> rows(image.h);
    // Row y starts at y*stride: an opaque 10-pixel-wide image has stride 30, so row 2 starts at
    // byte 60.
    for (int y = 0; y < image.h; ++y) rows[y] = alpha ? &image.rgba[y * stride] : &rgbRows[y * stride];
    // The sink points at out, so the compressed bytes land straight in the vector returned.
    PngSink sink{&out, {}};
    if (!WritePng(&sink, image.w, image.h, alpha, rows.data())) {
        // A failed encode returns empty, never the partial bytes in out.
        Fail(error, "PNG: " + sink.message);
        return {};
    }
    return out;
}

// ---- JPEG ---------------------------------------------------------------------

namespace {

struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to it, and JpegErrorExit casts that
    // pointer to the whole struct.
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error_exit, which ends the process.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Image8& image, int quality, std::string* error) {
    if (image.w <= 0 || image.h <= 0 || image.rgba.size() != static_cast<size_t>(image.w) * image.h * 4) {
        Fail(error, "JPEG: bad image size");
        return {};
    }
    // Three components a pixel, matching input_components below.
    std::vector<uint8_t> rgb(static_cast<size_t>(image.w) * image.h * 3);
    for (size_t i = 0, n = static_cast<size_t>(image.w) * image.h; i < n; ++i)
        for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = image.rgba[i * 4 + k];

    jpeg_compress_struct cinfo{};
    JpegError err{};
    // jpeg_mem_dest allocates the output with malloc and stores it and its length here; hence
    // free() on both paths.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The handler is installed before jpeg_create_compress so a failure there is caught too.
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegErrorExit;
    // Reached a second time through JpegErrorExit's longjmp; destroys the compressor and frees any
    // partial output.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(buffer);
        Fail(error, std::string("JPEG: ") + err.message);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.w);
    cinfo.image_height = static_cast<JDIMENSION>(image.h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // in_color_space must be set before jpeg_set_defaults, which picks its settings from it.
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.write_JFIF_header = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    // next_scanline counts rows already written, so row n starts at byte n*w*3.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[static_cast<size_t>(cinfo.next_scanline) * image.w * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Copied out before the compressor is destroyed and the buffer freed.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

// ---- BMP ----------------------------------------------------------------------

namespace {

using le::Append16;
using le::Append32;

}  // namespace

// Writes a 14-byte file header, a 108-byte info header, then the pixels at offset 122: a 2x2 image
// gives 16 pixel bytes and a 138-byte file.
std::vector<uint8_t> EncodeBmp32(const Image8& image) {
    const uint32_t headerSize = 108;  // BITMAPV4HEADER
    const uint32_t pixelOffset = 14 + headerSize;
    const uint32_t pixelBytes = static_cast<uint32_t>(image.w) * image.h * 4;
    std::vector<uint8_t> v;
    v.reserve(pixelOffset + pixelBytes);
    v.push_back('B');
    v.push_back('M');
    Append32(v, pixelOffset + pixelBytes);
    // Two reserved 16-bit fields.
    Append32(v, 0);
    Append32(v, pixelOffset);
    Append32(v, headerSize);
    Append32(v, static_cast<uint32_t>(image.w));
    Append32(v, static_cast<uint32_t>(image.h));  // positive: bottom-up rows
    Append16(v, 1);                               // planes
    Append16(v, 32);                              // bits a pixel
    Append32(v, 3);                               // BI_BITFIELDS
    Append32(v, pixelBytes);
    Append32(v, 2835);  // 72 dpi
    Append32(v, 2835);
    // Palette counts: none.
    Append32(v, 0);
    Append32(v, 0);
    // Masks of a little-endian 32-bit pixel; the B, G, R, A byte order written below puts blue in
    // the low byte and alpha in the high byte, as these masks say.
    Append32(v, 0x00FF0000);  // red
    Append32(v, 0x0000FF00);  // green
    Append32(v, 0x000000FF);  // blue
    Append32(v, 0xFF000000);  // alpha
    Append32(v, 0x73524742);  // 'sRGB'
    for (int i = 0; i < 12; ++i) Append32(v, 0);  // endpoints and gamma, unused for sRGB
    // A positive height means bottom-up rows, so the bottom image row is written first.
    for (int y = image.h - 1; y >= 0; --y)
        for (int x = 0; x < image.w; ++x) {
            const uint8_t* p = image.At(x, y);
            // Stored as B, G, R, A: red and blue swap places.
            v.push_back(p[2]);
            v.push_back(p[1]);
            v.push_back(p[0]);
            v.push_back(p[3]);
        }
    return v;
}

// ---- files --------------------------------------------------------------------

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // Only a path with a parent folder makes folders; ec stays clear otherwise.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return Fail(error, path + ": cannot make its folder: " + ec.message());
    std::string why;
    // WritePathAtomic's reason is prefixed with the path.
    if (!WritePathAtomic(path, bytes.data(), bytes.size(), &why)) return Fail(error, path + ": " + why);
    return true;
}

}  // namespace gfx
