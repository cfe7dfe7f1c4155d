#include "framework/core/ProgramObjects.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramObjectsTest, StartEmptyAndPausedAndStayTheSameObjects) {
    EXPECT_STREQ("", GetWindowClassName().CStr());
    GetWindowClassName() = str("c_game_exe_WNDCLASS");
    EXPECT_STREQ("c_game_exe_WNDCLASS", GetWindowClassName().CStr());
    GetWindowClassName() = str();

    TClock& clock = GetHostPauseClock();
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_FALSE(clock.IsStarted());
    EXPECT_EQ(0u, clock.Now());
    EXPECT_EQ(&clock, &GetHostPauseClock());
}

}  // namespace
