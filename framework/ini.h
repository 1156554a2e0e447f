// Settings files in the Windows private-profile form: "[section]" headers and
// "key=value" lines, CR LF line ends, CP932 bytes. Reading and writing keep every
// line the game does not touch; section and key names compare without case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
    // Largest settings file read; a bigger one is treated as unreadable.
    static constexpr size_t kMaxBytes = 256u << 10;

    // Reads the file. False when it is missing or unreadable (the file is then empty).
    bool Load(const char* gamePath);
    // Parses a byte image (as Load does with the file's bytes).
    void Parse(const std::string& bytes);

    // The value of key in section, as the profile reader gives it: spaces and tabs
    // around it removed, one pair of enclosing double or single quotes removed.
    // fallback when the section or key is missing.
    std::string Get(const std::string& section, const std::string& key,
                    const std::string& fallback) const;
    bool Has(const std::string& section, const std::string& key) const;

    // Sets key in section: the existing line is replaced; a new key goes after the
    // section's last key line; a new section is added at the end.
    void Set(const std::string& section, const std::string& key, const std::string& value);

    // The file image with CR LF line ends (and the byte-order mark it was read with).
    std::string Serialize() const;
    // Writes the image atomically. False when it cannot be written.
    bool Save(const char* gamePath) const;

private:
    struct Line {
        std::string text;      // the line as read, without its line end
        std::string section;   // section it belongs to ("" before the first header)
        std::string key;       // key name when it is a key line, trimmed; "" otherwise
        bool header = false;
    };
    int FindKey(const std::string& section, const std::string& key) const;

    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::vector<Line> lines_;
    bool byteOrderMark_ = false;   // the image began with a UTF-8 byte-order mark
};
