// The parts of the kit every backend shares: loose-file access and its table,
// path mapping, text conversion, the log file, the key table and sound levels.
#include "platform/kit.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Backend selection
// ---------------------------------------------------------------------------

static Kit* g_kit = nullptr;

// Aborts the process when no backend has been set, so SetKit must run before anything that reaches
// kit(), including CreateLogFile and AppendLogLine below.
Kit& kit() {
    if (!g_kit) {
        std::fputs("velmora: no platform backend selected\n", stderr);
        std::abort();
    }
    return *g_kit;
}

// Only stores the pointer and never deletes it; passing nullptr makes the next kit() call abort.
void SetKit(Kit* backend) { g_kit = backend; }

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

static bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Splits on either separator, drops empty and "." names, and lets ".." remove the last kept name,
// joining what is left with '/'. For example, "a\\b\\..\\c" becomes "a/c". starts holds the offset
// of each kept name in out so that ".." can cut it back off.
bool MapGamePath(const char* gamePath, std::string& out) {
    out.clear();
    if (!gamePath || !*gamePath || IsPathSeparator(gamePath[0])) return false;
    // Index 1 is within the string here because the first character is known to be non-zero.
    if (gamePath[1] == ':') return false;   // drive letters are not ours
    std::vector<size_t> starts;             // where each kept name begins in out
    for (const char* p = gamePath; *p;) {
        const char* name = p;
        while (*p && !IsPathSeparator(*p)) {
            // A lead byte followed by a trail byte is stepped over as one unit, so its second byte
            // is never tested as a separator.
            const bool pair = IsLeadByte(static_cast<unsigned char>(p[0])) &&
                              IsTrailByte(static_cast<unsigned char>(p[1]));
            p += pair ? 2 : 1;
        }
        const size_t n = static_cast<size_t>(p - name);
        if (n == 2 && name[0] == '.' && name[1] == '.') {
            if (starts.empty()) {   // above the working folder
                out.clear();
                return false;
            }
            // Cuts out back to just before the '/' in front of the last kept name. For example,
            // with out "a/b" and starts {0,2}, resize(1) leaves "a". A first name at offset 0 has
            // no slash before it, so out is emptied.
            out.resize(starts.back() == 0 ? 0 : starts.back() - 1);
            starts.pop_back();
        } else if (n > 0 && !(n == 1 && name[0] == '.')) {
            if (!out.empty()) out += '/';
            starts.push_back(out.size());
            out.append(name, n);
        }
        while (IsPathSeparator(*p)) ++p;
    }
    // A path that reduces to nothing, such as "." or "a/..", also fails.
    return !out.empty();
}

// On any failure, including a result that does not fit with its terminator, out holds an empty
// string.
bool MapGamePath(const char* gamePath, char* out, size_t outSize) {
    if (!out || outSize == 0) return false;
    out[0] = 0;
    std::string mapped;
    if (!MapGamePath(gamePath, mapped) || mapped.size() + 1 > outSize) return false;
    std::memcpy(out, mapped.c_str(), mapped.size() + 1);
    return true;
}

// The folder part has its trailing slashes trimmed, so full.substr(*workLength + 1) is the mapped
// path. For example, a cwd of "/srv/x/" and "a\\b" give "/srv/x/a/b" with workLength 6.
bool MapGamePathAbsolute(const char* gamePath, std::string& full, size_t* workLength) {
    full.clear();
    std::string mapped;
    if (!MapGamePath(gamePath, mapped)) return false;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    std::string work = cwd;
    while (!work.empty() && work.back() == '/') work.pop_back();
    if (workLength) *workLength = work.size();
    full = work + "/" + mapped;
    return true;
}

// ---------------------------------------------------------------------------
// Plain file set
// ---------------------------------------------------------------------------

