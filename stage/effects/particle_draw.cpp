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

using P = ParticleKind;

namespace {

using drawbatch::Brush;


int32_t Trunc(double v) { return vmath::TruncToInt(v); }
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
int32_t At(Cell c, int i = 0) { return ImageTable.At(c, i); }

// ---- layers -------------------------------------------------------------------------------

constexpr int kKinds = kParticleKinds;

struct LayerTable {
    int8_t layer[kKinds];
};

constexpr LayerTable MakeLayers() {
    LayerTable t{};
    // Every kind starts on layer 3. Kind 0 and the listed kinds are then set to -1, which LayerOf
    // reports as never drawn. The `own` list then overrides single kinds, so a kind named in both
    // lists ends with its `own` layer.
    for (int k = 0; k < kKinds; ++k) t.layer[k] = 3;
    t.layer[0] = -1;
    const ParticleKind never[] = {P::kTimer300,  P::kTimer300b, P::kTimer12,    P::kTimer12b,   P::kTimer20,
                                  P::kTimer20b,  P::kAuraMark,  P::kAuraMark2,  P::kSparkMaker, P::kTimer60,
                                  P::kTimer20c,  P::kCountdown, P::kBurstMaker, P::kTimer300c,  P::kTimer300d,
                                  P::kTimer300e, P::kTimer300f, P::kTimer300g,  P::kRingMaker,  P::kTimer120};
    for (ParticleKind k : never) t.layer[KindNumber(k)] = -1;
    struct Own {
        ParticleKind kind;
        int8_t layer;
    };
    const Own own[] = {{P::kShotHit, 1}, {P::kBombGlow, 5}, {P::kShotStar, 6}, {P::kBombRay, 4},
                       {P::kBombRayLong, 4}, {P::kBombStreak, 5}, {P::kDeathTuftLow, 2},
                       {P::kDeathChunkShadow, 2}, {P::kDeathShardLow, 2}, {P::kSpark, 10},
                       {P::kAsterGlow, 8}, {P::kAsterGlowShadow, 10}, {P::kShadowGlow, 4}, {P::kPetal, 9},
                       {P::kPetal2, 9}, {P::kTitleCall, 10}, {P::kTitleCallLetter, 10},
                       {P::kGaugeOverThreshold, 9}, {P::kGaugeFull, 9}, {P::kPowerUpOdd, 9},
                       {P::kPowerUp, 9}, {P::kNever, 9}, {P::kFade90High, 9}};
    for (const Own& o : own) t.layer[KindNumber(o.kind)] = o.layer;
    return t;
}

// The table is built at compile time, so LayerOf is only a bounds check and a byte read.
constexpr LayerTable kLayers = MakeLayers();

// ---- batch groups ---------------------------------------------------------------------------

// Sheets and blend classes: a draw's group is class * kSheets + sheet.
constexpr int SheetParticles = 0, SheetParticles2 = 1, SheetParticles3 = 2, SheetEffects = 3, SheetOther = 4,
              kSheets = 5;
// A draw's batch group is class * kSheets + sheet. For example, an additive draw from the effects
// sheet is group 2 * 5 + 3 = 13.
constexpr int ClassSub = 0, ClassOver = 1, ClassAdd = 2, kClasses = 3;
// There are 15 groups, and DrawParticleLayer hands this count to Order::Begin. Every group that
// BucketOf returns must stay below it.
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
    // The image within the cell's row. The Animated style replaces it with a frame chosen by age.
    int index;
    int blend;
    float scale;
    Style style;
};

