/*
 * Builds and draws the two kinds of message: SpawnInformation and SpawnGlobalInfo put a kind and a
 * value into the field's two pools, and each object then carries its own age. Information::Update
 * advances a caption one frame, runs the few kinds that act over time (sliding a caption, emitting
 * falling petals, spawning title letters, skipping an introduction) and ends it once age passes
 * Lifetime. Both Draw methods choose a look by kind and derive alpha and position from age and
 * frames left. Each ends by resetting the blend and tint, so later draws do not inherit a kind's
 * blend mode.
 */
#include "stage/effects/messages.h"

#include <cstring>

#include "framework/game_state.h"
#include "framework/helpers.h"
#include "framework/image_table.h"
#include "framework/random.h"
#include "framework/resources.h"
#include "framework/vmath.h"
#include "platform/kit.h"
#include "stage/effects/particle.h"
#include "stage/field.h"
#include "stage/player/ship.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

namespace {

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
uint32_t White() { return MakeDisplayColor(255, 255, 255); }
uint32_t Dark() { return MakeDisplayColor(32, 32, 32); }

// Texts the stage's text box shows (three lines a message); the game writes none.
const char* const kGlobalInfoTexts[48] = {};

// sin(age x 3.14159 / L), as the falling-particle caption sweeps.
double Sweep(int32_t age, int32_t lifetime) {
    // age x pi / lifetime runs from 0 to pi over a caption's life, so the sine rises to 1 at
    // mid-life and back to 0; life 240 at age 120 gives 1.
    const float turned = Mul(static_cast<float>(age), 3.14159);
    return vmath::Sin(Div(turned, static_cast<float>(lifetime)));
}

}  // namespace

// ---- Information --------------------------------------------------------------------------

int32_t Information::Lifetime(int32_t kind) {
    switch (kind) {
    case 0: case 1: case 2: case 3: case 4: return 180;
    case 5: return 240;
    case 7: case 8: case 9: case 10: case 11: return 80;
    case 12: case 13: return 120;
    case 14: return 240;
    case 90: return 240;
    case 91: return 180;
    case 92: return 150;
    case 100: case 101: case 102: return 300;
    case 110: return 300;
    case 120: return 240;
    case 200: return 60;
    default: return 0;
    }
}

bool Information::Update() {
    // Age rises before the check, so a caption is kept through age == lifetime and ends on the
    // next update; kind 200, living 60 frames, is last drawn at age 60.
    ++age;
    const int32_t life = Lifetime();
    if (age > life) return false;
    // Read for every kind but used only by kind 120.
    const InputFrame& input = Field().input;
    switch (kind) {
    // value is the caption's horizontal travel, which DrawCaption halves. Over 180 frames ages
    // 1..19 add 58 down to 4 (589 in all), ages 20..160 add 1 each (141), and the last 20 frames
    // add 4 up to 61 (650), 1380 in total.
    case 0: case 1: case 2: case 3: case 4:
        // The caption slides in fast, creeps, and slides out fast.
        if (age < 20) value += 61 - 3 * age;
        else if (life - age >= 20) value += 1;
        else value += 61 - 3 * (life - age);
        break;
    // value gathers 40 x Sweep each frame and pays out one petal per 100, up to one every 2.5
    // frames at mid-life. The 100 is spent even when the pool is full, so petals are dropped
    // rather than queued, and the random draws happen only when a slot is free.
    case 90: {
        value += vmath::TruncToInt(Mul(40.0f, Sweep(age, life)));
        while (value >= 101) {
            if (Field().particleList.HasFreeSlot()) {
                const float r = RandomSigned();
                const int32_t k = GetRandomUpTo(1);
                // The start band is a signed draw times a spread that widens from 40 at either end
                // of the life to 100 at mid-life, centred on x = 280; petals start at y = -80.
                const float spread = Add(Mul(60.0f, Sweep(age, life)), 40.0f);
                const float px = Add(Mul(spread, r), 280.0f);
                const int32_t v = GetRandomUpTo(1000);
                SpawnParticle(ParticleKind::kPetal + k, px, -80, 0, 0, v);
            }
            value -= 100;
        }
        break;
    }
    case 91:
        // Three letters at ages 1, 26 and 51, stacked at y = 80, 160 and 240. The row is chosen by
        // value, -1 means no letter (row 3 holds two), and a value outside 0..3 falls back to
        // letter 0.
        if (age == 1 || age == 26 || age == 51) {
            static constexpr int32_t kLetters[4][3] = {{0, 1, 2}, {0, 3, 2}, {0, 4, 2}, {5, 2, -1}};
            const int32_t i = (age - 1) / 25;
            const int32_t v = value >= 0 && value <= 3 ? kLetters[value][i] : 0;
            if (v >= 0) SpawnParticle(ParticleKind::kTitleCall, 330, static_cast<float>(80 + 80 * i), 0, 0, v);
        }
        break;
    case 92:
        // One letter every 8 frames at ages 1..73, ten in all; indices up to firstColumn go in a
        // column at x = 260 from y = 120, the rest in a column at x = 200. Value 0 puts letters
        // 0..4 at y 120..336 and letter 5 at y 210; i + 10 x value picks the letter from the
        // value's set.
        if (age >= 1 && age <= 73 && (age - 1) % 8 == 0) {
            const int32_t i = (age - 1) / 8;
            const int32_t firstColumn = value == 0 ? 4 : value == 1 ? 5 : 9;
            const float px = i <= firstColumn ? 260.0f : 200.0f;
            const float py = static_cast<float>(i <= firstColumn ? 54 * i + 120 : 54 * i - 60);
            SpawnParticle(ParticleKind::kTitleCallLetter, px, py, 0, 0, i + 10 * value);
        }
        break;
    // Jumping to 200 leaves the last 40 of the 240 frames, the fade-out DrawIntroduction plays
    // from age 200. Shot counts on a press, the switch while held, and from age 200 on neither
    // does anything.
    case 120:
        // Shot or the polarity switch skips to the fade-out.
        if (((input.pressed & InputBit::Shot) || (input.buttons & InputBit::Switch)) && age < 200)
            age = 200;
        break;
    default: break;
    }
    return true;
}

