// Drawing the stage: the field rendered into its own image and placed beside the
// score panel, the stage menus over a darkened copy of the field, the fades. Drawing
// reads the stage and never changes it.
#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "play/stage_scene.h"
#include "stage/bullets/bullet_draw.h"

namespace {

uint32_t White() { return MakeDisplayColor(255, 255, 255); }
uint32_t Edge() { return MakeDisplayColor(16, 16, 16); }
uint32_t Grey() { return MakeDisplayColor(96, 96, 96); }

// Where the field shows on the screen under a menu (its clip).
constexpr int32_t kMenuBackdropX = 350, kMenuBackdropY = 30, kMenuBackdropW = 420, kMenuBackdropH = 540;

// Blend strengths here come from frame arithmetic that runs past both ends (fades, pulses), so
// each is pinned to 0..255 before it reaches SetBlendMode.
int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The glowing frame round the field's window, seven lines fading inwards from
// its outer corner at (x, y).
void DrawFieldFrame(int32_t x, int32_t y) {
    Kit& k = kit();
    for (int32_t i = 0; i < 7; ++i) {
        // The strength drops by 30 per line while each rectangle moves in one pixel per side: 255
        // on the outer edge down to 75 on the seventh.
        k.SetBlendMode(kBlendAlpha, 255 - 30 * i);
        k.DrawRectangle(x + i, y + i, x + 420 - i, y + 540 - i, MakeDisplayColor(255, 191, 155), 0);
    }
    k.SetBlendMode(kBlendNone, 255);
}

// Every stage string uses the 24-pixel font with the near-black Edge outline; only the fill colour
// varies, white for selected or plain lines and grey for the rest.
void Text(int32_t x, int32_t y, const char* s, uint32_t colour) {
    kit().DrawTextWithFont(x, y, s, colour, FontHandles.font24, Edge());
}

// Menu items at x 414, the selected one white and the others grey.
void Items(const char* const* items, int32_t n, const int32_t* ys, int32_t selected) {
    for (int32_t i = 0; i < n; ++i) Text(414, ys[i], items[i], i == selected ? White() : Grey());
}

}  // namespace

void Scene_Stage::Draw() const {
    Kit& k = kit();
    // Once released is set, nothing is drawn at all, not even the panel.
    if (released) return;
    const bool playing = subState == StageSubState::Play || subState == StageSubState::StageClear ||
                         subState == StageSubState::GameOver;

    // Forgets the step recorded by HoldMenuBackdrop, so the held check fails after play until a
    // menu captures a new backdrop.
    if (playing) menuBackdropStep = -1;
    // Under a menu whose backdrop is still current, the field is neither rendered nor blurred
    // again; the captured image stands in for it.
    const bool heldMenu = !playing && MenuBackdropHeld();

    k.SelectRenderTarget(ScreenImage);
    k.SetClipRect(0, 0, 800, 600);
    DrawPanel();

    // The field, into its own image.
    if (!heldMenu) {
        // The field image is 440x560. It is cleared, then filled opaque black with blending off
        // before the background goes in.
        k.SelectRenderTarget(fieldScreen);
        k.SetClipRect(0, 0, 440, 560);
        k.ClearDepthBuffer();
        k.SetBlendMode(kBlendNone, 255);
        k.DrawRectangle(0, 0, 440, 560, MakeDisplayColor(0, 0, 0), 1);
        background.SetupCamera(0, 0);
        DrawBackground();
        DrawObjects();
        if (playing) {
            // In play the frame goes over the field in its own image, where the
            // window shows it: the screen then has nothing to draw after the
            // field is copied in, and its present waits for the GL once less.
            k.SetClipRect(10, 10, 430, 550);
            // The image is placed at (340,20), so the frame's corner at (10,10) lands at (350,30),
            // the same spot where menus draw it straight onto the screen.
            DrawFieldFrame(10, 10);
        }
        k.SelectRenderTarget(ScreenImage);
    }

    // The field on the screen: plain in play, blurred and darkened under a menu.
    k.SetClipRect(350, 30, 770, 570);
    if (playing) {
        k.DrawImage(340, 20, fieldScreen, 0);
    } else {
        if (heldMenu) {
            k.SetBlendMode(kBlendNone, 255);
            k.DrawImage(kMenuBackdropX, kMenuBackdropY, menuBackdrop, 0);
        } else {
            // A cheap blur: three half-strength copies shifted 3 pixels left, right and down. The
            // black rectangle below, still at strength 127, then darkens the result by half.
            k.SetBlendMode(kBlendAlpha, 127);
            k.DrawImage(337, 18, fieldScreen, 0);
            k.DrawImage(343, 18, fieldScreen, 0);
            k.DrawImage(340, 24, fieldScreen, 0);
            k.DrawRectangle(350, 30, 770, 570, MakeDisplayColor(0, 0, 0), 1);
            // Runs before the menu and the frame are drawn, so the captured image holds neither,
            // and both are redrawn every frame.
            HoldMenuBackdrop();
        }
        k.SetBlendMode(kBlendNone, 255);
        DrawMenu();
    }
    if (!playing) DrawFieldFrame(350, 30);
    k.SetClipRect(0, 0, 800, 600);
    // Global info is drawn last, over the whole screen, with the clip opened back to 800x600.
    globalInfoList.ForEach([](const GlobalInfo& info) { info.Draw(); });
}