// The age window a plain look fades over: its alive rule's limit.
int32_t Span(ParticleKind kind) {
    // A kind whose lifetime is above 1 fades over that lifetime. The kinds below, whose lifetime
    // is 0 or 1, fade over the fixed windows listed here.
    const int32_t life = Particle::Lifetime(kind);
    if (life > 1) return life;
    switch (kind) {
    case P::kShotBlink: case P::kBlink: return 2;
    case P::kDeathFluffDot: return 300;
    case P::kFade40: case P::kFade40b: case P::kBurstSparkSmall: case P::kFade40c: return 40;
    case P::kFade30: case P::kFade30b: case P::kFade30c: case P::kFade30d: case P::kThroughOwner:
    case P::kThroughOwner2: case P::kRingCore:
        return 30;
    case P::kFade60: case P::kFade60b: case P::kFade60c: case P::kFade60d: case P::kBurstSpark: return 60;
    case P::kDrift120: return 120;
    case P::kDrift80: return 80;
    case P::kDrift55: return 55;
    case P::kThroughOwnerWide: case P::kThroughOwnerWide2: case P::kRingSpark: return 45;
    case P::kFade20: return 20;
    case P::kFade90High: return 90;
    // For example, kTwinkle has no lifetime and no case of its own, so it fades out over 18
    // frames.
    default: return 18;   // 88-99
    }
}

// The plain look of a kind (by its value where the value picks a colour).
Look LookOf(const Particle& p) {
    const int v = p.value;
    // The value's hundreds, clamped to 0..7, pick a colour. `flag` is set when the last digit is
    // not zero. For example, value 345 gives hundreds 3 and flag 1; value 340 gives flag 0.
    const int hundreds = Clamp(v / 100, 0, 7);
    const int flag = v % 10 != 0 ? 1 : 0;
    switch (p.kind) {
    case P::kShotHit: return {Cell::P2Dot, 7, kBlendAdd, 0.25f, Still};
    case P::kShotStar: return {Cell::P2Star, 6, kBlendAdd, 0.35f, Growing};
    case P::kShotBurst: case P::kShotBurstAlt: case P::kDeathBurstWhite: case P::kDeathTwinkle:
        return {Cell::P3BurstWhite, 0, kBlendAdd, 0.8f, Animated};
    case P::kBombStreak: return {Cell::P2Streak, 7, kBlendAdd, 0.3f, Ray};
    case P::kUnitHitSpark: return {Cell::P2Star, 0, kBlendAdd, 0.2f, Still};
    case P::kShotBlink: return {Cell::P2Dot, 6, kBlendAdd, 0.5f, Still};
    case P::kShotRing: return {Cell::P2Ring, 1 + Clamp(v, 0, 2), kBlendAdd, 0.3f, Growing};
    case P::kUnitHitStar: return {Cell::P2Star, 1 + Clamp(v, 0, 2), kBlendAdd, 0.3f, Still};
    case P::kShotRingHit: return {Cell::P2Ring, v == 0 ? 4 : 7, kBlendAdd, 0.3f, Growing};
    case P::kBombStar: return {Cell::P2Star, 4 + Clamp(v / 100, 0, 3), kBlendAdd, 0.35f, Still};
    case P::kUnitHitStreak: return {Cell::P2Streak, 1, kBlendAdd, 0.25f, Upright};
    case P::kUnitHitFlash: return {Cell::P2Flash, 0, kBlendAdd, 0.6f, Still};
    case P::kShotDot: return {Cell::P2Dot, 1 + Clamp(v, 0, 2), kBlendAdd, 0.35f, Still};
    case P::kHomingHit: return {Cell::P2Star, v == 0 ? 6 : 4, kBlendAdd, 0.35f, Still};
    case P::kDeathBurst: return {v == 0 ? Cell::P3BurstBlue : Cell::P3BurstRed, 0, kBlendAdd, 1.0f, Animated};
    case P::kDeathBlast: case P::kBossBlast:
        return {Cell::P3Blast, 0, kBlendAdd, p.kind == P::kBossBlast ? 2.5f : 1.2f, Animated};
    case P::kDeathStar: case P::kDeathTuft: return {Cell::P2Star, hundreds, kBlendAdd, 0.3f, Still};
    case P::kDeathShard: return {Cell::P2Shard, 2, kBlendAdd, 0.3f, Turned};
    case P::kDeathPuff: return {Cell::P2Puff, 0, kBlendAlpha, 0.4f, Growing};
    case P::kDeathPlumeShard: return {Cell::P2Shard, 5, kBlendAdd, 0.3f, Turned};
    case P::kDeathPlume: return {Cell::P2Dot, 5, kBlendAdd, 0.4f, Still};
    case P::kDeathChunk: case P::kDeathDebrisBig: return {Cell::P2Chunk, 0, kBlendAlpha, 0.2f, Turned};
    case P::kDeathChunkShadow: return {Cell::P2Chunk, 0, kBlendSub, 0.2f, Turned};
    case P::kDeathFluff: return {Cell::P2Puff, 1, kBlendAlpha, 0.5f, Growing};
    case P::kDeathFluffDot: return {Cell::P2Dot, v == 0 ? 2 : 1, kBlendAdd, 0.5f, Still};
    case P::kDeathGlowRing: return {Cell::P2Ring, flag ? 1 : 2, kBlendAdd, 0.4f, Growing};
    case P::kDeathGlow: return {Cell::P2Flash, flag ? 1 : 2, kBlendAdd, 0.6f, Still};
    case P::kDeathFlash: return {Cell::P2Flash, 0, kBlendAdd, 0.6f, Still};
    case P::kDeathGlowRing2: return {Cell::P2Ring, 3, kBlendAdd, 0.4f, Growing};
    case P::kDeathGlow2: return {Cell::P2Dot, 3, kBlendAdd, 0.4f, Still};
    case P::kDeathDebris: case P::kDebris: case P::kDebrisFloating: case P::kDebrisFast:
        return {Cell::P2Chunk, 1 + Clamp(v / 100, 0, 2), kBlendAlpha, 0.2f, Turned};
    case P::kDeathShard2: return {Cell::P2Shard, 1, kBlendAdd, 0.3f, Turned};
    case P::kDeathShard3: return {Cell::P2Shard, 3, kBlendAdd, 0.3f, Turned};
    case P::kBossSmoke: return {Cell::P3Smoke, 0, kBlendAlpha, 2.0f, Animated};
    case P::kBossShock: case P::kDeathTwinkle2: return {Cell::P3Shock, 0, kBlendAdd, 1.2f, Animated};
    case P::kDragonflyTrail: return {Cell::Swirl, 0, kBlendAdd, 0.8f, Animated};
    case P::kShotThrow: return {Cell::P2Dot, 4, kBlendAdd, 0.15f, Still};
    case P::kItemStar: return {Cell::P2Star, 4, kBlendAdd, 0.2f, Still};
    case P::kDeathTwinkleLoop: return {Cell::P2Star, 0, kBlendAdd, 0.4f, Growing};
    // Any drawn kind with no look of its own gets a plain additive dot.
    default: return {Cell::P2Dot, 0, kBlendAdd, 0.3f, Still};
    }
}

