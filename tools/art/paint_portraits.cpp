#include "tools/art/portrait.h"

#include <algorithm>

namespace art {

namespace {

// The topmost row holding any paint, or h when the canvas is empty.
int TopRow(const Canvas& c) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.At(x, y)[3] > 0.01f) return y;
    return c.h;
}

}  // namespace

void PaintDialoguePortrait(Canvas& c, const Look& look, const Pose& pose, bool mirror) {
    // The window shows the cell at half size and starts its first text line 28
    // pixels below the portrait's top: the face ends about row 56 of the cell.
    constexpr float kChinRow = 58;
    constexpr float kHairRow = 4;        // the hair's top
    constexpr float kTipRow = 1;         // the tips of hats, ears and antlers
    constexpr float kChinOfHeight = 0.25f;   // the chin lies a quarter of the height below the head's top
    // How far the hair, and the hat, reach above the head's top, per height: from
    // trials on a taller canvas.
    auto reach = [&](const Look& l) {
        constexpr int kRoom = 80;
        constexpr float kTrialHeight = 150;
        Canvas trial(c.w, c.h + kRoom);
        DrawBust(trial, l, pose, c.w * 0.5f, kRoom, kTrialHeight, mirror);
        return std::max(0.0f, static_cast<float>(kRoom - TopRow(trial)) / kTrialHeight);
    };
    Look bare = look;
    bare.hat = Look::Hat::None;
    const float hair = reach(bare), hat = reach(look);
    // The bust is as large as the room between the top and the chin's row allows,
    // so a tall hat makes it smaller.
    const float height = std::min({170.0f, (kChinRow - kHairRow) / (hair + kChinOfHeight),
                                   (kChinRow - kTipRow) / (hat + kChinOfHeight)});
    const float headTop = std::max(kHairRow + hair * height, kTipRow + hat * height);
    Canvas bust(c.w, c.h);
    DrawBust(bust, look, pose, c.w * 0.5f, headTop, height, mirror);
    const float chin = headTop + height * kChinOfHeight;
    for (int y = 0; y < c.h; ++y) {
        // Below the chin the body darkens and thins, and it is gone before the
        // second text line ends.
        const float veil = gfx::SmoothStep(chin - 2, chin + 4, y + 0.5f);
        const float fade = gfx::SmoothStep(chin + 70, chin + 20, y + 0.5f);
        for (int x = 0; x < c.w; ++x) {
            float* p = bust.At(x, y);
            const float k = 1.0f - 0.6f * veil;
            p[0] *= k;
            p[1] *= k;
            p[2] *= k;
            // Wings, tails and capes fade out before the cell's sides.
            const float side = std::min(gfx::SmoothStep(1, 16, x + 0.5f), gfx::SmoothStep(c.w - 1, c.w - 16, x + 0.5f));
            p[3] *= (1.0f - 0.3f * veil) * fade * side;
        }
    }
    c.Draw(bust, 0, 0);
}

}  // namespace art
