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

// The library generator worked out by hand: state = state * 1103515245 + 12345, results bits
// 16 to 30; a default-constructed Random is seeded a*256 + b + c*65536 + d*16777216 from its
// next four results, wrapping at 32 bits.
TEST(RandomTest, DefaultConstructedGeneratorIsSeededFromTheLibraryGenerator) {
    struct Case {
        uint32_t librarySeed;
        int results[4];
        uint32_t seed;
    } cases[] = {
        {1, {16838, 5758, 10113, 17515}, 2462243966u},          // the state before any seeding
        {801999000, {14257, 13188, 5597, 32094}, 1947526276u},  // d*16777216 wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.librarySeed);
        seedLibraryRandom(c.librarySeed);
        for (int expected : c.results) EXPECT_EQ(libraryRandom(), expected);
        seedLibraryRandom(c.librarySeed);
        Random fromLibrary;
        Random byHand;
        byHand.seed(c.seed);
        EXPECT_EQ(std::memcmp(fromLibrary.state(), byHand.state(), 6), 0);
        EXPECT_EQ(fromLibrary.next(), byHand.next());
    }
}

TEST(RandomTest, DefaultConstructedGeneratorsDiffer) {
    // Each takes four fresh numbers of the library generator as its seed.
    Random one, two;
    EXPECT_NE(one.next(), two.next());
}

} // namespace