void Information::DrawCaption(int32_t alpha) const {
    Kit& k = kit();
    // The text sits at StringTable 62 + kind. The dark copy drawn first, 2 pixels left and down,
    // is the shadow; both move left by half of value, 690 pixels over a 180-frame caption.
    const char* text = StringTable[62 + kind];
    const int32_t half = vmath::TruncToInt(Div(static_cast<float>(value), 2.0f));
    k.SetBlendMode(kBlendAlpha, Clamp255(alpha));
    k.DrawTextWithFont(380 - half, 518, text, Dark(), FontHandles.font24, 0);
    k.DrawTextWithFont(382 - half, 516, text, White(), FontHandles.font24, 0);
}

void Information::DrawTitleCall() const {
    Kit& k = kit();
    // n, 0..2 for kinds 100..102, picks the picture, the subtitle and the column.
    const int32_t n = kind - 100;
    const int32_t a = age;
    const int32_t picture = ImageTable.At(Cell::StageTitlePictures, n);
    // The picture sweeps in strip by strip, stands, and sweeps out.
    if (a < 90) {
        // The strip widens 2 pixels a frame to 178 at age 89; on the way out it narrows from 178
        // at age 211 to 0 at age 300.
        DrawFanStrip(a * 2, false, picture, Mul(static_cast<float>(90 - a), 0.004), 0.02f, 1.0f);
    } else if (a <= 210) {
        k.SetBlendMode(kBlendNone, 255);
        k.DrawImage(50, 100, picture, 1);
    } else {
        DrawFanStrip((300 - a) * 2, true, picture, Mul(static_cast<float>(a - 210), 0.004), 0.02f, 1.0f);
    }
    // The subtitle shows from age 20 to 120: 10a - 200 reaches 255 near age 46 and 1200 - 10a
    // falls to 0 at 120, while it slides left 0.4 pixels a frame from x = 120.
    k.SetBlendMode(kBlendAlpha, Clamp255(Min(10 * a - 200, 1200 - 10 * a)));
    const int32_t sx = vmath::TruncToInt(Sub(120.0f, Mul(0.4, static_cast<float>(a))));
    k.DrawImage(sx, 280, ImageTable.At(Cell::StageSubtitles, n), 1);
    // The column comes later, ages 100 to 280, ramping 7 a frame, and slides down 0.2 pixels a
    // frame at a fixed 288-pixel height.
    k.SetBlendMode(kBlendAlpha, Clamp255(Min(7 * a - 700, 1960 - 7 * a)));
    const int32_t drift = vmath::TruncToInt(Mul(0.2, static_cast<float>(a)));
    k.DrawImageStretched(280, 40 + drift, 328, 328 + drift, ImageTable.At(Cell::StageColumns, n), 1);
}

