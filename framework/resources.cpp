/*
 * Loads the game's sounds, 3D models, fonts and interface strings into global tables, and wraps
 * the kit's sound calls with the configured volumes. The reset and init functions give each table
 * its empty values. The loaders then fill the tables, calling LoadingProgress after each file or
 * glyph. Sound, model and font loaders return false at the first failure; sound and model loaders
 * also log the file that failed. Playback reads the g_config volumes on every call and turns a
 * 0..100 setting into the kit's logarithmic level through a 0..255 scale.
 */
#include "framework/resources.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/config.h"
#include "framework/file_util.h"
#include "framework/image_table.h"
#include "framework/vmath.h"
#include "platform/kit.h"

// ---- sounds ----------------------------------------------------------------

SoundTableT SoundTable;

const char* const kBgmFiles[kBgmCount] = {"bgm\\opening.ogg", "bgm\\stage1.ogg", "bgm\\boss1.ogg",
                                          "bgm\\stage2.ogg", "bgm\\boss2.ogg"};
// Loop starts in milliseconds, one per track in kBgmFiles order; PlayBgm hands the kit the
// matching value before each play.
const int32_t kBgmLoopStarts[kBgmCount] = {1000, 14164, 1680, 34778, 11316};

// The order must match SeId, since PlaySe(SeId) indexes SoundTable.se by the enum value.
const char* const kSeFiles[kSeCount] = {
    "se\\Shot_Bravika.ogg",     "se\\Shot_Peldrin.ogg",     "se\\Shot_Quorra.ogg",
    "se\\ShotHit_Bravika.ogg",  "se\\ShotHit_Peldrin.ogg",  "se\\ShotHit_Quorra.ogg",
    "se\\ShotHit_Fenwyl.ogg",   "se\\ShotHit_Dallimer.ogg", "se\\Bomb_Bravika1.ogg",
    "se\\Bomb_Bravika2.ogg",    "se\\Bomb_Peldrin.ogg",     "se\\Bomb_Quorra.ogg",
    "se\\Bomb_Fenwyl.ogg",      "se\\Bomb_Dallimer.ogg",    "se\\BombHit_Bravika.ogg",
    "se\\BombHit_Peldrin.ogg",  "se\\BombHit_Quorra.ogg",   "se\\Spell_Assert.ogg",
    "se\\Spell_Get.ogg",        "se\\Spell_Failed.ogg",     "se\\Spell_Timeout.ogg",
    "se\\Spell_Absorb.ogg",     "se\\Spell_Doteat.ogg",     "se\\System_OK.ogg",
    "se\\System_Cancel.ogg",    "se\\System_Attention.ogg", "se\\System_Decision.ogg",
    "se\\Charged.ogg",          "se\\Absorb_Finish.wav",    "se\\Homing_Generate.wav",
    "se\\Homing_Generate2.wav", "se\\Homing_Hit1.wav",      "se\\Homing_Hit2.wav",
    "se\\Homing_Hit3.wav",      "se\\Homing_Hit4.wav",      "se\\Shot1.ogg",
    "se\\Shot2.ogg",            "se\\Graze.ogg",            "se\\Crash1.ogg",
    "se\\Crash2.ogg",           "se\\Crash3.ogg",           "se\\Crash4.ogg",
    "se\\Crash5.ogg",           "se\\Miss.ogg",             "se\\Laser1.ogg",
    "se\\Laser2.ogg",           "se\\EShot_Move.ogg",       "se\\EShot_Normal.ogg",
    "se\\EShot_Normal2.wav",    "se\\EShot_Normal3.ogg",    "se\\EShot_Normal4.ogg",
    "se\\EShot_Spread.ogg",     "se\\EShot_Wind.wav",       "se\\Charge1.ogg",
    "se\\Charge2.ogg",          "se\\Charge3.ogg",          "se\\Appear_Enemy1.ogg",
    "se\\Item_Get.wav",         "se\\Item_Extend.ogg",      "se\\Item_Bomb.ogg",
};

