/*
 * File helpers for game data: capped whole-file reads and all-or-nothing writes through a
 * temporary file renamed into place. They also make numbered backups of damaged files and keep a
 * log of file notices that holds lines the log could not take. AtomicFile carries one write from
 * Create or CreateAtPath through Write to Commit or Discard, keeping only the first error. Byte
 * and line readers close the file: a cut that keeps two-byte characters whole, and line splitting
 * that drops carriage returns.
 */
#include "framework/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/kit.h"

namespace {

// write may take fewer bytes than asked; the loop continues from where it stopped and retries
// calls interrupted by a signal.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

bool DataFileExists(const char* gamePath) {
    std::string path;
    if (!MapGamePath(gamePath, path)) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadDataFile(const char* gamePath, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    std::string path;
    if (!MapGamePath(gamePath, path)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return false;
    }
    // Read to the end rather than trusting the size, but never past the cap.
    std::vector<uint8_t> buf(static_cast<size_t>(st.st_size) + 1);
    size_t have = 0;
    bool ok = true;
    for (;;) {
        if (have == buf.size()) {
            if (buf.size() > maxBytes) {
                ok = false;
                break;
            }
            buf.resize(buf.size() * 2 > maxBytes + 1 ? maxBytes + 1 : buf.size() * 2);
        }
        ssize_t r = ::read(fd, buf.data() + have, buf.size() - have);
        if (r < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (r == 0) break;
        have += static_cast<size_t>(r);
    }
    ::close(fd);
    if (!ok || have > maxBytes) return false;
    buf.resize(have);
    out.swap(buf);
    return true;
}

std::string TempPathOf(const char* gamePath) { return std::string(gamePath ? gamePath : "") + ".tmp"; }

bool AtomicFile::Fail(const std::string& what) {
    // Only the first failure's message is kept, and an errno of 0 adds no system text, which is
    // why Create clears errno before a mapping failure.
    if (!failed_) error_ = what + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    failed_ = true;
    return false;
}

bool AtomicFile::Create(const char* gamePath) {
    Discard();
    failed_ = false;
    error_.clear();
    if (!MapGamePath(gamePath, path_)) {
        errno = 0;
        return Fail(std::string(gamePath ? gamePath : "") + ": not a game path");
    }
    temp_ = path_ + ".tmp";
    // The temporary name is fixed, and O_TRUNC overwrites a temporary left from an earlier
    // attempt.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return Fail("cannot create " + temp_);
    return true;
}

bool AtomicFile::CreateAtPath(const std::string& path) {
    Discard();
    failed_ = false;
    error_.clear();
    path_ = path;
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmp.XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);   // with its terminating zero
    // mkostemp replaces the six X characters with a unique name, so writers beside the same path
    // do not share a temporary.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return Fail("cannot create a temp file beside " + path);
    temp_ = name.data();
    // mkstemp makes it private to its owner; the target is an ordinary file.
    if (::fchmod(fd_, 0644) != 0) return Fail("cannot set the mode of " + temp_);
    return true;
}

bool AtomicFile::Write(const void* data, size_t size) {
    if (fd_ < 0 || failed_) return false;
    if (!WriteAll(fd_, static_cast<const uint8_t*>(data), size)) return Fail("cannot write " + temp_);
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) return false;
    // Each step still runs after a failure so the descriptor is always closed; the rename happens
    // only when the writes, flush and close all succeeded.
    if (!failed_ && ::fsync(fd_) != 0) Fail("cannot flush " + temp_);
    if (::close(fd_) != 0) Fail("cannot close " + temp_);
    fd_ = -1;
    if (!failed_ && ::rename(temp_.c_str(), path_.c_str()) != 0) Fail("cannot rename " + temp_ + " to " + path_);
    if (failed_) {
        ::unlink(temp_.c_str());
        return false;
    }
    // Make the rename itself durable; a folder that cannot be synced is no error.
    size_t slash = path_.rfind('/');
    // Example: "a/b.ini" syncs "a", "/b.ini" syncs "/", and "b.ini" syncs the current folder.
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path_.substr(0, slash));
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// After Commit the descriptor is already -1, so a committed file is never unlinked here.
void AtomicFile::Discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
}

bool WriteFileAtomic(const char* gamePath, const void* data, size_t size) {
    AtomicFile file;
    return file.Create(gamePath) && file.Write(data, size) && file.Commit();
}

bool WritePathAtomic(const std::string& path, const void* data, size_t size, std::string* error) {
    AtomicFile file;
    if (file.CreateAtPath(path) && file.Write(data, size) && file.Commit()) return true;
    if (error) *error = file.error();
    return false;
}

