// The resource archive format (.qzp): the numbers, the scramble key and the name
// keys that the packer and the reader must agree on. Every choice the format leaves
// to us (key bytes, the second key, the undefined distance code, the root's own
// entry) is made here, once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_order.h"

namespace qzp {

// ---- header ----------------------------------------------------------------
constexpr uint16_t kMagic = 0x5844;            // the bytes "D", "X"
constexpr int kNewestVersion = 5;              // what the packer writes
constexpr int kMaxVersion = 5;                 // what the reader accepts (0 to 5)
constexpr uint32_t kCodePage = 932;            // the code page the packer writes

inline size_t HeaderSize(int version) { return version >= 4 ? 28 : 24; }
// Versions 0 and 1 have no stored-size field, so they can hold no compressed file.
inline size_t FileHeaderSize(int version) { return version >= 2 ? 44 : 40; }
inline bool VersionCanCompress(int version) { return version >= 2; }

// ---- tables ----------------------------------------------------------------
constexpr size_t kDirectorySize = 16;          // one directory-table entry
constexpr uint32_t kNoParent = 0xFFFFFFFFu;    // the root's parent
constexpr uint32_t kStoredRaw = 0xFFFFFFFFu;   // stored-size field of an uncompressed file
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrFile = 0x20;

// File-header field offsets.
constexpr size_t kFhName = 0, kFhAttributes = 4, kFhCreation = 8, kFhLastAccess = 16,
                 kFhLastWrite = 24, kFhData = 32, kFhSize = 36, kFhStored = 40;
// Directory-entry field offsets.
constexpr size_t kDirOwnHeader = 0, kDirParent = 4, kDirCount = 8, kDirFirst = 12;

// The root's own entries: a dummy directory header at file-table offset 0 whose name
// entry, at name-table offset 0, is what an empty name gives (one unit, check 0).
constexpr uint32_t kRootHeaderOffset = 0;
constexpr uint32_t kRootNameOffset = 0;
constexpr uint32_t kRootDirectoryOffset = 0;

// ---- scrambling ------------------------------------------------------------
constexpr size_t kKeySize = 12;
// No key string is ever set, so the key comes from this filler passed through a
// fixed operation per position. The second key (tried when the magic does not come
// out right) is twelve bytes of this value, which leaves an unscrambled archive
// readable as it is.
constexpr char kKeyFiller[kKeySize + 1] = "VelmoraQzpKy";
constexpr uint8_t kSecondKeyByte = 0x00;

void BuildArchiveKey(const char* keyString, uint8_t key[kKeySize]);
void BuildSecondArchiveKey(uint8_t key[kKeySize]);
// byte i ^= key[(position + i) mod 12]; returns the next position.
uint64_t XorArchiveBytes(size_t length, uint8_t* buffer, uint64_t position,
                         const uint8_t key[kKeySize]);

// ---- compression -----------------------------------------------------------
constexpr size_t kBlockHeaderSize = 9;         // u32 unpacked, u32 stored (all), u8 escape
constexpr uint32_t kMinMatch = 4;
constexpr uint32_t kMaxMatch = 8195;
constexpr uint32_t kMaxDistance = 1u << 24;
constexpr int kUndefinedDistanceCode = 3;      // never written, rejected when read
// At most this many output bytes per input byte of a block's tokens (a 4-byte
// token of the longest match), so a block's claimed size can be checked up front.
constexpr uint64_t kMaxExpansion = 2049;

// ---- names -----------------------------------------------------------------
// Lead bytes of double-byte characters, by the archive's code-page class:
// 0 none and 1 (932) take 0x81-0x9F and 0xE0-0xFC; 2 (949), 3 (950), 4 (936) every
// byte from 0x80.
int CodePageClass(uint32_t codePage);
bool IsArchiveLeadByte(uint8_t c, int codePageClass);

// The search form of one path component: ASCII letters upper-cased, double-byte
// characters copied as pairs, zero-padded to a whole number of 4-byte units with at
// least one zero byte.
struct ArchiveSearchKey {
    std::vector<uint8_t> form;   // 4 x units bytes
    uint16_t units = 0;
    uint16_t check = 0;          // 16-bit sum of the upper-cased bytes
};

// Reads one component (up to the end, "\" or "/") and returns its length in bytes.
size_t BuildSearchKey(const char* component, ArchiveSearchKey& key, int codePageClass);
// Same for a name of known length (a trail byte may be "\" in a double-byte name).
void BuildSearchKeyN(const char* name, size_t length, ArchiveSearchKey& key, int codePageClass);

// A whole name-table entry: u16 units, u16 check, the search form, the stored name.
std::vector<uint8_t> BuildNameEntry(const std::string& name, int codePageClass);

// ---- little-endian fields --------------------------------------------------
using le::Get16;
using le::Get32;
using le::Get64;
using le::Put16;
using le::Put32;

}  // namespace qzp