// Animated looks use at most 10 frames of a cell, even when the cell holds more.
int FramesOf(Cell c) { return CellCount(c) < 10 ? CellCount(c) : 10; }

int SheetOf(Cell c) {
    // Only the three particle sheets and the effects sheet get groups of their own. Any other
    // picture shares SheetOther.
    switch (CellPic(c)) {
    case Pic::Particles: return SheetParticles;
    case Pic::Particles2: return SheetParticles2;
    case Pic::Particles3: return SheetParticles3;
    case Pic::EffectsNa: return SheetEffects;
    default: return SheetOther;
    }
}

void DrawPlain(Brush& brush, const Particle& p, int32_t px, int32_t py) {
    const Look look = LookOf(p);
    const int32_t span = Span(p.kind);
    // The third of each set of twinkles repeats every 20 frames.
    const bool loop = p.kind >= P::kTwinkleLoop && p.kind <= P::kTwinkleDLoop && KindNumber(p.kind) % 3 == 0;
    // A looping twinkle restarts its fade every 20 frames instead of fading once.
    const int32_t age = loop ? p.age % 20 : p.age;
    float t = static_cast<float>(age) / static_cast<float>(span);
    // t is the share of the span used up, clamped to 0..1. For example, span 30 and age 12 give t
    // 0.4 and alpha 255 * 0.6 = 153. Any age past the span keeps alpha at 0.
    t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
    int alpha = Trunc(255 * (1 - t));
    if (p.kind == P::kUnitHitFlash) alpha = p.value;   // the strength of the hit
    brush.Set(look.blend, alpha);
    double scale = look.scale;
    double angle = 0;
    int index = look.index;
    switch (look.style) {
    case Turned:
        // A still particle keeps angle 0, because it has no direction to turn along.
        if (p.vx != 0 || p.vy != 0) angle = -vmath::Atan2(p.vx, p.vy);
        break;
    // Grows linearly with t, so the image is twice its base scale when t reaches 1.
    case Growing: scale = look.scale * (1 + t); break;
    case Animated: {
        const int frames = FramesOf(look.cell);
        // The frame follows the share of life used. For example, 8 frames at t 0.5 give frame 4.
        // The clamp keeps t = 1 on the last frame.
        index = Clamp(Trunc(t * frames), 0, frames - 1);
        break;
    }
    // A horizontal streak turned a quarter turn (1.570795 radians) against the velocity's angle,
    // so it lies along the ray.
    case Ray: angle = 1.570795 - vmath::Atan2(p.vx, p.vy); break;
    case Upright: angle = 1.570795; break;
    default: break;
    }
    kit().DrawImageRotated(px, py, scale, angle, At(look.cell, index), 1, 0);
}

