#include "framework/graphics/TFrameRateRing.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameRateRingTest, RateComesEveryFifteenthFrame) {
    TFrameRateRing ring;
    for (uint32_t i = 0; i < 14; ++i) {
        EXPECT_FALSE(ring.Record(1000 + 20 * i)) << i;
        EXPECT_EQ(0.0f, ring.GetFramesPerSecond());
    }
    // 15th frame at 1280: 15000 / (1280 - 1000).
    EXPECT_TRUE(ring.Record(1280));
    EXPECT_FLOAT_EQ(15000.0f / 280.0f, ring.GetFramesPerSecond());
    EXPECT_EQ(0u, ring.GetIndex());
    // Next batch 10 ms apart: frames 16..30 at 1300..1440.
    for (uint32_t i = 0; i < 14; ++i) EXPECT_FALSE(ring.Record(1300 + 10 * i));
    EXPECT_FLOAT_EQ(15000.0f / 280.0f, ring.GetFramesPerSecond());
    EXPECT_TRUE(ring.Record(1440));
    EXPECT_FLOAT_EQ(15000.0f / 140.0f, ring.GetFramesPerSecond());
}

TEST(FrameRateRingTest, ZeroElapsedKeepsTheLastRate) {
    TFrameRateRing ring;
    for (uint32_t i = 0; i < 15; ++i) ring.Record(100 * i);
    const float rate = ring.GetFramesPerSecond();
    EXPECT_FLOAT_EQ(15000.0f / 1400.0f, rate);
    for (int i = 0; i < 14; ++i) EXPECT_FALSE(ring.Record(5000));
    EXPECT_FALSE(ring.Record(5000));
    EXPECT_EQ(rate, ring.GetFramesPerSecond());
}

TEST(FrameRateRingTest, ClockWrapIsAnUnsignedDifference) {
    TFrameRateRing ring;
    const uint32_t start = 0xFFFFFF00u;
    for (uint32_t i = 0; i < 14; ++i) ring.Record(start + i);
    EXPECT_TRUE(ring.Record(start + 500));  // wraps past 0
    EXPECT_FLOAT_EQ(30.0f, ring.GetFramesPerSecond());
}

}  // namespace