std::string BackUpDataFile(const char* gamePath) {
    std::string from;
    if (!MapGamePath(gamePath, from)) return "";
    // Tries gamePath.bak, then .bak2 up to .bak99, and returns the backup's game path, or an empty
    // string when none could be made.
    for (int n = 1; n <= 99; ++n) {
        std::string backup = std::string(gamePath) + ".bak";
        if (n > 1) backup += std::to_string(n);
        std::string to;
        if (!MapGamePath(backup.c_str(), to)) return "";
        // A hard link never replaces what is there; the damaged name then goes.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return backup;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: rename, only onto a free name.
        struct stat st;
        if (::lstat(to.c_str(), &st) == 0) continue;
        // Whatever rename answers ends the search; a failure here gives an empty result.
        return ::rename(from.c_str(), to.c_str()) == 0 ? backup : "";
    }
    return "";
}

void SetAsideDamagedFile(const char* gamePath, const std::string& reason) {
    const std::string backup = BackUpDataFile(gamePath);
    // The log line names the reason and then either the backup or the fact that none was made.
    std::string line = std::string(gamePath) + ": " + reason + "。";
    line += backup.empty() ? "退避できないまま置き換えます。" : backup + "に退避しました。";
    LogFileNotice(line);
}

namespace {
std::vector<std::string> g_heldNotices;
constexpr size_t kMaxHeldNotices = 64;
}  // namespace

void LogFileNotice(const std::string& line) {
    const std::string text = line + "\n";
    if (AppendLogLine(text.c_str()) == 0) return;
    // A nonzero answer from AppendLogLine counts as not logged; up to 64 such lines wait for
    // FlushFileNotices, and any later ones are dropped.
    if (g_heldNotices.size() < kMaxHeldNotices) g_heldNotices.push_back(text);
}

void FlushFileNotices() {
    std::vector<std::string> held;
    // Swapped out first so that lines failing again are held anew instead of being retried within
    // the same pass.
    held.swap(g_heldNotices);
    for (const std::string& text : held)
        if (AppendLogLine(text.c_str()) != 0 && g_heldNotices.size() < kMaxHeldNotices)
            g_heldNotices.push_back(text);
}

void DiscardFileNotices() { g_heldNotices.clear(); }

bool RenameDataFile(const char* fromGamePath, const char* toGamePath) {
    std::string from, to;
    if (!MapGamePath(fromGamePath, from) || !MapGamePath(toGamePath, to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool DeleteDataFile(const char* gamePath) {
    std::string path;
    if (!MapGamePath(gamePath, path)) return false;
    // A file that is already absent counts as deleted.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool CreateDataFolder(const char* gamePath) {
    std::string path;
    if (!MapGamePath(gamePath, path)) return false;
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    struct stat st;
    // An existing folder counts as created, but an existing non-folder of that name does not.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

size_t Cp932CutLength(const char* text, size_t length, size_t maxBytes) {
    if (length <= maxBytes) return length;
    size_t i = 0;
    while (i < maxBytes) {
        // Example with maxBytes 3: "a" followed by a two-byte character fills exactly 3 bytes, but
        // a lead byte at index 2 would need 4, so the cut stops at 2.
        size_t step = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return i;
}

bool TextLineReader::Next(std::string& out, size_t maxBytes) {
    out.clear();
    if (atEnd_) return false;
    std::string line;
    while (pos_ < data_.size() && data_[pos_] != '\n') {
        // Every carriage return is dropped, not only one just before the line feed.
        if (data_[pos_] != '\r') line += static_cast<char>(data_[pos_]);
        ++pos_;
    }
    if (pos_ < data_.size()) {
        ++pos_;   // the line feed
        // A file whose last byte was this line feed is at its end, but that is only
        // noticed by the next read.
    } else {
        atEnd_ = true;
    }
    // Example: "a\nb\n" yields "a", then "b", then an empty line, and then false.
    out.assign(line, 0, Cp932CutLength(line.data(), line.size(), maxBytes));
    return true;
}

bool ByteReader::Bytes(void* out, size_t n) {
    if (!Take(n)) {
        // On failure the output is zero-filled, so callers never see leftover bytes.
        std::memset(out, 0, n);
        return false;
    }
    // The copy starts at pos_ - n, so it relies on a successful Take having advanced pos_ by n.
    std::memcpy(out, data_ + pos_ - n, n);
    return true;
}
