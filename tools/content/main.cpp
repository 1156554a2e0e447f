// velmora_content: builds the game's sounds, music, models, texts and data packs
// from content/ into the working folder.
//   velmora_content <content dir> <game dir> [--only part,part] [--threads n] [--quiet]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/content_build.h"

// Exits with 2 on a usage error, 1 when the build fails, 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: velmora_content <content dir> <game dir> [--only text,sound,music,model,pack] "
                     "[--threads n] [--quiet]\n");
        return 2;
    }
    content::BuildOptions o;
    o.contentDir = argv[1];
    o.gameDir = argv[2];
    for (int i = 3; i < argc; ++i) {
        // An option missing its value falls through to the unknown-option branch.
        if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
            std::string list = argv[++i];
            size_t p = 0;
            // `<=` lets the piece after the last comma be taken; empty pieces are skipped, so
            // "text,,sound" gives text and sound.
            while (p <= list.size()) {
                size_t c = list.find(',', p);
                if (c == std::string::npos) c = list.size();
                if (c > p) o.only.push_back(list.substr(p, c - p));
                p = c + 1;
            }
        } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
            // atoi gives 0 for text that is not a number.
            o.threads = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--quiet")) {
            o.quiet = true;
        } else {
            std::fprintf(stderr, "velmora_content: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    content::BuildReport report;
    bool ok = content::BuildContent(o, report);
    // Build errors are printed whether or not the build succeeded.
    for (const auto& e : report.errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!ok) {
        std::fprintf(stderr, "velmora_content: content build failed, nothing written\n");
        return 1;
    }
    if (!o.quiet)
        std::printf("velmora_content: %zu files written, %d unchanged, %.2f s\n", report.written.size(),
                    report.unchanged, report.seconds);
    return 0;
}
