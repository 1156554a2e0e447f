// The title's drawing: background and logo, the opening where the main menu fades
// in, the sub-screens sliding over each other, help lines and the black covers of
// the opening and the leave.
#include <cstdio>
#include <cstring>

#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/records.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "scenes/menu_draw.h"
#include "scenes/title.h"

namespace {

int32_t Font() { return FontHandles.font24; }

// Keeps the opening's per-item opacity within 0..255.
int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Sets one grey on all three colour channels.
void Tint(int32_t grey) { kit().SetTintColor(grey, grey, grey); }

int32_t TextWidth(const char* text) {
    return kit().MeasureTextWidth(text, static_cast<int>(std::strlen(text)), Font());
}

// The text over its shadow, 2 pixels down and right in (shadow, shadow, shadow), and
// edged in the same dark colour, so grey labels read over the bright parts of the
// picture too.
void ShadowText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t shadow = 16) {
    // The shadow is drawn first so the text covers it.
    const uint32_t dark = MakeDisplayColor(shadow, shadow, shadow);
    kit().DrawTextWithFont(x + 2, y + 2, text, dark, Font(), 0);
    kit().DrawTextWithFont(x, y, text, colour, Font(), dark);
}

// White fading to grey from top to bottom.
void GradientText(int32_t x, int32_t y, const char* text) {
    DrawGradientString(MakeDisplayColor(255, 255, 255), MakeDisplayColor(127, 127, 127), 5, text,
                       Font(), x, y, 24, MakeDisplayColor(16, 16, 16));
}

// The two help lines of a screen, centred at y 540 and 570.
void HelpPair(int32_t line) {
    // Example: text 300 pixels wide is drawn at x 250, the pair at y 540 and 570.
    for (int i = 0; i < 2; ++i) {
        const char* text = StringTable[line + i];
        ShadowText((800 - TextWidth(text)) / 2, 540 + 30 * i, text, MakeDisplayColor(255, 255, 255),
                   32);
    }
}

// String-table lines of the display settings' window size and screen mode rows, and
// of the three screen modes (ask at start, full screen, window).
constexpr int32_t kWindowSizeLine = 130, kScreenTypeLine = 131, kScreenTypeNameLine = 132;

// These three screens need room on the left and dim the logo to grey 127.
bool DimsLogo(int32_t screen) {
    return screen == TitleScreen::Character || screen == TitleScreen::KeyConfig ||
           screen == TitleScreen::Display;
}

}  // namespace

void Scene_Title::DrawCursorMark(bool markB, const MenuCursor& cursor, int32_t x0, int32_t dx,
                                 int32_t y0, int32_t dy) const {
    // The mark glides for 10 frames after a change, then rests at the cap.
    const int32_t step = cursor.framesSinceChange < 10 ? cursor.framesSinceChange : 10;
    // Each position is start plus step times index: the main menu's mark for item 2 sits at x 470
    // + 24 = 494, y 180 + 80 = 260.
    const float x = InterpolateSqrt(static_cast<float>(x0 + dx * cursor.previous),
                                    static_cast<float>(x0 + dx * cursor.current), step);
    const float y = InterpolateSqrt(static_cast<float>(y0 + dy * cursor.previous),
                                    static_cast<float>(y0 + dy * cursor.current), step);
    DrawMenuMark(markB, vmath::TruncToInt(x), vmath::TruncToInt(y), frameCount);
}

