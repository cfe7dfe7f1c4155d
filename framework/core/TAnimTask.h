// TAnimTask: a task with a schedule (period, repeat, catch-up) measured on
// a clock: a TClock, or the application clock when it has none.
//
// Due times are compared by their signed 32-bit difference from the clock,
// so schedules keep working when the millisecond count wraps around.
#ifndef VELM_FRAMEWORK_CORE_TANIMTASK_H
#define VELM_FRAMEWORK_CORE_TANIMTASK_H

#include <cstdint>

#include "framework/core/TTask.h"

class TClock;

class TAnimTask : public TTask {
public:
    // The due time of a task that is not scheduled.
    static constexpr uint32_t kNotScheduled = 0xFFFFFFFFu;
    // A task later than this (ms) drops its missed periods instead of
    // catching up.
    static constexpr int32_t kMaxLateness = 1000;

    // Due at once, no repeat, on the given clock (null: the application
    // clock). The clock is not owned.
    explicit TAnimTask(TClock* clock = nullptr);
    ~TAnimTask() override;

    // Mode 1: the done flag. Otherwise: scheduled and due.
    bool Ready(int32_t mode) override;
    // Animates once, or, with catch-up, until no longer late.
    bool Run() override;
    // The work of one period; false ends the task.
    virtual bool Animate() = 0;

    // The task's clock time.
    uint32_t Now() const;
    // Next due = previous due + period (when scheduled and not fromNow) or
    // now + period; repeats every period when repeat is set.
    void Schedule(uint32_t period, bool repeat, bool fromNow, bool catchUp);
    // Not scheduled, and not done.
    void Stop();
    void SetDone(bool done) { mDone = done; }
    // Milliseconds since the due time (wrapping; kNotScheduled when not
    // scheduled).
    uint32_t TimeSinceDue() const;
    // Moves the task to another clock, keeping its distance from the due time.
    void SetClock(TClock* clock);

    TClock* GetClock() const { return mClock; }
    bool IsScheduled() const { return mNextDue != kNotScheduled; }
    bool IsDone() const { return mDone; }
    uint32_t GetNextDue() const { return mNextDue; }
    uint32_t GetRepeatPeriod() const { return mRepeatPeriod; }

private:
    bool mDone;
    uint32_t mNextDue;
    uint32_t mRepeatPeriod;  // 0: no repeat
    bool mFromNow;
    bool mCatchUp;
    TClock* mClock;
};

#endif  // VELM_FRAMEWORK_CORE_TANIMTASK_H
