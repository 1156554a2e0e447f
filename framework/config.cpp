/*
 * Holds the game's settings in the global g_config and moves them between memory and the config
 * section of the settings file. Load reads each key through ReadNumber, ReadName or ReadBool and
 * gives any invalid key its own fallback. It then settles fullScreen from screenType, rewrites the
 * file through Save when anything was invalid, and only then derives windowWidth and windowHeight
 * from windowSize. Save refuses to write unless every field is in range and every button has a
 * letter. ApplyWindowMode uses fullScreen and the derived size, so it belongs after Load.
 */
#include "framework/config.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "framework/file_util.h"
#include "framework/ini.h"
#include "platform/kit.h"

// Starts with the constructor's defaults; Load overwrites only the stored keys, so charaAlpha,
// fullScreenWidth and fullScreenHeight keep their constructor values.
Config g_config;

namespace {

constexpr const char* kFile = Config::kPath;
constexpr const char* kSection = "config";
// The same masks, in the same order, as the constructor's buttons; Load falls back to all five at
// once.
constexpr int32_t kDefaultButtons[5] = {0x10, 0x20, 0x40, 0x80, 0x1000};
constexpr const char* kShotTypeNames[3] = {"normal", "slow", "anti"};
constexpr const char* kSptDrawNames[3] = {"chara", "alter", "option"};

struct Letter {
    char letter;
    int32_t mask;
};
// Letters match exactly, so lower case 'a' has no mask, and a mask combining two bits, such as
// 0x30, has no letter.
constexpr Letter kLetters[12] = {{'A', 0x10},  {'B', 0x20},   {'C', 0x40},   {'X', 0x80},
                                 {'Y', 0x100}, {'Z', 0x200},  {'L', 0x400},  {'R', 0x800},
                                 {'E', 0x1000}, {'M', 0x2000}, {'S', 0x4000}, {'T', 0x8000}};

// A decimal value as the C library's conversion reads it (leading digits, the rest
// ignored). A value without a leading number reads 0 when textReadsZero is set (the
// window size and screen mode), else it counts as missing.
bool ReadNumber(const IniFile& ini, const char* key, int lo, int hi, int& out,
                bool textReadsZero = false) {
    if (!ini.Has(kSection, key)) return false;
    std::string text = ini.Get(kSection, key, "");
    const char* s = text.c_str();
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    // Example: "12abc" passes and reads 12; "abc" fails here unless textReadsZero is set, and then
    // strtol reads it as 0.
    if ((s[i] < '0' || s[i] > '9') && !textReadsZero) return false;
    errno = 0;
    long v = std::strtol(s, nullptr, 10);
    // An out-of-range value counts as missing rather than being clamped: shotTrans "11" falls back
    // to 8.
    if (errno == ERANGE || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool ReadName(const IniFile& ini, const char* key, const char* const* names, int count, int& out) {
    if (!ini.Has(kSection, key)) return false;
    std::string text = ini.Get(kSection, key, "");
    for (int i = 0; i < count; ++i)
        if (text == names[i]) {
            out = i;
            return true;
        }
    return false;
}

bool ReadBool(const IniFile& ini, const char* key, bool& out) {
    const char* names[2] = {"false", "true"};
    int v = 0;
    if (!ReadName(ini, key, names, 2, v)) return false;
    out = v == 1;
    return true;
}

}  // namespace

int32_t ParseButtonLetter(char letter) {
    for (const Letter& l : kLetters)
        if (l.letter == letter) return l.mask;
    return 0;
}

char GetButtonLetter(int32_t mask) {
    for (const Letter& l : kLetters)
        if (l.mask == mask) return l.letter;
    // 'I' is also what Load reads for a missing button key, so it marks an unusable mask in both
    // directions.
    return 'I';
}

Config::Config()
    : fullScreen(0),
      windowWidth(800),
      windowHeight(600),
      windowSize(1),
      screenType(0),
      fullScreenWidth(640),
      fullScreenHeight(480),
      buttons{0x10, 0x20, 0x40, 0x80, 0x1000},
      shotType(0),
      shotTrans(8),
      shotDraw(1),
      charaAlpha(5),
      sptDraw(0),
      skipFrame(0),
      seVolume(100),
      bgmVolume(80) {}

void Config::WindowSizeOf(int size, int& width, int& height) {
    static const int kSizes[5][2] = {{320, 240}, {512, 384}, {640, 480}, {800, 600}, {960, 720}};
    // Any size outside 0..4 uses index 3, so -1 and 5 both give 800x600.
    if (size < 0 || size > 4) size = 3;
    width = kSizes[size][0];
    height = kSizes[size][1];
}

bool Config::Load() {
    IniFile ini;
    bool valid = true;
    // Missing and unreadable files take this same path; the cleared valid flag makes the end of
    // Load write a fresh file from the current fields.
    if (!ini.Load(kFile)) {
        // A file that is there but cannot be read (larger than any settings file) is
        // kept aside before the rewrite replaces it.
        if (DataFileExists(kFile)) SetAsideDamagedFile(kFile, "大きすぎるか読み込めません");
        // No file at all: the first key falls back, every other field keeps its value.
        windowSize = 3;
        valid = false;
    } else {
        // Every key is read; an invalid one takes its own fallback.
        int v = 0;
        bool b = false;
        // The lambdas share v, b and valid by reference, and each fallback marks the whole load
        // invalid. Example: windowSize "7" fails 0..4, becomes 3, and the file is rewritten with
        // 3.
        auto number = [&](const char* key, int lo, int hi, int fallback, bool textReadsZero = false) {
            if (ReadNumber(ini, key, lo, hi, v, textReadsZero)) return v;
            valid = false;
            return fallback;
        };
        auto named = [&](const char* key, const char* const* names, int fallback) {
            if (ReadName(ini, key, names, 3, v)) return v;
            valid = false;
            return fallback;
        };
        auto flag = [&](const char* key) {
            if (ReadBool(ini, key, b)) return b;
            valid = false;
            return false;
        };
        // "abc" is the 320x240 window and "ask at every start", as the C library reads it.
        windowSize = static_cast<uint8_t>(number("windowSize", 0, 4, 3, true));
        screenType = static_cast<uint8_t>(number("screenType", 0, 2, 0, true));
        shotType = static_cast<uint8_t>(named("shotType", kShotTypeNames, 0));
        shotTrans = static_cast<uint8_t>(number("shotTrans", 1, 10, 8));
        shotDraw = flag("shotDraw") ? 1 : 0;
        sptDraw = static_cast<uint8_t>(named("sptDraw", kSptDrawNames, 0));
        skipFrame = flag("skipFrame") ? 1 : 0;
        seVolume = static_cast<uint8_t>(number("SE", 0, 100, 100));
        bgmVolume = static_cast<uint8_t>(number("BGM", 0, 100, 80));

        // The buttons stand or fall together.
        int32_t read[5] = {};
        bool buttonsValid = true;
        for (int i = 0; i < 5; ++i) {
            std::string key = "button" + std::to_string(i);
            // A missing key reads as "I", which has no mask, so it invalidates the buttons like an
            // unknown letter; only the first character counts.
            std::string text = ini.Get(kSection, key, "I");
            read[i] = ParseButtonLetter(text.empty() ? '\0' : text[0]);
            if (read[i] == 0) buttonsValid = false;
        }
        // Example: button2 "Q" sends all five buttons back to A, B, C, X and E, even when the
        // other four were valid.
        for (int i = 0; i < 5; ++i) buttons[i] = buttonsValid ? read[i] : kDefaultButtons[i];
        if (!buttonsValid) valid = false;
    }

    // Runs whether or not the file was read; after a missing file, screenType keeps its current
    // value.
    switch (screenType) {
    case 0:
        fullScreen = kit().ShowMessageBox("フルスクリーンで起動しますか？", "起動オプション",
                                          MsgIcon::Question, MsgButtons::YesNo) == MsgResult::Yes
                         ? 1
                         : 0;
        break;
    case 1:
        fullScreen = 1;
        break;
    default:
        fullScreen = 0;
        break;
    }

    if (!valid) {
        // fullScreen is chosen before this rewrite but is not among the saved keys. A failed
        // rewrite returns before windowWidth and windowHeight are set.
        if (!Save()) return false;
        kit().ShowMessageBox("設定はオプションから変更できます。", "起動オプション", MsgIcon::None,
                             MsgButtons::Ok);
    }

    int w = 0, h = 0;
    WindowSizeOf(windowSize, w, h);
    windowWidth = w;
    windowHeight = h;
    return true;
}

bool Config::Save() const {
    // These checks keep kShotTypeNames[shotType] and kSptDrawNames[sptDraw] in range below;
    // nothing is written when one fails.
    if (windowSize > 4 || screenType > 2 || shotType > 2 || shotTrans < 1 || shotTrans > 10 ||
        sptDraw > 2 || seVolume > 100 || bgmVolume > 100)
        return false;
    for (int32_t mask : buttons)
        if (GetButtonLetter(mask) == 'I') return false;

    IniFile ini;
    ini.Load(kFile);   // keep whatever else the file holds; a missing file starts empty
    ini.Set(kSection, "windowSize", std::to_string(windowSize));
    ini.Set(kSection, "screenType", std::to_string(screenType));
    ini.Set(kSection, "shotType", kShotTypeNames[shotType]);
    ini.Set(kSection, "shotDraw", shotDraw ? "true" : "false");
    ini.Set(kSection, "shotTrans", std::to_string(shotTrans));
    ini.Set(kSection, "sptDraw", kSptDrawNames[sptDraw]);
    ini.Set(kSection, "skipFrame", skipFrame ? "true" : "false");
    ini.Set(kSection, "SE", std::to_string(seVolume));
    ini.Set(kSection, "BGM", std::to_string(bgmVolume));
    for (int i = 0; i < 5; ++i)
        ini.Set(kSection, "button" + std::to_string(i), std::string(1, GetButtonLetter(buttons[i])));
    return ini.Save(kFile);
}

bool Config::ApplyWindowMode() {
    Kit& k = kit();
    k.SetWindowTitle("Velmora");
    if (fullScreen) {
        bool set = false;
        // Colour depths are tried from the deepest down, and an answer of 0 from SetScreenMode
        // counts as success.
        for (int bits : {32, 16, 8})
            if (k.SetScreenMode(fullScreenWidth, fullScreenHeight, bits, 60) == 0) {
                set = true;
                break;
            }
        if (!set) return false;
        windowWidth = fullScreenWidth;
        windowHeight = fullScreenHeight;
    } else {
        bool set = false;
        for (int bits : {32, 16, 8}) {
            if (k.SetScreenMode(windowWidth, windowHeight, bits, 60) == 0) {
                set = true;
                break;
            }
            // At each depth the configured size is tried before 640x480. Example: 960x720 failing
            // at 32 bits while 640x480 succeeds at 32 leaves a 640x480 window.
            if (k.SetScreenMode(640, 480, bits, 60) == 0) {
                windowWidth = 640;
                windowHeight = 480;
                set = true;
                break;
            }
        }
        if (!set) return false;
    }
    // A failed windowed-mode switch only shows a notice; the function still returns true because a
    // screen mode was set.
    if (k.SetWindowedMode(fullScreen ? 0 : 1) != 0)
        k.ShowMessageBox(
            "ウィンドウモードの変更に失敗しました。\n解像度や色数が対応していない可能性があります。",
            "", MsgIcon::None, MsgButtons::Ok);
    return true;
}