void Scene_Title::DrawPictureAndLogo(int32_t grey) const {
    Kit& k = kit();
    // The layer is selected only to be drawn again; the frame's own target
    // comes back (with the whole of it as the clip).
    const int32_t target = k.GetRenderTarget();
    // When the frame is being drawn into the layer itself, or there is no layer, the picture is
    // drawn directly.
    const bool layered = backdropLayer_ > 0 && target != backdropLayer_;
    // The layer is refilled only when the grey changes; on other frames one copy draws it.
    if (!layered || backdropGrey_ != grey) {
        if (layered) k.SelectRenderTarget(backdropLayer_);
        k.ResetBlendAndTint();
        k.DrawImage(0, 0, ImageTable.Of(Pic::TitleBack), 0);
        Tint(grey);
        DrawTitleLogo(0, 20, 20, 0.75f);
        k.ResetBlendAndTint();
        // Without a layer the picture is already in the frame, so there is nothing to copy.
        if (!layered) return;
        k.SelectRenderTarget(target);
        // Recording the grey only after a fill keeps a failed or skipped fill from being reused.
        backdropGrey_ = grey;
    }
    k.DrawImage(0, 0, backdropLayer_, 0);
}

void Scene_Title::Draw() const {
    Kit& k = kit();
    k.ResetBlendAndTint();
    // From leave frame 64 the screen is plain black and nothing else is drawn.
    if (nextScene != 0 && leaveFrames >= kDarkFrom) {
        // The fade is whole: nothing under it shows (its pictures may be gone).
        k.SetBlendMode(kBlendNone, 255);
        k.DrawRectangle(0, 0, 800, 600, MakeDisplayColor(0, 0, 0), 1);
        k.ResetBlendAndTint();
        return;
    }

    // The logo dims behind the screens that need the room.
    int32_t grey = 255;
    // A still screen uses full grey, or 127 on a dimming screen.
    if (slideFrames == 0) {
        if (DimsLogo(screen)) grey = 127;
    } else if (DimsLogo(screen)) {
        // Sliding into a dimming screen: slideFrames 1 gives 245, 11 gives 145, then 127 when
        // still.
        grey = 255 - 10 * slideFrames;
    } else if (DimsLogo(previousScreen)) {
        // Sliding out of one: 1 gives 137, 11 gives 237, with 255 as the cap.
        grey = 10 * slideFrames + 127;
        if (grey > 255) grey = 255;
    }
    DrawPictureAndLogo(grey);

    if (!inputAccepted) {
        DrawOpeningMenu();
    } else if (slideFrames == 0) {
        DrawScreen(screen, 0);
    } else {
        // The old screen draws at offset slideFrames and the new one at 12 minus it; with 30 alpha
        // lost per offset, the new screen appears from slideFrames 4 and the old one is gone after
        // 8.
        DrawScreen(previousScreen, slideFrames);
        DrawScreen(screen, kSlideFrames - slideFrames);
    }
    k.ResetBlendAndTint();

    // Help lines show only on a still screen after the opening.
    if (slideFrames == 0 && inputAccepted) DrawHelpLine();

    if (frameCount < 85) {
        // Readies the font's glyphs under the cover; never seen.
        if (frameCount == 2) ShadowText(144, 572, StringTable[0], MakeDisplayColor(255, 255, 255));
        // The black cover thins by 3 a frame: 255 at frame 0, 3 at frame 84, gone from frame 85.
        k.SetBlendMode(kBlendAlpha, 255 - 3 * frameCount);
        k.DrawRectangle(0, 0, 800, 600, MakeDisplayColor(0, 0, 0), 1);
    }
    if (nextScene != 0 && leaveFrames > 0) {
        // The leave cover thickens by 4 a frame: 128 at frame 32, 252 at frame 63, then whole.
        k.SetBlendMode(kBlendAlpha, leaveFrames >= kDarkFrom ? 255 : 4 * leaveFrames);
        k.DrawRectangle(0, 0, 800, 600, MakeDisplayColor(0, 0, 0), 1);
    }
    k.ResetBlendAndTint();
}

void Scene_Title::Prepare() {
    MakeBackdropLayer();
    LoadingProgress();
    // Filling the layer at grey 255 here lets the opening's first frame be a single copy.
    DrawPictureAndLogo(255);   // the opening's grey
    LoadingProgress();
    PrepareGlyphs(Font(), StringTable[0]);   // what frame 2 draws under the cover
}

