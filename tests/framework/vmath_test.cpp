#include "framework/vmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

int64_t Ordered(double x) {
    int64_t i;
    std::memcpy(&i, &x, sizeof i);
    return i < 0 ? INT64_MIN - i : i;
}

// Distance in units in the last place between two doubles.
int64_t Ulps(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return 0;
    int64_t d = Ordered(a) - Ordered(b);
    return d < 0 ? -d : d;
}

TEST(Vmath, SinCosWithinOneUlpOfTheCLibraryOverTheGameRange) {
    // A dense sweep near zero, a coarse one out to +-10^4 radians, and points
    // right next to multiples of pi/2 where reduction is hardest.
    int64_t worst = 0;
    auto check = [&](double x) {
        worst = std::max(worst, Ulps(vmath::Sin(x), std::sin(x)));
        worst = std::max(worst, Ulps(vmath::Cos(x), std::cos(x)));
        ASSERT_LE(Ulps(vmath::Sin(x), std::sin(x)), 1) << "sin " << x;
        ASSERT_LE(Ulps(vmath::Cos(x), std::cos(x)), 1) << "cos " << x;
    };
    for (int i = -200000; i <= 200000; ++i) check(i * 1e-4);
    for (int i = -200000; i <= 200000; ++i) check(i * 0.05 + 0.0123);
    for (int k = -6366; k <= 6366; ++k) {
        double m = k * 1.5707963267948966;
        check(m);
        check(std::nextafter(m, 1e9));
        check(std::nextafter(m, -1e9));
    }
    // The game's own decimal constants.
    for (double c : {3.14159, 6.28318, 1.570795, 0.7853975, -3.14159}) check(c);
    EXPECT_LE(worst, 1);
}

TEST(Vmath, Atan2WithinOneUlpOverAllQuadrants) {
    for (int i = -400; i <= 400; ++i)
        for (int j = -400; j <= 400; ++j) {
            double y = i * 0.37 + 0.001 * j, x = j * 0.53 - 0.0007 * i;
            ASSERT_LE(Ulps(vmath::Atan2(y, x), std::atan2(y, x)), 1) << y << "," << x;
        }
    for (int i = -3000; i <= 3000; ++i) {
        double a = i * 0.001;
        ASSERT_LE(Ulps(vmath::Atan2(a, 1.0), std::atan2(a, 1.0)), 1);
        ASSERT_LE(Ulps(vmath::Atan2(1e-300, a), std::atan2(1e-300, a)), 1);
        ASSERT_LE(Ulps(vmath::Atan2(a * 1e20, 3.0), std::atan2(a * 1e20, 3.0)), 1);
    }
}

TEST(Vmath, Atan2SignedZerosAndInfinities) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[][2] = {{0.0, 0.0},  {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0},
                               {0.0, 5.0},  {-0.0, 5.0}, {0.0, -5.0}, {-0.0, -5.0},
                               {5.0, 0.0},  {-5.0, 0.0}, {5.0, -0.0}, {inf, inf},
                               {-inf, inf}, {inf, -inf}, {-inf, -inf}, {1.0, inf},
                               {1.0, -inf}, {-1.0, -inf}, {inf, 1.0}};
    for (auto& c : cases) {
        double got = vmath::Atan2(c[0], c[1]), want = std::atan2(c[0], c[1]);
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << c[0] << "," << c[1];
        EXPECT_LE(Ulps(got, want), 1) << c[0] << "," << c[1];
    }
    EXPECT_TRUE(std::isnan(vmath::Atan2(std::nan(""), 1.0)));
}

TEST(Vmath, PinnedValues) {
    EXPECT_EQ(vmath::Sin(0.0), 0.0);
    EXPECT_EQ(vmath::Cos(0.0), 1.0);
    EXPECT_NEAR(vmath::Sin(1.570795), 0.99999999999911982, 1e-16);
    EXPECT_NEAR(vmath::Sin(3.14159), 2.65358979335273e-06, 1e-18);
    EXPECT_NEAR(vmath::Cos(3.14159), -0.99999999999648, 1e-14);
    EXPECT_EQ(vmath::Atan2(1.0, 1.0), 0.78539816339744828);
    EXPECT_EQ(vmath::Atan2(0.0, -1.0), 3.1415926535897931);
    EXPECT_EQ(vmath::Atan2(-1.0, 0.0), -1.5707963267948966);
}

