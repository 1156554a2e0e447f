/*
 * Reads the palette and text sources, which both use the same keyed-line format.
 * KeyedSource::Parse turns the text into KeyedLine records, and Palette::Load and TextTable::Load
 * then check and convert each value. Lines that fail are reported as "file:line: message" and
 * dropped, while the rest are still loaded. Get marks entries in per-entry atomic flags, and
 * ReportUnused reads those flags after every lookup is done.
 */
#include "tools/common/canvas_palette.h"

#include <cctype>

#include "tools/common/font.h"

namespace gfx {

namespace {

// Strips spaces, tabs and carriage returns at both ends, so lines with CRLF endings parse the same
// as plain ones.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// The cast to unsigned char keeps isalnum defined for bytes above 127, which then fail the test.
bool ValidKey(const std::string& k) {
    if (k.empty()) return false;
    for (char c : k)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

std::string At(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Any U+FFFD in the decoded text fails. A source that spells that character out literally is
// rejected along with one containing broken bytes.
bool ValidUtf8(const std::string& s) {
    for (char32_t c : DecodeUtf8(s))
        if (c == 0xFFFD) return false;
    return true;
}

}  // namespace

bool KeyedSource::Parse(const std::string& file, const std::string& text, char separator,
                        std::vector<std::string>& errors) {
    file_ = file;
    lines_.clear();
    // Errors are appended, so the result compares counts. It is true only when this parse added
    // none, whatever the list already held.
    size_t before = errors.size();
    std::map<std::string, int> seen;
    int number = 0;
    size_t pos = 0;
    // Each pass takes one line, and pos moves past its newline. The loop ends at a break after the
    // last line, or once pos passes the end after an error on it.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        // A comment starts at "//" outside double quotes.
        bool quoted = false;
        for (size_t i = 0; i + 1 < raw.size(); ++i) {
            // Every double quote toggles the state, with no escapes, so a "//" inside a quoted
            // value stays part of it.
            if (raw[i] == '"') quoted = !quoted;
            if (!quoted && raw[i] == '/' && raw[i + 1] == '/') {
                raw.resize(i);
                break;
            }
        }
        std::string line = Trim(raw);
        if (line.empty()) {
            if (end == text.size()) break;
            continue;
        }
        std::string key, value;
        if (separator == ' ') {
            // The split falls at the first blank or tab, and the rest is trimmed: "ink   #ff0000"
            // gives key "ink" and value "#ff0000".
            size_t split = line.find_first_of(" \t");
            if (split == std::string::npos) {
                errors.push_back(At(file, number) + "expected a name and a value");
                continue;
            }
            key = line.substr(0, split);
            value = Trim(line.substr(split));
        } else {
            size_t split = line.find(separator);
            if (split == std::string::npos) {
                errors.push_back(At(file, number) + "expected \"key " + separator + " value\"");
                continue;
            }
            key = Trim(line.substr(0, split));
            value = Trim(line.substr(split + 1));
        }
        if (!ValidKey(key)) {
            errors.push_back(At(file, number) + "bad name \"" + key + "\" (letters, digits, '.', '_', '-')");
            continue;
        }
        // The first line with a key wins. A repeat is reported with the first one's line number
        // and dropped.
        auto [it, fresh] = seen.emplace(key, number);
        if (!fresh) {
            errors.push_back(At(file, number) + "\"" + key + "\" is already given on line " +
                             std::to_string(it->second));
            continue;
        }
        lines_.push_back({key, value, number});
        if (end == text.size()) break;
    }
    return errors.size() == before;
}

// ---- palette --------------------------------------------------------------------

bool Palette::Load(const std::string& file, const std::string& text, std::vector<std::string>& errors) {
    KeyedSource src;
    size_t before = errors.size();
    // Parse errors are kept, but the lines that parsed still become colours.
    src.Parse(file, text, ' ', errors);
    file_ = file;
    lines_.clear();
    colours_.clear();
    index_.clear();
    for (const KeyedLine& l : src.lines()) {
        const std::string& v = l.value;
        bool ok = (v.size() == 7 || v.size() == 9) && v[0] == '#';
        // Digits start at 15, so a six-digit colour gets alpha 255/255. For example, "#ff8000"
        // gives 1.0, about 0.502, 0 and 1.0.
        int digits[8] = {15, 15, 15, 15, 15, 15, 15, 15};
        for (size_t i = 1; ok && i < v.size(); ++i) {
            digits[i - 1] = Hex(v[i]);
            if (digits[i - 1] < 0) ok = false;
        }
        if (!ok) {
            errors.push_back(At(file, l.line) + "colour \"" + v + "\" is not #rrggbb or #rrggbbaa");
            continue;
        }
        auto byte = [&](int i) { return (digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f; };
        // lines_ grows in step with colours_, so index i in used_ and in lines_ names the same
        // entry for ReportUnused.
        index_[l.key] = colours_.size();
        colours_.push_back({byte(0), byte(1), byte(2), byte(3)});
        lines_.push_back(l);
    }
    // One atomic flag per colour lets the const Get mark use from several threads. Load replaces
    // the flags, so it must not overlap lookups.
    used_ = std::make_unique<std::atomic<bool>[]>(colours_.size());
    for (size_t i = 0; i < colours_.size(); ++i) used_[i] = false;
    return errors.size() == before;
}

Rgba Palette::Get(const std::string& name) const {
    auto it = index_.find(name);
    if (it == index_.end()) throw MissingEntry(file_ + ": no colour named \"" + name + "\"");
    used_[it->second] = true;
    return colours_[it->second];
}

// Meaningful only after all pictures have done their lookups. A colour checked only through Has
// still counts as unused.
void Palette::ReportUnused(std::vector<std::string>& errors) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (!used_[i]) errors.push_back(At(file_, lines_[i].line) + "colour \"" + lines_[i].key +
                                        "\" is not used by any picture");
}

// ---- texts ----------------------------------------------------------------------

bool TextTable::Load(const std::string& file, const std::string& text, std::vector<std::string>& errors) {
    KeyedSource src;
    size_t before = errors.size();
    src.Parse(file, text, '=', errors);
    file_ = file;
    lines_.clear();
    index_.clear();
    // Each line is a copy, so stripping quotes leaves the parsed source untouched.
    for (KeyedLine l : src.lines()) {
        std::string& v = l.value;
        // Quotes come off only when they open and close the value. Trim has already removed the
        // outer blanks, so blanks inside the quotes survive. A lone '"' reaches the unbalanced
        // branch.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
            v = v.substr(1, v.size() - 2);
        } else if (!v.empty() && (v.front() == '"' || v.back() == '"')) {
            errors.push_back(At(file, l.line) + "unbalanced double quote");
            continue;
        }
        if (!ValidUtf8(v)) {
            errors.push_back(At(file, l.line) + "text is not UTF-8");
            continue;
        }
        // As in the palette, index_ and used_ share positions with lines_.
        index_[l.key] = lines_.size();
        lines_.push_back(l);
    }
    used_ = std::make_unique<std::atomic<bool>[]>(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) used_[i] = false;
    return errors.size() == before;
}

const std::string& TextTable::Get(const std::string& key) const {
    auto it = index_.find(key);
    if (it == index_.end()) throw MissingEntry(file_ + ": no text named \"" + key + "\"");
    used_[it->second] = true;
    return lines_[it->second].value;
}

std::string TextTable::Where(const std::string& key) const {
    auto it = index_.find(key);
    if (it == index_.end()) return file_;
    return file_ + ":" + std::to_string(lines_[it->second].line);
}

void TextTable::ReportUnused(std::vector<std::string>& errors) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (!used_[i]) errors.push_back(At(file_, lines_[i].line) + "text \"" + lines_[i].key +
                                        "\" is not used by any picture");
}

}  // namespace gfx