// The main menu's pictures appearing one after another.
void Scene_Title::DrawOpeningMenu() const {
    Kit& k = kit();
    for (int32_t i = 0; i < TitleMainItem::Count; ++i) {
        // Item i starts at frame 180 + 10 i and is whole 40 frames later: item 0 is at 127 on
        // frame 200, and the last item is whole at frame 300, when the opening times out.
        const int32_t alpha = Clamp255((frameCount - (180 + 10 * i)) * 255 / 40);
        if (alpha <= 0) continue;
        k.SetBlendMode(kBlendAlpha, alpha);
        // The first item is drawn lit whatever the cursor holds.
        if (i == 0) {
            Tint(255);
            k.DrawImage(470, 180, ImageTable.At(Cell::MenuItemsLit, 0), 1);
        } else {
            Tint(mainCursor.enabled[i] ? 160 : 64);
            k.DrawImage(470 + 12 * i, 180 + 40 * i, ImageTable.At(Cell::MenuItems, i), 1);
        }
    }
    Tint(255);
}

void Scene_Title::DrawScreen(int32_t which, int32_t offset) const {
    // Offset 0 is opaque, 4 gives 135, and from 9 the screen is skipped.
    const int32_t alpha = 255 - 30 * offset;
    if (alpha <= 0) return;
    kit().SetBlendMode(kBlendAlpha, alpha);
    Tint(255);
    switch (which) {
    case TitleScreen::MainMenu: DrawMainMenu(offset, alpha); break;
    case TitleScreen::Difficulty: DrawDifficulty(offset, alpha); break;
    case TitleScreen::Character: DrawCharacter(offset, alpha); break;
    case TitleScreen::PracticeStage: DrawPracticeStage(alpha); break;
    case TitleScreen::DemoMenu: DrawDemoMenu(alpha); break;
    case TitleScreen::Options: DrawOptions(alpha); break;
    case TitleScreen::KeyConfig: DrawKeyConfig(alpha); break;
    case TitleScreen::Display: DrawDisplay(alpha); break;
    case TitleScreen::FirstRunMenu: DrawFirstRun(alpha); break;
    default: break;
    }
    Tint(255);
}

void Scene_Title::DrawMainMenu(int32_t offset, int32_t) const {
    Kit& k = kit();
    for (int32_t i = 0; i < TitleMainItem::Count; ++i) {
        // Rows form a staircase, 12 pixels right and 40 down per item, and the whole menu shifts 3
        // pixels left per slide frame.
        const int32_t x = 470 - 3 * offset + 12 * i;
        const int32_t y = 180 + 40 * i;
        if (i == mainCursor.current) {
            Tint(255);
            k.DrawImage(x, y, ImageTable.At(Cell::MenuItemsLit, i), 1);
        } else {
            Tint(mainCursor.enabled[i] ? 160 : 64);
            k.DrawImage(x, y, ImageTable.At(Cell::MenuItems, i), 1);
        }
        Tint(255);
        DrawCursorMark(false, mainCursor, 470, 12, 180, 40);
    }
}

void Scene_Title::DrawDifficulty(int32_t offset, int32_t) const {
    Kit& k = kit();
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t x = 480 - 3 * offset + 12 * i;
        const int32_t y = 210 + 44 * i;
        const bool lit = i == difficultyCursor.current;
        // The current item is lit, others grey 160, locked ones 64.
        Tint(lit ? 255 : difficultyCursor.enabled[i] ? 160 : 64);
        k.DrawImageStretched(x, y, x + 120, y + 40,
                             ImageTable.At(lit ? Cell::DifficultyLit : Cell::DifficultyNormal, i), 1);
    }
    Tint(255);
    DrawCursorMark(true, difficultyCursor, 540 - 55, 12, 210, 44);
}

void Scene_Title::DrawCharacter(int32_t offset, int32_t alpha) const {
    // The flag before frameCount is true only on a still screen with no leave under way.
    DrawCharacterChoice(characterCursor, characterMovedUp != 0, 100, 420, alpha, 0,
                        offset == 0 && nextScene == 0, frameCount);
}

