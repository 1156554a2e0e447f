// The ship's firing routine: every character's pattern shots (companions, side
// streams, swimmers, release darts) and main volleys, with the fire memory that keeps
// volleys coming for a few frames after the button is let go.
#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "stage/player/ship.h"
#include "stage/player/shot.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {

// With vy = speed × cos(angle), this angle gives vy ≈ −speed, straight up.
constexpr double kUp = 3.14159;   // the angle that points up the screen

// A shot flying at `angle` with `speed`; null when the pool refuses.
MyShot* Fire(int32_t type, float x, float y, float angle, float speed, int32_t variant) {
    const float vx = Mul(speed, vmath::Sin(angle));
    const float vy = Mul(speed, vmath::Cos(angle));
    return Field().myShotList.Spawn(type, x, y, vx, vy, variant);
}

// Option 1 fires on shot or slow, option 2 fires while shot is not held, and every other option
// fires on shot alone.
bool FireCondition(uint8_t option, uint8_t buttons) {
    const bool shot = (buttons & InputBit::Shot) != 0;
    switch (option) {
    case 1: return shot || (buttons & InputBit::Slow);
    case 2: return !shot;
    default: return shot;
    }
}

// Character 1's tangent, from the kit-independent sine and cosine.
double Tan(double a) { return vmath::Sin(a) / vmath::Cos(a); }

}  // namespace

void MyShip::Shoot() {
    // Advanced before the clear-board check, so the switch animation runs on even when firing
    // stops.
    if (switchCounter > 0 && ++switchCounter > 12) switchCounter = 0;
    const StageField& s = Field();
    if (s.ClearBoardRuns()) return;
    const int32_t c = PlayedCharacter();
    const bool release = s.ReleaseRuns();
    const bool fire = FireCondition(s.shotOption, s.input.buttons);
    if (fire) FirePatterns(c, release);
    // Held, the memory climbs by one net a frame up to 8. Let go, it falls by one a frame, so
    // volleys go on for 7 more frames.
    if (fire) fireHold += 2;
    fireHold = fireHold - 1 < 0 ? 0 : (fireHold - 1 > 8 ? 8 : fireHold - 1);
    shotCooldown = shotCooldown - 1 < 0 ? 0 : shotCooldown - 1;
    if (shotCooldown == 0 && fireHold > 0) {
        ++volleyCount;
        FireVolley(c, release);
    }
}

void MyShip::FirePatterns(int32_t c, bool release) {
    StageField& s = Field();
    const int32_t a = age;
    const int32_t f = focus;
    const int32_t p = g_gameState.power;
    // Power tier, capped at 3: power 40 gives 3, power 20 gives 1, power 7 gives 0, and with 0 the
    // side streams and swimmers stop.
    const int32_t n = (p + 8) / 16 < 3 ? (p + 8) / 16 : 3;
    if (c == 0) {
        if (!release && a % 5 == 1) {
            for (int32_t j = -1; j <= 1; j += 2) {
                const float angle = Mul(j, Add(kUp, Mul(0.005, f)));
                Fire(5, Sub(spriteX, 16 * j), spriteY, angle, 24, 0);
            }
        }
        if (release && a % 3 == 1) {
            const float b = Add(kUp, Mul(0.15, vmath::Sin(Mul(0.04, a))));
            for (int32_t j = -1; j <= 1; j += 2) Fire(7, spriteX, spriteY, Mul(j, b), 10, a / 3);
        }
        if (a % 4 == 1) {
            // Side streams: n pairs fanned about the upward diagonals.
            const float centre = Div(n - 1, 2);
            for (int32_t i = 0; i < n; ++i) {
                const float b = Add(2.827431, Mul(Sub(i, centre), 0.42097306));
                Fire(10, Sub(x, 12), y, -b, 24, 0);
                Fire(10, Add(x, 12), y, b, 24, 0);
            }
        }
    } else if (c == 1) {
        if (!release && a % 5 == 1) {
            for (int32_t j = -1; j <= 1; j += 2) Fire(6, Sub(spriteX, 12 * j), spriteY, Mul(3.19159, j), 24, 1);
        }
        if (release) {
            // Release darts burst out around the companion.
            const float g = GetRandomSigned(a);
            const float u = GetRandom01();
            const float spread = Mul(Mul(kUp, u), Tan(Mul(0.7853975, g)));
            const float angle = Add(kUp, spread);
            // Checked before drawing the variant, so no random number is taken when the pool is
            // full.
            if (s.myShotList.HasFreeSlot()) {
                const int32_t variant = GetRandomUpTo(99);
                const float sx = Add(spriteX, Mul(20, vmath::Sin(angle)));
                const float sy = Add(spriteY, Mul(20, vmath::Cos(angle)));
                Fire(8, sx, sy, angle, 20, variant);
            }
        }
    } else {
        if (!release && a % 5 == 1) {
            for (int32_t j = -1; j <= 1; j += 2) {
                const float angle = Sub(kUp, Mul(Mul(0.008, j), f - 12));
                Fire(4, Add(x, Mul(j, spriteX)), Add(y, spriteY), angle, 24, j < 0 ? 0 : 4);
            }
        }
        // Swimmers: 2n pairs spread over every 30 frames.
        const int32_t m = 2 * n;
        for (int32_t i = 0; i < m; ++i) {
            // Each swimmer pair has its own frame of the 30: for m = 6 these are 0, 2, 4, 6, 8 and
            // 10; for m = 2 they are 0 and 6.
            if (a % 30 != i * (8 - m)) continue;
            for (int32_t k = -1; k <= 1; k += 2) {
                if (!s.myShotList.HasFreeSlot()) continue;
                const int32_t variant = GetRandomUpTo(2);
                const float spread = Sub(Add(1, Mul(0.3, i)), Mul(0.15, m));
                MyShot* shot = Fire(12, x, y, Add(kUp, Mul(k, spread)), 3, variant);
                if (shot) shot->ship = Handle<MyShip>::Of(this);
            }
        }
    }
}

