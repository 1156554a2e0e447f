/*
 * Compresses a file's bytes into one block and decodes such blocks back. CompressArchiveData picks
 * an escape byte, then emits plain literals, doubled escapes, and match tokens built by
 * AppendMatchToken; it fills the header last, once the sizes are known. WalkBlock reads the same
 * token grammar: after the escape comes a code byte holding the five low length bits, an extension
 * flag and the distance width, then an optional high length byte and 1 to 3 little-endian distance
 * bytes. Its non-writing instance runs every bounds test, so CheckArchiveData and
 * DecompressArchiveData always agree.
 */
#include "archive/archive_codec.h"

#include <algorithm>
#include <cstring>

#include "archive/archive_format.h"

using namespace qzp;

namespace {

// Walks a block's tokens. Checking (Write false) applies every test decoding does
// without touching any output, so a block that checks decodes.
template <bool Write>
int64_t WalkBlock(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outSize) {
    if (!block || blockSize < kBlockHeaderSize) return -1;
    const uint32_t unpacked = Get32(block);
    const uint32_t stored = Get32(block + 4);
    const uint8_t escape = block[8];
    if (stored != blockSize || unpacked != outSize) return -1;
    // Rejects a header that claims more output than the payload could ever expand to, before any
    // byte is written.
    if (unpacked > (stored - kBlockHeaderSize) * kMaxExpansion) return -1;

    const uint8_t* in = block + kBlockHeaderSize;
    const uint8_t* const inEnd = block + blockSize;
    size_t pos = 0;
    while (in < inEnd) {
        if (*in != escape) {
            // A run of literals up to the next escape.
            const void* next = std::memchr(in, escape, static_cast<size_t>(inEnd - in));
            const size_t run = next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - in)
                                    : static_cast<size_t>(inEnd - in);
            // Compared as outSize - pos because pos never exceeds outSize, so the test cannot
            // overflow.
            if (run > outSize - pos) return -1;
            if constexpr (Write) std::memcpy(out + pos, in, run);
            pos += run;
            in += run;
            continue;
        }
        ++in;
        // An escape as the block's last byte is a token cut short.
        if (in >= inEnd) return -1;
        uint32_t c = *in++;
        if (c == escape) {
            if (pos >= outSize) return -1;
            if constexpr (Write) out[pos] = escape;
            ++pos;
            continue;
        }
        // The encoder skips the escape's own value when it makes code bytes. For example, with
        // escape 0x10, code 0x10 is stored as 0x11; here 0x11 > 0x10 restores 0x10.
        if (c > escape) --c;
        uint32_t length = c >> 3;
        if (c & 4) {
            if (in >= inEnd) return -1;
            // For example, l = 100 is stored as 100 & 31 = 4 in the code byte and 100 >> 5 = 3
            // here; 4 + (3 << 5) gives back 100.
            length += static_cast<uint32_t>(*in++) << 5;
        }
        length += kMinMatch;
        const int code = static_cast<int>(c & 3);
        // This is the width code that AppendMatchToken never emits.
        if (code == kUndefinedDistanceCode) return -1;
        const size_t fieldBytes = static_cast<size_t>(code) + 1;
        if (static_cast<size_t>(inEnd - in) < fieldBytes) return -1;
        uint32_t field = in[0];
        if (fieldBytes >= 2) field |= static_cast<uint32_t>(in[1]) << 8;
        if (fieldBytes >= 3) field |= static_cast<uint32_t>(in[2]) << 16;
        in += fieldBytes;
        // The distance is stored minus one, so a single byte covers distances 1 to 256.
        const size_t distance = static_cast<size_t>(field) + 1;
        // A match may copy only from output already written, and it must fit in what is left.
        if (distance > pos || length > outSize - pos) return -1;
        if constexpr (Write) {
            uint8_t* dst = out + pos;
            if (distance == 1) {
                std::memset(dst, dst[-1], length);
            } else {
                // An overlapping match repeats its pattern: copy whole periods, each copy
                // doubling the stretch of pattern behind the output.
                size_t left = length, span = distance;
                // For example, with distance 3 and length 8, the loop copies 3 bytes and span
                // becomes 6, then it copies the last 5 from 6 back. Each copy takes n ≤ span, so
                // memcpy's source and destination never overlap.
                while (left > 0) {
                    const size_t n = left < span ? left : span;
                    std::memcpy(dst, dst - span, n);
                    dst += n;
                    left -= n;
                    span += n;
                }
            }
        }
        pos += length;
    }
    // A block whose tokens end before the output is full fails too.
    return pos == outSize ? static_cast<int64_t>(unpacked) : -1;
}

}  // namespace

int64_t DecompressArchiveData(const uint8_t* block, size_t blockSize, uint8_t* out,
                              size_t outSize) {
    // Without an output buffer, only the header is read; the payload is not examined.
    if (!out) return block && blockSize >= kBlockHeaderSize ? Get32(block) : -1;
    return WalkBlock<true>(block, blockSize, out, outSize);
}

int64_t CheckArchiveData(const uint8_t* block, size_t blockSize, size_t outSize) {
    return WalkBlock<false>(block, blockSize, nullptr, outSize);
}

