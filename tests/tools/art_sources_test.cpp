// The art's editable sources: palette and lettering files are checked line by
// line, and lookups report what is missing or unused with the file and line.
#include "tools/common/canvas_palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// True when any collected error contains text anywhere in it, so a case can give just the start of
// a longer message, as the "#gg0000" and "ff0000" cases do.
bool HasError(const std::vector<std::string>& errors, const std::string& text) {
    for (const std::string& e : errors)
        if (e.find(text) != std::string::npos) return true;
    return false;
}

// Puts each error on its own line for failure output; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& errors) {
    std::string s;
    for (const std::string& e : errors) s += e + "\n";
    return s;
}

// The source mixes a comment-only line, a blank line, a trailing // note and both the six- and
// eight-digit forms. Channels come back as floats in 0..1: 0x80 reads as 128/255, the 0x40 opacity
// as 64/255, and six digits mean full opacity.
TEST(ArtPalette, ReadsColoursWithAndWithoutOpacity) {
    gfx::Palette p;
    std::vector<std::string> errors;
    ASSERT_TRUE(p.Load("palette.txt", "// comment\n\nred  #ff0000   // trailing note\nglass #80ff0040\n", errors))
        << Joined(errors);
    gfx::Rgba red = p.Get("red");
    EXPECT_FLOAT_EQ(red.r, 1.0f);
    EXPECT_FLOAT_EQ(red.g, 0.0f);
    EXPECT_FLOAT_EQ(red.a, 1.0f);
    gfx::Rgba glass = p.Get("glass");
    EXPECT_NEAR(glass.r, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(glass.a, 64 / 255.0f, 1e-6);
}

TEST(ArtPalette, EveryBadLineIsReportedWithItsFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"red #ff00\n", "palette.txt:1: colour \"#ff00\" is not #rrggbb"},
        {"red #gg0000\n", "palette.txt:1: colour \"#gg0000\""},
        {"red ff0000\n", "palette.txt:1: colour \"ff0000\""},
        {"red\n", "palette.txt:1: expected a name and a value"},
        {"a #000000\n\nb&c #000000\n", "palette.txt:3: bad name \"b&c\""},
        {"red #ff0000\nred #00ff00\n", "palette.txt:2: \"red\" is already given on line 1"},
    };
    // A fresh palette for each case, so names loaded in one case are not there in the next.
    for (const Case& c : cases) {
        gfx::Palette p;
        std::vector<std::string> errors;
        EXPECT_FALSE(p.Load("palette.txt", c.text, errors)) << c.text;
        EXPECT_TRUE(HasError(errors, c.error)) << c.text << " gave:\n" << Joined(errors);
    }
}

TEST(ArtPalette, MissingAndUnusedColoursNameTheFile) {
    gfx::Palette p;
    std::vector<std::string> errors;
    ASSERT_TRUE(p.Load("content/art/palette.txt", "used #ffffff\nspare #000000\n", errors));
    p.Get("used");
    // A missing name throws gfx::MissingEntry, and the expected message holds the path but no line
    // number.
    try {
        p.Get("absent");
        FAIL() << "a missing colour must throw";
    } catch (const gfx::MissingEntry& e) {
        EXPECT_EQ(std::string(e.what()), "content/art/palette.txt: no colour named \"absent\"");
    }
    p.ReportUnused(errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "content/art/palette.txt:2: colour \"spare\" is not used by any picture");
}

TEST(ArtTexts, QuotesKeepBlanksAndCommentsStopOutsideQuotes) {
    gfx::TextTable t;
    std::vector<std::string> errors;
    // Outside quotes, a // ends the value and blanks around it are trimmed. Inside quotes, blanks
    // and // stay. The third value is raw UTF-8 bytes that must come back unchanged.
    ASSERT_TRUE(t.Load("texts.txt",
                       "plain = Game Start // note\n"
                       "quoted = \"  two  blanks // kept  \"\n"
                       "kanji = \xE8\x8A\xB1\xE6\xB0\xB4\xE6\x9C\xA8\n",
                       errors))
        << Joined(errors);
    EXPECT_EQ(t.Get("plain"), "Game Start");
    EXPECT_EQ(t.Get("quoted"), "  two  blanks // kept  ");
    EXPECT_EQ(t.Get("kanji"), "\xE8\x8A\xB1\xE6\xB0\xB4\xE6\x9C\xA8");
    // Where gives file:line of the line that defined the key.
    EXPECT_EQ(t.Where("kanji"), "texts.txt:3");
}

TEST(ArtTexts, BadLinesAreReported) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The cases are a line with no "=", a quote left open, bytes that are not UTF-8, a repeated
    // key, and an empty key before "=".
    const Case cases[] = {
        {"no separator here\n", "texts.txt:1: expected \"key = value\""},
        {"k = \"open\n", "texts.txt:1: unbalanced double quote"},
        {"k = \xFF\xFE\n", "texts.txt:1: text is not UTF-8"},
        {"k = a\nk = b\n", "texts.txt:2: \"k\" is already given on line 1"},
        {" = value\n", "texts.txt:1: bad name \"\""},
    };
    for (const Case& c : cases) {
        gfx::TextTable t;
        std::vector<std::string> errors;
        EXPECT_FALSE(t.Load("texts.txt", c.text, errors)) << c.text;
        EXPECT_TRUE(HasError(errors, c.error)) << c.text << " gave:\n" << Joined(errors);
    }
}

}  // namespace
