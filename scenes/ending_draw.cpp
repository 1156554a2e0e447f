// The ending's drawing: the story typed out at the bottom left, the credits fading in
// at the top right, the logo page, the white opening and the black leave.
#include <cstring>

#include "framework/file_util.h"
#include "framework/image_table.h"
#include "framework/resources.h"
#include "platform/kit.h"
#include "scenes/ending.h"
#include "scenes/menu_draw.h"

namespace {

// Edge colour of the credit and story text, as (16, 16, 16).
constexpr int32_t kEdge = 16;

// Frame arithmetic below can fall outside 0..255 (for example 4 * pageFrames - 840), so every
// alpha passes through this first.
int32_t ClampByte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// White text edged in dark grey over its shadow, 2 pixels down and right.
void EdgedText(int32_t x, int32_t y, const char* text, int32_t font) {
    // The shadow is drawn first so the white text lands over it; only the white pass is given the
    // dark colour for its edge.
    Kit& k = kit();
    const uint32_t dark = MakeDisplayColor(kEdge, kEdge, kEdge);
    k.DrawTextWithFont(x + 2, y + 2, text, dark, font, 0);
    k.DrawTextWithFont(x, y, text, MakeDisplayColor(255, 255, 255), font, dark);
}

}  // namespace

// Draws the page by kind, then the white opening over the first kFadeFrames, then the black leave,
// resetting blend and tint between them so no page's settings leak into the covers.
void Scene_Ending::Draw() const {
    Kit& k = kit();
    k.ResetBlendAndTint();
    switch (pageKind) {
    case EndingPageKind::StoryAndCredits:
        DrawStory();
        DrawCredits();
        break;
    case EndingPageKind::StoryOnly: DrawStory(); break;
    case EndingPageKind::CreditsOnly: DrawCredits(); break;
    case EndingPageKind::Logo: DrawLogoPage(); break;
    default: break;
    }
    k.ResetBlendAndTint();

    // The white cover thins linearly: at frameCount 60 its alpha is 255 - 255 * 60 / 120 = 128,
    // and it is gone from frame 120.
    if (frameCount < kFadeFrames) {
        k.SetBlendMode(kBlendAlpha, ClampByte(255 - 255 * frameCount / kFadeFrames));
        k.DrawRectangle(0, 0, 800, 600, MakeDisplayColor(255, 255, 255), 1);
        k.ResetBlendAndTint();
    }
    // The black leave starts at alpha 15 and is clamped to full at leaveFrames 120, since 2 * 120
    // + 15 = 255.
    if (nextScene != 0) DrawBlackCover(ClampByte(2 * leaveFrames + 15));
    k.ResetBlendAndTint();
}

void Scene_Ending::DrawStory() const {
    // The story is hidden while endCountdown is between 1 and 29; at 0 or from 30 up it is drawn.
    if (endCountdown >= 1 && endCountdown <= 29) return;
    // Lines before storyCursor are drawn whole, the cursor line partly, and lines after it not
    // yet.
    for (int32_t i = 0; i < storyCount && i <= storyCursor; ++i) {
        const char* line = StoryLine(i);
        const int32_t y = storyY + 20 * i;
        if (i < storyCursor) {
            EdgedText(storyX, y, line, FontHandles.font18);
            continue;
        }
        // The line being typed: as many double-byte characters as typed so far.
        char typed[kLineBytes] = {};
        const size_t length = std::strlen(line);
        // Two bytes per typed character: typedChars 5 asks for 10 bytes, capped at the line's
        // length, and Cp932CutLength gives the length actually copied.
        const size_t want = typedChars > 0 ? 2 * static_cast<size_t>(typedChars) : 0;
        const size_t cut = Cp932CutLength(line, length, want < length ? want : length);
        // typed starts zeroed, so the copied prefix stays terminated while a line fits its slot.
        std::memcpy(typed, line, cut);
        EdgedText(storyX, y, typed, FontHandles.font18);
    }
}

void Scene_Ending::DrawCredits() const {
    Kit& k = kit();
    int32_t y = creditY;
    for (int32_t i = 0; i < creditCount; ++i) {
        const char* line = CreditLine(i);
        // The first credit line uses font40 and a 54-pixel step; a line starting with '_' uses
        // font14 and a 36-pixel step with the '_' not drawn; the rest use font24 and a 24-pixel
        // step.
        int32_t font = FontHandles.font24, advance = 24;
        if (i == 0) {
            font = FontHandles.font40;
            advance = 54;
        } else if (line[0] == '_') {
            font = FontHandles.font14;
            advance = 36;
            ++line;
        }
        int32_t alpha = 0;
        // Lines before creditCursor are opaque, the cursor line fades in over 30 frames
        // (creditFrames 15 gives 127), later lines stay invisible.
        if (i < creditCursor) alpha = 255;
        else if (i == creditCursor) alpha = ClampByte(255 * creditFrames / 30);
        // During the end countdown every shown line follows it instead: endCountdown 30 gives 255
        // * 30 / 60 = 127.
        if (endCountdown > 0 && i <= creditCursor) alpha = ClampByte(255 * endCountdown / 60);
        if (alpha > 0) {
            const int32_t width = MenuTextWidth(line, font);
            // With width 200 and creditX 600, alignment 2 puts the text at 400, alignment 1 at
            // 500, anything else at 600.
            const int32_t x = creditAlign == 2 ? creditX - width : creditAlign == 1 ? creditX - width / 2 : creditX;
            k.SetBlendMode(kBlendAlpha, alpha);
            EdgedText(x, y, line, font);
        }
        // y moves on for invisible lines too, so a line's position never depends on how many have
        // appeared.
        y += advance;
    }
    k.SetBlendMode(kBlendNone, 255);
}

void Scene_Ending::DrawLogoPage() const {
    // Shared by the first and the closing page; only page 0 has anything drawn.
    if (page != 0) return;   // the closing page stays empty
    Kit& k = kit();
    // Everything fades out over the page's last 180 frames.
    const int32_t left = logoFrames - pageFrames;
    // Scales an alpha by left / 180 in the page's last 180 frames: 90 frames left halves it, and
    // once left is zero or below it gives 0.
    auto faded = [&](int32_t alpha) { return left < 180 ? alpha * (left > 0 ? left : 0) / 180 : alpha; };
    for (int32_t i = 0; i < 5; ++i) {
        // Letter i stays invisible until pageFrames passes 80 + 28 i and reaches full at 144 + 28
        // i, so the five letters at x 160, 224, ... 416 appear one after another.
        const int32_t alpha = faded(ClampByte(4 * (pageFrames - 28 * i) - 320));
        if (alpha <= 0) continue;
        k.SetBlendMode(kBlendAdd, alpha);
        k.DrawImage(160 + 64 * i, 100, ImageTable.At(Cell::EndingLogoLetters, i), 1);
    }
    // The line image ramps in between pageFrames 210 and 274 while rising from y 200 (n 0 gives
    // (255 - 0) / 10 = 25) to y 175 at n 255.
    const int32_t n = ClampByte(4 * pageFrames - 840);
    const int32_t alpha = faded(n);
    if (alpha > 0) {
        k.SetBlendMode(kBlendAdd, alpha);
        k.DrawImage(128, 175 + (255 - n) / 10, ImageTable.At(Cell::EndingLogoLine), 1);
    }
    k.SetBlendMode(kBlendNone, 255);
}
