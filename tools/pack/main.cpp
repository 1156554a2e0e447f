// velmora_pack: packs the game folder's resource folders into archives, and measures
// loading through the archives against loose files.
//
//   velmora_pack <content dir> <game dir>
//       Packs img, se, bgm, model_base, model_object and model of the game folder
//       into img.qzp etc. beside them, checks every archive against its folder, then
//       moves each packed folder out of the working folder into "<game dir>-loose",
//       so the game reads its resources from the archives only. dat stays loose.
//   velmora_pack --bench <game dir> [rounds]
//       Reads every resource through the archives of <game dir> and as loose files
//       from "<game dir>-loose", alternating, and prints the fastest, median and
//       slowest round of each mode side by side with their ratios.
//   velmora_pack --bench-generated [rounds]
//       The same on a generated set of the default content set's size.
//   velmora_pack --folder <folder> <archive> [--version N] [--plain]
//       Packs one folder (any version; --plain leaves it unscrambled, for debugging).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_packer.h"
#include "archive/archive_routing.h"
#include "platform/kit.h"

namespace fs = std::filesystem;

namespace {

const char* const kPackedFolders[] = {"img", "se", "bgm", "model_base", "model_object", "model"};

fs::path LooseRootFor(const fs::path& gameDir) {
    fs::path g = gameDir;
    if (!g.has_filename()) g = g.parent_path();
    return g.parent_path() / (g.filename().string() + "-loose");
}

// Moves a folder (rename, or copy and delete across file systems).
bool MoveFolder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::remove_all(to, ec);
    fs::create_directories(to.parent_path(), ec);
    fs::rename(from, to, ec);
    if (!ec) return true;
    ec.clear();
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec) return false;
    fs::remove_all(from, ec);
    return !ec;
}

int Pack(const fs::path& gameDir) {
    const fs::path looseRoot = LooseRootFor(gameDir);
    int failures = 0;
    for (const char* name : kPackedFolders) {
        const fs::path folder = gameDir / name;
        const fs::path archive = gameDir / (std::string(name) + ".qzp");
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            if (fs::exists(archive, ec))
                std::printf("velmora_pack: %s: no folder, keeping %s\n", name, archive.c_str());
            continue;
        }
        std::string error;
        std::vector<PackFile> files;
        std::vector<uint8_t> image;
        PackOptions options;
        if (!CollectFolderFiles(folder.string(), files, &error) ||
            !BuildArchiveImage(files, options, image, &error) ||
            !WriteArchiveFile(archive.string(), image, &error) ||
            !VerifyArchive(archive.string(), files, &error)) {
            std::fprintf(stderr, "velmora_pack: %s: %s\n", name, error.c_str());
            ++failures;
            continue;
        }
        uint64_t loose = 0;
        size_t count = 0;
        for (const PackFile& f : files)
            if (!f.directory) {
                loose += f.data.size();
                ++count;
            }
        if (!MoveFolder(folder, looseRoot / name)) {
            std::fprintf(stderr, "velmora_pack: cannot move %s out of the game folder\n", folder.c_str());
            ++failures;
            continue;
        }
        std::printf("velmora_pack: %s.qzp: %zu files, %llu bytes -> %zu bytes\n", name, count,
                    static_cast<unsigned long long>(loose), image.size());
    }
    return failures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Benchmark
// ---------------------------------------------------------------------------