TEST(Vmath, TruncationRoundsToFloatFirst) {
    // 21000 x 1.726 is 36245.999999... in double but 36246 once rounded to float.
    float v = vmath::Mul(21000, 1.726);
    EXPECT_EQ(vmath::TruncToInt(v), 36246);
    EXPECT_EQ(vmath::TruncToInt(vmath::Mul(21000, 1.726)), 36246);
}

TEST(Vmath, TruncToIntEdges) {
    EXPECT_EQ(vmath::TruncToInt(std::nan("")), INT_MIN);
    EXPECT_EQ(vmath::TruncToInt(3e9), INT_MIN);
    EXPECT_EQ(vmath::TruncToInt(-3e9), INT_MIN);
    EXPECT_EQ(vmath::TruncToInt(std::numeric_limits<double>::infinity()), INT_MIN);
    EXPECT_EQ(vmath::TruncToInt(-2.9), -2);
    EXPECT_EQ(vmath::TruncToInt(2147483647.0), 2147483647);
    EXPECT_EQ(vmath::TruncToInt(-2147483648.0), INT_MIN);
}

TEST(Vmath, StepsRoundOnceToFloat) {
    // A double constant takes part unrounded: 0.1 x 3 rounds once.
    EXPECT_EQ(vmath::Mul(10.0f, 0.333333333), 3.3333332538604736f);
    EXPECT_NE(vmath::Mul(10.0f, 0.333333333), 10.0f * 0.333333333f);
    EXPECT_EQ(vmath::Add(1e8f, 1.0), 1e8f);
    // Products whose double lands exactly halfway between two floats, where
    // converting the double would round to even. The exact product of the
    // first lies below the halfway point, of the second above it.
    EXPECT_EQ(vmath::Mul(0x1.000504p-7f, 1.726), 0x1.b9e3cap-7f);   // not ...ccp-7
    EXPECT_EQ(vmath::Mul(0x1.00013p-7f, 8.3), 0x1.099ad6p-4f);      // not ...d4p-4
}

// ---- exact references for the steps -----------------------------------------

using U128 = unsigned __int128;
using I128 = __int128;

// The float nearest to (n, plus a tail below its last bit when inexact) * 2^e.
float RoundToFloat(bool negative, U128 n, bool inexact, int e) {
    if (n == 0) return negative ? -0.0f : 0.0f;
    int bits = 0;
    for (U128 t = n; t != 0; t >>= 1) ++bits;
    int shift = std::max(bits - 24, -149 - e);   // 24 bits, or float's subnormal step
    uint64_t m;
    if (shift <= 0) {
        m = static_cast<uint64_t>(n << -shift);
    } else if (shift >= 127) {
        m = 0;
    } else {
        U128 rest = n & ((static_cast<U128>(1) << shift) - 1), half = static_cast<U128>(1) << (shift - 1);
        m = static_cast<uint64_t>(n >> shift);
        if (rest > half || (rest == half && (inexact || (m & 1)))) ++m;
    }
    float r = std::ldexp(static_cast<float>(m), e + shift);
    return negative ? -r : r;
}

void Split(double d, uint64_t& m, int& e) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    m = (b & ((1ULL << 52) - 1)) | (1ULL << 52);
    e = static_cast<int>((b >> 52) & 0x7FF) - 1075;
}

float ExactMul(double a, double b) {
    uint64_t ma, mb;
    int ea, eb;
    Split(a, ma, ea);
    Split(b, mb, eb);
    return RoundToFloat((a < 0) != (b < 0), static_cast<U128>(ma) * mb, false, ea + eb);
}

float ExactDiv(double a, double b) {
    uint64_t ma, mb;
    int ea, eb;
    Split(a, ma, ea);
    Split(b, mb, eb);
    U128 num = static_cast<U128>(ma) << 74;
    return RoundToFloat((a < 0) != (b < 0), num / mb, num % mb != 0, ea - 74 - eb);
}