void AppendMatchToken(std::vector<uint8_t>& out, uint8_t escape, uint32_t length,
                      uint32_t distance) {
    // For example, length 4 and distance 1 give l = 0, f = 0 and s = 0, so the code is 0 (1 when
    // the escape is 0), and the token is the escape, the code and one zero byte.
    const uint32_t l = length - kMinMatch;
    const uint32_t f = distance - 1;
    const uint32_t s = f <= 0xFF ? 0 : (f <= 0xFFFF ? 1 : 2);
    uint32_t c = ((l & 31) << 3) | (l > 31 ? 4u : 0u) | s;
    // This keeps the escape's value free, so escape followed by escape always means a literal
    // escape.
    if (c >= escape) ++c;
    out.push_back(escape);
    out.push_back(static_cast<uint8_t>(c));
    if (l > 31) out.push_back(static_cast<uint8_t>(l >> 5));
    for (uint32_t i = 0; i <= s; ++i) out.push_back(static_cast<uint8_t>(f >> (8 * i)));
}

namespace {

constexpr int kMaxHashBits = 16;
// Limits how many earlier positions with the same hash are tried at each position; this trades
// ratio for speed.
constexpr int kMaxChain = 48;

// Smaller inputs get a smaller table (2 to 4 heads per byte of input, at most 64K).
int HashBitsFor(size_t size) {
    // For example, size 1000 needs 2^bits ≥ 2000, so bits is 11.
    int bits = 8;
    while (bits < kMaxHashBits && (size_t{1} << bits) < size * 2) ++bits;
    return bits;
}

uint32_t Hash4(const uint8_t* p, int bits) {
    const uint32_t v = Get32(p);
    // A multiplicative hash of four bytes, keeping the top bits as the bucket. Callers hash only
    // positions with kMinMatch bytes left.
    return (v * 2654435761u) >> (32 - bits);
}

size_t TokenBytes(uint32_t length, uint32_t distance) {
    const uint32_t f = distance - 1;
    // The escape and code byte, the optional high length byte, and 1 to 3 distance bytes.
    return 2 + (length - kMinMatch > 31 ? 1 : 0) + (f <= 0xFF ? 1 : (f <= 0xFFFF ? 2 : 3));
}

}  // namespace

std::vector<uint8_t> CompressArchiveData(const uint8_t* data, size_t size) {
    // The escape: the least frequent byte, the lowest value on a tie.
    size_t counts[256] = {};
    for (size_t i = 0; i < size; ++i) ++counts[data[i]];
    uint8_t escape = 0;
    for (int v = 1; v < 256; ++v)
        if (counts[v] < counts[escape]) escape = static_cast<uint8_t>(v);

    // Placeholder header, overwritten once the sizes are known.
    std::vector<uint8_t> out(kBlockHeaderSize, 0);
    out.reserve(kBlockHeaderSize + size + size / 8);
    const int bits = HashBitsFor(size);
    // head holds each bucket's newest position; prev links every position to the previous one in
    // its bucket; -1 ends a chain.
    std::vector<int64_t> head(size_t{1} << bits, -1);
    std::vector<int64_t> prev(size, -1);

    auto insert = [&](size_t at) {
        if (at + kMinMatch > size) return;
        uint32_t h = Hash4(data + at, bits);
        prev[at] = head[h];
        head[h] = static_cast<int64_t>(at);
    };

    size_t pos = 0;
    while (pos < size) {
        uint32_t bestLen = 0, bestDist = 0;
        if (pos + kMinMatch <= size) {
            const size_t limit = std::min<size_t>(kMaxMatch, size - pos);
            int64_t cand = head[Hash4(data + pos, bits)];
            // Chains run newest first, and only a strictly longer match replaces the best, so a
            // tie keeps the nearer distance.
            for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain, cand = prev[cand]) {
                const size_t dist = pos - static_cast<size_t>(cand);
                // Distances only grow along a chain, so the walk stops at the first one out of
                // reach.
                if (dist > kMaxDistance) break;
                const uint8_t* a = data + cand;
                const uint8_t* b = data + pos;
                size_t len = 0;
                while (len < limit && a[len] == b[len]) ++len;
                if (len > bestLen) {
                    bestLen = static_cast<uint32_t>(len);
                    bestDist = static_cast<uint32_t>(dist);
                    if (len == limit) break;
                }
            }
        }
        // A match is used only when its token is shorter than the bytes it replaces.
        if (bestLen >= kMinMatch && TokenBytes(bestLen, bestDist) < bestLen) {
            AppendMatchToken(out, escape, bestLen, bestDist);
            // Every covered position is hashed so that later matches can reach into it.
            for (uint32_t i = 0; i < bestLen; ++i) insert(pos + i);
            pos += bestLen;
        } else {
            const uint8_t b = data[pos];
            out.push_back(b);
            // An escape byte in the data is written twice.
            if (b == escape) out.push_back(escape);
            insert(pos);
            ++pos;
        }
    }
    Put32(out.data(), static_cast<uint32_t>(size));
    Put32(out.data() + 4, static_cast<uint32_t>(out.size()));
    out[8] = escape;
    return out;
}
