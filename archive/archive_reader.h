// The resource archive reader: opens a .qzp archive (from a file, keeping only its
// header block in memory, or from a whole image in memory), looks paths up
// case-insensitively, reads entries as byte streams and lists directories.
// Every offset, count and size is checked at open; a damaged archive does not open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "platform/kit.h"

// Why an open failed.
enum class ArchiveOpenError {
    None,
    Missing,       // no such file (or not a regular file)
    NotArchive,    // the magic is wrong under both keys
    BadVersion,    // a version above 5
    Damaged,       // an offset, count or size reaches outside the archive
    OutOfMemory,
    ReadError,
};

// One open archive.
struct ArchiveState {
    ArchiveState() = default;
    ~ArchiveState();
    ArchiveState(const ArchiveState&) = delete;
    ArchiveState& operator=(const ArchiveState&) = delete;

    bool isOpen = false;
    int version = 0;
    uint32_t blockSize = 0;
    uint32_t dataStart = 0;
    uint32_t blockOffset = 0;
    uint32_t fileTableOffset = 0;
    uint32_t dirTableOffset = 0;
    uint32_t codePage = 0;        // 0 when the archive names none
    int codePageClass = 0;
    uint64_t archiveSize = 0;     // bytes of the whole archive
    std::string path;             // streamed archives
    int fd = -1;                  // streamed archives
    std::vector<uint8_t> blockStorage;   // the descrambled header block (streamed)
    const uint8_t* block = nullptr;      // header block (in blockStorage or the image)
    uint32_t currentDir = 0;      // directory-table offset
    uint8_t key[qzp::kKeySize] = {};
    uint8_t* image = nullptr;     // a caller's image, descrambled in place
    size_t imageSize = 0;
    bool rescrambleImage = false;
};

// What a file header says.
struct ArchiveFileInfo {
    uint32_t headerOffset = 0;    // within the file table
    uint32_t nameOffset = 0;      // within the header block
    uint32_t attributes = 0;
    uint64_t creationTime = 0, lastAccessTime = 0, lastWriteTime = 0;
    uint32_t dataOffset = 0;      // file: from the data start; directory: its directory entry
    uint32_t size = 0;            // unpacked
    uint32_t storedSize = qzp::kStoredRaw;
    bool IsDirectory() const { return (attributes & qzp::kAttrDirectory) != 0; }
    bool IsCompressed() const { return storedSize != qzp::kStoredRaw; }
};

int OpenArchiveStream(ArchiveState& st, const char* archivePath, const char* keyString = nullptr,
                      ArchiveOpenError* error = nullptr);
// The image is descrambled in place and used directly until CloseArchive, which
// scrambles it again. The image must outlive the open archive.
int OpenArchiveFromMemory(ArchiveState& st, void* image, size_t size,
                          const char* keyString = nullptr, ArchiveOpenError* error = nullptr);
void* GetArchiveImage(ArchiveState& st);
void CloseArchive(ArchiveState& st);
void ClearArchiveState(ArchiveState& st);
void CloseAndClearArchive(ArchiveState& st);

// Directory navigation: "." stays, "\" or "/" goes to the root, ".." to the parent
// (fails at the root), components are entered in turn. On failure the directory is
// restored when asked. lastKey, when given, receives the last component's key.
int ChangeArchiveDirectory(ArchiveState& st, const char* path, bool restoreOnFailure,
                           qzp::ArchiveSearchKey* lastKey = nullptr);
int EnterArchiveDirectory(ArchiveState& st, const qzp::ArchiveSearchKey& key);

// Looks a file up from the current directory (a leading separator starts at the root).
// A path naming a directory, or ending with a separator, finds nothing.
bool FindArchiveEntry(const char* path, const ArchiveState& st, ArchiveFileInfo* info);
int GetArchiveEntryInfo(const ArchiveState& st, const char* path, uint64_t* absoluteOffset,
                        uint64_t* size);
// The stored name of an entry (its case as packed).
std::string ArchiveEntryName(const ArchiveState& st, const ArchiveFileInfo& info);

// One open entry. Reads are synchronous; the asynchronous flag is accepted and
// changes nothing.
struct EntryStream {
    ArchiveState* archive = nullptr;
    ArchiveFileInfo info;
    // A compressed entry is checked whole at open and decoded when read: a read of the
    // whole entry from its start decodes straight into the caller's buffer, any other
    // read decodes once into `decoded` (the entry's size, never zero-filled first: the
    // decoder writes every byte or fails). `packed` holds a streamed archive's stored
    // bytes, descrambled, until then; an image's are read where they lie.
    std::unique_ptr<uint8_t[]> packed;
    std::unique_ptr<uint8_t[]> decoded;
    uint64_t position = 0;
    bool atEnd = false;
    bool damaged = false;           // found, but its data could not be read or decoded
};

int OpenEntryStream(EntryStream& stream, ArchiveState& st, const char* path, bool async = false);
// A short read (a file cut after it was opened) returns what was read.
int64_t ReadEntryStream(EntryStream& stream, void* buffer, size_t length);
int SeekEntryStream(EntryStream& stream, int64_t offset, int origin);
int64_t TellEntryStream(const EntryStream& stream);
int IsEntryStreamAtEnd(const EntryStream& stream);   // -1 at the end, else 0
int FinishEntryRead(EntryStream& stream);            // 1: nothing pending
void CloseEntryStream(EntryStream& stream);

// Directory listing with "*" and "?" (case-insensitive, backtracking).
struct ArchiveSearch {
    const ArchiveState* archive = nullptr;
    uint32_t dir = 0;
    uint32_t index = 0;
    std::string pattern;   // upper-cased
};
int FindFirstArchiveEntry(const ArchiveState& st, const char* pattern, ArchiveSearch& search,
                          KitFindRecord* record);
int FindNextArchiveEntry(ArchiveSearch& search, KitFindRecord* record);

// ---- paths -----------------------------------------------------------------

// The absolute file-system path of a game path, by the kit's one path map
// (MapGamePathAbsolute): the working folder, then the path's names with "/" between
// them. workLength receives the working folder's length.
bool MakeFullPath(const char* path, std::string& full, size_t* workLength);

// Splits a pattern at its last "\", "/" or ":" into a directory part (the root
// keeps its separator) and a file pattern.
void SplitArchivePath(const char* path, std::string& directory, std::string& file,
                      int codePageClass = 1);

// 0 when the name matches the pattern, -1 otherwise.
int MatchWildcard(const char* name, const char* pattern);
