// The art's editable sources: the palette (content/art/palette.txt, one named
// colour a line) and the lettering (content/art/texts.txt, one text a line).
// Both are read whole and checked; every problem is reported as "file:line:
// message". Lookups are safe from several threads and remember which entries
// were used, so entries that no picture uses are reported too.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/common/canvas.h"

namespace gfx {

// "key <separator> value" lines; "//" starts a comment; blank lines are skipped.
struct KeyedLine {
    std::string key, value;
    int line;
};

class KeyedSource {
public:
    // `file` names the source in messages. `separator` is '=' for texts, ' ' for
    // the palette (key and value split at the first run of blanks).
    bool Parse(const std::string& file, const std::string& text, char separator, std::vector<std::string>& errors);
    const std::vector<KeyedLine>& lines() const { return lines_; }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::vector<KeyedLine> lines_;
};

// Thrown by a lookup of a missing entry; the message names the source file.
struct MissingEntry : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Palette {
public:
    // Lines "name #rrggbb" or "name #rrggbbaa"; names are letters, digits, '.', '_', '-'.
    bool Load(const std::string& file, const std::string& text, std::vector<std::string>& errors);
    Rgba Get(const std::string& name) const;  // throws MissingEntry
    bool Has(const std::string& name) const { return index_.count(name) != 0; }
    // "file:line: colour 'x' is not used by any picture" for each unused entry.
    void ReportUnused(std::vector<std::string>& errors) const;

private:
    std::string file_;
    std::vector<KeyedLine> lines_;
    std::vector<Rgba> colours_;
    std::map<std::string, size_t> index_;
    std::unique_ptr<std::atomic<bool>[]> used_;
};

class TextTable {
public:
    // Lines "key = text"; a text in double quotes keeps its blanks; UTF-8 only.
    bool Load(const std::string& file, const std::string& text, std::vector<std::string>& errors);
    const std::string& Get(const std::string& key) const;  // throws MissingEntry
    bool Has(const std::string& key) const { return index_.count(key) != 0; }
    // "file:line" of an entry (just the file when it is missing), for messages.
    std::string Where(const std::string& key) const;
    void ReportUnused(std::vector<std::string>& errors) const;

private:
    std::string file_;
    std::vector<KeyedLine> lines_;
    std::map<std::string, size_t> index_;
    std::unique_ptr<std::atomic<bool>[]> used_;
};

}  // namespace gfx