std::vector<std::string> ResourcePaths(const fs::path& looseRoot) {
    std::vector<std::string> paths;
    for (const char* name : kPackedFolders) {
        std::error_code ec;
        if (!fs::is_directory(looseRoot / name, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(looseRoot / name, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            std::string p = fs::relative(it->path(), looseRoot).generic_string();
            std::replace(p.begin(), p.end(), '/', '\\');
            paths.push_back(p);
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Reads every path whole through the kit's table; returns seconds, or -1 on a failure.
double LoadAll(const std::vector<std::string>& paths, uint64_t& checksum, uint64_t& bytes) {
    std::vector<uint8_t> data;
    checksum = 1469598103934665603ULL;
    bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& p : paths) {
        if (!ReadWholeKitFile(p.c_str(), data)) {
            std::fprintf(stderr, "velmora_pack: cannot read %s\n", p.c_str());
            return -1;
        }
        bytes += data.size();
        for (size_t i = 0; i < data.size(); i += 64) checksum = (checksum ^ data[i]) * 1099511628211ULL;
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

// The fastest, middle and slowest of a mode's rounds: rounds that alternate fast and
// slow hide behind a median alone.
struct Spread {
    double min, median, max;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return Spread{v.front(), v[v.size() / 2], v.back()};
}

int Bench(const fs::path& gameDir, const fs::path& looseRoot, int rounds) {
    const std::vector<std::string> paths = ResourcePaths(looseRoot);
    if (paths.empty()) {
        std::fprintf(stderr, "velmora_pack: no loose resources under %s\n", looseRoot.c_str());
        return 1;
    }
    SetArchiveExtension("qzp");
    std::vector<double> archiveTimes, looseTimes;
    uint64_t looseSum = 0, archiveSum = 0, bytes = 0;
    for (int r = 0; r <= rounds; ++r) {   // round 0 warms the page cache
        for (int pass = 0; pass < 2; ++pass) {
            const bool archives = (pass == 0) == (r % 2 == 0);
            std::error_code ec;
            fs::current_path(archives ? gameDir : looseRoot, ec);
            if (ec) return 1;
            if (archives) {
                EnableArchiveAccess(1);
                EndArchiveLayer();   // every round opens the archives anew
            } else {
                EnableArchiveAccess(0);
            }
            double t = LoadAll(paths, archives ? archiveSum : looseSum, bytes);
            if (t < 0) return 1;
            if (r > 0) (archives ? archiveTimes : looseTimes).push_back(t);
        }
    }
    EnableArchiveAccess(0);
    if (archiveSum != looseSum) {
        std::fprintf(stderr, "velmora_pack: archive and loose bytes differ\n");
        return 1;
    }
    const Spread a = SpreadOf(archiveTimes), l = SpreadOf(looseTimes);
    std::printf("velmora_pack: %zu files, %.1f MiB, %d rounds\n", paths.size(), bytes / 1048576.0, rounds);
    std::printf("                   min     median      max  (ms)\n");
    std::printf("  loose files: %8.2f %8.2f %8.2f\n", l.min * 1e3, l.median * 1e3, l.max * 1e3);
    std::printf("  archives:    %8.2f %8.2f %8.2f\n", a.min * 1e3, a.median * 1e3, a.max * 1e3);
    std::printf("  ratio:       %8.3f %8.3f %8.3f  (archives / loose)\n", a.min / l.min,
                a.median / l.median, a.max / l.max);
    return 0;
}

// A generated set shaped like the default content: pictures and Ogg streams that do
// not compress, wave sounds and text models that do.
bool GenerateSet(const fs::path& gameDir) {
    std::mt19937 rng(20261214);
    auto randomBytes = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v) b = static_cast<uint8_t>(rng());
        return v;
    };
    auto textBytes = [&](size_t n) {
        std::string s;
        while (s.size() < n)
            s += "\t\tvertex " + std::to_string(rng() % 1000) + ".000 " + std::to_string(rng() % 100) +
                 ".500 -" + std::to_string(rng() % 50) + ".250\r\n";
        return std::vector<uint8_t>(s.begin(), s.end());
    };
    struct Kind { const char* folder; const char* ext; int count; size_t size; bool text; } kinds[] = {
        {"img", ".png", 60, 120000, false}, {"img", ".jpg", 2, 300000, false},
        {"se", ".ogg", 60, 15000, false},   {"se", ".wav", 4, 60000, true},
        {"bgm", ".ogg", 5, 1500000, false}, {"model_base", ".mqo", 6, 80000, true},
        {"model_object", ".x", 7, 40000, true}, {"model", ".mqo", 4, 50000, true}};
    for (const Kind& k : kinds) {
        std::error_code ec;
        fs::create_directories(gameDir / k.folder, ec);
        for (int i = 0; i < k.count; ++i) {
            std::vector<uint8_t> d = k.text ? textBytes(k.size) : randomBytes(k.size);
            FILE* f = std::fopen((gameDir / k.folder / (std::string("Res") + std::to_string(i) + k.ext)).c_str(), "wb");
            if (!f) return false;
            std::fwrite(d.data(), 1, d.size(), f);
            std::fclose(f);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--bench") == 0) {
        const fs::path gameDir = fs::absolute(argv[2]);
        const int rounds = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 9;
        return Bench(gameDir, LooseRootFor(gameDir), rounds);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--bench-generated") == 0) {
        const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 9;
        char tmpl[] = "/tmp/velmora-bench-XXXXXX";
        if (!mkdtemp(tmpl)) return 1;
        const fs::path gameDir = fs::path(tmpl) / "game";
        int rc = GenerateSet(gameDir) ? Pack(gameDir) : 1;
        if (rc == 0) rc = Bench(gameDir, LooseRootFor(gameDir), rounds);
        std::error_code ec;
        fs::current_path("/", ec);
        fs::remove_all(tmpl, ec);
        return rc;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--folder") == 0) {
        PackOptions options;
        for (int i = 4; i < argc; ++i) {
            if (std::strcmp(argv[i], "--plain") == 0) options.plain = true;
            else if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc) options.version = std::atoi(argv[++i]);
            else return 2;
        }
        std::string error;
        if (!PackFolder(argv[2], argv[3], options, &error)) {
            std::fprintf(stderr, "velmora_pack: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: velmora_pack <content dir> <game dir>\n"
                     "       velmora_pack --bench <game dir> [rounds]\n"
                     "       velmora_pack --bench-generated [rounds]\n"
                     "       velmora_pack --folder <folder> <archive> [--version N] [--plain]\n");
        return 2;
    }
    return Pack(fs::absolute(argv[2]));
}
