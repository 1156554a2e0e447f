#include "framework/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/kit.h"

namespace {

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

bool WriteFileAtomic(const char* gamePath, const void* data, size_t size) {
    std::string path;
    if (!MapGamePath(gamePath, path)) return false;
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a folder that cannot be synced is no error.
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool RenameDataFile(const char* fromGamePath, const char* toGamePath) {
    std::string from, to;
    if (!MapGamePath(fromGamePath, from) || !MapGamePath(toGamePath, to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool DeleteDataFile(const char* gamePath) {
    std::string path;
    if (!MapGamePath(gamePath, path)) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool CreateDataFolder(const char* gamePath) {
    std::string path;
    if (!MapGamePath(gamePath, path)) return false;
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    struct stat st;
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

size_t Cp932CutLength(const char* text, size_t length, size_t maxBytes) {
    if (length <= maxBytes) return length;
    size_t i = 0;
    while (i < maxBytes) {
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
    out.assign(line, 0, Cp932CutLength(line.data(), line.size(), maxBytes));
    return true;
}

bool ByteReader::Bytes(void* out, size_t n) {
    if (!Take(n)) {
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, data_ + pos_ - n, n);
    return true;
}
