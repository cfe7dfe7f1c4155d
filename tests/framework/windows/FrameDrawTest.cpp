// Frame drawing and pacing, the modal-stack drawing order, and the script
// services of the window manager.
#include <algorithm>

#include "framework/core/TTask.h"
#include "tests/framework/windows/WindowTestSupport.h"

namespace {

// Drives the window manager with a scripted host and a hand-moved clock, then checks when frames
// are drawn and what goes into them. Time passes only when a test advances the clock, and work
// happens only when an event is pumped, so frame times can be compared exactly. Results are read
// from two records: the host's list of calls, which shows frames begun and presented, and the
// probe windows' journal, which shows the order of drawing. Both keep growing through a test, so a
// test that needs a fresh start clears the journal itself. The last tests cover creating windows
// from a function and what the manager adds to a script and takes back.
class FrameDrawTest : public WindowTest {
protected:
    int Frames() const { return host.CountCalls("EndDraw present"); }
    // Idle events at 1 ms steps for ms milliseconds.
    void IdleFor(uint32_t ms) {
        // The clock moves before each event, so the first idle event already sees 1 ms more than
        // the caller's last one.
        for (uint32_t i = 0; i < ms; ++i) {
            clock.Advance(1);
            Pump(kEventIdle);
        }
    }
    // Idle events at 1 ms steps until a frame is drawn (at most 1 s).
    void IdleUntilFrame() {
        const int frames = Frames();
        // Running out of steps is not reported here. The last frame time then stays as it was, and
        // the caller's comparison fails.
        for (int i = 0; i < 1000 && Frames() == frames; ++i) IdleFor(1);
    }
    std::vector<std::string> Draws() const {
        std::vector<std::string> draws;
        for (const std::string& e : Journal()) {
            // The size check keeps e.size() - 5 from wrapping around on short entries, which would
            // make compare throw. It also demands at least one character before the suffix.
            if (e.size() > 5 && e.compare(e.size() - 5, 5, " draw") == 0) draws.push_back(e);
        }
        return draws;
    }
};

TEST_F(FrameDrawTest, ManagerStartsDirtyAndFirstIdleDraws) {
    EXPECT_TRUE(manager->IsDirty());
    Pump(kEventIdle);
    EXPECT_EQ(Frames(), 1);
    EXPECT_FALSE(manager->IsDirty());
    // The screen on top clears its area to black before its children.
    EXPECT_EQ(host.calls[1], "FillRect 0,0,480,360 in 0,0,480,360 colour 0,0,0,0");
    Pump(kEventIdle);  // not dirty: nothing
    EXPECT_EQ(Frames(), 1);
}

TEST_F(FrameDrawTest, TwoChangesFiveMsApartGiveOneFrameTwelveMsAfterThePrevious) {
    Pump(kEventIdle);
    ASSERT_EQ(Frames(), 1);
    const uint32_t first = manager->GetLastFrameTime();
    manager->SetDirty();
    // The second change lands at first + 5, while the first one is still waiting for its frame.
    IdleFor(5);
    manager->SetDirty();
    // This runs to first + 35, well past first + 24, where a third frame would show up if each
    // change were given its own.
    IdleFor(30);
    EXPECT_EQ(Frames(), 2);
    EXPECT_EQ(manager->GetLastFrameTime(), first + 12);
}

TEST_F(FrameDrawTest, PacingTable) {
    struct Case {
        const char* what;
        bool foreground;
        bool hosted;
        uint32_t period;
    } cases[] = {
        {"foreground", true, false, 12},
        {"background", false, false, 200},
        {"background, -pq= or embedded", false, true, 12},
    };
    for (const Case& c : cases) {
        host.foreground = c.foreground;
        host.hosted = c.hosted;
        manager->SetDirty();
        // Draws one frame under the new settings first, so that the pace of the previous case
        // cannot leak into the measurement.
        IdleUntilFrame();
        const uint32_t last = manager->GetLastFrameTime();
        // Being dirty from the moment of the frame makes the gap to the next one the period
        // itself, without any wait for a change.
        manager->SetDirty();  // at once after a frame
        IdleUntilFrame();
        EXPECT_EQ(manager->GetLastFrameTime() - last, c.period) << c.what;
    }
}

TEST_F(FrameDrawTest, WindowedFrameWaitsForFlipAndFailedBeginWaitsForDirty) {
    host.flipDone = false;
    Pump(kEventIdle);
    EXPECT_EQ(host.CountCalls("BeginDraw"), 0);
    host.fullscreen = true;  // full screen does not wait for the flip
    // Nothing has called SetDirty since the refused attempt, so this frame also shows that waiting
    // for the flip keeps the manager dirty.
    Pump(kEventIdle);
    EXPECT_EQ(Frames(), 1);
    host.beginDrawSucceeds = false;
    manager->SetDirty();
    IdleFor(20);
    // The count of 2 is the successful call in full screen plus a single failed one, although
    // twenty idle events were pumped.
    EXPECT_EQ(host.CountCalls("BeginDraw"), 2);  // one try, then clean until dirty
    EXPECT_EQ(Frames(), 1);
}

TEST_F(FrameDrawTest, DrawingSuspendedOrDeviceNotReadyDrawsNothing) {
    AddProbe(screen, "w", 0, 0, 10, 10);
    manager->SetDrawingSuspended(true);
    IdleFor(20);
    EXPECT_EQ(host.CountCalls("BeginDraw"), 0);
    manager->SetDrawingSuspended(false);
    host.deviceReady = false;
    IdleFor(20);
    // The manager stayed dirty while suspended, so the frame comes without a new SetDirty.
    EXPECT_EQ(Frames(), 1);  // the frame is presented, but empty
    EXPECT_TRUE(Draws().empty());
}

TEST_F(FrameDrawTest, TopModalOnlyDrawsOnlyTheDialog) {
    AddProbe(screen, "game", 0, 0, 480, 360);
    ProbeModal* dialog = PushDialog("dialog", 100, 100, 100, 100);
    AddProbe(dialog, "ok", 10, 10, 20, 20);
    manager->SetTopModalOnly(true);
    IdleFor(20);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"dialog draw", "ok draw"}));
    // Only the journal is cleared. The host's calls are kept, so the FillRect check at the end
    // covers both halves of the test.
    ProbeJournal().clear();
    manager->SetTopModalOnly(false);
    manager->SetDirty();
    IdleFor(20);
    // Bottom first; the screen under a dialog draws nothing of its own.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"screen draw", "game draw", "dialog draw",
                                                 "ok draw"}));
    EXPECT_EQ(host.CountCalls("FillRect 0,0,480,360 in 0,0,480,360 colour 0,0,0,0"), 0);
}

