// Reading the content sources: UTF-8 text files a person edits, one item a line.
// A line is split into words and "quoted texts" (also key="a value"); a word
// starting with '#' starts a comment. Every problem is a SourceError naming the file and the line.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace content {

// A fault in a source file, or in the build: "file:line: message".
class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
          file_(file), line_(line) {}
    explicit SourceError(const std::string& message) : std::runtime_error(message), line_(0) {}
    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string file_;
    int line_;
};

struct Word {
    std::string text;
    bool quoted = false;
};

// One non-empty source line, already split.
struct SourceLine {
    std::string file;   // as given to ReadSource (shown in errors)
    int number = 0;     // 1-based
    std::vector<Word> words;

    size_t size() const { return words.size(); }
    const std::string& operator[](size_t i) const { return words[i].text; }
    [[noreturn]] void Fail(const std::string& message) const;

    // The word at i, checked: present, not quoted (for numbers and names).
    const std::string& Name(size_t i, const char* what) const;
    // A quoted text at i.
    const std::string& Text(size_t i, const char* what) const;
    int Int(size_t i, const char* what, long long lo, long long hi) const;
    double Number(size_t i, const char* what, double lo, double hi) const;
    // Exactly n words, or between lo and hi.
    void Expect(size_t n) const { ExpectRange(n, n); }
    void ExpectRange(size_t lo, size_t hi) const;
};

// Splits the text of a file into lines. Empty and comment-only lines are left
// out (their numbers still count). A bad quote or bad UTF-8 is an error.
std::vector<SourceLine> ParseSource(const std::string& file, const std::string& text);
// Reads and parses a file; a missing file is an error naming it.
std::vector<SourceLine> ReadSource(const std::string& path, const std::string& shownName);
std::string ReadTextFile(const std::string& path, const std::string& shownName);

// Parses a number word strictly (the whole word must be the number).
bool ParseIntWord(const std::string& w, long long& out);
bool ParseNumberWord(const std::string& w, double& out);

// key=value words from position `from` on; unknown keys and repeats are errors.
class Params {
public:
    Params(const SourceLine& line, size_t from, const std::vector<std::string>& allowed);
    bool Has(const std::string& key) const { return values_.count(key) != 0; }
    double Number(const std::string& key, double fallback, double lo, double hi) const;
    int Int(const std::string& key, int fallback, int lo, int hi) const;
    std::string Str(const std::string& key, const std::string& fallback) const;
    // "a>b": a value that moves from a to b; a single value stays.
    void Sweep(const std::string& key, double fallbackA, double lo, double hi, double& a,
               double& b) const;
    // "a,b,c": a list of numbers.
    std::vector<double> List(const std::string& key, double lo, double hi) const;
    const SourceLine& line() const { return line_; }

private:
    const SourceLine& line_;
    std::map<std::string, std::string> values_;
};

// UTF-8 to CP932 for the game's text files. Characters CP932 cannot hold, and
// control characters, are errors at the given line.
std::string ToCp932(const SourceLine& where, const std::string& utf8);
// True when every byte of the CP932 text is part of a double-byte character.
bool IsAllDoubleByte(const std::string& cp932);

}  // namespace content
