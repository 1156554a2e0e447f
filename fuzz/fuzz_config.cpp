// Fuzz target: "config.ini" as a user can edit it. Whatever it holds, the settings
// in force afterwards are all in range; a file that needed a fallback is rewritten,
// and the rewritten file reads back valid with the same settings. The settings
// reader keeps every line it does not own: reading what it wrote gives the same text.
#include <cstring>

#include "framework/config.h"
#include "framework/ini.h"
#include "game_fuzz.h"

namespace {

bool SameSettings(const Config& a, const Config& b) {
    return a.windowSize == b.windowSize && a.screenType == b.screenType && a.shotType == b.shotType &&
           a.shotTrans == b.shotTrans && a.shotDraw == b.shotDraw && a.sptDraw == b.sptDraw &&
           a.skipFrame == b.skipFrame && a.seVolume == b.seVolume && a.bgmVolume == b.bgmVolume &&
           std::memcmp(a.buttons, b.buttons, sizeof a.buttons) == 0;
}

bool InRange(const Config& c) {
    for (int32_t mask : c.buttons)
        if (GetButtonLetter(mask) == 'I') return false;
    return c.windowSize <= 4 && c.screenType <= 2 && c.shotType <= 2 && c.shotTrans >= 1 &&
           c.shotTrans <= 10 && c.shotDraw <= 1 && c.sptDraw <= 2 && c.skipFrame <= 1 &&
           c.seVolume <= 100 && c.bgmVolume <= 100;
}

bool NoticeShown() {
    for (const auto& m : fuzzgame::Kit().messageBoxes)
        if (m.buttons == MsgButtons::Ok) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzgame::EnterWorkFolder("config", argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzgame::Require;
    fuzzgame::ResetKit();

    // The settings reader alone: parsing what it serialised changes nothing.
    IniFile ini;
    ini.Parse(std::string(reinterpret_cast<const char*>(data), size));
    const std::string once = ini.Serialize();
    IniFile again;
    again.Parse(once);
    Require(again.Serialize() == once, "the settings text is not stable");
    ini.Set("config", "SE", "50");
    Require(ini.Get("config", "SE", "") == "50", "a key just set reads otherwise");

    // The game's settings from this file.
    fuzzgame::PutFile("config.ini", data, size);
    Config c;
    Require(c.Load(), "the settings could not be rewritten");
    Require(InRange(c), "a setting out of range after loading");
    const bool rewritten = NoticeShown();
    fuzzgame::ResetKit();
    Config next;
    Require(next.Load(), "the settings could not be read again");
    Require(!NoticeShown(), rewritten ? "the rewritten settings are not valid" : "valid settings turned invalid");
    Require(SameSettings(c, next), "the settings changed between two starts");
    Require(c.ApplyWindowMode(), "no screen mode for the settings");
    return 0;
}
