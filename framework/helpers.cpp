/*
 * Small helpers shared by the scenes. They cover float geometry through vmath arithmetic, signed
 * and unit random values built on GetRandomUpTo, fade and hue ramps, digit-image numbers, gradient
 * text and strips drawn through kit(), and small path, date and file-copy utilities. Apart from
 * the random source, they keep no state between calls. Angles follow one rule throughout: a
 * direction of angle a is (sin a, cos a), as RotateVector, CountFramesToFieldEdge and
 * DrawRotatedQuad use it. DrawGradientString ends with the clip rectangle at 0,0-800,600, and
 * DrawFanStrip ends with the blend mode set to none.
 */
#include "framework/helpers.h"

#include <cstring>
#include <ctime>
#include <string>

#include "framework/random.h"
#include "framework/vmath.h"
#include "platform/kit.h"

using vmath::Add;
using vmath::Div;
using vmath::Mul;
using vmath::Sub;

// ---- geometry ----------------------------------------------------------------

namespace {

// sqrt(max(s, 0.0001)) of a float sum, rounded to float.
float FlooredRoot(float s) {
    double v = s < 0.0001 ? 0.0001 : static_cast<double>(s);
    return vmath::F(vmath::Sqrt(v));
}

float SquaredLength(float x, float y) {
    float xx = Mul(x, x);
    float yy = Mul(y, y);
    return Add(xx, yy);
}

}  // namespace

float GetAngleTo(float x1, float y1, float x2, float y2) {
    float dx = Sub(x2, x1);
    float dy = Sub(y2, y1);
    return vmath::F(vmath::Atan2(dx, dy));
}

// The result is floored like GetVectorLength's, so two equal points are 0.01 apart, not 0.
float GetDistance(float x1, float y1, float x2, float y2) {
    float dy = Sub(y1, y2);
    float dx = Sub(x1, x2);
    float yy = Mul(dy, dy);
    float xx = Mul(dx, dx);
    return FlooredRoot(Add(yy, xx));
}

float GetVectorLength(float x, float y) { return FlooredRoot(SquaredLength(x, y)); }

// A zero vector stays zero, since it is divided by the floored length 0.01. A vector shorter than
// 0.01 comes out shorter than 1: length 0.005 becomes 0.5.
void NormalizeVector2D(float& x, float& y) {
    float len = FlooredRoot(SquaredLength(x, y));
    x = Div(x, len);
    y = Div(y, len);
}

// Adds theta to the angle in the (sin, cos) convention. Example: (0, 1) turned by pi/2 gives x =
// 1*1 + 0 = 1 and y = 0 - 0 = 0.
void RotateVector(float& x, float& y, float theta) {
    double s = vmath::Sin(theta);
    double c = vmath::Cos(theta);
    float ys = Mul(y, s);
    float xc = Mul(x, c);
    float yc = Mul(y, c);
    float xs = Mul(x, s);
    x = Add(ys, xc);
    y = Sub(yc, xs);
}

// Minutes of arc to radians. Example: 60 minutes gives 3.14159*60/60/180, about 0.01745, one
// degree.
void RotateVectorByMinutes(float& x, float& y, float minutes) {
    float t = Mul(minutes, 3.14159);
    t = Div(t, 60);
    t = Div(t, 180);
    RotateVector(x, y, t);
}

// Works in whole hundredths of a degree (truncated) and maps them into [-18000, 18000). Example: a
// = 4 gives 229.18 degrees, so i = 22918; then (22918+18000)%36000 - 18000 = -13082, which is
// -130.82 degrees, about -2.283 radians.
float WrapAngle(float a) {
    const float p = vmath::F(3.14159);
    float d = Mul(a, 180);
    d = Div(d, p);
    float h = Mul(d, 100);
    int32_t i = vmath::TruncToInt(h);
    // C++ % keeps the sign of the dividend, so a negative i is first moved into (0, 36000] before
    // the half-turn shift.
    if (i < 0) i = i % 36000 + 36000;
    int32_t j = static_cast<int32_t>((static_cast<int64_t>(i) + 18000) % 36000 - 18000);
    float q = Div(j, 100);
    float r = Mul(q, p);
    return Div(r, 180);
}

