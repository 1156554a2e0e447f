/*
 * Loads, unscrambles and builds data packs: a u16 count, then a 64-byte name and a u32 size per
 * entry, then the entries' bytes back to back. Load checks the count and the summed sizes against
 * the file's length before allocating anything. It reads each entry into its own page block, and
 * on any failure releases everything and logs one line. ToggleEntry and ScrambleDataPackBytes
 * apply the same XOR in both directions, and BuildDataPack produces the layout that Load reads.
 */
#include "framework/data_pack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/file_util.h"
#include "platform/byte_order.h"
#include "platform/kit.h"

// Each pack starts empty; Load fills it and the destructor frees whatever it still holds.
DataPack StagePack;
DataPack StoryPack;
DataPack CameraPack;
DataPack ObjMapPack;

namespace {

void LogPackFailure(const char* gamePath, const char* why) {
    std::string line = std::string("data pack ") + gamePath + ": " + why + "\n";
    AppendLogLine(line.c_str());
}

// Reads exactly n bytes; false on a short read.
bool ReadExactly(std::FILE* f, void* out, size_t n) { return std::fread(out, 1, n, f) == n; }

}  // namespace

void ScrambleDataPackBytes(uint8_t* data, size_t size, const DataPackKey& key) {
    if (!data || !key.chars || key.length == 0) return;
    // Example: with a key of length 6, byte 0 uses key[5] and byte 1 uses key[0]; running this
    // twice restores the data.
    for (size_t i = 0; i < size; ++i)
        data[i] ^= static_cast<uint8_t>(key.chars[(i + 17) % key.length]);
}

// ---- DataPack -------------------------------------------------------------------------

DataPack::DataPack() : count(0) { std::memset(entries, 0, sizeof entries); }

DataPack::~DataPack() { Release(false); }

// Each entry is zeroed after freeing, so a second Release finds null data and frees nothing twice.
bool DataPack::Release(bool onlyLoaded) {
    for (DataPackEntry& e : entries) {
        if (onlyLoaded && !e.loaded) continue;
        if (e.data) FreePages(e.data);
        std::memset(&e, 0, sizeof e);
    }
    count = 0;
    return true;
}

bool DataPack::Load(const char* gamePath) {
    if (count > 0) Release(false);
    char mapped[1024];
    if (!gamePath || !MapGamePath(gamePath, mapped, sizeof mapped)) return false;
    std::FILE* f = std::fopen(mapped, "rb");
    if (!f) return false;

    // Everything the headers promise is checked against the file's length before
    // anything is allocated.
    bool ok = true;
    const char* why = nullptr;
    struct stat st;
    uint64_t fileSize = 0;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        ok = false;
        why = "not a readable file";
    } else {
        fileSize = static_cast<uint64_t>(st.st_size);
    }
    uint8_t countBytes[kDataPackCountBytes];
    uint16_t n = 0;
    if (ok && !ReadExactly(f, countBytes, sizeof countBytes)) {
        ok = false;
        why = "too short for its entry count";
    }
    if (ok) {
        n = le::Get16(countBytes);
        if (n < 1 || n > kDataPackMaxEntries) {
            ok = false;
            why = "entry count outside 1..32";
        }
    }
    uint8_t headers[kDataPackMaxEntries * kDataPackHeaderBytes];
    // n is at most 32 at this point, so the read never overruns the headers array.
    if (ok && !ReadExactly(f, headers, n * kDataPackHeaderBytes)) {
        ok = false;
        why = "shorter than its entry headers";
    }
    if (ok) {
        // Summed in 64 bits so that 32 sizes near 4 GiB cannot wrap. Example: entries of 100 and
        // 50 bytes need 2 + 2 * 68 + 150 = 288 bytes.
        uint64_t total = kDataPackCountBytes + uint64_t{n} * kDataPackHeaderBytes;
        for (uint16_t i = 0; i < n; ++i)
            total += le::Get32(headers + i * kDataPackHeaderBytes + kDataPackNameBytes);
        if (total > fileSize) {
            ok = false;
            why = "shorter than its entries";
        }
    }

    for (uint16_t i = 0; ok && i < n; ++i) {
        DataPackEntry& e = entries[i];
        const uint8_t* h = headers + i * kDataPackHeaderBytes;
        std::memcpy(e.name, h, kDataPackNameBytes);
        e.name[kDataPackNameBytes - 1] = 0;
        e.size = le::Get32(h + kDataPackNameBytes);
        e.data = static_cast<uint8_t*>(AllocPages(e.size));
        if (!e.data) {
            ok = false;
            why = "out of memory";
            break;
        }
        // Marked loaded as soon as its block exists, so the failure path frees it even when the
        // read below comes up short.
        e.loaded = 1;
        if (!ReadExactly(f, e.data, e.size)) {
            ok = false;
            why = "read error";
        }
    }
    std::fclose(f);
    // Release(false) frees every entry read so far and leaves count at 0, so a failed pack looks
    // empty.
    if (!ok) {
        Release(false);
        LogPackFailure(gamePath, why ? why : "damaged");
        return false;
    }
    count = n;
    return true;
}

