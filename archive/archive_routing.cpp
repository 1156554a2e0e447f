/*
 * Routes the kit's twelve file operations either to loose files through the plain access table or
 * into resource archives that stand in for folders. A path is made absolute and walked from the
 * working folder down; the first folder with a sibling file named folder plus "." plus the archive
 * extension takes the rest of the path as the entry inside that archive, and that route is cached.
 * Opened archives sit in a fixed table of slots with use counts: each open archive file or search
 * holds one use until it is closed, and unused archives are closed when room is needed or the mode
 * changes. The shared state lives in one Layer guarded by a recursive mutex, so locked calls may
 * call each other; file handles carry a tag plus the file slot, and search ids are the search slot
 * plus one.
 */
#include "archive/archive_routing.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "archive/archive_reader.h"

namespace {

// Set in every handle this layer gives out, so even slot 0 yields a nonzero handle and zero can
// stay the failure value.
constexpr uint32_t kHandleTag = 0xF0000000u;
// Longer extensions, like empty ones, fall back to the default.
constexpr size_t kMaxExtension = 63;

// inArchive chooses between stream (with archiveIndex naming the slot whose use it holds) and
// loose, a handle from the plain table.
struct FileRecord {
    bool inArchive = false;
    int archiveIndex = -1;
    EntryStream stream;
    KitFileHandle loose = 0;
};

// useCount counts the open files and searches holding this archive; a slot at zero may be closed
// by ReleaseUnusedArchives.
struct ArchiveSlot {
    int useCount = 0;
    ArchiveState state;
    std::string path;
};

struct SearchRecord {
    bool inArchive = false;
    int archiveIndex = -1;
    ArchiveSearch search;
    int32_t loose = -1;
};

// One remembered route, so later paths under the same folder skip the walk; index is only a hint
// checked against the slot's path.
struct RouteCache {
    std::string directory;   // file-system path of the folder the archive stands for
    std::string archive;     // the archive's file-system path
    int index = -1;
};

struct Layer {
    std::recursive_mutex lock;
    bool started = false;
    bool archiveMode = false;
    std::string extension;
    std::vector<std::unique_ptr<FileRecord>> files =
        std::vector<std::unique_ptr<FileRecord>>(kMaxOpenResourceFiles);
    // firstFreeFile is the lowest slot that may be free: opening moves it past the slot taken,
    // closing moves it back down.
    int openFiles = 0;
    int firstFreeFile = 0;
    std::vector<std::unique_ptr<ArchiveSlot>> archives =
        std::vector<std::unique_ptr<ArchiveSlot>>(kMaxCachedArchives);
    int archiveCount = 0;
    std::vector<std::unique_ptr<SearchRecord>> searches;
    RouteCache route;
    // Counts only walks that found an archive, not cache hits.
    uint64_t walks = 0;
    std::set<std::string> reported;   // damaged archives already named in the log
};

Layer& L() {
    static Layer* layer = new Layer;   // lives for the whole run
    return *layer;
}

const FileAccessTable kArchiveTable = {
    OpenResourceFile,    CloseResourceFile,     TellResourceFile, SeekResourceFile,
    ReadResourceFile,    IsResourceFileAtEnd,   IsResourceFileIdle, SetResourceCurrentDir,
    GetResourceCurrentDir, FindFirstResource,   FindNextResource, CloseResourceFind};

// Compares all twelve function pointers, so a table differing in any one operation counts as
// custom.
bool SameTable(const FileAccessTable& a, const FileAccessTable& b) {
    return a.Open == b.Open && a.Close == b.Close && a.Tell == b.Tell && a.Seek == b.Seek &&
           a.Read == b.Read && a.Eof == b.Eof && a.IdleCheck == b.IdleCheck &&
           a.SetDir == b.SetDir && a.GetDir == b.GetDir && a.FindFirst == b.FindFirst &&
           a.FindNext == b.FindNext && a.FindClose == b.FindClose;
}

void Log(const std::string& line) { AppendLogLine(line.c_str()); }

void EnsureStarted() {
    if (!L().started) InitArchiveLayer();
}

// Out-of-range or empty slots are ignored and the count never goes below zero, so a stray drop
// cannot underflow.
void DropUse(int index) {
    Layer& l = L();
    if (index < 0 || index >= kMaxCachedArchives || !l.archives[index]) return;
    if (l.archives[index]->useCount > 0) --l.archives[index]->useCount;
}

FileRecord* RecordOf(KitFileHandle handle) {
    const uint32_t u = static_cast<uint32_t>(handle);
    // A handle without the tag bits, a slot past the table, or a closed slot all give null.
    if ((u & kHandleTag) != kHandleTag) return nullptr;
    const uint32_t slot = u & ~kHandleTag;
    if (slot >= static_cast<uint32_t>(kMaxOpenResourceFiles)) return nullptr;
    return L().files[slot].get();
}

SearchRecord* SearchOf(int32_t search) {
    Layer& l = L();
    // Ids are one-based: 0 and negatives are rejected, and id n reads slot n-1.
    if (search <= 0 || static_cast<size_t>(search) > l.searches.size()) return nullptr;
    return l.searches[static_cast<size_t>(search) - 1].get();
}

}  // namespace