// Zeroes every music handle, loop start and effect handle; entries a failed load never reached
// keep this 0.
void ResetSoundHandles() { std::memset(&SoundTable, 0, sizeof SoundTable); }

// Writes the kind and the path into one log line; snprintf cuts anything past 299 bytes.
static void LogLoadFailure(const char* what, const char* path) {
    char line[300];
    std::snprintf(line, sizeof line, "%s %s の読み込みに失敗しました。\n", what, path);
    AppendLogLine(line);
}

namespace {
// Null until SetLoadingProgress stores a callback, so LoadingProgress does nothing before that.
void (*g_loadingProgress)() = nullptr;
}  // namespace

void SetLoadingProgress(void (*onProgress)()) { g_loadingProgress = onProgress; }

void LoadingProgress() {
    if (g_loadingProgress) g_loadingProgress();
}

// Progress is reported before the -1 check, so even the file that fails advances the fade. Loading
// stops there, and later entries keep their reset values.
bool LoadSounds() {
    for (int i = 0; i < kBgmCount; ++i) {
        SoundTable.bgm[i].handle = kit().LoadSoundFile(kBgmFiles[i], 3, -1);
        SoundTable.bgm[i].loopStartMs = kBgmLoopStarts[i];
        LoadingProgress();
        if (SoundTable.bgm[i].handle == -1) {
            LogLoadFailure("音楽ファイル", kBgmFiles[i]);
            return false;
        }
    }
    for (int i = 0; i < kSeCount; ++i) {
        SoundTable.se[i] = kit().LoadSoundFile(kSeFiles[i], 3, -1);
        LoadingProgress();
        if (SoundTable.se[i] == -1) {
            LogLoadFailure("効果音ファイル", kSeFiles[i]);
            return false;
        }
    }
    return true;
}

// v (0..255 scale) back to a percent, then to the kit's level.
static int LevelOfScaled(int v255) {
    // Integer division truncates at each step: 127 gives 12700 / 255 = 49, and log10(49) * 5000
    // truncates to 8450.
    int v = v255 * 100 / 255;
    if (v <= 0) return 0;
    return static_cast<int>(std::log10(static_cast<double>(v)) * 5000.0);
}

int VolumeLevel(int percent) {
    // Settings keep volumes in 0..100; anything else is clamped first.
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    // Traces for percent in, level out: 50 gives 127 on the 255 scale, then 49, then 8450. 100
    // gives 255, then 100, then 10000. 1 gives 2, then 0, so the level is 0.
    return LevelOfScaled(percent * 255 / 100);
}

bool PlaySe(SoundHandle sound, bool restart, bool stopFirst, float factor) {
    const int32_t handle = sound.value;
    // With effects at 0 the sound is neither changed nor played, yet the call still reports true.
    if (g_config.seVolume == 0) return true;
    // The volume is figured per call. factor 1 with seVolume 80 gives 255 * 80 / 100 = 204, then
    // 80 percent, then a level of 9515.
    float scaled = factor * 255.0f;
    float v = scaled * static_cast<float>(g_config.seVolume);
    float v100 = v / 100.0f;
    kit().SetSoundVolume(LevelOfScaled(vmath::TruncToInt(v100)), handle);
    if (stopFirst) kit().StopSoundHandle(handle);
    // Without restart, a sound already playing keeps going and only its volume changes. restart
    // plays it again regardless.
    if (restart || kit().IsSoundPlaying(handle) != 1) kit().PlaySoundHandle(handle, kPlayBack, 1);
    return true;
}

bool PlayBgmHandle(int32_t handle, bool restart) {
    if (g_config.bgmVolume == 0) return true;
    kit().SetSoundVolume(VolumeLevel(g_config.bgmVolume), handle);
    // Playing and not restarting, the track keeps going and only takes the new volume set above.
    if (kit().IsSoundPlaying(handle) == 1) {
        if (!restart) return true;
        kit().StopSoundHandle(handle);
    }
    kit().PlaySoundHandle(handle, kPlayBack, 1);
    return true;
}

