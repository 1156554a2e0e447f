// The score panel beside the field: hi-score and score, the next extend, the gauge
// and release bars, power, lives and bombs, the counters and the logo.
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/records.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "play/stage_scene.h"
#include "stage/rules.h"

namespace {

// The best score the play is measured against: the top of the story table, the
// stage's practice best, or either for a replay by its mode.
int64_t BestScore(int32_t replayMode) {
    const GameState& gs = g_gameState;
    bool story = gs.mode == GameMode::Story;
    bool practice = gs.mode == GameMode::StagePractice;
    if (gs.mode == GameMode::ReplayPlayback) {
        story = replayMode == 0;
        practice = replayMode == 1;
    }
    int index = -1;
    const ScoreEntry* table = nullptr;
    if (story) {
        index = ScoreData::RankingIndex(gs.character, gs.difficulty, 1);
        table = g_scoreData.ranking;
    } else if (practice) {
        index = ScoreData::PracticeIndex(gs.character, gs.difficulty, gs.stage);
        table = g_scoreData.practiceBest;
    }
    if (!table || index < 0) return 0;
    return WholeScore(table[index].scoreLow, table[index].scoreHigh);
}

// Up to `limit` icons: large ones in a row at (220 + 25 i, y), or, beyond five,
// small ones in rows of five at (220 + 20 c, smallY + 20 r).
void DrawIcons(int32_t count, int32_t largeLimit, bool small, int32_t y, int32_t smallY, Cell large,
               Cell little) {
    Kit& k = kit();
    if (!small) {
        for (int32_t i = 0; i < count && i < largeLimit; ++i) k.DrawImage(220 + 25 * i, y, ImageTable.At(large), 1);
        return;
    }
    for (int32_t i = 0; i < count && i < 10; ++i)
        k.DrawImage(220 + 20 * (i % 5), smallY + 20 * (i / 5), ImageTable.At(little), 1);
}

void Caption(Cell cell, int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    kit().DrawImageStretched(x1, y1, x2, y2, ImageTable.At(cell, index), 1);
}

// The left part of a 300-pixel bar picture at (13, 160).
void Bar(Cell cell, int32_t width) {
    if (width > 0) kit().DrawImagePart(13, 160, 0, 0, width, 100, ImageTable.At(cell), 1);
}

// The logo's place on the panel (at 0, 310, 0.55 of its size): every part's
// corners fall inside. Nothing else on the panel shows over the parts before
// the glowing ones, nor over the others where their pictures show, so the
// logo can go under the rest of the panel.
constexpr int32_t kLogoY = 310, kLayerTop = 336, kLayerWidth = 332, kLayerHeight = 224;
constexpr float kLogoScale = 0.55f;

}  // namespace

// Two slices of the panel: the backdrop with the whole logo over it, and below
// that the backdrop with the logo's parts before the glowing ones.
int32_t Scene_Stage::CreatePanelLayer() { return kit().CreateRenderTargetImage(kLayerWidth, 2 * kLayerHeight, 0); }

bool Scene_Stage::DrawPanelBackdrop(bool logoGlows) const {
    Kit& k = kit();
    k.SetBlendMode(kBlendNone, 255);
    k.DrawImage(0, 0, ImageTable.Of(Pic::StageBack), 0);
    if (panelLayer <= 0) return false;
    if (!panelLayerDrawn) {
        // The layer is selected only to be drawn again; the frame's own target
        // comes back (with the whole of it as the clip).
        const int32_t target = k.GetRenderTarget();
        k.SelectRenderTarget(panelLayer);
        for (int32_t slice = 0; slice < 2; ++slice) {
            k.SetBlendMode(kBlendNone, 255);
            k.DrawImagePart(0, slice * kLayerHeight, 0, kLayerTop, kLayerWidth, kLayerHeight,
                            ImageTable.Of(Pic::StageBack), 0);
            DrawTitleLogo(0, 0, kLogoY - kLayerTop + slice * kLayerHeight, kLogoScale, 0,
                          slice == 0 ? 16 : kTitleLogoFirstGlowing);
        }
        k.SelectRenderTarget(target);
        panelLayerDrawn = true;
    }
    k.SetBlendMode(kBlendNone, 255);
    k.DrawImagePart(0, kLayerTop, 0, logoGlows ? kLayerHeight : 0, kLayerWidth, kLayerHeight, panelLayer, 0);
    return true;
}