bool DataPack::ToggleEntry(uint16_t index, const char* key, uint16_t keyLength) {
    if (index >= kDataPackMaxEntries) return false;
    DataPackEntry& e = entries[index];
    if (!e.loaded || !e.data || !key || keyLength == 0) return false;
    ScrambleDataPackBytes(e.data, e.size, DataPackKey{key, keyLength});
    return true;
}

bool ReadDataPackRecords(const uint8_t* data, size_t size, DataPackRecords& out) {
    out = DataPackRecords{};
    if (!data || size < kDataPackRecordHeaderBytes) return false;
    int32_t recordSize = static_cast<int32_t>(le::Get32(data));
    int32_t n = static_cast<int32_t>(le::Get32(data + 4));
    if (recordSize < 0 || n < 0) return false;
    // Both values are non-negative 32-bit numbers, so the product fits in 64 bits. Example:
    // recordSize 12 and count 3 need 8 + 36 = 44 bytes.
    uint64_t need = kDataPackRecordHeaderBytes + uint64_t(recordSize) * uint64_t(n);
    if (need > size) return false;
    out.recordSize = recordSize;
    out.count = n;
    out.records = data + kDataPackRecordHeaderBytes;
    return true;
}

// ---- writing ----------------------------------------------------------------------------

bool BuildDataPack(const std::vector<DataPackEntryIn>& entries, const DataPackKey& key,
                   std::vector<uint8_t>& out) {
    out.clear();
    if (entries.empty() || entries.size() > kDataPackMaxEntries) return false;
    // The strlen test rejects a key whose characters end before its stated length, so scrambling
    // never reads past them.
    if (!key.chars || key.length == 0 || std::strlen(key.chars) < key.length) return false;
    for (const DataPackEntryIn& e : entries)
        if (e.name.size() >= kDataPackNameBytes || e.bytes.size() > UINT32_MAX) return false;

    le::Append16(out, static_cast<uint16_t>(entries.size()));
    for (const DataPackEntryIn& e : entries) {
        // Names are shorter than 64 bytes, so the zero padding leaves a terminator, which Load
        // also forces.
        uint8_t name[kDataPackNameBytes] = {};
        std::memcpy(name, e.name.data(), e.name.size());
        out.insert(out.end(), name, name + kDataPackNameBytes);
        le::Append32(out, static_cast<uint32_t>(e.bytes.size()));
    }
    // Entry bytes follow all the headers, in header order, which is the order in which Load reads
    // them.
    for (const DataPackEntryIn& e : entries) {
        size_t at = out.size();
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
        ScrambleDataPackBytes(out.data() + at, e.bytes.size(), key);
    }
    return true;
}

bool WriteDataPack(const char* path, const std::vector<DataPackEntryIn>& entries,
                   const DataPackKey& key) {
    std::vector<uint8_t> image;
    if (!path || !BuildDataPack(entries, key, image)) return false;
    return WritePathAtomic(path, image.data(), image.size());
}
