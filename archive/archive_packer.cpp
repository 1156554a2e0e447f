/*
 * Builds a .qzp archive image in memory from a list of files, then writes it and reads it back to
 * compare. BuildArchiveImage turns paths into a tree of Nodes through TreeBuilder and orders the
 * directories breadth-first, with each one's children sorted by upper-cased name. From that order
 * it assigns the file-table, directory-table, name-table and data offsets. The image is laid out
 * as header, data area, then one header block of name table, file table and directory table.
 * Scrambling comes last, over the finished bytes. PackFolder chains collecting, building, writing
 * and verifying, and stops at the first failure with its reason in error.
 */
#include "archive/archive_packer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "archive/archive_codec.h"
#include "archive/archive_reader.h"
#include "framework/file_util.h"

using namespace qzp;
namespace fs = std::filesystem;

namespace {

// Stores the reason when the caller asked for one and returns false, so each failure is a single
// return statement.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// One path component in the tree being packed. BuildArchiveImage fills in the offsets.
// headerOffset is in the file table and dirOffset in the directory table (directories only).
// nameOffset is in the name table and dataOffset counts from the start of the data area (files
// only). file points into the caller's PackFile list, which must outlive the build.
struct Node {
    std::string name;
    std::string form;   // upper-cased name, the sort and uniqueness key
    bool directory = false;
    const PackFile* file = nullptr;
    Node* parent = nullptr;
    std::vector<Node*> children;
    uint32_t headerOffset = 0;
    uint32_t dirOffset = 0;
    uint32_t nameOffset = 0;
    uint32_t dataOffset = 0;
    std::vector<uint8_t> stored;   // compressed block, when compressed
    bool compressed = false;
};

// Names between "/" or "\" separators; the trail byte of a double-byte character
// belongs to its name even when it is "\".
std::vector<std::string> SplitPath(const std::string& path) {
    const int codePageClass = CodePageClass(kCodePage);
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        // A lead byte always takes the next byte with it, so a trail byte equal to "\" stays in
        // the name. A lead byte that is the path's last byte is kept as an ordinary character.
        if (IsArchiveLeadByte(static_cast<uint8_t>(c), codePageClass) && i + 1 < path.size()) {
            cur += c;
            cur += path[++i];
        } else if (c == '/' || c == '\\') {
            // Empty components are dropped, so "a//b/" gives {"a", "b"} and leading or trailing
            // separators are ignored.
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// The upper-cased form cut back to the name's length, without the zero padding that
// BuildSearchKeyN adds. Two names that differ only in ASCII case get equal forms.
std::string SearchForm(const std::string& name) {
    ArchiveSearchKey key;
    BuildSearchKeyN(name.data(), name.size(), key, CodePageClass(kCodePage));
    return std::string(reinterpret_cast<const char*>(key.form.data()), name.size());
}

// The extension is compared without case, so "A.PNG" counts. These kinds are stored as they are
// under PackCompression::ByKind.
bool KeepsItsOwnCompression(const std::string& name) {
    std::string ext;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ogg" || ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// Owns every Node through unique_ptr, so the raw parent and child pointers stay valid as nodes_
// grows. Node 0 is the root directory, which has no name.
class TreeBuilder {
public:
    Node* root() { return nodes_.front().get(); }

    TreeBuilder() { nodes_.push_back(std::make_unique<Node>()); nodes_[0]->directory = true; }

    // Walks the path's components from the root, reusing a directory with the same search form and
    // creating any that is missing. So "a/b.txt" added after a directory "a" shares that node.
    // Every component but the last is a directory; the last is one only when f.directory is set.
    bool Add(const PackFile& f, std::string* error) {
        std::vector<std::string> parts = SplitPath(f.path);
        if (parts.empty()) return Fail(error, "empty path");
        Node* dir = root();
        for (size_t i = 0; i < parts.size(); ++i) {
            const bool last = i + 1 == parts.size();
            const bool wantDir = !last || f.directory;
            if (parts[i] == "." || parts[i] == "..") return Fail(error, "bad name in " + f.path);
            // This limit keeps the unit count (length / 4 + 1) within its 16-bit field: 262136 / 4
            // + 1 = 65535.
            if (parts[i].size() > 0xFFFFu * 4 - 4) return Fail(error, "name too long in " + f.path);
            const std::string form = SearchForm(parts[i]);
            Node* found = nullptr;
            for (Node* c : dir->children)
                if (c->form == form) found = c;
            // A match is reused only when both it and the wanted component are directories. A file
            // meeting anything of the same form, or a directory meeting a file, is a duplicate.
            if (found) {
                if (!found->directory || !wantDir)
                    return Fail(error, "duplicate name (case does not count): " + f.path);
                dir = found;
                continue;
            }
            nodes_.push_back(std::make_unique<Node>());
            Node* n = nodes_.back().get();
            n->name = parts[i];
            n->form = form;
            n->directory = wantDir;
            n->parent = dir;
            if (!wantDir) n->file = &f;
            dir->children.push_back(n);
            dir = n;
        }
        return true;
    }

private:
    std::vector<std::unique_ptr<Node>> nodes_;
};

}  // namespace

bool BuildArchiveImage(const std::vector<PackFile>& files, const PackOptions& options,
                       std::vector<uint8_t>& image, std::string* error) {
    const int version = options.version;
    if (version < 0 || version > kMaxVersion) return Fail(error, "unknown archive version");
    TreeBuilder tree;
    for (const PackFile& f : files)
        if (!tree.Add(f, error)) return false;

    // Directories in breadth-first order; each one's children sorted by search form.
    std::vector<Node*> dirs{tree.root()};
    // dirs grows while it is walked, which gives breadth-first order with the root first, so the
    // root's directory offset is 0 (kRootDirectoryOffset). Sorting by search form orders each
    // folder's children by the bytes of their upper-cased names.
    for (size_t i = 0; i < dirs.size(); ++i) {
        auto& kids = dirs[i]->children;
        std::sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) { return a->form < b->form; });
        for (Node* c : kids)
            if (c->directory) dirs.push_back(c);
    }
    // Directory-table offsets follow that order, 16 bytes apart: the third directory sits at 32.
    for (size_t i = 0; i < dirs.size(); ++i) dirs[i]->dirOffset = static_cast<uint32_t>(i * kDirectorySize);

    // File table order: the root's own header, then each directory's children.
    const uint64_t fh = FileHeaderSize(version);
    std::vector<Node*> order;
    // Headers start one header size in, because offset 0 holds the root's own header. Each
    // directory's children get consecutive headers, as the first-and-count directory entry needs.
    // Example: version 5 (44-byte headers) with root children "a" and "b" puts them at 44 and 88,
    // and the table is 132 bytes.
    uint64_t cursor = fh;
    for (Node* d : dirs)
        for (Node* c : d->children) {
            c->headerOffset = static_cast<uint32_t>(cursor);
            cursor += fh;
            order.push_back(c);
        }
    const uint64_t fileTableSize = cursor;

    // Data area, in file-table order.
    const uint32_t dataStart = static_cast<uint32_t>(HeaderSize(version));
    std::vector<uint8_t> data;
    for (Node* n : order) {
        if (n->directory) continue;
        const std::vector<uint8_t>& bytes = n->file->data;
        bool compress = false;
        // Versions 0 and 1 have no stored-size field, so their files are always raw. Always
        // compresses even empty files; ByKind skips empty files and the kinds listed in
        // KeepsItsOwnCompression.
        if (VersionCanCompress(version)) {
            if (options.compression == PackCompression::Always) compress = true;
            if (options.compression == PackCompression::ByKind && !KeepsItsOwnCompression(n->name) &&
                !bytes.empty())
                compress = true;
        }
        if (compress) {
            n->stored = CompressArchiveData(bytes.data(), bytes.size());
            // Always keeps the compressed block even when it grew. ByKind keeps it only when it is
            // strictly smaller, and otherwise stores the raw bytes.
            n->compressed = options.compression == PackCompression::Always ||
                            n->stored.size() < bytes.size();
            if (!n->compressed) n->stored.clear();
        }
        n->dataOffset = static_cast<uint32_t>(data.size());
        const std::vector<uint8_t>& out = n->compressed ? n->stored : bytes;
        // Checked before each append, so every data offset and the total still fit the 32-bit
        // header fields.
        if (data.size() + out.size() + dataStart > 0xFFFFFFFFull)
            return Fail(error, "archive larger than 4 GiB");
        data.insert(data.end(), out.begin(), out.end());
    }

    // Name table: the root's own (empty) entry first.
    std::vector<uint8_t> names = BuildNameEntry("", CodePageClass(kCodePage));
    for (Node* n : order) {
        // Offsets count from the start of the header block, where the name table sits, so the
        // first child's entry begins right after the root's empty entry.
        n->nameOffset = static_cast<uint32_t>(names.size());
        std::vector<uint8_t> e = BuildNameEntry(n->name, CodePageClass(kCodePage));
        names.insert(names.end(), e.begin(), e.end());
    }

    // Fields left unwritten, such as the three timestamps, stay zero.
    std::vector<uint8_t> table(fileTableSize, 0);
    auto writeHeader = [&](uint32_t at, uint32_t nameOffset, uint32_t attributes, uint32_t dataField,
                           uint32_t size, uint32_t stored) {
        uint8_t* h = table.data() + at;
        Put32(h + kFhName, nameOffset);
        Put32(h + kFhAttributes, attributes);
        Put32(h + kFhData, dataField);
        Put32(h + kFhSize, size);
        // The stored-size field exists only from version 2 on. Older headers are 40 bytes, and
        // this field would fall into the next header.
        if (VersionCanCompress(version)) Put32(h + kFhStored, stored);
    };
    writeHeader(kRootHeaderOffset, kRootNameOffset, kAttrDirectory, kRootDirectoryOffset, 0, kStoredRaw);
    for (Node* n : order) {
        if (n->directory)
            writeHeader(n->headerOffset, n->nameOffset, kAttrDirectory, n->dirOffset, 0, kStoredRaw);
        else
            writeHeader(n->headerOffset, n->nameOffset, kAttrFile, n->dataOffset,
                        static_cast<uint32_t>(n->file->data.size()),
                        n->compressed ? static_cast<uint32_t>(n->stored.size()) : kStoredRaw);
    }

    std::vector<uint8_t> dirTable(dirs.size() * kDirectorySize, 0);
    for (Node* d : dirs) {
        uint8_t* e = dirTable.data() + d->dirOffset;
        // Each directory entry names its own header. For the root that is the dummy at file-table
        // offset 0, with kNoParent as its parent. A folder with no children records first as 0.
        Put32(e + kDirOwnHeader, d->parent ? d->headerOffset : kRootHeaderOffset);
        Put32(e + kDirParent, d->parent ? d->parent->dirOffset : kNoParent);
        Put32(e + kDirCount, static_cast<uint32_t>(d->children.size()));
        Put32(e + kDirFirst, d->children.empty() ? 0 : d->children.front()->headerOffset);
    }

    // The name table, file table and directory table sit back to back after the data area. The
    // header records the block's size and start, and the two table offsets are relative to the
    // block.
    const uint64_t blockSize = names.size() + table.size() + dirTable.size();
    const uint64_t blockOffset = dataStart + data.size();
    if (blockOffset + blockSize > 0xFFFFFFFFull) return Fail(error, "archive larger than 4 GiB");

    image.assign(dataStart, 0);
    Put16(image.data(), kMagic);
    Put16(image.data() + 2, static_cast<uint16_t>(version));
    Put32(image.data() + 4, static_cast<uint32_t>(blockSize));
    Put32(image.data() + 8, dataStart);
    Put32(image.data() + 12, static_cast<uint32_t>(blockOffset));
    Put32(image.data() + 16, static_cast<uint32_t>(names.size()));
    Put32(image.data() + 20, static_cast<uint32_t>(names.size() + table.size()));
    // Only version 4 and up have room for the code page, in their 28-byte header.
    if (version >= 4) Put32(image.data() + 24, kCodePage);
    image.insert(image.end(), data.begin(), data.end());
    image.insert(image.end(), names.begin(), names.end());
    image.insert(image.end(), table.begin(), table.end());
    image.insert(image.end(), dirTable.begin(), dirTable.end());

    // Scramble last.
    uint8_t key[kKeySize];
    // plain uses the all-zero second key, so the XOR below leaves every byte unchanged.
    if (options.plain)
        BuildSecondArchiveKey(key);
    else
        BuildArchiveKey(nullptr, key);
    // Before version 5 the whole image is one keyed run from position 0, so a byte's key index
    // follows its absolute offset. Version 5 restarts at 0 for the header and for the header
    // block. It runs each file's data from a position equal to its unpacked size, for stored and
    // compressed data alike.
    if (version < 5) {
        XorArchiveBytes(image.size(), image.data(), 0, key);
    } else {
        XorArchiveBytes(dataStart, image.data(), 0, key);
        XorArchiveBytes(blockSize, image.data() + blockOffset, 0, key);
        for (Node* n : order) {
            if (n->directory) continue;
            const size_t len = n->compressed ? n->stored.size() : n->file->data.size();
            XorArchiveBytes(len, image.data() + dataStart + n->dataOffset, n->file->data.size(), key);
        }
    }
    return true;
}

// Subfolders become directory entries, so empty ones are kept; anything that is neither a folder
// nor a regular file is skipped. Paths use the generic "/" form. A listing error ends the loop
// through ec and fails the whole collection.
bool CollectFolderFiles(const std::string& folder, std::vector<PackFile>& files, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Fail(error, "not a folder: " + folder);
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), folder, ec);
        if (ec) break;
        PackFile f;
        f.path = rel.generic_string();
        if (it->is_directory(ec)) {
            f.directory = true;
        } else if (it->is_regular_file(ec)) {
            std::ifstream in(it->path(), std::ios::binary);
            f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) return Fail(error, "cannot read " + it->path().string());
        } else {
            continue;
        }
        files.push_back(std::move(f));
    }
    if (ec) return Fail(error, "cannot list " + folder + ": " + ec.message());
    return true;
}