void Information::DrawIntroduction() const {
    Kit& k = kit();
    const int32_t a = age;
    // Only value 1 picks the second figure, names and banner; any other value picks the first.
    const int32_t v = value == 1 ? 1 : 0;
    // Alpha ramps to full at age 20 and fades over the last 20 frames, to 0 at 240.
    k.SetBlendMode(kBlendAlpha, Clamp255(Min(a, 240 - a) * 255 / 20));
    // d is 40 - a over the first 40 frames, 0 until age 200, then 200 - a, down to -40. At age 0
    // figure and names both sit at x = 150; they spread to 130 and 170 by age 40, hold, then
    // spread to 110 and 190 by age 240.
    const int32_t d = Min(Max(40 - a, 0), 200 - a);
    k.DrawImage(130 + d / 2, 150, ImageTable.At(Cell::StoryFigures, v), 1);
    k.DrawImage(170 - d / 2, 352, ImageTable.At(Cell::IntroNames, v), 1);
    // The epithet moves with the names but at 0.3 of d against their 0.5: x 158 at age 0, 170
    // while d is 0, 182 at age 240.
    const int32_t px = vmath::TruncToInt(Sub(170.0f, Mul(0.3, static_cast<float>(d))));
    if (v == 0) k.DrawImage(px, 380, ImageTable.At(Cell::VessaneEpithet), 1);
    else k.DrawImage(px - 120, 380, ImageTable.banner360, 1);
}

void Information::Draw() const {
    Kit& k = kit();
    const int32_t a = age;
    // Frames left, used by the fade-outs below.
    const int32_t r = Lifetime() - age;
    switch (kind) {
    case 0: case 1: {
        // The picture's left edge is 0.7 x value - 540 (or - 640 for kind 1), so it tracks the
        // caption's slide; value 589 after the slide-in puts kind 0's edge near -128.
        const float shift = Mul(0.7, static_cast<float>(value));
        const int32_t b = vmath::TruncToInt(Sub(shift, kind == 0 ? 540.0f : 640.0f));
        k.SetBlendMode(kBlendAlpha, Clamp255(ComputeFadeAlpha(180, 0, a, 0.1f, 0.85f, 0.04f)));
        k.DrawImageStretched(b, 70, b + 720, 550, ImageTable.At(Cell::BombPictures, kind), 1);
        // Alpha climbs 10 a frame to a cap of 191 and falls 10 a frame over the last frames; kinds
        // 3 and 4 cap at 244 instead.
        DrawCaption(Min(Min(10 * a, 191), 10 * r));
        break;
    }
    case 2: DrawCaption(Min(Min(10 * a, 191), 10 * r)); break;
    case 3: case 4: DrawCaption(Min(Min(10 * a, 244), 10 * r)); break;
    case 5: {
        // Value 4 picks the second boss's picture, any other value the first.
        const bool second = value == 4;
        const int32_t picture = ImageTable.At(second ? Cell::SpellPictureSprelle : Cell::SpellPictureVessane);
        const int32_t life = Lifetime();
        k.SetBlendMode(kBlendAlpha, Clamp255(ComputeFadeAlpha(life - 40, 5, a, 0.08f, 0.35f, 0)));
        if (second) k.DrawImageStretched(100, -100, 700, 1100, picture, 1);
        else k.DrawImageStretched(0, -100, 800, 1100, picture, 1);
        // A smaller copy rises one pixel a frame (top = 200 - age) over the tall one, with its own
        // fade.
        k.SetBlendMode(kBlendAlpha, Clamp255(ComputeFadeAlpha(life - 60, 25, a, 0.05f, 0.9f, 0)));
        const int32_t top = 200 - a;
        if (second) k.DrawImageStretched(130, top, 430, top + 600, picture, 1);
        else k.DrawImageStretched(80, top, 480, top + 600, picture, 1);
        break;
    }
    case 7: case 8: case 9: case 10: case 11: {
        // Both ramps are 20 a frame, so the word is fully shown from about age 13 until 13 frames
        // before the end of its 80.
        k.SetBlendMode(kBlendAlpha, Clamp255(Min(20 * a, 20 * r)));
        const int32_t word = kind == 11 ? ImageTable.At(Cell::HomingBreakWord)
                                        : ImageTable.At(Cell::AttackResultWords, kind - 7);
        k.DrawImage(90, 120, word, 1);
        DrawNumber(value, 350, 130, ImageTable.Set(Cell::Digits20), 14, 30, 8, AlignRight, LeadingZeros::No,
                   Separators::Yes, 1.0f);
        break;
    }
    case 100: case 101: case 102: DrawTitleCall(); break;
    case 110: {
        // The 300 is the kind's lifetime written out. Each line is right-aligned to an edge that
        // moves left 0.1 pixels a frame from x = 420, and a value above 5 adds a second line,
        // StringTable 121 + value.
        k.SetBlendMode(kBlendAlpha, Clamp255(Min(Min(10 * a, 255), 10 * (300 - a))));
        const int32_t right = vmath::TruncToInt(Sub(420.0f, Mul(0.1, static_cast<float>(a))));
        const int32_t lines = value > 5 ? 2 : 1;
        for (int32_t i = 0; i < lines; ++i) {
            const char* text = StringTable[120 + value + i];
            const int32_t w = k.MeasureTextWidth(text, static_cast<int>(std::strlen(text)), FontHandles.font24);
            const int32_t y = 516 + 28 * i;
            k.DrawTextWithFont(right - w + 2, y + 2, text, Dark(), FontHandles.font24, 0);
            k.DrawTextWithFont(right - w, y, text, MakeDisplayColor(191, 191, 255), FontHandles.font24, 0);
        }
        break;
    }
    case 120: DrawIntroduction(); break;
    case 200: {
        // Without a ship nothing is drawn. Alpha falls with the square of age, to 15 at age 60;
        // the mark starts 45 pixels left of the ship and moves right one pixel a frame relative to
        // it.
        const MyShip* s = Field().Ship();
        if (!s) break;
        k.SetBlendMode(kBlendAlpha, Clamp255(255 - a * a / 15));
        const int32_t px = vmath::TruncToInt(Add(s->x, static_cast<float>(a - 45)));
        const int32_t py = vmath::TruncToInt(Add(s->y, 30.0f));
        k.DrawImage(px, py, ImageTable.At(Cell::RibbonMark), 1);
        break;
    }
    default: break;
    }
    k.ResetBlendAndTint();
}

