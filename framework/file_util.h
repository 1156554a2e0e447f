// Plain data files of the game (records, replays, settings, texts): read whole with a
// size cap, written whole or not at all, and read or built field by field in
// little-endian order. Paths are game paths ("dat\score.dat"), mapped by MapGamePath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_order.h"

// Largest data file the game reads by default (a full replay is under 1 MiB).
constexpr size_t kMaxDataFileBytes = 16u << 20;

// True when the game path names an existing regular file.
bool DataFileExists(const char* gamePath);

// Reads the whole file. False when it is missing, unreadable, or larger than maxBytes
// (out is then empty).
bool ReadDataFile(const char* gamePath, std::vector<uint8_t>& out,
                  size_t maxBytes = kMaxDataFileBytes);

// A file written whole or not at all, the one way every file of the game and of its
// tools is written: Create makes the temp file beside the target, Write adds to it,
// Commit flushes it to disk, renames it over the target and syncs the folder, so
// the rename outlasts a crash too. A temp file that is not committed is removed
// again (at the latest when the object goes), and the old file stays as it was.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { Discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // A game path; the temp file is the target's name plus ".tmp" (the name start-up
    // clears away when a write was cut short). False when it cannot be made.
    bool Create(const char* gamePath);
    // A file-system path (the tools' outputs); the temp file gets a name of its own
    // ("<name>.tmp.XXXXXX"), so two writers of one folder never share one.
    bool CreateAtPath(const std::string& path);
    // False when nothing was created or a write failed; once false, it stays false.
    bool Write(const void* data, size_t size);
    // False, temp file removed, when any step failed.
    bool Commit();
    void Discard();
    // What went wrong ("" while nothing has).
    const std::string& error() const { return error_; }

private:
    bool Fail(const std::string& what);

    int fd_ = -1;
    bool failed_ = false;
    std::string path_;
    std::string temp_;
    std::string error_;
};

// The temp file name AtomicFile uses for a game path ("dat\score.dat.tmp").
std::string TempPathOf(const char* gamePath);

// Writes the bytes to a temp file beside the target, flushes it to disk and renames
// it over the target. On any failure the old file stays as it was and false results.
bool WriteFileAtomic(const char* gamePath, const void* data, size_t size);
inline bool WriteFileAtomic(const char* gamePath, const std::vector<uint8_t>& bytes) {
    return WriteFileAtomic(gamePath, bytes.data(), bytes.size());
}
// The same at a file-system path (see AtomicFile::CreateAtPath); error, when given,
// receives what went wrong.
bool WritePathAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// Moves a damaged file aside to "<name>.bak"; when that is taken, to "<name>.bak2",
// "<name>.bak3" ... up to ".bak99", so no earlier backup is ever replaced. Returns
// the backup's game path, or "" when the file could not be moved (or every name is
// taken).
std::string BackUpDataFile(const char* gamePath);
// A damaged file the game is about to replace: moved aside with BackUpDataFile, and
// one log line (LogFileNotice) names the file, why it was refused and where it went.
void SetAsideDamagedFile(const char* gamePath, const std::string& reason);

// Log lines about the game's own files. Start-up reads the records and settings
// before the kit has made the log: those lines are held and written, in order, by
// FlushFileNotices once the log exists. Later lines go straight to the log.
void LogFileNotice(const std::string& line);   // CP932, without the line end
void FlushFileNotices();
void DiscardFileNotices();   // forgets the held lines (a test's fresh start)

// Renames a file (replacing the target). False when it fails.
bool RenameDataFile(const char* fromGamePath, const char* toGamePath);
// Deletes a file; a missing file is no error (true).
bool DeleteDataFile(const char* gamePath);
// Creates a folder below the working folder; an existing one is no error (true).
bool CreateDataFolder(const char* gamePath);

// Cuts a CP932 text to at most maxBytes bytes without splitting a double-byte character.
size_t Cp932CutLength(const char* text, size_t length, size_t maxBytes);

// Reads a text file line by line the way the game's text loaders do: a line ends at LF,
// CR bytes are dropped, a line longer than maxBytes is cut at a character boundary
// (the rest of that line is skipped). The end is noticed only by a read that meets it,
// so a file ending in LF yields one last empty line.
class TextLineReader {
public:
    explicit TextLineReader(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
    // False once a read has met the end of the file; no line is read then.
    bool AtEnd() const { return atEnd_; }
    // Reads the next line into out (without LF or CR). False when AtEnd() already held.
    bool Next(std::string& out, size_t maxBytes);

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
    bool atEnd_ = false;
};

// Appends little-endian fields to a byte image.
class ByteWriter {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { le::Append16(bytes, v); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) { le::Append32(bytes, v); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }

    std::vector<uint8_t> bytes;
};

// Reads little-endian fields from a byte range. A read past the end reads nothing,
// leaves the value 0 and sets failed(); every later read fails too.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& v) : data_(v.data()), size_(v.size()) {}

    uint8_t U8() { return Take(1) ? data_[pos_ - 1] : 0; }
    uint16_t U16() { return Take(2) ? le::Get16(data_ + pos_ - 2) : 0; }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() { return Take(4) ? le::Get32(data_ + pos_ - 4) : 0; }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    bool Bytes(void* out, size_t n);
    bool Skip(size_t n) { return Take(n); }

    size_t position() const { return pos_; }
    size_t remaining() const { return failed_ ? 0 : size_ - pos_; }
    bool failed() const { return failed_; }

private:
    bool Take(size_t n) {
        if (failed_ || n > size_ - pos_) {
            failed_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};
