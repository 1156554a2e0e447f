// Fuzz target: the record files a user can replace, "dat\score.dat" and
// "dat\spellresult.dat" (the input is put in both places). A file the loader takes
// must write back to the same bytes; one it refuses is kept as the backup and, for
// the spell results, replaced by a whole file of zeros. Nothing may read or write
// outside the records.
#include <cstring>

#include "framework/records.h"
#include "game_fuzz.h"

namespace {

std::vector<uint8_t> ReadBack(const char* gamePath) {
    std::vector<uint8_t> bytes;
    ReadDataFile(gamePath, bytes);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzgame::EnterWorkFolder("records", argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzgame::Require;
    fuzzgame::ResetKit();
    const std::vector<uint8_t> input(data, data + size);

    DeleteDataFile(ScoreData::kBackupPath);
    fuzzgame::PutFile(ScoreData::kPath, data, size);
    ScoreData score;
    if (score.Load()) {
        Require(score.Serialize() == input, "an accepted score file does not write back to its bytes");
        // What the title and the result scene do with it.
        ScoreEntry entry;
        entry.scoreLow = 1;
        score.Insert(1, entry, 3, 2);
        Require(score.Save(), "the score file cannot be saved");
    } else {
        Require(!fuzzgame::Kit().messageBoxes.empty(), "a refused score file says nothing");
        Require(ReadBack(ScoreData::kBackupPath) == input, "a refused score file is not kept");
    }

    DeleteDataFile(SpellResults::kBackupPath);
    fuzzgame::PutFile(SpellResults::kPath, data, size);
    SpellResults spells;
    if (spells.Load()) {
        Require(spells.Save() && ReadBack(SpellResults::kPath) == input,
                "accepted spell results do not write back to their bytes");
    } else {
        Require(ReadBack(SpellResults::kBackupPath) == input, "refused spell results are not kept");
        const std::vector<uint8_t> fresh = ReadBack(SpellResults::kPath);
        Require(fresh.size() == static_cast<size_t>(SpellResults::kFileSize), "no fresh spell results");
        SpellResults again;
        Require(again.Load(), "fresh spell results do not load");
    }
    return 0;
}