void Scene_Title::DrawPracticeStage(int32_t) const {
    Kit& k = kit();
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t y = 382 + 41 * i;
        const bool open = practiceStageCursor.enabled[i] != 0;
        Tint(!open ? 64 : i == practiceStageCursor.current ? 255 : 160);
        // A locked stage shows only the locked label, with no score.
        if (!open) {
            k.DrawImage(110, y - 7, ImageTable.At(Cell::LockedLabel), 1);
            continue;
        }
        k.DrawImage(110, y - 7, ImageTable.At(i == 0 ? Cell::StageLabel1 : Cell::StageLabel2), 1);
        // The best score is looked up by character, difficulty and stage; a negative index draws
        // no score.
        const int index = ScoreData::PracticeIndex(g_gameState.character, g_gameState.difficulty, i + 1);
        if (index >= 0)
            DrawTenDigitNumber(g_scoreData.practiceBest[index].scoreLow, 690, y,
                               ImageTable.Set(Cell::Digits20), 20, 30, Separators::No, 1.0f);
    }
    Tint(255);
    DrawCursorMark(false, practiceStageCursor, 110, 0, 383, 41);
}

void Scene_Title::DrawDemoMenu(int32_t) const {
    Kit& k = kit();
    for (int32_t j = 0; j < 3; ++j) {
        const int32_t x = 110 + 10 * j;
        const int32_t y = 375 + 41 * j;
        Tint(j == demoCursor.current ? 255 : 96);
        if (j < 2) {
            k.DrawImage(x, y, ImageTable.At(Cell::DemoLabel), 1);
            k.DrawImage(x + 166, y, ImageTable.At(Cell::DemoNumbers, j), 1);
        } else {
            k.DrawImage(x, y, ImageTable.At(Cell::BackLabel), 1);
        }
    }
    Tint(255);
    DrawCursorMark(false, demoCursor, 110, 10, 383, 41);
    // Only the two demo rows have help; the back row shows none.
    if (demoCursor.current <= 1) HelpPair(102 + 2 * demoCursor.current);
}

void Scene_Title::DrawOptions(int32_t) const {
    for (int32_t i = 0; i < TitleOptionItem::Count; ++i) {
        const char* text = StringTable[9 + i];
        const int32_t y = 200 + 30 * i;
        if (i == optionsCursor.current) {
            kit().DrawTextWithFont(488, y + 2, text, MakeDisplayColor(16, 16, 16), Font(), 0);
            GradientText(486, y, text);
        } else {
            ShadowText(486, y, text, MakeDisplayColor(96, 96, 96));
        }
    }
    DrawCursorMark(false, optionsCursor, 478, 0, 200, 30);
    char value[16];
    // The two values sit on rows 0 and 1, padded to three digits so 5 and 100 line up.
    std::snprintf(value, sizeof value, "%3d%%", g_config.bgmVolume);
    GradientText(690, 200, value);
    std::snprintf(value, sizeof value, "%3d%%", g_config.seVolume);
    GradientText(690, 230, value);
}

void Scene_Title::DrawKeyConfig(int32_t) const {
    DrawCursorMark(true, keyConfigCursor, 72, 0, 200, 30);
    for (int32_t i = 0; i < TitleKeyItem::Count; ++i) {
        const int32_t grey = i == keyConfigCursor.current ? 255 : 191;
        ShadowText(80, 200 + 30 * i, StringTable[14 + i], MakeDisplayColor(grey, grey, grey));
    }
    const uint32_t white = MakeDisplayColor(255, 255, 255);
    for (int32_t r = 0; r < 5; ++r) {
        const int32_t index = TitleMaskIndex(editButtons[r]);
        // Button names at 230 + 30 r line up with key rows 1..5.
        if (index >= 0) ShadowText(460, 230 + 30 * r, StringTable[25 + index], white);
    }
    ShadowText(460, 380, StringTable[22 + editShotType % 3], white);

    const int32_t item = keyConfigCursor.current;
    if (item <= 5) HelpPair(81 + 2 * item);
    else if (item == TitleKeyItem::ShotType) HelpPair(93 + 2 * (editShotType % 3));
    else HelpPair(99);
}

