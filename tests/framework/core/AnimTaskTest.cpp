#include "framework/core/TAnimTask.h"

#include <gtest/gtest.h>

#include "framework/core/TClock.h"
#include "framework/core/TTaskList.h"
#include "tests/framework/core/FakeAppClock.h"

namespace {

// Counts its animations; ends itself after a limit so that a faulty schedule
// shows as a wrong count instead of a hang.
class CountingTask : public TAnimTask {
public:
    explicit CountingTask(TClock* clock = nullptr) : TAnimTask(clock) {}
    bool Animate() override {
        ++count;
        if (onAnimate) onAnimate(*this);
        return count < limit;
    }
    int count = 0;
    int limit = 100000;
    void (*onAnimate)(CountingTask&) = nullptr;
};

const uint32_t kT0 = 50000;

TEST(AnimTaskTest, NewTaskIsDueAtOnceAndScheduleMovesTheDueTime) {
    FakeAppClock clock(kT0);
    CountingTask task;
    EXPECT_TRUE(task.IsScheduled());
    EXPECT_EQ(kT0, task.GetNextDue());
    EXPECT_TRUE(task.Ready(0));

    task.Schedule(100, true, false, false);  // from the previous due time
    EXPECT_EQ(kT0 + 100, task.GetNextDue());
    EXPECT_EQ(100u, task.GetRepeatPeriod());
    clock.Set(kT0 + 99);
    EXPECT_FALSE(task.Ready(0));
    clock.Set(kT0 + 100);
    EXPECT_TRUE(task.Ready(0));

    task.Schedule(30, false, true, false);  // from now, once
    EXPECT_EQ(kT0 + 130, task.GetNextDue());
    EXPECT_EQ(0u, task.GetRepeatPeriod());

    task.Stop();
    EXPECT_FALSE(task.IsScheduled());
    EXPECT_FALSE(task.Ready(0));
    clock.Set(kT0 + 5000);
    task.Schedule(40, true, false, false);  // not scheduled: counted from now
    EXPECT_EQ(kT0 + 5040, task.GetNextDue());
}

// The schedule after one Run, for a task late by `late` ms.
TEST(AnimTaskTest, RunCatchesUpDropsAndRepeats) {
    struct Case {
        const char* what;
        uint32_t period;
        bool repeat, fromNow, catchUp;
        uint32_t late;
        int runs;
        int32_t dueAfter;  // next due minus now
    } cases[] = {
        {"catch up 350 ms late", 100, true, false, true, 350, 4, 50},
        {"catch up exactly 1000 ms late", 100, true, false, true, 1000, 10, 0},
        {"more than a second late drops", 100, true, false, true, 1001, 1, 100},
        {"1500 ms late drops", 100, true, false, true, 1500, 1, 100},
        {"from now runs once", 100, true, true, true, 350, 1, 100},
        {"no catch-up runs once", 100, true, false, false, 350, 1, -250},
        {"on time", 100, true, false, true, 0, 1, 100},
        // No period: the due time never moves, so catching up must stop.
        {"no repeat with catch-up", 100, false, false, true, 350, 1, -350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAppClock clock(kT0);
        CountingTask task;
        task.Schedule(c.period, c.repeat, c.fromNow, c.catchUp);
        uint32_t now = kT0 + c.period + c.late;
        clock.Set(now);
        ASSERT_TRUE(task.Ready(0));
        EXPECT_TRUE(task.Run());
        EXPECT_EQ(c.runs, task.count);
        EXPECT_EQ(c.dueAfter, static_cast<int32_t>(task.GetNextDue() - now));
    }
}

TEST(AnimTaskTest, NoRepeatStaysReadyUntilItStops) {
    FakeAppClock clock(kT0);
    CountingTask task;
    task.onAnimate = [](CountingTask& t) {
        if (t.count == 3) t.Stop();
    };
    TTaskList list;
    list.Add(&task);
    for (int i = 0; i < 5; ++i) list.RunAll(0);
    EXPECT_EQ(3, task.count);
    EXPECT_FALSE(task.IsScheduled());
    list.Remove(&task);
}

TEST(AnimTaskTest, StopInsideCatchUpEndsTheRun) {
    FakeAppClock clock(kT0);
    CountingTask task;
    task.Schedule(100, true, false, true);
    task.onAnimate = [](CountingTask& t) {
        if (t.count == 2) t.Stop();
    };
    clock.Set(kT0 + 100 + 900);
    task.Run();
    EXPECT_EQ(2, task.count);
    EXPECT_FALSE(task.IsScheduled());
}

TEST(AnimTaskTest, FinishedAnimationEndsTheTaskInItsList) {
    FakeAppClock clock(kT0);
    TTaskList list;
    CountingTask* task = new CountingTask;
    task->limit = 2;
    task->Schedule(10, true, false, true);
    list.Add(task);
    clock.Set(kT0 + 10 + 45);  // late enough for 5 periods, stops after 2
    list.RunAll(0);
    EXPECT_EQ(0u, list.GetCount());
}

// Makes the task due at `due`, repeating every period with catch-up.
void DueAt(CountingTask& task, FakeAppClock& clock, uint32_t due, uint32_t period) {
    task.Stop();
    clock.Set(due - period);
    task.Schedule(period, true, false, true);  // unscheduled: now + period
    ASSERT_EQ(due, task.GetNextDue());
}

// Due times are compared by signed difference, also across the wrap of the
// 32-bit millisecond count.
TEST(AnimTaskTest, SchedulesSurviveTheClockWrapping) {
    FakeAppClock clock(0xFFFFFF00u);
    CountingTask task;
    task.Schedule(0x200, true, false, false);
    EXPECT_EQ(0x100u, task.GetNextDue());
    clock.Set(0xFFFFFFF0u);
    EXPECT_FALSE(task.Ready(0));  // unsigned, now would look later than due
    clock.Set(0x100u);
    EXPECT_TRUE(task.Ready(0));

    // 384 ms late across the wrap: four periods of 100 to catch up.
    CountingTask late;
    DueAt(late, clock, 0xFFFFFF80u, 100);
    clock.Set(0x100u);
    late.Run();
    EXPECT_EQ(4, late.count);
    EXPECT_EQ(0x110u, late.GetNextDue());

    // Just before the wrap, the next due time just after it is not late:
    // catching up must stop after one run.
    CountingTask early;
    DueAt(early, clock, 0xFFFFFFA0u, 100);
    clock.Set(0xFFFFFFF0u);  // 80 ms late
    early.Run();
    EXPECT_EQ(1, early.count);
    EXPECT_EQ(0x4u, early.GetNextDue());
}

TEST(AnimTaskTest, ModeOneAnswersTheDoneFlagOnly) {
    FakeAppClock clock(kT0);
    CountingTask task;
    EXPECT_TRUE(task.Ready(0));
    EXPECT_FALSE(task.Ready(1));  // due, but not done
    task.SetDone(true);
    EXPECT_TRUE(task.Ready(1));
    task.Schedule(1000, true, true, false);
    EXPECT_FALSE(task.Ready(0));
    EXPECT_TRUE(task.Ready(1));  // whatever the schedule
    task.Stop();
    EXPECT_FALSE(task.IsDone());
    EXPECT_FALSE(task.Ready(1));
}

TEST(AnimTaskTest, TimeSinceDue) {
    FakeAppClock clock(kT0);
    CountingTask task;
    task.Schedule(300, false, true, false);
    EXPECT_EQ(static_cast<uint32_t>(-300), task.TimeSinceDue());
    clock.Advance(450);
    EXPECT_EQ(150u, task.TimeSinceDue());
    task.Stop();
    EXPECT_EQ(TAnimTask::kNotScheduled, task.TimeSinceDue());
}

TEST(AnimTaskTest, SetClockKeepsTheDistanceToTheDueTime) {
    FakeAppClock app(kT0);
    TClock clock;
    clock.Resume();  // starts at 0
    app.Advance(50);
    ASSERT_EQ(50u, clock.Now());

    CountingTask task;
    task.Schedule(300, false, true, false);  // due kT0 + 350 on the application clock
    task.SetClock(&clock);
    EXPECT_EQ(&clock, task.GetClock());
    EXPECT_EQ(350u, task.GetNextDue());  // 300 from now on the new clock
    EXPECT_EQ(static_cast<uint32_t>(-300), task.TimeSinceDue());

    // Time stands on a paused clock: the task never becomes due.
    clock.Pause();
    app.Advance(10000);
    EXPECT_FALSE(task.Ready(0));
    clock.Resume();
    app.Advance(300);
    EXPECT_TRUE(task.Ready(0));

    task.SetClock(nullptr);
    EXPECT_EQ(app.Get(), task.GetNextDue());  // due now, as it was

    CountingTask idle;
    idle.Stop();
    idle.SetClock(&clock);
    EXPECT_FALSE(idle.IsScheduled());
}

TEST(AnimTaskTest, NewTaskOnAClockIsDueAtTheClocksNow) {
    FakeAppClock app(kT0);
    TClock clock;
    clock.Set(777);
    CountingTask task(&clock);
    EXPECT_EQ(777u, task.GetNextDue());
    EXPECT_EQ(777u, task.Now());
}

}  // namespace