bool WriteArchiveFile(const std::string& path, const std::vector<uint8_t>& image, std::string* error) {
    std::string why;
    if (WritePathAtomic(path, image.data(), image.size(), &why)) return true;
    return Fail(error, "cannot write " + path + " (" + why + ")");
}

// Reads each file back through the reader, so path lookup, descrambling and decompression are
// checked together; directories are skipped.
bool VerifyArchive(const std::string& archivePath, const std::vector<PackFile>& files, std::string* error) {
    ArchiveState st;
    if (OpenArchiveStream(st, archivePath.c_str()) != 0) return Fail(error, "cannot open " + archivePath);
    std::vector<uint8_t> buf;
    for (const PackFile& f : files) {
        if (f.directory) continue;
        EntryStream s;
        if (OpenEntryStream(s, st, f.path.c_str()) != 0)
            return Fail(error, archivePath + ": missing " + f.path);
        // One byte more than expected, so an entry longer than its source shows up as a count
        // mismatch.
        buf.assign(f.data.size() + 1, 0);
        int64_t got = ReadEntryStream(s, buf.data(), buf.size());
        CloseEntryStream(s);
        if (got != static_cast<int64_t>(f.data.size()) ||
            !std::equal(f.data.begin(), f.data.end(), buf.begin()))
            return Fail(error, archivePath + ": bytes differ for " + f.path);
    }
    return true;
}

// Each step runs only if the one before succeeded, and the first failure's reason is left in
// error. When verification fails, the archive file has already been written.
bool PackFolder(const std::string& folder, const std::string& archivePath, const PackOptions& options,
                std::string* error) {
    std::vector<PackFile> files;
    std::vector<uint8_t> image;
    return CollectFolderFiles(folder, files, error) && BuildArchiveImage(files, options, image, error) &&
           WriteArchiveFile(archivePath, image, error) && VerifyArchive(archivePath, files, error);
}
