// The default content's text files: what the builder makes from content/text,
// read back the way the game reads them.
#include <string>
#include <vector>

#include "common/content_text.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "harness.h"

namespace {

using namespace content;

// rel is used twice: it is joined onto content/text under the source tree, and it is also passed
// to ReadSource as its own second argument.
std::vector<SourceLine> Src(const std::string& rel) {
    return ReadSource(std::string(VELMORA_SOURCE_DIR) + "/content/text/" + rel, rel);
}

// Splits a CP932 text file into its CR LF lines, checking every line is ended.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t p = 0;
    // Each line runs from p up to the next CR LF, which is left out; an empty file gives no lines,
    // and "ab\r\n\r\n" gives "ab" and then an empty line.
    while (p < bytes.size()) {
        size_t e = bytes.find("\r\n", p);
        EXPECT_NE(e, std::string::npos) << "a line without CR LF at byte " << p;
        // Bytes after the last CR LF fail the expectation above and are dropped, so the counts
        // checked later see only lines that end properly.
        if (e == std::string::npos) break;
        out.push_back(bytes.substr(p, e - p));
        p = e + 2;
    }
    return out;
}

class ContentText : public KitTest {};

TEST_F(ContentText, StringTableHasEveryLineWithinItsBytesAndLoads) {
    std::string bytes = CompileStringTable(Src("strings.txt"));
    std::vector<std::string> lines = Lines(bytes);
    // The index lists below assume exactly 150 lines, so a different count stops the test before
    // any of them is read.
    ASSERT_EQ(lines.size(), 150u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 126u) << "line " << i;
        EXPECT_EQ(lines[i].find('\n'), std::string::npos) << "line " << i;
    }
    // Lines the menus and captions show (these strings are CP932 in the tests).
    const std::vector<int> shown = {0, 1, 2, 3, 4, 5, 6, 8, 9, 13, 14, 21, 22, 36, 37, 44, 45, 51, 52, 58, 59, 61,
                                    62, 66, 67, 71, 75, 80, 81, 100, 102, 111, 120, 124,
                                    130, 131, 132, 134};
    for (int i : shown) EXPECT_FALSE(lines[static_cast<size_t>(i)].empty()) << "line " << i;
    for (int i : {7, 72, 73, 74, 101, 106, 107, 112, 119, 135, 149}) EXPECT_TRUE(lines[static_cast<size_t>(i)].empty()) << i;

    // The key configuration returns to the options or to the first-run menu: the help
    // of its two closing items names neither.
    for (int i : {81, 82, 99, 100}) {
        const std::string& line = lines[static_cast<size_t>(i)];
        EXPECT_EQ(line.find("オプション"), std::string::npos) << "line " << i;
    }

    // The compiled bytes are written through the fixture's dir under the name the game loads, so
    // LoadStringTable reads them the same way the game does.
    dir->Write("dat\\string.dat", bytes);
    ASSERT_TRUE(LoadStringTable());
    EXPECT_STREQ(StringTable[67], "いいえ");
    EXPECT_STREQ(StringTable[68], "はい");
    EXPECT_STREQ(StringTable[69], "一時停止");
    EXPECT_STREQ(StringTable[121], "♪ 稲穂を渡る風");
    EXPECT_STREQ(StringTable[149], "");
}

TEST_F(ContentText, SpellNamesFillAllFiftyFourSlots) {
    std::string bytes = CompileSpellNames(Src("spellnames.txt"));
    std::vector<std::string> lines = Lines(bytes);
    // The compiled file must hold exactly 54 lines, none of them empty and none longer than 44
    // bytes.
    ASSERT_EQ(lines.size(), 54u);
    for (const auto& l : lines) {
        EXPECT_FALSE(l.empty());
        EXPECT_LE(l.size(), 44u);
    }
    dir->Write("dat\\spellname.txt", bytes);
    SpellNames names;
    names.Load();
    for (int i = 0; i < SpellNames::kCount; ++i) {
        // Each loaded name must equal the compiled line at the same index and must not be the text
        // 名称未設定.
        EXPECT_STREQ(names.Get(i), lines[static_cast<size_t>(i)].c_str()) << i;
        EXPECT_STRNE(names.Get(i), "名称未設定") << i;
    }
    // Difficulties 4 and 5 carry a stronger title than 0-3.
    for (int spell = 0; spell < 9; ++spell) {
        EXPECT_EQ(lines[static_cast<size_t>(spell * 6)], lines[static_cast<size_t>(spell * 6 + 3)]);
        EXPECT_NE(lines[static_cast<size_t>(spell * 6)], lines[static_cast<size_t>(spell * 6 + 4)]);
    }
}

TEST(ContentEnding, FilesHoldExactlyTheLinesThePageTablesConsume) {
    struct File { const char* src; int character; int lines; } files[] = {
        {"ending_story1.txt", 0, 75}, {"ending_story2.txt", 1, 70}, {"ending_credit.txt", -1, 48}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.src);
        // A negative character selects the credits compiler; 0 and 1 pass the character to the
        // story compiler.
        std::string bytes = f.character < 0 ? CompileEndingCredits(Src(f.src)) : CompileEndingStory(Src(f.src), f.character);
        std::vector<std::string> lines = Lines(bytes);
        EXPECT_EQ(static_cast<int>(lines.size()), f.lines);
        int sum = 0;
        // The 17 page entries must add up to the file's line count, so for ending_story1 the pages
        // of character 0 sum to 75.
        for (int p = 0; p < 17; ++p) sum += f.character < 0 ? kEndingCreditLines[p] : kEndingStoryLines[f.character][p];
        EXPECT_EQ(sum, f.lines);
        for (const auto& l : lines) {
            EXPECT_LE(l.size(), 126u);
            if (f.character >= 0) {
                // Only the story lines are held to this: every byte pair must be double-byte, and
                // no line may end in '_'.
                EXPECT_TRUE(IsAllDoubleByte(l));
                EXPECT_NE(l.back(), '_');
            }
        }
    }
}

}  // namespace
