// Writes the fuzz seed corpus with the packer: archives of every version, stored and
// compressed, scrambled and plain, with nested folders and mixed case; and blocks
// for the decoder. Then the game's own files, made by its writers: story and practice
// replays, score and spell-result files, a data pack and settings files.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_packer.h"
#include "framework/data_pack.h"
#include "framework/file_util.h"
#include "framework/records.h"
#include "framework/replay_file.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// True only when every byte was written and the close succeeded, so a short write fails the run.
bool WriteFile(const fs::path& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Lines end in CRLF and the first number cycles 0..6, so Text(2) is "Vertex 0 1.5 -2" then "Vertex
// 1 1.5 -2".
Bytes Text(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i) s += "Vertex " + std::to_string(i % 7) + " 1.5 -2\r\n";
    return Bytes(s.begin(), s.end());
}

// One linear congruential step per byte, keeping bits 16..23 of the state, so the same n and seed
// always give the same bytes and the corpus comes out the same each run.
Bytes Pattern(size_t n, uint32_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = static_cast<uint8_t>(seed >> 16);
    }
    return b;
}

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A replay: story (stages 1..3 played) or practice, with a few runs a stage.
Bytes Replay(uint16_t mode, uint16_t stage) {
    ReplayHeader h;
    h.mode = mode;
    h.stage = stage;
    h.date = 20240709;
    for (int i = 0; i < 8; ++i) h.name[i] = static_cast<uint16_t>(10 + i);
    ReplayAssembler a;
    a.AddHeader(h);
    // A story replay has one stage block per stage played, up to two (stage 1 gives 1, stage 3
    // gives 2); practice has one. Block i holds runs[i] runs.
    const int blocks = mode == ReplayMode::Story ? (stage < 2 ? stage : 2) : 1;
    const int runs[2] = {3, 2};
    if (mode == ReplayMode::Story) {
        StorySummary s;
        for (int i = 0; i < blocks; ++i) {
            s.scoreLow[i] = 1000 * (i + 1);
            s.runCount[i] = runs[i];
        }
        s.scoreLow[2] = 3000;
        a.AddStorySummary(s);
    } else {
        PracticeSummary s;
        s.scoreLow = 500;
        s.runCount = runs[0];
        s.seed = 77;
        a.AddPracticeSummary(s);
    }
    ByteWriter w;
    // Each block is the story start record, then the input header, then four bytes a run as
    // buttons, stickX, stickY, length, the order fuzz_replay's Rewrite writes; run 1 is 1, 127,
    // 101, 41.
    for (int i = 0; i < blocks; ++i) {
        if (mode == ReplayMode::Story) {
            StageStartRecord start;
            start.lives = 2;
            start.bombs = 3;
            start.seed = 11 * (i + 1);
            start.Write(w);
        }
        InputRecordHeader in;
        in.runCount = runs[i];
        in.stageScoreLow = 1000 * (i + 1);
        in.Write(w);
        for (int r = 0; r < runs[i]; ++r) {
            w.U8(static_cast<uint8_t>(r));
            w.U8(127);
            w.U8(static_cast<uint8_t>(100 + r));
            w.U8(static_cast<uint8_t>(1 + 40 * r));
        }
    }
    // The header and summary come first and the stage blocks follow directly.
    Bytes out = a.bytes();
    out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    return out;
}

// A count of SpellResults::kCount, then four int32 values per entry cycling 0..6.
Bytes SpellResultsFile() {
    ByteWriter w;
    w.I32(SpellResults::kCount);
    for (int i = 0; i < 4 * SpellResults::kCount; ++i) w.I32(i % 7);
    return w.bytes;
}

// Six int32 values, 24 bytes, make the first entry; an empty entry and a text entry complete the
// pack, which is built with kStagePackKey, the key the data pack target toggles with.
Bytes DataPackFile() {
    ByteWriter records;
    records.I32(8);
    records.I32(2);
    for (int i = 0; i < 4; ++i) records.I32(i * 100);
    const std::vector<DataPackEntryIn> entries = {
        {"events", records.bytes}, {"empty", {}}, {"text", Str("story line\r\n")}};
    Bytes out;
    BuildDataPack(entries, kStagePackKey, out);
    return out;
}

