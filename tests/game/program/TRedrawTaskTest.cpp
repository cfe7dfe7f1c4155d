// The redraw task: its schedule from the frame rate and what a run does when
// enabled and when not.
#include "game/program/TRedrawTask.h"

#include "framework/windows/TWindow.h"
#include "game/state/LedgerState.h"
#include "tests/framework/core/FakeAppClock.h"
#include "tests/game/GameTestSupport.h"

namespace {

TEST(TRedrawTaskTest, FrameRateSetsThePeriodFromNow) {
    FakeAppClock clock(700);
    TRedrawTask task;
    EXPECT_TRUE(task.IsEnabled());
    EXPECT_EQ(0, task.GetFrameRate());
    const std::pair<int32_t, uint32_t> cases[] = {{10, 100}, {3, 333}, {1000, 1}, {0, 0}};
    for (const auto& c : cases) {
        task.SetFrameRate(c.first);
        EXPECT_EQ(c.first, task.GetFrameRate());
        EXPECT_EQ(c.second, task.GetRepeatPeriod()) << c.first;
        EXPECT_EQ(700u + c.second, task.GetNextDue()) << c.first;
    }
}

class CountingPanel : public TWindow {
public:
    bool OnTaskAnimate() override {
        ++runs;
        return false;  // ignored by the task
    }
    int runs = 0;
};

TEST(TRedrawTaskTest, RunsRefreshTheLedgersAndMarkTheFrameOnlyWhenEnabled) {
    FakeAppClock clock(0);
    RecordingGameHost host;
    CountingPanel first, second;
    AddLedger(&first);
    AddLedger(&second);
    TRedrawTask task;
    EXPECT_TRUE(task.Animate());
    EXPECT_EQ(std::vector<std::string>{"SetFrameDirty"}, host.calls);
    EXPECT_EQ(1, first.runs);
    EXPECT_EQ(1, second.runs);
    task.SetEnabled(false);
    EXPECT_TRUE(task.Animate());
    EXPECT_EQ(1u, host.calls.size());
    EXPECT_EQ(1, first.runs);
    RemoveLedger(&first);
    RemoveLedger(&second);
}

// Screens without a ledger panel (the menu and its dialogs) are left to
// mark their own changes: a run there asks for no frame, so a still menu
// presents none.
TEST(TRedrawTaskTest, WithoutLedgersARunAsksForNoFrame) {
    FakeAppClock clock(0);
    RecordingGameHost host;
    TRedrawTask task;
    EXPECT_TRUE(task.Animate());
    EXPECT_TRUE(host.calls.empty());
    CountingPanel panel;
    AddLedger(&panel);
    EXPECT_TRUE(task.Animate());
    EXPECT_EQ(std::vector<std::string>{"SetFrameDirty"}, host.calls);
    RemoveLedger(&panel);
    EXPECT_TRUE(task.Animate());
    EXPECT_EQ(1u, host.calls.size());
}

}  // namespace
