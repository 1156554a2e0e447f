// Fuzz target: a data pack ("dat\stage.dat" and its three siblings share the form).
// A pack that loads must let every entry be unscrambled, read as records and
// scrambled back to exactly the bytes it had; a pack that does not load must leave
// nothing behind. Nothing may read or write outside the file's bytes.
#include <cstring>

#include "framework/data_pack.h"
#include "game_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzgame::EnterWorkFolder("datapack", argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzgame::Require;
    fuzzgame::ResetKit();
    fuzzgame::PutFile("dat\\stage.dat", data, size);
    DataPack pack;
    if (!pack.Load("dat\\stage.dat")) {
        Require(pack.count == 0, "a refused pack keeps entries");
        for (const DataPackEntry& e : pack.entries) Require(!e.loaded && !e.data, "a refused pack keeps memory");
        return 0;
    }
    Require(pack.count >= 1 && pack.count <= kDataPackMaxEntries, "entry count out of range");
    for (uint16_t i = 0; i < kDataPackMaxEntries; ++i) {
        DataPackEntry& e = pack.entries[i];
        if (!e.loaded) {
            Require(!pack.ToggleEntry(i, kStagePackKey), "an entry not loaded unscrambles");
            continue;
        }
        const std::vector<uint8_t> scrambled(e.data, e.data + e.size);
        Require(pack.ToggleEntry(i, kStagePackKey), "a loaded entry does not unscramble");
        DataPackRecords records;
        if (ReadDataPackRecords(e.data, e.size, records)) {
            // Every record a reader would walk lies inside the entry.
            const size_t bytes = static_cast<size_t>(records.recordSize) * static_cast<size_t>(records.count);
            Require(records.records >= e.data && records.records + bytes <= e.data + e.size,
                    "records run outside their entry");
            uint32_t sum = 0;
            for (size_t b = 0; b < bytes; ++b) sum += records.records[b];
            (void)sum;
        }
        Require(pack.ToggleEntry(i, kStagePackKey), "an entry does not scramble again");
        Require(e.size == 0 || std::memcmp(scrambled.data(), e.data, e.size) == 0,
                "scrambling twice changes an entry");
    }
    Require(!pack.ToggleEntry(kDataPackMaxEntries, kStagePackKey), "entry 32 unscrambles");
    pack.Release(true);
    Require(pack.count == 0, "a released pack keeps entries");
    return 0;
}
