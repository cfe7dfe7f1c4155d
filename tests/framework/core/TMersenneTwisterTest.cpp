#include "framework/core/TMersenneTwister.h"

#include <gtest/gtest.h>

namespace {

TEST(TMersenneTwisterTest, SeedGivesThePublishedOutputs) {
    TMersenneTwister mt;
    mt.Seed(5489);
    EXPECT_EQ(3499211612u, mt.Next());
    for (int i = 2; i < 10000; ++i) mt.Next();
    EXPECT_EQ(4123659995u, mt.Next());  // the 10,000th output
}

TEST(TMersenneTwisterTest, SeedByArrayGivesThePublishedOutputs) {
    const uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
    TMersenneTwister mt;
    mt.SeedByArray(key, 4);
    const uint32_t expected[5] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
    for (uint32_t e : expected) EXPECT_EQ(e, mt.Next());
}

TEST(TMersenneTwisterTest, DefaultGeneratorsShareOneFixedSequence) {
    // Computed independently: MT19937 seeded by the array
    // {0xD4C4CF4B, 0x3E2019A7, 0xE6489797, 0x5746FCB5}.
    const uint32_t expected[3] = {3734551226u, 2527198112u, 2434004870u};
    TMersenneTwister a;
    TMersenneTwister b;
    for (uint32_t e : expected) {
        EXPECT_EQ(e, a.Next());
        EXPECT_EQ(e, b.Next());
    }
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(a.Next(), b.Next()) << i;
}

TEST(TMersenneTwisterTest, ReseedingRestartsTheSequence) {
    TMersenneTwister mt;
    for (int i = 0; i < 700; ++i) mt.Next();  // past one regeneration
    mt.Seed(5489);
    EXPECT_EQ(3499211612u, mt.Next());
}

}  // namespace
