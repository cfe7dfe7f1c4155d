/*
 * Swaps the application clock's time source twice, puts the first one back, and checks that each
 * swap returns the source it replaced.
 */
#include "framework/core/AppClock.h"

#include <gtest/gtest.h>

namespace {

uint32_t SourceA() { return 111; }
uint32_t SourceB() { return 0xFFFFFFFEu; }

TEST(AppClockTest, SourceCanBeReplacedAndRestored) {
    TAppClockSource original = SetAppClockSource(&SourceA);
    EXPECT_EQ(111u, GetAppTime());
    EXPECT_EQ(&SourceA, SetAppClockSource(&SourceB));
    EXPECT_EQ(0xFFFFFFFEu, GetAppTime());
    EXPECT_EQ(&SourceB, SetAppClockSource(original));
}

}  // namespace
