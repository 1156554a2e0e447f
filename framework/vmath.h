// Reproducible arithmetic for the simulation: sine, cosine and arctangent built
// from IEEE basic operations only (the same bits on every machine), the one
// float-to-int conversion, and helpers that round every step to float.
#pragma once

#include <bit>
#include <cfloat>
#include <climits>
#include <cstdint>

// Every float step must be evaluated in float (no wider intermediates), or the
// simulation would compute other bits on other machines.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in float");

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

// Single-precision steps. Each rounds its exact result to float once, so a
// double constant operand takes part unrounded. The double result alone can
// round the wrong way: when it lies exactly halfway between two floats, the
// exact result may lie just to one side of it. Only then (and for results
// below float's normal range, where the halfway points lie elsewhere) the step
// works out the exact error of the double result and rounds by it.
namespace detail {
// True when converting the double result d to float may differ from rounding
// the exact result.
inline bool MayRoundTwice(double d) {
    const uint64_t b = std::bit_cast<uint64_t>(d);
    const uint32_t e = static_cast<uint32_t>(b >> 52) & 0x7FF;
    if (e == 0 || e > 1023 + 127) return false;   // zero, far below or beyond float's range, NaN
    if (e < 1023 - 126) return true;              // float's subnormal range
    return (b & 0x1FFFFFFF) == 0x10000000;        // halfway between two floats
}
float AddSlow(double a, double b, double s);
float MulSlow(double a, double b, double p);
float DivSlow(double a, double b, double q);
}  // namespace detail

// A double value rounded to float (the value itself is exact: one rounding).
inline float F(double v) { return static_cast<float>(v); }
inline float Add(double a, double b) {
    const double s = a + b;
    return detail::MayRoundTwice(s) ? detail::AddSlow(a, b, s) : static_cast<float>(s);
}
inline float Sub(double a, double b) { return Add(a, -b); }
inline float Mul(double a, double b) {
    const double p = a * b;
    return detail::MayRoundTwice(p) ? detail::MulSlow(a, b, p) : static_cast<float>(p);
}
inline float Div(double a, double b) {
    const double q = a / b;
    return detail::MayRoundTwice(q) ? detail::DivSlow(a, b, q) : static_cast<float>(q);
}

// The game's circle constants: decimal values, never pi at full precision.
constexpr double kPi = 3.14159;
constexpr double kTwoPi = 6.28318;
constexpr double kHalfPi = 1.570795;
constexpr double kQuarterPi = 0.7853975;

}  // namespace vmath