void Scene_Stage::DrawPanel() const {
    Kit& k = kit();
    const GameState& gs = g_gameState;
    int32_t glow = 0;
    if (ReleaseRuns()) glow = vmath::TruncToInt(vmath::Add(96, vmath::Mul(64, vmath::Sin(vmath::Mul(0.06, frameCount)))));
    const bool layered = DrawPanelBackdrop(glow > 0);
    k.SetBlendMode(kBlendAlpha, 255);
    if (gs.mode != GameMode::DemoPlay) Caption(Cell::DifficultyLit, gs.difficulty, 110, 10, 230, 50);

    const int64_t score = WholeScore(gs.scoreLow, gs.scoreHigh);
    const int64_t best = BestScore(replayMode);
    Caption(Cell::LabelHiScore, 0, 18, 56, 90, 80);
    DrawTenDigitNumber(score > best ? score : best, 310, 50, ImageTable.Set(Cell::Digits20), 20, 30, Separators::No, 1);
    Caption(Cell::LabelScore, 0, 18, 96, 90, 120);
    DrawTenDigitNumber(score, 310, 90, ImageTable.Set(Cell::Digits20), 20, 30, Separators::No, 1);
    if (gs.mode != GameMode::SpellPractice) {
        Caption(Cell::LabelNext, 0, 117, 127, 170, 144);
        // After the last extend there is no next one to show.
        if (gs.extendIndex >= 0 && gs.extendIndex < kExtendCount)
            DrawTenDigitNumber(ExtendThreshold(gs.extendIndex), 310, 122, ImageTable.Set(Cell::Digits14), 14, 20,
                               Separators::No, 1);
    }

    // The gauge: its plate, the fill (bright once a release is possible) and the
    // release timer over it.
    k.DrawImage(13, 160, ImageTable.At(Cell::GaugePlate), 1);
    k.SetBlendMode(kBlendAlpha, IsGaugeReady() ? 255 : 96);
    Bar(Cell::GaugeFill, static_cast<int32_t>(static_cast<int64_t>(gs.gauge) * 300 / kGaugeMax));
    if (ReleaseRuns()) {
        const int32_t width = static_cast<int32_t>(static_cast<int64_t>(releaseTimer) * 300 / 60000);
        k.SetBlendMode(kBlendAlpha, 255);
        Bar(Cell::ReleaseFill, width);
        const double pulse = vmath::Sin(vmath::Mul(0.08, frameCount));
        k.SetBlendMode(kBlendAdd, vmath::TruncToInt(vmath::Add(96, vmath::Mul(64, pulse))));
        Bar(Cell::ReleaseFill, width);
    }
    k.SetBlendMode(kBlendAlpha, 255);
    DrawNumber(gs.power, 130, 160, ImageTable.Set(Cell::Digits40), 40, 60, 2, AlignLeft, LeadingZeros::Yes, Separators::No, 1);
    if (const Boss* b = CurrentBoss()) b->DrawGauge();
    // The percentage in the gauge box's lower right corner (the box ends at x 313):
    // three digits' room from x 260, the number right-aligned in it, and the percent
    // sign after the room, every glyph squeezed to 13 px.
    constexpr int32_t kPercentX = 260, kPercentY = 230, kGlyph = 13, kSignX = kPercentX + 3 * kGlyph;
    DrawNumber(GaugePercent(gs.gauge), kSignX, kPercentY, ImageTable.Set(Cell::Digits20), kGlyph, 30, 3, AlignRight,
               LeadingZeros::No, Separators::No, 1);
    k.DrawImageStretched(kSignX, kPercentY, kSignX + kGlyph, kPercentY + 30, ImageTable.At(Cell::Digits20Percent), 1);

    DrawIcons(gs.lives - 1, 4, gs.lives > 5, 270, 263, Cell::LifeIcon, Cell::LifeIconSmall);
    DrawIcons(gs.bombs, 5, gs.bombs > 5, 309, 302, Cell::BombIcon, Cell::BombIconSmall);

    const int32_t counters[3] = {gs.specialItemsTotal, gs.absorbTotal, gs.grazeTotal};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t v = counters[i] > 9999 ? 9999 : counters[i];
        DrawNumber(v, 142, 270 + 24 * i, ImageTable.Set(Cell::Digits14), 14, 20, 4, AlignRight, LeadingZeros::No, Separators::No, 1);
        Caption(Cell::LabelCounters, i, 25, 274 + 24 * i, 75, 290 + 24 * i);
    }

    if (!layered) DrawTitleLogo(glow, 0, kLogoY, kLogoScale);
    else if (glow > 0) DrawTitleLogo(glow, 0, kLogoY, kLogoScale, kTitleLogoFirstGlowing);
    k.SetBlendMode(kBlendNone, 255);
}