// ---- the looks of their own ------------------------------------------------------------------

// The absorb level in two pieces (they lie on two sheets): 0 the dots, 1 the ring.
void DrawAbsorbLevel(Brush& brush, const Particle& p, int32_t px, int32_t py, int piece) {
    if (piece == 1) {
        // Piece 1 is the ring, drawn additively with a tint of its own, through the particle's
        // animation of the ring cell.
        brush.Set(kBlendAdd, 32, 255, 255, 136);
        p.DrawAnimated(ImageTable.Set(Cell::AbsorbRing), 1.5f, 6, 8, 0, 0, 0, 0);
        return;
    }
    for (int i = 0; i < 5; ++i) {
        // Five dots, each starting 5 frames before the next. Dot i shows while j runs 1..23. Its
        // alpha (24 - j) * j peaks at 144 when j is 12 and is at least 23 at either end.
        const int j = p.age - 15 + 5 * i;
        if (j < 1 || j > 23) continue;
        brush.Set(kBlendAdd, (24 - j) * j);
        // Later dots sit further out (32, 40, ... 72) and are drawn larger (0.4 up to 1.6).
        const double r = 32 + 8 * i;
        // The value sets the dots' base angle, and each dot is turned a further 0.1 radian.
        const double a = 1.7592904 * p.value + 0.1 * i;
        kit().DrawImageRotated(Trunc(px + r * vmath::Sin(a)), Trunc(py + r * vmath::Cos(a)), 0.4 + 0.3 * i, 0,
                               At(Cell::LaunchFlash, 1), 0, 0);
    }
}

void DrawHitFlash(Brush& brush, const Particle& p, int32_t px, int32_t py) {
    // The flash's frame is trunc(sqrt(3 * age)). It passes 11 at age 48, so nothing is drawn from
    // then on. For example, age 12 gives sqrt(36) = frame 6.
    const int f = Trunc(vmath::Sqrt(3.0 * p.age));
    if (f < 0 || f > 11) return;
    // The square grows by 2 on each side per frame. It starts at 140 around the centre, so it is
    // 280 wide at age 0.
    const int32_t h = 2 * p.age + 140;
    brush.Set(kBlendAdd, 255);
    kit().DrawImageStretched(px - h, py - h, px + h, py + h, At(Cell::HitFlash, f), 1);
}

