// The cell manifest: every picture file the game loads and every rectangle it
// draws from, named once. The image table cuts its sub-images from these lists
// and the content builder paints its pictures into the same rectangles, so the
// drawing code and the art can never disagree about where a cell lies.
//
// How the image table reads it:
//  * Pictures: walk kPictures (or VELMORA_PICTURES). Entries with use Table are
//    the image table's files, in table order; load Whole and Cut files with
//    LoadImageFile(path, 0); a Sheet file with LoadImageSheet using its one cell
//    group (count cells of w x h, run columns, count / run rows). Loose is
//    "dat\caution.png" (start-up notice); ModelTexture files are named by the
//    models and loaded with them, never by the image table.
//  * Cells: a group is `count` rectangles of w x h. They run from (x, y) in
//    rows of `run` cells (order Rows), or down columns of `run` cells (order
//    Columns); CellRect(cell, i) is rectangle i. Cut every group of a Cut
//    picture with CreateSubImage(rect, file handle); CellIndex(cell, i) is a
//    flat index 0..kCellRectCount-1 over all groups in manifest order, so one
//    handle array `int32_t cellImage[kCellRectCount]` can hold every cut, and
//    named groups of the table (digits40, letters, titleLogo ...) are views
//    into it: e.g. digits20 is Digits20 (10), then Digits20Comma,
//    Digits20Dot, Digits20Slash, Digits20Percent.
//  * Status Unused groups are cut by the load table but drawn by nothing; the
//    art may leave them blank. Whole pictures have no cells: draw the file.
#pragma once

#include <cstdint>

// ---- picture files -----------------------------------------------------------

enum class PicFormat : uint8_t { Png, Jpeg, Bmp };
enum class PicUse : uint8_t { Table, Loose, ModelTexture };
enum class PicLoad : uint8_t { Whole, Cut, Sheet };

// X(Id, game path, width, height, format, has alpha, use, load)
// Sheets are a power of two in each direction; pictures drawn whole keep the
// size they are drawn at.
#define VELMORA_PICTURES(X)                                                                      \
    X(Chars, "img\\chars.png", 1024, 1024, Png, true, Table, Cut)                                \
    X(NumberC, "img\\number_c.png", 256, 256, Png, true, Table, Cut)                             \
    X(Particles, "img\\particles.png", 1024, 1024, Png, true, Table, Cut)                        \
    X(Particles2, "img\\particles2.png", 1024, 1024, Png, true, Table, Cut)                      \
    X(Particles3, "img\\particles3.png", 1024, 1024, Png, true, Table, Cut)                      \
    X(EffectsNa, "img\\effects_na.png", 1024, 1024, Png, true, Table, Cut)                       \
    X(MyShip, "img\\myship.bmp", 1024, 256, Bmp, true, Table, Cut)                               \
    X(MySupport, "img\\mysupport.bmp", 1024, 256, Bmp, true, Table, Cut)                         \
    X(PSpiral, "img\\p_spiral.png", 512, 256, Png, true, Table, Cut)                             \
    X(PFesta, "img\\p_festa.png", 512, 256, Png, true, Table, Cut)                               \
    X(Barrier, "img\\barrier.png", 1024, 512, Png, true, Table, Cut)                             \
    X(EshotFire, "img\\eshot_fire.png", 256, 128, Png, true, Table, Cut)                         \
    X(EshotHuge, "img\\eshot_huge.png", 256, 256, Png, true, Table, Whole)                       \
    X(EshotAster, "img\\eshot_aster.png", 256, 128, Png, true, Table, Sheet)                     \
    X(EshotStar, "img\\eshot_star.png", 256, 64, Png, true, Table, Sheet)                        \
    X(EnemyElf, "img\\enemy_elf.png", 512, 256, Png, true, Table, Cut)                           \
    X(EnemyCrow, "img\\enemy_crow.png", 512, 128, Png, true, Table, Cut)                         \
    X(EnemyDragonfly, "img\\enemy_dragonfly.png", 512, 128, Png, true, Table, Cut)               \
    X(EnemyGhost, "img\\enemy_ghost.png", 256, 128, Png, true, Table, Cut)                       \
    X(EnemyKedama, "img\\enemy_kedama.png", 256, 512, Png, true, Table, Cut)                     \
    X(EnemySpirit, "img\\enemy_spirit.bmp", 256, 256, Bmp, true, Table, Cut)                     \
    X(EnemyYurei, "img\\enemy_yurei.png", 256, 256, Png, true, Table, Cut)                       \
    X(EnemyTengu, "img\\enemy_tengu.bmp", 512, 256, Bmp, true, Table, Cut)                       \
    X(EnemyOnmyou, "img\\enemy_onmyou.png", 256, 256, Png, true, Table, Cut)                     \
    X(EnemyKasya, "img\\enemy_kasya.png", 256, 128, Png, true, Table, Cut)                       \
    X(EnemyHair, "img\\enemy_hair.png", 128, 128, Png, true, Table, Cut)                         \
    X(EnemyBird, "img\\enemy_bird.png", 256, 128, Png, true, Table, Cut)                         \
    X(EnemyRope, "img\\enemy_rope.png", 256, 128, Png, true, Table, Cut)                         \
    X(EnemyFlyer, "img\\enemy_flyer.png", 256, 128, Png, true, Table, Cut)                       \
    X(EnemyRoll, "img\\enemy_roll.png", 128, 128, Png, true, Table, Cut)                         \
    X(EnemyKaminari, "img\\enemy_kaminari.png", 128, 64, Png, true, Table, Cut)                  \
    X(EnemyKite, "img\\enemy_kite.png", 128, 64, Png, true, Table, Cut)                          \
    X(BOrbelk, "img\\b_orbelk.png", 256, 256, Png, true, Table, Cut)                             \
    X(BVessane, "img\\b_vessane.png", 512, 512, Png, true, Table, Cut)                           \
    X(BTindrel, "img\\b_tindrel.png", 512, 256, Png, true, Table, Cut)                           \
    X(BSprelle, "img\\b_sprelle.png", 512, 1024, Png, true, Table, Cut)                          \
    X(BGimmeldDummy, "img\\b_gimmeld_dummy.png", 512, 512, Png, true, Table, Cut)                \
    X(BTessDummy, "img\\b_tess_dummy.png", 512, 512, Png, true, Table, Cut)                      \
    X(BUlvoDummy, "img\\b_ulvo_dummy.png", 512, 512, Png, true, Table, Cut)                      \
    X(ReportString, "img\\report_string.bmp", 1024, 512, Bmp, true, Table, Cut)                  \
    X(TitleLogo, "img\\titlelogo.png", 1024, 1024, Png, true, Table, Cut)                        \
    X(InfoResult, "img\\info_result.png", 1024, 1024, Png, true, Table, Cut)                     \
    X(SpellResult, "img\\spell_result.png", 1024, 1024, Png, true, Table, Cut)                   \
    X(StageTitleCall, "img\\stage_titlecall.png", 512, 512, Png, true, Table, Cut)               \
    X(StageTitleCall2, "img\\stage_titlecall2.png", 1024, 1024, Png, true, Table, Cut)           \
    X(CharaIcon, "img\\chara_icon.png", 512, 256, Png, true, Table, Cut)                         \
    X(CStory, "img\\c_story.png", 1024, 512, Png, true, Table, Cut)                              \
    X(CStand, "img\\c_stand.png", 1024, 512, Png, true, Table, Cut)                              \
    X(CBack, "img\\c_back.png", 1024, 2048, Png, true, Table, Cut)                               \
    X(CMyBomb, "img\\c_mybomb.png", 1024, 2048, Png, true, Table, Cut)                           \
    X(CSpell, "img\\c_spell.png", 1024, 2048, Png, true, Table, Cut)                             \
    X(ForceOut, "img\\force_out.png", 1024, 2048, Png, true, Table, Cut)                         \
    X(CutinLine, "img\\cutin_line.png", 1024, 256, Png, true, Table, Cut)                        \
    X(CutinTessaly, "img\\cutin_tessaly.png", 512, 128, Png, true, Table, Cut)                   \
    X(TitleBack, "img\\title_back.png", 800, 600, Png, true, Table, Whole)                       \
    X(StageBack, "img\\stage_back.png", 800, 600, Png, true, Table, Whole)                       \
    X(Glare, "img\\glare.png", 256, 64, Png, true, Table, Whole)                                 \
    X(Sippou, "img\\sippou.png", 256, 256, Png, true, Table, Whole)                              \
    X(Brannoch, "img\\brannoch.png", 256, 256, Png, true, Table, Whole)                          \
    X(RectLight, "img\\rect_light.png", 512, 128, Png, true, Table, Whole)                       \
    X(CutinBack, "img\\cutin_back.png", 512, 512, Png, true, Table, Whole)                       \
    X(CutinBackLight, "img\\cutin_back_light.png", 512, 512, Png, true, Table, Whole)            \
    X(Face, "img\\face.png", 256, 256, Png, true, Table, Whole)                                   \
    X(ModelParticles, "model\\particles.bmp", 64, 64, Bmp, true, Table, Whole)                   \
    X(DistantField, "img\\distant_field.jpg", 1024, 512, Jpeg, false, Table, Whole)              \
    X(DistantForest, "img\\distant_forest.jpg", 1024, 1024, Jpeg, false, Table, Whole)           \
    X(EndingLogo, "img\\ending_logo.png", 1024, 256, Png, true, Table, Cut)                      \
    X(Caution, "dat\\caution.png", 800, 600, Png, true, Loose, Whole)                            \
    X(FieldMainTex, "model_base\\field_main.png", 256, 256, Png, true, ModelTexture, Whole)      \
    X(Field2AllTex, "model_base\\field2_all.png", 256, 256, Png, true, ModelTexture, Whole)      \
    X(Field2_2Tex, "model_base\\field2_2.png", 256, 256, Png, true, ModelTexture, Whole)         \
    X(FieldTreeTex, "model_object\\field_tree.png", 256, 256, Png, true, ModelTexture, Whole)    \
    X(FieldTreeBillboardTex, "model_object\\field_tree_billboard.png", 256, 256, Png, true,      \
      ModelTexture, Whole)                                                                       \
    X(FieldRiceTex, "model_object\\field_rice.png", 256, 256, Png, true, ModelTexture, Whole)    \
    X(ForestStallTex, "model_object\\forest_stall.png", 256, 256, Png, true, ModelTexture, Whole)

