#include "framework/core/fixed_trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

TEST(FixedTrig, TablesFollowTheirRule) {
    for (int i = 1; i < TrigTableSize - 1; ++i) {
        long double c = 16384 * std::cos(i * Pi / 1024);
        long double a = std::atan(i / 512.0L) * 65536 / (2 * Pi);
        // Nothing sits so close to a whole number that the truncation could go either way.
        EXPECT_GT(std::fabs(c - std::round(c)), 1e-6L) << i;
        EXPECT_GT(std::fabs(a - std::round(a)), 1e-6L) << i;
        EXPECT_EQ(cosineTable[i], int(c)) << i;
        EXPECT_EQ(arctangentTable[i], int(a)) << i;
    }
    EXPECT_EQ(cosineTable[0], 16383);
    EXPECT_EQ(cosineTable[256], 11585);
    EXPECT_EQ(cosineTable[511], 50);
    EXPECT_EQ(cosineTable[512], 0);
    EXPECT_EQ(arctangentTable[0], 0);
    EXPECT_EQ(arctangentTable[512], 8192);
}

struct TrigCase {
    int32_t a;
    uint16_t angle;
    int32_t cos, sin;
};

TEST(FixedTrig, WorkedValues) {
    const TrigCase cases[] = {
        {1000, 0, 1000, 0},            // exact although the table says 16383
        {1000, 0x2000, 707, 707},      // 1000 x 11585 / 16384
        {-1000, 0x4000, 0, -1000},
        {1000, 0xC000, 0, -1000},
        {1000, 0x8000, -1000, 0},
        {100000, 0x2000, 70709, 70709},  // beyond 16 bits
        {-100000, 0x2000, -70709, -70709},
        {1000, 0x6000, -707, 707},
        {1000, 0xA000, -707, -707},
        {1000, 0xE000, 707, -707},
        {1000, 31, 999, 3},              // below one table step: C[0] and C[511]
        {INT32_MAX, 0x2000, 1518469119, 1518469119},
        {INT32_MIN, 0x8000, INT32_MIN, 0},
    };
    for (const TrigCase& c : cases) {
        EXPECT_EQ(fixedCos(c.a, c.angle), c.cos) << c.a << " @ " << std::hex << c.angle;
        EXPECT_EQ(fixedSin(c.a, c.angle), c.sin) << c.a << " @ " << std::hex << c.angle;
    }
}

// Every quadrant: close to the true value within the 32-unit angle resolution.
TEST(FixedTrig, FollowsCosineAndSineAllRound) {
    for (int32_t a : {1000, 65535, 100000, 5000000, -300000}) {
        long double tolerance = std::abs(a) * (2 * Pi * 32 / 65536) + 1;
        for (uint32_t u = 0; u < 0x10000; u += 7) {
            long double angle = u * 2 * Pi / 65536;
            EXPECT_NEAR(fixedCos(a, uint16_t(u)), a * std::cos(angle), tolerance) << a << " " << u;
            EXPECT_NEAR(fixedSin(a, uint16_t(u)), a * std::sin(angle), tolerance) << a << " " << u;
        }
    }
}

TEST(FixedTrig, Atan2WorkedValues) {
    struct Case {
        int32_t x, y, angle;
    } const cases[] = {
        {0, 0, 0},       {100, 0, 0},          {0, 100, 0x4000},  {-100, 0, 0x8000},
        {0, -100, 0xC000}, {100, 100, 0x2000}, {100, -1, -101},   {-100, 100, 0x6000},
        {-100, -100, 0xA000}, {100, -100, 0xE000},
        {-100, 1, 0x8000 - 101}, {-100, -1, 0x8000 + 101},
        {1, 100, 0x4000 - 101}, {-1, 100, 0x4000 + 101},
        {1, -100, 0xC000 + 101}, {-1, -100, 0xC000 - 101},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedAtan2(c.x, c.y), c.angle) << c.x << "," << c.y;
}

// Angle and length give the vector back, in every octant and for campaign-sized vectors.
TEST(FixedTrig, Atan2InvertsCosAndSin) {
    for (int32_t r : {1000, 200000, 50000000}) {
        for (uint32_t u = 0; u < 0x10000; u += 97) {
            long double angle = u * 2 * Pi / 65536;
            int32_t x = int32_t(std::lround(r * std::cos(angle)));
            int32_t y = int32_t(std::lround(r * std::sin(angle)));
            int32_t a = fixedAtan2(x, y);
            EXPECT_GE(a, -0x2000);
            EXPECT_LT(a, 0x10000);
            int32_t diff = int16_t(uint16_t(a) - uint16_t(u));
            EXPECT_LE(std::abs(diff), 40) << r << " " << u;
            long double tolerance = r * (2 * Pi * 72 / 65536) + 2;
            EXPECT_NEAR(fixedCos(r, uint16_t(a)), x, tolerance);
            EXPECT_NEAR(fixedSin(r, uint16_t(a)), y, tolerance);
        }
    }
    // Extreme components neither wrap nor overflow the ratio.
    EXPECT_EQ(fixedAtan2(INT32_MAX, INT32_MAX / 2), arctangentTable[255]);
    EXPECT_EQ(fixedAtan2(INT32_MIN, 0), 0x8000);
    EXPECT_EQ(fixedAtan2(0, INT32_MIN), 0xC000);
}

} // namespace