// ---------------------------------------------------------------------------
// Mode, table and extension
// ---------------------------------------------------------------------------

const FileAccessTable& ArchiveFileAccessTable() { return kArchiveTable; }

// Custom means neither the plain set nor the archive set.
bool IsDefaultFileAccessTable() {
    const FileAccessTable& t = GetFileAccessTable();
    return SameTable(t, PlainFileAccessTable()) || SameTable(t, kArchiveTable);
}

void InstallFileAccessTable(const FileAccessTable* table) {
    std::lock_guard<std::recursive_mutex> guard(L().lock);
    if (table)
        GetFileAccessTable() = *table;
    else
        GetFileAccessTable() = L().archiveMode ? kArchiveTable : PlainFileAccessTable();
}

void EnableArchiveAccess(int flag) {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    const bool wanted = flag != 0;
    const FileAccessTable& wantedSet = wanted ? kArchiveTable : PlainFileAccessTable();
    // The kit's table may have been put back to its plain set behind our back (a test
    // harness does); the mode then follows the table actually installed.
    if (l.archiveMode == wanted && SameTable(GetFileAccessTable(), wantedSet)) return;
    // Only a default table is replaced; a caller's custom table stays installed while the mode
    // flag changes underneath it.
    const bool tableWasDefault = IsDefaultFileAccessTable();
    l.archiveMode = wanted;
    if (tableWasDefault) InstallFileAccessTable(nullptr);
    // A switch starts from a fresh route: archives nobody uses are closed, so one
    // replaced on disk since is read anew.
    l.route = RouteCache{};
    ReleaseUnusedArchives();
}

void SetArchiveExtension(const char* text) {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    // An empty, null or overlong text clears the setting, which GetArchiveExtension reports as
    // "DXA".
    if (text && *text && std::strlen(text) <= kMaxExtension)
        l.extension = text;
    else
        l.extension.clear();
    l.route = RouteCache{};   // a cached route names an archive of the old extension
}

const char* GetArchiveExtension() {
    return L().extension.empty() ? "DXA" : L().extension.c_str();
}

// ---------------------------------------------------------------------------
// Archives and routes
// ---------------------------------------------------------------------------

int ReleaseUnusedArchives() {
    // Returns how many slots were occupied on entry, counting those it just closed.
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    int seen = 0;
    for (auto& slot : l.archives) {
        if (!slot) continue;
        ++seen;
        if (slot->useCount <= 0) {
            slot.reset();
            --l.archiveCount;
        }
    }
    return seen;
}

void InitArchiveLayer() {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    // Setting started before releasing lets EnsureStarted see the layer as running on later calls.
    l.started = true;
    ReleaseUnusedArchives();
}

void EndArchiveLayer() {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    ReleaseUnusedArchives();
    l.route = RouteCache{};
    l.started = false;
}

int OpenCachedArchive(int hint, const char* archivePath) {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    if (!archivePath) return -1;
    // A hint is taken only when its slot still holds the same path; each success adds one use that
    // the caller must drop.
    if (hint >= 0 && hint < kMaxCachedArchives && l.archives[hint] &&
        l.archives[hint]->path == archivePath) {
        ++l.archives[hint]->useCount;
        return hint;
    }
    int free = -1;
    // The scan stops once it has seen every live slot and found a free one, or reached the end of
    // the table.
    for (int i = 0, found = 0; i < kMaxCachedArchives && (found < l.archiveCount || free < 0); ++i) {
        ArchiveSlot* slot = l.archives[i].get();
        if (!slot) {
            if (free < 0) free = i;
            continue;
        }
        ++found;
        if (slot->path == archivePath) {
            ++slot->useCount;
            return i;
        }
    }
    // With the table full, unused archives are closed and the first empty slot is searched again;
    // if every archive is still in use the open fails.
    if (l.archiveCount >= kMaxCachedArchives) {
        ReleaseUnusedArchives();
        if (l.archiveCount >= kMaxCachedArchives) return -1;
        free = -1;
        for (int i = 0; i < kMaxCachedArchives && free < 0; ++i)
            if (!l.archives[i]) free = i;
    }
    if (free < 0) return -1;
    std::unique_ptr<ArchiveSlot> slot(new (std::nothrow) ArchiveSlot);
    if (!slot) return -1;
    ArchiveOpenError error;
    if (OpenArchiveStream(slot->state, archivePath, nullptr, &error) != 0) {
        // A missing archive is normal and stays silent; any other failure is logged once per path,
        // as reported remembers it.
        if (error != ArchiveOpenError::Missing && l.reported.insert(archivePath).second)
            Log(std::string("アーカイブファイル ") + archivePath +
                " が壊れているため使いません\n");
        return -1;
    }
    slot->useCount = 1;
    slot->path = archivePath;
    l.archives[free] = std::move(slot);
    ++l.archiveCount;
    return free;
}