void PlayBgm(int i, bool restart) {
    if (i < 0 || i >= kBgmCount) return;
    // The loop start is set before every play, so each track keeps its own point in the file's
    // timeline.
    kit().SetSoundLoopStart(SoundTable.bgm[i].loopStartMs, SoundTable.bgm[i].handle);
    PlayBgmHandle(SoundTable.bgm[i].handle, restart);
}

void StopBgm(int i) {
    if (i < 0 || i >= kBgmCount) return;
    if (kit().IsSoundPlaying(SoundTable.bgm[i].handle) == 1) kit().StopSoundHandle(SoundTable.bgm[i].handle);
}

void SetBgmVolume(int percent, int i) {
    if (i < 0 || i >= kBgmCount) return;
    // Only a playing track takes the new level. A stopped one gets g_config.bgmVolume when
    // PlayBgmHandle starts it.
    if (kit().IsSoundPlaying(SoundTable.bgm[i].handle) == 1)
        kit().SetSoundVolume(VolumeLevel(percent), SoundTable.bgm[i].handle);
}

// ---- 3D models ---------------------------------------------------------------

const char* const kFieldModelFiles[3] = {"model_base\\field_main.mqo", "model_base\\field2_all.mqo",
                                         "model_base\\field2_2.mqo"};
const char* const kObjectModelFiles[4] = {
    "model_object\\field_tree.mqo", "model_object\\field_tree_billboard.x",
    "model_object\\field_rice.x", "model_object\\forest_stall.mqo"};

FieldModelRecord FieldModel[kFieldModelCount];
ObjectModelRecord ObjectModel[kObjectModelCount];

void InitModelTables() {
    // Each field record starts with handle 0, piece length 100, scale 1, zero offsets and slopes,
    // and one repeat row.
    for (FieldModelRecord& f : FieldModel) f = FieldModelRecord{0, 100.0f, 1.0f, 0, 0, 0, 0, 1};
    for (ObjectModelRecord& o : ObjectModel) o = ObjectModelRecord{};
    struct Obj { int pattern, parameter; float rotZ; uint8_t flag; };
    // The scenery's tilts are degrees times pi / 180 with pi taken as a float.
    const float pi = vmath::F(vmath::kPi);
    // Record 0 keeps no model. Records 3, 4 and 5 share one model and differ only in z tilt; 40
    // degrees gives about 0.698 radians.
    const Obj objs[kObjectModelCount] = {
        {0, 0, 0.0f, 0},
        {10, 1, 0.0f, 0},
        {5, 12, 0.0f, 1},
        {3, 1, -20 * pi / 180, 1},
        {3, 1, 40 * pi / 180, 1},
        {3, 1, 10 * pi / 180, 1},
        {0, 1, 0.0f, 0},
    };
    for (int i = 0; i < kObjectModelCount; ++i) {
        ObjectModel[i].pattern = objs[i].pattern;
        ObjectModel[i].parameter = objs[i].parameter;
        ObjectModel[i].rotation[2] = objs[i].rotZ;
        ObjectModel[i].flag = objs[i].flag;
    }
}

void PrepareModels() {
    for (const char* path : kFieldModelFiles) kit().PrepareModelFile(path);
    for (const char* path : kObjectModelFiles) kit().PrepareModelFile(path);
}

bool LoadFieldModels() {
    // Only the first three of the six field records get a model. The rest keep the defaults from
    // InitModelTables.
    static const float lengths[3] = {1800.0f, 750.0f, 4600.0f};
    static const float scales[3] = {1.5f, 1.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        int32_t h = kit().LoadModelFile(kFieldModelFiles[i]);
        LoadingProgress();
        if (h == -1) {
            LogLoadFailure("モデルファイル", kFieldModelFiles[i]);
            return false;
        }
        FieldModel[i].handle = h;
        FieldModel[i].pieceLength = lengths[i];
        FieldModel[i].scale = scales[i];
    }
    return true;
}

