// Sine, cosine and arctangent from IEEE basic operations only. Range reduction
// splits pi/2 into three parts (Cody-Waite), which is exact to well past the
// game's range of angles; beyond that, up to the largest double, it multiplies
// by 2/pi in integer arithmetic. The kernels are minimax polynomials on
// [-pi/4, pi/4].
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

using U128 = unsigned __int128;

inline double Pow2(int k) { return FromBits(static_cast<uint64_t>(k + 1023) << 52); }   // normal k only

inline int LeadingZeros(uint64_t v) { return v == 0 ? 64 : __builtin_clzll(v); }

// The bits of 2/pi after the binary point, preceded by one word of zeros, as far
// as the largest double needs.
const uint64_t kTwoOverPi[20] = {
    0x0000000000000000ULL, 0xA2F9836E4E441529ULL, 0xFC2757D1F534DDC0ULL, 0xDB6295993C439041ULL,
    0xFE5163ABDEBBC561ULL, 0xB7246E3A424DD2E0ULL, 0x06492EEA09D1921CULL, 0xFE1DEB1CB129A73EULL,
    0xE88235F52EBB4484ULL, 0xE99C7026B45F7E41ULL, 0x3991D639835339F4ULL, 0x9C845F8BBDF9283BULL,
    0x1FF897FFDE05980FULL, 0xEF2F118B5A0A6D1FULL, 0x6D367ECF27CB09B7ULL, 0x4F463F669E5FEA2DULL,
    0x7527BAC7EBE5F17BULL, 0x3D0739F78A5292EAULL, 0x6BFB5FB11F8D5D08ULL, 0x56033046FC7B6BABULL};

// pi/2 * 2^127, rounded to an integer.
const U128 kHalfPiFixed = (static_cast<U128>(0xC90FDAA22168C234ULL) << 64) | 0xC4C6628B80DC1CD1ULL;

// High 128 bits of the 256-bit product a * b.
U128 MulHigh(U128 a, U128 b) {
    const U128 mask = ~static_cast<uint64_t>(0);
    U128 ah = a >> 64, al = a & mask, bh = b >> 64, bl = b & mask;
    U128 hh = ah * bh, hl = ah * bl, lh = al * bh, ll = al * bl;
    U128 mid = (hl & mask) + (lh & mask) + (ll >> 64);
    return hh + (hl >> 64) + (lh >> 64) + (mid >> 64);
}

// The reduction for finite |x| > 2^20 * pi/2: x * 2/pi = m * 2^e * 2/pi with m
// the 53-bit significand. The bits of 2/pi that m * 2^e turns into multiples
// of 4 drop out (they add whole turns); the next 192 bits, times m, give n mod 4
// and the fraction to well beyond double precision, even for the doubles
// nearest a multiple of pi/2.
int RemPio2Large(double x, double& y0, double& y1) {
    const uint64_t bits = Bits(x);
    const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1075;
    const uint64_t m = (bits & 0xFFFFFFFFFFFFFULL) | (1ULL << 52);
    // Window of 2/pi from the bit worth 2^-(e-1) on: x * 2/pi = m * W / 2^190 (mod 4).
    const int start = e - 1 + 63;   // bit position in kTwoOverPi
    const int w = start / 64, sh = start % 64;
    uint64_t win[3];
    for (int k = 0; k < 3; ++k)
        win[k] = sh == 0 ? kTwoOverPi[w + k]
                         : (kTwoOverPi[w + k] << sh) | (kTwoOverPi[w + k + 1] >> (64 - sh));
    // P = m * W, kept to its low 192 bits (r2 r1 r0).
    U128 p0 = static_cast<U128>(m) * win[2];
    U128 p1 = static_cast<U128>(m) * win[1] + (p0 >> 64);
    U128 p2 = static_cast<U128>(m) * win[0] + (p1 >> 64);
    const uint64_t r0 = static_cast<uint64_t>(p0), r1 = static_cast<uint64_t>(p1),
                   r2 = static_cast<uint64_t>(p2);
    int n = static_cast<int>(r2 >> 62);
    // The fraction as 192 bits f2 f1 f0 (f = F / 2^192).
    uint64_t f[3] = {(r2 << 2) | (r1 >> 62), (r1 << 2) | (r0 >> 62), r0 << 2};
    bool negative = false;
    if (f[0] >> 63) {   // fraction >= 1/2: round n up, the remainder is 1 - f below it
        ++n;
        negative = true;
        uint64_t carry = 1;   // F = 2^192 - F, as ~F + 1
        for (int k = 2; k >= 0; --k) {
            f[k] = ~f[k] + carry;
            carry = (carry && f[k] == 0) ? 1 : 0;
        }
    }
    // Normalise: u holds the top 128 bits from the leading one, f = u * 2^(-128 - s).
    int s = 0;
    while (s < 128 && f[0] == 0) {
        f[0] = f[1];
        f[1] = f[2];
        f[2] = 0;
        s += 64;
    }
    if (f[0] == 0) {
        y0 = y1 = 0.0;
        return x < 0 ? -n : n;
    }
    const int z = LeadingZeros(f[0]);
    s += z;
    U128 u = (static_cast<U128>(f[0]) << 64) | f[1];
    if (z > 0) u = (u << z) | (f[2] >> (64 - z));
    // r = f * pi/2 = H * 2^(-127 - s), H the top of u * (pi/2 * 2^127).
    const U128 h = MulHigh(u, kHalfPiFixed);
    const int lead = (h >> 127) ? 127 : 126;
    const int k = lead - 52;
    uint64_t top = static_cast<uint64_t>(h >> k);
    __int128 rem = static_cast<__int128>(h - (static_cast<U128>(top) << k));
    const __int128 half = static_cast<__int128>(1) << (k - 1);
    if (rem > half || (rem == half && (top & 1))) {   // round the head to nearest
        ++top;
        rem -= static_cast<__int128>(1) << k;
    }
    y0 = static_cast<double>(top) * Pow2(k - 127 - s);
    y1 = static_cast<double>(static_cast<int64_t>(rem >> 22)) * Pow2(22 - 127 - s);
    if (negative != (x < 0)) {
        y0 = -y0;
        y1 = -y1;
    }
    return x < 0 ? -n : n;
}

// x = n * pi/2 + (y0 + y1), |y0 + y1| <= pi/4 or about; returns n (mod 4 is what counts).
int RemPio2(double x, double& y0, double& y1) {
    if ((High(x) & 0x7FFFFFFF) > 0x413921FB) return RemPio2Large(x, y0, y1);   // |x| > 2^20 * pi/2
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
