// Sine, cosine and arctangent from IEEE basic operations only. Range reduction
// splits pi/2 into three parts (Cody-Waite), which is exact to well past the
// game's range of angles; the kernels are minimax polynomials on [-pi/4, pi/4].
#include "framework/vmath.h"

#include <cstdint>
#include <cstring>

namespace vmath {
namespace {

inline uint64_t Bits(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
inline double FromBits(uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}
inline uint32_t High(double x) { return static_cast<uint32_t>(Bits(x) >> 32); }
inline double Abs(double x) { return FromBits(Bits(x) & 0x7FFFFFFFFFFFFFFFULL); }
inline bool IsNan(double x) { return x != x; }
inline double Pow2(int k) { return FromBits(static_cast<uint64_t>(k + 1023) << 52); }   // normal k only

// sin(x + y) on |x| <= pi/4, y the tail of x.
double KernelSin(double x, double y, bool hasTail) {
    const double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                 S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    if ((High(x) & 0x7FFFFFFF) < 0x3E400000) return x;   // |x| < 2^-27
    double z = x * x;
    double v = z * x;
    double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    if (!hasTail) return x + v * (S1 + z * r);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) on |x| <= pi/4.
double KernelCos(double x, double y) {
    const double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                 C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    uint32_t ix = High(x) & 0x7FFFFFFF;
    if (ix < 0x3E400000) return 1.0;
    double z = x * x;
    double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    if (ix < 0x3FD33333) return 1.0 - (0.5 * z - (z * r - x * y));   // |x| < 0.3
    double qx = ix > 0x3FE90000 ? 0.28125 : FromBits(static_cast<uint64_t>(ix - 0x00200000) << 32);
    double hz = 0.5 * z - qx;
    double a = 1.0 - qx;
    return a - (hz - (z * r - x * y));
}

// x = n * pi/2 + (y0 + y1); returns n. Valid for |x| < 2^19 * pi/2; beyond that
// (far outside any game angle) the reduction loses accuracy gracefully.
int RemPio2(double x, double& y0, double& y1) {
    const double invpio2 = 6.36619772367581382433e-01;
    const double pio2_1 = 1.57079632673412561417e+00, pio2_1t = 6.07710050650619224932e-11;
    const double pio2_2 = 6.07710050630396597660e-11, pio2_2t = 2.02226624879595063154e-21;
    const double pio2_3 = 2.02226624871116645580e-21, pio2_3t = 8.47842766036889956997e-32;
    const double toInt = 6755399441055744.0;   // 1.5 * 2^52: round to nearest integer
    double t = Abs(x);
    double fn = (t * invpio2 + toInt) - toInt;
    if (x < 0) fn = -fn;
    int n = static_cast<int>(fn);
    double r = x - fn * pio2_1;
    double w = fn * pio2_1t;
    y0 = r - w;
    int j = static_cast<int>((High(x) >> 20) & 0x7FF);
    int i = j - static_cast<int>((High(y0) >> 20) & 0x7FF);
    if (i > 16) {   // second iteration: 118 bits of pi/2
        t = r;
        w = fn * pio2_2;
        r = t - w;
        w = fn * pio2_2t - ((t - r) - w);
        y0 = r - w;
        i = j - static_cast<int>((High(y0) >> 20) & 0x7FF);
        if (i > 49) {   // third iteration: 151 bits
            t = r;
            w = fn * pio2_3;
            r = t - w;
            w = fn * pio2_3t - ((t - r) - w);
            y0 = r - w;
        }
    }
    y1 = (r - y0) - w;
    return n;
}

}  // namespace

double Sin(double x) {
    uint32_t ix = High(x) & 0x7FFFFFFF;
    if (ix <= 0x3FE921FB) return KernelSin(x, 0.0, false);
    if (ix >= 0x7FF00000) return x - x;   // NaN or infinity
    double y0, y1;
    int n = RemPio2(x, y0, y1);
    switch (n & 3) {
        case 0: return KernelSin(y0, y1, true);
        case 1: return KernelCos(y0, y1);
        case 2: return -KernelSin(y0, y1, true);
        default: return -KernelCos(y0, y1);
    }
}

double Cos(double x) {
    uint32_t ix = High(x) & 0x7FFFFFFF;
    if (ix <= 0x3FE921FB) return KernelCos(x, 0.0);
    if (ix >= 0x7FF00000) return x - x;
    double y0, y1;
    int n = RemPio2(x, y0, y1);
    switch (n & 3) {
        case 0: return KernelCos(y0, y1);
        case 1: return -KernelSin(y0, y1, true);
        case 2: return -KernelCos(y0, y1);
        default: return KernelSin(y0, y1, true);
    }
}

double Atan(double x) {
    static const double atanhi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                    9.82793723247329054082e-01, 1.57079632679489655800e+00};
    static const double atanlo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                    1.39033110312309984516e-17, 6.12323399573676603587e-17};
    static const double aT[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01,
                                1.42857142725034663711e-01,  -1.11111104054623557880e-01,
                                9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                                6.66107313738753120669e-02,  -5.83357013379057348645e-02,
                                4.97687799461593236017e-02,  -3.65315727442169155270e-02,
                                1.62858201153657823623e-02};
    uint32_t hx = High(x);
    uint32_t ix = hx & 0x7FFFFFFF;
    if (ix >= 0x44100000) {   // |x| >= 2^66
        if (IsNan(x)) return x + x;
        return (hx >> 31) ? -atanhi[3] - atanlo[3] : atanhi[3] + atanlo[3];
    }
    int id;
    if (ix < 0x3FDC0000) {   // |x| < 0.4375
        if (ix < 0x3E400000) return x;
        id = -1;
    } else {
        x = Abs(x);
        if (ix < 0x3FF30000) {        // |x| < 1.1875
            if (ix < 0x3FE60000) {    // 7/16 <= |x| < 11/16
                id = 0;
                x = (2.0 * x - 1.0) / (2.0 + x);
            } else {
                id = 1;
                x = (x - 1.0) / (x + 1.0);
            }
        } else if (ix < 0x40038000) {   // |x| < 2.4375
            id = 2;
            x = (x - 1.5) / (1.0 + 1.5 * x);
        } else {
            id = 3;
            x = -1.0 / x;
        }
    }
    double z = x * x;
    double w = z * z;
    double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0) return x - x * (s1 + s2);
    z = atanhi[id] - ((x * (s1 + s2) - atanlo[id]) - x);
    return (hx >> 31) ? -z : z;
}