void DrawAsters(Brush& brush, const Particle& p, int32_t px, int32_t py, double base) {
    brush.Set(kBlendAdd, 255);
    // The outer flower spins at 1.7 radians a frame and breathes ±0.03 around `base`. The inner
    // one spins at 0.5 and keeps `base` exactly.
    kit().DrawImageRotated(px, py, base + 0.03 * vmath::Sin(1.570795 * p.age), 1.7 * p.age,
                           At(Cell::AsterFlowers, 1), 1, 0);
    kit().DrawImageRotated(px, py, base, 0.5 * p.age, At(Cell::AsterFlowers, 0), 1, 0);
}

void DrawPetal(Brush& brush, const Particle& p) {
    int alpha = 0;
    // A petal fades in and out with its height: alpha is 255 * sin(pi * (y - 20) / 500). It is
    // fully opaque at y 270 and invisible above 20 or below 520.
    if (p.y >= 20 && p.y <= 520) alpha = Trunc(255 * vmath::Sin((p.y - 20) * 3.14159 / 500));
    brush.Set(kBlendAlpha, alpha);
    // The value's last digit sets the size, from 0.46 (digit 0) to 1.135 (digit 9). value % 3 sets
    // the spin rate, from 0.03 to 0.05 a frame.
    const double scale = 0.46 + 0.075 * (p.value % 10);
    const double angle = (p.age + p.value) * (0.03 + 0.01 * (p.value % 3));
    // Drawn from the particle's own float position with the same +10 offset that DrawOne gives
    // other kinds.
    kit().DrawImageRotated(Trunc(p.x + 10.0f), Trunc(p.y + 10.0f), scale, angle,
                           At(p.kind == P::kPetal ? Cell::PetalA : Cell::PetalB), 1, 0);
}

void DrawTitleLetter(Brush& brush, const Particle& p, int32_t px, int32_t py) {
    // `near` is the distance in frames to the nearer end of the particle's life. The letter opens
    // as it starts and closes as it ends.
    const int32_t near = p.age < p.lifetime - p.age ? p.age : p.lifetime - p.age;
    double open = 0.02 * near;
    // Opening is capped at 0.5, where the sine reaches 1. At 0.02 a frame that takes 25 frames.
    // For example, near 10 gives sin(0.628), about 0.59, so the big letter is about 47 wide
    // instead of 80.
    if (open > 0.5) open = 0.5;
    const double s = vmath::Sin(3.14159 * open);
    // The stretch only narrows the letter horizontally around px + 10. Its height stays fixed for
    // each size.
    brush.Set(kBlendNone, 255);
    if (p.kind == P::kTitleCall) {
        kit().DrawImageStretched(Trunc(px + 10 - 40 * s), py - 30, Trunc(px + 10 + 40 * s), py + 50,
                                 At(Cell::TitleCallBig, p.value), 1);
    } else {
        kit().DrawImageStretched(Trunc(px + 10 - 27 * s), py - 17, Trunc(px + 10 + 27 * s), py + 37,
                                 At(Cell::TitleCallSmall, p.value), 1);
    }
}

void DrawGaugeLetters(Brush& brush, const Particle& p, int32_t px, int32_t py) {
    // Four letters start 10 frames apart, and each shows for its own ages 1..89.
    const Cell letters = p.kind == P::kGaugeOverThreshold ? Cell::GaugeReadyLetters : Cell::GaugeFullLetters;
    for (int i = 0; i < 4; ++i) {
        const int a = p.age - 10 * i;
        if (a < 1 || a > 89) continue;
        const int fadeOut = Clamp(540 - 6 * a, 0, 255);
        // Alpha is the smaller of a rise (30 a frame) and a fall (540 - 6a, clamped to 0..255).
        // For example, age 5 gives 150, age 60 gives 180, and age 80 gives 60.
        brush.Set(kBlendAlpha, 30 * a < fadeOut ? 30 * a : fadeOut);
        // The letters are spread 0.45 radian apart on a circle of radius 50, centred opposite
        // angle 0. Each letter swings in during its first 12 frames and swings away after frame
        // 72.
        double theta = 3.14159 - 0.45 * (i - 1.5);
        if (a < 12) theta -= 0.08 * (12 - a);
        if (a > 72) theta += 0.16 * (a - 72);
        kit().DrawImageRotated(Trunc(px + 50 * vmath::Sin(theta)), Trunc(py + 50 * vmath::Cos(theta)), 1,
                               3.14159 - theta, At(letters, i), 1, 0);
    }
}

