/*
 * Turns source text into lines of words and reads checked values from them, failing with the file
 * name and line number on any error. ParseSource cuts the text into lines, rejects invalid UTF-8,
 * drops comments and empty lines, and splits each line into bare and quoted words. SourceLine
 * reads words by position, and Params reads the key=value words that follow a given position. Both
 * share ParseIntWord and ParseNumberWord for their number checks. ToCp932 converts quoted text and
 * fails when a character does not survive a round trip.
 */
#include "content_source.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/kit.h"

namespace content {

// Every accessor below calls this instead of returning a value, so a failed read always leaves by
// the throw.
void SourceLine::Fail(const std::string& message) const { throw SourceError(file, number, message); }

// A missing word and a quoted word both fail, and `what` names the word in the message.
const std::string& SourceLine::Name(size_t i, const char* what) const {
    if (i >= words.size()) Fail(std::string("missing ") + what);
    if (words[i].quoted) Fail(std::string(what) + " must not be quoted");
    return words[i].text;
}

const std::string& SourceLine::Text(size_t i, const char* what) const {
    if (i >= words.size()) Fail(std::string("missing ") + what);
    if (!words[i].quoted) Fail(std::string(what) + " must be a \"quoted\" text");
    return words[i].text;
}

// Going through Name means a quoted number fails as quoted before any number check; lo and hi are
// inclusive, so Int(1, "frame", 0, 100) on "0x10" gives 16.
int SourceLine::Int(size_t i, const char* what, long long lo, long long hi) const {
    const std::string& w = Name(i, what);
    long long v;
    if (!ParseIntWord(w, v)) Fail(std::string(what) + " '" + w + "' is not a whole number");
    if (v < lo || v > hi)
        Fail(std::string(what) + " " + w + " is outside " + std::to_string(lo) + ".." +
             std::to_string(hi));
    return static_cast<int>(v);
}

double SourceLine::Number(size_t i, const char* what, double lo, double hi) const {
    const std::string& w = Name(i, what);
    double v;
    if (!ParseNumberWord(w, v)) Fail(std::string(what) + " '" + w + "' is not a number");
    if (v < lo || v > hi) {
        std::ostringstream s;
        s << what << " " << w << " is outside " << lo << ".." << hi;
        Fail(s.str());
    }
    return v;
}

// Both bounds are inclusive; the message reads "expected 3 words" when lo equals hi and "expected
// 2 to 4 words" otherwise.
void SourceLine::ExpectRange(size_t lo, size_t hi) const {
    if (words.size() < lo || words.size() > hi) {
        std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
        Fail("expected " + want + " words on this line, found " + std::to_string(words.size()));
    }
}

// Accepts an optional sign, then decimal digits or 0x-prefixed hex; "-0x10" strips the sign,
// switches to base 16, parses "10" as 16 and returns -16.
bool ParseIntWord(const std::string& w, long long& out) {
    if (w.empty()) return false;
    errno = 0;
    char* end = nullptr;
    int base = 10;
    const char* s = w.c_str();
    bool neg = false;
    if (*s == '-' || *s == '+') { neg = *s == '-'; ++s; }
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) { base = 16; s += 2; }
    // Requiring a digit here keeps strtoull from accepting leading spaces or a second sign; a
    // decimal word such as "a1" passes this check but then fails at *end.
    if (!*s || !(std::isxdigit(static_cast<unsigned char>(*s)))) return false;
    unsigned long long v = std::strtoull(s, &end, base);
    if (errno || *end) return false;
    // The cap keeps the magnitude well inside long long, so the negation cannot overflow; callers
    // then narrow it with their own range.
    if (v > 0x7FFFFFFFFFFFull) return false;
    out = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

// strtod alone accepts leading spaces, hex floats, "inf" and "nan", so the character check after
// it narrows the words it takes; "1e3" gives 1000, "0x1p3" fails at 'x', and "1e999" fails through
// ERANGE.
bool ParseNumberWord(const std::string& w, double& out) {
    if (w.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(w.c_str(), &end);
    if (errno || *end || !std::isfinite(v)) return false;
    // No hexadecimal floats, infinities or NaN spelled out.
    for (char c : w)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E'))
            return false;
    out = v;
    return true;
}

// Checks that the bytes are well-formed UTF-8; returns the byte offset of the
// first fault or npos.
static size_t FirstBadUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length (0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx
        // 4); a stray continuation byte or 0xF8 and above gives 0 and fails.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Lead bytes 0xC0 and 0xC1 are refused as overlong two-byte forms, and a sequence cut off
        // by the end of the line fails here.
        if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size()) return i;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return i;
        i += n;
    }
    return std::string::npos;
}

