#include "framework/core/TAnimTask.h"

#include "framework/core/AppClock.h"
#include "framework/core/TClock.h"

namespace {

// Signed distance from b to a on a wrapping millisecond clock.
inline int32_t Diff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

}  // namespace

TAnimTask::TAnimTask(TClock* clock)
    : mDone(false), mNextDue(0), mRepeatPeriod(0), mFromNow(false), mCatchUp(false), mClock(clock) {
    mNextDue = Now();
}

TAnimTask::~TAnimTask() {}

uint32_t TAnimTask::Now() const { return mClock ? mClock->Now() : GetAppTime(); }

void TAnimTask::Schedule(uint32_t period, bool repeat, bool fromNow, bool catchUp) {
    mFromNow = fromNow;
    mCatchUp = catchUp;
    if (!fromNow && IsScheduled())
        mNextDue += period;
    else
        mNextDue = Now() + period;
    mRepeatPeriod = repeat ? period : 0;
}

void TAnimTask::Stop() {
    mNextDue = kNotScheduled;
    mDone = false;
}

uint32_t TAnimTask::TimeSinceDue() const {
    return IsScheduled() ? Now() - mNextDue : kNotScheduled;
}

void TAnimTask::SetClock(TClock* clock) {
    if (!IsScheduled()) {
        mClock = clock;
        return;
    }
    uint32_t sinceDue = TimeSinceDue();
    mClock = clock;
    mNextDue = Now() - sinceDue;
}

bool TAnimTask::Ready(int32_t mode) {
    if (mode == 1) return mDone;
    if (!IsScheduled()) return false;
    return Diff(Now(), mNextDue) >= 0;
}

bool TAnimTask::Run() {
    uint32_t now = Now();
    if (Diff(now, mNextDue) > kMaxLateness) mNextDue = Now();  // drop the missed periods
    bool result;
    for (;;) {
        uint32_t previousDue = mNextDue;
        mNextDue = mFromNow ? now + mRepeatPeriod : mNextDue + mRepeatPeriod;
        result = Animate();
        // Catch up only while still late and scheduled (Animate may stop the
        // task), and only while the due time moves on: a task without a
        // period would otherwise never leave this loop.
        if (!result || !mCatchUp || !IsScheduled() || mNextDue == previousDue ||
            Diff(mNextDue, now) >= 0)
            break;
    }
    return result;
}