void DrawPowerCaption(Brush& brush, const Particle& p, int32_t px, int32_t py) {
    brush.Set(kBlendAlpha, ComputeFadeAlpha(80, 0, p.age, 0.1f, 1, 0.04f));
    // `rest` counts frames left before the final 30, never below 0. So r falls from 1 at age 0 to
    // 0 once 30 frames remain.
    const int32_t rest = p.lifetime - p.age - 30 > 0 ? p.lifetime - p.age - 30 : 0;
    // A lifetime of exactly 30 would make the divisor 0. That case takes r = 0 directly.
    const double r = p.lifetime == 30 ? 0.0 : static_cast<double>(rest) / (p.lifetime - 30);
    const Cell caption = p.kind == P::kPowerUpOdd ? Cell::CaptionShotUp : Cell::CaptionPowerUp;
    // The caption rises along r squared, from 40 above the particle to 70 above it, and then
    // holds.
    kit().DrawImage(px - 40, Trunc(py - 70 + 30 * r * r), At(caption), 1);
}

void DrawShotSpark(Brush& brush, const Particle& p, int32_t px, int32_t py) {
    // The value, clamped to 0..9, picks a row of four frames (frame 4 * value onward).
    const int v = Clamp(p.value, 0, 9);
    // Brightness falls with the particle's first 20 frames of age and is scaled to 70 percent.
    brush.Set(kBlendAdd, Trunc(0.7 * (255 - ComputeAlphaFromRatio(p.age, 20))));
    if (p.kind == P::kShotSpark) {
        p.DrawAnimated(ImageTable.Set(Cell::HitSparks), 1.5f, 5, 4, static_cast<uint16_t>(4 * v), 0, 0, 0);
    } else {
        const int32_t shown = p.age - 1 > 0 ? p.age - 1 : 0;
        // The small spark steps through its four frames every 3 frames, starting one frame late.
        kit().DrawImage(px - 20, py - 20, At(Cell::HitSparks, 4 * v + (shown / 3) % 4), 1);
    }
}

// Kinds whose look lies on two sheets are drawn in two pieces, each batched
// with its sheet: the absorb level (dots, ring) and the big glow (shadow, flowers).
bool HasTwoPieces(ParticleKind kind) { return kind == P::kAbsorbLevel || kind == P::kAsterGlowShadow; }