// Line numbers count every line, including empty and comment-only ones, so errors point at the
// line as it stands in the file.
std::vector<SourceLine> ParseSource(const std::string& file, const std::string& text) {
    std::vector<SourceLine> out;
    int number = 0;
    size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;   // a byte-order mark is allowed
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string raw = text.substr(pos, eol - pos);
        // A last line without a newline ends at the text's end, and a trailing newline adds no
        // extra line because the loop stops there.
        pos = eol + 1;
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (FirstBadUtf8(raw) != std::string::npos)
            throw SourceError(file, number, "the line is not valid UTF-8");
        SourceLine line;
        line.file = file;
        line.number = number;
        size_t i = 0;
        while (i < raw.size()) {
            char c = raw[i];
            if (c == ' ' || c == '\t') { ++i; continue; }
            // A '#' starts a comment only where a word would begin.
            if (c == '#') break;
            Word w;
            if (c == '"') {
                w.quoted = true;
                ++i;
                bool closed = false;
                while (i < raw.size()) {
                    char d = raw[i];
                    if (d == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) {
                        w.text += raw[i + 1];
                        i += 2;
                        continue;
                    }
                    if (d == '"') { closed = true; ++i; break; }
                    w.text += d;
                    ++i;
                }
                if (!closed) throw SourceError(file, number, "a quoted text is not closed");
                // A closing quote must be followed by a space, a tab or the end of the line.
                if (i < raw.size() && raw[i] != ' ' && raw[i] != '\t')
                    throw SourceError(file, number, "a quoted text runs into the next word");
            } else {
                // '#' inside a word belongs to it (F#m7); a comment starts a word.
                while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t') {
                    // A quote is allowed inside a bare word only right after '=': name="a b"
                    // becomes the unquoted word name=a b, so Params still reads it; text after the
                    // closing quote joins the same word, and escapes are not read here.
                    if (raw[i] == '"') {
                        // key="a value with spaces"
                        if (w.text.empty() || w.text.back() != '=')
                            throw SourceError(file, number, "a quote starts inside a word");
                        size_t close = raw.find('"', i + 1);
                        if (close == std::string::npos)
                            throw SourceError(file, number, "a quoted text is not closed");
                        w.text += raw.substr(i + 1, close - i - 1);
                        i = close + 1;
                        continue;
                    }
                    w.text += raw[i++];
                }
            }
            line.words.push_back(std::move(w));
        }
        // Lines that hold only spaces or a comment give no SourceLine.
        if (!line.words.empty()) out.push_back(std::move(line));
    }
    return out;
}

// Binary mode keeps the bytes unchanged, leaving the CR handling to ParseSource; shownName takes
// the place of the path in messages.
std::string ReadTextFile(const std::string& path, const std::string& shownName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(shownName + ": the source file is missing or cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<SourceLine> ReadSource(const std::string& path, const std::string& shownName) {
    return ParseSource(shownName, ReadTextFile(path, shownName));
}

// ---- key=value parameters ---------------------------------------------------

Params::Params(const SourceLine& line, size_t from, const std::vector<std::string>& allowed)
    : line_(line) {
    // Every word from `from` on must be an unquoted key=value with a non-empty key from `allowed`,
    // given once; "k=" stores an empty value, and values are checked only when read.
    for (size_t i = from; i < line.size(); ++i) {
        const Word& w = line.words[i];
        size_t eq = w.text.find('=');
        if (w.quoted || eq == std::string::npos || eq == 0)
            line.Fail("expected key=value, found '" + w.text + "'");
        std::string key = w.text.substr(0, eq);
        bool known = false;
        for (const auto& a : allowed) known |= a == key;
        if (!known) {
            std::string list;
            for (const auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
            line.Fail("unknown parameter '" + key + "' (known: " + list + ")");
        }
        if (values_.count(key)) line.Fail("parameter '" + key + "' is given twice");
        values_[key] = w.text.substr(eq + 1);
    }
}

static double CheckedNumber(const SourceLine& line, const std::string& key, const std::string& w,
                            double lo, double hi) {
    double v;
    if (!ParseNumberWord(w, v)) line.Fail(key + "=" + w + ": not a number");
    if (v < lo || v > hi) {
        std::ostringstream s;
        s << key << "=" << w << " is outside " << lo << ".." << hi;
        line.Fail(s.str());
    }
    return v;
}

// An absent key returns the fallback without checking it against lo..hi; Int and Str below do the
// same.
double Params::Number(const std::string& key, double fallback, double lo, double hi) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    return CheckedNumber(line_, key, it->second, lo, hi);
}

int Params::Int(const std::string& key, int fallback, int lo, int hi) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    long long v;
    if (!ParseIntWord(it->second, v)) line_.Fail(key + "=" + it->second + ": not a whole number");
    if (v < lo || v > hi)
        line_.Fail(key + "=" + it->second + " is outside " + std::to_string(lo) + ".." +
                   std::to_string(hi));
    return static_cast<int>(v);
}

