// File-access routing: the archive-aware set of the kit's twelve file operations.
// A resource path such as "img\chars.png" is read from the archive "img.qzp" in the
// working folder when that file exists (the rest of the path is looked up inside it,
// case-insensitively), and from the loose folder only when no archive lies on the path.
// Start-up calls EnableArchiveAccess(1) and SetArchiveExtension("qzp").
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit.h"

// 1 selects archive-aware access, 0 plain loose files. The default set of the new
// mode is installed when the kit's table holds a default set (plain or archive-aware);
// a table installed by a caller stays in place. The mode starts plain, as the kit's
// table does.
void EnableArchiveAccess(int flag);
// Copies a caller's twelve operations, or (with nullptr) installs the default set of
// the current mode.
void InstallFileAccessTable(const FileAccessTable* table);
// True when the kit's table is the plain set or the archive-aware set.
bool IsDefaultFileAccessTable();
// The archive-aware set.
const FileAccessTable& ArchiveFileAccessTable();

// Stored when not empty and shorter than 64 characters, else cleared; a cleared
// extension means "DXA".
void SetArchiveExtension(const char* text);
const char* GetArchiveExtension();

// Finds the archive on a path, from the working folder down: 0 with the archive's
// table index (its use count raised by one), its file-system path and the path inside
// it; -1 when no archive lies on the path.
int RouteArchivePath(const char* path, int* index, std::string* archivePath,
                     std::string* innerPath);
// An open archive's table index for a file-system path (use count + 1), opening it
// when needed; -1 when it cannot be opened or the table is full.
int OpenCachedArchive(int hint, const char* archivePath);
// Closes every cached archive whose use count is 0 or below; returns the number of
// archives seen.
int ReleaseUnusedArchives();
void InitArchiveLayer();
void EndArchiveLayer();

// The archive-aware operations (slot order of FileAccessTable).
KitFileHandle OpenResourceFile(const char* path, int mode, int ignored, int async);
int CloseResourceFile(KitFileHandle handle);
int64_t TellResourceFile(KitFileHandle handle);
int SeekResourceFile(KitFileHandle handle, int64_t offset, int origin);
int64_t ReadResourceFile(void* buffer, size_t size, size_t count, KitFileHandle handle);
int IsResourceFileAtEnd(KitFileHandle handle);
int IsResourceFileIdle(KitFileHandle handle);
int SetResourceCurrentDir(const char* path);
int GetResourceCurrentDir(char* buffer);
int32_t FindFirstResource(const char* pattern, KitFindRecord* record);
int FindNextResource(int32_t search, KitFindRecord* record);
int CloseResourceFind(int32_t search);

// Counters of the layer, for tests and the benchmark.
struct ArchiveLayerStats {
    int openFiles = 0;
    int archives = 0;
    uint64_t walks = 0;       // routes found by walking the path (not from the cache)
};
ArchiveLayerStats GetArchiveLayerStats();

constexpr int kMaxOpenResourceFiles = 32768;
constexpr int kMaxCachedArchives = 4096;
