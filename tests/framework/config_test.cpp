/*
 * Checks how Config reads, repairs and writes config.ini and how it picks a screen mode, using a
 * headless kit that records message boxes and screen calls and a per-test folder that holds the
 * file. Load reads the [config] keys one by one, gives any bad key its own fallback, and then
 * rewrites the file and shows the notice. When the screen type is 0 it first asks the full-screen
 * question. Save checks every field before it writes anything. ApplyWindowMode tries screen modes
 * in a fixed order of sizes and bit depths. The button letters and their bit masks are tested both
 * ways.
 */
#include "framework/config.h"

#include <sys/stat.h>

#include <functional>
#include <string>

#include "harness.h"

namespace {

// Every key holds a valid value that differs from its fallback, so a fallback applied by mistake
// shows up. The CRLF endings matter because tests compare the file byte for byte.
const char kFullFile[] =
    "[config]\r\n"
    "windowSize=4\r\n"
    "screenType=2\r\n"
    "shotType=anti\r\n"
    "shotDraw=false\r\n"
    "shotTrans=3\r\n"
    "sptDraw=option\r\n"
    "skipFrame=true\r\n"
    "SE=40\r\n"
    "BGM=0\r\n"
    "button0=Z\r\n"
    "button1=Y\r\n"
    "button2=R\r\n"
    "button3=L\r\n"
    "button4=T\r\n";

// This is the exact text written on a first start with no file. It must match FileText() byte for
// byte, including key order and CRLF endings.
const char kDefaultsFile[] =
    "[config]\r\n"
    "windowSize=3\r\n"
    "screenType=0\r\n"
    "shotType=normal\r\n"
    "shotDraw=true\r\n"
    "shotTrans=8\r\n"
    "sptDraw=chara\r\n"
    "skipFrame=false\r\n"
    "SE=100\r\n"
    "BGM=80\r\n"
    "button0=A\r\n"
    "button1=B\r\n"
    "button2=C\r\n"
    "button3=X\r\n"
    "button4=E\r\n";

class ConfigTest : public KitTest {
protected:
    // Returns the raw bytes of config.ini as a string, so a rewrite can be detected by exact
    // comparison.
    std::string FileText() const {
        auto b = dir->Read("config.ini");
        return std::string(b.begin(), b.end());
    }
    // Replaces only the first occurrence. A `from` that is absent records a non-fatal failure and
    // leaves the text unchanged, so a mistyped case fails loudly instead of testing the valid
    // file.
    static std::string Replace(std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
    // Searches every recorded box, not one position, because the question box may or may not come
    // first.
    bool NoticeShown() const {
        for (auto& m : hk->messageBoxes)
            if (m.text == "設定はオプションから変更できます。") return true;
        return false;
    }
};

// With no file, the Yes answer sets fullScreen to 1, and the window size falls back to 3, which
// gives 800x600.
TEST_F(ConfigTest, FirstStartAsksThenWritesDefaultsAndShowsTheNotice) {
    hk->yesNoAnswer = MsgResult::Yes;
    Config c;
    ASSERT_TRUE(c.Load());
    ASSERT_EQ(hk->messageBoxes.size(), 2u);
    EXPECT_EQ(hk->messageBoxes[0].text, "フルスクリーンで起動しますか？");
    EXPECT_EQ(hk->messageBoxes[0].caption, "起動オプション");
    EXPECT_EQ(hk->messageBoxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(hk->messageBoxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(hk->messageBoxes[1].text, "設定はオプションから変更できます。");
    EXPECT_EQ(hk->messageBoxes[1].caption, "起動オプション");
    // The question's answer decides fullScreen: Yes gives 1.
    EXPECT_EQ(c.fullScreen, 1);
    EXPECT_EQ(c.windowSize, 3);
    EXPECT_EQ(c.windowWidth, 800);
    EXPECT_EQ(c.windowHeight, 600);
    // Without a file every field but the first keeps its start value (shotDraw on).
    EXPECT_EQ(FileText(), kDefaultsFile);
}

// Nothing is rewritten, so the file must still equal kFullFile exactly afterwards.
TEST_F(ConfigTest, ValidFileIsReadWithoutRewriteOrNotice) {
    dir->Write("config.ini", std::string(kFullFile));
    Config c;
    ASSERT_TRUE(c.Load());
    EXPECT_TRUE(hk->messageBoxes.empty());   // screen type 2: no question either
    EXPECT_EQ(c.fullScreen, 0);
    EXPECT_EQ(c.windowSize, 4);
    EXPECT_EQ(c.windowWidth, 960);
    EXPECT_EQ(c.windowHeight, 720);
    EXPECT_EQ(c.shotType, 2);
    EXPECT_EQ(c.shotDraw, 0);
    EXPECT_EQ(c.shotTrans, 3);
    EXPECT_EQ(c.sptDraw, 2);
    EXPECT_EQ(c.skipFrame, 1);
    EXPECT_EQ(c.seVolume, 40);
    EXPECT_EQ(c.bgmVolume, 0);   // a stored 0 is silence, not an invalid key
    // Each mask is 0x10 shifted by the letter's place in "ABCXYZLREMST". For example, Z is at
    // place 5, giving 0x10<<5 = 0x200, and T is at place 11, giving 0x8000.
    const int32_t buttons[5] = {0x200, 0x100, 0x800, 0x400, 0x8000};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.buttons[i], buttons[i]) << i;
    EXPECT_EQ(FileText(), kFullFile);
}

TEST_F(ConfigTest, ScreenTypeOneGoesFullScreenWithoutAsking) {
    dir->Write("config.ini", Replace(kFullFile, "screenType=2", "screenType=1"));
    Config c;
    ASSERT_TRUE(c.Load());
    EXPECT_TRUE(hk->messageBoxes.empty());
    EXPECT_EQ(c.fullScreen, 1);
    // Full-screen mode uses 640x480 and overwrites windowWidth and windowHeight, even though
    // windowSize=4 would give 960x720.
    ASSERT_TRUE(c.ApplyWindowMode());
    EXPECT_EQ(hk->screenW, 640);
    EXPECT_EQ(hk->screenH, 480);
    EXPECT_EQ(hk->windowed, 0);
    EXPECT_EQ(c.windowWidth, 640);
    EXPECT_EQ(c.windowHeight, 480);
}

// One bad key takes its own fallback; the keys after it are still read; the file is
// rewritten with the values in force and the notice shown.
TEST_F(ConfigTest, InvalidKeyFallsBackAloneAndTheFileIsRewritten) {
    struct Case {
        const char* from;
        const char* to;
        // Each check runs against the Config loaded from the spoiled file.
        std::function<void(const Config&)> check;
    } cases[] = {
        {"windowSize=4", "windowSize=7",
         [](const Config& c) {
             EXPECT_EQ(c.windowSize, 3);
             EXPECT_EQ(c.windowWidth, 800);
             EXPECT_EQ(c.shotType, 2);   // later keys still read
         }},
        {"shotTrans=3", "shotTrans=0",
         [](const Config& c) {
             EXPECT_EQ(c.shotTrans, 8);
             EXPECT_EQ(c.sptDraw, 2);
             EXPECT_EQ(c.seVolume, 40);
             EXPECT_EQ(c.buttons[0], 0x200);
         }},
        {"shotType=anti", "shotType=Anti", [](const Config& c) { EXPECT_EQ(c.shotType, 0); }},
        {"shotDraw=false", "shotDraw=TRUE", [](const Config& c) { EXPECT_EQ(c.shotDraw, 0); }},
        {"skipFrame=true", "skipFrame=1", [](const Config& c) { EXPECT_EQ(c.skipFrame, 0); }},
        {"sptDraw=option", "sptDraw=", [](const Config& c) { EXPECT_EQ(c.sptDraw, 0); }},
        {"SE=40", "SE=abc", [](const Config& c) { EXPECT_EQ(c.seVolume, 100); }},
        {"SE=40", "SE=101", [](const Config& c) { EXPECT_EQ(c.seVolume, 100); }},
        {"BGM=0", "XBGM=0",   // missing key
         [](const Config& c) {
             EXPECT_EQ(c.bgmVolume, 80);
             EXPECT_EQ(c.buttons[4], 0x8000);
         }},
        {"screenType=2", "screenType=-1", [](const Config& c) { EXPECT_EQ(c.screenType, 0); }},
        {"button2=R", "button2=r",
         [](const Config& c) {
             // A single bad letter sends all five buttons back to the defaults A, B, C, X and E
             // (0x10, 0x20, 0x40, 0x80, 0x1000), while the unrelated BGM=0 is kept.
             const int32_t defaults[5] = {0x10, 0x20, 0x40, 0x80, 0x1000};
             for (int i = 0; i < 5; ++i) EXPECT_EQ(c.buttons[i], defaults[i]) << i;
             EXPECT_EQ(c.bgmVolume, 0);
         }},
        {"button4=T", "button4=I",
         [](const Config& c) { EXPECT_EQ(c.buttons[0], 0x10); }},
    };
    // Each case starts from kFullFile with one substitution, then loads a second time to prove the
    // rewritten file is valid.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.to);
        hk->messageBoxes.clear();
        dir->Write("config.ini", Replace(kFullFile, k.from, k.to));
        Config c;
        ASSERT_TRUE(c.Load());
        k.check(c);
        EXPECT_TRUE(NoticeShown());
        // The rewritten file reads back valid with the same values.
        hk->messageBoxes.clear();
        Config again;
        ASSERT_TRUE(again.Load());
        EXPECT_FALSE(NoticeShown());
        EXPECT_EQ(again.windowSize, c.windowSize);
        EXPECT_EQ(again.shotTrans, c.shotTrans);
        EXPECT_EQ(again.seVolume, c.seVolume);
        EXPECT_EQ(again.buttons[2], c.buttons[2]);
    }
}

// The window size and screen mode are read as the C library converts them: text
// without a leading number is 0, a valid value, so nothing is rewritten.
TEST_F(ConfigTest, WindowSizeAndScreenTypeReadTextAsZero) {
    struct Case {
        const char* from;
        const char* to;
        int windowSize, screenType, width;
    } cases[] = {
        {"windowSize=4", "windowSize=abc", 0, 2, 320},
        {"windowSize=4", "windowSize=", 0, 2, 320},
        {"windowSize=4", "windowSize=2x", 2, 2, 640},
        {"screenType=2", "screenType=window", 4, 0, 960},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.to);
        hk->messageBoxes.clear();
        const std::string text = Replace(kFullFile, k.from, k.to);
        dir->Write("config.ini", text);
        Config c;
        ASSERT_TRUE(c.Load());
        EXPECT_EQ(c.windowSize, k.windowSize);
        EXPECT_EQ(c.screenType, k.screenType);
        EXPECT_EQ(c.windowWidth, k.width);
        EXPECT_EQ(c.shotType, 2);
        EXPECT_FALSE(NoticeShown());
        EXPECT_EQ(FileText(), text);
    }
}

TEST_F(ConfigTest, DamagedOrOversizedFileFallsBackAndIsRewritten) {
    std::string junk;
    // Builds 3000 fixed, repeatable non-text bytes.
    for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 167 + 13) & 0xFF);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"binary junk", junk},
        {"empty", ""},
        {"no section", "windowSize=2\r\nSE=5\r\n"},
        {"oversized", "[config]\r\nwindowSize=2\r\n" + std::string(300 << 10, ';')},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hk->messageBoxes.clear();
        dir->Write("config.ini", k.bytes);
        Config c;
        ASSERT_TRUE(c.Load());
        EXPECT_EQ(c.windowSize, 3);
        EXPECT_EQ(c.seVolume, 100);
        EXPECT_EQ(c.buttons[0], 0x10);
        EXPECT_TRUE(NoticeShown());
        hk->messageBoxes.clear();
        Config again;
        ASSERT_TRUE(again.Load());
        EXPECT_FALSE(NoticeShown());
    }
}

