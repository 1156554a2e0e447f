/*
 * Turns BMP bytes into an RGBA picture, four bytes a pixel, in top-down row order. ParseBmp reads
 * and checks the headers into a BmpLayout, and ProbeBmp and DecodeBmp both start from it, so a
 * picture whose size can be probed is one that decodes. DecodeBmp then walks each stored row from
 * pixelOffset by stride. It turns palette indices, 24-bit BGR triples or masked 16- and 32-bit
 * pixels (through Channel) into RGBA. A failure returns false and, when a string is given, puts a
 * reason in it.
 */
#include "platform/codecs/bmp.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace {

using le::Get16;
using le::Get32;

// Always returns false so a check can end with return Fail(...); error may be null, and then no
// reason is kept.
bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// One channel described by a bit mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // shift counts the zero bits below the mask's lowest set bit, and bits counts the run of set
    // bits above them; 0x7C00 gives shift 10, bits 5. A zero mask leaves both at zero.
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
    }
    // Scales the field to 0..255 with rounding: with 5 bits max is 31, so a field of 16 gives
    // (16*255+15)/31 = 132 and 31 gives 255. The product is taken in 64 bits so a full 32-bit
    // field cannot overflow.
    uint8_t Read(uint32_t px) const {
        if (!mask) return 0;
        uint32_t v = (px & mask) >> shift;
        uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
    }
};

// Everything the pixel loop needs, read and checked from the headers alone.
struct BmpLayout {
    int64_t w = 0, h = 0;
    bool topDown = false;
    int bpp = 0;
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    uint8_t palette[256][3] = {};
    size_t paletteSize = 0;
    uint64_t stride = 0;
    uint32_t pixelOffset = 0;
};

// Every check a bitmap can fail is made here: the pixel loop that follows
// cannot fail, so a file that passes is known to decode.
bool ParseBmp(const uint8_t* d, size_t n, BmpLayout& L, std::string* error) {
    if (n < 14 + 12 || d[0] != 'B' || d[1] != 'M') return Fail(error, "not a BMP file");
    const uint32_t pixelOffset = Get32(d + 10);
    const uint32_t headerSize = Get32(d + 14);
    // The whole info header must lie inside the file, so every later read within it stays in
    // bounds; the 64-bit sum keeps a huge headerSize from wrapping.
    if (headerSize < 12 || 14 + static_cast<uint64_t>(headerSize) > n)
        return Fail(error, "damaged BMP header");

    int64_t w, h;
    int bpp;
    uint32_t compression = 0, coloursUsed = 0;
    size_t paletteEntry = 4;
    const uint8_t* ih = d + 14;
    if (headerSize == 12) {   // the old OS/2 core header
        w = Get16(ih + 4);
        h = static_cast<int16_t>(Get16(ih + 6));
        bpp = Get16(ih + 10);
        paletteEntry = 3;
    } else {
        if (headerSize < 40) return Fail(error, "damaged BMP header");
        w = static_cast<int32_t>(Get32(ih + 4));
        h = static_cast<int32_t>(Get32(ih + 8));
        bpp = Get16(ih + 14);
        compression = Get32(ih + 16);
        coloursUsed = Get32(ih + 32);
    }
    const bool topDown = h < 0;
    if (topDown) h = -h;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return Fail(error, "picture size out of range");

    // Masks for 16- and 32-bit pixels.
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    size_t afterHeader = 14 + headerSize;
    // Compression 3 and 6 carry bit masks, read from the end of a header long enough to hold them
    // and otherwise from just after it; in that case afterHeader, where the palette search starts,
    // moves past them.
    if (compression == 3 || compression == 6) {
        if (bpp != 16 && bpp != 32) return Fail(error, "unsupported BMP layout");
        size_t maskCount = compression == 6 ? 4 : 3;
        const uint8_t* m;
        if (headerSize >= 40 + maskCount * 4) {
            m = ih + 40;
        } else {
            if (afterHeader + maskCount * 4 > n) return Fail(error, "damaged BMP header");
            m = d + afterHeader;
            afterHeader += maskCount * 4;
        }
        rMask = Get32(m);
        gMask = Get32(m + 4);
        bMask = Get32(m + 8);
        if (maskCount == 4 || headerSize >= 56) aMask = Get32(m + 12);
    } else if (compression == 0) {
        // Uncompressed 16- and 32-bit pixels use fixed 5-5-5 and 8-8-8-8 layouts; other depths
        // keep zero masks and never read them.
        if (bpp == 16) {
            rMask = 0x7C00;
            gMask = 0x03E0;
            bMask = 0x001F;
        } else if (bpp == 32) {
            rMask = 0x00FF0000;
            gMask = 0x0000FF00;
            bMask = 0x000000FF;
            aMask = 0xFF000000;
        }
    } else {
        return Fail(error, "unsupported BMP compression");
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail(error, "unsupported BMP bit depth");

    // Palette.
    size_t paletteSize = 0;
    if (bpp <= 8) {
        size_t maxEntries = size_t{1} << bpp;
        // The palette holds coloursUsed entries when that is 1..2^bpp, else 2^bpp, then is cut to
        // what fits before pixelOffset and the file's end. A 4-bit picture with afterHeader 54 and
        // pixelOffset 118 has room for (118-54)/4 = 16 entries.
        paletteSize = coloursUsed == 0 || coloursUsed > maxEntries ? maxEntries : coloursUsed;
        size_t available = afterHeader <= n ? (n - afterHeader) / paletteEntry : 0;
        if (pixelOffset > afterHeader)
            available = std::min<size_t>(available, (pixelOffset - afterHeader) / paletteEntry);
        if (paletteSize > available) paletteSize = available;
        // A shorter palette is accepted, and indices past it stay black with full alpha; only a
        // palette with no entry at all is refused.
        if (paletteSize == 0) return Fail(error, "BMP palette missing");
        for (size_t i = 0; i < paletteSize; ++i) {
            const uint8_t* e = d + afterHeader + i * paletteEntry;
            L.palette[i][0] = e[2];
            L.palette[i][1] = e[1];
            L.palette[i][2] = e[0];
        }
    }

    // Rows are padded to four bytes: width 3 at 24 bits gives (72+31)/32*4 = 12 bytes.
    const uint64_t stride = (static_cast<uint64_t>(w) * bpp + 31) / 32 * 4;
    // pixelOffset is compared with n before n - pixelOffset is taken, so the subtraction cannot
    // wrap; the last test puts every row the pixel loop reads inside the file.
    if (pixelOffset < 14 + headerSize || pixelOffset > n ||
        stride * static_cast<uint64_t>(h) > n - pixelOffset)
        return Fail(error, "BMP pixel data cut short");
    L.w = w;
    L.h = h;
    L.topDown = topDown;
    L.bpp = bpp;
    L.rMask = rMask;
    L.gMask = gMask;
    L.bMask = bMask;
    L.aMask = aMask;
    L.paletteSize = paletteSize;
    L.stride = stride;
    L.pixelOffset = pixelOffset;
    return true;
}

}  // namespace