namespace {

// Handles are a slot index plus one, so 0 can mean failure and valid handles run from 1 to 1024.
constexpr int kMaxPlainFiles = 1024;

// size is taken from stat at open time, and PlainEof compares the position against it.
struct PlainFile {
    FILE* f = nullptr;
    int64_t size = 0;
};

// Holds one directory scan that is in progress; readdir keeps the place between FindFirst and
// FindNext.
struct PlainSearch {
    DIR* dir = nullptr;
    std::string folder;    // file-system folder, with trailing '/' or empty
    std::string pattern;   // name pattern
};

// The mutex is held while slots are claimed or freed in open, close, FindFirst and FindClose.
// Tell, Seek, Read, Eof and FindNext look up handles without taking it.
std::mutex g_plainMutex;
PlainFile g_plainFiles[kMaxPlainFiles];
std::vector<std::unique_ptr<PlainSearch>> g_searches;

// Returns null for a handle out of range and for a slot whose file has been closed.
PlainFile* PlainFromHandle(KitFileHandle h) {
    if (h <= 0 || h > kMaxPlainFiles) return nullptr;
    PlainFile* pf = &g_plainFiles[h - 1];
    return pf->f ? pf : nullptr;
}

// The three int arguments are ignored. Only regular files open, always read-only in binary mode,
// in the first free slot.
KitFileHandle PlainOpen(const char* path, int, int, int) {
    char mapped[1024];
    if (!MapGamePath(path, mapped, sizeof mapped)) return 0;
    struct stat st;
    if (stat(mapped, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    FILE* f = std::fopen(mapped, "rb");
    if (!f) return 0;
    std::lock_guard<std::mutex> lock(g_plainMutex);
    for (int i = 0; i < kMaxPlainFiles; ++i) {
        if (!g_plainFiles[i].f) {
            g_plainFiles[i].f = f;
            g_plainFiles[i].size = st.st_size;
            return i + 1;
        }
    }
    // When all 1024 slots are in use the file is closed again and 0 is returned.
    std::fclose(f);
    return 0;
}

// Freeing the slot lets a later PlainOpen hand the same handle number out again.
int PlainClose(KitFileHandle h) {
    std::lock_guard<std::mutex> lock(g_plainMutex);
    PlainFile* pf = PlainFromHandle(h);
    if (!pf) return -1;
    std::fclose(pf->f);
    pf->f = nullptr;
    return 0;
}

int64_t PlainTell(KitFileHandle h) {
    PlainFile* pf = PlainFromHandle(h);
    return pf ? static_cast<int64_t>(ftello(pf->f)) : -1;
}

// Origins 0, 1 and 2 map to SEEK_SET, SEEK_CUR and SEEK_END, and any other origin fails.
int PlainSeek(KitFileHandle h, int64_t offset, int origin) {
    PlainFile* pf = PlainFromHandle(h);
    if (!pf || origin < 0 || origin > 2) return -1;
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    return fseeko(pf->f, static_cast<off_t>(offset), whence[origin]) == 0 ? 0 : -1;
}

// Like fread, this returns whole elements read, not bytes.
int64_t PlainRead(void* buffer, size_t size, size_t count, KitFileHandle h) {
    PlainFile* pf = PlainFromHandle(h);
    if (!pf || !buffer) return -1;
    if (size == 0 || count == 0) return 0;
    return static_cast<int64_t>(std::fread(buffer, size, count, pf->f));
}

// Returns -1 once the position reaches the size seen at open and 0 before that. A bad handle also
// returns -1, so it looks the same as the end of the file.
int PlainEof(KitFileHandle h) {
    PlainFile* pf = PlainFromHandle(h);
    if (!pf) return -1;
    return ftello(pf->f) >= pf->size ? -1 : 0;
}

// Any open handle reports 1.
int PlainIdle(KitFileHandle h) { return PlainFromHandle(h) ? 1 : -1; }

// A path starting with '/' goes straight to chdir. Other paths are mapped first, so they resolve
// against the current folder.
int PlainSetDir(const char* path) {
    char mapped[1024];
    if (!path) return -1;
    if (path[0] == '/' ) return chdir(path) == 0 ? 0 : -1;   // an absolute folder of our own
    if (!MapGamePath(path, mapped, sizeof mapped)) return -1;
    return chdir(mapped) == 0 ? 0 : -1;
}

// buffer must hold 256 bytes; a longer working folder is cut to 255 characters.
int PlainGetDir(char* buffer) {
    if (!buffer) return -1;
    char tmp[4096];
    if (!getcwd(tmp, sizeof tmp)) return -1;
    std::strncpy(buffer, tmp, 255);
    buffer[255] = 0;
    return 0;
}

// The record is zeroed first, so if stat fails only the name is filled in. Times become 100-ns
// ticks from 1601: an mtime of 0 gives 11644473600 * 10^7 = 116444736000000000.
void FillFindRecord(const std::string& folder, const char* name, KitFindRecord* rec) {
    std::memset(rec, 0, sizeof *rec);
    std::strncpy(rec->name, name, sizeof rec->name - 1);
    struct stat st;
    std::string full = folder + name;
    if (stat(full.c_str(), &st) == 0) {
        rec->isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
        rec->size = st.st_size;
        // 100-ns ticks since 1601-01-01.
        const uint64_t epochDiff = 11644473600ULL;
        rec->creationTime = (static_cast<uint64_t>(st.st_ctime) + epochDiff) * 10000000ULL;
        rec->lastWriteTime = (static_cast<uint64_t>(st.st_mtime) + epochDiff) * 10000000ULL;
    }
}

// Continues from wherever the previous call stopped and skips "." and "..". rec may be null, in
// which case a match is only reported.
bool NextMatch(PlainSearch& s, KitFindRecord* rec) {
    while (struct dirent* e = readdir(s.dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (WildcardMatch(s.pattern.c_str(), e->d_name)) {
            if (rec) FillFindRecord(s.folder, e->d_name, rec);
            return true;
        }
    }
    return false;
}

int32_t PlainFindFirst(const char* pattern, KitFindRecord* rec) {
    char mapped[1024];
    if (!MapGamePath(pattern, mapped, sizeof mapped)) return -1;
    std::string m = mapped;
    size_t slash = m.rfind('/');
    auto s = std::make_unique<PlainSearch>();
    s->folder = slash == std::string::npos ? "" : m.substr(0, slash + 1);
    s->pattern = slash == std::string::npos ? m : m.substr(slash + 1);
    s->dir = opendir(s->folder.empty() ? "." : s->folder.c_str());
    if (!s->dir) return -1;
    if (!NextMatch(*s, rec)) {
        closedir(s->dir);
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_plainMutex);
    for (size_t i = 0; i < g_searches.size(); ++i) {
        if (!g_searches[i]) {
            g_searches[i] = std::move(s);
            return static_cast<int32_t>(i + 1);
        }
    }
    g_searches.push_back(std::move(s));
    return static_cast<int32_t>(g_searches.size());
}

// Returns null for an out-of-range handle and for one whose slot FindClose has emptied.
PlainSearch* SearchFromHandle(int32_t h) {
    if (h <= 0 || static_cast<size_t>(h) > g_searches.size()) return nullptr;
    return g_searches[h - 1].get();
}

int PlainFindNext(int32_t search, KitFindRecord* rec) {
    PlainSearch* s = SearchFromHandle(search);
    if (!s) return -1;
    return NextMatch(*s, rec) ? 0 : -1;
}

// Resetting the slot instead of erasing it keeps the vector's length, so other handles keep their
// index; FindFirst reuses empty slots.
int PlainFindClose(int32_t search) {
    std::lock_guard<std::mutex> lock(g_plainMutex);
    PlainSearch* s = SearchFromHandle(search);
    if (!s) return -1;
    closedir(s->dir);
    g_searches[search - 1].reset();
    return 0;
}

// Aggregate initialisation, so the order must follow the field order of FileAccessTable.
const FileAccessTable kPlainTable = {PlainOpen,   PlainClose,  PlainTell,      PlainSeek,
                                     PlainRead,   PlainEof,    PlainIdle,      PlainSetDir,
                                     PlainGetDir, PlainFindFirst, PlainFindNext, PlainFindClose};

// A mutable copy that GetFileAccessTable hands out by reference, so entries can be replaced at run
// time. Every wrapper below calls through it, not through kPlainTable.
FileAccessTable g_activeTable = kPlainTable;

}  // namespace

// On a mismatch after a '*', it retries with the star taking one more character of the name. For
// example, "a*c" against "abc": 'a' matches, the '*' records "bc", 'c' fails on 'b', then the
// retry at "c" matches.
bool WildcardMatch(const char* pattern, const char* name) {
    // '*' and '?' with backtracking; letters compare case-insensitively (ASCII).
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starP = pattern++;
            starN = name;
        } else if (*pattern == '?' ||
                   (*pattern && std::toupper(static_cast<unsigned char>(*pattern)) ==
                                    std::toupper(static_cast<unsigned char>(*name)))) {
            ++pattern;
            ++name;
        } else if (starP) {
            pattern = starP + 1;
            name = ++starN;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // Trailing stars match an empty rest, so "*" matches any name, including an empty one.
    return *pattern == 0;
}

FileAccessTable& GetFileAccessTable() { return g_activeTable; }
const FileAccessTable& PlainFileAccessTable() { return kPlainTable; }

// The three extra Open arguments are always passed as 0.
KitFileHandle OpenKitFile(const char* path) { return g_activeTable.Open(path, 0, 0, 0); }
int CloseKitFile(KitFileHandle h) { return g_activeTable.Close(h); }
int64_t TellKitFile(KitFileHandle h) { return g_activeTable.Tell(h); }
int SeekKitFile(KitFileHandle h, int64_t offset, int origin) {
    return g_activeTable.Seek(h, offset, origin);
}
int64_t ReadKitFile(void* buffer, size_t size, size_t count, KitFileHandle h) {
    return g_activeTable.Read(buffer, size, count, h);
}
int IsKitFileAtEnd(KitFileHandle h) { return g_activeTable.Eof(h); }
int IsKitFileIdle(KitFileHandle h) { return g_activeTable.IdleCheck(h); }
int SetKitFileDirectory(const char* path) { return g_activeTable.SetDir(path); }
int GetKitFileDirectory(char* buffer) { return g_activeTable.GetDir(buffer); }
int32_t FindFirstKitFile(const char* pattern, KitFindRecord* record) {
    return g_activeTable.FindFirst(pattern, record);
}
int CloseKitFileFind(int32_t search) { return g_activeTable.FindClose(search); }

// Built once on the first call; its entries go through the active table, so table changes made
// later still apply.
const FileStreamInterface& GetFileStreamInterface() {
    static const FileStreamInterface s = {TellKitFile,   SeekKitFile,   ReadKitFile,
                                          IsKitFileAtEnd, IsKitFileIdle, CloseKitFile};
    return s;
}

// The size comes from seeking to the end, telling the position and seeking back. An empty file
// succeeds with out empty, while a short read fails and clears out.
bool ReadWholeKitFile(const char* path, std::vector<uint8_t>& out) {
    out.clear();
    KitFileHandle h = OpenKitFile(path);
    if (!h) return false;
    bool ok = SeekKitFile(h, 0, 2) == 0;
    int64_t size = ok ? TellKitFile(h) : -1;
    ok = ok && size >= 0 && SeekKitFile(h, 0, 0) == 0;
    if (ok && size > 0) {
        out.resize(static_cast<size_t>(size));
        ok = ReadKitFile(out.data(), 1, out.size(), h) == size;
    }
    CloseKitFile(h);
    if (!ok) out.clear();
    return ok;
}

// ---------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------

void* AllocPages(size_t size) {
    // Rounds up to a multiple of 4096, as aligned_alloc requires, and turns 0 into 4096. For
    // example, 5000 becomes 8192. The whole rounded block is zeroed.
    size_t rounded = (size + 4095) / 4096 * 4096;
    if (rounded == 0) rounded = 4096;
    void* p = std::aligned_alloc(4096, rounded);
    if (p) std::memset(p, 0, rounded);
    return p;
}

// Only for blocks from AllocPages.
void FreePages(void* block) { std::free(block); }

// ---------------------------------------------------------------------------
// Text conversion
// ---------------------------------------------------------------------------

static size_t Convert(const char* to, const char* from, const char* in, size_t len, char* out,
                      size_t outSize, const char* replacement) {
    // Uses at most outSize - 1 bytes, so the output is always terminated. The return value is the
    // number of bytes written, without the terminator.
    if (!out || outSize == 0) return 0;
    iconv_t cd = iconv_open(to, from);
    // If the converter cannot be opened, the result is an empty string.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out[0] = 0;
        return 0;
    }
    char* inp = const_cast<char*>(in);
    size_t inLeft = len;
    char* outp = out;
    size_t outLeft = outSize - 1;
    while (inLeft > 0) {
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        // A complete conversion ends the loop. E2BIG means the output is full, so the result stays
        // truncated.
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;
        // Invalid or cut sequence: one byte becomes the replacement character.
        size_t rl = std::strlen(replacement);
        // Stops once the replacement no longer fits.
        if (outLeft < rl) break;
        std::memcpy(outp, replacement, rl);
        outp += rl;
        outLeft -= rl;
        ++inp;
        --inLeft;
    }
    iconv_close(cd);
    *outp = 0;
    return static_cast<size_t>(outp - out);
}

size_t Cp932ToUtf8(const char* sjis, size_t len, char* out, size_t outSize) {
    // Each byte that fails to decode becomes the given three-byte UTF-8 sequence.
    return Convert("UTF-8", "CP932", sjis, len, out, outSize, "\xEF\xBF\xBD");
}

size_t Utf8ToCp932(const char* utf8, size_t len, char* out, size_t outSize) {
    // Each UTF-8 byte that cannot be converted becomes one '?'.
    return Convert("CP932", "UTF-8", utf8, len, out, outSize, "?");
}

// ---------------------------------------------------------------------------
// Log file
// ---------------------------------------------------------------------------

namespace {
// The log is active only after CreateLogFile. atLineStart decides whether the next write gets a
// time prefix, and indent is the number of tabs placed after that prefix.
struct LogState {
    bool active = false;
    std::string path;
    int startTime = 0;
    bool atLineStart = true;
    int indent = 0;
} g_log;
}  // namespace

// Empties or creates Log.txt in the current folder. The full path is kept, so a later chdir does
// not move the log, and startTime is the base for the prefixes.
int CreateLogFile() {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return -1;
    g_log.path = std::string(cwd) + "/Log.txt";
    std::remove(g_log.path.c_str());
    if (FILE* f = std::fopen(g_log.path.c_str(), "wb")) std::fclose(f);
    g_log.active = true;
    g_log.startTime = kit().GetMillisecondClock();
    g_log.atLineStart = true;
    g_log.indent = 0;
    return 0;
}

// The indent never goes below 0.
void LogIndent(int delta) {
    g_log.indent += delta;
    if (g_log.indent < 0) g_log.indent = 0;
}

// Restores the defaults, which also turns the log off until CreateLogFile runs again.
void ResetLogForTests() { g_log = LogState{}; }

// Returns -1 when the log is inactive or text is null, and 0 otherwise.
int AppendLogLine(const char* sjis) {
    if (!g_log.active || !sjis) return -1;
    // LF becomes CR LF; an LF that already follows a CR ends the conversion.
    std::string text;
    const char* p = sjis;
    for (; *p; ++p) {
        if (*p == '\n') {
            if (p > sjis && p[-1] == '\r') break;
            text += "\r\n";
        } else {
            text += *p;
        }
    }
    // Adds whatever follows a break unchanged. For example, "a\nb\r\nc\n" gives "a\r\nb\r" before
    // the break and then "\nc\n", so the final "\n" stays bare.
    text += p;
    std::string prefix;
    if (g_log.atLineStart) {
        // The prefix is the milliseconds since CreateLogFile plus a colon, for example "1234:",
        // followed by indent tabs.
        prefix = std::to_string(kit().GetMillisecondClock() - g_log.startTime) + ":";
        prefix.append(static_cast<size_t>(g_log.indent), '\t');
    }
    size_t n = std::strlen(sjis);
    // Decided from the caller's text, so the next call is prefixed only if this one ended with LF.
    g_log.atLineStart = n > 0 && sjis[n - 1] == '\n';
    // Every line is echoed to stderr in UTF-8 as well.
    {
        // Sized at three output bytes per input byte plus room for the terminator.
        std::vector<char> utf8(text.size() * 3 + 4);
        Cp932ToUtf8(text.data(), text.size(), utf8.data(), utf8.size());
        std::string echo = prefix + utf8.data();
        std::string cleaned;
        // Removes every CR so stderr gets plain LF line ends.
        for (char c : echo)
            if (c != '\r') cleaned += c;
        std::fputs(cleaned.c_str(), stderr);
    }
    // The file is reopened in append mode on each call, so nothing stays open between lines.
    FILE* f = std::fopen(g_log.path.c_str(), "ab");
    if (!f) return 0;   // a log that cannot be opened is skipped silently
    std::fwrite(prefix.data(), 1, prefix.size(), f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return 0;
}

// ---------------------------------------------------------------------------
// Key table
// ---------------------------------------------------------------------------

void KeyTable::SetDefaults() {
    // Clears all 16 pads by 32 bits: the first two codes become -1 and the other two 0.
    for (int pad = 0; pad < 16; ++pad)
        for (int bit = 0; bit < 32; ++bit) {
            codes[pad][bit][0] = -1;
            codes[pad][bit][1] = -1;
            codes[pad][bit][2] = 0;
            codes[pad][bit][3] = 0;
        }
    // Only pad 0, bits 0 to 13, get defaults. Bits 0 to 3 are directions, each with a second key;
    // the rest have one key.
    const int defaults[14][2] = {
        {Key::Pad2, Key::Down}, {Key::Pad4, Key::Left}, {Key::Pad6, Key::Right},
        {Key::Pad8, Key::Up},   {Key::Z, -1},           {Key::X, -1},
        {Key::C, -1},           {Key::A, -1},           {Key::S, -1},
        {Key::D, -1},           {Key::Q, -1},           {Key::W, -1},
        {Key::Escape, -1},      {Key::Space, -1}};
    for (int bit = 0; bit < 14; ++bit) {
        codes[0][bit][0] = defaults[bit][0];
        codes[0][bit][1] = defaults[bit][1];
    }
}

// pad is 1-based, from 1 to 16. Every set bit gets the same four codes; for example, mask 0x5 sets
// bits 0 and 2. An out-of-range pad is ignored but still returns 0.
int KeyTable::Map(int pad, uint32_t mask, int k1, int k2, int k3, int k4) {
    if (pad < 1 || pad > 16) return 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(mask & (1u << bit))) continue;
        int* c = codes[pad - 1][bit];
        c[0] = k1;
        c[1] = k2;
        c[2] = k3;
        c[3] = k4;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Sound levels
// ---------------------------------------------------------------------------

double SoundLevelToGain(int level) {
    // A level of 10000 or more is full gain, and each 100 below it is 1 dB. For example, 8000
    // gives 10^-1 = 0.1. Levels at or below 0 are silent, whereas the formula at 0 would give
    // 1e-5.
    if (level >= 10000) return 1.0;
    if (level <= 0) return 0.0;
    return std::pow(10.0, (level - 10000) / 2000.0);
}
