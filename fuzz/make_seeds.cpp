// Writes the fuzz seed corpus with the packer: archives of every version, stored and
// compressed, scrambled and plain, with nested folders and mixed case; and blocks
// for the decoder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_packer.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

bool WriteFile(const fs::path& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

Bytes Text(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i) s += "Vertex " + std::to_string(i % 7) + " 1.5 -2\r\n";
    return Bytes(s.begin(), s.end());
}

Bytes Pattern(size_t n, uint32_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = static_cast<uint8_t>(seed >> 16);
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    fs::create_directories(root / "archive_reader");
    fs::create_directories(root / "archive_decoder");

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

    const Bytes inputs[] = {Text(40), Bytes(300, 0), Pattern(500, 3), Bytes{'a'}, {}};
    int i = 0;
    for (const Bytes& in : inputs) {
        if (!WriteFile(root / "archive_decoder" / ("block" + std::to_string(i++)),
                       CompressArchiveData(in.data(), in.size())))
            return 1;
        ++written;
    }
    std::printf("fuzz_make_seeds: %d seeds in %s\n", written, root.c_str());
    return 0;
}
