// The resource tables: every sound, 3D model, font and interface string is
// loaded once at start-up into these globals and stays for the whole run; the
// rest of the game refers to them by table entry. Pictures: image_table.h.
#pragma once

#include <cstdint>

// ---- loading ---------------------------------------------------------------

// Start-up shows its caution fade while the loaders work: they call
// LoadingProgress after each file, which lets the fade show its next frame when
// one is due. Without a fade set it does nothing.
void SetLoadingProgress(void (*onProgress)());
void LoadingProgress();

// ---- sounds ----------------------------------------------------------------

constexpr int kBgmCount = 5;
constexpr int kSeCount = 60;

struct BgmEntry {
    int32_t handle;
    int32_t loopStartMs;
};

// Sound effects in table order.
enum SeId : int {
    SE_Shot_Bravika, SE_Shot_Peldrin, SE_Shot_Quorra, SE_ShotHit_Bravika, SE_ShotHit_Peldrin,
    SE_ShotHit_Quorra, SE_ShotHit_Fenwyl, SE_ShotHit_Dallimer, SE_Bomb_Bravika1, SE_Bomb_Bravika2,
    SE_Bomb_Peldrin, SE_Bomb_Quorra, SE_Bomb_Fenwyl, SE_Bomb_Dallimer, SE_BombHit_Bravika,
    SE_BombHit_Peldrin, SE_BombHit_Quorra, SE_Spell_Assert, SE_Spell_Get, SE_Spell_Failed,
    SE_Spell_Timeout, SE_Spell_Absorb, SE_Spell_Doteat, SE_System_OK, SE_System_Cancel,
    SE_System_Attention, SE_System_Decision, SE_Charged, SE_Absorb_Finish, SE_Homing_Generate,
    SE_Homing_Generate2, SE_Homing_Hit1, SE_Homing_Hit2, SE_Homing_Hit3, SE_Homing_Hit4, SE_Shot1,
    SE_Shot2, SE_Graze, SE_Crash1, SE_Crash2, SE_Crash3, SE_Crash4, SE_Crash5, SE_Miss, SE_Laser1,
    SE_Laser2, SE_EShot_Move, SE_EShot_Normal, SE_EShot_Normal2, SE_EShot_Normal3,
    SE_EShot_Normal4, SE_EShot_Spread, SE_EShot_Wind, SE_Charge1, SE_Charge2, SE_Charge3,
    SE_Appear_Enemy1, SE_Item_Get, SE_Item_Extend, SE_Item_Bomb,
};

struct SoundTableT {
    BgmEntry bgm[kBgmCount];
    int32_t se[kSeCount];
};
extern SoundTableT SoundTable;

extern const char* const kBgmFiles[kBgmCount];
extern const int32_t kBgmLoopStarts[kBgmCount];
extern const char* const kSeFiles[kSeCount];

void ResetSoundHandles();
bool LoadSounds();
// The kit level for a volume percent: 0 when silent, else 5000 x log10(v).
int VolumeLevel(int percent);
// A sound handle from the kit, as its own type so that a table id and a handle can
// never stand in for each other: PlaySe(SE_Graze, ...) plays the table's graze sound
// and a bare integer is taken by neither overload.
struct SoundHandle {
    int32_t value;
};
bool PlaySe(SoundHandle handle, bool restart, bool stopFirst = false, float factor = 1.0f);
inline bool PlaySe(SeId id, bool restart, bool stopFirst = false, float factor = 1.0f) {
    return PlaySe(SoundHandle{SoundTable.se[id]}, restart, stopFirst, factor);
}
bool PlayBgmHandle(int32_t handle, bool restart);
void PlayBgm(int bgmIndex, bool restart);
void StopBgm(int bgmIndex);
void SetBgmVolume(int percent, int bgmIndex);

// ---- 3D models ---------------------------------------------------------------

constexpr int kFieldModelCount = 6;
constexpr int kObjectModelCount = 7;

struct FieldModelRecord {
    int32_t handle;
    float pieceLength;
    float scale;
    float offsetX, offsetY, slopeX, slopeY;
    uint8_t repeatRows;
};

struct ObjectModelRecord {
    int32_t handle;
    int32_t pattern;
    int32_t parameter;
    int32_t reserved[3];
    float rotation[3];   // about y, x and z, radians
    uint8_t flag;
};

extern const char* const kFieldModelFiles[3];
extern const char* const kObjectModelFiles[4];

extern FieldModelRecord FieldModel[kFieldModelCount];
extern ObjectModelRecord ObjectModel[kObjectModelCount];

void InitModelTables();
// Asks the kit to start reading every model file, ahead of the two loaders.
void PrepareModels();
bool LoadFieldModels();
bool LoadObjectModels();
void EnableModelDepth();

// ---- fonts -----------------------------------------------------------------

struct FontHandlesT {
    int32_t font24, font14, font18, font16, font40, font32;
};
extern FontHandlesT FontHandles;
extern char FontFaceName[127];

void ResetFontHandles();
bool ChooseFontFace();
bool CreateFonts();
// Makes the glyphs of a line in a font ahead of its first use, a character at
// a time with LoadingProgress between: the characters are drawn into the
// target selected, which must be one the next frame draws over.
void PrepareGlyphs(int32_t font, const char* sjis);

// ---- interface strings -------------------------------------------------------

constexpr int kStringLines = 150;
constexpr int kStringLineBytes = 126;

struct StringTableT {
    char line[kStringLines][kStringLineBytes + 1];
    const char* operator[](int i) const { return (i >= 0 && i < kStringLines) ? line[i] : ""; }
};
extern StringTableT StringTable;

void ClearStringTable();
bool LoadStringTable();
