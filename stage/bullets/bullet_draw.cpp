// How enemy bullets, curved-laser nodes and laser heads look, and the bullet draw
// pass that walks the draw layers. Drawing reads the stage and never changes it.
//
// A bullet has up to two parts, each in its own layer: part 1 its body, part 2 an
// under-glow or shadow. A bullet of the ship's own polarity is drawn see-through:
// in its see-through layers, at the option's opacity, and in the alternative
// (outline) style when that option is on. Within a layer the draws go out grouped
// by blend and sheet (shadows, then bodies, then glows), each group oldest first,
// so the renderer batches a layer's thousands of sprites into a few draws.
#include "stage/bullets/bullet_draw.h"

#include "framework/config.h"
#include "framework/image_table.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/bullets/attack.h"
#include "stage/bullets/draw_batch.h"
#include "stage/bullets/laser.h"
#include "stage/field.h"

namespace {

using drawbatch::Brush;
using namespace EShotFamily;

// The brush of the bullet pass: the draw functions below set their blend through it.

// Batch groups within a layer, in drawing order.
enum Bucket : int {
    // The slot of an entry is (layer - first) * kBuckets + bucket, so with first 0 an AddSheet (5)
    // entry in layer 2 goes to slot 2 * 12 + 5 = 29; the enumerator order sets the order of the
    // groups inside each layer.
    SubSheet,     // subtractive shadows, bullet sheet
    SubEffects,   // subtractive, effect sheet
    SubStars,     // subtractive, star sheet
    OverSheet,    // alpha and unblended, bullet sheet
    OverFire,     // alpha, fireball sheet
    AddSheet,     // additive, bullet sheet
    AddFire,      // additive, fireball sheet
    AddOther,     // additive, single pictures and the star sheet
    AddEffects,   // additive, effect sheet (the release stars' sparks)
    StateOver,    // cancel points
    StateAdd,     // erase rings, absorb flashes, cancel pops
    StateRect,    // collected cancel points
    // Twelve buckets, the stride between layers; a new bucket must come before this entry so every
    // layer's range widens with it.
    kBuckets,
    // PartBucket's answer for a part that draws nothing; the pass's add drops such entries.
    kNothing = -1,
};

// Tells the walk which type the stored object pointer is cast back to; StateEntry is used for both
// bullets and laser nodes through their Attack base.
enum EntryType : uint8_t { GeneratorEntry, EShotEntry, PLaserEntry, StateEntry };

// Parts of an entry: bullet parts, and the state looks' draws.
enum Part : uint8_t { Part1 = 1, Part2 = 2, Part1Alt = 3, Part2Alt = 4, Glow = 5, Core = 6, GlowAlt = 7,
                      // Glow to CoreAlt are used only by laser heads, StateLook and StatePop only
                      // by state entries, and StarSparks only by the see-through release stars.
                      CoreAlt = 8, StateLook = 9, StatePop = 10, StarSparks = 11 };

// Image number of entry i of cell set c in the image table.
int32_t Cell1(Cell c, int i = 0) { return ImageTable.At(c, i); }

// Truncates toward zero, so -0.5 becomes 0 and not -1.
int32_t Trunc(double v) { return vmath::TruncToInt(v); }

// trunc(v) + 10: a field position in the field image.
int32_t FieldPos(float v) { return Trunc(v) + 10; }

// The angle of the velocity (0 down the screen).
double Heading(const Character& c) { return vmath::Atan2(c.vx, c.vy); }

// Gives lo below the range and hi above it; the callers pass lo <= hi.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// ---- placements ----

void Subpixel(const Character& c, int32_t img) {
    // Unlike Centred, the fraction of the position is kept, so small bullets move smoothly: x
    // 100.4 draws its corner at 90.4 (the +10 field offset, then 20 back).
    kit().DrawImageAtSubpixel(c.x + 10 - 20, c.y + 10 - 20, img, 1);
}

// The truncated field position less 19: x 100.7 gives FieldPos 110 and a corner at 91.
void Centred(const Character& c, int32_t img, int transparent = 1) {
    kit().DrawImage(FieldPos(c.x) - 19, FieldPos(c.y) - 19, img, transparent);
}

// Rotates about cell point (19, pivotY) by minus the heading, so the cell's downward axis follows
// the velocity (heading 0 is straight down).
void Turned(const Character& c, int32_t img, int pivotY = 19, double scale = 1) {
    kit().DrawImageRotatedAroundPivot(FieldPos(c.x), FieldPos(c.y), 19, pivotY, scale, -Heading(c), img, 1, 0);
}

// Rotated about the cell's centre by the given angle, which the caller picks; the velocity is not
// used.
void Rotated(const Character& c, int32_t img, double scale, double angle, int transparent = 1) {
    kit().DrawImageRotated(FieldPos(c.x), FieldPos(c.y), scale, angle, img, transparent, 0);
}

// Stretches the image over a square of side 2 * half centred on (cx, cy): half 28 gives 56 pixels.
void Square(int32_t cx, int32_t cy, int32_t half, int32_t img, int transparent) {
    kit().DrawImageStretched(cx - half, cy - half, cx + half, cy + half, img, transparent);
}

// ---- bullets ----

float FadeRatio(const EShot& s) {
    // The fade radius when the target is not a boss or no longer exists.
    float radius = 750.0f;
    const Character* t = s.target.handle.Get();
    // The 401-418 bullets fade against their target's radius: 750 when the target
    // is no boss or is gone.
    if (t && Field().bossList.Contains(t)) radius = t->BulletFadeRadius();
    const float d = DistanceToShip(s.x, s.y);
    // A ramp 80 units wide centred on the radius: d = radius - 40 gives 0, d = radius + 40 gives
    // 1; with radius 750 and d 770, (770 - 750 + 40) / 80 = 0.75.
    float r = (d - radius + 40) / 80;
    // Clamped to 0..1, so bullets well inside the radius keep their full colour.
    return r < 0 ? 0.0f : (r > 1 ? 1.0f : r);
}

// (255 - trunc(255 t)) f.
int32_t FadeAlpha(float t, float f) { return Trunc((255 - Trunc(255.0f * t)) * f); }

// n scaled by the pass factor: f 0.5 with n 255 gives 127.
int32_t Alpha(float f, double n = 255) { return Trunc(n * f); }

// The bucket of a bullet's part, or kNothing when the part draws nothing.
int PartBucket(const EShotGraphic& g, Part part) {
    // Only graphics with a polarity have see-through outline parts; without one the Alt cases give
    // kNothing, and the draw functions return early for the same graphics.
    const bool pair = g.polarity != 0;
    // Each case mirrors the blend and sheet the matching draw function sets, for example Fire's
    // part 1 is alpha-blended from the fireball sheet, hence OverFire.
    switch (part) {
    case Part1:
        switch (g.family) {
        case Small: case Medium: case Large: case Huge: case Halo: case Rice: case LongGrain: case Needle:
        case Spin: case Dagger: case Arrow: case FadeSmall: case FadeMedium: case FadeLarge: case FadeRice:
        case FadeRiceByParam:
            return OverSheet;
        case NeedleAdd: case Drop: case Orb: case OrbBig: case BigOrb: case Beam: case BeamGlow: return AddSheet;
        case Fire: return OverFire;
        case HugeOrb: case Aster: case Star: return AddOther;
        default: return kNothing;
        }
    case Part2:
        switch (g.family) {
        case Drop: case Orb: case OrbBig: case NeedleAdd: case BeamGlow: return SubSheet;
        case Fire: return AddFire;
        // The halo's tinted glow under the body is additive, so it goes with the additive
        // bullet-sheet draws.
        case Halo: return AddSheet;
        case Aster: return SubEffects;
        default: return kNothing;
        }
    case Part1Alt:
        // HugeOrb and Aster have no outline look, so see-through in the alternative style they
        // draw nothing.
        if (!pair) return kNothing;
        switch (g.family) {
        case Small: case Medium: case Large: case Huge: case Halo: case Rice: case LongGrain: case Needle:
        case Spin: case Dagger: case Arrow: case FadeSmall: case FadeMedium: case FadeLarge: case FadeRice:
        case FadeRiceByParam:
            return OverSheet;
        case Drop: case Orb: case OrbBig: case NeedleAdd: case BigOrb: case Beam: case BeamGlow: return AddSheet;
        case Fire: return OverFire;
        case Star: return AddOther;
        default: return kNothing;
        }
    case Part2Alt:
        if (!pair) return kNothing;
        switch (g.family) {
        case Orb: case OrbBig: case NeedleAdd: case BeamGlow: return SubSheet;
        case Halo: return AddSheet;
        // The star shadow is subtractive on the star sheet, so it gets a group of its own.
        case Star: return SubStars;
        default: return kNothing;
        }
    // Head parts and state parts never come through here.
    default: break;
    }
    return kNothing;
}

// The first part of each family: the pieces that take more than a brush and one
// placement, then the family switch.

// Rice, long grain, needle, dagger and arrow: turned along the flight.
void DrawGrain(Brush& brush, const EShot& s, const EShotGraphic& g, float f) {
    // Rice is the default; each later test replaces it, and at most one can match.
    Cell c = Cell::BulletRice;
    if (g.family == LongGrain) c = Cell::BulletLongGrain;
    if (g.family == Needle) c = Cell::BulletNeedle;
    if (g.family == Dagger) c = Cell::BulletDagger;
    if (g.family == Arrow) c = Cell::BulletArrow;
    brush.Set(kBlendAlpha, Alpha(f));
    // The member picks the colour within the cell set.
    Turned(s, Cell1(c, g.member));
}

// A small orb: four frames of 8, at its whole position.
void DrawOrb(Brush& brush, const EShot& s, int k, float f) {
    // Frames count from age 1, and a negative age is held at frame 0.
    const int32_t shown = s.age - 1 > 0 ? s.age - 1 : 0;
    // Four frames of 8 each: ages 1 to 8 show frame 0, and age 20 gives shown 19 and frame 2.
    const int j = (shown / 8) % 4;
    brush.Set(kBlendAdd, Alpha(f));
    // The orb cells hold 4 frames per colour, so colour k at frame j is 4k + j: k 1 at age 20 is
    // cell 6.
    kit().DrawImage(Trunc(s.x) - 4, Trunc(s.y) - 4, Cell1(Cell::BulletOrb, 4 * k + j), 1);
}

// Two flickering frames of 8, turned along the flight.
void DrawFire(Brush& brush, const EShot& s, int k, float f) {
    // The frame alternates every 8 frames.
    const int j = (s.age / 8) % 2;
    brush.Set(kBlendAlpha, Alpha(f));
    // The guard keeps a negative age from giving -1; the pivot 29 turns the fireball about a point
    // lower in its cell.
    Turned(s, Cell1(Cell::Fireball, 2 * k + (j < 0 ? 0 : j)), 29);
}

// A square that shrinks as the bullet comes down the screen (down to y 450).
void DrawHugeOrb(Brush& brush, const EShot& s, float f) {
    // Below y 450 the size no longer changes.
    const float low = s.y < 450 ? s.y : 450.0f;
    // Half side trunc((170 - y/4) * 0.8): 136 at y 0 and trunc(57.5 * 0.8) = 46 at y 450.
    const int32_t h = Trunc((170 - 0.25f * low) * 0.8f);
    brush.Set(kBlendAdd, Alpha(f));
    Square(FieldPos(s.x), FieldPos(s.y), h, ImageTable.Of(Pic::EshotHuge), 1);
}

// Two flowers turning at their own speeds, the outer one pulsing.
void DrawAster(Brush& brush, const EShot& s, float f) {
    brush.Set(kBlendAdd, Alpha(f));
    // The outer flower turns 1.7 radians per frame, and its scale swings 0.03 around 0.65 with a
    // period of 4 frames (a quarter turn of the sine per frame).
    Rotated(s, Cell1(Cell::AsterFlowers, 1), 0.65 + 0.03 * vmath::Sin(1.570795 * s.age), 1.7 * s.age);
    Rotated(s, Cell1(Cell::AsterFlowers, 0), 0.65, 0.5 * s.age);
}

// Small, medium and large fading bullets: the neutral look solid, the colour over it
// fading out as the bullet passes the fade radius around the ship (FadeRatio).
void DrawFading(Brush& brush, const EShot& s, const EShotGraphic& g, float f) {
    // Indexed by family - FadeSmall, which relies on FadeSmall, FadeMedium and FadeLarge being
    // next to each other in the enum.
    static const Cell kRow[3] = {Cell::BulletSmall, Cell::BulletMedium, Cell::BulletLarge};
    const Cell row = kRow[g.family - FadeSmall];
    const float t = FadeRatio(s);
    // Cell 5 of a row is the neutral look, drawn unblended at full strength under the colour.
    brush.Set(kBlendNone, 255);
    if (g.family == FadeSmall) Subpixel(s, Cell1(row, 5));
    else Centred(s, Cell1(row, 5));
    // With t 0.75 and f 1 the colour's alpha is 255 - trunc(191.25) = 64.
    brush.Set(kBlendAlpha, FadeAlpha(t, f));
    if (g.family == FadeSmall) Subpixel(s, Cell1(row, g.member));
    else Centred(s, Cell1(row, g.member));
}

// Fading rice: the colour fades as the fading bullets do, or by param3 (0 to 1).
void DrawFadingRice(Brush& brush, const EShot& s, const EShotGraphic& g, float f) {
    float t = 0;
    if (g.family == FadeRice) {
        t = FadeRatio(s);
    } else {
        // param3 is clamped to 0..1, so out-of-range values fully show or fully hide the colour.
        t = s.param3 < 0 ? 0.0f : (s.param3 > 1 ? 1.0f : s.param3);
    }
    brush.Set(kBlendAlpha, Alpha(f));
    // The neutral rice goes under the coloured one, which fades by t.
    Turned(s, Cell1(Cell::BulletRiceNeutral));
    brush.Set(kBlendAlpha, FadeAlpha(t, f));
    Turned(s, Cell1(Cell::BulletRice, g.member));
}

// A beam segment and its core, at the angle -param3 (beams) or along the flight
// (glowing beams, fainter).
void DrawBeam(Brush& brush, const EShot& s, const EShotGraphic& g, float f) {
    if (g.family == Beam) {
        brush.Set(kBlendAdd, Alpha(f));
        // Beams face the angle -param3 whatever their velocity; the core is drawn over the segment
        // at the same angle.
        Rotated(s, Cell1(Cell::BeamSegments, g.member), 1, -s.param3);
        Rotated(s, Cell1(Cell::LaserCore, 1), 1, -s.param3);
    } else {
        // Glowing beams use 96 of 255 and face their flight.
        brush.Set(kBlendAdd, Alpha(f, 96));
        Rotated(s, Cell1(Cell::LaserColour, g.member), 1, -Heading(s));
        Rotated(s, Cell1(Cell::LaserCore, 1), 1, -Heading(s));
    }
}

// Members 0 and 1 large, 2 and 3 small; 1 and 3 turn the other way.
void DrawStar(Brush& brush, const EShot& s, int k, float f) {
    // Members 0 and 1 are the large stars.
    const double scale = k < 2 ? 1.1 : 0.8;
    const double turn = (k == 1 || k == 3) ? -0.08 * s.age : 0.08 * s.age;
    brush.Set(kBlendAdd, Alpha(f));
    // The two star cells alternate by member: k % 2.
    Rotated(s, Cell1(Cell::ReleaseStars, k % 2), scale, turn);
}

void DrawBulletPart1(Brush& brush, const EShot& s, float f) {
    // The graphic entry is looked up again on each draw; family and member choose the case.
    const EShotGraphic& g = EShotGraphicOf(s.graphic);
    const int k = g.member;
    switch (g.family) {
    case Small:
        brush.Set(kBlendAlpha, Alpha(f));
        Subpixel(s, Cell1(Cell::BulletSmall, k));
        break;
    case Medium: case Large: case Huge: case Halo: {
        // Indexed by family - Medium, which relies on Medium, Large, Huge and Halo being next to
        // each other; the Halo's body uses the large row.
        static const Cell kRow[4] = {Cell::BulletMedium, Cell::BulletLarge, Cell::BulletHuge, Cell::BulletLarge};
        brush.Set(kBlendAlpha, Alpha(f));
        Centred(s, Cell1(kRow[g.family - Medium], k));
        break;
    }
    case Rice: case LongGrain: case Needle: case Dagger: case Arrow: DrawGrain(brush, s, g, f); break;
    case NeedleAdd:
        brush.Set(kBlendAdd, Alpha(f));
        Turned(s, Cell1(Cell::BulletNeedle, k));
        break;
    case Drop:
        brush.Set(kBlendAdd, Alpha(f));
        Turned(s, Cell1(Cell::BulletDrop, k));
        break;
    case Orb: DrawOrb(brush, s, k, f); break;
    case OrbBig:
        brush.Set(kBlendAdd, Alpha(f));
        // The animation starts at cell 4k of the orb set, the same colour block DrawOrb uses.
        s.DrawAnimated(ImageTable.Set(Cell::BulletOrb), 2, 8, 4, static_cast<uint16_t>(4 * k), 0, 0, 0);
        break;
    case Spin:
        brush.Set(kBlendAlpha, Alpha(f));
        // Spinning bullets animate from cell 4k of their set and are turned against the heading.
        s.DrawAnimated(ImageTable.Set(Cell::BulletSpin), 1, 8, 4, static_cast<uint16_t>(4 * k),
                       static_cast<float>(-Heading(s)), 0, 0);
        break;
    case Fire: DrawFire(brush, s, k, f); break;
    case BigOrb:
        brush.Set(kBlendAdd, Alpha(f));
        // Turns 0.05 radians per frame.
        Rotated(s, Cell1(Cell::BigOrb, k), 1, 0.05 * s.age, 0);
        break;
    case HugeOrb: DrawHugeOrb(brush, s, f); break;
    case Aster: DrawAster(brush, s, f); break;
    case FadeSmall: case FadeMedium: case FadeLarge: DrawFading(brush, s, g, f); break;
    case FadeRice: case FadeRiceByParam: DrawFadingRice(brush, s, g, f); break;
    case Beam: case BeamGlow: DrawBeam(brush, s, g, f); break;
    case Star: DrawStar(brush, s, k, f); break;
    default: break;
    }
}

void DrawBulletPart2(Brush& brush, const EShot& s, float f) {
    const EShotGraphic& g = EShotGraphicOf(s.graphic);
    const int k = g.member;
    switch (g.family) {
    case Drop:
        // Subtractive shadows take 191 of 255 at factor 1.
        brush.Set(kBlendSub, Alpha(f, 191));
        Turned(s, Cell1(Cell::BulletDrop, 1));
        break;
    case Orb:
        brush.Set(kBlendSub, Alpha(f, 191));
        // A fixed shadow cell, its corner 14 up and left of the field position.
        kit().DrawImage(FieldPos(s.x) - 14, FieldPos(s.y) - 14, Cell1(Cell::OrbShadow), 0);
        break;
    case OrbBig:
        brush.Set(kBlendSub, Alpha(f, 191));
        // The big orb's shadow is the same cell stretched to a 56 pixel square.
        Square(FieldPos(s.x), FieldPos(s.y), 28, Cell1(Cell::OrbShadow), 0);
        break;
    case NeedleAdd:
        brush.Set(kBlendSub, Alpha(f, 143));
        Rotated(s, Cell1(Cell::BulletNeedle, 2), 1.1, -Heading(s));
        break;
    case Fire:
        brush.Set(kBlendAdd, Alpha(f, 48));
        // A faint additive glow, upright and not turned.
        Centred(s, Cell1(Cell::FireballGlow, k), 0);
        break;
    case Halo: {
        // The halo's tint by member: 331 red, 332 blue, 335 green.
        static const uint8_t kTint[5][3] = {{255, 153, 153}, {102, 204, 255}, {0, 0, 0}, {0, 0, 0}, {153, 255, 153}};
        // Members 5 and above fall back to row 0.
        const uint8_t* t = kTint[k < 5 ? k : 0];
        brush.Set(kBlendAdd, 128, t[0], t[1], t[2]);
        Rotated(s, Cell1(Cell::BulletHalo), 1.4, -Heading(s));
        break;
    }
    case Aster:
        // The flower shadow keeps alpha 144 and ignores the pass factor.
        brush.Set(kBlendSub, 144);
        Rotated(s, Cell1(Cell::SoftShadow), 1.9, 0);
        break;
    case BeamGlow:
        brush.Set(kBlendSub, Alpha(f, 63));
        Rotated(s, Cell1(Cell::BeamShadow), 1, -Heading(s));
        break;
    default: break;
    }
}

// A release runs while the field's release timer is above zero.
bool ReleaseRuns() { return Field().releaseTimer > 0; }

// The release stars seen through: brighter and sparkling while a release runs.
// The sparks lie on another sheet: piece 0 draws the stars, 1 the sparks, -1 both.
void DrawStarAlt(Brush& brush, const EShot& s, int k, int piece = -1) {
    const double scale = k < 2 ? 1.1 : 0.8;
    const double sparkScale = k < 2 ? 0.8 : 0.55;
    // Only member 0 turns forward here, unlike DrawStar, where members 0 and 2 do.
    const double turn = k == 0 ? 0.08 * s.age : -0.08 * s.age;
    if (ReleaseRuns()) {
        // A pulse between 127 - 96 = 31 and 127 + 96 = 223.
        const int glow = Trunc(96 * vmath::Sin(0.12 * s.age) + 127);
        // The star at full strength, then cell 2 over it at the pulsing alpha.
        if (piece != 1) {
            brush.Set(kBlendAdd, 255);
            Rotated(s, Cell1(Cell::ReleaseStars, k), scale, turn);
            brush.Set(kBlendAdd, glow);
            Rotated(s, Cell1(Cell::ReleaseStars, 2), scale, turn);
        }
        // Piece 0 is the star sheet only; the sparks are an entry of their own in AddEffects.
        if (piece == 0) return;
        brush.Set(kBlendAdd, glow);
        // Spark frames change every 10 frames; j1 runs 2 frames ahead of j2, and the guards hold a
        // negative age at 0.
        const int j1 = ((s.age + 20) / 10) % 8;
        const int j2 = (s.age / 10) % 8;
        const double drift = 0.001 * s.age;
        // Large stars keep the first streak at 2.1 radians; small ones let it drift 0.001 per
        // frame, as the second streak does.
        Rotated(s, Cell1(Cell::SparkStreak, j1 < 0 ? 0 : j1), sparkScale, k < 2 ? 2.1 : 2.1 + drift);
        Rotated(s, Cell1(Cell::SparkStreak, j2 < 0 ? 0 : j2), sparkScale, 3.8 + drift);
    } else if (piece != 1) {
        brush.Set(kBlendNone, 255);
        Rotated(s, Cell1(Cell::ReleaseStars, k), scale, turn);
    }
}

void DrawBulletPart1Alt(Brush& brush, const EShot& s, float f) {
    const EShotGraphic& g = EShotGraphicOf(s.graphic);
    const int k = g.member;
    // Graphics without polarity have no outline look, as PartBucket says.
    if (g.polarity == 0) return;
    switch (g.family) {
    case Small:
        brush.Set(kBlendAlpha, Alpha(f));
        Subpixel(s, Cell1(Cell::OutlineRound, k));
        break;
    case Medium:
    case Large:
    case Huge:
    case Halo: {
        // Outline rows hold two members each, so the cell is 2 * row + k: a Medium of member 1 is
        // cell 3, and the Halo shares the large row 2.
        static const int kRow[4] = {1, 2, 3, 2};
        brush.Set(kBlendAlpha, Alpha(f));
        Centred(s, Cell1(Cell::OutlineRound, 2 * kRow[g.family - Medium] + k));
        break;
    }
    case Rice:
    case LongGrain:
    case Needle: {
        const int row = g.family == Rice ? 0 : (g.family == LongGrain ? 1 : 2);
        brush.Set(kBlendAlpha, Alpha(f));
        Turned(s, Cell1(Cell::OutlineGrain, 2 * row + k));
        break;
    }
    case Drop:
        brush.Set(kBlendAdd, Alpha(f));
        // The drop outlines follow the three grain rows, at 6 + k.
        Turned(s, Cell1(Cell::OutlineGrain, 6 + k));
        break;
    case Orb:
    case OrbBig:
    case NeedleAdd:
    // These looks have no outline version and repeat the plain body.
    case BigOrb: DrawBulletPart1(brush, s, f); break;
    case Spin:
        brush.Set(kBlendAlpha, Alpha(f));
        s.DrawAnimated(ImageTable.Set(Cell::OutlineSpin), 1, 8, 4, static_cast<uint16_t>(4 * k),
                       static_cast<float>(-Heading(s)), 0, 0);
        break;
    case Fire:
        brush.Set(kBlendAlpha, Alpha(f));
        Turned(s, Cell1(Cell::FireballOutline, k), 29);
        break;
    case Dagger:
    case Arrow:
        brush.Set(kBlendAlpha, Alpha(f));
        Turned(s, Cell1(g.family == Dagger ? Cell::OutlineDagger : Cell::OutlineArrow, k));
        break;
    case FadeSmall:
    case FadeMedium:
    case FadeLarge: {
        static const Cell kRow[3] = {Cell::BulletSmall, Cell::BulletMedium, Cell::BulletLarge};
        const int row = g.family - FadeSmall;
        // As in DrawFading, the neutral cell goes unblended under the outline colour, which fades
        // by FadeRatio.
        brush.Set(kBlendNone, 255);
        Centred(s, Cell1(kRow[row], 5));
        brush.Set(kBlendAlpha, FadeAlpha(FadeRatio(s), f));
        Centred(s, Cell1(Cell::OutlineRound, 2 * row + k));
        break;
    }
    case FadeRice:
    case FadeRiceByParam: {
        // The same choice of t as DrawFadingRice.
        const float t = g.family == FadeRice ? FadeRatio(s)
                                             : (s.param3 < 0 ? 0.0f : (s.param3 > 1 ? 1.0f : s.param3));
        brush.Set(kBlendAlpha, Alpha(f));
        Turned(s, Cell1(Cell::BulletRiceNeutral));
        brush.Set(kBlendAlpha, FadeAlpha(t, f));
        Turned(s, Cell1(Cell::OutlineGrain, k));
        break;
    }
    case Beam:
        // The beam is fainter when seen through: 191 for the segment and 63 for the core.
        brush.Set(kBlendAdd, Alpha(f, 191));
        Rotated(s, Cell1(Cell::BeamSegments, k), 1, -s.param3);
        brush.Set(kBlendAdd, Alpha(f, 63));
        Rotated(s, Cell1(Cell::LaserCore, 1), 1, -s.param3);
        break;
    case BeamGlow:
        brush.Set(kBlendAdd, Alpha(f, 63));
        Rotated(s, Cell1(Cell::LaserColour, k), 1, -Heading(s));
        brush.Set(kBlendAdd, Alpha(f, 23));
        Rotated(s, Cell1(Cell::LaserCore, 2), 1, -Heading(s));
        break;
    // Drawn alone, the star draws all its pieces; the pass splits the stars and the sparks between
    // two buckets.
    case Star: DrawStarAlt(brush, s, k); break;
    default: break;
    }
}

void DrawBulletPart2Alt(Brush& brush, const EShot& s, float f) {
    const EShotGraphic& g = EShotGraphicOf(s.graphic);
    const int k = g.member;
    // Same early return as Part1Alt, matching PartBucket.
    if (g.polarity == 0) return;
    switch (g.family) {
    case Halo:
    case Orb:
    // These shadows and glows look the same when seen through.
    case OrbBig: DrawBulletPart2(brush, s, f); break;
    case NeedleAdd:
        brush.Set(kBlendSub, Alpha(f, 191));
        // Unlike the plain part 2, this shadow turns about the pivot at scale 1.1 and is darker,
        // 191 instead of 143.
        Turned(s, Cell1(Cell::BulletNeedle, 2), 19, 1.1);
        break;
    case BeamGlow:
        brush.Set(kBlendSub, Alpha(f, 31));
        Rotated(s, Cell1(Cell::BeamShadow), 1, -Heading(s));
        break;
    case Star: {
        const double scale = k < 2 ? 1.25 : 0.9;
        const double turn = k == 0 ? 0.08 * s.age : -0.08 * s.age;
        // A grey subtractive shadow, slightly larger than the star it lies under.
        brush.Set(kBlendSub, 255, 153, 153, 153);
        Rotated(s, Cell1(Cell::ReleaseStars, k), scale, turn);
        break;
    }
    default: break;
    }
}

// ---- laser nodes and heads ----

struct NodeScale {
    // Width (sx) and length (sy) scales of the node cell.
    float sx, sy;
};

// The width and length scales of a node of groups 0-3.
NodeScale NodeScaleOf(const PLaser& n) {
    // Per group of four kinds; kinds 16 and up have no entry, so only kinds below 16 may come
    // here.
    static const float kWidth[4] = {32.0f / 30, 2, 32.0f / 30, 16.0f / 30};
    static const float kLength[4] = {1, 1, 3, 1};
    // Kind 5 is group 1: width 2 * widthScale, length 1.
    const int g = n.kind / 4;
    return {n.widthScale * kWidth[g], kLength[g]};
}

void NodeCell(const PLaser& n, int32_t img, const NodeScale* scale) {
    // The field offset is added before truncation.
    const int32_t px = Trunc(n.x + 10.0f);
    const int32_t py = Trunc(n.y + 10.0f);
    if (scale) {
        // Scaled about cell point (15, 30) and turned by minus the node's heading.
        kit().DrawImageRotatedScaledXY(px, py, 15, 30, scale->sx, scale->sy, -n.heading, img, 1, 0);
    } else {
        kit().DrawImageRotated(px, py, 1, -n.heading, img, 1, 0);
    }
}

void DrawNodePart1(Brush& brush, const PLaser& n, float f) {
    // Kinds outside 0..19 have no look.
    if (n.kind < 0 || n.kind > 19) return;
    const int c = n.kind % 4;
    // Additive, 110 of 255 at alphaScale 1 and factor 1.
    brush.Set(kBlendAdd, Trunc(n.alphaScale * f * 110));
    if (n.kind < 16) {
        const NodeScale s = NodeScaleOf(n);
        NodeCell(n, Cell1(Cell::LaserColour, c), &s);
        NodeCell(n, Cell1(Cell::LaserCore, 0), &s);
    } else {
        // Thinner nodes take the lower, narrower cells.
        const int a = Clamp(3 - Trunc(4 * n.widthScale), 0, 3);
        // The core row follows the same rule, over three rows.
        const int b = Clamp(2 - Trunc(3 * n.widthScale), 0, 2);
        NodeCell(n, Cell1(Cell::LaserColour, 4 * a + c), nullptr);
        NodeCell(n, Cell1(Cell::LaserCore, b), nullptr);
    }
}

void DrawNodePart2(Brush& brush, const PLaser& n, float f) {
    if (n.kind < 0 || n.kind > 19) return;
    brush.Set(kBlendSub, Trunc(n.alphaScale * f * 120));
    if (n.kind < 16) {
        const NodeScale s = NodeScaleOf(n);
        NodeCell(n, Cell1(Cell::LaserShadow, 0), &s);
    } else {
        // Five shadow rows: w 0.5 gives 4 - 2 = 2.
        const int a = Clamp(4 - Trunc(5 * n.widthScale), 0, 4);
        NodeCell(n, Cell1(Cell::LaserShadow, a), nullptr);
    }
}

// The head's fade over the ending.
float HeadFade(const PLaserGenerator& g, float f) {
    const int32_t length = g.EndLength();
    // The factor falls linearly as endCounter rises: with length 30 and endCounter 10, f * 20 /
    // 30.
    return f * static_cast<float>(length - g.endCounter) / static_cast<float>(length);
}

void DrawHeadGlow(Brush& brush, const PLaserGenerator& g, float f) {
    if (g.kind < 0 || g.kind > 19) return;
    // The orb's four frames of 8, as for orb bullets.
    const int j = (g.age / 8) % 4;
    brush.Set(kBlendAdd, Trunc(255 * HeadFade(g, f)));
    // The head is the orb cell of colour kind % 4 at double scale.
    kit().DrawImageRotated(Trunc(g.x + 10.0f), Trunc(g.y + 10.0f), 2, 0,
                           Cell1(Cell::BulletOrb, 4 * (g.kind % 4) + (j < 0 ? 0 : j)), 0, 0);
}

void DrawHeadCore(Brush& brush, const PLaserGenerator& g, float f) {
    if (g.kind < 0 || g.kind > 19) return;
    // The head's shadow is subtractive, 191 of 255 at the full fade.
    brush.Set(kBlendSub, Trunc(191 * HeadFade(g, f)));
    kit().DrawImageRotated(Trunc(g.x + 10.0f), Trunc(g.y + 10.0f), 2, 0, Cell1(Cell::OrbShadow), 0, 0);
}

bool HeadHasPolarity(const PLaserGenerator& g) {
    // Within each group of four kinds, only colours 0 and 1 have a polarity.
    return g.kind >= 0 && g.kind <= 19 && g.kind % 4 < 2;
}

// ---- state looks ----

void DrawErased(Brush& brush, const Attack& a) {
    // A faint additive square whose half side equals the age, 40 pixels across at age 20.
    brush.Set(kBlendAdd, 11);
    Square(FieldPos(a.x), FieldPos(a.y), a.age, Cell1(Cell::FlashWhite), 0);
}

void DrawCollected(Brush& brush, const Attack& a) {
    brush.Set(kBlendAlpha, 176);
    const int32_t x = Trunc(a.x);
    const int32_t y = Trunc(a.y);
    // A white rectangle from the truncated position + 8 to + 13.
    kit().DrawRectangle(x + 8, y + 8, x + 13, y + 13, MakeDisplayColor(255, 255, 255), 1);
}

void DrawAbsorbedLook(Brush& brush, const Attack& a) {
    // Side 1 only when the bullet has polarity B and not A; otherwise side 0.
    const int side = a.polarityB && !a.polarityA ? 1 : 0;
    const int32_t px = FieldPos(a.x);
    const int32_t py = FieldPos(a.y);
    const int32_t shown = a.age - 1 > 0 ? a.age - 1 : 0;
    // Burst frames change every 4 frames.
    const int j = (shown / 4) % 4;
    // Fades out over 32 frames: age 16 gives 255 - 127 = 128, and age 32 or more gives 0; only the
    // top of the clamp matters.
    const int32_t fade = 255 - Clamp(Trunc(255.0 * a.age / 32), INT32_MIN, 255);
    // Graphic types 501..600 show a larger star burst and no flash squares.
    if (a.IsGroup500()) {
        brush.Set(kBlendAdd, fade);
        Rotated(a, Cell1(Cell::StarBurst, 4 * side + j), 2.5, 0);
        Rotated(a, Cell1(Cell::AbsorbBurst, 4 * side + j), 3.5, 0);
        return;
    }
    // For the first 12 frames, a white and a coloured square grow and brighten with the age.
    if (a.age < 12) {
        brush.Set(kBlendAdd, a.age + 80);
        Square(px, py, a.age + 12, Cell1(Cell::FlashWhite), 1);
        brush.Set(kBlendAdd, a.age + 180);
        Square(px, py, a.age + 12, Cell1(Cell::FlashColour, side), 1);
    }
    brush.Set(kBlendAdd, fade);
    Rotated(a, Cell1(Cell::AbsorbBurst, 4 * side + j), 1.5, 0);
}

void DrawCancelGem(Brush& brush, const Attack& a) {
    const int32_t shown = a.age - 1 > 0 ? a.age - 1 : 0;
    // The cancel point's four frames last 6 frames each.
    const int j = (shown / 6) % 4;
    brush.Set(kBlendAlpha, 128);
    kit().DrawImage(Trunc(a.x), Trunc(a.y), Cell1(Cell::CancelPoint, j), 1);
}

void DrawCancelPop(Brush& brush, const Attack& a) {
    // The pop shows for ages 0 to 14, frames age / 4 = 0 to 3.
    if (a.age < 0 || a.age >= 15) return;
    brush.Set(kBlendAdd, 128);
    kit().DrawImage(Trunc(a.x) - 10, Trunc(a.y) - 10, Cell1(Cell::PopFlash, a.age / 4), 0);
}

// Adds the state looks of a bullet or node that is not Normal (layer 0).
void AddStateLooks(drawbatch::Order& order, const Attack& a) {
    // Slots are the bare bucket numbers, which are layer first's range; the callers add these only
    // when first is 0, so state looks are always layer 0. Normal and Dead add nothing.
    switch (a.state) {
    case AttackState::Erased:
    case AttackState::Absorbed: order.Add(&a, StateAdd, StateEntry, StateLook, 1); break;
    case AttackState::Cancelled:
        order.Add(&a, StateOver, StateEntry, StateLook, 1);
        // Same age gate as DrawCancelPop, so no empty entry is queued.
        if (a.age >= 0 && a.age < 15) order.Add(&a, StateAdd, StateEntry, StatePop, 1);
        break;
    case AttackState::Collected: order.Add(&a, StateRect, StateEntry, StateLook, 1); break;
    default: break;
    }
}

void DrawStateEntry(Brush& brush, const Attack& a, uint8_t part) {
    // The pop does not depend on the state, only on the part.
    if (part == StatePop) {
        DrawCancelPop(brush, a);
        return;
    }
    switch (a.state) {
    case AttackState::Erased: DrawErased(brush, a); break;
    case AttackState::Absorbed: DrawAbsorbedLook(brush, a); break;
    case AttackState::Cancelled: DrawCancelGem(brush, a); break;
    case AttackState::Collected: DrawCollected(brush, a); break;
    default: break;
    }
}


}  // namespace

