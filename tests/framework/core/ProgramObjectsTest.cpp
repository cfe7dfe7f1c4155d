#include "framework/core/ProgramObjects.h"

#include <gtest/gtest.h>

namespace {

// The host bridge only resets and resumes the host-pause clock when the host
// starts the game: until then the clock must stand still.
TEST(ProgramObjectsTest, HostPauseClockIsMadePausedAndStaysOneObject) {
    TClock& clock = GetHostPauseClock();
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_FALSE(clock.IsStarted());
    EXPECT_EQ(0u, clock.Now());
    EXPECT_EQ(&clock, &GetHostPauseClock());
}

}  // namespace