int RouteArchivePath(const char* path, int* index, std::string* archivePath, std::string* innerPath) {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    std::string full;
    size_t work = 0;
    if (!MakeFullPath(path, full, &work)) return -1;

    // dirLength is the folder's length in full, so the entry path starts just past its separator:
    // for "/w/data/a.png" and folder "/w/data" it is "a.png".
    auto found = [&](int idx, size_t dirLength, const std::string& archive) {
        if (index) *index = idx;
        if (archivePath) *archivePath = archive;
        if (innerPath) *innerPath = full.substr(dirLength + 1);
        return 0;
    };

    const RouteCache& cache = l.route;
    const size_t cached = cache.directory.size();
    // The path must lie strictly below the cached folder: "/w/data/x" matches folder "/w/data",
    // while "/w/database/x" and "/w/data" itself do not.
    if (cached > 0 && full.size() > cached + 1 && full.compare(0, cached, cache.directory) == 0 &&
        full[cached] == '/') {
        const int idx = OpenCachedArchive(cache.index, cache.archive.c_str());
        if (idx < 0) return -1;
        // The slot may have moved if the archive was closed and reopened, so the hint is
        // refreshed.
        l.route.index = idx;
        return found(idx, cached, l.route.archive);
    }

    // Walk the folders below the working folder, nearest the top first.
    for (size_t pos = work + 1;;) {
        const size_t sep = full.find('/', pos);
        if (sep == std::string::npos) return -1;   // only the file name is left
        std::string candidate = full.substr(0, sep) + "." + GetArchiveExtension();
        const int idx = OpenCachedArchive(-1, candidate.c_str());
        if (idx >= 0) {
            ++l.walks;
            l.route.directory = full.substr(0, sep);
            l.route.archive = candidate;
            l.route.index = idx;
            return found(idx, sep, candidate);
        }
        pos = sep + 1;
    }
}

// ---------------------------------------------------------------------------
// The twelve operations
// ---------------------------------------------------------------------------

KitFileHandle OpenResourceFile(const char* path, int mode, int ignored, int async) {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    EnsureStarted();
    if (l.openFiles >= kMaxOpenResourceFiles) {
        Log("同時に開けるファイルの数が限界を超えました\n");
        return 0;
    }
    int slot = l.firstFreeFile;
    while (slot < kMaxOpenResourceFiles && l.files[slot]) ++slot;
    if (slot >= kMaxOpenResourceFiles) return 0;
    std::unique_ptr<FileRecord> rec(new (std::nothrow) FileRecord);
    if (!rec) {
        Log("ファイルの情報を格納するメモリの確保に失敗しました\n");
        return 0;
    }
    int index = -1;
    std::string inner;
    if (RouteArchivePath(path, &index, nullptr, &inner) == 0) {
        // An archive lies on the path: the entry comes from it or not at all.
        rec->inArchive = true;
        rec->archiveIndex = index;
        // The entry reads through the slot's ArchiveState, which stays open because this record
        // holds a use on it.
        if (OpenEntryStream(rec->stream, l.archives[index]->state, inner.c_str(), async != 0) != 0) {
            if (rec->stream.damaged)
                Log(std::string("アーカイブ内のファイル ") + path + " が壊れています\n");
            DropUse(index);
            return 0;
        }
    } else {
        // No archive on the path: the plain table opens the file, and its zero handle means
        // failure.
        rec->loose = PlainFileAccessTable().Open(path, mode, ignored, async);
        if (!rec->loose) return 0;
    }
    l.files[slot] = std::move(rec);
    ++l.openFiles;
    l.firstFreeFile = slot + 1;
    // The returned handle is the tag ORed with the slot, e.g. slot 3 gives 0xF0000003.
    return static_cast<KitFileHandle>(kHandleTag | static_cast<uint32_t>(slot));
}