double Atan2(double y, double x) {
    const double pi_o_4 = 7.8539816339744827900E-01, pi_o_2 = 1.5707963267948965580E+00,
                 pi = 3.1415926535897931160E+00, pi_lo = 1.2246467991473531772E-16,
                 tiny = 1.0e-300;
    if (IsNan(x) || IsNan(y)) return x + y;
    uint64_t bx = Bits(x), by = Bits(y);
    bool xneg = (bx >> 63) != 0, yneg = (by >> 63) != 0;
    double ax = Abs(x), ay = Abs(y);
    if (x == 1.0) return Atan(y);
    int m = (yneg ? 1 : 0) | (xneg ? 2 : 0);
    if (ay == 0.0) {
        switch (m) {
            case 0:
            case 1: return y;                  // atan(+-0, +anything) = +-0
            case 2: return pi + tiny;          // atan(+0, -anything) = pi
            default: return -pi - tiny;        // atan(-0, -anything) = -pi
        }
    }
    if (ax == 0.0) return yneg ? -pi_o_2 - tiny : pi_o_2 + tiny;
    const double inf = FromBits(0x7FF0000000000000ULL);
    if (ax == inf) {
        if (ay == inf) {
            switch (m) {
                case 0: return pi_o_4 + tiny;
                case 1: return -pi_o_4 - tiny;
                case 2: return 3.0 * pi_o_4 + tiny;
                default: return -3.0 * pi_o_4 - tiny;
            }
        }
        switch (m) {
            case 0: return 0.0;
            case 1: return -0.0;
            case 2: return pi + tiny;
            default: return -pi - tiny;
        }
    }
    if (ay == inf) return yneg ? -pi_o_2 - tiny : pi_o_2 + tiny;
    int ex = static_cast<int>((bx >> 52) & 0x7FF), ey = static_cast<int>((by >> 52) & 0x7FF);
    int k = ey - ex;
    double z;
    if (k > 60) {
        z = pi_o_2 + 0.5 * pi_lo;
        m &= 1;
    } else if (xneg && k < -60) {
        z = 0.0;
    } else {
        z = Atan(Abs(y / x));
    }
    switch (m) {
        case 0: return z;
        case 1: return -z;
        case 2: return pi - (z - pi_lo);
        default: return (z - pi_lo) - pi;
    }
}

// ---- single-precision steps ----------------------------------------------------

namespace detail {
namespace {

// d is the double rounding of an exact value d + t, t a tail of at most half an
// ulp of d whose sign is that of dir. Rounding to odd (d itself when exact or
// already odd, else its neighbour toward the tail) keeps the information that
// the exact value is not d, so the conversion to float then rounds as the exact
// value would.
float RoundOnce(double d, double dir) {
    if (dir == 0) return static_cast<float>(d);
    uint64_t b = Bits(d);
    if ((b & 1) == 0) b += ((dir > 0) == (d > 0)) ? 1 : -1;   // d is finite and not zero here
    return static_cast<float>(FromBits(b));
}

}  // namespace

// Two-sum: the exact error of a + b.
float AddSlow(double a, double b, double s) {
    double bb = s - a;
    double err = (a - (s - bb)) + (b - bb);
    return RoundOnce(s, err);
}

// A fused multiply-add rounds once, so a * b - p is the exact error of the product.
float MulSlow(double a, double b, double p) { return RoundOnce(p, __builtin_fma(a, b, -p)); }

// a - q * b is exact too, and a / b - q has its sign times that of b.
float DivSlow(double a, double b, double q) {
    // Operands near the bottom of double's range would leave the remainder
    // below it; scaling both keeps the quotient and makes the remainder exact.
    const double low = Pow2(-900);
    if (Abs(a) < low || Abs(b) < low) {
        a *= Pow2(200);
        b *= Pow2(200);
    }
    double r = __builtin_fma(-q, b, a);
    return RoundOnce(q, b > 0 ? r : -r);
}

}  // namespace detail

double Sqrt(double x) { return __builtin_sqrt(x); }
float Sqrtf(float x) { return __builtin_sqrtf(x); }

int TruncToInt(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace vmath
