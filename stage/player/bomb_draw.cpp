// How bombs look: the polarity rings of the release and of dying enemies, character
// 0's pillar of light, character 2's three blasts with their trails, and character
// 0's death beam. Every look is additive light; the blend is reset afterwards.
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/player/bomb.h"

namespace {

int32_t Trunc(double v) { return vmath::TruncToInt(v); }
int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
double MinD(double a, double b) { return a < b ? a : b; }

// Packs alpha, red, green and blue into one 32-bit value. Only alpha is clamped; r, g and b must
// already lie in 0..255.
uint32_t Packed(int32_t alpha, int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>(Clamp255(alpha)) << 24 | static_cast<uint32_t>(r) << 16 |
           static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

}  // namespace

void MyBomb::Draw() const {
    switch (kind) {
    case MyBombKind::Release:
    case MyBombKind::PolarityA:
    case MyBombKind::PolarityB:
    case MyBombKind::Both: DrawRing(); break;
    case MyBombKind::Bravika: DrawBravika(); break;
    case MyBombKind::Quorra: DrawQuorra(); break;
    case MyBombKind::Fenwyl: DrawFenwyl(); break;
    default: return;
    }
    // Kinds with no look return above, so the blend is reset only after something was drawn.
    kit().ResetBlendAndTint();
}

void MyBomb::DrawRing() const {
    const int32_t cx = Trunc(x) + 10;
    const int32_t cy = Trunc(y) + 10;
    int32_t r = 255, g = 96, b = 0;
    // The Release ring has a fixed half-size of 60. An enemy death ring's half-size is its
    // duration, the same radius HitBullet uses.
    int32_t half = kind == MyBombKind::Release ? 60 : duration;
    // Orange is polarity A (Release 0, PolarityA). Blue is Release 1 and PolarityB. Pink is Both.
    if ((kind == MyBombKind::Release && duration == 1) || kind == MyBombKind::PolarityB) {
        r = 32;
        g = kind == MyBombKind::Release ? 127 : 128;
        b = 255;
    } else if (kind == MyBombKind::Both) {
        r = 255;
        g = 127;
        b = 255;
    }
    // Alpha falls 8.5 a frame, e.g. 170 at age 10. It reaches 0 at age 30, the end of these kinds'
    // 30-frame life.
    const int32_t alpha = Trunc(255 - 8.5 * age);
    kit().SetBlendAndTintPacked(Packed(alpha, r, g, b), kBlendAdd);
    kit().DrawImageStretched(cx - half, cy - half, cx + half, cy + half, ImageTable.At(Cell::BarrierRing), 1);
}

void MyBomb::DrawBravika() const {
    if (age < 31) return;
    Kit& k = kit();
    const int32_t cx = Trunc(x) + 10;
    const int32_t cy = Trunc(y) + 10;
    const int32_t column = ImageTable.At(Cell::BombColumn);
    // Alpha rises 3 a frame to 255, and is held under 4·(360 − age) at the end. Age 31 gives 93;
    // age 300 gives 240.
    const int32_t fade = 4 * (360 - age);
    int32_t a = 3 * age < 255 ? 3 * age : 255;
    if (fade < a) a = fade;
    // The pillar's half-width is 120 + w, with w growing one pixel a frame until it stops at 100.
    // It spans from 565 to 25 px above the centre.
    const int32_t w = age < 100 ? age : 100;
    k.SetBlendMode(kBlendAdd, Clamp255(a));
    k.DrawImageStretched(cx - w - 120, cy - 565, cx + w + 120, cy - 25, column, 1);
    // The bright core of the pillar throbs.
    const double pulse = 80 + 80 * vmath::Sin(0.3 * (age - 30));
    const int32_t b = Trunc(MinD(pulse, 3 * (360 - age)));
    k.SetBlendMode(kBlendAdd, Clamp255(b));
    k.DrawImageStretched(cx - 200, cy - 565, cx + 200, cy - 25, column, 1);
}

void MyBomb::DrawQuorra() const {
    Kit& k = kit();
    const int32_t cx = Trunc(x) + 10;
    const int32_t cy = Trunc(y) + 10;
    const int32_t colour = ImageTable.At(Cell::BlastColour);
    const int32_t core = ImageTable.At(Cell::BlastCore);
    static const int32_t kTint[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Durations outside 0..2 fall back to emitter 0, keeping the tint index inside the table.
    const int32_t emitter = duration >= 0 && duration <= 2 ? duration : 0;
    const int32_t* tint = kTint[emitter];
    // Brightness is 6·min(age, 240 − age), capped at 224. Age 20 gives 120, and the cap holds from
    // about age 38 until near the end.
    const int32_t f = 6 * (age < 240 - age ? age : 240 - age);
    const int32_t fAlpha = f < 224 ? f : 224;
    auto blast = [&](int32_t px, int32_t alpha, double scale, double angle) {
        k.SetBlendAndTintPacked(Packed(alpha, tint[0], tint[1], tint[2]), kBlendAdd);
        k.DrawImageRotated(px, cy, scale, angle, colour, 1, 0);
        k.SetBlendAndTintPacked(Packed(alpha, 255, 255, 255), kBlendAdd);
        k.DrawImageRotated(px, cy, scale, angle, core, 1, 0);
    };
    // The same growth factor as the hit radius in HitBullet, so the drawn blast matches its reach.
    const double grow = MinD(0.0012 * age * age, 3);
    blast(cx, fAlpha, grow, 0.2 * age);
    if (age < 41) return;
    // Sixteen echoes thrown off behind the blast as it slides inward.
    for (int32_t o = 0; o <= 180; o += 12) {
        const int32_t e = age - o - 40;
        if (e < 1 || e > 29) continue;
        // Emitter 0 throws its echoes in place. Emitters 1 and 2 throw them 1.75·(30 − e) px to
        // either side: 50.75 px at e = 1.
        const double shift = emitter == 0 ? 0.0 : (emitter == 1 ? 1.75 : -1.75) * (30 - e);
        const int32_t alpha = fAlpha < 6 * e ? fAlpha : 6 * e;
        blast(cx + Trunc(shift), alpha, MinD(2.2 * e / 30 + 0.8, 3), 0.12 * age);
    }
}

void MyBomb::DrawFenwyl() const {
    Kit& k = kit();
    const int32_t cx = Trunc(x) + 10;
    // Strength fades in over the first 100 frames and out over the last 20. It is 0.5 at age 50
    // and again at age 170.
    const double p = MinD(MinD(0.05 * (180 - age), 1), 0.01 * age);
    // The beam opens 3.5 px a frame after age 150. For example, q is 70 at age 170.
    const int32_t q = Trunc(3.5 * (age - 150) > 0 ? 3.5 * (age - 150) : 0.0);
    const int32_t left = ImageTable.At(Cell::BeamEdges, 0);
    const int32_t right = ImageTable.At(Cell::BeamEdges, 1);
    // One layer: both edge strips tiled down the field from a scrolling start.
    auto layer = [&](double alpha, int32_t tile, int32_t top, int32_t l1, int32_t l2, int32_t r1, int32_t r2) {
        k.SetBlendMode(kBlendAdd, Clamp255(Trunc(alpha * p)));
        // Tiles run from a top at or above the field down to y 560. The second layer's top scrolls
        // between −540 and −301.
        for (int32_t ty = top; ty < 560; ty += tile) {
            k.DrawImageStretched(l1, ty, l2, ty + tile, left, 1);
            k.DrawImageStretched(r1, ty, r2, ty + tile, right, 1);
        }
    };
    layer(63, 300, -(Trunc(9.0 * age) % 300), cx - 100 - Trunc(1.5 * q), cx - q, cx + q, cx + 100 + Trunc(1.5 * q));
    layer(31, 240, Trunc(2.5 * age) % 240 - 540, cx - 80, cx, cx, cx + 80);
    layer(63, 180, -(Trunc(12.0 * age) % 180), cx - q - 60, cx - Trunc(0.6 * q), cx + Trunc(0.6 * q), cx + q + 60);
}
