/*
 * Homing volleys fly a cubic Bézier from start to target whose two control points are swung aside
 * by one random number. The constructor samples the first 10 points. Each Update samples the next
 * four ahead of the head, then moves the head by four. So a target changed between frames bends
 * only the points not yet sampled. OnHit fixes the tail index hitIndex. Update then drives it
 * forward for classes 0–2, sparking each frame, while Draw shows only points from index 10 up to
 * that tail. kind mod 5 picks the class, and kinds of 5 and above are polarity B.
 */
#include "stage/player/homing.h"

#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/effects/particle.h"
#include "stage/field.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {

float Abs(float v) { return v < 0 ? -v : v; }
float Lerp(float a, float b, float t) { return Add(a, Mul(Sub(b, a), t)); }

}  // namespace

HomingAttack::HomingAttack(float x0, float y0, float x1, float y1, int32_t kind, int32_t damage, bool soundFlag)
    : startX(x0), startY(y0), targetX(x1), targetY(y1), kind(kind), damage(damage), soundFlag(soundFlag ? 1 : 0) {
    const float r = RandomSigned();
    // The same random r sets control 1's sideways offset from the midpoint and, below, the swing
    // of control 2.
    control1X = Add(Mul(240.0f, r), Div(Add(x0, x1), 2.0f));
    // The path first swings away from the target's side; level ends swing down.
    const float dy = Sub(y0, y1);
    const float sign = dy < 0 ? -1.0f : 1.0f;
    // With y0 400 and y1 100, dy is 300 and reach is 270 + 60·|r|. Control 1 then lands below the
    // start, on the side away from the target.
    const float reach = Add(Add(Mul(60.0f, Abs(r)), 120.0f), Div(Abs(dy), 2.0f));
    control1Y = Add(y0, Mul(reach, sign));
    // A quarter turn added to the direction from the start to control 1. Control 2 is pushed along
    // it from the quarter-way point.
    const double a = vmath::Add(vmath::Atan2(Sub(control1X, x0), Sub(control1Y, y0)), 1.570795);
    const float swing = Mul(240.0f, r);
    control2X = Add(Div(Add(Mul(3.0f, x0), x1), 4.0f), Mul(swing, vmath::Sin(a)));
    control2Y = Add(Div(Add(Mul(3.0f, y0), y1), 4.0f), Mul(swing, vmath::Cos(a)));
    for (int32_t i = 0; i < 10; ++i) SamplePath(i);
    // The head starts at 10; Draw never shows indices below that.
    headIndex = 10;
    frames = 0;
    hitIndex = -1;
}

void HomingAttack::SamplePath(int32_t i) {
    if (i < 0 || i >= kPathPoints) return;
    // t = i/200, so index 199 gives t = 0.995 and the end point itself is never sampled.
    const float t = Div(static_cast<float>(i), 200.0f);
    auto point = [t](float p0, float p1, float p2, float p3) {
        const float a = Lerp(p0, p1, t);
        const float b = Lerp(p1, p2, t);
        const float c = Lerp(p2, p3, t);
        const float d = Lerp(a, b, t);
        const float e = Lerp(b, c, t);
        return Lerp(d, e, t);
    };
    pathX[i] = point(startX, control1X, control2X, targetX);
    pathY[i] = point(startY, control1Y, control2Y, targetY);
}

bool HomingAttack::Update() {
    // Indices at 200 or beyond are ignored by SamplePath as the head runs past the path.
    for (int32_t i = headIndex; i < headIndex + 4; ++i) SamplePath(i);
    if (hitIndex != -1) {
        const int32_t k = kind % 5;
        if (k == 0 || k == 1 || k == 2) {
            // Class 0 tails advance 2 a frame, classes 1 and 2 advance 4, and all stop at 199.
            // Classes 3 and 4 keep a fixed tail and make no sparks.
            hitIndex += k == 0 ? 2 : 4;
            if (hitIndex > 199) hitIndex = 199;
            SpawnHitParticle();
        }
    }
    headIndex += 4;
    // The head passes 230 on the 56th update (10 + 4·56 = 234).
    if (headIndex > 230) return false;
    ++frames;
    return true;
}

void HomingAttack::OnHit() {
    // The head can be past the last point, so the tail is clamped to 199.
    hitIndex = headIndex < 199 ? headIndex : 199;
    if (!soundFlag) return;
    switch (kind % 5) {
    case 1: PlaySe(SE_Homing_Hit2, true); break;
    case 2: PlaySe(SE_Homing_Hit3, true); break;
    case 4: PlaySe(SE_Homing_Hit4, false); break;
    default: PlaySe(SE_Homing_Hit1, true); break;
    }
}