TEST_F(FrameDrawTest, OpaqueFullScreenDialogHidesEverythingBelow) {
    AddProbe(screen, "game", 0, 0, 480, 360);
    ProbeModal* page = PushDialog("page", 0, 0, 480, 360);
    ProbeWindow* background = AddProbe(page, "background", 0, 0, 480, 360);
    background->SetFlags(background->GetFlags() | kWindowOpaque);
    // The test sets the flag on the child that fills the page, yet it is the page that must report
    // it, because hiding is decided between the modals of the stack.
    ASSERT_TRUE(page->HasFlags(kWindowOpaque));
    ProbeModal* dialog = PushDialog("dialog", 100, 100, 100, 100);
    (void)dialog;
    IdleFor(20);
    // Neither the screen nor "game" appears, while the dialog above the page is still drawn.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"page draw", "background draw", "dialog draw"}));
}

TEST_F(FrameDrawTest, TaskPoppingItsOwnModalLeavesTheFrameEmpty) {
    ProbeModal* dialog = PushDialog("dialog", 0, 0, 100, 100);
    AddProbe(dialog, "child", 0, 0, 10, 10);
    struct Popper : TTask {
        TWindowManager* manager;
        bool Ready(int32_t mode) override { return mode == 1; }
        bool Run() override {
            // Runs from the dialog's own task list while a frame is being prepared, so deleting
            // the dialog at once would destroy the list and this task in mid-run.
            manager->PopTopModal();
            return false;
        }
    };
    Popper* popper = new Popper();
    popper->manager = manager;
    dialog->AddTask(popper);
    ProbeJournal().clear();
    Pump(kEventIdle);
    EXPECT_EQ(Frames(), 1);
    EXPECT_TRUE(Draws().empty());
    // The pop has only queued the dialog for deletion.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "dialog deleted"), 0);
    // 20 ms is more than the 12 ms foreground period, so the next frame is due. The pop has left
    // the manager dirty, and no SetDirty is needed.
    clock.Advance(20);
    Pump(kEventIdle);  // deletes the dialog, then draws the screen
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "dialog deleted"), 1);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"screen draw"}));
}