bool Scene_Stage::MenuBackdropHeld() const {
    // A handle of 0 or less means no image. A capture counts only while playSteps has not moved
    // since it was taken and no end fade runs.
    return menuBackdrop > 0 && menuBackdropStep == playSteps && endFrame == 0;
}

void Scene_Stage::HoldMenuBackdrop() const {
    menuBackdropStep = -1;
    // During the first 120 frames the fade-in still changes the field, and after endFrame the
    // fade-out does. No capture is taken then, so the blur is rebuilt each frame.
    if (frameCount <= 120 || endFrame != 0) return;   // the field still fades
    Kit& k = kit();
    // The render target is created on first need and kept. The renderable flag is set only around
    // its creation. If creation fails, nothing is held and the next call tries again.
    if (menuBackdrop <= 0) {
        k.SetCreateRenderableImages(1);
        menuBackdrop = k.CreateRenderTargetImage(kMenuBackdropW, kMenuBackdropH, 0);
        k.SetCreateRenderableImages(0);
        if (menuBackdrop <= 0) return;
    }
    k.SelectRenderTarget(menuBackdrop);
    k.SetBlendMode(kBlendNone, 255);
    // Copies the 420x540 screen region at (350,30), already blurred and darkened, to the image's
    // origin.
    k.DrawImagePart(0, 0, kMenuBackdropX, kMenuBackdropY, kMenuBackdropW, kMenuBackdropH, ScreenImage, 0);
    k.SelectRenderTarget(ScreenImage);
    // Puts the screen's clip back to the field window, as Draw had it before the capture.
    k.SetClipRect(kMenuBackdropX, kMenuBackdropY, kMenuBackdropX + kMenuBackdropW, kMenuBackdropY + kMenuBackdropH);
    menuBackdropStep = playSteps;
}

void Scene_Stage::DrawBackground() const {
    Kit& k = kit();
    // While a spell runs, the stage background is skipped and only the boss's spell background
    // shows.
    if (!spellActive) background.Draw();
    k.SetBlendMode(kBlendNone, 255);
    if (const Boss* b = CurrentBoss()) b->DrawSpellBackground();
    // The flash lasts past a release's end: ResetRelease leaves flashCountdown at 30, and
    // FlashLevel fades it from there.
    if (ReleaseRuns() || flashCountdown > 0) DrawFlash();
    leafList.ForEach([](const OmbrelParticle& leaf) { leaf.Draw(); });
    k.ResetBlendAndTint();
}

void Scene_Stage::DrawFlash() const {
    Kit& k = kit();
    // FlashLevel is at most 1, so the strength tops out at 200. For example, 40 release frames
    // give 40*0.015 = 0.6, so the strength is 120.
    k.SetBlendMode(kBlendAlpha, Clamp255(vmath::TruncToInt(vmath::Mul(FlashLevel(), 200))));
    k.DrawRectangle(0, 0, 440, 560, MakeDisplayColor(32, 16, 0), 1);
    k.SetBlendMode(kBlendNone, 255);
}

