// How particles look, and the particle layer pass. A kind draws in one layer only;
// the stage's field drawing walks the layers 0..10 in its order. The kinds with a
// meaning outside the effects (absorb level, hit flash, graze sparks, glows, petals,
// title letters, gauge and power captions, sparks and explosions) have their own
// looks; every other kind has one fixed look from the table below, fading out as
// its life runs down. Within a layer the draws go out grouped by blend and sheet.
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/bullets/draw_batch.h"
#include "stage/effects/particle.h"
#include "stage/field.h"

namespace P = ParticleKind;

namespace {

using drawbatch::Brush;

Brush g_brush;
drawbatch::Order g_order;

int32_t Trunc(double v) { return vmath::TruncToInt(v); }
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
int32_t At(Cell c, int i = 0) { return ImageTable.At(c, i); }

// ---- layers -------------------------------------------------------------------------------

constexpr int kKinds = 136;

struct LayerTable {
    int8_t layer[kKinds];
};

constexpr LayerTable MakeLayers() {
    LayerTable t{};
    for (int k = 0; k < kKinds; ++k) t.layer[k] = 3;
    t.layer[0] = -1;
    const int never[] = {15, 31, 68, 69, 70, 71, 72, 73, 76, 100, 103, 105, 123, 126, 127, 128, 129, 130, 134, 135};
    for (int k : never) t.layer[k] = -1;
    const int own[][2] = {{1, 1},  {4, 5},  {5, 6},  {8, 4},  {9, 4},  {10, 5}, {40, 2}, {44, 2},
                          {55, 2}, {75, 10}, {77, 8}, {78, 10}, {79, 4}, {80, 9}, {81, 9}, {82, 10},
                          {83, 10}, {84, 9}, {85, 9}, {86, 9}, {87, 9}, {104, 9}, {131, 9}};
    for (const auto& kl : own) t.layer[kl[0]] = static_cast<int8_t>(kl[1]);
    return t;
}

constexpr LayerTable kLayers = MakeLayers();

// ---- batch groups ---------------------------------------------------------------------------

// Sheets and blend classes: a draw's group is class * kSheets + sheet.
constexpr int SheetParticles = 0, SheetParticles2 = 1, SheetParticles3 = 2, SheetEffects = 3, SheetOther = 4,
              kSheets = 5;
constexpr int ClassSub = 0, ClassOver = 1, ClassAdd = 2, kClasses = 3;
constexpr int kBuckets = kClasses * kSheets;

// ---- the table of plain looks ------------------------------------------------------------------

enum Style : uint8_t {
    Still,     // centred, unturned
    Turned,    // turned along the velocity
    Growing,   // centred, growing to twice its size
    Animated,  // the frames of a row over the particle's life
    Ray,       // a horizontal streak turned along its ray
    Upright,   // a streak standing upright
};

struct Look {
    Cell cell;
    int index;
    int blend;
    float scale;
    Style style;
};

// The age window a plain look fades over: its alive rule's limit.
int32_t Span(int32_t kind) {
    const int32_t life = Particle::Lifetime(kind);
    if (life > 1) return life;
    switch (kind) {
    case 12: case 13: return 2;
    case 46: return 300;
    case 101: case 102: case 122: case 125: return 40;
    case 106: case 107: case 108: case 109: case 117: case 120: case 132: return 30;
    case 110: case 111: case 112: case 113: case 121: return 60;
    case 114: return 120;
    case 115: return 80;
    case 116: return 55;
    case 118: case 119: case 133: return 45;
    case 124: return 20;
    case 131: return 90;
    default: return 18;   // 88-99
    }
}

// The plain look of a kind (by its value where the value picks a colour).
Look LookOf(const Particle& p) {
    const int v = p.value;
    const int hundreds = Clamp(v / 100, 0, 7);
    const int flag = v % 10 != 0 ? 1 : 0;
    switch (p.kind) {
    case 1: return {Cell::P2Dot, 7, kBlendAdd, 0.25f, Still};
    case 5: return {Cell::P2Star, 6, kBlendAdd, 0.35f, Growing};
    case 6: case 7: case 34: case 94: return {Cell::P3BurstWhite, 0, kBlendAdd, 0.8f, Animated};
    case 10: return {Cell::P2Streak, 7, kBlendAdd, 0.3f, Ray};
    case 11: return {Cell::P2Star, 0, kBlendAdd, 0.2f, Still};
    case 12: return {Cell::P2Dot, 6, kBlendAdd, 0.5f, Still};
    case 14: return {Cell::P2Ring, 1 + Clamp(v, 0, 2), kBlendAdd, 0.3f, Growing};
    case 16: return {Cell::P2Star, 1 + Clamp(v, 0, 2), kBlendAdd, 0.3f, Still};
    case 17: return {Cell::P2Ring, v == 0 ? 4 : 7, kBlendAdd, 0.3f, Growing};
    case 18: return {Cell::P2Star, 4 + Clamp(v / 100, 0, 3), kBlendAdd, 0.35f, Still};
    case 19: return {Cell::P2Streak, 1, kBlendAdd, 0.25f, Upright};
    case 20: return {Cell::P2Flash, 0, kBlendAdd, 0.6f, Still};
    case 21: return {Cell::P2Dot, 1 + Clamp(v, 0, 2), kBlendAdd, 0.35f, Still};
    case 22: return {Cell::P2Star, v == 0 ? 6 : 4, kBlendAdd, 0.35f, Still};
    case 30: return {v == 0 ? Cell::P3BurstBlue : Cell::P3BurstRed, 0, kBlendAdd, 1.0f, Animated};
    case 33: case 58: return {Cell::P3Blast, 0, kBlendAdd, p.kind == 58 ? 2.5f : 1.2f, Animated};
    case 35: case 39: return {Cell::P2Star, hundreds, kBlendAdd, 0.3f, Still};
    case 36: return {Cell::P2Shard, 2, kBlendAdd, 0.3f, Turned};
    case 37: return {Cell::P2Puff, 0, kBlendAlpha, 0.4f, Growing};
    case 41: return {Cell::P2Shard, 5, kBlendAdd, 0.3f, Turned};
    case 42: return {Cell::P2Dot, 5, kBlendAdd, 0.4f, Still};
    case 43: case 53: return {Cell::P2Chunk, 0, kBlendAlpha, 0.2f, Turned};
    case 44: return {Cell::P2Chunk, 0, kBlendSub, 0.2f, Turned};
    case 45: return {Cell::P2Puff, 1, kBlendAlpha, 0.5f, Growing};
    case 46: return {Cell::P2Dot, v == 0 ? 2 : 1, kBlendAdd, 0.5f, Still};
    case 47: return {Cell::P2Ring, flag ? 1 : 2, kBlendAdd, 0.4f, Growing};
    case 48: return {Cell::P2Flash, flag ? 1 : 2, kBlendAdd, 0.6f, Still};
    case 49: return {Cell::P2Flash, 0, kBlendAdd, 0.6f, Still};
    case 50: return {Cell::P2Ring, 3, kBlendAdd, 0.4f, Growing};
    case 51: return {Cell::P2Dot, 3, kBlendAdd, 0.4f, Still};
    case 52: case 61: case 62: case 63: return {Cell::P2Chunk, 1 + Clamp(v / 100, 0, 2), kBlendAlpha, 0.2f, Turned};
    case 54: return {Cell::P2Shard, 1, kBlendAdd, 0.3f, Turned};
    case 56: return {Cell::P2Shard, 3, kBlendAdd, 0.3f, Turned};
    case 59: return {Cell::P3Smoke, 0, kBlendAlpha, 2.0f, Animated};
    case 60: case 95: return {Cell::P3Shock, 0, kBlendAdd, 1.2f, Animated};
    case 64: return {Cell::Swirl, 0, kBlendAdd, 0.8f, Animated};
    case 65: return {Cell::P2Dot, 4, kBlendAdd, 0.15f, Still};
    case 74: return {Cell::P2Star, 4, kBlendAdd, 0.2f, Still};
    case 96: return {Cell::P2Star, 0, kBlendAdd, 0.4f, Growing};
    default: return {Cell::P2Dot, 0, kBlendAdd, 0.3f, Still};
    }
}

int FramesOf(Cell c) { return CellCount(c) < 10 ? CellCount(c) : 10; }

int SheetOf(Cell c) {
    switch (CellPic(c)) {
    case Pic::Particles: return SheetParticles;
    case Pic::Particles2: return SheetParticles2;
    case Pic::Particles3: return SheetParticles3;
    case Pic::EffectsNa: return SheetEffects;
    default: return SheetOther;
    }
}

void DrawPlain(const Particle& p, int32_t px, int32_t py) {
    const Look look = LookOf(p);
    const int32_t span = Span(p.kind);
    const int32_t age = p.kind >= 90 && p.kind <= 99 && (p.kind % 3 == 0) ? p.age % 20 : p.age;
    float t = static_cast<float>(age) / static_cast<float>(span);
    t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
    int alpha = Trunc(255 * (1 - t));
    if (p.kind == 20) alpha = p.value;   // the strength of the hit
    g_brush.Set(look.blend, alpha);
    double scale = look.scale;
    double angle = 0;
    int index = look.index;
    switch (look.style) {
    case Turned:
        if (p.vx != 0 || p.vy != 0) angle = -vmath::Atan2(p.vx, p.vy);
        break;
    case Growing: scale = look.scale * (1 + t); break;
    case Animated: {
        const int frames = FramesOf(look.cell);
        index = Clamp(Trunc(t * frames), 0, frames - 1);
        break;
    }
    case Ray: angle = 1.570795 - vmath::Atan2(p.vx, p.vy); break;
    case Upright: angle = 1.570795; break;
    default: break;
    }
    kit().DrawImageRotated(px, py, scale, angle, At(look.cell, index), 1, 0);
}

// ---- the looks of their own ------------------------------------------------------------------

// The absorb level in two pieces (they lie on two sheets): 0 the dots, 1 the ring.
void DrawAbsorbLevel(const Particle& p, int32_t px, int32_t py, int piece) {
    if (piece == 1) {
        g_brush.Set(kBlendAdd, 32, 255, 255, 136);
        p.DrawAnimated(ImageTable.Set(Cell::AbsorbRing), 1.5f, 6, 8, 0, 0, 0, 0);
        return;
    }
    for (int i = 0; i < 5; ++i) {
        const int j = p.age - 15 + 5 * i;
        if (j < 1 || j > 23) continue;
        g_brush.Set(kBlendAdd, (24 - j) * j);
        const double r = 32 + 8 * i;
        const double a = 1.7592904 * p.value + 0.1 * i;
        kit().DrawImageRotated(Trunc(px + r * vmath::Sin(a)), Trunc(py + r * vmath::Cos(a)), 0.4 + 0.3 * i, 0,
                               At(Cell::LaunchFlash, 1), 0, 0);
    }
}

void DrawHitFlash(const Particle& p, int32_t px, int32_t py) {
    const int f = Trunc(vmath::Sqrt(3.0 * p.age));
    if (f < 0 || f > 11) return;
    const int32_t h = 2 * p.age + 140;
    g_brush.Set(kBlendAdd, 255);
    kit().DrawImageStretched(px - h, py - h, px + h, py + h, At(Cell::HitFlash, f), 1);
}

void DrawAsters(const Particle& p, int32_t px, int32_t py, double base) {
    g_brush.Set(kBlendAdd, 255);
    kit().DrawImageRotated(px, py, base + 0.03 * vmath::Sin(1.570795 * p.age), 1.7 * p.age,
                           At(Cell::AsterFlowers, 1), 1, 0);
    kit().DrawImageRotated(px, py, base, 0.5 * p.age, At(Cell::AsterFlowers, 0), 1, 0);
}

void DrawPetal(const Particle& p) {
    int alpha = 0;
    if (p.y >= 20 && p.y <= 520) alpha = Trunc(255 * vmath::Sin((p.y - 20) * 3.14159 / 500));
    g_brush.Set(kBlendAlpha, alpha);
    const double scale = 0.46 + 0.075 * (p.value % 10);
    const double angle = (p.age + p.value) * (0.03 + 0.01 * (p.value % 3));
    kit().DrawImageRotated(Trunc(p.x + 10.0f), Trunc(p.y + 10.0f), scale, angle,
                           At(p.kind == 80 ? Cell::PetalA : Cell::PetalB), 1, 0);
}

void DrawTitleLetter(const Particle& p, int32_t px, int32_t py) {
    const int32_t near = p.age < p.lifetime - p.age ? p.age : p.lifetime - p.age;
    double open = 0.02 * near;
    if (open > 0.5) open = 0.5;
    const double s = vmath::Sin(3.14159 * open);
    g_brush.Set(kBlendNone, 255);
    if (p.kind == 82) {
        kit().DrawImageStretched(Trunc(px + 10 - 40 * s), py - 30, Trunc(px + 10 + 40 * s), py + 50,
                                 At(Cell::TitleCallBig, p.value), 1);
    } else {
        kit().DrawImageStretched(Trunc(px + 10 - 27 * s), py - 17, Trunc(px + 10 + 27 * s), py + 37,
                                 At(Cell::TitleCallSmall, p.value), 1);
    }
}

void DrawGaugeLetters(const Particle& p, int32_t px, int32_t py) {
    const Cell letters = p.kind == 84 ? Cell::GaugeReadyLetters : Cell::GaugeFullLetters;
    for (int i = 0; i < 4; ++i) {
        const int a = p.age - 10 * i;
        if (a < 1 || a > 89) continue;
        const int fadeOut = Clamp(540 - 6 * a, 0, 255);
        g_brush.Set(kBlendAlpha, 30 * a < fadeOut ? 30 * a : fadeOut);
        double theta = 3.14159 - 0.45 * (i - 1.5);
        if (a < 12) theta -= 0.08 * (12 - a);
        if (a > 72) theta += 0.16 * (a - 72);
        kit().DrawImageRotated(Trunc(px + 50 * vmath::Sin(theta)), Trunc(py + 50 * vmath::Cos(theta)), 1,
                               3.14159 - theta, At(letters, i), 1, 0);
    }
}

void DrawPowerCaption(const Particle& p, int32_t px, int32_t py) {
    g_brush.Set(kBlendAlpha, ComputeFadeAlpha(80, 0, p.age, 0.1f, 1, 0.04f));
    const int32_t rest = p.lifetime - p.age - 30 > 0 ? p.lifetime - p.age - 30 : 0;
    const double r = p.lifetime == 30 ? 0.0 : static_cast<double>(rest) / (p.lifetime - 30);
    kit().DrawImage(px - 40, Trunc(py - 70 + 30 * r * r), At(p.kind == P::kPowerUpOdd ? Cell::CaptionShotUp : Cell::CaptionPowerUp),
                    1);
}

void DrawShotSpark(const Particle& p, int32_t px, int32_t py) {
    const int v = Clamp(p.value, 0, 9);
    g_brush.Set(kBlendAdd, Trunc(0.7 * (255 - ComputeAlphaFromRatio(p.age, 20))));
    if (p.kind == 2) {
        p.DrawAnimated(ImageTable.Set(Cell::HitSparks), 1.5f, 5, 4, static_cast<uint16_t>(4 * v), 0, 0, 0);
    } else {
        const int32_t shown = p.age - 1 > 0 ? p.age - 1 : 0;
        kit().DrawImage(px - 20, py - 20, At(Cell::HitSparks, 4 * v + (shown / 3) % 4), 1);
    }
}

// Kinds whose look lies on two sheets are drawn in two pieces, each batched
// with its sheet: the absorb level (dots, ring) and the big glow (shadow, flowers).
bool HasTwoPieces(int32_t kind) { return kind == 24 || kind == 78; }

// Draws one particle of a drawn kind (piece 0, or both pieces for -1).
void DrawOne(const Particle& p, int piece = -1) {
    const int32_t px = Trunc(p.x) + 10;
    const int32_t py = Trunc(p.y) + 10;
    switch (p.kind) {
    case P::kShotSpark:
    case P::kShotSparkSmall: DrawShotSpark(p, px, py); break;
    case P::kBombGlow: {
        const double grow = 0.05 * p.age < 1 ? 0.05 * p.age : 1.0;
        g_brush.Set(kBlendAdd, Trunc(grow * (120 + 50 * vmath::Sin(0.1 * p.age))));
        const double scale = 0.5 + 0.05 * p.age < 1 ? 0.5 + 0.05 * p.age : 1.0;
        kit().DrawImageRotated(px, py, scale, 0.03 * p.age, At(Cell::BombGlow), 1, 0);
        break;
    }
    case P::kBombRay:
    case P::kBombRayLong: {
        const int32_t left = p.kind == P::kBombRay ? 120 - p.age : p.lifetime - p.age;
        g_brush.Set(kBlendAdd, 10 * left < 127 ? 10 * left : 127);
        const double turn = (p.kind == P::kBombRay ? 0.05 : 0.03) * (p.age + p.value);
        kit().DrawImageRotated(px, py, 1 + 2.0 * p.age / 60, turn, At(Cell::Sparks4, p.kind - P::kBombRay), 1, 0);
        break;
    }
    case P::kAbsorbLevel:
        if (piece != 1) DrawAbsorbLevel(p, px, py, 0);
        if (piece != 0) DrawAbsorbLevel(p, px, py, 1);
        break;
    case P::kHitFlash: DrawHitFlash(p, px, py); break;
    case P::kDeathExplosion: {
        const int hot = 13 * p.age < 60 ? 13 * p.age : 60;
        g_brush.Set(kBlendAdd, 300 - hot < 255 ? 300 - hot : 255);
        p.DrawAnimated(ImageTable.Set(Cell::Explosion), 1.2f, 3, 9, 0, 0, 0, 0);
        break;
    }
    case P::kDeathSmokeBurst:
    case P::kDeathSpiritFade:
        g_brush.Set(kBlendAlpha, 255);
        p.DrawAnimated(ImageTable.Set(p.kind == P::kDeathSmokeBurst ? Cell::P3SmokeBurst : Cell::P3SpiritDissolve),
                       1.2f, 2, 10, 0, 0, 0, 0);
        break;
    case P::kGrazeStreak:
        g_brush.Set(kBlendAdd, 255 - p.age * p.age);
        kit().DrawImageRotatedAroundPivot(px, py, 15, 15, 1, -vmath::Atan2(p.vx, p.vy), At(Cell::GrazeStreak), 1, 0);
        break;
    case P::kGrazeRound:
        g_brush.Set(kBlendAdd, 255 - p.age * p.age);
        kit().DrawImage(px - 15, py - 15, At(Cell::GrazeRound), 1);
        break;
    case P::kAsterGlow: DrawAsters(p, px, py, 0.65); break;
    case P::kAsterGlowShadow:
        if (piece != 1) {
            g_brush.Set(kBlendSub, 144);
            kit().DrawImageRotated(px, py, 2.8, 0, At(Cell::SoftShadow), 1, 0);
        }
        if (piece != 0) DrawAsters(p, px, py, 0.9);
        break;
    case P::kShadowGlow:
        g_brush.Set(kBlendSub, 144);
        kit().DrawImageRotated(px, py, 1.9, 0, At(Cell::SoftShadow), 1, 0);
        break;
    case P::kPetal:
    case P::kPetal2: DrawPetal(p); break;
    case P::kTitleCall:
    case P::kTitleCallLetter: DrawTitleLetter(p, px, py); break;
    case P::kGaugeOverThreshold:
    case P::kGaugeFull: DrawGaugeLetters(p, px, py); break;
    case P::kPowerUpOdd:
    case P::kPowerUp: DrawPowerCaption(p, px, py); break;
    default: DrawPlain(p, px, py); break;
    }
}

// The batch group of a particle: its (first) draw's blend and sheet.
int BucketOf(const Particle& p) {
    switch (p.kind) {
    case P::kShotSpark: case P::kShotSparkSmall: case P::kGrazeStreak: case P::kGrazeRound:
        return ClassAdd * kSheets + SheetParticles;
    case P::kAbsorbLevel: return ClassAdd * kSheets + SheetParticles;
    case P::kBombGlow: case P::kBombRay: case P::kBombRayLong: case P::kHitFlash: case P::kDeathExplosion:
        return ClassAdd * kSheets + SheetEffects;
    case P::kDeathSmokeBurst: case P::kDeathSpiritFade: return ClassOver * kSheets + SheetParticles3;
    case P::kAsterGlow: return ClassAdd * kSheets + SheetOther;
    case P::kAsterGlowShadow: case P::kShadowGlow: return ClassSub * kSheets + SheetEffects;
    case P::kPetal: case P::kPetal2: case P::kGaugeOverThreshold: case P::kGaugeFull: case P::kPowerUpOdd: case P::kPowerUp:
        return ClassOver * kSheets + SheetOther;
    case P::kTitleCall: case P::kTitleCallLetter: return ClassOver * kSheets + SheetOther;
    default: {
        const Look look = LookOf(p);
        const int c = look.blend == kBlendSub ? ClassSub : (look.blend == kBlendAdd ? ClassAdd : ClassOver);
        return c * kSheets + SheetOf(look.cell);
    }
    }
}

}  // namespace

