#include "framework/image_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/game_state.h"
#include "framework/resources.h"
#include "framework/scene_base.h"
#include "framework/vmath.h"
#include "platform/kit.h"

ImageTableT ImageTable;

void ResetImageTable() { std::memset(&ImageTable, 0, sizeof ImageTable); }

namespace {

// Cuts every group of a picture; a failed file leaves them -1.
void CutGroups(Pic p, int32_t file) {
    for (int g = 0; g < kCellGroupCount; ++g) {
        Cell c = static_cast<Cell>(g);
        if (CellPic(c) != p) continue;
        for (int i = 0; i < CellCount(c); ++i) {
            CellRectT r = CellRect(c, i);
            ImageTable.cell[CellIndex(c, i)] =
                file > 0 ? kit().CreateSubImage(r.x, r.y, r.w, r.h, file) : -1;
        }
    }
}

// A sheet picture has exactly one group, which LoadImageSheet fills.
int32_t LoadSheet(Pic p) {
    for (int g = 0; g < kCellGroupCount; ++g) {
        Cell c = static_cast<Cell>(g);
        if (CellPic(c) != p) continue;
        const CellGroupInfo& info = CellInfo(c);
        int32_t* out = &ImageTable.cell[CellIndex(c)];
        int cols = info.order == CellOrder::Rows ? info.run : (info.count + info.run - 1) / info.run;
        int rows = (info.count + cols - 1) / cols;
        if (kit().LoadImageSheet(PictureOf(p).path, info.count, cols, rows, info.w, info.h, out) != 0) {
            for (int i = 0; i < info.count; ++i) out[i] = -1;
            return -1;
        }
        return out[0];
    }
    return -1;
}

void LogMissing(const char* path) {
    char line[300];
    std::snprintf(line, sizeof line, "画像ファイル %s の読み込みに失敗しました。\n", path);
    AppendLogLine(line);
}

// White silhouette of a cell, made with the kit's brightness filter.
int32_t MakeFlashCopy(Cell source, int i, int w, int h) {
    int32_t target = kit().CreateRenderTargetImage(w, h, 1);
    int32_t src = ImageTable.At(source, i);
    if (target > 0 && src > 0) kit().ApplyImageFilterInto(src, target, FilterKind::Hsb, 0, 0, 255);
    return target;
}

void Prepare(int32_t h, const PictureUse& use);
bool BossFightFromStart();

// The cells the composed images are made from.
constexpr Cell kComposedFrom[] = {Cell::SprelleEpithetHalves, Cell::TilesDestroyed, Cell::CaptionHoming,
                                  Cell::CaptionBroken};

}  // namespace

bool LoadImages() { return LoadPictureFiles() && ComposeImages(); }

bool LoadPictureFiles(PictureScene heldFor) {
    for (int i = 0; i < kPictureCount; ++i) {
        const PictureInfo& info = kPictures[i];
        if (info.use != PicUse::Table) continue;
        Pic p = static_cast<Pic>(i);
        int32_t h;
        if (info.load == PicLoad::Sheet) {
            h = LoadSheet(p);
            ImageTable.pic[i] = h > 0 ? h : -1;
        } else {
            h = kit().LoadImageFile(info.path, 0);
            ImageTable.pic[i] = h;
            if (info.load == PicLoad::Cut) CutGroups(p, h);
        }
        if (h <= 0) LogMissing(info.path);
        // Let go of at once when the scene to come does not draw it (it is
        // not decoded then), or held in part: nothing the scene will not draw
        // waits for its upload.
        else if (heldFor != PictureScene::None) {
            const PictureUse use = UseOf(heldFor, g_gameState.character, p, BossFightFromStart());
            if (!use.drawn) kit().ReleaseImagePixels(h);
            else if (!use.parts.empty()) Prepare(h, use);
        }
        LoadingProgress();
    }
    return true;
}

void PrepareComposition() {
    for (const Cell c : kComposedFrom) {
        if (ImageTable.Of(CellPic(c)) <= 0) continue;
        kit().PrepareImagePixels(ImageTable.Of(CellPic(c)));
        LoadingProgress();
    }
}

bool ComposeImages() {
    kit().SetCreateRenderableImages(1);
    // The 360x60 banner: the two halves of the epithet placed side by side.
    ImageTable.banner360 = kit().CreateRenderTargetImage(360, 60, 1);
    if (ImageTable.banner360 > 0) {
        int32_t previous = kit().GetRenderTarget();
        kit().SelectRenderTarget(ImageTable.banner360);
        kit().ClearRenderTarget();
        kit().SetBlendMode(kBlendNone, 255);
        kit().DrawImage(0, 0, ImageTable.At(Cell::SprelleEpithetHalves, 0), 1);
        kit().DrawImage(180, 0, ImageTable.At(Cell::SprelleEpithetHalves, 1), 1);
        kit().SelectRenderTarget(previous);
    }
    // Each image waits for its picture's pixels: the loading's frames go on between them.
    LoadingProgress();
    ImageTable.flashCopies[0] = MakeFlashCopy(Cell::TilesDestroyed, 0, 200, 200);
    LoadingProgress();
    ImageTable.flashCopies[1] = MakeFlashCopy(Cell::TilesDestroyed, 1, 200, 200);
    LoadingProgress();
    ImageTable.flashCopies[2] = MakeFlashCopy(Cell::CaptionHoming, 0, 160, 320);
    LoadingProgress();
    ImageTable.flashCopies[3] = MakeFlashCopy(Cell::CaptionBroken, 0, 160, 320);
    kit().SetCreateRenderableImages(0);
    return true;
}

