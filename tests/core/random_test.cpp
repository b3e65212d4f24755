/*
 * Compares MersenneTwister with the standard sequence and fixes how getRand(max, min) maps raw
 * outputs to a range, including how many outputs it uses. Most tests run two generators from one
 * seed, a through getRand and b through next, and work out the expected value from b.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/MersenneTwister.h"

TEST(MersenneTwister, ProducesTheStandardSequence) {
    MersenneTwister mt(5489u);
    EXPECT_EQ(mt.next(), 3499211612u);
    EXPECT_EQ(mt.next(), 581869302u);
    EXPECT_EQ(mt.next(), 3890346734u);
    // Three outputs are taken above and 9996 here, so the next is number 10000.
    for (int i = 4; i < 10000; ++i) mt.next();
    EXPECT_EQ(mt.next(), 4123659995u);  // the 10000th output
}

TEST(MersenneTwister, PowerOfTwoRangesTakeTheLowBitsOfOneOutput) {
    MersenneTwister a(5489u), b(5489u);
    EXPECT_EQ(a.getRand(255, 0), static_cast<int>(3499211612u & 0xFF));
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t r = b.next();
        // a already used its first output above; b draws it here only to stay in step.
        if (i == 0) continue;
        ASSERT_EQ(a.getRand(255, 0), static_cast<int>(r & 0xFF));
    }
    EXPECT_EQ(a.getRand(-1, -4), static_cast<int>(-4 + (b.next() & 3)));
}

TEST(MersenneTwister, SingleValueStillConsumesAnOutput) {
    MersenneTwister a(1u), b(1u);
    EXPECT_EQ(a.getRand(5, 5), 5);
    b.next();
    EXPECT_EQ(a.next(), b.next());
}

TEST(MersenneTwister, WholeRangeIsTheMinimumPlusOneOutput) {
    MersenneTwister a(7u), b(7u);
    // The span of 2^32 does not fit in 32 bits, and the output is used as it is; the addition
    // wraps, so 0x80000000 + 0x80000001 would give 1.
    EXPECT_EQ(a.getRand(INT_MAX, INT_MIN), static_cast<int>(0x80000000u + b.next()));
}

TEST(MersenneTwister, OtherRangesRejectDrawsInTheIncompleteTopBand) {
    // n = 2^31 + 1: 4294967295 / n is 1, so a draw is kept only below n and
    // about every second draw is skipped; the result is min + the kept draw.
    MersenneTwister a(42u), b(42u);
    int skipped = 0;
    for (int i = 0; i < 200; ++i) {
        std::uint32_t r = b.next();
        while (r >= 0x80000001u) {
            r = b.next();
            ++skipped;
        }
        ASSERT_EQ(a.getRand(INT_MAX, -1), static_cast<int>(r - 1u));
    }
    EXPECT_GT(skipped, 50);
    EXPECT_EQ(a.next(), b.next());  // both consumed the same draws
}

TEST(MersenneTwister, ResultsCoverTheWholeInclusiveRange) {
    MersenneTwister mt(3u);
    bool seen[7] = {};
    for (int i = 0; i < 500; ++i) {
        const int v = mt.getRand(3, -3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        seen[v + 3] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
}
