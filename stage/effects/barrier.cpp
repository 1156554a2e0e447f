/*
 * Barrier rings are made, refreshed and drawn here. Each frame the owner calls KeepBarrier, which
 * either calls Follow on its living ring (life +2 up to 60, a new radius and centre) or makes a
 * new ring through the stage's barrier pool. MoveBarrier moves a ring without adding life, so it
 * fades where it stands. DrawGlow sets a subtractive blend scaled by life and a sine pulse before
 * drawing one ring. DrawRings then draws three rings, each on its own 60-frame cycle, and resets
 * tint and blend.
 */
#include "stage/effects/barrier.h"

#include "framework/image_table.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;

Barrier::Barrier(const Unit& o, int32_t c, float r)
    : owner(Handle<Unit>::Of(&o)), x(o.x), y(o.y), radius(r), colour(c) {}

void Barrier::Follow(float r, float px, float py) {
    // A refresh adds 2 but the stage takes 1 a frame, so a ring refreshed every frame gains a net
    // 1 a frame: from 2 it reaches the harmful life of 40 after about 38 frames.
    life = life + 2 < kMaxLife ? life + 2 : kMaxLife;
    radius = r;
    x = px;
    y = py;
}

namespace {

struct Tint {
    int32_t r, g, b;
};
// Rings 1 and 3, then ring 2, of each colour.
constexpr Tint kOuter[3] = {{191, 0, 0}, {0, 0, 216}, {127, 0, 127}};
constexpr Tint kMiddle[3] = {{224, 32, 0}, {0, 48, 248}, {191, 0, 191}};

void DrawRing(const Barrier& b, float scale) {
    const int32_t cx = vmath::TruncToInt(b.x) + 10;
    const int32_t cy = vmath::TruncToInt(b.y) + 10;
    kit().DrawImageRotated(cx, cy, scale, 0, ImageTable.At(Cell::BarrierRing), 1, 0);
}

}  // namespace

void Barrier::DrawGlow() const {
    const float wave = Mul(0.2, vmath::Sin(Mul(0.06, frame)));
    const float pulse = Add(1, wave);
    // At life 60 the base alpha is 128, and the pulse scales it between 0.8 and 1.2, so it runs
    // from 102 to 153.
    const int32_t alpha = vmath::TruncToInt(Mul(pulse, life * 128 / 60));
    kit().SetBlendMode(kBlendSub, alpha);
    // The blend is set before the hidden test, so a hidden ring still leaves the subtractive blend
    // in place.
    if (hidden) return;
    DrawRing(*this, Div(Mul(0.95, radius), 200));
}

void Barrier::DrawRings() const {
    Kit& k = kit();
    if (!hidden) {
        const int32_t a = life * 255 / 60;
        const int32_t c0 = colour >= 0 && colour < 3 ? colour : 0;
        for (int32_t ring = 0; ring < 3; ++ring) {
            // The three rings run 20 frames apart on a 60-frame cycle. d climbs by 3 a frame to
            // 20, holds there, and from c 40 falls to 1 at c 59.
            const int32_t c = (frame + 20 * ring) % 60;
            const int32_t tail = c >= 40 ? 60 - c : 20;
            const int32_t d = 3 * c < tail ? 3 * c : tail;
            // At life 60 and d 20 this is 255 * 20 / 20 * 2 / 3 = 170.
            k.SetBlendMode(kBlendAdd, ((a * d / 20) * 2) / 3);
            const Tint& t = ring == 1 ? kMiddle[c0] : kOuter[c0];
            k.SetTintColor(t.r, t.g, t.b);
            // Over one cycle a ring grows from 0.82 to 0.997 of radius / 200.
            const float grow = Add(Mul(0.003, c), 0.82);
            DrawRing(*this, Div(Mul(grow, radius), 200));
        }
    }
    k.SetTintColor(255, 255, 255);
    k.SetBlendMode(kBlendNone, 255);
}

Handle<Barrier> MakeBarrier(const Unit& owner, int32_t colour, float radius) {
    return Handle<Barrier>::Of(Field().barrierList.Spawn(owner, colour, radius));
}

Barrier* KeepBarrier(Handle<Barrier>& ring, const Unit& owner, int32_t colour, float radius, float x, float y) {
    if (Barrier* b = ring.Get()) {
        b->Follow(radius, x, y);
        return b;
    }
    ring = MakeBarrier(owner, colour, radius);
    return ring.Get();
}

void MoveBarrier(const Handle<Barrier>& ring, float x, float y) {
    if (Barrier* b = ring.Get()) {
        b->x = x;
        b->y = y;
    }
}