PictureScene PictureSceneOf(int32_t sceneId, const GameState& gs) {
    // A spell practice plays the stage of the spell chosen (the section it last
    // practised may be another stage's, or none yet when it comes from the title).
    const int stage = gs.mode == GameMode::SpellPractice ? PracticeSpellStage(gs.practiceSpell) : gs.stage;
    switch (sceneId) {
        case SceneId::Title:
        case SceneId::Spell:
        case SceneId::Replay:
        case SceneId::Record:
        case SceneId::Result: return PictureScene::Menus;
        case SceneId::Stage: return stage == 2 ? PictureScene::Stage2 : PictureScene::Stage1;
        case SceneId::Ending: return PictureScene::Ending;
        default: return PictureScene::None;
    }
}

bool SceneDraws(PictureScene scene, Pic p) {
    const bool stage = scene == PictureScene::Stage1 || scene == PictureScene::Stage2;
    switch (p) {
        case Pic::Chars:
        case Pic::EnemyElf:   // start-up's warm-up frame draws it before any scene
            return scene != PictureScene::None;
        case Pic::TitleBack:
        case Pic::CBack: return scene == PictureScene::Menus;
        case Pic::TitleLogo:   // the stage's side panel shows it too
        case Pic::PFesta: return scene == PictureScene::Menus || stage;
        case Pic::EndingLogo: return scene == PictureScene::Ending;
        // The bosses of one stage.
        case Pic::BOrbelk:
        case Pic::BVessane: return scene == PictureScene::Stage1;
        case Pic::BTindrel:
        case Pic::BSprelle:
        case Pic::EnemyBird:
        case Pic::EnemyKasya: return scene == PictureScene::Stage2;
        // The distant views: both stages open in the field, stage 2 goes on
        // into the forest.
        case Pic::DistantField: return stage;
        case Pic::DistantForest: return scene == PictureScene::Stage2;
        default: return stage;
    }
}