// The difference is wrapped into [-pi, pi), so the turn takes the shorter way, even across pi.
// Within one step it snaps onto target; otherwise the returned angle is not wrapped. Example: a =
// 3.0, target = -3.0 gives d of about -0.283, so a grows by step.
float TurnToward(float a, float target, float step) {
    float d = WrapAngle(Sub(a, target));
    float ad = d < 0 ? -d : d;
    if (ad < step) return target;
    return d > 0 ? Sub(a, step) : Add(a, step);
}

// Frames at unit speed until x reaches 10 or 430 or y reaches 10 or 550, chosen by the sign of
// each component; the smaller count wins. An axis with no movement counts 750. Example: (220, 280)
// with a = 0 gives tx = 750 and ty = 270, so 270.
float CountFramesToFieldEdge(float x, float y, float a) {
    double s = vmath::Sin(a);
    double c = vmath::Cos(a);
    float tx = 750;
    float ty = 750;
    if (s != 0) {
        float dx = Sub(s > 0 ? 430 : 10, x);
        tx = Div(dx, s);
    }
    if (c != 0) {
        float dy = Sub(c > 0 ? 550 : 10, y);
        ty = Div(dy, c);
    }
    return tx < ty ? tx : ty;
}

// ---- random helpers ------------------------------------------------------------

float GetRandom01() { return Div(GetRandomUpTo(100), 100); }

// n = 0 falls back to RandomSigned. Example n = 1: five = 5, k = 5, offset = trunc(41.5) = 41, so
// r = (GetRandomUpTo(16)+41) % 100.
float GetRandomSigned(int32_t n) {
    if (n == 0) return RandomSigned();
    // 5n in 32 bits as the game computes it; the window start is floor(8.3 k).
    int32_t five = static_cast<int32_t>(static_cast<uint32_t>(n) * 5u);
    int32_t k;
    // A negative 5n gives k in 1..13, not 0..12. Example: n = -13 gives five = -65, k = 13, offset
    // = trunc(107.9) = 107.
    if (five <= 0)
        k = 13 - static_cast<int32_t>((-static_cast<int64_t>(five)) % 13);
    else
        k = five % 13;
    int32_t offset = vmath::TruncToInt(Mul(8.3, k));
    // The % 100 wraps the window, and (r-50)/50 then lies between -1 and 0.98.
    int32_t r = (GetRandomUpTo(16) + offset) % 100;
    return Div(r - 50, 50);
}

// ---- ramps and colours -------------------------------------------------------------

