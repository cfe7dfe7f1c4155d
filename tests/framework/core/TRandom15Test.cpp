#include "framework/core/TRandom15.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(TRandom15Test, SequencesFromKnownSeeds) {
    struct Case {
        uint32_t seed;
        int draws[5];
    };
    // Worked out from state = state * 214013 + 2531011 (mod 2^32), draw =
    // bits 16-30 of the new state.
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {1234, {4068, 213, 12761, 8758, 23056}},
        // 0xFFFFFFFF * 214013 + 2531011 wraps to 2316998 = 0x00235AC6.
        {0xFFFFFFFFu, {35, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        TRandom15 generator(c.seed);
        for (int expected : c.draws) {
            if (expected < 0) break;
            EXPECT_EQ(expected, generator.Next()) << "seed " << c.seed;
        }
    }
}

TEST(TRandom15Test, DrawsStayInFifteenBitsAndReseedingRestarts) {
    TRandom15 generator(99);
    int lowest = kRandom15Max;
    int highest = 0;
    for (int i = 0; i < 200000; ++i) {
        int draw = generator.Next();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, kRandom15Max);
        lowest = std::min(lowest, draw);
        highest = std::max(highest, draw);
    }
    EXPECT_EQ(0, lowest);
    EXPECT_EQ(kRandom15Max, highest);
    generator.Seed(1);
    EXPECT_EQ(1u, generator.GetState());
    EXPECT_EQ(41, generator.Next());
    EXPECT_EQ(214013u + 2531011u, generator.GetState());
}

TEST(TRandom15Test, TheProcessGeneratorIsOneSharedSequence) {
    SeedRandom15(1);
    EXPECT_EQ(41, Random15());
    EXPECT_EQ(18467, ProcessRandom().Next());
    EXPECT_EQ(6334, Random15());
    SeedRandom15(1);
    EXPECT_EQ(41, Random15());
}

}  // namespace