namespace {

// The rectangle spanning cells first to last (inclusive) of a group.
CellRectT Span(Cell c, int first, int last) {
    const CellRectT a = CellRect(c, first), b = CellRect(c, last);
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

}  // namespace

namespace {

// Drawn only in a boss fight: the spell results' banners, the boss's title
// picture and the homing cut-in.
bool BossFightOnly(Pic p) {
    switch (p) {
        case Pic::SpellResult:
        case Pic::Glare:
        case Pic::CSpell:
        case Pic::ForceOut:
        case Pic::CutinLine:
        case Pic::CutinBack:
        case Pic::CutinBackLight:
        case Pic::RectLight: return true;
        default: return false;
    }
}

// What a scene draws of a picture at all: the whole, or only some rectangles.
PictureUse DrawnUse(PictureScene scene, int32_t character, Pic p) {
    if (!SceneDraws(scene, p)) return {};
    const bool stage = scene == PictureScene::Stage1 || scene == PictureScene::Stage2;
    if (stage) switch (p) {
        // The bomb picture of the character played; the third has none.
        case Pic::CMyBomb:
            if (character < 0 || character >= CellCount(Cell::BombPictures)) return {};
            return {true, {CellRect(Cell::BombPictures, character)}};
        // The homing cut-in: its two halves; the third character shows the first's.
        case Pic::ForceOut: {
            const int32_t c = character == 1 ? 1 : 0;
            return {true, {Span(Cell::ForceOutHalves, 2 * c, 2 * c + 1)}};
        }
        // The title picture of the stage's boss.
        case Pic::CSpell:
            return {true, {CellRect(scene == PictureScene::Stage2 ? Cell::SpellPictureSprelle
                                                                   : Cell::SpellPictureVessane)}};
        // The stage's title call: its picture, subtitle and column.
        case Pic::StageTitleCall2: {
            const int32_t n = scene == PictureScene::Stage2 ? 1 : 0;
            return {true, {CellRect(Cell::StageTitlePictures, n), CellRect(Cell::StageSubtitles, n),
                           CellRect(Cell::StageColumns, n)}};
        }
        default: break;
    }
    return {true, {}};
}

// Brings back what a scene draws of a picture.
void Prepare(int32_t h, const PictureUse& use) {
    if (use.parts.empty()) {
        kit().PrepareImagePixels(h);
        return;
    }
    std::vector<int> rects;
    for (const CellRectT& r : use.parts) rects.insert(rects.end(), {r.x, r.y, r.w, r.h});
    kit().PrepareImageParts(h, rects.data(), static_cast<int>(use.parts.size()));
}

// A spell practice is a boss fight from its first frame.
bool BossFightFromStart() { return g_gameState.mode == GameMode::SpellPractice; }

}  // namespace

PictureUse UseOf(PictureScene scene, int32_t character, Pic p, bool bossFightFromStart) {
    const bool stage = scene == PictureScene::Stage1 || scene == PictureScene::Stage2;
    if (stage) switch (p) {
        // Not from the start: the background brings the forest back shortly
        // before the camera reaches it, and lets the field go then.
        case Pic::DistantForest: return {};
        // Nor the clear board's, drawn only once the stage is won: they come
        // back as the stage's boss declares its last spell.
        case Pic::InfoResult:
        case Pic::ReportString: return {};
        // Nor a boss fight's, but in a spell practice: they come back shortly
        // before a boss enters.
        default:
            if (BossFightOnly(p) && !bossFightFromStart) return {};
            break;
    }
    return DrawnUse(scene, character, p);
}

void PreparePicturesFor(PictureScene scene) {
    if (scene == PictureScene::None) return;
    const bool boss = BossFightFromStart();
    // Pixels this scene brought back for a draw that never came, and the coming
    // one does not keep, make room for the coming one's first.
    for (int i = 0; i < kPictureCount; ++i)
        if (ImageTable.pic[i] > 0 && !UseOf(scene, g_gameState.character, static_cast<Pic>(i), boss).drawn)
            kit().ReleaseUndrawnImagePixels(ImageTable.pic[i]);
    for (int i = 0; i < kPictureCount; ++i) {
        const int32_t h = ImageTable.pic[i];
        const PictureUse use = UseOf(scene, g_gameState.character, static_cast<Pic>(i), boss);
        if (h <= 0 || !use.drawn) continue;
        Prepare(h, use);
        LoadingProgress();   // start-up's fade goes on between the files read
    }
}

void PrepareStageClearPictures() {
    for (const Pic p : {Pic::InfoResult, Pic::ReportString})
        if (ImageTable.Of(p) > 0) kit().PrepareImagePixels(ImageTable.Of(p));
}

void PrepareBossFightPictures(PictureScene scene) {
    for (int i = 0; i < kPictureCount; ++i) {
        const Pic p = static_cast<Pic>(i);
        if (ImageTable.pic[i] <= 0 || !BossFightOnly(p)) continue;
        const PictureUse use = DrawnUse(scene, g_gameState.character, p);
        if (use.drawn) Prepare(ImageTable.pic[i], use);
    }
}

namespace {

void LetGoOfPicturesNotFor(PictureScene scene) {
    for (int i = 0; i < kPictureCount; ++i) {
        if (ImageTable.pic[i] <= 0 ||
            UseOf(scene, g_gameState.character, static_cast<Pic>(i), BossFightFromStart()).drawn)
            continue;
        kit().ReleaseImagePixels(ImageTable.pic[i]);
        LoadingProgress();
    }
}

}  // namespace

void KeepPicturesFor(PictureScene scene, bool giveBackMemory) {
    if (scene == PictureScene::None) return;
    LetGoOfPicturesNotFor(scene);
    if (giveBackMemory) kit().ReturnFreeMemory();   // the scene before is gone
    PreparePicturesFor(scene);
}

static_assert(kTitleLogoPlacements[kTitleLogoFirstGlowing].part == 7, "the halo's parts come last but for 8 to 11");

void DrawTitleLogo(int32_t glow, int32_t x, int32_t y, float scale, int32_t first, int32_t last) {
    using vmath::TruncToInt;
    kit().SetBlendMode(kBlendNone, 255);
    for (int32_t i = first < 0 ? 0 : first; i < last && i < 16; ++i) {
        const TitleLogoPlacement& pl = kTitleLogoPlacements[i];
        const CellRectT r = CellRect(kTitleLogoParts[pl.part]);
        const int32_t img = ImageTable.At(kTitleLogoParts[pl.part]);
        // Corners in float steps, truncated as the kit takes integers.
        float x1 = x + scale * pl.ox, y1 = y + scale * pl.oy;
        float x2 = x + scale * (pl.ox + r.w), y2 = y + scale * (pl.oy + r.h);
        kit().DrawImageStretched(TruncToInt(x1), TruncToInt(y1), TruncToInt(x2), TruncToInt(y2), img, 1);
        if (glow > 0 && (pl.part == 7 || pl.part == 6)) {
            // The glow reaches g further out on the near side, but its far
            // corner takes g inside the scaling.
            float g = glow / 8.0f;
            float gx2 = x + scale * (pl.ox + r.w + g), gy2 = y + scale * (pl.oy + r.h + g);
            kit().SetBlendMode(kBlendAdd, glow / 2);
            kit().DrawImageStretched(TruncToInt(x1 - g), TruncToInt(y1 - g), TruncToInt(gx2),
                                     TruncToInt(gy2), img, 1);
            kit().SetBlendMode(kBlendNone, 255);
        }
    }
}