// ---- the operations -----------------------------------------------------------------------

namespace {

// A look drawn on its own (not by the pass): the kit's blend state is not known
// before, and blend 0 with a white tint is restored after.
template <class F>
void Alone(F&& draw) {
    // A fresh brush for each look, reset afterwards, so a standalone draw never relies on blend
    // state left by an earlier one.
    Brush brush;
    draw(brush);
    brush.Reset();
}

}  // namespace

// Standalone draws; the pass calls the free functions instead, sharing one brush.
void EShot::DrawPart1(float f) const { Alone([&](Brush& brush) { DrawBulletPart1(brush, *this, f); }); }
void EShot::DrawPart2(float f) const { Alone([&](Brush& brush) { DrawBulletPart2(brush, *this, f); }); }
void EShot::DrawPart1Alt(float f) const { Alone([&](Brush& brush) { DrawBulletPart1Alt(brush, *this, f); }); }
void EShot::DrawPart2Alt(float f) const { Alone([&](Brush& brush) { DrawBulletPart2Alt(brush, *this, f); }); }
void PLaser::DrawPart1(float f) const { Alone([&](Brush& brush) { DrawNodePart1(brush, *this, f); }); }
void PLaser::DrawPart2(float f) const { Alone([&](Brush& brush) { DrawNodePart2(brush, *this, f); }); }
// Seen through in the alternative style a node is drawn at 0.8 of the factor, as the pass does.
void PLaser::DrawPart1Alt(float f) const { DrawPart1(0.8f * f); }
void PLaser::DrawPart2Alt(float f) const { DrawPart2(0.8f * f); }
void PLaserGenerator::DrawGlow(float f) const { Alone([&](Brush& brush) { DrawHeadGlow(brush, *this, f); }); }
void PLaserGenerator::DrawCore(float f) const { Alone([&](Brush& brush) { DrawHeadCore(brush, *this, f); }); }