int32_t Particle::LayerOf(int32_t kind) { return kind >= 0 && kind < kKinds ? kLayers.layer[kind] : -1; }

void Particle::DrawLayer(const Particle& particle, int32_t layer) {
    if (LayerOf(particle.kind) != layer) return;
    g_brush.Forget();
    DrawOne(particle);
    g_brush.Reset();
}

void DrawParticleLayer(const StageField& stage, int32_t layer) {
    if (layer < 0 || layer > 10) return;
    drawbatch::Order& order = g_order;
    order.Begin(kBuckets);
    stage.particleList.ForEach([&](const Particle& p) {
        if (Particle::LayerOf(p.kind) != layer) return;
        if (HasTwoPieces(p.kind)) {
            order.Add(&p, BucketOf(p), 0, 0, 1);
            const int second = p.kind == 24 ? ClassAdd * kSheets + SheetEffects : ClassAdd * kSheets + SheetOther;
            order.Add(&p, second, 0, 1, 1);
        } else {
            order.Add(&p, BucketOf(p), 0, 0, 1);
        }
    });
    g_brush.Forget();
    order.Walk([](const drawbatch::Entry& e) {
        const auto& p = *static_cast<const Particle*>(e.object);
        DrawOne(p, HasTwoPieces(p.kind) ? e.part : -1);
    });
    g_brush.Reset();
}
