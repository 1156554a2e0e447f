// The ship's looks: its aura, character 0's bombing ghosts, the companion figure (or
// character 2's options), the polarity rings and the ship itself; the hit marker
// above the bullets.
#include "framework/config.h"
#include "framework/game_state.h"
#include "framework/image_table.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/player/ship.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Mul;

namespace {

// Field units to screen pixels: shifted by 10, then truncated, so 210.7 becomes 220.
int32_t FieldPixel(float v) { return vmath::TruncToInt(Add(v, 10)); }

// Respawning, after a release and overcharged, the ship blinks every two frames.
bool Blinks(int32_t state) {
    // The ship is hidden for two frames, then shown for two.
    return state == ShipState::Respawning || state == ShipState::AfterRelease || state == ShipState::Overcharged;
}

}  // namespace

void MyShip::Draw() const {
    if (state == ShipState::Dying || state == ShipState::GameOver) return;
    if (Blinks(state) && (age / 2) % 2 == 0) return;
    Kit& k = kit();
    const int32_t c = PlayedCharacter();
    const int32_t cx = FieldPixel(x);
    const int32_t cy = FieldPixel(y);
    const float aura = AuraRadius();
    const bool polarityB = (polarity & 1) != 0;

    k.SetBlendMode(kBlendAdd, 160);
    k.DrawCircleShape(cx, cy, vmath::TruncToInt(aura),
                      polarityB ? MakeDisplayColor(0, 96, 244) : MakeDisplayColor(191, 32, 0), 1);

    // Frames lean right when vx is above 2.5 and left below −2.5. Example: character 1 leaning
    // right at shownAge 15 takes cell 9 + 6 + 2 = 17.
    const int32_t direction = vx > 2.5 ? 2 : (vx < -2.5 ? 1 : 0);
    const int32_t shownAge = age - 1 > 0 ? age - 1 : 0;
    const int32_t shipImage = ImageTable.At(Cell::ShipFrames, 9 * c + 3 * direction + (shownAge / 7) % 3);
    if (c == 0 && state == ShipState::Bombing) {
        // Four ghosts at trail entries 3, 6, 9 and 12, the oldest drawn most opaque.
        static const int32_t kEntries[4] = {3, 6, 9, 12};
        static const int32_t kAlpha[4] = {150, 180, 210, 240};
        k.SetTintColor(255, 0, 0);
        for (int32_t i = 0; i < 4; ++i) {
            k.SetBlendMode(kBlendAdd, kAlpha[i]);
            k.DrawImageRotated(FieldPixel(trailX[kEntries[i]]), FieldPixel(trailY[kEntries[i]]), 1, 0, shipImage, 1, 0);
        }
        k.SetTintColor(255, 255, 255);
    }

    // The companion (characters 0, 1) or the two options (character 2), 70 x 70.
    k.SetBlendMode(kBlendAlpha, g_config.charaAlpha * 255 / 10);
    const int32_t frame = (age / 7) % 3;
    const float bob = Mul(6, vmath::Sin(Mul(0.1, age)));
    constexpr double kFigureScale = 70.0 / 80.0;
    if (c < 2) {
        // The companion faces one way when the ship is left of it, and the other way otherwise.
        const int32_t facing = x < spriteX ? 1 : 0;
        k.DrawImageRotated(FieldPixel(spriteX), FieldPixel(Add(spriteY, bob)), kFigureScale, 0,
                           ImageTable.At(Cell::SupportFrames, 6 * c + 3 * facing + frame), 1, 0);
    } else {
        const int32_t image = ImageTable.At(Cell::SupportFrames, 12 + frame);
        // Both options share one height and sit at x ± spriteX, mirrored about the ship.
        const int32_t oy = FieldPixel(Add(Add(y, spriteY), bob));
        k.DrawImageRotated(FieldPixel(vmath::Sub(x, spriteX)), oy, kFigureScale, 0, image, 1, 0);
        k.DrawImageRotated(FieldPixel(Add(x, spriteX)), oy, kFigureScale, 0, image, 1, 1);
    }

    // Two rings of the polarity's colour turning against each other's speed.
    const float ringScale = Mul(0.03, aura);
    const double turn = polarityB ? -1.0 : 1.0;
    const int32_t ring = polarityB ? 2 : 0;
    k.SetBlendMode(kBlendAdd, 60);
    k.DrawImageRotated(cx, cy, ringScale, turn * Mul(age, 6.28318 / 100), ImageTable.At(Cell::PolarityRings, ring),
                       1, 0);
    k.SetBlendMode(kBlendAdd, 85);
    k.DrawImageRotated(cx, cy, ringScale, turn * Mul(age, 6.28318 / 200),
                       ImageTable.At(Cell::PolarityRings, ring + 1), 1, 0);

    k.SetBlendMode(kBlendAlpha, 255);
    k.DrawImageRotated(cx, cy, 1, 0, shipImage, 1, 0);
    k.ResetBlendAndTint();
}

void MyShip::DrawHitMarker() const {
    if (state == ShipState::Dying || state == ShipState::GameOver) return;
    if (state == ShipState::Respawning && (age / 2) % 2 != 0) return;
    Kit& k = kit();
    const int32_t cx = FieldPixel(x);
    const int32_t cy = FieldPixel(y);
    const int32_t marker = ImageTable.At(Cell::HitMarker, polarity & 1);
    k.SetBlendMode(kBlendAlpha, 255);
    // During a release the marker is stretched to a 29 px box, instead of drawn from 12 px up and
    // left of the centre.
    if (Field().ReleaseRuns()) k.DrawImageStretched(cx - 14, cy - 14, cx + 15, cy + 15, marker, 1);
    else k.DrawImage(cx - 12, cy - 12, marker, 1);
    k.SetBlendMode(kBlendNone, 255);
}
