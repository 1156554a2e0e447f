// The archive packer: builds .qzp archives (the newest version by default, older
// ones for tests) from a list of files or from a folder, and checks a written
// archive against its sources. The content builder packs the resource folders with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_format.h"

// One file (or, with directory set, an empty folder) to pack. The path is relative,
// with "/" or "\" between folders; names keep their case.
struct PackFile {
    std::string path;
    std::vector<uint8_t> data;
    bool directory = false;
};

enum class PackCompression {
    ByKind,   // pictures and Ogg streams stored as they are; others compressed when smaller
    Always,   // every file compressed (versions 2 and up), even when it grows
    Never,
};

struct PackOptions {
    int version = qzp::kNewestVersion;
    bool plain = false;   // written with the second key (all zero): not scrambled at all
    PackCompression compression = PackCompression::ByKind;
};

// Builds a whole archive image. False (with a reason) for an empty or duplicate
// name (names are unique per folder regardless of case), a bad version, or an
// archive that would pass 4 GiB.
bool BuildArchiveImage(const std::vector<PackFile>& files, const PackOptions& options,
                       std::vector<uint8_t>& image, std::string* error = nullptr);

// Collects a folder's files and subfolders, recursively, with paths relative to it.
bool CollectFolderFiles(const std::string& folder, std::vector<PackFile>& files,
                        std::string* error = nullptr);

// Writes the bytes whole or not at all (WritePathAtomic).
bool WriteArchiveFile(const std::string& path, const std::vector<uint8_t>& image,
                      std::string* error = nullptr);

// Opens the archive with the reader and compares every file's bytes.
bool VerifyArchive(const std::string& archivePath, const std::vector<PackFile>& files,
                   std::string* error = nullptr);

// Collect, build, write and verify.
bool PackFolder(const std::string& folder, const std::string& archivePath,
                const PackOptions& options, std::string* error = nullptr);
