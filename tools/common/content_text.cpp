/*
 * Compiles parsed source lines into the game's CP932 text files with CR LF line ends. Each
 * compiler checks the word count, order and uniqueness of its lines, converts quoted text with
 * ToCp932, and checks the byte length against the room on screen before JoinCrlf writes the lines
 * out. The ending texts first go through ReadPages, which groups text lines under their "page n"
 * headers and requires exactly 17 pages. CheckPageCount then matches each page against the fixed
 * line-count tables. Every problem is raised as a SourceError at the offending line.
 */
#include "content_text.h"

namespace content {

// The last line also gets CR LF; an empty list gives an empty string.
std::string JoinCrlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

// `limit` counts CP932 bytes, so a full-width character takes two.
static void CheckBytes(const SourceLine& line, const std::string& cp932, size_t limit,
                       const std::string& what) {
    if (cp932.size() > limit)
        line.Fail(what + " is " + std::to_string(cp932.size()) + " bytes in Shift-JIS, more than " +
                  std::to_string(limit));
}

// The output always has 150 lines, and the ones not given stay empty.
std::string CompileStringTable(const std::vector<SourceLine>& src) {
    std::vector<std::string> lines(kStringTableLines);
    int last = -1;
    for (const auto& l : src) {
        l.Expect(3);
        int n = l.Int(0, "line number", 0, kStringTableLines - 1);
        if (n <= last)
            l.Fail("line " + std::to_string(n) + " comes after line " + std::to_string(last) +
                   " (lines must rise and appear once)");
        last = n;
        // A width of at most 63 full-width characters keeps 2 × width within the 126-byte line
        // limit.
        int width = l.Int(1, "width", 1, kStringLineMaxBytes / 2);
        std::string text = ToCp932(l, l.Text(2, "text"));
        CheckBytes(l, text, static_cast<size_t>(width) * 2,
                   "line " + std::to_string(n) + " (room: " + std::to_string(width) +
                       " full-width characters)");
        lines[n] = text;
    }
    return JoinCrlf(lines);
}

std::string CompileSpellNames(const std::vector<SourceLine>& src) {
    std::vector<std::string> names(kSpellNameCount);
    std::vector<int> seenAt(kSpellNameCount, 0);
    for (const auto& l : src) {
        l.Expect(3);
        int spell = l.Int(0, "spell", 0, 8);
        int difficulty = l.Int(1, "difficulty", 0, 5);
        // There are 9 spells with 6 difficulties each, 54 slots in all. For example, spell 2
        // difficulty 3 is slot 15.
        int slot = spell * 6 + difficulty;
        if (seenAt[slot])
            l.Fail("spell " + std::to_string(spell) + " difficulty " + std::to_string(difficulty) +
                   " is already named on line " + std::to_string(seenAt[slot]));
        // The line number stored here is 1-based, so 0 can only mean "not named yet".
        seenAt[slot] = l.number;
        std::string name = ToCp932(l, l.Text(2, "name"));
        if (name.empty()) l.Fail("a spell name must not be empty");
        CheckBytes(l, name, kSpellNameMaxBytes, "the spell name");
        names[slot] = name;
    }
    for (int slot = 0; slot < kSpellNameCount; ++slot)
        if (!seenAt[slot])
            throw SourceError(src.empty() ? std::string("spell names") : src.front().file,
                              src.empty() ? 1 : src.back().number,
                              "spell " + std::to_string(slot / 6) + " difficulty " +
                                  std::to_string(slot % 6) + " has no name");
    return JoinCrlf(names);
}

// ---- ending texts ------------------------------------------------------------

const int kEndingStoryLines[2][17] = {
    {5, 5, 3, 3, 5, 5, 5, 5, 5, 5, 3, 5, 4, 4, 4, 4, 5},
    {4, 3, 3, 5, 4, 4, 4, 4, 4, 3, 5, 5, 5, 4, 4, 5, 4},
};
// Page 16 has 0 lines here, so its page must be a bare header.
const int kEndingCreditLines[17] = {4, 3, 2, 2, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 2};

// The pointers lead into the caller's source vector and are valid only while it lives.
struct Page {
    const SourceLine* header = nullptr;
    std::vector<const SourceLine*> lines;
};

// Splits "page n" headers and their text lines; pages must run 1..17.
static std::vector<Page> ReadPages(const std::vector<SourceLine>& src, const std::string& file) {
    // An unquoted first word must be "page n", with n one past the pages read so far. A quoted
    // line is text for the latest page.
    std::vector<Page> pages;
    for (const auto& l : src) {
        if (!l.words[0].quoted) {
            if (l[0] != "page") l.Fail("expected 'page <n>' or a \"quoted\" line, found '" + l[0] + "'");
            l.Expect(2);
            int n = l.Int(1, "page", 1, 17);
            if (n != static_cast<int>(pages.size()) + 1)
                l.Fail("page " + std::to_string(n) + " out of order (expected page " +
                       std::to_string(pages.size() + 1) + ")");
            pages.push_back(Page{&l, {}});
            continue;
        }
        l.Expect(1);
        if (pages.empty()) l.Fail("a text line before the first 'page' line");
        pages.back().lines.push_back(&l);
    }
    if (pages.size() != 17)
        throw SourceError(file, src.empty() ? 0 : src.back().number,
                          "the ending has 17 pages, this file has " + std::to_string(pages.size()));
    return pages;
}

// The error points at the page's header line.
static void CheckPageCount(const Page& p, int page, int want) {
    if (static_cast<int>(p.lines.size()) != want)
        p.header->Fail("page " + std::to_string(page) + " has " + std::to_string(p.lines.size()) +
                       " lines; the ending shows exactly " + std::to_string(want) + " here");
}

// `character` selects the row of kEndingStoryLines. The output is every page's lines in order with
// no page markers, so the page breaks rest on the fixed counts.
std::string CompileEndingStory(const std::vector<SourceLine>& src, int character) {
    std::string file = src.empty() ? "ending story" : src.front().file;
    std::vector<Page> pages = ReadPages(src, file);
    std::vector<std::string> out;
    for (int p = 0; p < 17; ++p) {
        CheckPageCount(pages[p], p + 1, kEndingStoryLines[character][p]);
        for (const SourceLine* l : pages[p].lines) {
            std::string text = ToCp932(*l, l->Text(0, "story line"));
            // Typed two bytes a step: single-byte characters would type as half steps.
            if (!IsAllDoubleByte(text)) l->Fail("a story line must be full-width characters only");
            // 80 bytes is 40 double-byte characters; the check above makes every character two
            // bytes.
            CheckBytes(*l, text, 80, "the story line (room: 40 full-width characters)");
            out.push_back(text);
        }
    }
    return JoinCrlf(out);
}

std::string CompileEndingCredits(const std::vector<SourceLine>& src) {
    std::string file = src.empty() ? "ending credits" : src.front().file;
    std::vector<Page> pages = ReadPages(src, file);
    std::vector<std::string> out;
    for (int p = 0; p < 17; ++p) {
        CheckPageCount(pages[p], p + 1, kEndingCreditLines[p]);
        for (size_t i = 0; i < pages[p].lines.size(); ++i) {
            const SourceLine& l = *pages[p].lines[i];
            std::string text = ToCp932(l, l.Text(0, "credit line"));
            // Checked first, so text[0] below is never read from an empty string.
            if (text.empty()) l.Fail("a credit line must not be empty");
            if (i == 0) {
                if (text[0] == '_') l.Fail("the first line of a page is its heading; it cannot be small");
                CheckBytes(l, text, 30, "the heading (room: 15 full-width characters)");
            } else if (text[0] == '_') {
                // The leading '_' takes one byte and stays in the output, so the text itself gets
                // 84 bytes.
                CheckBytes(l, text, 1 + 84, "the small line (room: 42 full-width characters)");
            } else {
                CheckBytes(l, text, 50, "the credit line (room: 25 full-width characters)");
            }
            out.push_back(text);
        }
    }
    return JoinCrlf(out);
}

}  // namespace content