void SpawnInformation(int32_t kind, int32_t value) {
    // The pool builds the Information from kind and value.
    Field().informationList.Spawn(kind, value);
}

// ---- GlobalInfo ---------------------------------------------------------------------------

int32_t GlobalInfo::Lifetime(int32_t kind) {
    // Unlisted kinds return 0.
    switch (kind) {
    case 1: case 3: case 5: return 120;
    case 2: case 4: case 11: return 100;
    case 10: return 150;
    case 20: return 300;
    case 21: return 180;
    default: return 0;
    }
}

void GlobalInfo::DrawValue() const {
    const int32_t a = age;
    const int32_t r = FramesLeft();
    // Alpha is 10 x min(age, frames left), full from age 26 until 26 frames before the end.
    kit().SetBlendMode(kBlendAlpha, Clamp255(2 * Min(5 * a, 5 * r)));
    DrawTenDigitNumber(value, 740, 120, ImageTable.Set(Cell::Digits40), 40, 60, Separators::Yes, 0.8f);
}

void GlobalInfo::DrawResultBanner() const {
    Kit& k = kit();
    struct Piece {
        int32_t image;
        int32_t x1, y1, x2, y2;
    };
    Piece pieces[4] = {};
    int32_t count = 3;
    // Kind 1 takes tile set 0, kind 3 set 2, kind 5 set 3, and kinds 2 and 4 share set 1;
    // kCaptions is indexed by kind directly, so Draw's kinds 1..5 read only its entries 1..5.
    const int32_t tiles = kind == 1 ? 0 : kind == 3 ? 2 : kind == 5 ? 3 : 1;
    static constexpr Cell kTiles[4] = {Cell::TilesWellDone, Cell::TilesBreakThrough, Cell::TilesFinished,
                                       Cell::TilesDestroyed};
    static constexpr Cell kCaptions[6] = {Cell::CaptionCaptured, Cell::CaptionCaptured, Cell::CaptionCleared,
                                          Cell::CaptionTimeOut, Cell::CaptionBroken, Cell::CaptionHoming};
    pieces[0] = {ImageTable.At(kTiles[tiles], 0), 298, 5, 412, 118};
    pieces[1] = {ImageTable.At(kTiles[tiles], 1), 358, 98, 472, 212};
    // The vertical caption beside the two glyphs; a time-out's drops in.
    const int32_t drop = kind == 3 && age < 20 ? (20 - age) * 8 : 0;
    pieces[2] = {ImageTable.At(kCaptions[kind]), 482, 10 - drop, 562, 170 - drop};
    if (kind == 5) {
        pieces[3] = {ImageTable.At(Cell::CaptionBroken), 566, 10, 646, 170};
        count = 4;
    }
    // Zoom in over 10 frames, hold, then shrink toward the corner and fade.
    const int32_t shrinkFrom = kind == 5 ? 100 : 75;
    float scale = 1.0f;
    int32_t alpha = 255;
    float towardX = 385.0f, towardY = 108.0f;
    if (age < 10) {
        scale = Add(1.0f, Mul(static_cast<float>(10 - age), 0.1));
        alpha = 25 * age;
    } else if (age >= shrinkFrom) {
        const int32_t t = age - shrinkFrom;
        scale = Sub(1.0f, Mul(static_cast<float>(t), 0.04));
        if (scale < 0) scale = 0;
        alpha = 255 - 12 * t;
        const float pull = Sub(1.0f, scale);
        towardX = Add(385.0f, Mul(Sub(210.0f, 385.0f), pull));
        towardY = Add(108.0f, Mul(Sub(28.0f, 108.0f), pull));
    }
    alpha = Clamp255(alpha);
    // Each corner maps to anchor + (v - (385, 108)) x scale, so the banner scales about (385, 108)
    // while that point moves toward the corner.
    auto place = [&](const Piece& p, int32_t image) {
        auto sx = [&](int32_t v) {
            return vmath::TruncToInt(Add(towardX, Mul(Sub(static_cast<float>(v), 385.0f), scale)));
        };
        auto sy = [&](int32_t v) {
            return vmath::TruncToInt(Add(towardY, Mul(Sub(static_cast<float>(v), 108.0f), scale)));
        };
        k.DrawImageStretched(sx(p.x1), sy(p.y1), sx(p.x2), sy(p.y2), image, 1);
    };
    k.SetBlendMode(kBlendAlpha, alpha);
    for (int32_t i = 0; i < count; ++i) place(pieces[i], pieces[i].image);
    if (kind == 5) {
        // The broken banner shines: its white copies added over it.
        k.SetBlendMode(kBlendAdd, alpha);
        for (int32_t i = 0; i < count; ++i) place(pieces[i], ImageTable.flashCopies[i]);
    }
    // Kinds 1 and 5 add two glares from age 31 through 30 + span - 1 at 255 x sin², peaking
    // halfway: kind 1 at age 45 gives 255.
    if (kind == 1 || kind == 5) {
        const int32_t span = kind == 5 ? 50 : 30;
        if (age > 30 && age < 30 + span) {
            const float phase = Div(Mul(3.14159, static_cast<float>(age - 30)), static_cast<float>(span));
            const float s = vmath::F(vmath::Sin(phase));
            const float glow = Mul(Mul(255.0f, s), s);
            k.SetBlendMode(kBlendAdd, Clamp255(vmath::TruncToInt(glow)));
            k.DrawImage(290, 30, ImageTable.Of(Pic::Glare), 1);
            k.DrawImage(230, 30, ImageTable.Of(Pic::Glare), 1);
        }
    }
    // The bonus is drawn last, over the banner, with its own alpha.
    DrawValue();
}

