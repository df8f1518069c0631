#include "framework/core/random.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Seeding with 0, worked out by hand. The mix v XOR reverse(v) is 0, so the state is
// "VORLEN" = 56 4F 52 4C 45 4E before the two steps of the seeding:
//   A = 0x4C524F56 (s0..s3), B = 0x4E454C52 (s2..s5)
//   step 1: A := B - A = 0x01F2FCFC -> FC FC F2 01 45 4E; W = 0x4E45 ^ 0xE713 = 0xA956
//           -> FC FC F2 01 56 A9
//   step 2: A = 0x01F2FCFC, B = 0xA95601F2; A := 0xA76304F6 -> F6 04 63 A7 56 A9;
//           W = 0xA956 ^ 0xE713 = 0x4E45 -> F6 04 63 A7 45 4E
//   next:   A = 0xA76304F6, B = 0x4E45A763; A := 0x4E45A763 - 0xA76304F6 = 0xA6E2A26D
struct Vector {
    uint32_t seed;
    uint8_t state[6];
    uint32_t values[4];
};
const Vector Vectors[] = {
    {0x00000000, {0xF6, 0x04, 0x63, 0xA7, 0x45, 0x4E}, {0xA6E2A26D, 0x02740475, 0x4BD0FDFF, 0x5D854DD1}},
    // v XOR its reversal is 0 for all bits set too: the same sequence as 0.
    {0xFFFFFFFF, {0xF6, 0x04, 0x63, 0xA7, 0x45, 0x4E}, {0xA6E2A26D, 0x02740475, 0x4BD0FDFF, 0x5D854DD1}},
    // mix 0x80000001: A flips bits of s0 and s3, then B those of s2 and s5.
    {0x00000001, {0xF6, 0x84, 0x63, 0x27, 0x45, 0xCE}, {0xA6E1A26D, 0x82750474, 0x4BD07E01, 0xDD85CDCF}},
    {0x12345678, {0x09, 0x03, 0x29, 0x9D, 0x1B, 0x42}, {0xA4F29A20, 0x00160AD2, 0x4204F544, 0x63034CC0}},
};

TEST(RandomTest, SeededSequencesMatchHandComputedVectors) {
    for (const Vector& v : Vectors) {
        SCOPED_TRACE(v.seed);
        Random random;
        random.seed(v.seed);
        EXPECT_EQ(std::memcmp(random.state(), v.state, 6), 0);
        for (uint32_t expected : v.values) EXPECT_EQ(random.next(), expected);
    }
}

TEST(RandomTest, SameSeedSameSequenceAndCopiesFollowSuit) {
    Random one, two;
    one.seed(0xC0FFEE);
    two.seed(0xC0FFEE);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(one.next(), two.next()) << i;
    Random copy = one;
    for (int i = 0; i < 500; ++i) ASSERT_EQ(one.next(), copy.next()) << i;
}

TEST(RandomTest, NextByteIsTheLowByteOfNext) {
    Random words, bytes;
    words.seed(77);
    bytes.seed(77);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(bytes.nextByte(), uint8_t(words.next())) << i;
}

TEST(RandomTest, DefaultConstructedGeneratorsDiffer) {
    // Each takes four fresh numbers of the library generator as its seed.
    Random one, two;
    EXPECT_NE(one.next(), two.next());
}

} // namespace
