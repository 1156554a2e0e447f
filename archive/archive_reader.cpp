/*
 * Opens a .qzp archive, either from a file descriptor or from a caller's image in memory, and
 * answers path lookups, entry streams and wildcard listings from it. Opening reads and descrambles
 * the archive header. It then copies the header block (name table, file table, directory table)
 * into blockStorage and checks every reachable directory and file. Lookups walk paths from
 * ArchiveState's current directory with search keys, reading headers from that checked copy.
 * Streams read file data through ReadAt, descrambling and decoding as needed. An EntryStream or
 * ArchiveSearch keeps a pointer to its ArchiveState, which must stay open while they are used.
 */
#include "archive/archive_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unordered_set>

#include "archive/archive_codec.h"

using namespace qzp;

namespace {

// Work limit of the open-time check: directories whose child lists add up to more
// headers than this make the archive count as damaged.
constexpr uint64_t kMaxHeaderVisits = 16u << 20;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

void SetError(ArchiveOpenError* error, ArchiveOpenError value) {
    if (error) *error = value;
}

// Reads from the archive's bytes (file or image) at an absolute offset; returns the
// number of bytes read.
size_t ReadAt(const ArchiveState& st, uint64_t offset, void* buffer, size_t length) {
    if (length == 0) return 0;
    if (st.image) {
        if (offset >= st.imageSize) return 0;
        size_t n = static_cast<size_t>(std::min<uint64_t>(length, st.imageSize - offset));
        std::memcpy(buffer, st.image + offset, n);
        return n;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // pread reads at an offset without moving a file position. It is retried on EINTR and stops at
    // end of file or another error, so a short count means the range ran past the file.
    while (done < length) {
        ssize_t r = ::pread(st.fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

// There are no bounds checks here; headerOffset is expected to be one that ValidateHeaderBlock
// covered. Versions 0 and 1 report kStoredRaw, so their files always count as uncompressed.
ArchiveFileInfo ParseFileHeader(const ArchiveState& st, uint32_t headerOffset) {
    const uint8_t* h = st.block + st.fileTableOffset + headerOffset;
    ArchiveFileInfo info;
    info.headerOffset = headerOffset;
    info.nameOffset = Get32(h + kFhName);
    info.attributes = Get32(h + kFhAttributes);
    info.creationTime = Get64(h + kFhCreation);
    info.lastAccessTime = Get64(h + kFhLastAccess);
    info.lastWriteTime = Get64(h + kFhLastWrite);
    info.dataOffset = Get32(h + kFhData);
    info.size = Get32(h + kFhSize);
    info.storedSize = VersionCanCompress(st.version) ? Get32(h + kFhStored) : kStoredRaw;
    return info;
}

const uint8_t* DirectoryAt(const ArchiveState& st, uint32_t dir) {
    return st.block + st.dirTableOffset + dir;
}

// Visits every directory reachable from the root through child headers and parent
// links, checking that each lies inside the header block and that every file's data
// lies inside the archive. fileHeaders, when given, collects the file headers seen.
bool ValidateHeaderBlock(const ArchiveState& st, std::vector<uint32_t>* fileHeaders) {
    const uint64_t blockSize = st.blockSize;
    const uint64_t fh = FileHeaderSize(st.version);
    // Written as a subtraction so offset + length can never overflow. With blockSize 100, (96, 4)
    // passes and (97, 4) fails.
    auto inBlock = [&](uint64_t offset, uint64_t length) {
        return offset <= blockSize && length <= blockSize - offset;
    };
    if (!inBlock(st.fileTableOffset, 0) || !inBlock(st.dirTableOffset, kDirectorySize)) return false;

    // seen holds the directory offsets already queued, which stops cycles through parent links or
    // repeated child headers. Parents are walked too, since ".." can reach them.
    std::unordered_set<uint32_t> seen{kRootDirectoryOffset};
    std::vector<uint32_t> pending{kRootDirectoryOffset};
    std::unordered_set<uint32_t> filesSeen;
    uint64_t visits = 0;
    while (!pending.empty()) {
        const uint32_t dir = pending.back();
        pending.pop_back();
        if (!inBlock(uint64_t{st.dirTableOffset} + dir, kDirectorySize)) return false;
        const uint8_t* d = DirectoryAt(st, dir);
        const uint32_t own = Get32(d + kDirOwnHeader);
        const uint32_t parent = Get32(d + kDirParent);
        const uint32_t count = Get32(d + kDirCount);
        const uint32_t first = Get32(d + kDirFirst);
        if (!inBlock(uint64_t{st.fileTableOffset} + own, fh)) return false;
        if (parent != kNoParent && seen.insert(parent).second) pending.push_back(parent);
        if (count == 0) continue;
        // A directory's children are count consecutive headers from first, checked as one range
        // before any is read.
        if (!inBlock(uint64_t{st.fileTableOffset} + first, uint64_t{count} * fh)) return false;
        visits += count;
        // visits counts headers across all directories, so overlapping child ranges cannot make
        // this check run unbounded.
        if (visits > kMaxHeaderVisits) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t headerOffset = first + static_cast<uint32_t>(i * fh);
            const ArchiveFileInfo info = ParseFileHeader(st, headerOffset);
            if (!inBlock(info.nameOffset, 4)) return false;
            const uint16_t units = Get16(st.block + info.nameOffset);
            // A name entry is 4 bytes of units and check, then units*4 bytes of search form, then
            // units*4 bytes of stored name. FindInDirectory and ArchiveEntryName read them with no
            // further checks.
            if (units == 0 || !inBlock(uint64_t{info.nameOffset} + 4, uint64_t{units} * 8)) return false;
            if (info.IsDirectory()) {
                if (seen.insert(info.dataOffset).second) pending.push_back(info.dataOffset);
                continue;
            }
            const uint64_t start = uint64_t{st.dataStart} + info.dataOffset;
            if (info.IsCompressed()) {
                if (info.storedSize < kBlockHeaderSize) return false;
                // Example: a stored size of 13 leaves 4 token bytes, so at most 4 * 2049 = 8196
                // unpacked bytes may be claimed.
                if (uint64_t{info.size} > (uint64_t{info.storedSize} - kBlockHeaderSize) * kMaxExpansion)
                    return false;
                if (start + info.storedSize > st.archiveSize) return false;
            } else if (start + info.size > st.archiveSize) {
                return false;
            }
            // filesSeen lists each file header once even when two directories list it, so
            // ToggleImageScramble never flips the same data twice, which would undo it.
            if (fileHeaders && filesSeen.insert(headerOffset).second) fileHeaders->push_back(headerOffset);
        }
    }
    return true;
}

// Reads the header at offset 0 through one of the keys. Returns false when the magic
// is wrong under both.
bool ReadHeader(ArchiveState& st, const char* keyString, ArchiveOpenError* error) {
    uint8_t raw[28] = {};
    // The first eight bytes hold the magic, version and block size: enough to test a key and learn
    // the header's full size.
    if (ReadAt(st, 0, raw, 8) != 8) {
        SetError(error, ArchiveOpenError::NotArchive);
        return false;
    }
    uint8_t head[28];
    // The first attempt uses the key built from keyString, the second the all-zero key that reads
    // an unscrambled archive. st.key keeps whichever one made the magic come out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 0)
            BuildArchiveKey(keyString, st.key);
        else
            BuildSecondArchiveKey(st.key);
        std::memcpy(head, raw, 8);
        XorArchiveBytes(8, head, 0, st.key);
        if (Get16(head) == kMagic) break;
        if (attempt == 1) {
            SetError(error, ArchiveOpenError::NotArchive);
            return false;
        }
    }
    st.version = Get16(head + 2);
    if (st.version > kMaxVersion) {
        SetError(error, ArchiveOpenError::BadVersion);
        return false;
    }
    // The remaining 16 or 20 bytes are descrambled from position 8, continuing the same keyed run.
    const size_t size = HeaderSize(st.version);
    if (ReadAt(st, 8, head + 8, size - 8) != size - 8) {
        SetError(error, ArchiveOpenError::Damaged);
        return false;
    }
    XorArchiveBytes(size - 8, head + 8, 8, st.key);
    st.blockSize = Get32(head + 4);
    st.dataStart = Get32(head + 8);
    st.blockOffset = Get32(head + 12);
    st.fileTableOffset = Get32(head + 16);
    st.dirTableOffset = Get32(head + 20);
    st.codePage = st.version >= 4 ? Get32(head + 24) : 0;
    st.codePageClass = CodePageClass(st.codePage);
    // Class 0 uses the same lead-byte ranges as code page 932.
    if (st.codePageClass == 0) st.codePage = 0;
    // Only the overall ranges are checked here; offsets inside the block are left to
    // ValidateHeaderBlock.
    if (st.dataStart > st.archiveSize ||
        uint64_t{st.blockOffset} + st.blockSize > st.archiveSize) {
        SetError(error, ArchiveOpenError::Damaged);
        return false;
    }
    return true;
}

// Reads, descrambles and checks the header block into blockStorage.
bool LoadHeaderBlock(ArchiveState& st, ArchiveOpenError* error) {
    try {
        // blockSize comes from the file and may be up to 4 GiB, so a failed allocation is reported
        // rather than thrown.
        st.blockStorage.assign(st.blockSize, 0);
    } catch (const std::bad_alloc&) {
        SetError(error, ArchiveOpenError::OutOfMemory);
        return false;
    }
    if (ReadAt(st, st.blockOffset, st.blockStorage.data(), st.blockSize) != st.blockSize) {
        SetError(error, ArchiveOpenError::ReadError);
        return false;
    }
    // Version 5 keys the block from position 0. Older versions continue the whole-file run, so the
    // block's key position is its absolute offset.
    XorArchiveBytes(st.blockSize, st.blockStorage.data(), st.version >= 5 ? 0 : st.blockOffset,
                    st.key);
    st.block = st.blockStorage.data();
    if (!ValidateHeaderBlock(st, nullptr)) {
        SetError(error, ArchiveOpenError::Damaged);
        return false;
    }
    return true;
}

// Toggles the scrambling of a caller's image in place (the same call undoes it).
void ToggleImageScramble(ArchiveState& st) {
    // XOR at the same key positions is its own inverse, so this one routine descrambles at open
    // and rescrambles at close. It needs st.key, st.version and the block copy to be set.
    if (st.version < 5) {
        XorArchiveBytes(st.imageSize, st.image, 0, st.key);
        return;
    }
    XorArchiveBytes(HeaderSize(st.version), st.image, 0, st.key);
    XorArchiveBytes(st.blockSize, st.image + st.blockOffset, 0, st.key);
    std::vector<uint32_t> files;
    // The file list comes from the checked block copy, not the image, so descrambling cannot
    // change which ranges get toggled.
    ValidateHeaderBlock(st, &files);
    for (uint32_t h : files) {
        const ArchiveFileInfo info = ParseFileHeader(st, h);
        const uint32_t n = info.IsCompressed() ? info.storedSize : info.size;
        XorArchiveBytes(n, st.image + st.dataStart + info.dataOffset, info.size, st.key);
    }
}

uint32_t ParentOf(const ArchiveState& st, uint32_t dir) {
    return Get32(DirectoryAt(st, dir) + kDirParent);
}

// Linear search of one directory's headers; the first header of the kind sought
// whose units, check and search form equal the key's wins.
bool FindInDirectory(const ArchiveState& st, uint32_t dir, const ArchiveSearchKey& key,
                     bool wantDirectory, uint32_t* headerOffset) {
    // A key whose form length disagrees with its unit count never matches.
    if (key.form.size() != size_t{key.units} * 4) return false;
    const uint8_t* d = DirectoryAt(st, dir);
    const uint32_t count = Get32(d + kDirCount);
    const uint32_t first = Get32(d + kDirFirst);
    const uint32_t fh = static_cast<uint32_t>(FileHeaderSize(st.version));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t off = first + i * fh;
        const uint8_t* h = st.block + st.fileTableOffset + off;
        const bool isDir = (Get32(h + kFhAttributes) & kAttrDirectory) != 0;
        if (isDir != wantDirectory) continue;
        const uint8_t* name = st.block + Get32(h + kFhName);
        // Units and check are a cheap first filter; the form comparison decides.
        if (Get16(name) != key.units || Get16(name + 2) != key.check) continue;
        if (std::memcmp(name + 4, key.form.data(), key.form.size()) != 0) continue;
        *headerOffset = off;
        return true;
    }
    return false;
}

// Moves from dir through one component: "." stays, ".." goes up, a name goes down.
bool StepDirectory(const ArchiveState& st, uint32_t& dir, const char* component, size_t length,
                   const ArchiveSearchKey& key) {
    if (length == 1 && component[0] == '.') return true;
    if (length == 2 && component[0] == '.' && component[1] == '.') {
        const uint32_t parent = ParentOf(st, dir);
        // ".." at the root fails rather than staying put.
        if (dir == kRootDirectoryOffset || parent == kNoParent) return false;
        dir = parent;
        return true;
    }
    uint32_t h;
    if (!FindInDirectory(st, dir, key, true, &h)) return false;
    // A directory header's data field holds its directory-table offset.
    dir = ParseFileHeader(st, h).dataOffset;
    return true;
}

// The one walk of an archive path. From dir, or from the root when the path begins
// with a separator, it enters the path's components in turn ("." stays, ".." goes
// up; runs of separators count as one, a trailing one is ignored). With lastIsEntry
// the component after the last separator is left for the caller: the walk stops
// with p on it (at the end when the path ends with a separator) and key built for
// it. False when a component cannot be entered: dir is then where the walk stopped
// and key that component's. key is left alone when the path has no component.
bool WalkArchivePath(const ArchiveState& st, uint32_t& dir, const char*& p, ArchiveSearchKey& key,
                     bool lastIsEntry) {
    if (IsSeparator(*p)) {
        dir = kRootDirectoryOffset;
        while (IsSeparator(*p)) ++p;
    }
    while (*p) {
        const size_t n = BuildSearchKey(p, key, st.codePageClass);
        // Example: "a/b/c.txt" with lastIsEntry enters a and b, then returns with p on "c.txt" and
        // key built for it. Without lastIsEntry it also tries to enter c.txt as a directory.
        if (lastIsEntry && !IsSeparator(p[n])) return true;
        if (!StepDirectory(st, dir, p, n, key)) return false;
        p += n;
        while (IsSeparator(*p)) ++p;
    }
    return true;
}

// Upper-cases a listing pattern the same way names are stored in their search form, so wildcard
// matching ignores ASCII case. The zero padding is cut off.
std::string UpperSearchForm(const std::string& text, int codePageClass) {
    ArchiveSearchKey key;
    BuildSearchKeyN(text.data(), text.size(), key, codePageClass);
    return std::string(reinterpret_cast<const char*>(key.form.data()), text.size());
}

// Stops at the first zero byte or at max, whichever comes first, so a padded form gives just the
// name and nothing past max is read.
std::string BoundedString(const uint8_t* p, size_t max) {
    const void* zero = std::memchr(p, 0, max);
    size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : max;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// A null record is ignored. The name is cut to fit and always ends in a zero, since the record is
// cleared first and strncpy copies one byte less than the field.
void FillRecord(KitFindRecord* rec, const std::string& name, bool isDir, uint64_t size,
                uint64_t created, uint64_t written) {
    if (!rec) return;
    std::memset(rec, 0, sizeof *rec);
    std::strncpy(rec->name, name.c_str(), sizeof rec->name - 1);
    rec->isDirectory = isDir ? 1 : 0;
    rec->size = static_cast<int64_t>(size);
    rec->creationTime = created;
    rec->lastWriteTime = written;
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

ArchiveState::~ArchiveState() { CloseArchive(*this); }

int OpenArchiveStream(ArchiveState& st, const char* archivePath, const char* keyString,
                      ArchiveOpenError* error) {
    // Any archive already open in st is closed first.
    CloseAndClearArchive(st);
    SetError(error, ArchiveOpenError::None);
    if (!archivePath) {
        SetError(error, ArchiveOpenError::Missing);
        return -1;
    }
    st.fd = ::open(archivePath, O_RDONLY | O_CLOEXEC);
    struct stat info;
    // Only regular files are accepted. The descriptor stays open for entry reads until
    // CloseArchive.
    if (st.fd < 0 || ::fstat(st.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        SetError(error, ArchiveOpenError::Missing);
        CloseAndClearArchive(st);
        return -1;
    }
    st.archiveSize = static_cast<uint64_t>(info.st_size);
    // The header must come first, since it supplies the version, key and block range that the
    // block load needs.
    if (!ReadHeader(st, keyString, error) || !LoadHeaderBlock(st, error)) {
        CloseAndClearArchive(st);
        return -1;
    }
    st.path = archivePath;
    st.currentDir = kRootDirectoryOffset;
    st.isOpen = true;
    return 0;
}

int OpenArchiveFromMemory(ArchiveState& st, void* image, size_t size, const char* keyString,
                          ArchiveOpenError* error) {
    CloseAndClearArchive(st);
    SetError(error, ArchiveOpenError::None);
    if (!image) {
        SetError(error, ArchiveOpenError::Missing);
        return -1;
    }
    // The header and block are checked on descrambled copies first: the image is
    // only touched once the archive is known to be sound.
    st.image = static_cast<uint8_t*>(image);
    // The caller's buffer becomes the archive data. It must stay valid until CloseArchive, and it
    // stays descrambled in place while open.
    st.imageSize = size;
    st.archiveSize = size;
    if (!ReadHeader(st, keyString, error) || !LoadHeaderBlock(st, error)) {
        CloseAndClearArchive(st);
        return -1;
    }
    // Lookups keep using the checked copy of the block: in a crafted image the block
    // may overlap bytes that the descrambling below changes.
    ToggleImageScramble(st);
    // rescrambleImage makes CloseArchive put the caller's bytes back as they were.
    st.rescrambleImage = true;
    st.currentDir = kRootDirectoryOffset;
    st.isOpen = true;
    return 0;
}

// While the archive is open, this is the caller's image in descrambled form.
void* GetArchiveImage(ArchiveState& st) { return st.image; }

void CloseArchive(ArchiveState& st) {
    // The image is rescrambled first, while the key, version and block copy it needs are still
    // set. Version, offsets, key and path stay in place; ClearArchiveState resets them.
    if (st.image && st.rescrambleImage) ToggleImageScramble(st);
    st.rescrambleImage = false;
    if (st.fd >= 0) ::close(st.fd);
    st.fd = -1;
    st.blockStorage.clear();
    st.blockStorage.shrink_to_fit();
    st.block = nullptr;
    st.image = nullptr;
    st.imageSize = 0;
    st.isOpen = false;
}

// Resets the parsed header fields and the key. It touches no descriptor or image, so
// CloseAndClearArchive runs it after CloseArchive.
void ClearArchiveState(ArchiveState& st) {
    st.isOpen = false;
    st.version = 0;
    st.blockSize = st.dataStart = st.blockOffset = st.fileTableOffset = st.dirTableOffset = 0;
    st.codePage = 0;
    st.codePageClass = 0;
    st.archiveSize = 0;
    st.path.clear();
    st.currentDir = 0;
    std::memset(st.key, 0, sizeof st.key);
}

void CloseAndClearArchive(ArchiveState& st) {
    CloseArchive(st);
    ClearArchiveState(st);
}

// ---------------------------------------------------------------------------
// Directories and lookup
// ---------------------------------------------------------------------------

int ChangeArchiveDirectory(ArchiveState& st, const char* path, bool restoreOnFailure,
                           ArchiveSearchKey* lastKey) {
    if (!st.isOpen || !path) return -1;
    // Components are entered one by one, so a failure part-way leaves the directory
    // reached so far unless a restore is asked for.
    uint32_t dir = st.currentDir;
    // lastKey, when given, seeds the key and receives the key last built. After a failure, that is
    // the key of the component that could not be entered.
    ArchiveSearchKey key = lastKey ? *lastKey : ArchiveSearchKey{};
    const bool ok = WalkArchivePath(st, dir, path, key, false);
    if (lastKey) *lastKey = key;
    if (ok || !restoreOnFailure) st.currentDir = dir;
    return ok ? 0 : -1;
}

// Takes one step with a key the caller built; "." and ".." get no special treatment here and are
// searched as names.
int EnterArchiveDirectory(ArchiveState& st, const ArchiveSearchKey& key) {
    if (!st.isOpen) return -1;
    uint32_t h;
    if (!FindInDirectory(st, st.currentDir, key, true, &h)) return -1;
    st.currentDir = ParseFileHeader(st, h).dataOffset;
    return 0;
}

bool FindArchiveEntry(const char* path, const ArchiveState& st, ArchiveFileInfo* info) {
    if (!st.isOpen || !path) return false;
    uint32_t dir = st.currentDir;
    ArchiveSearchKey key;
    // A path that ends with a separator names no entry.
    if (!WalkArchivePath(st, dir, path, key, true) || !*path) return false;
    uint32_t h;
    // Only file headers are sought, so a path naming a folder is not found.
    if (!FindInDirectory(st, dir, key, false, &h)) return false;
    if (info) *info = ParseFileHeader(st, h);
    return true;
}

int GetArchiveEntryInfo(const ArchiveState& st, const char* path, uint64_t* absoluteOffset,
                        uint64_t* size) {
    ArchiveFileInfo info;
    if (!FindArchiveEntry(path, st, &info)) return -1;
    // The offset is absolute in the archive. The size is the unpacked size, whether or not the
    // entry is compressed.
    if (absoluteOffset) *absoluteOffset = uint64_t{st.dataStart} + info.dataOffset;
    if (size) *size = info.size;
    return 0;
}

// The stored name follows the search form, and both are units*4 bytes long. It keeps the case it
// was packed with.
std::string ArchiveEntryName(const ArchiveState& st, const ArchiveFileInfo& info) {
    const uint8_t* entry = st.block + info.nameOffset;
    const size_t bytes = size_t{Get16(entry)} * 4;
    return BoundedString(entry + 4 + bytes, bytes);
}

// ---------------------------------------------------------------------------
// Entry streams
// ---------------------------------------------------------------------------

int OpenEntryStream(EntryStream& stream, ArchiveState& st, const char* path, bool) {
    // Any earlier use of stream is dropped first.
    CloseEntryStream(stream);
    ArchiveFileInfo info;
    if (!FindArchiveEntry(path, st, &info)) return -1;
    stream.archive = &st;
    stream.info = info;
    // An uncompressed entry needs nothing more at open; its bytes are read on demand.
    if (!info.IsCompressed()) return 0;

    // A compressed entry is read and checked whole; it is decoded when read.
    const uint64_t at = uint64_t{st.dataStart} + info.dataOffset;
    try {
        const uint8_t* packed = nullptr;
        if (st.image) {
            packed = st.image + at;   // inside the image: checked at open
        } else {
            stream.packed.reset(new uint8_t[info.storedSize]);
            if (ReadAt(st, at, stream.packed.get(), info.storedSize) == info.storedSize) {
                // These are the packer's key positions: the unpacked size for version 5, the
                // absolute offset before it.
                XorArchiveBytes(info.storedSize, stream.packed.get(),
                                st.version >= 5 ? info.size : at, st.key);
                packed = stream.packed.get();
            }
        }
        // The whole compressed block is checked up front, so a damaged entry fails here rather
        // than part-way through reading.
        if (packed && CheckArchiveData(packed, info.storedSize, info.size) == int64_t{info.size})
            return 0;
    } catch (const std::bad_alloc&) {
    }
    CloseEntryStream(stream);
    // damaged is set after CloseEntryStream, since that call clears it.
    stream.damaged = true;
    return -1;
}

namespace {

// The stored bytes of an open compressed entry.
const uint8_t* PackedBytes(const EntryStream& stream) {
    // An image holds the compressed bytes already descrambled in place; a file-backed stream holds
    // them in packed.
    const ArchiveState& st = *stream.archive;
    return st.image ? st.image + st.dataStart + stream.info.dataOffset : stream.packed.get();
}

// Copies n bytes of a compressed entry from the stream's position; false when the
// entry no longer decodes.
bool ReadDecoded(EntryStream& stream, uint8_t* buffer, size_t n) {
    const uint32_t size = stream.info.size, stored = stream.info.storedSize;
    if (!stream.decoded) {
        // Reading the whole entry in one call from position 0 decodes straight into the caller's
        // buffer, with no allocation.
        if (stream.position == 0 && n == size)
            return DecompressArchiveData(PackedBytes(stream), stored, buffer, n) == int64_t{size};
        try {
            // Otherwise the whole entry is decoded once into decoded and later reads copy from it,
            // so packed is freed.
            stream.decoded.reset(new uint8_t[size]);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (DecompressArchiveData(PackedBytes(stream), stored, stream.decoded.get(), size) !=
            int64_t{size}) {
            stream.decoded.reset();
            return false;
        }
        stream.packed.reset();
    }
    // ReadEntryStream keeps position + n within size.
    std::memcpy(buffer, stream.decoded.get() + stream.position, n);
    return true;
}

}  // namespace

int64_t ReadEntryStream(EntryStream& stream, void* buffer, size_t length) {
    if (!stream.archive || (!buffer && length > 0)) return -1;
    if (stream.atEnd) return 0;
    const uint64_t size = stream.info.size;
    // atEnd is set only by a read that starts at or past the end; that read returns 0.
    if (stream.position >= size) {
        stream.atEnd = true;
        return 0;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, size - stream.position));
    if (n == 0) return 0;
    size_t got;
    if (stream.info.IsCompressed()) {
        if (!ReadDecoded(stream, static_cast<uint8_t*>(buffer), n)) {
            stream.damaged = true;
            return -1;
        }
        got = n;
    } else {
        const ArchiveState& st = *stream.archive;
        const uint64_t at = uint64_t{st.dataStart} + stream.info.dataOffset + stream.position;
        got = ReadAt(st, at, buffer, n);
        // An image is already descrambled; bytes read from the file are descrambled here. Example:
        // version 5, size 100, position 40: the first byte uses key position 140, which is key
        // index 8.
        if (!st.image)
            XorArchiveBytes(got, static_cast<uint8_t*>(buffer),
                            st.version >= 5 ? size + stream.position : at, st.key);
    }
    stream.position += got;
    stream.atEnd = false;
    return static_cast<int64_t>(got);
}

// Origin 0 is the start, 1 the current position, 2 the end. Example: offset -5 from the end of a
// 100-byte entry gives 95. Results outside 0 to size are clamped, so seeking past the end lands on
// size. A seek always clears atEnd.
int SeekEntryStream(EntryStream& stream, int64_t offset, int origin) {
    if (!stream.archive || origin < 0 || origin > 2) return -1;
    const int64_t size = stream.info.size;
    const int64_t base = origin == 0 ? 0 : (origin == 1 ? static_cast<int64_t>(stream.position) : size);
    // Offsets far outside the entry only clamp; keep the sum from overflowing.
    const int64_t limited = std::clamp<int64_t>(offset, -(int64_t{1} << 40), int64_t{1} << 40);
    stream.position = static_cast<uint64_t>(std::clamp<int64_t>(base + limited, 0, size));
    stream.atEnd = false;
    return 0;
}

int64_t TellEntryStream(const EntryStream& stream) {
    return stream.archive ? static_cast<int64_t>(stream.position) : -1;
}

// Returns -1 when the end flag is set, 0 otherwise.
int IsEntryStreamAtEnd(const EntryStream& stream) { return stream.atEnd ? -1 : 0; }

int FinishEntryRead(EntryStream&) { return 1; }

// Frees both buffers and resets the fields, so the stream can be opened again.
void CloseEntryStream(EntryStream& stream) {
    stream.archive = nullptr;
    stream.info = ArchiveFileInfo{};
    stream.packed.reset();
    stream.decoded.reset();
    stream.position = 0;
    stream.atEnd = false;
    stream.damaged = false;
}

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------

int FindFirstArchiveEntry(const ArchiveState& st, const char* pattern, ArchiveSearch& search,
                          KitFindRecord* record) {
    // The search is reset first, so after a failure it has no archive and FindNextArchiveEntry
    // returns -1.
    search = ArchiveSearch{};
    if (!st.isOpen || !pattern) return -1;
    std::string dirPart, filePart;
    SplitArchivePath(pattern, dirPart, filePart, st.codePageClass);
    uint32_t dir = st.currentDir;
    const char* p = dirPart.c_str();
    ArchiveSearchKey key;
    if (!WalkArchivePath(st, dir, p, key, false)) return -1;
    search.archive = &st;
    search.dir = dir;
    search.pattern = UpperSearchForm(filePart, st.codePageClass);
    return FindNextArchiveEntry(search, record);
}

int FindNextArchiveEntry(ArchiveSearch& search, KitFindRecord* record) {
    const ArchiveState* st = search.archive;
    if (!st || !st->isOpen) return -1;
    const uint8_t* d = DirectoryAt(*st, search.dir);
    const uint32_t count = Get32(d + kDirCount);
    const uint32_t first = Get32(d + kDirFirst);
    const uint32_t fh = static_cast<uint32_t>(FileHeaderSize(st->version));
    for (;;) {
        const uint32_t index = search.index;
        // Indexes 0 and 1 are the "." and ".." pseudo-entries, with ".." skipped at the root;
        // children start at index 2. index advances before matching, so the next call moves on
        // either way.
        if (index == 0 || index == 1) {
            ++search.index;
            if (index == 1 && search.dir == kRootDirectoryOffset) continue;
            const char* pseudo = index == 0 ? "." : "..";
            if (MatchWildcard(pseudo, search.pattern.c_str()) == 0) {
                FillRecord(record, pseudo, true, 0, 0, 0);
                return 0;
            }
            continue;
        }
        // Returns -1 once every child has been offered.
        if (index - 2 >= count) return -1;
        ++search.index;
        const ArchiveFileInfo info = ParseFileHeader(*st, first + (index - 2) * fh);
        const uint8_t* entry = st->block + info.nameOffset;
        const size_t bytes = size_t{Get16(entry)} * 4;
        const std::string form = BoundedString(entry + 4, bytes);
        // Matching uses the upper-cased search form, while the record reports the stored name with
        // its own case.
        if (MatchWildcard(form.c_str(), search.pattern.c_str()) != 0) continue;
        FillRecord(record, ArchiveEntryName(*st, info), info.IsDirectory(),
                   info.IsDirectory() ? 0 : info.size, info.creationTime, info.lastWriteTime);
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

bool MakeFullPath(const char* path, std::string& full, size_t* workLength) {
    return MapGamePathAbsolute(path, full, workLength);
}

void SplitArchivePath(const char* path, std::string& directory, std::string& file,
                      int codePageClass) {
    directory.clear();
    file.clear();
    if (!path) return;
    const char* last = nullptr;
    for (const char* p = path; *p;) {
        // The last "\", "/" or ":" splits the path. A lead byte skips its trail byte, so a trail
        // byte equal to "\" is not taken as a separator.
        if (IsSeparator(*p) || *p == ':') last = p;
        p += (IsArchiveLeadByte(static_cast<uint8_t>(*p), codePageClass) && p[1]) ? 2 : 1;
    }
    if (!last) {
        file = path;
        return;
    }
    // A separator at the very start is kept as the directory part, so "/x.dat" gives "/" and
    // "x.dat" and the walk starts from the root.
    directory.assign(path, last == path ? 1 : static_cast<size_t>(last - path));
    file = last + 1;
}

// Returns 0 on a match and -1 otherwise; WildcardMatch takes the pattern first.
int MatchWildcard(const char* name, const char* pattern) {
    return WildcardMatch(pattern, name) ? 0 : -1;
}