void GlobalInfo::DrawAbsorbTally() const {
    Kit& k = kit();
    const StageField& s = Field();
    if (!s.IsOpen()) return;
    const int32_t a = age;
    const int32_t r = FramesLeft();
    const int32_t in = Min(a, 12);
    const int32_t out = Min(r, 12);
    // x slides from 384 to 450 over the first 12 frames and back over the last 12.
    const int32_t t = 384 + 66 * Min(in, out) / 12;
    // Alpha 23 x frames - 21: 2 at age 1, full by age 12.
    k.SetBlendMode(kBlendAlpha, Clamp255(Min(23 * a - 21, 23 * r - 21)));
    DrawNumber(s.absorbCount, t, 90, ImageTable.Set(Cell::Digits20), 20, 30, 5, AlignRight, LeadingZeros::No,
               Separators::No, 1.0f);
    // The value sum appears at age 100 and fades in over 10 frames.
    if (a >= 100) {
        k.SetBlendMode(kBlendAlpha, Clamp255(Min((a - 100) * 255 / 10, 23 * r - 21)));
        DrawNumber(s.absorbValueSum, 450, 122, ImageTable.Set(Cell::Digits14), 14, 20, 8, AlignRight,
                   LeadingZeros::No, Separators::No, 1.0f);
        k.DrawImage(452, 122, ImageTable.At(Cell::AbsorbPts), 1);
    }
}

