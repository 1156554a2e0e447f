#include "framework/vmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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
}

}  // namespace