int32_t ComputeAlphaFromRatio(int32_t a, int32_t b) {
    // The product is taken in 64 bits so a*255 cannot overflow. Example: a = 3, b = 4 gives 765/4
    // = 191; the result is clamped to 0..255.
    if (b == 0) return a > 0 ? 255 : 0;
    int64_t v = static_cast<int64_t>(a) * 255 / b;
    return static_cast<int32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Steps 0..10 ease out along a square root. Example: step 4 gives q = 0.4, root about 0.632, so a
// + 0.632(b-a). Any step of 10 or more returns b.
float InterpolateSqrt(float a, float b, int32_t step) {
    if (step <= 0) return a;
    if (step > 9) return b;
    float q = Div(step, 10);
    float root = vmath::Sqrtf(q);
    float d = Sub(b, a);
    float m = Mul(d, root);
    return Add(a, m);
}

// Rises at speedIn per frame after start and falls at the out speed toward end; the smaller of the
// two is capped at 1. Example: start 0, end 100, now 10, speed 0.05 gives in 0.5 and out 4.5, so
// 127.5*factor, which truncates to 127 for factor 1.
int32_t ComputeFadeAlpha(int32_t end, int32_t start, int32_t now, float speedIn, float factor,
                         float speedOut) {
    if (now < start || now > end) return 0;
    // An out speed within 0.0001 of zero means the fade-out uses speedIn.
    float outSpeed = (speedOut <= 0.0001 && speedOut >= -0.0001) ? speedIn : speedOut;
    float in = Mul(now - start, speedIn);
    float out = Mul(end - now, outSpeed);
    float m = 1;
    if (in < m) m = in;
    if (out < m) m = out;
    float v = Mul(m, 255);
    v = Mul(v, factor);
    return vmath::TruncToInt(v);
}

// A 1536-step hue wheel. Each channel rises over 256 steps, holds 255 for 512, falls over 256, and
// stays 0 for 512; green and blue lag by 512 and 1024. Example: h = 0 gives 0xFF00FF00, and h =
// 256 gives 0xFFFFFF00.
uint32_t MakeHueColor(int32_t h) {
    auto f = [](int64_t t) -> uint32_t {
        // The double modulo keeps negative hues on the wheel.
        int64_t u = ((t % 1536) + 1536) % 1536;
        if (u < 256) return static_cast<uint32_t>(u);
        if (u < 768) return 255;
        if (u < 1024) return static_cast<uint32_t>(1023 - u);
        return 0;
    };
    int64_t t = h;
    return 0xFF000000u + f(t) * 65536u + f(t + 512) * 256u + f(t + 1024);
}

void SetBlendWhite(int32_t mode, int32_t alpha) {
    // The clamped alpha becomes the top byte of a white tint. Example: 128 gives 0x80FFFFFF.
    uint32_t a = static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    kit().SetBlendAndTintPacked((a << 24) + 0xFFFFFFu, mode);
}

// ---- number drawing ----------------------------------------------------------------

namespace {

// The size of DrawNumber's digit buffer and the most digits ever drawn.
constexpr int kMaxDigits = 20;

// x advanced by a float width, held as an integer.
int32_t Advance(int32_t x, float w) { return vmath::TruncToInt(Add(x, w)); }

}  // namespace

// Example: ten digits of 1234567 without leading zeros give first = 3 and shown = 7. With
// separators and width 16, w = 112 + 16*2/2 = 128. Separators go before i = 4 (6 digits left) and
// i = 7 (3 left), drawing 1,234,567.
void DrawNumberDigits(int32_t x, int32_t y, const int32_t* set, const int32_t* digits,
                      int32_t count, int32_t width, int32_t height, int32_t alignment,
                      LeadingZeros leadingZeros, Separators separators, float scale) {
    if (!set || !digits || count <= 0) return;
    if (count > kMaxDigits) {
        digits += count - kMaxDigits;   // the last digits are the ones that count
        count = kMaxDigits;
    }
    // Leading zeros are skipped but the last digit always stays, so an all-zero number still draws
    // "0".
    int32_t first = 0;
    if (leadingZeros == LeadingZeros::No)
        while (first < count - 1 && digits[first] == 0) ++first;
    int32_t shown = count - first;

    int64_t w = static_cast<int64_t>(width) * shown;
    // Each group of three shown digits after the first adds one separator half a digit wide; this
    // is the same count the drawing loop places.
    if (separators == Separators::Yes) w += static_cast<int64_t>(width) * ((shown - 1) / 3) / 2;
    int32_t scaledW = vmath::TruncToInt(Mul(static_cast<double>(w), scale));
    if (alignment == AlignCenter)
        x -= scaledW / 2;
    else if (alignment == AlignRight)
        x -= scaledW;

    // Each Advance truncates. Example: width 25 at scale 0.5 steps 12 pixels a digit, while
    // scaledW is truncated once from the total.
    float digitW = Mul(width, scale);
    float sepW = Mul(Mul(width, 0.5), scale);
    int32_t bottom = vmath::TruncToInt(Add(y, Mul(height, scale)));
    for (int32_t i = first; i < count; ++i) {
        int32_t remaining = count - i;   // digits from this one to the right end
        // set[10] is the separator image. None goes before the first shown digit.
        if (separators == Separators::Yes && i > first && remaining % 3 == 0) {
            kit().DrawImageStretched(x, y, Advance(x, sepW), bottom, set[10], 1);
            x = Advance(x, sepW);
        }
        int32_t d = digits[i];
        // A value outside 0..9 leaves its place empty but still takes its width.
        if (d >= 0 && d <= 9) kit().DrawImageStretched(x, y, Advance(x, digitW), bottom, set[d], 1);
        x = Advance(x, digitW);
    }
}

// A negative value draws as 0. Higher digits that do not fit are dropped: 1234567 in 5 digits
// draws 34567.
void DrawNumber(int64_t value, int32_t x, int32_t y, const int32_t* set, int32_t width,
                int32_t height, int32_t digitCount, int32_t alignment, LeadingZeros leadingZeros,
                Separators separators, float scale) {
    if (digitCount <= 0) return;
    if (digitCount > kMaxDigits) digitCount = kMaxDigits;
    uint64_t v = value < 0 ? 0 : static_cast<uint64_t>(value);
    int32_t digits[kMaxDigits];
    for (int32_t i = digitCount - 1; i >= 0; --i) {
        digits[i] = static_cast<int32_t>(v % 10);
        v /= 10;
    }
    DrawNumberDigits(x, y, set, digits, digitCount, width, height, alignment, leadingZeros,
                     separators, scale);
}

// Ten digits, right-aligned at x, with leading zeros hidden.
void DrawTenDigitNumber(int64_t value, int32_t x, int32_t y, const int32_t* set, int32_t width,
                        int32_t height, Separators separators, float scale) {
    DrawNumber(value, x, y, set, width, height, 10, AlignRight, LeadingZeros::No, separators,
               scale);
}

// ---- text and strips -------------------------------------------------------------

void DrawGradientString(uint32_t from, uint32_t to, int32_t steps, const char* sjis,
                        int32_t font, int32_t x, int32_t y, int32_t height, uint32_t edgeColour) {
    // The text is drawn once per band, each band in a colour stepped from `from`. Integer steps
    // truncate: red 255 to 0 over 4 steps gives step -63, so the bands are 255, 192, 129 and 66,
    // never reaching 0.
    if (!sjis) return;
    if (steps < 1) steps = 1;
    auto channel = [](uint32_t c, int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); };
    int32_t stepR = (channel(to, 16) - channel(from, 16)) / steps;
    int32_t stepG = (channel(to, 8) - channel(from, 8)) / steps;
    int32_t stepB = (channel(to, 0) - channel(from, 0)) / steps;
    int32_t stripe = height / steps;
    for (int32_t i = 0; i < steps; ++i) {
        int32_t bottom = i == steps - 1 ? y + steps * stripe : y + height;
        // Each pass clips from its own band's top downward. Later passes overdraw the rows below,
        // so each band keeps its own colour.
        kit().SetClipRect(x, y + i * stripe, 800, bottom);
        uint32_t r = static_cast<uint32_t>(channel(from, 16) + i * stepR) & 0xFF;
        uint32_t g = static_cast<uint32_t>(channel(from, 8) + i * stepG) & 0xFF;
        uint32_t b = static_cast<uint32_t>(channel(from, 0) + i * stepB) & 0xFF;
        uint32_t colour = (from & 0xFF000000u) | (r << 16) | (g << 8) | b;
        kit().DrawTextWithFont(x, y, sjis, colour, font, edgeColour);
    }
    kit().SetClipRect(0, 0, 800, 600);
}