// Runs the full header check, so a size comes back only for a file DecodeBmp would accept.
bool ProbeBmp(const uint8_t* data, size_t size, int& w, int& h, std::string* error) {
    BmpLayout layout;
    if (!ParseBmp(data, size, layout, error)) return false;
    w = static_cast<int>(layout.w);
    h = static_cast<int>(layout.h);
    return true;
}

bool DecodeBmp(const uint8_t* d, size_t n, DecodedImage& out, std::string* error) {
    out = DecodedImage{};
    BmpLayout L;
    if (!ParseBmp(d, n, L, error)) return false;
    const int64_t w = L.w, h = L.h;
    const int bpp = L.bpp;
    const bool topDown = L.topDown;
    const uint64_t stride = L.stride;
    const uint32_t pixelOffset = L.pixelOffset;
    const size_t paletteSize = L.paletteSize;
    const auto& palette = L.palette;
    const Channel rc(L.rMask), gc(L.gMask), bc(L.bMask), ac(L.aMask);
    out.w = static_cast<int>(w);
    out.h = static_cast<int>(h);
    out.rgba.assign(static_cast<size_t>(w * h * 4), 0);
    bool anyAlpha = false;
    for (int64_t row = 0; row < h; ++row) {
        const uint8_t* src = d + pixelOffset + stride * static_cast<uint64_t>(row);
        // Rows are stored bottom to top unless topDown, so then stored row 0 lands at y = h - 1.
        int64_t y = topDown ? row : h - 1 - row;
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y * w * 4);
        for (int64_t x = 0; x < w; ++x, dst += 4) {
            if (bpp <= 8) {
                size_t bitPos = static_cast<size_t>(x) * bpp;
                // Sub-byte pixels are packed high bits first: at 4 bits, x 0 takes the byte's high
                // nibble and x 1 its low one.
                unsigned index = (src[bitPos / 8] >> (8 - bpp - bitPos % 8)) & ((1u << bpp) - 1);
                if (index < paletteSize) std::memcpy(dst, palette[index], 3);
                dst[3] = 0xFF;
            } else if (bpp == 24) {
                const uint8_t* p = src + x * 3;
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
                dst[3] = 0xFF;
            } else {
                uint32_t px = bpp == 16 ? Get16(src + x * 2) : Get32(src + x * 4);
                dst[0] = rc.Read(px);
                dst[1] = gc.Read(px);
                dst[2] = bc.Read(px);
                dst[3] = ac.Read(px);
                anyAlpha = anyAlpha || dst[3] != 0;
            }
        }
    }
    // Alpha counts only when a 32-bit picture actually uses it.
    if (!(bpp == 32 && anyAlpha))
        for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 0xFF;
    return true;
}