void HomingAttack::SpawnHitParticle() const {
    const int32_t i = hitIndex - 1 > 0 ? hitIndex - 1 : 0;
    // The spark sits one point behind the tail, never below index 0. Only kind 5 passes 1.
    SpawnParticle(ParticleKind::kHomingHit, pathX[i], pathY[i], 0, 0, kind == 5 ? 1 : 0);
}

void HomingAttack::Draw() const {
    Kit& k = kit();
    const int32_t cls = kind % 5;
    const bool b = PolarityB();
    k.SetBlendMode(2, 255);
    auto colour = [b](int32_t i) {
        const double fi = i;
        if (b) {
            const double g = 33 - 0.5 * fi;
            return MakeDisplayColor(vmath::TruncToInt(46 - 1.4 * fi), vmath::TruncToInt(g > 0 ? g : 0), 0);
        }
        const double r = 53 - 1.3 * fi;
        return MakeDisplayColor(vmath::TruncToInt(r > 0 ? r : 0), vmath::TruncToInt(26 - 0.7 * fi), 0);
    };
    // Offset i from the head: false when the point is not drawn, true to go on.
    auto visible = [&](int32_t i, int32_t& px, int32_t& py) {
        const int32_t idx = headIndex - i;
        if (idx < 10 || idx >= kPathPoints) return false;
        if (hitIndex != -1 && idx > hitIndex) return false;
        px = vmath::TruncToInt(pathX[idx]) + 10;
        py = vmath::TruncToInt(pathY[idx]) + 10;
        return true;
    };
    const int32_t step = cls == 0 ? 2 : 1;
    // Drawn from the far end of the trail forward, so nearer circles cover farther ones. Class 0
    // draws every other point.
    for (int32_t i = 30; i >= 2; i -= step) {
        // Each step brings the index nearer the head, so once it is past the path all the rest are
        // too.
        if (headIndex - i >= kPathPoints) break;
        int32_t px, py;
        if (!visible(i, px, py)) continue;
        // For example, class 0 at offset 30 has radius 2, and class 2 at offset 10 has radius 6.
        const int32_t radius = cls == 0 ? 5 - i / 10 : cls == 1 ? 7 - i / 5 : 9 - vmath::TruncToInt(0.3 * i);
        k.DrawCircleShape(px, py, radius, colour(i), 1);
    }
    int32_t hx, hy;
    // Classes 1 to 4 draw a head at offset 1. Class 1 gets a grey circle. Classes 2 to 4 get a
    // sprite alternating every two frames, which class 4 draws larger and tints by kind.
    if (cls != 0 && headIndex - 1 < kPathPoints && visible(1, hx, hy)) {
        if (cls == 1) {
            k.DrawCircleShape(hx, hy, 9, MakeDisplayColor(96, 96, 96), 1);
        } else {
            const int32_t head = ImageTable.At(Cell::HomingHead, (frames / 2) % 2);
            if (cls == 4) {
                if (kind == 4) k.SetTintColor(204, 153, 255);
                else k.SetTintColor(255, 170, 255);
                k.DrawImage(hx - 19, hy - 19, head, 1);
                k.SetTintColor(255, 255, 255);
            } else {
                k.DrawImage(hx - 9, hy - 9, head, 1);
            }
        }
    }
    if (frames < 12) {
        // The launch flash brightness e = (12 − frames)·frames peaks at 36 on frame 6. That gives
        // a polarity A tint of (144, 72, 0).
        const int32_t e = (12 - frames) * frames;
        if (b) k.SetTintColor(3 * e, 4 * e, 0);
        else k.SetTintColor(4 * e, 2 * e, 0);
        const int32_t flash = ImageTable.At(Cell::LaunchFlash, frames % 2);
        const int32_t fx = vmath::TruncToInt(pathX[10]) + 10;
        const int32_t fy = vmath::TruncToInt(pathY[10]) + 10;
        if (cls == 4) k.DrawImageStretched(fx - 29, fy - 29, fx + 29, fy + 29, flash, 1);
        else k.DrawImage(fx - 9, fy - 9, flash, 1);
        k.SetTintColor(255, 255, 255);
    }
    k.ResetBlendAndTint();
}

void SpawnHomingAttack(float x0, float y0, float x1, float y1, int32_t kind, int32_t damage, bool sound) {
    // The pool is checked first, so Spawn, whose new volley draws a random number, is not reached
    // when it is full.
    if (!Field().homingList.HasFreeSlot()) return;
    Field().homingList.Spawn(x0, y0, x1, y1, kind, damage, sound);
}