void Scene_Stage::DrawEnemies(int32_t first, int32_t last) const {
    // Layers run from the highest number down, so lower-numbered layers end up on top. Bosses are
    // drawn only in layer 11, before that layer's enemies.
    for (int32_t layer = first; layer >= last; --layer) {
        if (layer == 11) bossList.ForEach([](const Boss& b) { b.DrawInLayer(11); });
        enemyList.ForEach([layer](const Enemy& e) {
            if (e.layer == layer) e.DrawInLayer(layer);
        });
    }
}

void Scene_Stage::DrawObjects() const {
    Kit& k = kit();
    // Barrier rings under everything: every glow, then every ring.
    barrierList.ForEach([](const Barrier& b) { b.DrawGlow(); });
    barrierList.ForEach([](const Barrier& b) { b.DrawRings(); });
    DrawParticleLayer(*this, 0, drawOrder);
    DrawEnemies(16, 12);
    DrawParticleLayer(*this, 1, drawOrder);
    // Shots whose DrawnOver() is true go first, under the others.
    myShotList.ForEach([](const MyShot& shot) { if (shot.DrawnOver()) shot.Draw(); });
    myShotList.ForEach([](const MyShot& shot) { if (!shot.DrawnOver()) shot.Draw(); });
    DrawParticleLayer(*this, 2, drawOrder);
    DrawEnemies(11, 11);
    homingList.ForEach([](const HomingAttack& h) { h.Draw(); });
    DrawParticleLayer(*this, 3, drawOrder);
    itemList.ForEach([](const Item& item) { item.Draw(); });
    DrawParticleLayer(*this, 4, drawOrder);
    const MyShip* s = Ship();
    if (s) s->Draw();
    DrawParticleLayer(*this, 5, drawOrder);
    myBombList.ForEach([](const MyBomb& bomb) { bomb.Draw(); });
    DrawParticleLayer(*this, 6, drawOrder);
    DrawBulletLayers(*this, 0, 1, drawOrder);
    DrawParticleLayer(*this, 7, drawOrder);
    DrawEnemies(10, 3);
    DrawBulletLayers(*this, 2, 5, drawOrder);
    DrawParticleLayer(*this, 8, drawOrder);
    DrawParticleLayer(*this, 9, drawOrder);
    DrawBulletLayers(*this, 6, 10, drawOrder);
    DrawEnemies(2, 1);
    // The hit marker sits above bullets and enemies; only particle layer 10, information, the boss
    // HUD, talk and the clear board go over it.
    if (s) s->DrawHitMarker();
    DrawParticleLayer(*this, 10, drawOrder);
    informationList.ForEach([](const Information& info) { info.Draw(); });
    if (const Boss* b = PresentBoss()) b->DrawHud();
    if (talk.state != 0) talk.Draw();
    if (clearBoard) clearBoard->Draw();

    if (g_gameState.mode == GameMode::DemoPlay && frameCount > 180) {
        // The prompt pulses with strength 170*(1-cos(0.03t)): 0 at frame 180, near 340 (pinned to
        // 255) about 105 frames later, a period of about 209 frames.
        const float t = vmath::Mul(0.03, static_cast<float>(frameCount - 180));
        const float wave = vmath::Sub(1.0, vmath::Cos(t));
        const int32_t a = Clamp255(vmath::TruncToInt(vmath::Mul(wave, 170.0)));
        k.SetBlendMode(kBlendAlpha, a);
        k.DrawTextWithFont(96, 280, "決定ボタンを押すと終了します", White(), FontHandles.font18, 0);
        k.SetBlendMode(kBlendNone, 255);
    }
    if (frameCount <= 120) {
        // The fade-in starts fully black at frame 0 and ends at strength 15 at frame 120, when it
        // stops being drawn.
        k.SetBlendMode(kBlendAlpha, Clamp255(255 - 2 * frameCount));
        k.DrawRectangle(0, 0, 440, 560, MakeDisplayColor(0, 0, 0), 1);
    }
    if (endFrame != 0) {
        // Reaches full black at endFrame and stays there. Earlier frames are lighter: 20 frames
        // before endFrame the strength is 255-100 = 155.
        k.SetBlendMode(kBlendAlpha, Clamp255((frameCount - endFrame) * 5 + 255));
        k.DrawRectangle(0, 0, 440, 560, MakeDisplayColor(0, 0, 0), 1);
    }
    k.SetBlendMode(kBlendNone, 255);
}