void GlobalInfo::DrawCutIn() const {
    Kit& k = kit();
    const int32_t a = age;
    // Values outside 0..1 show pair 0.
    const int32_t c = value >= 0 && value <= 1 ? value : 0;
    // The two halves slide in from the right over 6 frames and leave over the next 6.
    const int32_t shift = a < 6 ? (6 - a) * 150 : -(a - 6) * 150;
    // At age 0 the halves are 900 pixels right, in place at age 6 and 750 pixels left at age 11;
    // from age 12 they are not drawn.
    if (a < 12) {
        k.SetBlendMode(kBlendAlpha, 255);
        k.DrawImage(-50 + shift, 0, ImageTable.At(Cell::ForceOutHalves, 2 * c), 1);
        k.DrawImage(400 + shift, 0, ImageTable.At(Cell::ForceOutHalves, 2 * c + 1), 1);
    }
    if (a >= 3 && a <= 16) {
        // The back glow grows from 0.4 at age 3 to 1.96 at age 16 while its alpha falls 18 a
        // frame, to 21.
        const double zoom = 0.4 + 0.12 * (a - 3);
        k.SetBlendMode(kBlendAdd, Clamp255(255 - 18 * (a - 3)));
        k.DrawImageRotated(670, 470, zoom, 0, ImageTable.Of(Pic::CutinBack), 1, 0);
        k.DrawImageRotated(670, 470, zoom * 0.8, 0, ImageTable.Of(Pic::CutinBackLight), 1, 0);
    }
    if (a >= 6) {
        // Speed lines and a light bar fly in, then drift off.
        const int32_t fly = a < 12 ? (12 - a) * 60 : -(a - 12) * 8;
        k.SetBlendMode(kBlendAdd, Clamp255(255 - 6 * Max(a - 12, 0)));
        k.DrawImage(300 + fly, 360, ImageTable.At(Cell::CutinLines, 0), 1);
        k.DrawImage(200 - fly, 420, ImageTable.At(Cell::CutinLines, 1), 1);
        k.DrawImage(280 + fly / 2, 500, ImageTable.Of(Pic::RectLight), 1);
    }
}

void GlobalInfo::Draw() const {
    Kit& k = kit();
    switch (kind) {
    case 1: case 2: case 3: case 4: case 5: DrawResultBanner(); break;
    case 10: DrawAbsorbTally(); break;
    case 11: DrawCutIn(); break;
    case 20:
        // 16 messages of three lines fill the 48 entries; other values draw nothing, and a null
        // line is drawn as an empty string.
        if (value < 0 || value > 15) break;
        k.SetBlendMode(kBlendNone, 255);
        k.DrawRectangle(120, 200, 590, 316, White(), 1);
        for (int32_t i = 0; i < 3; ++i) {
            const char* text = kGlobalInfoTexts[3 * value + i];
            k.DrawTextWithFont(150, 220 + 30 * i, text ? text : "", MakeDisplayColor(16, 16, 16), FontHandles.font18, 0);
        }
        break;
    case 21:
        // Blinks on a 46-frame cycle, 23 frames shown and 23 hidden; value 1 centres it at (155,
        // 150), any other value at (260, 180).
        if (age % 46 <= 22) {
            const int32_t cx = value == 1 ? 155 : 260;
            const int32_t cy = value == 1 ? 150 : 180;
            k.SetBlendMode(kBlendAlpha, 255);
            k.DrawImageStretched(cx - 30, cy - 30, cx + 30, cy + 30, ImageTable.At(Cell::WarningMark), 1);
        }
        break;
    default: break;
    }
    k.ResetBlendAndTint();
}

void SpawnGlobalInfo(int32_t kind, int32_t value) {
    Field().globalInfoList.Spawn(kind, value);
}
