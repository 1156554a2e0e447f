/*
 * Reads a data file into a list of lines and lets callers look up and change keys, then writes the
 * lines back. Each line keeps its text as read, the section it falls under and its key, if any.
 * Lookups match section and key names with ASCII letters folded. Set replaces the first matching
 * line, or inserts a new one into the section, or appends a new section. Serialize rebuilds the
 * text from the stored lines, and Save passes it to WriteFileAtomic.
 */
#include "framework/ini.h"

#include "framework/file_util.h"
#include "platform/kit.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips only spaces and tabs; Parse has already removed a final '\r'.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Compares two CP932 names, folding ASCII letters but never the trail byte of a
// double-byte character (trail bytes overlap the letters).
bool SameName(const std::string& a, const std::string& b) {
    // Names of different byte lengths never match, so "Key" and "KEY" compare equal but "Key" and
    // "Key " do not.
    if (a.size() != b.size()) return false;
    bool trail = false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (trail) {
            if (x != y) return false;
            trail = false;
            continue;
        }
        if (x != y) {
            auto fold = [](unsigned char c) {
                return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            };
            if (fold(x) != fold(y)) return false;
        }
        // A lead byte makes the next byte compare exactly, even where it falls in the 'A'..'Z'
        // range.
        trail = IsLeadByte(x);
    }
    return true;
}

}  // namespace

bool IniFile::Load(const char* gamePath) {
    lines_.clear();
    byteOrderMark_ = false;
    std::vector<uint8_t> bytes;
    if (!ReadDataFile(gamePath, bytes, kMaxBytes)) return false;
    Parse(std::string(bytes.begin(), bytes.end()));
    return true;
}

void IniFile::Parse(const std::string& bytes) {
    lines_.clear();
    std::string section;
    size_t pos = 0;
    // An editor may have put a UTF-8 byte-order mark in front; it is not part of a
    // line, and it is written back as it was.
    byteOrderMark_ = bytes.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0;
    if (byteOrderMark_) pos = kByteOrderMark.size();
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string text = bytes.substr(pos, end - pos);
        // Stepping past the last '\n' ends the loop, so "a\nb\n" gives two lines with no empty
        // third one.
        pos = end + 1;
        if (!text.empty() && text.back() == '\r') text.pop_back();

        Line line;
        line.text = text;
        std::string t = Trim(text);
        // The section name runs to the first ']' and is trimmed, so "[ Main ]" gives "Main"; with
        // no ']', the rest of the line is used. Lines before any header belong to section "".
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            section = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            line.header = true;
        } else if (!t.empty() && t[0] != ';') {
            size_t eq = t.find('=');
            if (eq != std::string::npos) line.key = Trim(t.substr(0, eq));
        }
        line.section = section;
        lines_.push_back(std::move(line));
    }
}

int IniFile::FindKey(const std::string& section, const std::string& key) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        // With a key repeated in a section, the first occurrence wins, both for Get and for Set.
        if (!l.header && !l.key.empty() && SameName(l.section, section) && SameName(l.key, key))
            return static_cast<int>(i);
    }
    return -1;
}

bool IniFile::Has(const std::string& section, const std::string& key) const {
    return FindKey(section, key) >= 0;
}

std::string IniFile::Get(const std::string& section, const std::string& key,
                         const std::string& fallback) const {
    int i = FindKey(section, key);
    if (i < 0) return fallback;
    const std::string& text = lines_[static_cast<size_t>(i)].text;
    // The value is everything after the first '=', trimmed; matching outer quotes are removed, so
    // a value of "a b" in quotes gives a b. A lone quote character is kept.
    std::string v = Trim(text.substr(text.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
    Line line;
    line.text = key + "=" + value;
    line.section = section;
    line.key = key;
    int at = FindKey(section, key);
    if (at >= 0) {
        // Replacing keeps the section spelling from the file, but the line's old spacing and
        // trailing text become plain key=value.
        line.section = lines_[static_cast<size_t>(at)].section;
        lines_[static_cast<size_t>(at)] = std::move(line);
        return;
    }
    // After the last key (or the header) of the section's first occurrence.
    int insertAfter = -1;
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.header) {
            // Scanning stops at the header after the section's first occurrence, so a later repeat
            // of that header is never used. A section with no keys gets the new line right after
            // its header.
            if (inSection) break;
            inSection = SameName(l.section, section);
            if (inSection) insertAfter = static_cast<int>(i);
        } else if (inSection && !l.key.empty()) {
            insertAfter = static_cast<int>(i);
        }
    }
    if (insertAfter >= 0) {
        line.section = lines_[static_cast<size_t>(insertAfter)].section;
        lines_.insert(lines_.begin() + insertAfter + 1, std::move(line));
        return;
    }
    // The section is not present, so a new header and the line go at the end of the file.
    Line header;
    header.text = "[" + section + "]";
    header.section = section;
    header.header = true;
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(line));
}

std::string IniFile::Serialize() const {
    // Every line, the last included, ends with "\r\n", and a mark read by Parse is written back in
    // front.
    std::string out = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
    for (const Line& l : lines_) {
        out += l.text;
        out += "\r\n";
    }
    return out;
}

bool IniFile::Save(const char* gamePath) const {
    std::string image = Serialize();
    return WriteFileAtomic(gamePath, image.data(), image.size());
}
