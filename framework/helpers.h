// Small shared functions: the angle convention and vector arithmetic of every
// moving object, random helpers over GetRandomUpTo, fade ramps and colours,
// number drawing with digit images, gradient text, and a few file and date helpers.
//
// Angles are radians; 0 points down the screen (+y) and angles grow toward +x, so a
// velocity at angle a with speed s is (s sin a, s cos a). The geometry and random
// helpers are part of the simulation: every step is rounded to float.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- geometry ----------------------------------------------------------------

// Angle from point 1 toward point 2: atan2(x2 - x1, y2 - y1).
float GetAngleTo(float x1, float y1, float x2, float y2);
// sqrt(max(dy^2 + dx^2, 0.0001)): never below 0.01.
float GetDistance(float x1, float y1, float x2, float y2);
// sqrt(max(x^2 + y^2, 0.0001)).
float GetVectorLength(float x, float y);
// Divides both parts by GetVectorLength of the values before the call.
void NormalizeVector2D(float& x, float& y);
// Adds theta to the vector's angle: x' = y sin t + x cos t, y' = y cos t - x sin t.
void RotateVector(float& x, float& y, float theta);
// The same with theta in sixtieths of a degree (theta = m x 3.14159 / 60 / 180).
void RotateVectorByMinutes(float& x, float& y, float minutes);
// The angle mapped into [-180, 180) degrees at 0.01-degree precision (3.14159 for pi).
float WrapAngle(float a);
// Turns a toward target by at most step: target when closer than step.
float TurnToward(float a, float target, float step);
// Frames until a point moving at unit speed along a leaves the box x 10..430,
// y 10..550 (750 along an axis it does not move on).
float CountFramesToFieldEdge(float x, float y, float a);

// ---- random helpers (each is exactly one GetRandomUpTo draw) -------------------

// 0.00 .. 1.00 in steps of 0.01.
float GetRandom01();
// n = 0: -1.00 .. 1.00 in steps of 0.02; otherwise a window of 17 steps placed by n.
float GetRandomSigned(int32_t n);

// ---- ramps and colours -----------------------------------------------------------

// a x 255 / b clamped to 0..255 (255 for b = 0 and a > 0, else 0 for b = 0).
int32_t ComputeAlphaFromRatio(int32_t a, int32_t b);
// a for step <= 0, b for step > 9, else a + (b - a) sqrt(step / 10).
float InterpolateSqrt(float a, float b, int32_t step);
// Fade in from start at speedIn, fade out toward end at speedOut (speedIn when
// speedOut is about 0), scaled by factor: 0..255 x factor; 0 outside start..end.
int32_t ComputeFadeAlpha(int32_t end, int32_t start, int32_t now, float speedIn, float factor,
                         float speedOut);
// Opaque colour 0xFFRRGGBB on a six-sector wheel of 1536 steps: 0 green, 512 red,
// 1024 blue.
uint32_t MakeHueColor(int32_t h);
// The blend mode with that alpha (0..255) and a white tint.
void SetBlendWhite(int32_t mode, int32_t alpha);

// ---- number drawing ------------------------------------------------------------
// A digit set is an image table group: entries 0-9 are the digit images and entry
// 10 the separator (the caller passes the group's first handle, for example
// ImageTable.digits20). Digits are drawn stretched to width x height times scale,
// transparent. Alignment: 0 left edge at x, 1 centred on x, 2 right edge at x.

enum NumberAlign : int32_t { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
// The two switches of a number, each its own type so they cannot trade places.
enum class LeadingZeros : bool { No = false, Yes = true };
enum class Separators : bool { No = false, Yes = true };

// The last `digitCount` decimal digits of value, most significant first. Without
// leading zeros the leading zero digits are dropped (the last digit always shows);
// with separators a half-width separator goes before each group of three counted
// from the right. Negative values draw as 0.
void DrawNumber(int64_t value, int32_t x, int32_t y, const int32_t* set, int32_t width,
                int32_t height, int32_t digitCount, int32_t alignment, LeadingZeros leadingZeros,
                Separators separators, float scale);
// The same on a ready array of `count` digits (0..9), most significant first.
void DrawNumberDigits(int32_t x, int32_t y, const int32_t* set, const int32_t* digits,
                      int32_t count, int32_t width, int32_t height, int32_t alignment,
                      LeadingZeros leadingZeros, Separators separators, float scale);
// The value as up to ten digits, right-aligned at x, without leading zeros.
void DrawTenDigitNumber(int64_t value, int32_t x, int32_t y, const int32_t* set, int32_t width,
                        int32_t height, Separators separators, float scale);

// ---- text and strips -------------------------------------------------------------

// Draws the text at (x, y) in `steps` horizontal stripes over `height` pixels, the
// colour stepping from `from` to `to`; the clip is back at 0,0-800,600 afterwards.
void DrawGradientString(uint32_t from, uint32_t to, int32_t steps, const char* sjis,
                        int32_t font, int32_t x, int32_t y, int32_t height, uint32_t edgeColour);
// Draws the image on a quad from (x, y) along angle a for `length` pixels, half-width
// nearHalf at the start and farHalf at the end.
void DrawRotatedQuad(int32_t image, float x, float y, float a, float nearHalf, float farHalf,
                     float length);
// Reveals a 240x180 picture at (50, 100): the first `rows` rows (from the top, or the
// bottom when fromBottom) as one block at alpha, then the other rows one by one,
// bent sideways by curve and fading by fade a row. Blending returns to mode 0.
void DrawFanStrip(int32_t rows, bool fromBottom, int32_t image, float curve, float fade,
                  float alpha);

// ---- files and dates ---------------------------------------------------------------

// Longest path MakeCurrentDirPath builds, in bytes without the terminator.
constexpr size_t kMaxPathChars = 259;
// The file-system path of a game path in the current folder (current folder + "/"
// + name). False, with out empty, when it would exceed kMaxPathChars or outSize, or
// when the name leaves the folder.
bool MakeCurrentDirPath(char* out, size_t outSize, const char* gameName);
// The local date as year x 10000 + month x 100 + day.
int32_t GetTodayYmd();
// Copies the first n bytes of the file (a game path) to the stream. False when the
// stream is missing, the file cannot be opened or is shorter than n, or a write
// fails; nothing is padded.
bool AppendFileToStream(int32_t n, std::FILE* out, const char* gamePath);