const char kSettings[] =
    "[config]\r\nwindowSize=4\r\nscreenType=2\r\nshotType=anti\r\nshotDraw=false\r\n"
    "shotTrans=3\r\nsptDraw=option\r\nskipFrame=true\r\nSE=40\r\nBGM=0\r\n"
    "button0=Z\r\nbutton1=Y\r\nbutton2=R\r\nbutton3=L\r\nbutton4=T\r\n";

// Writes each seed of a target into root/target.
bool WriteSeeds(const fs::path& root, const char* target, const std::vector<Bytes>& seeds, int& written) {
    // Seeds are named seed0, seed1 and so on; written counts each file, and the first failed write
    // stops the rest.
    fs::create_directories(root / target);
    int i = 0;
    for (const Bytes& b : seeds) {
        if (!WriteFile(root / target / ("seed" + std::to_string(i++)), b)) return false;
        ++written;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 on a wrong argument count and with 1 on any failed build or write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    // These two folders are made here because their seeds are written directly, not through
    // WriteSeeds.
    fs::create_directories(root / "archive_reader");
    fs::create_directories(root / "archive_decoder");

    // The list holds empty files, folders nested up to three deep and mixed-case names.
    const std::vector<PackFile> files = {
        {"Chars.png", Pattern(300, 1)},
        {"abcd", Text(2)},
        {"Empty.dat", {}},
        {"se/Shot.ogg", Pattern(200, 2)},
        {"model/Field/Ground.mqo", Text(60)},
        {"model/Field/deep/Rock.X", Text(8)},
        {"hollow", {}, true},
    };
    int written = 0;
    // Six versions, two compression modes and scrambled or plain give 24 archives, named like
    // v2-packed-plain.qzp for version 2, Always and plain.
    for (int version = 0; version <= 5; ++version)
        for (PackCompression c : {PackCompression::Never, PackCompression::Always})
            for (bool plain : {false, true}) {
                PackOptions options;
                options.version = version;
                options.compression = c;
                options.plain = plain;
                Bytes image;
                if (!BuildArchiveImage(files, options, image)) return 1;
                const std::string name = "v" + std::to_string(version) +
                                         (c == PackCompression::Always ? "-packed" : "-stored") +
                                         (plain ? "-plain" : "") + ".qzp";
                if (!WriteFile(root / "archive_reader" / name, image)) return 1;
                ++written;
            }

    // Text, 300 zeros, pseudo-random bytes, a single byte and nothing give five seeds, block0 to
    // block4, each the compressor's output for that input.
    const Bytes inputs[] = {Text(40), Bytes(300, 0), Pattern(500, 3), Bytes{'a'}, {}};
    int i = 0;
    for (const Bytes& in : inputs) {
        if (!WriteFile(root / "archive_decoder" / ("block" + std::to_string(i++)),
                       CompressArchiveData(in.data(), in.size())))
            return 1;
        ++written;
    }

    // A score file with the Stage1 unlock flag set to 1.
    ScoreData score;
    score.unlock[UnlockFlag::Stage1] = 1;
    // The && chain stops at the first target whose seeds fail to write.
    const bool game =
        WriteSeeds(root, "replay",
                   {Replay(ReplayMode::Story, 1), Replay(ReplayMode::Story, 3), Replay(ReplayMode::Practice, 2)},
                   written) &&
        WriteSeeds(root, "records", {score.Serialize(), SpellResultsFile()}, written) &&
        WriteSeeds(root, "data_pack", {DataPackFile()}, written) &&
        WriteSeeds(root, "config",
                   {Str(kSettings), Str("; kept\r\n[other]\r\nx=1\r\n[config]\r\nwindowSize=abc\r\nSE=\"7\"\r\n"),
                    Str("")},
                   written);
    if (!game) return 1;
    // With every write done this reports 38: 24 archives, 5 blocks, 3 replays, 2 record files, 1
    // data pack and 3 settings files.
    std::printf("fuzz_make_seeds: %d seeds in %s\n", written, root.c_str());
    return 0;
}