void PLaserGenerator::DrawGlowAlt(float f) const {
    // Heads without polarity have no see-through look.
    if (HeadHasPolarity(*this)) DrawGlow(f);
}

void PLaserGenerator::DrawCoreAlt(float f) const {
    if (HeadHasPolarity(*this)) DrawCore(f);
}

void Attack::DrawAbsorbed(const Attack& attack) { Alone([&](Brush& brush) { DrawAbsorbedLook(brush, attack); }); }

void Attack::DrawCancelled(const Attack& attack) {
    // Gem and pop together, each with its own age rule.
    Alone([&](Brush& brush) {
        DrawCancelGem(brush, attack);
        DrawCancelPop(brush, attack);
    });
}

// ---- the pass ----------------------------------------------------------------------------

void DrawBulletLayers(const StageField& stage, int first, int last, drawbatch::Order& order) {
    // Layers range over 0..10; a range left empty returns before Begin.
    if (first < 0) first = 0;
    if (last > 10) last = 10;
    if (first > last) return;
    // The opacity option counts tenths: 7 gives 0.7.
    const float seeThroughFactor = static_cast<float>(g_config.shotTrans) / 10;
    const bool altStyle = g_config.shotDraw != 0;
    auto seeThrough = [&](uint8_t a, uint8_t b) {
        // An object is drawn see-through when it has a polarity that the stage currently shows
        // see-through.
        return (a && stage.seeThroughA) || (b && stage.seeThroughB);
    };
    // One slot per layer and bucket: all 11 layers give 132 slots.
    order.Begin((last - first + 1) * kBuckets);
    auto add = [&](const void* object, int layer, int bucket, uint8_t type, uint8_t part, float f) {
        // Drops parts that draw nothing and layers outside the range.
        if (bucket == kNothing || layer < first || layer > last) return;
        order.Add(object, (layer - first) * kBuckets + bucket, type, part, f);
    };

    // Heads are queued first, so within a bucket they come before the bullets and nodes.
    stage.generatorList.ForEach([&](const PLaserGenerator& g) {
        if (g.kind < 0 || g.kind > 19) return;
        if (seeThrough(g.polarityA, g.polarityB)) {
            // In the alternative style, see-through heads without polarity are not drawn at all.
            if (altStyle && !HeadHasPolarity(g)) return;
            // See-through heads use layers 3 (core) and 1 (glow); plain heads use 2 and 0.
            add(&g, g.layers[3], SubSheet, GeneratorEntry, altStyle ? CoreAlt : Core, seeThroughFactor);
            add(&g, g.layers[1], AddSheet, GeneratorEntry, altStyle ? GlowAlt : Glow, seeThroughFactor);
        } else {
            add(&g, g.layers[2], SubSheet, GeneratorEntry, Core, 1);
            add(&g, g.layers[0], AddSheet, GeneratorEntry, Glow, 1);
        }
    });
    stage.eshotList.ForEach([&](const EShot& s) {
        // Bullets that are not Normal show only their state look, and only when layer 0 is in
        // range.
        if (s.state != AttackState::Normal) {
            if (first == 0) AddStateLooks(order, s);
            return;
        }
        const EShotGraphic& g = EShotGraphicOf(s.graphic);
        // Family None has no look at all.
        if (g.family == None) return;
        if (seeThrough(s.polarityA, s.polarityB)) {
            const Part p2 = altStyle ? Part2Alt : Part2;
            const Part p1 = altStyle ? Part1Alt : Part1;
            add(&s, s.layerPart2SeeThrough, PartBucket(g, p2), EShotEntry, p2, seeThroughFactor);
            add(&s, s.layerPart1SeeThrough, PartBucket(g, p1), EShotEntry, p1, seeThroughFactor);
            // The sparks lie on the effect sheet, so they are a separate entry in AddEffects,
            // queued only while a release runs.
            if (p1 == Part1Alt && g.family == Star && ReleaseRuns())
                add(&s, s.layerPart1SeeThrough, AddEffects, EShotEntry, StarSparks, seeThroughFactor);
        } else {
            // Part 2 is queued before part 1, so when both land in one bucket the under-glow goes
            // first.
            add(&s, s.layerPart2, PartBucket(g, Part2), EShotEntry, Part2, 1);
            add(&s, s.layerPart1, PartBucket(g, Part1), EShotEntry, Part1, 1);
        }
    });
    stage.plaserList.ForEach([&](const PLaser& n) {
        if (n.state != AttackState::Normal) {
            if (first == 0) AddStateLooks(order, n);
            return;
        }
        if (n.kind < 0 || n.kind > 19) return;
        if (seeThrough(n.polarityA, n.polarityB)) {
            // The same 0.8 as PLaser::DrawPart1Alt; nodes keep their usual buckets in both styles.
            const float f = altStyle ? 0.8f * seeThroughFactor : seeThroughFactor;
            add(&n, n.layerPart2SeeThrough, SubSheet, PLaserEntry, Part2, f);
            add(&n, n.layerPart1SeeThrough, AddSheet, PLaserEntry, Part1, f);
        } else {
            add(&n, n.layerPart2, SubSheet, PLaserEntry, Part2, 1);
            add(&n, n.layerPart1, AddSheet, PLaserEntry, Part1, 1);
        }
    });

    // One brush for the whole walk, so consecutive draws with the same blend can share its state.
    Brush brush;
    order.Walk([&brush](const drawbatch::Entry& e) {
        switch (e.type) {
        case GeneratorEntry: {
            const auto& g = *static_cast<const PLaserGenerator*>(e.object);
            // GlowAlt entries draw the plain glow; the polarity test for them was done when they
            // were queued.
            if (e.part == Glow || e.part == GlowAlt) DrawHeadGlow(brush, g, e.factor);
            else DrawHeadCore(brush, g, e.factor);
            break;
        }
        case EShotEntry: {
            const auto& s = *static_cast<const EShot*>(e.object);
            switch (e.part) {
            case Part1: DrawBulletPart1(brush, s, e.factor); break;
            case Part2: DrawBulletPart2(brush, s, e.factor); break;
            case Part1Alt:
                // Only the star piece here; the sparks come from their own StarSparks entry.
                if (EShotGraphicOf(s.graphic).family == Star) DrawStarAlt(brush, s, EShotGraphicOf(s.graphic).member, 0);
                else DrawBulletPart1Alt(brush, s, e.factor);
                break;
            case StarSparks: DrawStarAlt(brush, s, EShotGraphicOf(s.graphic).member, 1); break;
            // The only part left for bullets is Part2Alt.
            default: DrawBulletPart2Alt(brush, s, e.factor); break;
            }
            break;
        }
        case PLaserEntry: {
            const auto& n = *static_cast<const PLaser*>(e.object);
            if (e.part == Part1) DrawNodePart1(brush, n, e.factor);
            else DrawNodePart2(brush, n, e.factor);
            break;
        }
        // State entries stored the Attack base address, so the cast back to Attack fits both
        // bullets and nodes.
        default: DrawStateEntry(brush, *static_cast<const Attack*>(e.object), e.part); break;
        }
    });
    // Restores the kit's blend state after the last draw.
    brush.Reset();
}
