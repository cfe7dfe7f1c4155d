/*
 * Checks a clock that derives its time from the application clock, which a fake moves by hand.
 * Time spent paused is left out, so readings go on from where they stopped. A clock is paused at 0
 * until its first resume, and repeating a pause or a resume changes nothing.
 */
#include "framework/core/TClock.h"

#include <gtest/gtest.h>

#include "tests/framework/core/FakeAppClock.h"

namespace {

TEST(ClockTest, FreshClockIsPausedAtZeroUntilResumed) {
    FakeAppClock app(1234);
    TClock clock;
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_FALSE(clock.IsStarted());
    EXPECT_EQ(0u, clock.Now());
    app.Advance(5000);
    EXPECT_EQ(0u, clock.Now());
}

TEST(ClockTest, PauseAndResumeAccumulatePausedTime) {
    FakeAppClock app(5000);
    TClock clock;
    clock.Resume();
    EXPECT_TRUE(clock.IsStarted());
    app.Set(5300);
    EXPECT_EQ(300u, clock.Now());
    // The answer is whether the clock was paused before the call.
    EXPECT_FALSE(clock.Pause());
    EXPECT_TRUE(clock.Pause());  // already paused: nothing changes
    for (uint32_t t : {5301u, 7000u, 8999u}) {
        app.Set(t);
        EXPECT_EQ(300u, clock.Now());
    }
    app.Set(9000);
    clock.Resume();
    clock.Resume();  // running: nothing
    for (uint32_t t : {9000u, 9001u, 12345u}) {
        app.Set(t);
        EXPECT_EQ(300u + (t - 9000u), clock.Now());
    }
    // A second pause and resume adds to the paused total.
    app.Set(10000);
    clock.Pause();
    app.Set(20000);
    clock.Resume();
    app.Set(20050);
    // The clock read 300 when resumed at 9000, so 1300 when paused at 10000. The pause until 20000
    // is left out, and 50 more give 1350.
    EXPECT_EQ(1350u, clock.Now());
}

TEST(ClockTest, SetAndReset) {
    FakeAppClock app(100);
    TClock clock;
    clock.Resume();
    app.Set(400);
    clock.Set(1000);  // running: counts on from 1000
    EXPECT_FALSE(clock.IsPaused());
    app.Set(450);
    EXPECT_EQ(1050u, clock.Now());

    clock.Pause();
    clock.Set(70);  // paused: reads 70 and stays paused
    app.Set(900);
    EXPECT_EQ(70u, clock.Now());
    clock.Resume();
    app.Set(950);
    EXPECT_EQ(120u, clock.Now());

    clock.Reset();
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_TRUE(clock.IsStarted());
    app.Set(5000);
    EXPECT_EQ(0u, clock.Now());
    clock.Resume();  // continues from 0, not a fresh start
    app.Set(5025);
    EXPECT_EQ(25u, clock.Now());
}

TEST(ClockTest, RunsAcrossTheApplicationClockWrapping) {
    FakeAppClock app(0xFFFFFF00u);
    TClock clock;
    clock.Resume();
    app.Set(0x80u);  // 0x180 ms later
    EXPECT_EQ(0x180u, clock.Now());
    clock.Pause();
    app.Set(0x1000u);
    clock.Resume();
    app.Set(0x1010u);
    // 0x180 before the pause plus 0x10 after it.
    EXPECT_EQ(0x190u, clock.Now());
}

}  // namespace
