/*
 * Computes its reading from the application clock when asked, so nothing has to tick; while paused
 * it answers a stored value instead.
 */
#include "framework/core/TClock.h"

#include "framework/core/AppClock.h"

TClock::TClock()
    : mPaused(true), mStarted(false), mStartTime(0), mBase(0), mPausedValue(0), mPausedTotal(0) {}

TClock::~TClock() {}

uint32_t TClock::RunningNow() const {
    return mBase - mPausedTotal + (GetAppTime() - mStartTime);
}

uint32_t TClock::Now() const { return mPaused ? mPausedValue : RunningNow(); }

void TClock::Set(uint32_t value) {
    mStartTime = GetAppTime();
    mBase = value;
    mPausedValue = value;
    mPausedTotal = 0;
}

bool TClock::Pause() {
    if (mPaused) return true;
    mPausedValue = RunningNow();
    mPaused = true;
    return false;
}

void TClock::Resume() {
    if (!mPaused) return;
    mPaused = false;
    if (!mStarted) {
        mStarted = true;
        Set(0);
    } else {
        // RunningNow still includes the pause here: stopped at 500 and now computing 800, it adds
        // 300 and reads 500 again.
        mPausedTotal += RunningNow() - mPausedValue;
    }
}

void TClock::Reset() {
    Set(0);
    mPaused = true;
}
