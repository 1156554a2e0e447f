// The settings record behind "config.ini": screen mode and window size, the five game
// buttons, shot behaviour, see-through bullet drawing, frame skipping and volumes.
// Loaded once at start-up, edited by the title's options and saved back.
#pragma once

#include <cstdint>

class Config {
public:
    static constexpr const char* kPath = "config.ini";

    Config();

    // Reads "config.ini" (section config). An invalid or missing key takes its own
    // fallback; then, when anything was invalid, the file is rewritten and the notice
    // is shown. Asks the full-screen question when screenType is 0. False only when
    // the rewrite failed.
    bool Load();
    // Checks every field, then writes all keys atomically. False (nothing written)
    // when a field is out of range or the file cannot be written.
    bool Save() const;
    // Sets the window title and the kit's screen mode from the settings. False when
    // no screen mode could be set.
    bool ApplyWindowMode();

    // Window client size of a windowSize value (3 and anything unexpected: 800x600).
    static void WindowSizeOf(int windowSize, int& width, int& height);

    uint8_t fullScreen;
    int32_t windowWidth;
    int32_t windowHeight;
    uint8_t windowSize;        // 0 320x240, 1 512x384, 2 640x480, 3 800x600, 4 960x720
    uint8_t screenType;        // 0 ask at every start, 1 full screen, 2 window
    int32_t fullScreenWidth;
    int32_t fullScreenHeight;
    int32_t buttons[5];        // shot (decide), slow, bomb (cancel), polarity switch, pause
    uint8_t shotType;          // 0 normal, 1 slow, 2 anti
    uint8_t shotTrans;         // see-through bullet opacity in tenths, 1..10
    uint8_t shotDraw;          // see-through bullets use their alternative draw
    uint8_t charaAlpha;        // ship picture opacity in tenths, 0..10; never stored
    uint8_t sptDraw;           // 0 chara, 1 alter, 2 option
    uint8_t skipFrame;         // frame skipping allowed
    uint8_t seVolume;          // percent, 0..100
    uint8_t bgmVolume;         // percent, 0..100
};

// Button letters of the settings file: A 0x10, B 0x20, C 0x40, X 0x80, Y 0x100, Z 0x200,
// L 0x400, R 0x800, E 0x1000, M 0x2000, S 0x4000, T 0x8000.
int32_t ParseButtonLetter(char letter);   // 0 for anything else
char GetButtonLetter(int32_t mask);       // 'I' for anything else

// The game's settings.
extern Config g_config;