TEST_F(FrameDrawTest, DrawnInBackgroundIsClearedOverTheTreeEachFrame) {
    ProbeWindow* w = AddProbe(screen, "w", 0, 0, 10, 10);
    w->SetFlags(w->GetFlags() | kWindowDrawnInBackground);
    Pump(kEventIdle);
    EXPECT_FALSE(w->HasFlags(kWindowDrawnInBackground));
    // Only the one bit may be cleared; the other flags must survive.
    EXPECT_TRUE(w->HasFlags(kWindowVisible));
}

TEST_F(FrameDrawTest, AppTasksRunInModeOneBeforeTheFrame) {
    struct Counter : TTask {
        int* runs;
        bool Ready(int32_t mode) override { return mode == 1; }
        bool Run() override {
            ++*runs;
            return true;
        }
    };
    int runs = 0;
    Counter* counter = new Counter();
    counter->runs = &runs;
    appTasks.Add(counter);
    Pump(kEventIdle);
    EXPECT_EQ(runs, 1);
    Pump(kEventIdle);  // no frame due: no mode-1 run
    EXPECT_EQ(runs, 1);
}

TWindow* ReturnsItsOwnAddress();
TWindow* ReturnsItsOwnAddress() {
    // The cast goes through an integer because converting a function pointer straight to an object
    // pointer is not supported by every compiler. The result is only compared and must not be
    // dereferenced.
    return reinterpret_cast<TWindow*>(reinterpret_cast<uintptr_t>(&ReturnsItsOwnAddress));
}

TEST_F(FrameDrawTest, CreateFromFunction) {
    // A function that hands back its own address counts as having created nothing, just like a
    // null function.
    EXPECT_EQ(TWindowManager::CreateFromFunction(&ReturnsItsOwnAddress), nullptr);
    EXPECT_EQ(TWindowManager::CreateFromFunction(nullptr), nullptr);
    TWindow* window = TWindowManager::CreateFromFunction(&TWindow::CreateWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetClassName(), "TWindow");
    delete window;
}

TEST_F(FrameDrawTest, SetScriptRegistersTypeWindowAndFunctionAndJoinsTaskList) {
    script = new TWindowScript(nullptr);
    manager->SetScript(script);
    EXPECT_TRUE(appTasks.Contains(script));
    appTasks.Remove(script);  // the fixture deletes it after the manager
    EXPECT_EQ(ScriptDoubleLog().types.count("XSellWindow"), 1u);
    // The screen was on the modal stack before the script was set, so SetScript has to push it for
    // the script at that point.
    EXPECT_EQ(ScriptDoubleLog().stackCalls, (std::vector<std::string>{"push screen"}));
    EXPECT_EQ(script->DoLuaString("SetTopModalOnly(true)"), 0);
    EXPECT_TRUE(manager->IsTopModalOnly());
    EXPECT_FALSE(manager->SetUseStringTable(true));
    EXPECT_TRUE(manager->SetUseStringTable(false));
    // Drops the push made by SetScript, so that the next check sees only the push and pop around
    // the string run for the screen.
    ScriptDoubleLog().stackCalls.clear();
    manager->DoLuaString(screen, "gRan = 1");
    EXPECT_EQ(ScriptDoubleLog().stackCalls, (std::vector<std::string>{"push screen", "pop"}));
    lua_State* L = script->GetState();
    lua_pushstring(L, "gRan");
    lua_gettable(L, LUA_GLOBALSINDEX);
    EXPECT_EQ(lua_tonumber(L, -1), 1);
    lua_pop(L, 1);
    // The function goes with the manager; the script stays.
    DeleteManager();
}

TEST_F(FrameDrawTest, ScriptFunctionIsRemovedWhenTheManagerGoes) {
    UseScript();
    TWindowScript* kept = script;
    // Takes the script away from the fixture, which would otherwise delete it a second time.
    script = nullptr;
    DeleteManager();
    // The script must still be alive here, and a result of 0 means that the assert inside the
    // string held.
    EXPECT_EQ(kept->DoLuaString("assert(SetTopModalOnly == nil)"), 0);
    lua_State* L = kept->GetState();
    lua_pushstring(L, "SetTopModalOnly");
    lua_gettable(L, LUA_GLOBALSINDEX);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    delete kept;
}

}  // namespace
