/*
 * Checks the kit's file layer: mapping game paths, with backslashes and double-byte names, onto
 * relative host paths that stay inside the working folder; case-insensitive wildcard matching;
 * opening, reading, seeking and listing through the plain file access table; CP932 to UTF-8
 * conversion both ways; and sound levels turned into linear gain.
 */
#include "harness.h"

namespace {

class KitFilesTest : public KitTest {};

TEST(KitPaths, GamePathsMapInsideTheWorkingFolderOnly) {
    struct Case { const char* in; const char* out; } ok[] = {
        {"img\\chars.png", "img/chars.png"}, {"dat\\..\\Log.txt", "Log.txt"},
        {"a/./b", "a/b"}, {"a\\\\b\\", "a/b"}, {"Config.ini", "Config.ini"},
        {"dat\\\x95\x5C.txt", "dat/\x95\x5C.txt"},   // the "\" of a double-byte name stays
        {"\x95\x5C\\..\\x", "x"},                     // and that name can be left again
        {"\x81\x81\\x", "\x81\x81/x"},                 // a "\" after a whole pair separates
        {"\x95/..\\x", "x"}};                           // "/" is never a second byte
    char buf[256];
    for (auto& c : ok) {
        // MapGamePath writes the host form into buf and returns false when it cannot.
        ASSERT_TRUE(MapGamePath(c.in, buf, sizeof buf)) << c.in;
        EXPECT_STREQ(buf, c.out);
    }
    // Refused: climbing above the root, absolute or drive paths, and names that leave nothing; the
    // last climbs twice once the "/" has ended the first name.
    for (const char* bad : {"..\\secret", "/etc/passwd", "\\root", "a\\..\\..\\b", "C:\\x", "", ".",
                            "\x95/..\\..\\x"})
        EXPECT_FALSE(MapGamePath(bad, buf, sizeof buf)) << bad;
    // The 13-character result and its terminator do not fit in 5 bytes.
    EXPECT_FALSE(MapGamePath("img\\chars.png", buf, 5));   // too small a buffer
}

TEST(KitPaths, WildcardsBacktrackAndIgnoreCase) {
    struct Case { const char* pattern; const char* name; bool match; } cases[] = {
        {"*A.PNG", "BANANA.PNG", true}, {"*a.png", "BANANA.PNG", true}, {"*.png", "x.bmp", false},
        {"?", "a", true},  {"?", "", false},  {"a*b*c", "aXbYbZc", true}, {"*", "", true},
        {"a*c", "abd", false}, {"IMG?.*", "img1.png", true}};
    for (auto& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(KitFilesTest, PlainSetReadsSeeksAndLists) {
    dir->Write("img\\One.png", std::string("0123456789"));
    dir->Write("img\\two.png", std::string("ab"));
    KitFileHandle h = OpenKitFile("img\\One.png");
    ASSERT_NE(h, 0);
    char buf[8] = {};
    // The return counts whole items read, here one item of 4 bytes.
    EXPECT_EQ(ReadKitFile(buf, 4, 1, h), 1);
    EXPECT_EQ(TellKitFile(h), 4);
    EXPECT_EQ(IsKitFileAtEnd(h), 0);
    // Origin 2 is the file's end, so -2 leaves the position at byte 8 of 10 and the next read
    // finds only 2 bytes.
    EXPECT_EQ(SeekKitFile(h, -2, 2), 0);
    EXPECT_EQ(ReadKitFile(buf, 1, 8, h), 2);   // a short read gives what was there
    // At the end the call reports -1, not 1.
    EXPECT_EQ(IsKitFileAtEnd(h), -1);
    EXPECT_EQ(CloseKitFile(h), 0);
    // A second close of the same handle fails.
    EXPECT_EQ(CloseKitFile(h), -1);
    EXPECT_EQ(OpenKitFile("img\\one.png"), 0);   // the file system keeps its case
    EXPECT_EQ(OpenKitFile("img"), 0);            // a folder is not a file

    KitFindRecord rec;
    int32_t s = FindFirstKitFile("img\\*.PNG", &rec);
    ASSERT_NE(s, -1);
    int found = 1;
    while (GetFileAccessTable().FindNext(s, &rec) == 0) ++found;
    EXPECT_EQ(found, 2);
    EXPECT_EQ(CloseKitFileFind(s), 0);

    std::vector<uint8_t> all;
    EXPECT_TRUE(ReadWholeKitFile("img\\two.png", all));
    EXPECT_EQ(all.size(), 2u);
    EXPECT_FALSE(ReadWholeKitFile("img\\none.png", all));
}

TEST(KitText, Cp932RoundTripAndReplacement) {
    // Literals of the game are CP932; u8 keeps this one UTF-8.
    const char* utf8 = reinterpret_cast<const char*>(u8"エラー");
    EXPECT_STREQ("エラー", "\x83\x47\x83\x89\x81\x5b");
    char sjis[32], back[32];
    size_t n = Utf8ToCp932(utf8, strlen(utf8), sjis, sizeof sjis);
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(static_cast<unsigned char>(sjis[0]), 0x83);
    Cp932ToUtf8(sjis, n, back, sizeof back);
    EXPECT_STREQ(back, utf8);
    Cp932ToUtf8("A\x82", 2, back, sizeof back);   // a cut double-byte character
    // A lead byte cut off from its trail byte becomes a replacement character instead of being
    // dropped.
    EXPECT_STREQ(back, "A\xEF\xBF\xBD");
}

TEST(KitSound, LevelsMapToGainInHundredthsOfADecibel) {
    // Levels are hundredths of a decibel under 10000: 10000 and above give gain 1 and 0 or less
    // give silence; 9515 is -4.85 dB, about 0.572, and 8450 is -15.5 dB, about 0.168.
    EXPECT_EQ(SoundLevelToGain(10000), 1.0);
    EXPECT_EQ(SoundLevelToGain(12000), 1.0);
    EXPECT_EQ(SoundLevelToGain(0), 0.0);
    EXPECT_EQ(SoundLevelToGain(-5), 0.0);
    EXPECT_NEAR(SoundLevelToGain(9515), 0.572, 0.001);
    EXPECT_NEAR(SoundLevelToGain(8450), 0.168, 0.001);
}

}  // namespace
