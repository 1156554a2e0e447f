// Data packs: the containers of the game's scripted data (stage events, dialogue,
// camera scripts, background object maps). A pack holds up to 32 numbered entries,
// each scrambled with the pack's key; entries stay scrambled in memory and a user
// unscrambles one in place (ToggleEntry), parses it, and scrambles it again.
// The writer here builds the same files for the content builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kDataPackMaxEntries = 32;
constexpr size_t kDataPackNameBytes = 64;
// u16 count, then per entry a 64-byte name and a u32 size.
constexpr size_t kDataPackCountBytes = 2;
constexpr size_t kDataPackHeaderBytes = kDataPackNameBytes + 4;

// A pack's scrambling key: ASCII characters of a fixed length.
struct DataPackKey {
    const char* chars;
    uint16_t length;
};

// The keys of the four packs, shared by the game and the content builder.
inline constexpr DataPackKey kStagePackKey{"QzStag", 6};
inline constexpr DataPackKey kStoryPackKey{"QzStory", 7};
inline constexpr DataPackKey kCameraPackKey{"QzCam", 5};
inline constexpr DataPackKey kObjMapPackKey{"QzObjectMap", 11};

// Byte i of an entry is XORed with key[(i + 17) mod length]; the same call undoes it.
void ScrambleDataPackBytes(uint8_t* data, size_t size, const DataPackKey& key);

struct DataPackEntry {
    char name[kDataPackNameBytes];   // informational only
    uint32_t size;
    uint8_t* data;                   // a page block of its own, scrambled between uses
    uint8_t loaded;
};

struct DataPack {
    DataPack();
    ~DataPack();
    DataPack(const DataPack&) = delete;
    DataPack& operator=(const DataPack&) = delete;

    // Loads the pack at a game path ("dat\stage.dat"). A pack that already holds
    // entries is released first. False, with the pack empty and nothing left
    // allocated, when the file is missing, its count is not 1..32, or it is shorter
    // than its headers promise.
    bool Load(const char* gamePath);
    // Unscrambles (or scrambles again) entry `index` in place. False, changing
    // nothing, for an index of 32 or more, an entry not loaded, or an empty key.
    bool ToggleEntry(uint16_t index, const char* key, uint16_t keyLength);
    bool ToggleEntry(uint16_t index, const DataPackKey& key) {
        return ToggleEntry(index, key.chars, key.length);
    }
    // Frees the entries (only the loaded ones, or all 32 when onlyLoaded is false)
    // and empties the pack. Returns true.
    bool Release(bool onlyLoaded);

    uint16_t count;
    DataPackEntry entries[kDataPackMaxEntries];
};

// The four packs of the game, loaded at start-up.
extern DataPack StagePack;    // "dat\stage.dat"
extern DataPack StoryPack;    // "dat\story.dat"
extern DataPack CameraPack;   // "dat\camera.dat"
extern DataPack ObjMapPack;   // "dat\objmap.dat"

// Every entry starts with i32 record size and i32 record count, then the records.
struct DataPackRecords {
    int32_t recordSize = 0;
    int32_t count = 0;
    const uint8_t* records = nullptr;   // count x recordSize bytes, inside the entry
};
constexpr size_t kDataPackRecordHeaderBytes = 8;

// Reads an (unscrambled) entry's record header. False when the entry is shorter than
// the header, the record size or count is negative, or the records would run past
// the entry's end.
bool ReadDataPackRecords(const uint8_t* data, size_t size, DataPackRecords& out);

// Unscrambles entry `index` of a loaded pack, hands its bytes to parse(data, size)
// and scrambles the entry again whatever parse answers. False when the entry is
// absent or not loaded, or parse refuses it.
template <class F>
bool ParseDataPackEntry(DataPack& pack, const DataPackKey& key, int32_t index, F&& parse) {
    if (index < 0 || index >= kDataPackMaxEntries || index >= pack.count) return false;
    DataPackEntry& e = pack.entries[index];
    if (!e.loaded || !e.data) return false;
    if (!pack.ToggleEntry(static_cast<uint16_t>(index), key)) return false;
    const bool ok = parse(static_cast<const uint8_t*>(e.data), static_cast<size_t>(e.size));
    pack.ToggleEntry(static_cast<uint16_t>(index), key);
    return ok;
}

// ---- writing (content builder) -----------------------------------------------------

struct DataPackEntryIn {
    std::string name;             // up to 63 bytes
    std::vector<uint8_t> bytes;   // plain (unscrambled) entry bytes
};

// The file image of a pack: headers, then each entry scrambled with the key. False
// for 0 or more than 32 entries, a name of 64 bytes or more, an entry of 4 GiB or
// more, or an empty key.
bool BuildDataPack(const std::vector<DataPackEntryIn>& entries, const DataPackKey& key,
                   std::vector<uint8_t>& out);

// Builds the pack and writes it to a file-system path, whole or not at all
// (WritePathAtomic). False on any failure; an old file then stays.
bool WriteDataPack(const char* path, const std::vector<DataPackEntryIn>& entries,
                   const DataPackKey& key);