void DrawRotatedQuad(int32_t image, float x, float y, float a, float nearHalf, float farHalf,
                     float length) {
    // The angle is nudged by 0.001 at most 100 times, so the loop always ends.
    auto small = [](double v) { return v < 0.00001 && v > -0.00001; };
    // Nudge the angle off the axes so no edge of the quad degenerates.
    for (int guard = 0; guard < 100 && (small(vmath::Sin(a)) || small(vmath::Cos(a))); ++guard)
        a = Add(a, 0.001);
    double s = vmath::Sin(a);
    double c = vmath::Cos(a);
    // Side direction (-cos a, sin a): the image's right-hand side.
    float ex = Add(x, Mul(length, s));
    float ey = Add(y, Mul(length, c));
    float nsx = Mul(nearHalf, -c), nsy = Mul(nearHalf, s);
    float fsx = Mul(farHalf, -c), fsy = Mul(farHalf, s);
    auto T = [](float v) { return vmath::TruncToInt(v); };
    // Corners 1-4 take the image's top-left, top-right, bottom-right, bottom-left; the
    // start corners move up one pixel and the right-hand ones right one pixel.
    int32_t x1 = T(Sub(x, nsx)), y1 = T(Sub(y, nsy)) - 1;
    int32_t x2 = T(Add(x, nsx)) + 1, y2 = T(Add(y, nsy)) - 1;
    int32_t x3 = T(Add(ex, fsx)) + 1, y3 = T(Add(ey, fsy));
    int32_t x4 = T(Sub(ex, fsx)), y4 = T(Sub(ey, fsy));
    kit().DrawImageToQuad(x1, y1, x2, y2, x3, y3, x4, y4, image, 1);
}