// Draws one particle of a drawn kind (piece 0, or both pieces for -1).
void DrawOne(Brush& brush, const Particle& p, int piece = -1) {
    // Every look is placed 10 to the right of and below the particle's truncated position.
    const int32_t px = Trunc(p.x) + 10;
    const int32_t py = Trunc(p.y) + 10;
    switch (p.kind) {
    case P::kShotSpark:
    case P::kShotSparkSmall: DrawShotSpark(brush, p, px, py); break;
    case P::kBombGlow: {
        // The glow fades in over 20 frames, and its brightness wobbles between 70 and 170 once
        // fully in.
        const double grow = 0.05 * p.age < 1 ? 0.05 * p.age : 1.0;
        brush.Set(kBlendAdd, Trunc(grow * (120 + 50 * vmath::Sin(0.1 * p.age))));
        // Grows from half size to full size over the first 10 frames.
        const double scale = 0.5 + 0.05 * p.age < 1 ? 0.5 + 0.05 * p.age : 1.0;
        kit().DrawImageRotated(px, py, scale, 0.03 * p.age, At(Cell::BombGlow), 1, 0);
        break;
    }
    case P::kBombRay:
    case P::kBombRayLong: {
        // kBombRay fades from a fixed 120 frames, kBombRayLong from its own lifetime. Alpha is 10
        // a frame left, capped at 127.
        const int32_t left = p.kind == P::kBombRay ? 120 - p.age : p.lifetime - p.age;
        brush.Set(kBlendAdd, 10 * left < 127 ? 10 * left : 127);
        const double turn = (p.kind == P::kBombRay ? 0.05 : 0.03) * (p.age + p.value);
        // Scale grows by 1 every 30 frames. `p.kind - P::kBombRay` picks image 0 or 1, and the
        // value shifts the turning phase.
        kit().DrawImageRotated(px, py, 1 + 2.0 * p.age / 60, turn, At(Cell::Sparks4, p.kind - P::kBombRay), 1, 0);
        break;
    }
    case P::kAbsorbLevel:
        // piece -1 draws both parts in turn. 0 or 1 draws only the dots or only the ring.
        if (piece != 1) DrawAbsorbLevel(brush, p, px, py, 0);
        if (piece != 0) DrawAbsorbLevel(brush, p, px, py, 1);
        break;
    case P::kHitFlash: DrawHitFlash(brush, p, px, py); break;
    case P::kDeathExplosion: {
        // Alpha stays 255 until the heat passes 45 at age 4 (300 - 52 = 248). From age 5 it holds
        // at 240.
        const int hot = 13 * p.age < 60 ? 13 * p.age : 60;
        brush.Set(kBlendAdd, 300 - hot < 255 ? 300 - hot : 255);
        p.DrawAnimated(ImageTable.Set(Cell::Explosion), 1.2f, 3, 9, 0, 0, 0, 0);
        break;
    }
    case P::kDeathSmokeBurst:
    case P::kDeathSpiritFade:
        brush.Set(kBlendAlpha, 255);
        p.DrawAnimated(ImageTable.Set(p.kind == P::kDeathSmokeBurst ? Cell::P3SmokeBurst : Cell::P3SpiritDissolve),
                       1.2f, 2, 10, 0, 0, 0, 0);
        break;
    case P::kGrazeStreak:
        // The graze sparks dim by the square of their age. For example, age 10 gives 155 and age
        // 15 gives 30.
        brush.Set(kBlendAdd, 255 - p.age * p.age);
        kit().DrawImageRotatedAroundPivot(px, py, 15, 15, 1, -vmath::Atan2(p.vx, p.vy), At(Cell::GrazeStreak), 1, 0);
        break;
    case P::kGrazeRound:
        brush.Set(kBlendAdd, 255 - p.age * p.age);
        kit().DrawImage(px - 15, py - 15, At(Cell::GrazeRound), 1);
        break;
    case P::kAsterGlow: DrawAsters(brush, p, px, py, 0.65); break;
    case P::kAsterGlowShadow:
        if (piece != 1) {
            // Piece 0 darkens the field under the flowers by subtraction. Piece 1 draws the
            // flowers additively, larger than kAsterGlow's.
            brush.Set(kBlendSub, 144);
            kit().DrawImageRotated(px, py, 2.8, 0, At(Cell::SoftShadow), 1, 0);
        }
        if (piece != 0) DrawAsters(brush, p, px, py, 0.9);
        break;
    case P::kShadowGlow:
        brush.Set(kBlendSub, 144);
        kit().DrawImageRotated(px, py, 1.9, 0, At(Cell::SoftShadow), 1, 0);
        break;
    case P::kPetal:
    case P::kPetal2: DrawPetal(brush, p); break;
    case P::kTitleCall:
    case P::kTitleCallLetter: DrawTitleLetter(brush, p, px, py); break;
    case P::kGaugeOverThreshold:
    case P::kGaugeFull: DrawGaugeLetters(brush, p, px, py); break;
    case P::kPowerUpOdd:
    case P::kPowerUp: DrawPowerCaption(brush, p, px, py); break;
    // Every other drawn kind takes its plain look from LookOf.
    default: DrawPlain(brush, p, px, py); break;
    }
}