TEST_F(ConfigTest, QuestionComesBeforeTheNotice) {
    // The inserted screenType=0 triggers the question, and the inserted bad SE line triggers the
    // rewrite, so both boxes appear in that order.
    dir->Write("config.ini", Replace(kFullFile, "screenType=2", "screenType=0\r\nSE=x"));
    Config c;
    ASSERT_TRUE(c.Load());
    ASSERT_EQ(hk->messageBoxes.size(), 2u);
    EXPECT_EQ(hk->messageBoxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(hk->messageBoxes[1].text, "設定はオプションから変更できます。");
    EXPECT_EQ(c.fullScreen, 0);   // the answer was No
}

TEST_F(ConfigTest, FailedRewriteFailsTheLoadWithoutTheNotice) {
    // A folder where the temp file would go: the rewrite cannot be made.
    ASSERT_EQ(mkdir((dir->path() + "/config.ini.tmp").c_str(), 0755), 0);
    Config c;
    EXPECT_FALSE(c.Load());
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(dir->Exists("config.ini"));
}

TEST_F(ConfigTest, SaveChecksEveryFieldFirstAndKeepsOtherLines) {
    // The file holds a comment line, a section with only SE, and a second section. Save must edit
    // SE in place and keep the rest.
    dir->Write("config.ini", std::string("; mine\r\n[config]\r\nSE=1\r\n[keys]\r\nk=v\r\n"));
    Config c;
    c.seVolume = 0;
    ASSERT_TRUE(c.Save());
    std::string text = FileText();
    // SE is updated in place, and keys absent from the section are added right after it. A
    // default-built Config writes windowSize=1.
    EXPECT_EQ(text.rfind("; mine\r\n[config]\r\nSE=0\r\nwindowSize=1\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[keys]\r\nk=v\r\n"), std::string::npos);

    struct Bad {
        const char* what;
        std::function<void(Config&)> spoil;
    } bad[] = {
        {"shotType", [](Config& k) { k.shotType = 3; }},
        {"sptDraw", [](Config& k) { k.sptDraw = 3; }},
        {"button", [](Config& k) { k.buttons[3] = 0x30; }},
        {"shotTrans", [](Config& k) { k.shotTrans = 0; }},
        {"windowSize", [](Config& k) { k.windowSize = 5; }},
        {"BGM", [](Config& k) { k.bgmVolume = 101; }},
    };
    for (const Bad& b : bad) {
        Config k;
        b.spoil(k);
        EXPECT_FALSE(k.Save()) << b.what;
        EXPECT_EQ(FileText(), text) << b.what;   // nothing written
    }
}

TEST(ConfigLetters, ButtonLettersMapBothWays) {
    const char letters[] = "ABCXYZLREMST";
    for (int i = 0; i < 12; ++i) {
        int32_t mask = 0x10 << i;
        EXPECT_EQ(ParseButtonLetter(letters[i]), mask) << letters[i];
        EXPECT_EQ(GetButtonLetter(mask), letters[i]);
    }
    EXPECT_EQ(ParseButtonLetter('a'), 0);
    EXPECT_EQ(ParseButtonLetter('I'), 0);
    EXPECT_EQ(GetButtonLetter(0x30), 'I');
    EXPECT_EQ(GetButtonLetter(0x1), 'I');
}

// A kit that accepts only some screen modes.
class PickyKit : public HeadlessKit {
public:
    // Decides which width, height and bit-depth combinations succeed. A rejected mode returns -1
    // without reaching the base kit.
    std::function<bool(int, int, int)> accept;
    // Returned by SetWindowedMode after the base call runs, so a test can make the switch report
    // failure.
    int windowedResult = 0;
    int SetScreenMode(int w, int h, int bits, int hz) override {
        // Rejected attempts are recorded too, so the tests can check the order and number of
        // tries.
        tries.push_back({w, h, bits});
        return accept(w, h, bits) ? HeadlessKit::SetScreenMode(w, h, bits, hz) : -1;
    }
    int SetWindowedMode(int w) override {
        HeadlessKit::SetWindowedMode(w);
        return windowedResult;
    }
    struct Try {
        int w, h, bits;
    };
    std::vector<Try> tries;
};

TEST_F(ConfigTest, WindowModeFallsBackTo640x480AndThenToFewerBits) {
    PickyKit picky;
    SetKit(&picky);
    Config c;
    // windowSize 1 gives a 512-wide window.
    Config::WindowSizeOf(1, c.windowWidth, c.windowHeight);
    picky.accept = [](int w, int, int bits) { return w == 640 && bits == 16; };
    ASSERT_TRUE(c.ApplyWindowMode());
    // Only 640 at 16 bits is accepted, so the fourth attempt succeeds and the window size falls
    // back to 640x480.
    ASSERT_EQ(picky.tries.size(), 4u);   // 512/32, 640/32, 512/16, 640/16
    EXPECT_EQ(picky.tries[2].w, 512);
    EXPECT_EQ(picky.tries[2].bits, 16);
    EXPECT_EQ(c.windowWidth, 640);
    EXPECT_EQ(c.windowHeight, 480);
    EXPECT_EQ(picky.windowed, 1);
    EXPECT_EQ(picky.windowTitle, "Velmora");

    picky.tries.clear();
    picky.accept = [](int, int, int) { return false; };
    EXPECT_FALSE(c.ApplyWindowMode());
    // A windowed mode that fails everywhere makes six attempts, while full-screen mode stops after
    // three.
    EXPECT_EQ(picky.tries.size(), 6u);
    c.fullScreen = 1;
    picky.tries.clear();
    EXPECT_FALSE(c.ApplyWindowMode());
    EXPECT_EQ(picky.tries.size(), 3u);

    // A failing window-mode switch is reported but not fatal.
    picky.accept = [](int, int, int) { return true; };
    picky.windowedResult = -1;
    EXPECT_TRUE(c.ApplyWindowMode());
    ASSERT_EQ(picky.messageBoxes.size(), 1u);
    EXPECT_EQ(picky.messageBoxes[0].caption, "");
    EXPECT_EQ(picky.messageBoxes[0].text,
              "ウィンドウモードの変更に失敗しました。\n解像度や色数が対応していない可能性があります。");
    // Restores the fixture's kit, because picky is destroyed at the end of this test.
    SetKit(hk.get());
}

}  // namespace