void Scene_Stage::DrawMenu() const {
    const int32_t* letters = ImageTable.Set(Cell::Letters);
    const int32_t score = g_gameState.scoreLow;
    auto scoreLine = [&] { DrawTenDigitNumber(score, 738, 260, ImageTable.Set(Cell::Digits20), 20, 30, Separators::No, 1.0f); };
    auto recordLines = [&] {
        // The record line and the name drawn so far appear only when the run broke the record.
        if (!recordBroken) return;
        Text(414, 200, "New Record!", White());
        nameEntry.DrawName(240, 414, letters, 20, frameCount, false);
    };
    switch (menuPage) {
    case StageMenuPage::Pause:
    case StageMenuPage::SpellPause: {
        Text(374, 250, StringTable[69], White());
        // The third item is the only difference between the two pause pages: back to the title, or
        // back to spell selection.
        const char* items[3] = {"ゲームを続ける", "もう一度初めから",
                                menuPage == StageMenuPage::Pause ? "タイトルに戻る" : "スペル選択に戻る"};
        const int32_t ys[3] = {294, 324, 354};
        Items(items, 3, ys, menuCursor.current);
        break;
    }
    case StageMenuPage::ConfirmRestart:
    case StageMenuPage::ConfirmTitle: {
        Text(374, 250,
             menuPage == StageMenuPage::ConfirmRestart ? "本当にやり直しますか？" : "本当にタイトルに戻りますか？",
             White());
        const char* items[2] = {StringTable[67], StringTable[68]};
        const int32_t ys[2] = {294, 324};
        Items(items, 2, ys, confirmCursor.current);
        break;
    }
    case StageMenuPage::PracticeClear:
    case StageMenuPage::PracticeOver: {
        Text(414, 160, StringTable[menuPage == StageMenuPage::PracticeClear ? 70 : 71], White());
        recordLines();
        scoreLine();
        const char* cleared[3] = {"再挑戦", "リプレイを保存", "タイトルに戻る"};
        const char* over[3] = {StringTable[78], StringTable[79], StringTable[80]};
        const int32_t ys[3] = {300, 324, 348};
        Items(menuPage == StageMenuPage::PracticeClear ? cleared : over, 3, ys, menuCursor.current);
        break;
    }
    case StageMenuPage::PracticeClearRecord:
    case StageMenuPage::PracticeOverRecord:
        Text(414, 160, StringTable[menuPage == StageMenuPage::PracticeClearRecord ? 70 : 71], White());
        Text(414, 200, "New Record!", White());
        Text(414, 220, "Enter Your Name:", White());
        nameEntry.DrawName(240, 414, letters, 20, frameCount, true);
        nameEntry.DrawGridCompact(letters, frameCount);
        scoreLine();
        break;
    case StageMenuPage::Continue:
        Text(374, 250, StringTable[71], White());
        // The Continue page lights the text at (534,324) together with the first choice: with the
        // cursor at 0, rows 300 and 324 are white and row 348 is grey.
        Text(414, 300, StringTable[75], continueCursor.current == 0 ? White() : Grey());
        Text(414, 348, StringTable[76], continueCursor.current == 1 ? White() : Grey());
        Text(534, 324, StringTable[77], continueCursor.current == 0 ? White() : Grey());
        break;
    case StageMenuPage::SpellPracticeOver: {
        Text(374, 250, "練習終わり", White());
        const char* items[2] = {"もう一度初めから", "スペル選択に戻る"};
        const int32_t ys[2] = {294, 324};
        Items(items, 2, ys, confirmCursor.current);
        break;
    }
    // Any other page draws nothing over the darkened field but the frame.
    default: break;
    }
}