void DrawFanStrip(int32_t rows, bool fromBottom, int32_t image, float curve, float fade,
                  float alpha) {
    constexpr int32_t kW = 240, kH = 180, kX = 50, kY = 100;
    if (rows < 0) rows = 0;
    if (rows > kH) rows = kH;
    if (rows > 0) {
        kit().SetBlendMode(kBlendAlpha, vmath::TruncToInt(Mul(alpha, 255)));
        // When fromBottom is set, the solid part is the image's bottom rows, drawn in place.
        int32_t top = fromBottom ? kH - rows : 0;
        kit().DrawImagePart(kX, kY + top, 0, top, kW, rows, image, 1);
    }
    for (int32_t i = 1; i <= kH - rows; ++i) {
        float fall = Mul(fade, i);
        float a = Mul(alpha, Sub(1, fall));
        a = Mul(a, 255);
        // The loop stops at the first row whose alpha turns negative, so later rows are never
        // drawn.
        if (a < 0) break;
        float bend = Mul(Mul(Mul(i, 0.5), curve), i);
        int32_t shift = vmath::TruncToInt(bend);
        // Fading rows run away from the solid part: upward and shifted right from the bottom,
        // downward and shifted left from the top.
        int32_t row = fromBottom ? kH - rows - i : rows + i - 1;
        int32_t dx = fromBottom ? shift : -shift;
        kit().SetBlendMode(kBlendAlpha, vmath::TruncToInt(a));
        kit().DrawImagePart(kX + dx, kY + row, 0, row, kW, 1, image, 1);
    }
    kit().SetBlendMode(kBlendNone, 0);
}

// ---- files and dates ---------------------------------------------------------------

bool MakeCurrentDirPath(char* out, size_t outSize, const char* gameName) {
    if (!out || outSize == 0) return false;
    // The buffer is emptied first, so every false return leaves an empty string.
    out[0] = 0;
    std::string full;
    if (!MapGamePathAbsolute(gameName, full)) return false;
    // The path must be within kMaxPathChars and fit outSize with its terminating zero.
    if (full.size() > kMaxPathChars || full.size() + 1 > outSize) return false;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return true;
}

int32_t GetTodayYmd() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    // Local date as year*10000 + month*100 + day; 0 when localtime_r fails.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Copies the first n bytes of the file to out. It is false when the file cannot be opened or
// sought, or is shorter than n. n = 0 copies nothing and returns true.
bool AppendFileToStream(int32_t n, std::FILE* out, const char* gamePath) {
    if (!out || !gamePath || n < 0) return false;
    char mapped[1024];
    if (!MapGamePath(gamePath, mapped, sizeof mapped)) return false;
    std::FILE* in = std::fopen(mapped, "rb");
    if (!in) return false;
    bool ok = std::fseek(in, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(in) : -1;
    ok = ok && size >= n && std::fseek(in, 0, SEEK_SET) == 0;
    char buffer[4096];
    for (int32_t left = n; ok && left > 0;) {
        // 4096-byte chunks, with a shorter final one.
        size_t chunk = left < static_cast<int32_t>(sizeof buffer) ? static_cast<size_t>(left)
                                                                   : sizeof buffer;
        // A chunk that fails to read or write ends the copy, but the earlier chunks stay written
        // to out.
        ok = std::fread(buffer, 1, chunk, in) == chunk &&
             std::fwrite(buffer, 1, chunk, out) == chunk;
        left -= static_cast<int32_t>(chunk);
    }
    std::fclose(in);
    return ok;
}
