// Messages: Information captions inside the field (bomb captions, attack results,
// the stage title call, music titles, character introductions; they freeze with
// play) and GlobalInfo banners over the whole screen (spell results, the absorb
// tally, the homing cut-in, the text box, the warning mark; they age every frame,
// menus and freezes too). Each kind lives a fixed number of frames.
#pragma once

#include <cstdint>

#include "framework/task_list.h"

// Kinds of Information captions (the stage script names others by number: stage
// title calls 100..102 and music titles 110 among them).
namespace CaptionKind {
constexpr int32_t BombBravika = 0;       // the bomb captions of the characters
constexpr int32_t BombPeldrin = 1;
constexpr int32_t BombQuorra = 2;
constexpr int32_t DeathBombFenwyl = 3;
constexpr int32_t DeathBombDallimer = 4;
constexpr int32_t SpellPicture = 5;      // a boss's picture behind a spell declaration
constexpr int32_t AttackResult = 7;      // 7..11: an attack's result word and its bonus
constexpr int32_t Extend = 13;
constexpr int32_t Introduction = 120;    // a character introduction of the dialogue
}  // namespace CaptionKind

// Kinds of GlobalInfo banners.
namespace BannerKind {
constexpr int32_t SpellResult = 1;       // 1..5: spell result + 1
constexpr int32_t AbsorbTally = 10;
constexpr int32_t HomingCutIn = 11;
constexpr int32_t TextBox = 20;          // a text notice; value picks the text
constexpr int32_t WarningMark = 21;
}  // namespace BannerKind

class Information : public Task {
public:
    Information(int32_t kind, int32_t value) : kind(kind), value(value) {}
    // One play frame; false when the message is over.
    bool Update();
    void Draw() const;
    // Frames a caption of a kind lives (0: it ends at its first update).
    static int32_t Lifetime(int32_t kind);
    int32_t Lifetime() const { return Lifetime(kind); }
    int32_t FramesLeft() const { return Lifetime() - age; }

    int32_t kind = 0;
    int32_t value = 0;
    int32_t age = 0;

private:
    void DrawCaption(int32_t alpha) const;
    void DrawTitleCall() const;
    void DrawIntroduction() const;
};

class GlobalInfo : public Task {
public:
    GlobalInfo(int32_t kind, int32_t value) : kind(kind), value(value) {}
    // Frames the banner of a kind lives.
    static int32_t Lifetime(int32_t kind);
    int32_t Lifetime() const { return Lifetime(kind); }
    int32_t FramesLeft() const { return Lifetime() - age; }
    // Screen coordinates, drawn last.
    void Draw() const;
    // The bonus of a result banner.
    void DrawValue() const;

    int32_t kind = 0;
    int32_t value = 0;
    int32_t age = 0;

private:
    void DrawResultBanner() const;
    void DrawAbsorbTally() const;
    void DrawCutIn() const;
};

// A caption in the field; nothing when the pool refuses.
void SpawnInformation(int32_t kind, int32_t value);
// A banner on the screen; nothing when the pool refuses.
void SpawnGlobalInfo(int32_t kind, int32_t value);