// The batch group of a particle: its (first) draw's blend and sheet.
int BucketOf(const Particle& p) {
    // For the kinds with looks of their own, the group is set to match the blend and sheet of
    // their first draw. The layer pass groups a particle by this value, so a change to one of
    // those looks needs a matching change here.
    switch (p.kind) {
    case P::kShotSpark: case P::kShotSparkSmall: case P::kGrazeStreak: case P::kGrazeRound:
        return ClassAdd * kSheets + SheetParticles;
    case P::kAbsorbLevel: return ClassAdd * kSheets + SheetParticles;
    case P::kBombGlow: case P::kBombRay: case P::kBombRayLong: case P::kHitFlash: case P::kDeathExplosion:
        return ClassAdd * kSheets + SheetEffects;
    case P::kDeathSmokeBurst: case P::kDeathSpiritFade: return ClassOver * kSheets + SheetParticles3;
    case P::kAsterGlow: return ClassAdd * kSheets + SheetOther;
    case P::kAsterGlowShadow: case P::kShadowGlow: return ClassSub * kSheets + SheetEffects;
    case P::kPetal: case P::kPetal2: case P::kGaugeOverThreshold: case P::kGaugeFull:
    case P::kPowerUpOdd: case P::kPowerUp:
        return ClassOver * kSheets + SheetOther;
    case P::kTitleCall: case P::kTitleCallLetter: return ClassOver * kSheets + SheetOther;
    default: {
        // Plain looks take their group from the look itself. Both alpha blends fall into
        // ClassOver.
        const Look look = LookOf(p);
        const int c = look.blend == kBlendSub ? ClassSub : (look.blend == kBlendAdd ? ClassAdd : ClassOver);
        return c * kSheets + SheetOf(look.cell);
    }
    }
}

}  // namespace

int32_t Particle::LayerOf(ParticleKind kind) {
    const int32_t k = KindNumber(kind);
    // Kinds outside 0..135 count as never drawn.
    return k >= 0 && k < kKinds ? kLayers.layer[k] : -1;
}

void Particle::DrawLayer(const Particle& particle, int32_t layer) {
    // Draws one particle with a fresh brush, unbatched. Two-piece kinds draw both pieces here.
    if (LayerOf(particle.kind) != layer) return;
    Brush brush;
    DrawOne(brush, particle);
    brush.Reset();
}

void DrawParticleLayer(const StageField& stage, int32_t layer, drawbatch::Order& order) {
    // Layers outside 0..10 draw nothing.
    if (layer < 0 || layer > 10) return;
    order.Begin(kBuckets);
    stage.particleList.ForEach([&](const Particle& p) {
        if (Particle::LayerOf(p.kind) != layer) return;
        if (HasTwoPieces(p.kind)) {
            // A two-piece kind adds two entries to `order`. The first, with part 0, goes to its
            // BucketOf group. The second, with part 1, goes to the group of its second sheet: the
            // effects sheet for the absorb ring, and the other sheet for the flowers.
            order.Add(&p, BucketOf(p), 0, 0, 1);
            const int second =
                p.kind == P::kAbsorbLevel ? ClassAdd * kSheets + SheetEffects : ClassAdd * kSheets + SheetOther;
            order.Add(&p, second, 0, 1, 1);
        } else {
            order.Add(&p, BucketOf(p), 0, 0, 1);
        }
    });
    // One brush serves every entry of the pass, so blend settings carry from draw to draw until
    // the final reset.
    Brush brush;
    order.Walk([&brush](const drawbatch::Entry& e) {
        const auto& p = *static_cast<const Particle*>(e.object);
        // Each entry of a two-piece kind draws only its own part. Any other kind draws whole.
        DrawOne(brush, p, HasTwoPieces(p.kind) ? e.part : -1);
    });
    brush.Reset();
}