void MyShip::FireVolley(int32_t c, bool release) {
    StageField& s = Field();
    const int32_t a = age;
    const int32_t p = g_gameState.power;
    const int32_t n = (p + 8) / 16 < 3 ? (p + 8) / 16 : 3;
    if (c == 0) {
        PlaySe(SE_Shot_Bravika, true);
        // Lanes cycle 2, 4, 1, 3, 0 with successive volleys, each offset by (k − 2) × sway, with a
        // random jitter of up to 6 times the signed draw.
        const int32_t k = (2 * volleyCount) % 5;
        if (s.myShotList.HasFreeSlot()) {
            const float r = RandomSigned();
            const float sway = Add(Mul(12, vmath::Sin(Mul(0.25, a))), 5);
            const float sx = Add(Add(x, Mul(sway, k - 2)), Mul(6, r));
            s.myShotList.Spawn(0, sx, y, 0.0f, -16.0f, k);
        }
        shotCooldown += 3;
        return;
    }
    if (c == 1) {
        PlaySe(SE_Shot_Peldrin, true);
        for (int32_t j = -1; j <= 1; j += 2) {
            // Four shots in all: two angles (±1.1 and ±1.4 rad) at speeds 12 and 20; the variants
            // alternate across them.
            for (int32_t cc = 0; cc <= 1; ++cc) {
                const float angle = Mul(Add(1.1, Mul(0.3, cc)), j);
                MyShot* shot = Fire(3, x, y, angle, 12 + 8 * cc, (cc + (j == 1 ? 1 : 0) + 1) % 2);
                if (shot) shot->ship = Handle<MyShip>::Of(this);
            }
        }
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t k = -1; k <= 1; k += 2) {
                const float angle = Mul(Mul(Sub(0.35, Mul(0.04, i)), kUp), k);
                Fire(11, x, y, angle, 6 + 12 * i, i);
            }
        }
        // The long cooldown sets Peldrin's volley rate to one per 50 frames or more.
        shotCooldown += 50;
        return;
    }
    const float volume =
        fireHold == 1 ? 1.0f : Add(0.5, Mul(0.3, vmath::Sin(static_cast<double>(a / 20))));
    if (volleyCount % 2 == 1) PlaySe(SE_Shot_Quorra, true, false, volume);
    if (!release) {
        for (int32_t i = -1; i <= 1; ++i) Fire(4, x, y, Add(kUp, Mul(0.15, i)), 24, i + 2);
        shotCooldown += 4;
        return;
    }
    for (int32_t i = -3; i <= 3; ++i) {
        const float beta = Add(kUp, Mul(0.3, i));
        const float sx = Add(x, Mul(80, vmath::Sin(beta)));
        const float sy = Add(y, Mul(40, vmath::Cos(beta)));
        // Seven shots start on an 80 × 40 ellipse around the ship; variants are clamped to 10..14,
        // so i = −3 takes 10.
        const int32_t variant = i + 12 < 10 ? 10 : (i + 12 > 14 ? 14 : i + 12);
        Fire(9, sx, sy, Add(kUp, Mul(0.15, i)), 8, variant);
    }
    shotCooldown += 8;
}
