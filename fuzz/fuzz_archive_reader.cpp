// Fuzz target: an archive image is opened from memory and as a file; every folder is
// listed, every entry looked up (in another case) and read whole, with seeks. A
// damaged archive must fail to open or read cleanly, and a caller's image must come
// back exactly as it was given.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_reader.h"

namespace {

// Walk enters subfolders only while depth is below this, so deeper folders are counted but not
// listed.
constexpr int kMaxDepth = 6;
// Shared by the whole walk through Budget; entries, including "." and "..", count before they are
// skipped, and the walk stops at the 401st.
constexpr int kMaxEntries = 400;
constexpr uint64_t kMaxBytes = 1u << 24;

// Only ASCII letters change; every other byte, including backslashes, passes through as is.
std::string FlipCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

struct Budget {
    int entries = 0;
    uint64_t bytes = 0;
};

void ReadEntry(ArchiveState& st, const std::string& path, Budget& budget) {
    EntryStream s;
    if (OpenEntryStream(s, st, FlipCase(path).c_str()) != 0) return;
    uint8_t buf[4096];
    int64_t n;
    // The loop ends on end of entry, on a failed read (n <= 0) or once the byte budget is spent,
    // which may be partway through an entry.
    while (budget.bytes < kMaxBytes && (n = ReadEntryStream(s, buf, sizeof buf)) > 0)
        budget.bytes += static_cast<uint64_t>(n);
    // These seeks and reads run even after a failed read, so stream positions past the end and in
    // the middle are exercised too.
    SeekEntryStream(s, -3, 2);
    ReadEntryStream(s, buf, 8);
    SeekEntryStream(s, TellEntryStream(s) / 2, 0);
    ReadEntryStream(s, buf, 1);
    IsEntryStreamAtEnd(s);
    CloseEntryStream(s);
}

void Walk(ArchiveState& st, const std::string& folder, int depth, Budget& budget) {
    ArchiveSearch search;
    KitFindRecord rec;
    const std::string pattern = folder + "*";
    for (int r = FindFirstArchiveEntry(st, pattern.c_str(), search, &rec); r == 0;
         r = FindNextArchiveEntry(search, &rec)) {
        if (++budget.entries > kMaxEntries) return;
        const std::string name = rec.name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + name;
        if (!rec.isDirectory) {
            ReadEntry(st, path, budget);
        } else if (depth < kMaxDepth) {
            // The trailing backslash lets the next pattern become the folder plus "*".
            Walk(st, path + "\\", depth + 1, budget);
            // Steps back out only when entering succeeded, so the current folder is unchanged
            // after each subfolder.
            if (ChangeArchiveDirectory(st, path.c_str(), true) == 0) ChangeArchiveDirectory(st, "..", true);
        }
    }
}

void Exercise(ArchiveState& st) {
    Budget budget;
    Walk(st, "\\", 0, budget);
    ArchiveFileInfo info;
    FindArchiveEntry("a\\b\\c.png", st, &info);
    ChangeArchiveDirectory(st, "\\", false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy, so the memcmp below notices any write into the image the archive was given.
    std::vector<uint8_t> image(data, data + size);
    {
        ArchiveState st;
        if (OpenArchiveFromMemory(st, image.data(), image.size()) == 0) {
            Exercise(st);
            CloseArchive(st);
        }
        if (size > 0 && std::memcmp(image.data(), data, size) != 0) std::abort();
    }

    // An in-memory file whose /proc path lets the file-opening route run without touching disk.
    const int fd = memfd_create("qzp", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size == 0 || write(fd, data, size) == static_cast<ssize_t>(size)) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        ArchiveState st;
        if (OpenArchiveStream(st, path) == 0) Exercise(st);
        // Runs whether or not the open succeeded.
        CloseAndClearArchive(st);
    }
    close(fd);
    return 0;
}
