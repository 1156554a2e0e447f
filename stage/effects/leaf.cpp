// The release's leaves: how a release makes them and how each pattern draws.
#include "stage/effects/leaf.h"

#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/vmath.h"
#include "platform/kit.h"

namespace {

int32_t Trunc(double v) { return vmath::TruncToInt(v); }
int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Clamps to 0..255 and packs the alpha into the top byte over white, so only the alpha varies;
// 300, for example, becomes 255 and the packed value 0xFFFFFFFF. The blend is additive, so each
// leaf brightens what lies under it.
void SetAlpha(int32_t alpha) {
    const uint32_t a = static_cast<uint32_t>(Clamp255(alpha));
    kit().SetBlendAndTintPacked(a << 24 | 0xFFFFFFu, kBlendAdd);
}

// Pattern 0's size classes: small leaves fall faster and spin faster.
struct LeafClass {
    double fall;
    double scale;
};

// The thousands digit picks one of four classes, so seeds 0..9999 split 10%, 20%, 30% and 40% from
// the largest class to the smallest, and seed % 3 nudges the fall speed within a class. Seed 3456
// gives c = 3 and s = 0: fall 1.85, scale 0.3.
LeafClass ClassOf(int32_t seed) {
    const int32_t c = seed / 1000 % 10;
    const int32_t s = seed % 3;
    if (c == 0) return {1 + 0.1 * s, 1};
    if (c <= 2) return {1.4 + 0.6 * s, 0.45};
    if (c <= 5) return {1.85 + 0.045 * s, 0.3};
    return {2.2 + 0.03 * s, 0.2};
}

}  // namespace

int32_t SpawnLeaves(Pool<OmbrelParticle>& pool, int32_t variant) {
    const int32_t leaves = variant == 2 ? 1 : 50;
    int32_t made = 0;
    for (int32_t k = 0; k < leaves; ++k) {
        if (!pool.HasFreeSlot()) continue;
        // 753 a leaf spreads the seeds over classes and columns, and the modulo keeps them in
        // 0..9999; for k = 20 the 15060 wraps to 5060 plus the draw.
        const int32_t seed = (GetRandomUpTo(1000) + 753 * k) % 10000;
        // Staggered by 317 frames a leaf, so the leaves sit at different points of their fall or
        // burst cycle.
        const int32_t time = GetRandomUpTo(100) + 317 * k;
        OmbrelParticle* leaf = pool.Spawn();
        leaf->variant = static_cast<uint16_t>(variant);
        leaf->seed = static_cast<uint16_t>(seed);
        leaf->time = time;
        leaf->fadeOut = 0;
        // Starting at 20 makes Brightness 0 on the first frame.
        leaf->fadeIn = 20;
        ++made;
    }
    return made;
}

int32_t OmbrelParticle::Brightness() const {
    // fadeIn 10 gives 255 - 127 = 128; the dimmer of the two fades wins.
    const int32_t in = 255 - 255 * fadeIn / 20;
    const int32_t out = 255 - 255 * fadeOut / 20;
    return Clamp255(in < out ? in : out);
}

void OmbrelParticle::Draw() const {
    Kit& k = kit();
    const int32_t f = Brightness();
    // Seeds divisible by 4 take the first picture, one leaf in four.
    const int32_t leafCell = ImageTable.At(seed % 4 == 0 ? Cell::LeafA : Cell::LeafB);
    switch (variant) {
    case 0: {
        const LeafClass c = ClassOf(seed);
        SetAlpha(Trunc(0.15 * f));
        const int32_t x = seed % 420 + 10;
        // The fall wraps every 660 pixels, from y = -50 to 609: time 100 at fall 1.85 gives 185 -
        // 50 = 135. Dividing the spin by the scale makes the small classes turn faster.
        const int32_t y = Trunc(time * c.fall) % 660 - 60 + 10;
        k.DrawImageRotated(x, y, c.scale, 0.01 * time / c.scale, leafCell, 1, seed % 7 > 3 ? 1 : 0);
        break;
    }
    case 1: {
        const double phi = (seed % 200) * 6.28318 / 200;
        // A 300-frame cycle: the leaf flies out for 200 frames, then stays hidden for 100.
        const int32_t b = time % 300;
        if (b >= 200) break;
        SetAlpha(Trunc((1 - 0.005 * b) * 0.4 * f));
        // Flies straight out from (220, 190) along phi at 1.3 pixels a frame while growing; at b =
        // 100 it is 130 pixels out at scale 0.8, with half its starting alpha.
        const int32_t x = Trunc(210 + 1.3 * b * vmath::Sin(phi)) + 10;
        const int32_t y = Trunc(180 + 1.3 * b * vmath::Cos(phi)) + 10;
        k.DrawImageRotated(x, y, 0.008 * b, 0.03 * (seed + b), leafCell, 1, 0);
        break;
    }
    case 2: {
        // A checkerboard of flower knots drifting right and down, dimmer lower down.
        const int32_t tile = ImageTable.At(Cell::LatticeTile);
        // Both offsets wrap at 200, two tiles, so the checkerboard looks the same after each wrap
        // while drifting 0.2 pixels a frame right and 1 down.
        const int32_t dx = Trunc(0.2 * time) % 200;
        const int32_t dy = time % 200;
        for (int32_t r = 0; r < 8; ++r) {
            const int32_t y = dy + 100 * r - 100;
            for (int32_t q = 0; q < 6; ++q) {
                if ((r + q) % 2 == 0) continue;
                // Odd columns pulse out of phase with even ones, and the scale never drops below
                // 0.5.
                const double pulse = vmath::Sin(0.06 * time + 1.884954 * (q % 2));
                // y = 300 gives 0.2 of the brightness; rows below y = 400 get a negative alpha
                // that SetAlpha clamps to 0.
                SetAlpha(Trunc((0.8 - 0.002 * y) * f));
                k.DrawImageRotated(dx + 100 * q - 100 + 10, y + 10, pulse > 0.5 ? pulse : 0.5, 0, tile, 1, 0);
            }
        }
        break;
    }
    default: break;
    }
}
