// The image table: a handle for every picture file, every rectangle cut from
// the sheets (laid out by the cell manifest in cells.h), the five draw targets
// and the four brightness copies. Filled once at start-up by LoadImages.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/cells.h"

struct GameState;

struct ImageTableT {
    // 0 = never filled (draws nothing), -1 = a failed load.
    int32_t pic[kPictureCount];
    int32_t cell[kCellRectCount];
    int32_t banner360;        // 360x60 with alpha, composed at load
    int32_t flashCopies[4];   // white silhouettes: two 200x200, two 160x320

    int32_t Of(Pic p) const { return pic[static_cast<int>(p)]; }
    // Rectangle i of a group; 0 (draws nothing) outside the group.
    int32_t At(Cell c, int i = 0) const {
        return (i >= 0 && i < CellCount(c)) ? cell[CellIndex(c, i)] : 0;
    }
    // A run of handles starting at a group, for the digit helpers: a digit group
    // is followed by its marks in the manifest, so the set reads on past it.
    const int32_t* Set(Cell c) const { return &cell[CellIndex(c)]; }
};

extern ImageTableT ImageTable;

void ResetImageTable();
// Loads and cuts every picture. A missing file leaves its entries -1 (their draws
// show nothing) and is logged; start-up goes on.
bool LoadImages();
// The two halves of LoadImages, for start-up to run apart: the files, then the
// images composed from them (the banner and the flash copies). Between the two,
// PrepareComposition brings back the pictures they are made from, should the
// pixels of those have been let go.
// The kinds of scene by the pictures they draw: the menus (title, spell
// practice, replays, records, results), each stage and the ending. None: no
// scene follows (quitting).
enum class PictureScene : uint8_t { Menus, Stage1, Stage2, Ending, None };
// heldFor: each picture is held as that scene uses it from the moment it is
// read (what it does not draw is never decoded); None keeps every one whole.
bool LoadPictureFiles(PictureScene heldFor = PictureScene::None);
void PrepareComposition();
bool ComposeImages();
// The kind of the scene with that id, a stage scene playing the stage the
// game state names (a spell practice: the stage of the practised spell).
PictureScene PictureSceneOf(int32_t sceneId, const GameState& gs);
bool SceneDraws(PictureScene scene, Pic p);
// Whether a scene keeps a picture from its start with the character played,
// and when it draws only some rectangles of it (the character's bomb picture
// and cut-in, the stage boss's title picture, the stage's own title call),
// those; none: the whole. A stage's distant view is kept by the background,
// for its section; a boss fight's pictures come back ahead of the boss
// (PrepareBossFightPictures) unless the fight is there from the start (a
// spell practice).
struct PictureUse {
    bool drawn = false;
    std::vector<CellRectT> parts;
};
PictureUse UseOf(PictureScene scene, int32_t character, Pic p, bool bossFightFromStart = false);
// While the scene before still runs: lets go of the pixels brought back for
// it that it never drew and the coming scene does not draw, then starts
// bringing back those of the pictures the coming scene draws (with the
// character the game state names), of some only the part it draws.
void PreparePicturesFor(PictureScene scene);
// The clear board's pictures, which a stage does not keep from its start,
// start coming back (ahead of the board: its first frame draws them).
void PrepareStageClearPictures();
// A boss fight's pictures (spell results, the boss's title picture, the homing
// cut-in), which a stage does not keep from its start, start coming back
// (ahead of the boss: its first declaration and result draw them).
void PrepareBossFightPictures(PictureScene scene);
// As a scene begins (or once the scene before shows only black): the
// pictures it does not draw let go of their pixels
// (a draw would still bring them back), and those it draws come back; then
// the kit gives back the memory freed, unless giveBackMemory is false (start-
// up, while the loading still fills the heap: the first scene gives it back).
void KeepPicturesFor(PictureScene scene, bool giveBackMemory = true);

// Draws the title logo from its fourteen parts; glow > 0 adds the additive halo.
// Placements [first, last) alone draw a slice of it (the halo's parts begin at
// kTitleLogoFirstGlowing).
void DrawTitleLogo(int32_t glow, int32_t x, int32_t y, float scale, int32_t first = 0, int32_t last = 16);
inline constexpr int32_t kTitleLogoFirstGlowing = 10;