int CloseResourceFile(KitFileHandle handle) {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    FileRecord* rec = RecordOf(handle);
    if (!rec) return -1;
    if (rec->inArchive) {
        DropUse(rec->archiveIndex);
        CloseEntryStream(rec->stream);
    } else {
        PlainFileAccessTable().Close(rec->loose);
    }
    // The slot is recovered from the handle just as RecordOf found it.
    const int slot = static_cast<int>(static_cast<uint32_t>(handle) & ~kHandleTag);
    l.files[slot].reset();
    --l.openFiles;
    if (slot < l.firstFreeFile) l.firstFreeFile = slot;
    return 0;
}

int64_t TellResourceFile(KitFileHandle handle) {
    FileRecord* rec = RecordOf(handle);
    if (!rec) return -1;
    return rec->inArchive ? TellEntryStream(rec->stream) : PlainFileAccessTable().Tell(rec->loose);
}

int SeekResourceFile(KitFileHandle handle, int64_t offset, int origin) {
    FileRecord* rec = RecordOf(handle);
    if (!rec) return -1;
    return rec->inArchive ? SeekEntryStream(rec->stream, offset, origin)
                          : PlainFileAccessTable().Seek(rec->loose, offset, origin);
}

int64_t ReadResourceFile(void* buffer, size_t size, size_t count, KitFileHandle handle) {
    FileRecord* rec = RecordOf(handle);
    if (!rec) return -1;
    if (!rec->inArchive) return PlainFileAccessTable().Read(buffer, size, count, rec->loose);
    if (size == 0 || count == 0) return 0;
    size_t total;
    // size times count overflowing size_t fails the read instead of reading a wrapped length.
    if (__builtin_mul_overflow(size, count, &total)) return -1;
    const int64_t got = ReadEntryStream(rec->stream, buffer, total);
    // The result is whole items: with size 4, count 3 and 10 bytes read it returns 2, and the two
    // extra bytes are consumed without being counted.
    return got < 0 ? -1 : got / static_cast<int64_t>(size);
}

int IsResourceFileAtEnd(KitFileHandle handle) {
    FileRecord* rec = RecordOf(handle);
    if (!rec) return -1;
    return rec->inArchive ? IsEntryStreamAtEnd(rec->stream) : PlainFileAccessTable().Eof(rec->loose);
}

int IsResourceFileIdle(KitFileHandle handle) {
    FileRecord* rec = RecordOf(handle);
    if (!rec) return -1;
    return rec->inArchive ? FinishEntryRead(rec->stream) : PlainFileAccessTable().IdleCheck(rec->loose);
}

// Current-directory calls always go to the plain table, so they never look inside an archive.
int SetResourceCurrentDir(const char* path) { return PlainFileAccessTable().SetDir(path); }

int GetResourceCurrentDir(char* buffer) { return PlainFileAccessTable().GetDir(buffer); }

int32_t FindFirstResource(const char* pattern, KitFindRecord* record) {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    EnsureStarted();
    std::unique_ptr<SearchRecord> sr(new (std::nothrow) SearchRecord);
    if (!sr) return -1;
    int index = -1;
    std::string inner;
    // A search routes just like an open: an archive on the pattern's path is searched alone, with
    // no loose files mixed in.
    if (RouteArchivePath(pattern, &index, nullptr, &inner) == 0) {
        sr->inArchive = true;
        sr->archiveIndex = index;
        if (FindFirstArchiveEntry(l.archives[index]->state, inner.c_str(), sr->search, record) != 0) {
            DropUse(index);
            return -1;
        }
    } else {
        sr->loose = PlainFileAccessTable().FindFirst(pattern, record);
        if (sr->loose == -1) return -1;
    }
    // The first empty slot is reused before the list grows, so ids of closed searches come back.
    for (size_t i = 0; i < l.searches.size(); ++i) {
        if (!l.searches[i]) {
            l.searches[i] = std::move(sr);
            return static_cast<int32_t>(i + 1);
        }
    }
    l.searches.push_back(std::move(sr));
    return static_cast<int32_t>(l.searches.size());
}

int FindNextResource(int32_t search, KitFindRecord* record) {
    SearchRecord* sr = SearchOf(search);
    if (!sr) return -1;
    return sr->inArchive ? FindNextArchiveEntry(sr->search, record)
                         : PlainFileAccessTable().FindNext(sr->loose, record);
}

int CloseResourceFind(int32_t search) {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    SearchRecord* sr = SearchOf(search);
    if (!sr) return -1;
    if (sr->inArchive)
        DropUse(sr->archiveIndex);
    else
        PlainFileAccessTable().FindClose(sr->loose);
    // Only the slot is emptied, so the list never shrinks and the ids of other searches stay
    // valid.
    l.searches[static_cast<size_t>(search) - 1].reset();
    return 0;
}

ArchiveLayerStats GetArchiveLayerStats() {
    Layer& l = L();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    // The counts are read under the lock so the three belong to the same moment.
    return ArchiveLayerStats{l.openFiles, l.archiveCount, l.walks};
}
