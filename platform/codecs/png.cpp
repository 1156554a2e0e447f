/*
 * Reads PNG files held in memory in two ways: ProbePng walks the chunk list by hand, using zlib's
 * crc32, to get the picture size without inflating any pixels, while DecodePng hands the bytes to
 * libpng through an in-memory read callback and gets 8-bit RGBA rows. libpng errors go to OnError,
 * which copies the text into an ErrorSink and longjmps back to the setjmp in DecodePng. There the
 * read structs are freed and the output is cleared. Both functions reject pictures wider or taller
 * than kMaxImageSide and report failure as false with an optional reason.
 */
#include "platform/codecs/png.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

#include "platform/byte_order.h"

namespace {

// Read position over the caller's bytes; pos stays at or below size, so size - pos never wraps.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t len) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing against what is left, rather than pos + len against size, cannot overflow;
    // png_error does not return, it longjmps to DecodePng's error branch.
    if (len > r->size - r->pos) png_error(png, "the file ends early");
    std::memcpy(out, r->data + r->pos, len);
    r->pos += len;
}

struct ErrorSink {
    char message[200];
};

// Keeps at most 199 characters of libpng's message, then jumps to the setjmp in DecodePng; a null
// message becomes a generic one.
void OnError(png_structp png, png_const_charp msg) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", msg ? msg : "damaged PNG");
    png_longjmp(png, 1);
}

// Warnings are dropped so that recoverable problems do not fail the decode.
void OnWarning(png_structp, png_const_charp) {}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Chunk type bytes must be ASCII letters; anything else marks the chunk as damaged.
bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The bit depths each colour type allows.
bool ValidDepth(int colourType, int depth) {
    // PNG colour types: 0 grey, 2 truecolour, 3 palette, 4 grey with alpha, 6 truecolour with
    // alpha.
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

}  // namespace

bool ProbePng(const uint8_t* d, size_t n, int& w, int& h, std::string* error) {
    if (n < 8 || png_sig_cmp(d, 0, 8) != 0) return Fail(error, "not a PNG file");
    size_t pos = 8;
    bool header = false, palette = false, data = false;
    int colourType = 0;
    for (;;) {
        // Each chunk is a 4-byte length, a 4-byte type, the body and a 4-byte CRC, which makes 12
        // bytes of overhead.
        if (n - pos < 12) return Fail(error, "the file ends early");
        const uint32_t length = be::Get32(d + pos);
        const uint8_t* type = d + pos + 4;
        // PNG caps chunk lengths at 2^31 - 1.
        if (length > 0x7FFFFFFFu) return Fail(error, "damaged PNG chunk");
        if (n - pos - 12 < length) return Fail(error, "the file ends early");
        if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3]))
            return Fail(error, "damaged PNG chunk");
        // Bit 5 clear in the first type byte (an uppercase letter) marks a critical chunk.
        const bool critical = (type[0] & 0x20) == 0;
        if (critical) {
            // The CRC covers the type and the body, which is length + 4 bytes; the stored value
            // follows the body big-endian.
            const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, length + 4);
            if (crc != be::Get32(type + 4 + length)) return Fail(error, "damaged PNG chunk (CRC)");
        }
        const uint8_t* body = type + 4;
        const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        // Forces IHDR to come first and only once: before the header, !header is true, so the
        // chunk must be IHDR; after it, any IHDR fails.
        if (isHeader != !header) return Fail(error, "the PNG header chunk is missing or out of place");
        if (isHeader) {
            if (length != 13) return Fail(error, "damaged PNG header");
            const uint32_t pw = be::Get32(body), ph = be::Get32(body + 4);
            const int depth = body[8];
            colourType = body[9];
            if (pw == 0 || ph == 0 || pw > static_cast<uint32_t>(kMaxImageSide) ||
                ph > static_cast<uint32_t>(kMaxImageSide))
                return Fail(error, "picture size out of range");
            // Compression and filter methods must be 0, and interlace must be 0 or 1.
            if (!ValidDepth(colourType, depth) || body[10] != 0 || body[11] != 0 || body[12] > 1)
                return Fail(error, "damaged PNG header");
            // w and h are written as soon as the header passes, even if a later chunk fails.
            w = static_cast<int>(pw);
            h = static_cast<int>(ph);
            header = true;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (data) return Fail(error, "PNG palette after the picture data");
            palette = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // Palette pictures (type 3) need PLTE before their first IDAT.
            if (colourType == 3 && !palette) return Fail(error, "PNG palette missing");
            data = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            if (!data) return Fail(error, "PNG without picture data");
            return true;
        } else if (critical) {
            return Fail(error, "unknown critical PNG chunk");
        }
        pos += 12 + length;
    }
}

// libpng reports errors by longjmp back here; nothing with a destructor lives
// between the setjmp and the library calls, and the pixel buffer is owned by
// the caller's vector, declared before the jump point.
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
    out = DecodedImage{};
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        if (error) *error = "not a PNG file";
        return false;
    }
    // Zero-initialised, so an empty message means libpng never reported an error.
    ErrorSink sink{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (!png) {
        if (error) *error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        if (error) *error = "out of memory";
        return false;
    }
    MemoryReader reader{data, size, 0};
    std::vector<png_bytep> rows;
    std::vector<uint8_t>& pixels = out.rgba;
    // setjmp returns nonzero when OnError longjmps here, so any failure after this point lands in
    // this branch.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        // Drops any rows decoded before the error.
        out = DecodedImage{};
        if (error) *error = sink.message[0] ? sink.message : "damaged PNG";
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    // libpng itself rejects larger headers inside png_read_info; the explicit check below covers
    // the same limit on the values read.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || w > static_cast<png_uint_32>(kMaxImageSide) ||
        h > static_cast<png_uint_32>(kMaxImageSide))
        png_error(png, "picture size out of range");

    // Everything to 8-bit RGBA; no gamma handling, the bytes are taken as they are.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // A tRNS chunk becomes a real alpha channel, so the filler below does not cover it.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte after the colour bytes where none exists, so every pixel ends as
    // R, G, B, A.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transforms above to info, so rowbytes now reflects the output layout.
    png_read_update_info(png, info);
    // Every transform must land on 4 bytes per pixel; for example, w = 100 must give 400.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
        png_error(png, "unexpected row layout");

    pixels.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    // Each row pointer points into the output vector, so png_read_image writes straight into
    // out.rgba, running every interlace pass.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // Width and height are set only on success; the error path leaves out empty.
    out.w = static_cast<int>(w);
    out.h = static_cast<int>(h);
    return true;
}