// Exponents of a and b at most 70 apart.
float ExactAdd(double a, double b) {
    uint64_t ma, mb;
    int ea, eb;
    Split(a, ma, ea);
    Split(b, mb, eb);
    int e = std::min(ea, eb);
    I128 x = static_cast<I128>(ma) << (ea - e), y = static_cast<I128>(mb) << (eb - e);
    I128 s = (a < 0 ? -x : x) + (b < 0 ? -y : y);
    if (s == 0) return 0.0f;
    return RoundToFloat(s < 0, static_cast<U128>(s < 0 ? -s : s), false, e);
}

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(Vmath, StepsAreTheFloatNearestTheExactResult) {
    // Random operands, and operands made so the exact result lies on or right
    // next to a point halfway between two floats (where a double result is
    // likely to land), over float's whole range including its subnormals.
    std::mt19937_64 rng(20240611);
    auto value = [&](int lowExp, int highExp, bool halfway) {
        int e = lowExp + static_cast<int>(rng() % static_cast<uint64_t>(highExp - lowExp + 1));
        uint64_t m = halfway ? ((rng() & 0x7FFFFF) << 29) | (1ULL << 28) : rng() & ((1ULL << 52) - 1);
        uint64_t b = m | (static_cast<uint64_t>(e + 1023) << 52) | ((rng() & 1) << 63);
        double d;
        std::memcpy(&d, &b, sizeof d);
        return d;
    };
    for (int i = 0; i < 40000; ++i) {
        const int kind = i % 4;
        double b = value(-20, 20, false), a;
        double mid = kind == 2 ? value(-160, -127, true) : value(-150, 127, true);
        a = kind == 0 ? value(-60, 60, false) : mid / b;   // a * b next to mid
        ASSERT_EQ(FloatBits(vmath::Mul(a, b)), FloatBits(ExactMul(a, b))) << std::hexfloat << a << " * " << b;
        double n = kind == 0 ? a : mid * b;                 // n / b next to mid
        ASSERT_EQ(FloatBits(vmath::Div(n, b)), FloatBits(ExactDiv(n, b))) << std::hexfloat << n << " / " << b;
        double x = kind == 0 ? value(-30, 30, false) : value(-60, 60, true);
        int tailExp = kind == 0 ? static_cast<int>(rng() % 61) - 30 : std::ilogb(x) - 25 - static_cast<int>(rng() % 40);
        double y = std::ldexp(value(0, 0, false), tailExp);   // a tail at most 70 binades below
        ASSERT_EQ(FloatBits(vmath::Add(x, y)), FloatBits(ExactAdd(x, y))) << std::hexfloat << x << " + " << y;
        ASSERT_EQ(FloatBits(vmath::Sub(x, -y)), FloatBits(ExactAdd(x, y))) << std::hexfloat << x << " - " << -y;
    }
}

TEST(Vmath, SinCosOfHugeArgumentsAreReducedInFull) {
    // Past 2^20 pi/2 the reduction works in integer arithmetic with 2/pi to
    // 1,200 bits: every finite argument has an accurate, defined result.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        uint64_t e = 1023 + 20 + rng() % 1004;   // exponents 20 to 1023
        uint64_t b = (rng() & ((1ULL << 52) - 1)) | (e << 52) | ((rng() & 1) << 63);
        double x;
        std::memcpy(&x, &b, sizeof x);
        ASSERT_LE(Ulps(vmath::Sin(x), std::sin(x)), 1) << std::hexfloat << x;
        ASSERT_LE(Ulps(vmath::Cos(x), std::cos(x)), 1) << std::hexfloat << x;
    }
    // Either side of where the two reductions meet.
    for (double x = 1647000.0; x < 1647200.0; x += 0.0137) {
        ASSERT_LE(Ulps(vmath::Sin(x), std::sin(x)), 1) << std::hexfloat << x;
        ASSERT_LE(Ulps(vmath::Cos(x), std::cos(x)), 1) << std::hexfloat << x;
    }
    const double max = std::numeric_limits<double>::max();
    EXPECT_LE(Ulps(vmath::Sin(max), std::sin(max)), 1);
    EXPECT_LE(Ulps(vmath::Cos(-max), std::cos(-max)), 1);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(vmath::Sin(inf)));
    EXPECT_TRUE(std::isnan(vmath::Cos(-inf)));
    EXPECT_TRUE(std::isnan(vmath::Sin(std::nan(""))));
}

}  // namespace