std::string Params::Str(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

// "a>b" gives a start and an end, so speed=1>3 sets a=1 and b=3, while a single value sets both;
// each side is range-checked, and "1>2>3" fails on "2>3".
void Params::Sweep(const std::string& key, double fallbackA, double lo, double hi, double& a,
                   double& b) const {
    auto it = values_.find(key);
    if (it == values_.end()) { a = b = fallbackA; return; }
    size_t gt = it->second.find('>');
    if (gt == std::string::npos) {
        a = b = CheckedNumber(line_, key, it->second, lo, hi);
        return;
    }
    a = CheckedNumber(line_, key, it->second.substr(0, gt), lo, hi);
    b = CheckedNumber(line_, key, it->second.substr(gt + 1), lo, hi);
}

// Reads a comma-separated list; an absent key gives an empty vector, while "k=" or "1,,2" fail
// because an empty piece is not a number.
std::vector<double> Params::List(const std::string& key, double lo, double hi) const {
    std::vector<double> out;
    auto it = values_.find(key);
    if (it == values_.end()) return out;
    std::string s = it->second;
    size_t p = 0;
    while (true) {
        size_t c = s.find(',', p);
        out.push_back(CheckedNumber(line_, key, s.substr(p, c == std::string::npos ? c : c - p), lo, hi));
        if (c == std::string::npos) break;
        p = c + 1;
    }
    return out;
}

// ---- CP932 -------------------------------------------------------------------

std::string ToCp932(const SourceLine& where, const std::string& utf8) {
    // This checks the UTF-8 bytes, so bytes of 0x80 and above pass here and are left to the
    // conversion.
    for (unsigned char c : utf8)
        if (c < 0x20 || c == 0x7F) where.Fail("the text holds a control character");
    if (utf8.empty()) return {};
    std::vector<char> buf(utf8.size() * 2 + 8);
    size_t n = Utf8ToCp932(utf8.data(), utf8.size(), buf.data(), buf.size());
    std::string out(buf.data(), n);
    // The conversion replaces what it cannot hold; a round trip shows it.
    std::vector<char> back(out.size() * 3 + 8);
    size_t m = Cp932ToUtf8(out.data(), out.size(), back.data(), back.size());
    if (std::string(back.data(), m) != utf8) {
        // Find the first character that did not survive, for the message.
        size_t i = 0;
        while (i < utf8.size()) {
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
            std::string ch = utf8.substr(i, len);
            char one[16], round[32];
            size_t k = Utf8ToCp932(ch.data(), ch.size(), one, sizeof one);
            size_t r = Cp932ToUtf8(one, k, round, sizeof round);
            if (std::string(round, r) != ch)
                where.Fail("the character '" + ch + "' cannot be written in Shift-JIS (CP932)");
            i += len;
        }
        where.Fail("the text cannot be written in Shift-JIS (CP932)");
    }
    return out;
}

// The string is walked in pairs, and each pair must begin with a lead byte and have a byte after
// it; the second byte is not inspected, and an empty string returns true.
bool IsAllDoubleByte(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        if (!IsLeadByte(static_cast<unsigned char>(s[i])) || i + 1 >= s.size()) return false;
        i += 2;
    }
    return true;
}

}  // namespace content