bool LoadObjectModels() {
    int32_t h[4];
    // All four files load before any record is written, so a failure leaves every object handle as
    // it was.
    for (int i = 0; i < 4; ++i) {
        h[i] = kit().LoadModelFile(kObjectModelFiles[i]);
        LoadingProgress();
        if (h[i] == -1) {
            LogLoadFailure("モデルファイル", kObjectModelFiles[i]);
            return false;
        }
    }
    ObjectModel[1].handle = h[0];
    ObjectModel[2].handle = h[1];
    // The third file serves three records, which differ only in their tilts.
    ObjectModel[3].handle = ObjectModel[4].handle = ObjectModel[5].handle = h[2];
    ObjectModel[6].handle = h[3];
    return true;
}

void EnableModelDepth() {
    for (int i = 0; i < 3; ++i) kit().EnableDepthTest(FieldModel[i].handle, 1);
    // Records 4 and 5 hold the same handle as 3, so enabling it once covers them. Record 0 has no
    // model.
    for (int i : {1, 2, 3, 6}) kit().EnableDepthTest(ObjectModel[i].handle, 1);
}

// ---- fonts -----------------------------------------------------------------

FontHandlesT FontHandles;
char FontFaceName[127];

void ResetFontHandles() {
    FontFaceName[0] = 0;
    // -1 marks a font not yet made. CreateFonts leaves it there for each slot it never reaches.
    FontHandles = FontHandlesT{-1, -1, -1, -1, -1, -1};
}

bool ChooseFontFace() {
    std::snprintf(FontFaceName, sizeof FontFaceName, "%s", "ＭＳ ゴシック");
    // The first face of the four that the kit finds replaces the default. The default stays if
    // none is found, so this always returns true.
    for (const char* face : {"HGS教科書体", "HGS明朝B", "HG明朝B", "ＭＳ 明朝"}) {
        if (kit().FindFontFamily(face) == 1) {
            std::snprintf(FontFaceName, sizeof FontFaceName, "%s", face);
            break;
        }
    }
    return true;
}

bool CreateFonts() {
    int32_t* slots[6] = {&FontHandles.font24, &FontHandles.font14, &FontHandles.font18,
                         &FontHandles.font16, &FontHandles.font40, &FontHandles.font32};
    const int sizes[6] = {24, 14, 18, 16, 40, 32};
    for (int i = 0; i < 6; ++i) {
        *slots[i] = kit().CreateFontObject(FontFaceName, sizes[i], -1, 2, -1, -1, 0, -1);
        // Stops at the first failure, leaving the later slots at -1. Unlike the sound loader,
        // progress is reported only after a success.
        if (*slots[i] == -1) return false;
        LoadingProgress();
    }
    return true;
}

void PrepareGlyphs(int32_t font, const char* sjis) {
    for (size_t i = 0; sjis && sjis[i];) {
        // A Shift_JIS lead byte takes the next byte with it unless that byte ends the string; a
        // lone trailing lead byte is drawn by itself. A null string draws nothing.
        const size_t n = IsLeadByte(static_cast<unsigned char>(sjis[i])) && sjis[i + 1] ? 2 : 1;
        char character[3] = {sjis[i], n == 2 ? sjis[i + 1] : '\0', '\0'};
        kit().DrawTextWithFont(0, 0, character, MakeDisplayColor(255, 255, 255), font, 0);
        LoadingProgress();
        i += n;
    }
}

// ---- interface strings -------------------------------------------------------

StringTableT StringTable;

void ClearStringTable() { std::memset(&StringTable, 0, sizeof StringTable); }

bool LoadStringTable() {
    std::vector<uint8_t> bytes;
    // If the file can't be read, the table keeps its previous contents.
    if (!ReadDataFile("dat\\string.dat", bytes)) return false;
    ClearStringTable();
    TextLineReader reader(std::move(bytes));
    std::string line;
    // Takes at most 150 lines, with 126 bytes passed to the reader as the limit. Each 127-byte row
    // holds that plus the terminator, and rows past the file's end stay empty.
    for (int i = 0; i < kStringLines && reader.Next(line, kStringLineBytes); ++i)
        std::memcpy(StringTable.line[i], line.c_str(), line.size() + 1);
    return true;
}
