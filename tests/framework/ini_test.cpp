#include "framework/ini.h"

#include <string>

#include "harness.h"

namespace {

TEST(Ini, ReadsValuesLikeTheProfileReader) {
    IniFile ini;
    ini.Parse(
        "; settings\r\n"
        "top=1\r\n"
        "[Other]\r\n"
        "size=9\r\n"
        "  [ config ]  \r\n"
        "  Size =  3  \r\n"
        "name=\"quoted value\"\r\n"
        "empty=\r\n"
        "noequals\r\n"
        "size=4\r\n"
        "[config]\r\n"
        "late=5");
    EXPECT_EQ(ini.Get("config", "size", "x"), "3");   // first match; names fold case
    EXPECT_EQ(ini.Get("CONFIG", "SIZE", "x"), "3");
    EXPECT_EQ(ini.Get("other", "size", "x"), "9");
    EXPECT_EQ(ini.Get("config", "name", "x"), "quoted value");
    EXPECT_EQ(ini.Get("config", "empty", "x"), "");
    EXPECT_TRUE(ini.Has("config", "empty"));
    EXPECT_EQ(ini.Get("config", "noequals", "x"), "x");
    EXPECT_EQ(ini.Get("config", "late", "x"), "5");
    EXPECT_EQ(ini.Get("config", "top", "x"), "x");   // before any section
    EXPECT_EQ(ini.Get("missing", "size", "fb"), "fb");
}

TEST(Ini, ByteOrderMarkBeforeTheFirstSectionIsSkippedAndKept) {
    IniFile ini;
    ini.Parse("\xEF\xBB\xBF[config]\r\nSE=5\r\n");
    EXPECT_EQ(ini.Get("config", "SE", "x"), "5");
    ini.Set("config", "SE", "6");
    EXPECT_EQ(ini.Serialize(), "\xEF\xBB\xBF[config]\r\nSE=6\r\n");
    // Only the first mark is not part of a line; reading what was written changes
    // nothing, however many marks an editor left.
    for (const char* text : {"\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF[config]\r\nSE=1"}) {
        IniFile once;
        once.Parse(text);
        IniFile again;
        again.Parse(once.Serialize());
        EXPECT_EQ(again.Serialize(), once.Serialize()) << text;
    }
}

TEST(Ini, DoubleByteNamesAreNotFoldedInTheirTrailByte) {
    // 0x83 0x41 and 0x83 0x61 are two different characters; only ASCII folds.
    IniFile ini;
    ini.Parse("[s]\r\n\x83\x41=1\r\n");
    EXPECT_EQ(ini.Get("s", "\x83\x41", "-"), "1");
    EXPECT_EQ(ini.Get("s", "\x83\x61", "-"), "-");
}

TEST(Ini, SetKeepsOtherLinesAndWritesCrLf) {
    IniFile ini;
    ini.Parse("; note\n[config]\nA=1\n\n[other]\nz=2\n");
    ini.Set("config", "a", "7");       // replaces the existing line
    ini.Set("config", "B", "8");       // goes after the section's last key
    ini.Set("new", "k", "v");          // a new section at the end
    EXPECT_EQ(ini.Serialize(),
              "; note\r\n[config]\r\na=7\r\nB=8\r\n\r\n[other]\r\nz=2\r\n[new]\r\nk=v\r\n");
    IniFile empty;
    empty.Set("config", "k", "v");
    EXPECT_EQ(empty.Serialize(), "[config]\r\nk=v\r\n");
}

TEST(Ini, DamagedBytesParseWithoutHarm) {
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) & 0xFF);
    junk += "\n[config\nk=\"\n=\n[]\n\x82";
    IniFile ini;
    ini.Parse(junk);
    EXPECT_EQ(ini.Get("config", "k", "x"), "\"");   // a lone quote stays
    ini.Set("config", "k", "v");
    EXPECT_EQ(ini.Get("config", "k", "x"), "v");
}

}  // namespace