enum class Pic : uint8_t {
#define VELMORA_PIC_ENUM(id, path, w, h, fmt, alpha, use, load) id,
    VELMORA_PICTURES(VELMORA_PIC_ENUM)
#undef VELMORA_PIC_ENUM
        Count
};

struct PictureInfo {
    const char* name;  // the C++ id, for messages
    const char* path;  // as the game writes it
    int16_t w, h;
    PicFormat format;
    bool alpha;
    PicUse use;
    PicLoad load;
};

inline constexpr PictureInfo kPictures[] = {
#define VELMORA_PIC_INFO(id, path, w, h, fmt, alpha, use, load) \
    {#id, path, w, h, PicFormat::fmt, alpha, PicUse::use, PicLoad::load},
    VELMORA_PICTURES(VELMORA_PIC_INFO)
#undef VELMORA_PIC_INFO
};
inline constexpr int kPictureCount = static_cast<int>(Pic::Count);
static_assert(sizeof kPictures / sizeof kPictures[0] == kPictureCount);

constexpr const PictureInfo& PictureOf(Pic p) { return kPictures[static_cast<int>(p)]; }

// ---- cells ---------------------------------------------------------------------

enum class CellStatus : uint8_t {
    Fixed,   // the drawing code names this rectangle
    Open,    // the code uses the picture; the place is ours
    Shared,  // deliberately the same pixels as another group (see kIntendedOverlaps)
    Unused,  // cut by the load table, drawn by nothing
};
enum class CellOrder : uint8_t { Rows, Columns };

// X(Id, picture, x, y, w, h, run, count, order, status)
// Families keep their index meaning in the comment before them; k, j, f, c ...
// are the index of CellRect(cell, i).
#define VELMORA_CELLS(X)                                                                          \
    /* ===== img\chars.png ===== */                                                               \
    /* large digits 0-9, then "," "." "%" */                                                      \
    X(Digits40, Chars, 0, 0, 40, 60, 4, 10, Rows, Fixed)                                          \
    X(Digits40Comma, Chars, 80, 120, 20, 60, 1, 1, Rows, Fixed)                                   \
    X(Digits40Dot, Chars, 100, 120, 20, 60, 1, 1, Rows, Unused)                                   \
    X(Digits40Percent, Chars, 120, 120, 40, 60, 1, 1, Rows, Unused)                               \
    /* medium digits 0-9 and their marks */                                                       \
    X(Digits20, Chars, 0, 180, 20, 30, 4, 10, Rows, Fixed)                                        \
    X(Digits20Comma, Chars, 40, 240, 10, 30, 1, 1, Rows, Fixed)                                   \
    X(Digits20Dot, Chars, 50, 240, 10, 30, 1, 1, Rows, Unused)                                    \
    X(Digits20Slash, Chars, 60, 240, 20, 30, 1, 1, Rows, Fixed)                                   \
    X(Digits20Percent, Chars, 80, 240, 20, 30, 1, 1, Rows, Fixed)                                 \
    /* small emblem of character c */                                                             \
    X(CharEmblems, Chars, 80, 180, 20, 20, 1, 3, Rows, Fixed)                                     \
    /* small digits 0-9 and their marks */                                                        \
    X(Digits14, Chars, 100, 180, 14, 20, 4, 10, Rows, Fixed)                                      \
    X(Digits14Comma, Chars, 128, 220, 7, 20, 1, 1, Rows, Fixed)                                   \
    X(Digits14Dot, Chars, 135, 220, 7, 20, 1, 1, Rows, Unused)                                    \
    X(Digits14Slash, Chars, 142, 220, 14, 20, 1, 1, Rows, Unused)                                 \
    X(SpellHistoryLabel, Chars, 100, 240, 50, 20, 1, 1, Rows, Fixed)                              \
    X(SpellHistorySlash, Chars, 100, 260, 50, 20, 1, 1, Rows, Fixed)                              \
    /* stage-clear board digits: 0-4 down x 160, 5-9 down x 220 */                                \
    X(Digits60, Chars, 160, 0, 60, 50, 5, 10, Columns, Fixed)                                     \
    /* tiny digits 0-9 and their marks */                                                         \
    X(Digits10, Chars, 840, 420, 10, 15, 4, 10, Rows, Fixed)                                      \
    X(Digits10Comma, Chars, 860, 450, 5, 15, 1, 1, Rows, Fixed)                                   \
    X(Digits10Dot, Chars, 865, 450, 5, 15, 1, 1, Rows, Unused)                                    \
    X(Digits10Slash, Chars, 870, 450, 10, 15, 1, 1, Rows, Fixed)                                  \
    X(Digits10Percent, Chars, 840, 465, 10, 15, 1, 1, Rows, Unused)                               \
    X(Digits10Dash, Chars, 850, 465, 10, 15, 1, 1, Rows, Unused)                                  \
    /* name glyphs by code 0-75, then the wide keys 76-80 */                                      \
    X(Letters, Chars, 280, 0, 20, 30, 11, 76, Rows, Fixed)                                        \
    X(LetterKeys, Chars, 280, 210, 40, 30, 5, 5, Rows, Fixed)                                     \
    X(LetterSpare, Chars, 480, 180, 20, 30, 1, 2, Rows, Unused)                                   \
    /* stage panel captions */                                                                    \
    X(LabelHiScore, Chars, 0, 280, 72, 24, 1, 1, Rows, Open)                                      \
    X(LabelScore, Chars, 0, 304, 72, 24, 1, 1, Rows, Open)                                        \
    X(LabelNext, Chars, 0, 328, 53, 17, 1, 1, Rows, Open)                                         \
    /* panel counters: 0 point items, 1 absorbed, 2 grazes */                                     \
    X(LabelCounters, Chars, 0, 348, 50, 16, 1, 3, Rows, Open)                                     \
    X(BossHpBar, Chars, 0, 800, 350, 12, 1, 1, Rows, Fixed)                                       \
    X(BossHpBar2, Chars, 0, 812, 350, 8, 1, 1, Rows, Unused)                                      \
    /* gauge over the release threshold / gauge full, four letters each */                        \
    X(GaugeReadyLetters, Chars, 360, 480, 20, 20, 4, 4, Rows, Fixed)                              \
    X(GaugeFullLetters, Chars, 360, 500, 20, 20, 4, 4, Rows, Fixed)                               \
    X(CaptionShotUp, Chars, 840, 400, 80, 20, 1, 1, Rows, Fixed)                                  \
    X(CaptionPowerUp, Chars, 920, 400, 80, 20, 1, 1, Rows, Fixed)                                 \
    X(AbsorbPts, Chars, 440, 480, 40, 20, 1, 1, Rows, Fixed)                                      \
    /* attack results: 0 perfect, 1 clear, 2 time up, 3 half */                                   \
    X(AttackResultWords, Chars, 150, 250, 60, 30, 4, 4, Rows, Fixed)                              \
    X(HomingBreakWord, Chars, 390, 250, 120, 30, 1, 1, Rows, Fixed)                               \
    /* title main menu items k = 0..8, drawn tinted / lit */                                      \
    X(MenuItems, Chars, 640, 520, 180, 40, 1, 9, Rows, Fixed)                                     \
    X(MenuItemsLit, Chars, 820, 520, 180, 40, 1, 9, Rows, Fixed)                                  \
    /* difficulty names i = 0..5, lit and normal */                                               \
    X(DifficultyLit, Chars, 120, 480, 120, 40, 1, 6, Rows, Fixed)                                 \
    X(DifficultyNormal, Chars, 240, 480, 120, 40, 1, 6, Rows, Fixed)                              \
    /* character c: name strip, picture strip */                                                  \
    X(CharNameStrips, Chars, 520, 420, 320, 30, 1, 3, Rows, Fixed)                                \
    X(CharPictureStrips, Chars, 520, 240, 320, 60, 1, 3, Rows, Fixed)                             \
    X(ArrowUp, Chars, 280, 980, 40, 40, 1, 1, Rows, Fixed)                                        \
    X(ArrowDown, Chars, 320, 980, 40, 40, 1, 1, Rows, Fixed)                                      \
    X(StageLabel1, Chars, 0, 820, 320, 40, 1, 1, Rows, Fixed)                                     \
    X(StageLabel2, Chars, 0, 860, 240, 40, 1, 1, Rows, Fixed)                                     \
    X(LockedLabel, Chars, 120, 760, 200, 40, 1, 1, Rows, Fixed)                                   \
    X(BackLabel, Chars, 240, 860, 80, 40, 1, 1, Rows, Fixed)                                      \
    X(DemoLabel, Chars, 840, 240, 160, 40, 1, 1, Rows, Fixed)                                     \
    X(DemoNumbers, Chars, 840, 280, 160, 40, 1, 2, Rows, Fixed)                                   \
    X(KeyConfigLabel, Chars, 540, 980, 240, 40, 1, 1, Rows, Fixed)                                \
    X(StartLabel, Chars, 780, 980, 240, 40, 1, 1, Rows, Fixed)                                    \
    X(SpellLabel, Chars, 700, 0, 60, 30, 1, 1, Rows, Open)                                        \
    /* result labels: 0 character, 1 difficulty, 2 stage, 3 score */                              \
    X(ResultLabels, Chars, 500, 0, 120, 30, 1, 4, Rows, Fixed)                                    \
    X(ResultCharNames, Chars, 620, 0, 80, 30, 1, 3, Rows, Fixed)                                  \
    X(ResultStages, Chars, 500, 120, 180, 30, 1, 2, Rows, Fixed)                                  \
    X(ResultAllClear, Chars, 680, 150, 100, 30, 1, 1, Rows, Fixed)                                \
    /* ranks "1st" .. "10th" */                                                                   \
    X(Ranks, Chars, 400, 280, 60, 30, 2, 10, Rows, Fixed)                                         \
    X(DialogueWindow, Chars, 540, 880, 400, 100, 1, 1, Rows, Open)                                \
    /* speaker name plates p = 0..8 */                                                            \
    X(NamePlates, Chars, 360, 580, 120, 40, 2, 9, Rows, Open)                                     \
    /* introduced character's full name: 0 Vessane, 1 Sprelle */                                  \
    X(IntroNames, Chars, 780, 0, 240, 30, 1, 2, Rows, Fixed)                                      \
    X(VessaneEpithet, Chars, 360, 520, 260, 60, 1, 1, Rows, Fixed)                                \
    /* left and right halves of Sprelle's epithet (banner360) */                                  \
    X(SprelleEpithetHalves, Chars, 360, 880, 180, 60, 1, 2, Rows, Fixed)                          \
                                                                                                  \
    /* ===== img\number_c.png ===== */                                                            \
    X(BigDigits, NumberC, 0, 0, 60, 80, 4, 10, Rows, Fixed)                                       \
    X(ChainLabel, NumberC, 120, 160, 120, 80, 1, 1, Rows, Fixed)                                  \
                                                                                                  \
    /* ===== img\particles.png: enemy bullets; k = member (0 red, 1 blue, 2 green, */             \
    /* 3 yellow, 4 purple, 5 neutral grey) ===== */                                               \
    X(BulletSmall, Particles, 0, 0, 40, 40, 6, 6, Rows, Fixed)                                    \
    X(BulletMedium, Particles, 0, 40, 40, 40, 6, 6, Rows, Fixed)                                  \
    X(BulletLarge, Particles, 0, 80, 40, 40, 6, 6, Rows, Fixed)                                   \
    X(BulletHuge, Particles, 0, 120, 40, 40, 6, 6, Rows, Fixed)                                   \
    X(BulletDagger, Particles, 0, 160, 40, 40, 5, 5, Rows, Fixed)                                 \
    X(BulletArrow, Particles, 0, 200, 40, 40, 5, 5, Rows, Fixed)                                  \
    X(BulletRice, Particles, 320, 0, 40, 40, 5, 5, Rows, Fixed)                                   \
    X(BulletRiceNeutral, Particles, 520, 0, 40, 40, 1, 1, Rows, Fixed)                            \
    X(BulletLongGrain, Particles, 320, 40, 40, 40, 5, 5, Rows, Fixed)                             \
    /* needles; member 2 is also the under-shadow of 241-244 */                                   \
    X(BulletNeedle, Particles, 320, 80, 40, 40, 5, 5, Rows, Fixed)                                \
    /* glowing drops; member 1 is also their subtractive shadow */                                \
    X(BulletDrop, Particles, 320, 120, 40, 40, 4, 4, Rows, Fixed)                                 \
    /* spinning bullets: frame j of member k is index 4k + j */                                   \
    X(BulletSpin, Particles, 640, 0, 40, 40, 4, 16, Rows, Fixed)                                  \
    /* glowing orbs and laser heads: frame j of colour k is index 4k + j */                       \
    X(BulletOrb, Particles, 800, 0, 30, 30, 4, 16, Rows, Fixed)                                   \
    X(OrbShadow, Particles, 800, 120, 30, 30, 1, 1, Rows, Fixed)                                  \
    /* big glowing orbs: 0 colour A, 1 colour B */                                                \
    X(BigOrb, Particles, 440, 160, 80, 80, 2, 2, Rows, Fixed)                                     \
    X(BulletHalo, Particles, 600, 160, 40, 40, 1, 1, Rows, Fixed)                                 \
    X(BeamSegments, Particles, 60, 720, 30, 60, 4, 4, Rows, Fixed)                                \
    /* curved laser colour c (0 red, 1 blue, 2, 3 neutral), width class w: index 4w + c */        \
    X(LaserColour, Particles, 60, 780, 30, 60, 4, 16, Rows, Fixed)                                \
    /* white laser core, 0 widest */                                                              \
    X(LaserCore, Particles, 0, 840, 30, 60, 1, 3, Rows, Fixed)                                    \
    /* laser shadow, 0 widest */                                                                  \
    X(LaserShadow, Particles, 30, 720, 30, 60, 1, 5, Rows, Fixed)                                 \
    X(LaserSpare, Particles, 0, 720, 30, 60, 1, 1, Rows, Unused)                                  \
    X(BeamShadow, Particles, 0, 780, 30, 60, 1, 1, Rows, Fixed)                                   \
    /* see-through outlines: rows 101/102, 107/108, 113/114, 119/120; index 2 row + k */          \
    X(OutlineRound, Particles, 240, 0, 40, 40, 2, 8, Rows, Fixed)                                 \
    /* rows 201/202, 207/208, 213/214, 221/222 */                                                 \
    X(OutlineGrain, Particles, 560, 0, 40, 40, 2, 8, Rows, Fixed)                                 \
    /* frame j of 251/252 (k): index 4k + j */                                                    \
    X(OutlineSpin, Particles, 640, 160, 40, 40, 4, 8, Rows, Fixed)                                \
    X(OutlineDagger, Particles, 200, 160, 40, 40, 2, 2, Rows, Fixed)                              \
    X(OutlineArrow, Particles, 200, 200, 40, 40, 2, 2, Rows, Fixed)                               \
    /* bullet state looks */                                                                      \
    X(FlashWhite, Particles, 680, 400, 40, 40, 1, 1, Rows, Fixed)                                 \
    X(FlashColour, Particles, 720, 400, 40, 40, 2, 2, Rows, Fixed)                                \
    X(FlashSpare, Particles, 640, 400, 40, 40, 1, 1, Rows, Unused)                                \
    /* 4-frame absorb burst: A frames 0-3, B frames 4-7 */                                        \
    X(AbsorbBurst, Particles, 640, 440, 40, 40, 4, 8, Rows, Fixed)                                \
    /* 4-frame star burst: A frames 0-3, B frames 4-7 */                                          \
    X(StarBurst, Particles, 640, 240, 40, 40, 4, 8, Rows, Fixed)                                  \
    X(CancelPoint, Particles, 920, 80, 20, 20, 4, 4, Rows, Fixed)                                 \
    X(PopFlash, Particles, 480, 980, 40, 40, 4, 4, Rows, Fixed)                                   \
    /* player shots; character 0 main shot by lane v */                                           \
    X(ShotBravika, Particles, 800, 160, 40, 40, 5, 5, Rows, Fixed)                                \
    X(ShotHoming, Particles, 800, 200, 40, 40, 1, 1, Rows, Fixed)                                 \
    X(MissileBody, Particles, 840, 200, 40, 40, 1, 1, Rows, Fixed)                                \
    X(ShotSpare, Particles, 880, 200, 40, 40, 1, 1, Rows, Unused)                                 \
    /* companion shots of character 0, of character 1 */                                         \
    X(CompanionShots, Particles, 920, 200, 40, 40, 2, 2, Rows, Fixed)                             \
    X(NeedleShots, Particles, 800, 240, 40, 40, 5, 5, Rows, Fixed)                                \
    X(MissileFlame, Particles, 960, 280, 40, 40, 1, 1, Rows, Fixed)                               \
    X(SwimmerShots, Particles, 800, 320, 40, 40, 3, 3, Rows, Fixed)                               \
    X(SideShot, Particles, 960, 320, 40, 40, 1, 1, Rows, Fixed)                                   \
    X(ReleaseDarts, Particles, 980, 360, 20, 60, 1, 3, Rows, Fixed)                               \
    /* items, homing, messages, sprites */                                                        \
    X(PointItems, Particles, 920, 0, 20, 20, 4, 8, Rows, Fixed)                                   \
    /* launch flash frames 0, 1 (frame 1 also the absorb-level dots) */                           \
    X(LaunchFlash, Particles, 400, 980, 40, 40, 2, 2, Rows, Fixed)                                \
    X(WarningMark, Particles, 640, 980, 40, 40, 1, 1, Rows, Fixed)                                \
    /* heart frames: colour A 0-3, colour B 4-7 */                                                \
    X(Hearts, Particles, 280, 160, 40, 40, 4, 8, Rows, Fixed)                                     \
    /* main-shot hit sparks: frame j of colour v is index 4v + j */                               \
    X(HitSparks, Particles, 0, 280, 40, 40, 4, 40, Rows, Open)                                    \
    X(HitSparksStated, Particles, 320, 240, 40, 40, 8, 8, Rows, Unused)                           \
    X(GrazeStreak, Particles, 830, 120, 30, 30, 1, 1, Rows, Open)                                 \
    X(GrazeRound, Particles, 860, 120, 30, 30, 1, 1, Rows, Open)                                  \
    /* polarity rings: 0 A outer, 1 A inner, 2 B outer, 3 B inner */                              \
    X(PolarityRings, Particles, 520, 560, 80, 80, 4, 4, Rows, Open)                               \
    /* hit marker: 0 A, 1 B */                                                                    \
    X(HitMarker, Particles, 520, 660, 25, 25, 2, 2, Rows, Open)                                   \
    X(LifeIcon, Particles, 570, 660, 25, 25, 1, 1, Rows, Open)                                    \
    X(BombIcon, Particles, 595, 660, 25, 25, 1, 1, Rows, Open)                                    \
    X(LifeIconSmall, Particles, 620, 660, 20, 20, 1, 1, Rows, Open)                               \
    X(BombIconSmall, Particles, 640, 660, 20, 20, 1, 1, Rows, Open)                               \
    X(GaugeFill, Particles, 200, 560, 300, 100, 1, 1, Rows, Open)                                 \
    X(ReleaseFill, Particles, 200, 660, 300, 100, 1, 1, Rows, Open)                               \
    X(GaugePlate, Particles, 200, 760, 300, 100, 1, 1, Rows, Open)                                \
    X(RibbonMark, Particles, 520, 700, 60, 60, 1, 1, Rows, Open)                                  \
                                                                                                  \
    /* ===== img\effects_na.png ===== */                                                          \
    X(HitFlash, EffectsNa, 600, 0, 120, 120, 3, 12, Rows, Fixed)                                  \
    X(Explosion, EffectsNa, 0, 450, 100, 100, 3, 9, Rows, Fixed)                                  \
    X(BombColumn, EffectsNa, 0, 760, 120, 120, 1, 1, Rows, Fixed)                                 \
    X(BombGlow, EffectsNa, 120, 760, 120, 120, 1, 1, Rows, Fixed)                                 \
    /* beam edge strips: 0 left, 1 right */                                                       \
    X(BeamEdges, EffectsNa, 240, 760, 20, 120, 2, 2, Rows, Fixed)                                 \
    X(BlastColour, EffectsNa, 0, 880, 120, 120, 1, 1, Rows, Fixed)                                \
    X(BlastCore, EffectsNa, 120, 880, 120, 120, 1, 1, Rows, Fixed)                                \
    /* 4-point sparks: 0 larger, 1 smaller */                                                     \
    X(Sparks4, EffectsNa, 320, 800, 40, 40, 1, 2, Rows, Fixed)                                    \
    X(AbsorbRing, EffectsNa, 560, 480, 60, 60, 3, 8, Rows, Fixed)                                 \
    /* homing attack head: ring frames 3 and 4 */                                                 \
    X(HomingHead, EffectsNa, 560, 540, 60, 60, 2, 2, Rows, Shared)                                \
    X(AbsorbRingSpare, EffectsNa, 680, 600, 60, 60, 1, 1, Rows, Unused)                           \
    X(SoftShadow, EffectsNa, 740, 480, 60, 60, 1, 1, Rows, Fixed)                                 \
    X(SparkStreak, EffectsNa, 800, 480, 80, 30, 2, 8, Rows, Fixed)                                \
                                                                                                  \
    /* ===== img\particles2.png: colour c 0 white, 1 red, 2 blue, 3 green, 4 yellow, */           \
    /* 5 purple, 6 orange, 7 cyan ===== */                                                        \
    X(P2Dot, Particles2, 0, 0, 100, 100, 8, 8, Rows, Open)                                        \
    X(P2Star, Particles2, 0, 100, 100, 100, 8, 8, Rows, Open)                                     \
    X(P2Ring, Particles2, 0, 200, 100, 100, 8, 8, Rows, Open)                                     \
    X(P2Shard, Particles2, 0, 300, 100, 100, 8, 8, Rows, Open)                                    \
    /* smoke puffs, white to dark grey */                                                         \
    X(P2Puff, Particles2, 0, 400, 100, 100, 4, 4, Rows, Open)                                     \
    /* debris chunks: grey, red, blue, green */                                                   \
    X(P2Chunk, Particles2, 400, 400, 100, 100, 4, 4, Rows, Open)                                  \
    /* wide flash: white, red, blue, purple */                                                    \
    X(P2Flash, Particles2, 0, 500, 200, 100, 4, 4, Rows, Open)                                    \
    X(P2Streak, Particles2, 0, 600, 400, 50, 2, 8, Rows, Open)                                    \
                                                                                                  \
    /* ===== img\particles3.png: ten frames a row ===== */                                        \
    X(P3SmokeBurst, Particles3, 0, 0, 100, 100, 10, 10, Rows, Fixed)                              \
    X(P3SpiritDissolve, Particles3, 0, 100, 100, 100, 10, 10, Rows, Fixed)                        \
    X(P3BurstWhite, Particles3, 0, 200, 100, 100, 10, 10, Rows, Open)                             \
    X(P3BurstBlue, Particles3, 0, 300, 100, 100, 10, 10, Rows, Open)                              \
    X(P3BurstRed, Particles3, 0, 400, 100, 100, 10, 10, Rows, Open)                               \
    X(P3Smoke, Particles3, 0, 500, 100, 100, 10, 10, Rows, Open)                                  \
    X(P3Blast, Particles3, 0, 600, 100, 100, 10, 10, Rows, Open)                                  \
    X(P3Shock, Particles3, 0, 700, 100, 100, 10, 10, Rows, Open)                                  \
    X(P3Spare, Particles3, 0, 800, 100, 100, 10, 20, Rows, Unused)                                \
                                                                                                  \
    /* ===== img\p_spiral.png, img\p_festa.png ===== */                                           \
    X(Swirl, PSpiral, 0, 0, 100, 100, 4, 8, Rows, Open)                                           \
    X(LeafA, PFesta, 0, 0, 100, 100, 1, 1, Rows, Fixed)                                           \
    X(LeafB, PFesta, 100, 0, 100, 100, 1, 1, Rows, Fixed)                                         \
    X(LatticeTile, PFesta, 200, 0, 100, 100, 1, 1, Rows, Fixed)                                   \
    X(PetalA, PFesta, 0, 100, 100, 100, 1, 1, Rows, Fixed)                                        \
    X(PetalB, PFesta, 100, 100, 100, 100, 1, 1, Rows, Fixed)                                      \
    X(FestaSpare, PFesta, 200, 100, 100, 100, 1, 1, Rows, Unused)                                 \
                                                                                                  \
    /* ===== bullet pictures ===== */                                                             \
    /* fireballs: frame j of member k is index 2k + j */                                          \
    X(Fireball, EshotFire, 0, 0, 40, 40, 2, 6, Rows, Fixed)                                       \
    X(FireballOutline, EshotFire, 80, 0, 40, 40, 1, 2, Rows, Fixed)                               \
    X(FireballSpare, EshotFire, 80, 80, 40, 40, 1, 1, Rows, Unused)                               \
    X(FireballGlow, EshotFire, 120, 0, 40, 40, 1, 3, Rows, Fixed)                                 \
    /* star-flowers: 0 eight points, 1 five broad points */                                       \
    X(AsterFlowers, EshotAster, 0, 0, 120, 120, 2, 2, Rows, Fixed)                                \
    /* release stars: 0 red, 1 blue, 2 white (also the glow), 3 light blue */                     \
    X(ReleaseStars, EshotStar, 0, 0, 40, 40, 4, 4, Rows, Fixed)                                   \
    /* 0 ring, 1 darkness window */                                                               \
    X(BarrierRing, Barrier, 0, 0, 400, 400, 1, 1, Rows, Fixed)                                    \
    X(DarknessWindow, Barrier, 400, 0, 400, 400, 1, 1, Rows, Open)                                \
                                                                                                  \
    /* ===== player: frame f of direction d (0 centre, 1 left, 2 right) of character c */         \
    /* is index 9c + 3d + f ===== */                                                              \
    X(ShipFrames, MyShip, 0, 0, 80, 80, 9, 27, Rows, Open)                                        \
    /* companion: frame f facing s (0 right, 1 left) of character c: index 6c + 3s + f */         \
    X(SupportFrames, MySupport, 0, 0, 80, 80, 6, 18, Rows, Open)                                  \
    X(SupportSpare, MySupport, 480, 0, 80, 80, 2, 6, Rows, Unused)                                \
                                                                                                  \
    /* ===== enemies ===== */                                                                     \
    /* frame f of colour s (0 A, 1 B): index 3s + f */                                            \
    X(ElfBody, EnemyElf, 0, 0, 40, 40, 3, 6, Rows, Open)                                          \
    X(ElfGlow, EnemyElf, 120, 0, 40, 40, 3, 6, Rows, Open)                                        \
    X(ElfSpareRight, EnemyElf, 240, 0, 40, 40, 3, 6, Rows, Unused)                                \
    X(ElfSpareBelow, EnemyElf, 0, 80, 40, 40, 9, 27, Rows, Unused)                                \
    /* frame f of row r (0 Crow1, 1 Crow2 A, 2 Crow2 B): index 3r + f; glow rows 0, 1 */          \
    X(CrowBody, EnemyCrow, 0, 0, 40, 40, 3, 9, Rows, Open)                                        \
    X(CrowGlow, EnemyCrow, 120, 0, 40, 40, 3, 6, Rows, Open)                                      \
    X(CrowSpareRight, EnemyCrow, 240, 0, 40, 40, 1, 3, Rows, Unused)                              \
    X(CrowSpareBelow, EnemyCrow, 120, 80, 40, 40, 3, 3, Rows, Unused)                             \
    /* frame f of row r (0 DragonFly1, 1 DragonFly2): index 3r + f */                             \
    X(DragonflyBody, EnemyDragonfly, 0, 0, 60, 60, 3, 6, Rows, Open)                              \
    X(DragonflyGlow, EnemyDragonfly, 180, 0, 60, 60, 3, 6, Rows, Open)                            \
    /* frame f of colour s: index 3s + f */                                                       \
    X(Ghost, EnemyGhost, 0, 0, 60, 60, 3, 6, Rows, Open)                                          \
    X(KedamaSmallAMoving, EnemyKedama, 200, 0, 40, 40, 1, 3, Rows, Fixed)                         \
    X(KedamaLargeA, EnemyKedama, 0, 160, 60, 60, 3, 3, Rows, Fixed)                               \
    X(KedamaSmallBMoving, EnemyKedama, 120, 280, 40, 40, 3, 3, Rows, Fixed)                       \
    X(KedamaSmallBStill, EnemyKedama, 200, 160, 40, 40, 1, 3, Rows, Fixed)                        \
    X(KedamaLargeB, EnemyKedama, 0, 220, 60, 60, 3, 3, Rows, Open)                                \
    /* spirits: colour A, colour B, glow halo, mid-boss body, shadow; 4 frames each */            \
    X(SpiritA, EnemySpirit, 0, 0, 40, 40, 4, 4, Rows, Open)                                       \
    X(SpiritB, EnemySpirit, 0, 40, 40, 40, 4, 4, Rows, Open)                                      \
    X(SpiritGlow, EnemySpirit, 0, 80, 40, 40, 4, 4, Rows, Fixed)                                  \
    X(SpiritBody, EnemySpirit, 0, 120, 40, 40, 4, 4, Rows, Fixed)                                 \
    X(SpiritShadow, EnemySpirit, 0, 160, 40, 40, 4, 4, Rows, Fixed)                               \
    X(YureiLarge, EnemyYurei, 0, 0, 60, 60, 3, 6, Rows, Unused)                                   \
    X(YureiSmall, EnemyYurei, 0, 120, 20, 20, 3, 3, Rows, Unused)                                 \
    /* tengu: rows colour A, colour B, glow; three frames each */                                 \
    X(TenguA, EnemyTengu, 0, 0, 100, 80, 3, 3, Rows, Open)                                        \
    X(TenguB, EnemyTengu, 0, 80, 100, 80, 3, 3, Rows, Open)                                       \
    X(TenguGlow, EnemyTengu, 0, 160, 100, 80, 3, 3, Rows, Open)                                   \
    X(Onmyou, EnemyOnmyou, 0, 0, 80, 80, 3, 6, Rows, Unused)                                      \
    X(KasyaWheel, EnemyKasya, 0, 0, 120, 120, 1, 1, Rows, Open)                                   \
    X(KasyaBody, EnemyKasya, 120, 0, 120, 120, 1, 1, Rows, Open)                                  \
    X(Hair, EnemyHair, 0, 0, 40, 40, 3, 6, Rows, Unused)                                          \
    X(Bird, EnemyBird, 0, 0, 40, 40, 4, 4, Rows, Fixed)                                           \
    X(BirdSpare, EnemyBird, 0, 40, 40, 40, 4, 8, Rows, Unused)                                    \
    X(Rope, EnemyRope, 0, 0, 40, 40, 4, 12, Rows, Unused)                                         \
    X(Flyer, EnemyFlyer, 0, 0, 60, 40, 3, 6, Rows, Unused)                                        \
    X(Roll, EnemyRoll, 0, 0, 60, 40, 2, 4, Rows, Unused)                                          \
    X(Kaminari, EnemyKaminari, 0, 0, 40, 40, 3, 3, Rows, Unused)                                  \
    X(Kite, EnemyKite, 0, 0, 40, 60, 2, 2, Rows, Unused)                                          \
                                                                                                  \
    /* ===== bosses: frame f is index f ===== */                                                  \
    X(Orbelk, BOrbelk, 0, 0, 80, 80, 3, 6, Rows, Fixed)                                           \
    X(Vessane, BVessane, 0, 0, 120, 120, 3, 12, Rows, Fixed)                                      \
    X(Tindrel, BTindrel, 0, 0, 120, 120, 3, 6, Rows, Fixed)                                       \
    X(Sprelle, BSprelle, 0, 0, 120, 120, 3, 15, Rows, Fixed)                                      \
    X(GimmeldDummy, BGimmeldDummy, 0, 0, 120, 120, 3, 12, Rows, Unused)                           \
    X(TessDummy, BTessDummy, 0, 0, 120, 120, 3, 12, Rows, Unused)                                 \
    X(UlvoDummy, BUlvoDummy, 0, 0, 120, 120, 3, 12, Rows, Unused)                                 \
                                                                                                  \
    /* ===== img\report_string.bmp: vertical labels ===== */                                     \
    X(ReportTitle, ReportString, 540, 0, 60, 240, 1, 1, Rows, Fixed)                              \
    X(ReportOrnament, ReportString, 480, 0, 60, 60, 1, 1, Rows, Fixed)                            \
    X(ReportPlace1, ReportString, 480, 60, 60, 240, 1, 1, Rows, Fixed)                            \
    X(ReportCrossed, ReportString, 420, 0, 60, 120, 1, 1, Rows, Fixed)                            \
    X(ReportForestCrossed, ReportString, 420, 120, 60, 180, 1, 1, Rows, Fixed)                    \
    X(ReportDeaths, ReportString, 180, 0, 60, 240, 1, 1, Rows, Fixed)                             \
    X(ReportBombs, ReportString, 120, 0, 60, 300, 1, 1, Rows, Fixed)                              \
    X(ReportItems, ReportString, 60, 0, 60, 120, 1, 1, Rows, Fixed)                               \
    X(ReportAbsorbed, ReportString, 60, 120, 60, 120, 1, 1, Rows, Fixed)                          \
    X(ReportGrazes, ReportString, 0, 0, 60, 120, 1, 1, Rows, Fixed)                               \
    X(ReportPower, ReportString, 0, 120, 60, 180, 1, 1, Rows, Fixed)                              \
    X(ReportSpare, ReportString, 240, 0, 60, 300, 3, 3, Rows, Unused)                             \
                                                                                                  \
    /* ===== img\info_result.png, img\spell_result.png ===== */                                   \
    X(BoardPlate, InfoResult, 0, 0, 800, 600, 1, 1, Rows, Open)                                   \
    X(BoardSpare, InfoResult, 0, 600, 200, 200, 4, 4, Rows, Unused)                               \
    X(CaptionCaptured, SpellResult, 0, 0, 160, 320, 1, 1, Rows, Fixed)                            \
    X(CaptionCleared, SpellResult, 160, 0, 160, 320, 1, 1, Rows, Fixed)                           \
    X(CaptionTimeOut, SpellResult, 320, 0, 160, 320, 1, 1, Rows, Fixed)                           \
    X(CaptionBroken, SpellResult, 480, 0, 160, 320, 1, 1, Rows, Fixed)                            \
    X(CaptionHoming, SpellResult, 640, 0, 160, 320, 1, 1, Rows, Fixed)                            \
    /* big glyph tiles, two each */                                                               \
    X(TilesWellDone, SpellResult, 400, 520, 200, 200, 2, 2, Rows, Fixed)                          \
    X(TilesBreakThrough, SpellResult, 0, 320, 200, 200, 2, 2, Rows, Fixed)                        \
    X(TilesFinished, SpellResult, 400, 320, 200, 200, 2, 2, Rows, Fixed)                          \
    X(TilesDestroyed, SpellResult, 0, 520, 200, 200, 2, 2, Rows, Fixed)                           \
                                                                                                  \
    /* ===== img\titlelogo.png: the fourteen parts by index ===== */                              \
    X(TitleLogo0, TitleLogo, 0, 0, 120, 120, 1, 1, Rows, Fixed)                                   \
    X(TitleLogo1, TitleLogo, 300, 0, 120, 120, 1, 1, Rows, Fixed)                                 \
    X(TitleLogo2, TitleLogo, 220, 0, 80, 80, 1, 1, Rows, Fixed)                                   \
    X(TitleLogo3, TitleLogo, 520, 0, 80, 80, 1, 1, Rows, Fixed)                                   \
    X(TitleLogo4, TitleLogo, 120, 0, 100, 100, 1, 1, Rows, Fixed)                                 \
    X(TitleLogo5, TitleLogo, 420, 0, 100, 100, 1, 1, Rows, Fixed)                                 \
    X(TitleLogo6, TitleLogo, 600, 0, 280, 240, 1, 1, Rows, Fixed)                                 \
    X(TitleLogo7, TitleLogo, 600, 240, 280, 240, 1, 1, Rows, Fixed)                               \
    X(TitleLogo8, TitleLogo, 0, 120, 120, 120, 1, 1, Rows, Fixed)                                 \
    X(TitleLogo9, TitleLogo, 300, 120, 120, 120, 1, 1, Rows, Fixed)                               \
    X(TitleLogo10, TitleLogo, 120, 100, 140, 140, 1, 1, Rows, Fixed)                              \
    X(TitleLogo11, TitleLogo, 420, 100, 140, 140, 1, 1, Rows, Fixed)                              \
    X(TitleLogo12, TitleLogo, 0, 240, 600, 340, 1, 1, Rows, Fixed)                                \
    X(TitleLogo13, TitleLogo, 0, 580, 600, 340, 1, 1, Rows, Fixed)                                \
                                                                                                  \
    /* ===== stage title calls ===== */                                                           \
    /* brush kanji: 0 "第", 1 "一", 2 "幕", 3 "二", 4 "三", 5 "終" */                             \
    X(TitleCallBig, StageTitleCall, 0, 0, 100, 100, 3, 6, Rows, Fixed)                            \
    X(TitleCallBigSpare, StageTitleCall, 0, 200, 100, 100, 3, 3, Rows, Unused)                    \
    /* glyph n of title line v is index 10v + n */                                                \
    X(TitleCallSmall, StageTitleCall2, 0, 0, 60, 60, 10, 50, Rows, Fixed)                         \
    X(StageTitlePictures, StageTitleCall2, 0, 300, 240, 180, 3, 3, Rows, Open)                    \
    X(StageSubtitles, StageTitleCall2, 0, 480, 240, 60, 3, 3, Rows, Open)                         \
    X(StageColumns, StageTitleCall2, 720, 300, 60, 360, 3, 3, Rows, Open)                         \
                                                                                                  \
    /* ===== character and story pictures ===== */                                               \
    X(CharaIcons, CharaIcon, 0, 0, 120, 120, 4, 6, Rows, Unused)                                  \
    /* 0 Vessane, 1 Sprelle */                                                                    \
    X(StoryFigures, CStory, 0, 0, 300, 400, 2, 2, Rows, Fixed)                                    \
    /* dialogue portrait n is index n - 1 */                                                      \
    X(Portraits, CStand, 0, 0, 120, 180, 6, 12, Rows, Open)                                       \
    /* backdrop of character c; index 1 is also the menus' lower picture */                       \
    X(Backdrops, CBack, 0, 0, 800, 600, 1, 2, Rows, Fixed)                                        \
    X(BombPictures, CMyBomb, 0, 0, 900, 600, 1, 2, Rows, Open)                                    \
    X(SpellPictureVessane, CSpell, 0, 0, 600, 900, 1, 1, Rows, Fixed)                             \
    X(SpellPictureSprelle, CSpell, 0, 900, 450, 900, 1, 1, Rows, Fixed)                           \
    X(SpellPictureSpare0, CSpell, 600, 0, 400, 900, 1, 1, Rows, Unused)                           \
    X(SpellPictureSpare1, CSpell, 450, 900, 350, 900, 1, 1, Rows, Unused)                         \
    X(SpellPictureSpare2, CSpell, 800, 900, 200, 900, 1, 1, Rows, Unused)                         \
    /* homing cut-in of character c: half h (0 left, 1 right) is index 2c + h */                 \
    X(ForceOutHalves, ForceOut, 0, 0, 450, 600, 2, 4, Rows, Open)                                 \
    /* speed lines flying in with the homing cut-in */                                            \
    X(CutinLines, CutinLine, 0, 0, 512, 256, 2, 2, Rows, Open)                                    \
    X(CutinTessalyCells, CutinTessaly, 0, 0, 100, 100, 4, 4, Rows, Unused)                       \
    /* ===== img\ending_logo.png: the ending's opening page ===== */                             \
    /* the five letters of the name, each centred in its cell, 64 pixels apart on the page */     \
    X(EndingLogoLetters, EndingLogo, 0, 0, 224, 96, 4, 5, Rows, Open)                             \
    /* the line rising under them */                                                              \
    X(EndingLogoLine, EndingLogo, 224, 96, 544, 96, 1, 1, Rows, Open)

enum class Cell : uint16_t {
#define VELMORA_CELL_ENUM(id, pic, x, y, w, h, run, count, order, status) id,
    VELMORA_CELLS(VELMORA_CELL_ENUM)
#undef VELMORA_CELL_ENUM
        Count
};

struct CellGroupInfo {
    const char* name;  // the C++ id, for messages
    Pic pic;
    int16_t x, y, w, h;
    int16_t run;    // cells per row (Rows) or per column (Columns)
    int16_t count;  // rectangles in the group
    CellOrder order;
    CellStatus status;
};

inline constexpr CellGroupInfo kCellGroups[] = {
#define VELMORA_CELL_INFO(id, pic, x, y, w, h, run, count, order, status) \
    {#id, Pic::pic, x, y, w, h, run, count, CellOrder::order, CellStatus::status},
    VELMORA_CELLS(VELMORA_CELL_INFO)
#undef VELMORA_CELL_INFO
};
inline constexpr int kCellGroupCount = static_cast<int>(Cell::Count);
static_assert(sizeof kCellGroups / sizeof kCellGroups[0] == kCellGroupCount);

struct CellRectT {
    int x, y, w, h;
    constexpr bool operator==(const CellRectT&) const = default;
};

constexpr const CellGroupInfo& CellInfo(Cell c) { return kCellGroups[static_cast<int>(c)]; }
constexpr int CellCount(Cell c) { return CellInfo(c).count; }
constexpr Pic CellPic(Cell c) { return CellInfo(c).pic; }

// Rectangle i of the group; an index outside 0..count-1 gives an empty rectangle.
constexpr CellRectT CellRect(Cell c, int i = 0) {
    const CellGroupInfo& g = CellInfo(c);
    if (i < 0 || i >= g.count) return {0, 0, 0, 0};
    int along = i % g.run;
    int across = i / g.run;
    if (g.order == CellOrder::Rows) return {g.x + along * g.w, g.y + across * g.h, g.w, g.h};
    return {g.x + across * g.w, g.y + along * g.h, g.w, g.h};
}

// Flat index of rectangle i of the group among all rectangles of the manifest.
// The digit sets of the image table read on past their digits into the mark
// groups listed right after them (Digits40, Digits40Comma, Digits40Dot, ...):
// keep those groups together and in that order.
struct CellFirstIndexTable {
    int first[kCellGroupCount + 1];
};
constexpr CellFirstIndexTable MakeCellFirstIndexTable() {
    CellFirstIndexTable t{};
    for (int k = 0; k < kCellGroupCount; ++k) t.first[k + 1] = t.first[k] + kCellGroups[k].count;
    return t;
}
inline constexpr CellFirstIndexTable kCellFirstIndex = MakeCellFirstIndexTable();
constexpr int CellIndex(Cell c, int i = 0) { return kCellFirstIndex.first[static_cast<int>(c)] + i; }
inline constexpr int kCellRectCount = kCellFirstIndex.first[kCellGroupCount];

// Groups that deliberately share pixels: any rectangle of `a` may overlap any
// rectangle of `b`, and the art paints the shared pixels for both uses.
struct CellOverlap {
    Cell a, b;
};
inline constexpr CellOverlap kIntendedOverlaps[] = {
    {Cell::HomingHead, Cell::AbsorbRing},  // the homing head is ring frames 3 and 4
};

// Art meant to reach the edges of its cell, and which edges. Everything else
// keeps a transparent border, so that drawn rotated, scaled or filtered it never
// shows its cell's square (the content builder stops on art touching an edge
// not listed here). A tile or a fill reaches all four sides; a beam running down
// its cell, the top and bottom.
enum EdgeSide : uint8_t {
    kEdgeLeft = 1,
    kEdgeRight = 2,
    kEdgeTop = 4,
    kEdgeBottom = 8,
    kEdgeAcross = kEdgeLeft | kEdgeRight,
    kEdgeAlong = kEdgeTop | kEdgeBottom,
    kEdgeAll = kEdgeAcross | kEdgeAlong,
};
// One mark: a group of cells, or a picture drawn whole (as one cell).
struct EdgeMark {
    Cell cell;  // Count for a picture drawn whole
    Pic pic;
    uint8_t sides;
};
constexpr EdgeMark MarkEdges(Cell c, uint8_t sides) { return {c, CellPic(c), sides}; }
constexpr EdgeMark MarkEdges(Pic p, uint8_t sides) { return {Cell::Count, p, sides}; }
inline constexpr EdgeMark kEdgeMarks[] = {
    // bars filled from the left by the boss's remaining hit points
    MarkEdges(Cell::BossHpBar, kEdgeAll),
    MarkEdges(Cell::BossHpBar2, kEdgeAll),
    // full-screen backdrops
    MarkEdges(Cell::Backdrops, kEdgeAll),
    // darkness all round the window, to the corners and on over the field
    MarkEdges(Cell::DarknessWindow, kEdgeAll),
    // a tile laid in a checkerboard
    MarkEdges(Cell::LatticeTile, kEdgeAll),
    // beams and laser nodes running on into the next node
    MarkEdges(Cell::BeamSegments, kEdgeAlong),
    MarkEdges(Cell::LaserColour, kEdgeAlong),
    MarkEdges(Cell::LaserCore, kEdgeAlong),
    MarkEdges(Cell::LaserShadow, kEdgeAlong),
    MarkEdges(Cell::BeamShadow, kEdgeAlong),
    // the bomb's light column, stretched up the field, and its edge strips, which
    // tile top to bottom and meet the column on their inner side
    MarkEdges(Cell::BombColumn, kEdgeAlong),
    MarkEdges(Cell::BeamEdges, kEdgeAll),
    // the two halves of one cut-in picture meet in the middle
    MarkEdges(Cell::ForceOutHalves, kEdgeAcross),
    // full-screen pictures and the sky domes
    MarkEdges(Pic::TitleBack, kEdgeAll),
    MarkEdges(Pic::StageBack, kEdgeAll),
    MarkEdges(Pic::Caution, kEdgeAll),
    MarkEdges(Pic::DistantField, kEdgeAll),
    MarkEdges(Pic::DistantForest, kEdgeAll),
    // the ripple lattice tiles in both directions
    MarkEdges(Pic::Sippou, kEdgeAll),
    // the cut-in's burst fills its frame (black beyond the rays)
    MarkEdges(Pic::CutinBack, kEdgeAll),
    MarkEdges(Pic::CutinBackLight, kEdgeAll),
    // textures of the 3D background: the models' mapping decides what shows
    MarkEdges(Pic::FieldMainTex, kEdgeAll),
    MarkEdges(Pic::Field2AllTex, kEdgeAll),
    MarkEdges(Pic::Field2_2Tex, kEdgeAll),
    MarkEdges(Pic::FieldTreeTex, kEdgeAll),
    MarkEdges(Pic::FieldTreeBillboardTex, kEdgeAll),
    MarkEdges(Pic::FieldRiceTex, kEdgeAll),
    MarkEdges(Pic::ForestStallTex, kEdgeAll),
};
// The sides a group of cells, or a picture drawn whole, may reach.
constexpr uint8_t CellEdges(Cell c) {
    for (const EdgeMark& m : kEdgeMarks)
        if (m.cell == c) return m.sides;
    return 0;
}
constexpr uint8_t PictureEdges(Pic p) {
    for (const EdgeMark& m : kEdgeMarks)
        if (m.cell == Cell::Count && m.pic == p) return m.sides;
    return 0;
}

// The title logo: the part index and its offset at scale 1, in drawing order
// (the odd part of each pair is the outline or shadow under the even one).
struct TitleLogoPlacement {
    int part, ox, oy;
};
inline constexpr Cell kTitleLogoParts[14] = {
    Cell::TitleLogo0, Cell::TitleLogo1, Cell::TitleLogo2,  Cell::TitleLogo3,  Cell::TitleLogo4,
    Cell::TitleLogo5, Cell::TitleLogo6, Cell::TitleLogo7,  Cell::TitleLogo8,  Cell::TitleLogo9,
    Cell::TitleLogo10, Cell::TitleLogo11, Cell::TitleLogo12, Cell::TitleLogo13,
};
inline constexpr TitleLogoPlacement kTitleLogoPlacements[16] = {
    {13, 0, 100},       {12, 0, 100},    {1, 372, 90},   {0, 368, 92},
    {3, 452, 185},      {2, 455, 189},   {5, 407, 270},  {4, 403, 274},
    {3, 373, 363},      {2, 373, 368},   {7, 126, 53},   {6, 126, 53},
    {9, 82, 241},       {8, 80, 238},    {11, 188, 319}, {10, 183, 316},
};
