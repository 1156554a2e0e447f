/*
 * Derives the archive's XOR keys and applies them, and builds the search keys used to match file
 * names. A key comes from the key string or the fixed filler, put through a fixed operation per
 * byte position. The XOR stream depends only on the absolute position, so any stretch can be
 * processed on its own. A search key pads the name to 4-byte units, uppercases ASCII letters,
 * copies double-byte characters of the code page unchanged, and keeps a 16-bit byte sum as a quick
 * check.
 */
#include "archive/archive_format.h"

#include <cstring>

namespace qzp {

namespace {

uint8_t RotateLeft(uint8_t v, int n) {
    return static_cast<uint8_t>((v << n) | (v >> (8 - n)));
}
uint8_t SwapNibbles(uint8_t v) { return static_cast<uint8_t>((v << 4) | (v >> 4)); }
uint8_t Not(uint8_t v) { return static_cast<uint8_t>(~v); }

// The fixed operation of each key position.
uint8_t TransformKeyByte(size_t position, uint8_t b) {
    // Any later position uses the default XOR.
    switch (position) {
        case 0: return Not(b);
        case 1: return SwapNibbles(b);
        case 2: return RotateLeft(b, 3);
        case 3: return static_cast<uint8_t>(b ^ 0x5A);
        case 4: return SwapNibbles(Not(b));
        case 5: return RotateLeft(b, 1);
        case 6: return static_cast<uint8_t>(b ^ 0xC3);
        case 7: return Not(b);
        case 8: return static_cast<uint8_t>(SwapNibbles(b) ^ 0x3C);
        case 9: return RotateLeft(b, 5);
        case 10: return RotateLeft(Not(b), 2);
        default: return static_cast<uint8_t>(b ^ 0x96);
    }
}

}  // namespace

void BuildArchiveKey(const char* keyString, uint8_t key[kKeySize]) {
    // A key string (none in this game) replaces the filler, repeated to 12 bytes.
    const char* filler = (keyString && *keyString) ? keyString : kKeyFiller;
    size_t len = std::strlen(filler);
    // filler[i % len] repeats a shorter string from its start.
    for (size_t i = 0; i < kKeySize; ++i)
        key[i] = TransformKeyByte(i, static_cast<uint8_t>(filler[i % len]));
}

void BuildSecondArchiveKey(uint8_t key[kKeySize]) { std::memset(key, kSecondKeyByte, kKeySize); }

uint64_t XorArchiveBytes(size_t length, uint8_t* buffer, uint64_t position,
                         const uint8_t key[kKeySize]) {
    // The key laid out from this position over 96 bytes (a whole number of keys and
    // of 8-byte words), so long runs go a word at a time.
    constexpr size_t kSpan = 96;
    // Offset into the key of the first byte. For example, position 14 starts at key byte 2, which
    // is exactly where a call ending at 14 left off.
    const size_t k = static_cast<size_t>(position % kKeySize);
    uint8_t pattern[kSpan];
    for (size_t i = 0; i < kSpan; ++i) pattern[i] = key[(k + i) % kKeySize];
    size_t done = 0;
    for (; length - done >= kSpan; done += kSpan) {
        uint8_t* b = buffer + done;
        for (size_t w = 0; w < kSpan; w += 8) {
            uint64_t v, p;
            std::memcpy(&v, b + w, 8);
            std::memcpy(&p, pattern + w, 8);
            v ^= p;
            std::memcpy(b + w, &v, 8);
        }
    }
    // The tail under 96 bytes; because 96 is a whole number of keys, pattern[i] still lines up
    // after the full spans.
    for (size_t i = 0; done + i < length; ++i) buffer[done + i] ^= pattern[i];
    // Returns the next position, so a following call continues the same stream.
    return position + length;
}

int CodePageClass(uint32_t codePage) {
    // Windows code pages: 932 Japanese, 949 Korean, 950 Traditional Chinese, 936 Simplified
    // Chinese; any other maps to 0, which is read like 932.
    switch (codePage) {
        case 932: return 1;
        case 949: return 2;
        case 950: return 3;
        case 936: return 4;
        default: return 0;
    }
}

bool IsArchiveLeadByte(uint8_t c, int codePageClass) {
    // These code pages treat every byte with the high bit set as a lead byte.
    if (codePageClass >= 2) return c >= 0x80;
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

void BuildSearchKeyN(const char* name, size_t length, ArchiveSearchKey& key, int codePageClass) {
    // There is always at least one zero byte after the name. For example, length 7 gives 2 units
    // and length 8 gives 3.
    size_t units = (length + 4) / 4;
    key.form.assign(units * 4, 0);
    key.units = static_cast<uint16_t>(units);
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = static_cast<uint8_t>(name[i]);
        // A lead byte in the last position has no trail byte and is handled as a single byte.
        if (IsArchiveLeadByte(c, codePageClass) && i + 1 < length) {
            key.form[i] = c;
            key.form[i + 1] = static_cast<uint8_t>(name[i + 1]);
            sum += c + static_cast<uint8_t>(name[i + 1]);
            ++i;
            continue;
        }
        // Only ASCII letters are folded, so lookups ignore their case.
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        key.form[i] = c;
        sum += c;
    }
    key.check = static_cast<uint16_t>(sum);
}

size_t BuildSearchKey(const char* component, ArchiveSearchKey& key, int codePageClass) {
    size_t n = 0;
    while (component[n] && component[n] != '\\' && component[n] != '/') {
        // A trail byte is taken with its lead byte, even when its value equals a slash.
        if (IsArchiveLeadByte(static_cast<uint8_t>(component[n]), codePageClass) && component[n + 1])
            n += 2;
        else
            n += 1;
    }
    BuildSearchKeyN(component, n, key, codePageClass);
    return n;
}

std::vector<uint8_t> BuildNameEntry(const std::string& name, int codePageClass) {
    ArchiveSearchKey key;
    BuildSearchKeyN(name.data(), name.size(), key, codePageClass);
    // The entry holds the units and check (16 bits each), the key form, then the original name in
    // an area of the same size, zero-padded.
    std::vector<uint8_t> out(4 + key.form.size() * 2, 0);
    Put16(out.data(), key.units);
    Put16(out.data() + 2, key.check);
    std::memcpy(out.data() + 4, key.form.data(), key.form.size());
    std::memcpy(out.data() + 4 + key.form.size(), name.data(), name.size());
    return out;
}

}  // namespace qzp
