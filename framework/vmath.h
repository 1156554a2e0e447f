// Reproducible arithmetic for the simulation: sine, cosine and arctangent built
// from IEEE basic operations only (the same bits on every machine), the one
// float-to-int conversion, and helpers that round every step to float.
#pragma once

#include <climits>

namespace vmath {

double Sin(double x);
double Cos(double x);
double Atan2(double y, double x);
double Atan(double x);

// Square root is an IEEE basic operation; this keeps callers off <cmath>.
double Sqrt(double x);
float Sqrtf(float x);

// Truncation toward zero; NaN and values outside int give INT_MIN.
int TruncToInt(double v);

// Single-precision steps. Each rounds its exact (double) result to float once,
// so a double constant operand takes part unrounded.
inline float F(double v) { return static_cast<float>(v); }
inline float Add(double a, double b) { return static_cast<float>(a + b); }
inline float Sub(double a, double b) { return static_cast<float>(a - b); }
inline float Mul(double a, double b) { return static_cast<float>(a * b); }
inline float Div(double a, double b) { return static_cast<float>(a / b); }

// The game's circle constants: decimal values, never pi at full precision.
constexpr double kPi = 3.14159;
constexpr double kTwoPi = 6.28318;
constexpr double kHalfPi = 1.570795;
constexpr double kQuarterPi = 0.7853975;

}  // namespace vmath