void Scene_Title::DrawDisplay(int32_t) const {
    DrawCursorMark(true, displayCursor, 98, 0, 200, 30);
    for (int32_t i = 0; i < TitleDisplayItem::Count; ++i) {
        const char* text;
        switch (i) {
        case TitleDisplayItem::WindowSize: text = StringTable[kWindowSizeLine]; break;
        case TitleDisplayItem::ScreenType: text = StringTable[kScreenTypeLine]; break;
        case TitleDisplayItem::Defaults: text = StringTable[43]; break;
        case TitleDisplayItem::Store: text = StringTable[44]; break;
        default: text = StringTable[37 + i]; break;
        }
        const int32_t y = 200 + 30 * i;
        if (i == displayCursor.current) {
            kit().DrawTextWithFont(108, y + 2, text, MakeDisplayColor(16, 16, 16), Font(), 0);
            GradientText(106, y, text);
        } else {
            ShadowText(106, y, text, MakeDisplayColor(96, 96, 96));
        }
    }
    char value[24];
    // Values at y 230..410 line up with rows 1..7; opacity steps of one show as 10 percent.
    std::snprintf(value, sizeof value, "%3d%%", 10 * editShotTrans);
    GradientText(440, 230, value);
    GradientText(440, 260, StringTable[editShotDraw ? 45 : 46]);
    std::snprintf(value, sizeof value, "%3d%%", 10 * editCharaAlpha);
    GradientText(440, 290, value);
    // The row that Enter disables is drawn with tint 96.
    Tint(96);
    GradientText(440, 320, StringTable[47 + editSptDraw % 3]);
    Tint(255);
    GradientText(440, 350, StringTable[editSkipFrame ? 50 : 51]);
    int w = 0, h = 0;
    // The size index is shown as its width and height, as StoreDisplay will apply them.
    Config::WindowSizeOf(editWindowSize, w, h);
    std::snprintf(value, sizeof value, "%dx%d", w, h);
    GradientText(440, 380, value);
    GradientText(440, 410, StringTable[kScreenTypeNameLine + editScreenType % 3]);
}

void Scene_Title::DrawFirstRun(int32_t) const {
    Kit& k = kit();
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t x = 110 + 10 * i;
        const int32_t y = 360 + 41 * i;
        Tint(i == firstRunCursor.current ? 255 : 96);
        if (i < 2) {
            k.DrawImage(x, y, ImageTable.At(Cell::DemoLabel), 1);
            k.DrawImage(x + 166, y, ImageTable.At(Cell::DemoNumbers, i), 1);
        } else {
            k.DrawImage(x, y, ImageTable.At(i == 2 ? Cell::KeyConfigLabel : Cell::StartLabel), 1);
        }
    }
    Tint(255);
    const int32_t item = firstRunCursor.current;
    // The mark is placed straight on the item, without the glide of DrawCursorMark.
    DrawMenuMark(false, 110 + 10 * item, 368 + 41 * item, frameCount);
    static const int32_t kHelp[4] = {102, 104, 108, 110};
    // Masking with 3 keeps the table index within 0..3.
    HelpPair(kHelp[item & 3]);
}

void Scene_Title::DrawHelpLine() const {
    auto centred = [](const char* text, int32_t y) {
        // Centred as HelpPair does, but 12 pixels further right.
        ShadowText((800 - TextWidth(text)) / 2 + 12, y, text, MakeDisplayColor(255, 255, 255));
    };
    switch (screen) {
    case TitleScreen::MainMenu: centred(StringTable[mainCursor.current], 560); break;
    case TitleScreen::Difficulty:
        centred(StringTable[52], 528);
        centred(StringTable[53 + difficultyCursor.current], 560);
        break;
    case TitleScreen::Character: centred(StringTable[59 + characterCursor.current], 560); break;
    default: break;
    }
}
