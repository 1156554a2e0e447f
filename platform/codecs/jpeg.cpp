/*
 * Checks and decodes JPEG data held in memory. ProbeJpeg walks the marker segments itself, without
 * libjpeg: it takes the size from the single frame header and skips entropy-coded data by scanning
 * for the next marker. DecodeJpeg runs libjpeg over a memory source. Its error manager turns every
 * libjpeg error, and the warning for data cut short, into a longjmp back to one cleanup path. Each
 * decoded RGB row is then widened into the caller's RGBA buffer with opaque alpha.
 */
#include "platform/codecs/jpeg.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>

#include "platform/byte_order.h"

namespace {

// base must stay the first member: cinfo->err points at it, and both callbacks cast that pointer
// back to the whole ErrorManager.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool endedEarly;
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // libjpeg requires that error_exit not return, so control goes back to the setjmp in
    // DecodeJpeg, carrying the formatted text in message.
    longjmp(err->jump, 1);
}

// Warnings are quiet, except that a file cut short (which libjpeg pads with
// grey) counts as damaged.
void OnMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // libjpeg reports warnings with a negative level; only the end-of-data warning is recorded,
    // and all other messages are dropped.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->endedEarly = true;
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Frame kinds libjpeg decodes: baseline, extended and progressive, Huffman or
// arithmetic coded.
bool DecodableFrame(uint8_t m) { return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA; }
// The start-of-frame markers 0xC0 to 0xCF, without 0xC4, 0xC8 and 0xCC, which share that range but
// are not frame headers. A frame of a kind DecodableFrame rejects is refused rather than skipped.
bool AnyFrame(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

}  // namespace

bool ProbeJpeg(const uint8_t* d, size_t n, int& w, int& h, std::string* error) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return Fail(error, "not a JPEG file");
    size_t pos = 2;
    bool frame = false;
    for (;;) {
        // A marker, after any fill bytes.
        if (pos >= n || d[pos] != 0xFF) return Fail(error, pos >= n ? "the file ends early" : "damaged JPEG");
        while (pos < n && d[pos] == 0xFF) ++pos;
        if (pos >= n) return Fail(error, "the file ends early");
        const uint8_t m = d[pos++];
        if (m == 0xD9) {
            if (!frame) return Fail(error, "JPEG without a picture");
            return true;
        }
        if (m == 0x00 || m == 0xD8) return Fail(error, "damaged JPEG");
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;   // markers without a length
        if (n - pos < 2) return Fail(error, "the file ends early");
        const size_t length = be::Get16(d + pos);
        if (length < 2) return Fail(error, "damaged JPEG");
        // The whole segment, including its two length bytes, must lie inside the buffer.
        if (n - pos < length) return Fail(error, "the file ends early");
        const uint8_t* seg = d + pos + 2;
        if (AnyFrame(m)) {
            // After the length, the frame header needs six bytes: precision, height, width and
            // component count. Hence the minimum length of 8. A second frame header is refused.
            if (frame || length < 8) return Fail(error, "damaged JPEG frame header");
            if (!DecodableFrame(m)) return Fail(error, "unsupported JPEG kind");
            // seg[0] is the sample precision and is not checked here; the height comes before the
            // width.
            h = static_cast<int>(be::Get16(seg + 1));
            w = static_cast<int>(be::Get16(seg + 3));
            const int components = seg[5];
            if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
                return Fail(error, "picture size out of range");
            if (components != 1 && components != 3) return Fail(error, "unsupported colour layout");
            frame = true;
        }
        // The length counts its own two bytes, so this lands on the next marker. For example,
        // length 17 read at pos 20 puts the next marker at 37.
        pos += length;
        if (m == 0xDA) {
            if (!frame) return Fail(error, "damaged JPEG");
            // Entropy-coded data up to the next marker: stuffed zeros, restart
            // markers and fill bytes belong to the data.
            for (;;) {
                // Scanning starts just past the scan header and jumps from one 0xFF byte to the
                // next.
                const void* ff = std::memchr(d + pos, 0xFF, n - pos);
                if (!ff) return Fail(error, "the file ends early");
                pos = static_cast<size_t>(static_cast<const uint8_t*>(ff) - d);
                size_t next = pos + 1;
                while (next < n && d[next] == 0xFF) ++next;
                if (next >= n) return Fail(error, "the file ends early");
                if (d[next] == 0x00 || (d[next] >= 0xD0 && d[next] <= 0xD7)) {
                    pos = next + 1;
                    continue;
                }
                pos = next - 1;   // the marker's own 0xFF
                break;
            }
        }
    }
}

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
    // setjmp returns non-zero when OnError or one of the checks below jumps back. Every failure
    // after this point is cleaned up here.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out = DecodedImage{};
        // err was zero-initialized, so an empty message means no text was ever formatted.
        if (error) *error = err.message[0] ? err.message : "damaged JPEG";
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // This is checked before jpeg_start_decompress and before the buffers are sized, so an
    // oversized header fails without a large allocation.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > static_cast<JDIMENSION>(kMaxImageSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(kMaxImageSide)) {
        std::snprintf(err.message, sizeof err.message, "picture size out of range");
        longjmp(err.jump, 1);
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // Any output that libjpeg does not deliver as three channels is refused here.
    if (cinfo.output_components != 3) {
        std::snprintf(err.message, sizeof err.message, "unsupported colour layout");
        longjmp(err.jump, 1);
    }
    const size_t w = cinfo.output_width, h = cinfo.output_height;
    // For example, 640 x 480 gives 1228800 RGBA bytes and a 1920-byte row buffer.
    pixels.resize(w * h * 4);
    row.resize(w * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        size_t y = cinfo.output_scanline;
        JSAMPROW rp = row.data();
        // With a memory source, fewer than one row read means libjpeg could not produce it, which
        // is treated as cut-short data.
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
    // libjpeg fills missing data with grey and only warns. The flag set by OnMessage is therefore
    // checked once every row has been read.
    if (err.endedEarly) {
        std::snprintf(err.message, sizeof err.message, "the file ends early");
        longjmp(err.jump, 1);
    }
    jpeg_finish_decompress(&cinfo);
    if (err.endedEarly) {   // the end marker itself was missing
        std::snprintf(err.message, sizeof err.message, "the file ends early");
        longjmp(err.jump, 1);
    }
    // out.rgba was filled in place through pixels; only the size is left to set.
    jpeg_destroy_decompress(&cinfo);
    out.w = static_cast<int>(w);
    out.h = static_cast<int>(h);
    return true;
}
