// The window manager: event dispatch, mouse tracking, the modal stack,
// deferred deletion and shutdown.
#include <algorithm>

#include "framework/core/TEvent.h"

#include "framework/script/TMessage.h"
#include "tests/framework/windows/WindowTestSupport.h"

namespace {

class TWindowManagerTest : public WindowTest {
protected:
    // Journal entries that start with prefix.
    std::vector<std::string> Entries(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : Journal()) {
            if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
        }
        return out;
    }
    bool Logged(const std::string& entry) const {
        return std::find(Journal().begin(), Journal().end(), entry) != Journal().end();
    }
    // What reached the window's handlers (its drawing left out).
    std::vector<std::string> Handled(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& e : Entries(name + " ")) {
            if (e != name + " draw") out.push_back(e);
        }
        return out;
    }
    // One event of the system's input, taken at time on the application
    // clock.
    void PumpAt(int32_t type, int32_t x, int32_t y, uint32_t time, int32_t param = 0) {
        TEvent event = MakeTestEvent(type, x, y, param);
        event.time = time;
        manager->HandleEvent(&event);
    }
    // Presents a frame (the frame period has passed): what is on top now is
    // shown from the clock's time on.
    void Present() {
        clock.Advance(100);
        manager->SetDirty();
        Pump(kEventIdle);
    }
    std::vector<std::string> Delivered() const {
        std::vector<std::string> out;
        for (const auto& d : ScriptDoubleLog().delivered) {
            out.push_back(std::to_string(d.kind) + " " + d.name);
        }
        return out;
    }
};

TEST_F(TWindowManagerTest, TrackedWindowLeavesBeforeMoveWithoutHitTest) {
    ProbeWindow* button = AddProbe(screen, "button", 10, 10, 50, 50);
    ProbeWindow* other = AddProbe(screen, "other", 100, 10, 50, 50);
    (void)other;
    button->tracks = true;
    button->handleMouse = true;
    Pump(kEventMouseMove, 20, 20);
    EXPECT_EQ(manager->GetTrackedWindows().front(), button);
    EXPECT_EQ(manager->GetMouseOver(), button);
    ProbeJournal().clear();
    // Over "other": no hit test while tracking; leave first, then the
    // button, no longer tracked, does not get the move.
    Pump(kEventMouseMove, 110, 20);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"button leave"}));
    EXPECT_EQ(manager->GetMouseOver(), button);
}

TEST_F(TWindowManagerTest, TrackedWindowStillTrackingGetsMoveOutsideInItsCoordinates) {
    ProbeWindow* button = AddProbe(screen, "button", 10, 10, 50, 50);
    button->handleMouse = true;
    manager->TrackMouse(button);  // does not untrack on leave
    Pump(kEventMouseMove, 200, 20);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"button leave", "button move 190,10"}));
    ProbeJournal().clear();
    host.mouseMode = 1;  // relative: no leave, point passed unconverted
    Pump(kEventMouseMove, 200, 20);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"button move 200,20"}));
}

TEST_F(TWindowManagerTest, TrackedWindowUntrackedByAnotherDuringTheWalkIsSkipped) {
    struct Untracker : ProbeWindow {
        Untracker() : ProbeWindow("untracker") { handleMouse = true; }
        TWindow* victim = nullptr;
        bool OnMouseMove(TPoint* p) override {
            TWindowManager::Instance()->UntrackMouse(victim);
            return ProbeWindow::OnMouseMove(p);
        }
    };
    ProbeWindow* older = AddProbe(screen, "older", 0, 0, 100, 100);
    older->handleMouse = true;
    Untracker* recent = new Untracker();
    recent->SetSize(100, 100);
    screen->AddChild(recent, true);
    recent->victim = older;
    manager->TrackMouse(older);
    manager->TrackMouse(recent);
    Pump(kEventMouseMove, 10, 10);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"untracker move 10,10"}));
}

TEST_F(TWindowManagerTest, RelativeMoveWithoutTrackingIsDropped) {
    AddProbe(screen, "w", 0, 0, 100, 100);
    host.mouseMode = 1;
    UseScript();
    manager->PostMessage(new TMessage(kButtonPress, "waiting", nullptr));
    Pump(kEventMouseMove, 10, 10);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(manager->GetPostedMessageCount(), 1u);  // not even delivered
}

TEST_F(TWindowManagerTest, KeyWithoutFocusGoesToTopModal) {
    ProbeModal* dialog = PushDialog("dialog", 0, 0, 100, 100);
    ProbeWindow* field = AddProbe(dialog, "field", 0, 0, 10, 10);
    manager->SetFocus(nullptr);
    Pump(kEventKeyDown, 0, 0, 'A');
    EXPECT_EQ(Entries("dialog key"), (std::vector<std::string>{"dialog key 65"}));
    manager->SetFocus(field);
    Pump(kEventKeyDown, 0, 0, 'B');
    EXPECT_EQ(Entries("field key"), (std::vector<std::string>{"field key 66"}));
}

TEST_F(TWindowManagerTest, PushLeavesTrackedWindowsAndTakesFocus) {
    UseScript();
    ProbeWindow* button = AddProbe(screen, "button", 0, 0, 50, 50);
    manager->TrackMouse(button);
    ProbeModal* dialog = PushDialog("dialog", 0, 0, 0, 0);
    EXPECT_TRUE(Logged("button leave"));
    EXPECT_TRUE(manager->GetTrackedWindows().empty());
    EXPECT_EQ(manager->GetFocus(), dialog);
    EXPECT_EQ(dialog->GetParent(), screen);
    EXPECT_EQ(dialog->GetWidth(), 480);  // width 0 takes the parent's size
    EXPECT_EQ(dialog->GetHeight(), 360);
    EXPECT_EQ(ScriptDoubleLog().stackCalls.back(), "reset dialog");
}

TEST_F(TWindowManagerTest, PushPausesLowerClockUntilPopModal) {
    ProbeWindow* counter = AddProbe(screen, "counter", 0, 0, 10, 10);
    counter->StartAnimation(10, true, true, false);
    clock.Advance(10);
    Pump(kEventIdle);
    EXPECT_EQ(counter->animateRuns, 1);
    PushDialog("dialog", 0, 0, 100, 100);
    for (int i = 0; i < 5; ++i) {
        clock.Advance(10);
        Pump(kEventIdle);
        screen->RunTasks(0);  // even run directly, the paused clock stands
    }
    EXPECT_EQ(counter->animateRuns, 1);
    // PopTopModal leaves the exposed clock paused.
    manager->PopTopModal();
    clock.Advance(50);
    Pump(kEventIdle);
    EXPECT_EQ(counter->animateRuns, 1);
    // PopModal resumes it.
    PushDialog("dialog2", 0, 0, 100, 100);
    manager->PopModal("dialog2");
    clock.Advance(10);
    Pump(kEventIdle);
    EXPECT_EQ(counter->animateRuns, 2);
}

TEST_F(TWindowManagerTest, PopModalByIdTextPopsEverythingAbove) {
    ProbeModal* a = PushDialog("a", 0, 0, 100, 100);
    PushDialog("b", 0, 0, 100, 100);
    PushDialog("c", 0, 0, 100, 100);
    manager->PopModal(a->GetIdText());
    EXPECT_EQ(manager->GetTopModal(), screen);
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
    EXPECT_TRUE(screen->GetChildren().empty());
    EXPECT_EQ(manager->GetFocus(), screen);
}

TEST_F(TWindowManagerTest, PopModalWithUnknownNameOrTheScreensNamePopsNothing) {
    PushDialog("a", 0, 0, 100, 100);
    PushDialog("b", 0, 0, 100, 100);
    struct Case {
        std::string name;
        bool traced;
    } cases[] = {{"nobody", false}, {"screen", true}, {screen->GetIdText().CStr(), true}};
    for (const Case& c : cases) {
        host.traces.clear();
        manager->PopModal(c.name.c_str());
        EXPECT_EQ(manager->GetModalStack().size(), 3u) << c.name;
        EXPECT_EQ(!host.traces.empty(), c.traced) << c.name;
    }
}

TEST_F(TWindowManagerTest, PopModalOfEmptyNameNeverEmptiesTheStack) {
    screen->SetName("");
    ProbeModal* a = PushDialog("", 0, 0, 100, 100);
    (void)a;
    manager->PopModal("");  // the unnamed dialog matches first
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
    manager->PopModal("");  // now only the screen matches
    EXPECT_EQ(manager->GetModalStack().size(), 1u);
    EXPECT_EQ(manager->GetTopModal(), screen);
}

TEST_F(TWindowManagerTest, PoppedModalsWindowsBelowHearChildrenFirst) {
    ProbeWindow* panel = AddProbe(screen, "panel", 0, 0, 10, 10);
    AddProbe(panel, "inner", 0, 0, 10, 10);
    ProbeModal* dialog = PushDialog("dialog", 0, 0, 100, 100);
    AddProbe(dialog, "dialogChild", 0, 0, 10, 10);
    ProbeJournal().clear();
    manager->PopTopModal();
    EXPECT_EQ(Entries("inner popped").size(), 1u);
    const std::vector<std::string> popped = {"inner popped", "panel popped", "screen popped"};
    std::vector<std::string> seen;
    for (const std::string& e : Journal()) {
        if (e.find(" popped") != std::string::npos) seen.push_back(e);
    }
    EXPECT_EQ(seen, popped);
}

TEST_F(TWindowManagerTest, WindowQueuedTwiceIsDeletedOnce) {
    ProbeWindow* w = AddProbe(screen, "w", 0, 0, 10, 10);
    screen->RemoveChild(w);
    manager->DeleteWindowLater(w);
    manager->DeleteWindowLater(w);
    Pump(kEventActivate);
    EXPECT_EQ(Entries("w deleted").size(), 1u);
}

TEST_F(TWindowManagerTest, ModalClosedArrivesAfterTheNextEvent) {
    UseScript();
    ProbeModal* dialog = PushDialog("dialog", 0, 0, 100, 100);
    const std::string id = dialog->GetIdText().CStr();
    manager->PopModal("dialog");
    EXPECT_TRUE(Delivered().empty());
    Pump(kEventActivate);  // deletes the dialog: kModalClosed is posted ...
    Pump(kEventChar, 0, 0, 'x');  // ... and delivered after this event
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"6 " + id}));
}

TEST_F(TWindowManagerTest, DisplayRestoredEventIsIgnoredEntirely) {
    ProbeWindow* w = AddProbe(screen, "w", 0, 0, 10, 10);
    screen->RemoveChild(w);
    manager->DeleteWindowLater(w);
    Pump(kEventNone);
    EXPECT_FALSE(Logged("w deleted"));
    EXPECT_TRUE(manager->IsDeletionPending(w));
    Pump(kEventActivate);
    EXPECT_TRUE(Logged("w deleted"));
}

TEST_F(TWindowManagerTest, MouseLeaveEventReachesTrackedWindowsMostRecentFirst) {
    ProbeWindow* a = AddProbe(screen, "a", 0, 0, 10, 10);
    ProbeWindow* b = AddProbe(screen, "b", 0, 0, 10, 10);
    a->tracks = b->tracks = true;
    manager->TrackMouse(a);
    manager->TrackMouse(b);
    Pump(kEventMouseLeave);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"b leave", "a leave"}));
    EXPECT_TRUE(manager->GetTrackedWindows().empty());
}

TEST_F(TWindowManagerTest, DeletedFocusAndFocusWindowsAreForgotten) {
    ProbeModal* dialog = PushDialog("dialog", 0, 0, 100, 100);
    ProbeWindow* field = AddProbe(dialog, "field", 0, 0, 10, 10);
    dialog->SetFocusWindow(field);
    EXPECT_EQ(manager->GetFocus(), field);  // the dialog held the focus
    dialog->RemoveChild(field);
    manager->DeleteWindowLater(field);
    Pump(kEventActivate);
    EXPECT_EQ(manager->GetFocus(), nullptr);
    EXPECT_EQ(dialog->GetFocusWindow(), nullptr);
}

// Dialogs deleted while still on the modal stack (their parent's children
// cleared under them) leave the stack when they go: the exposed modal is the
// top again and takes the next events, and the script forgets them.
TEST_F(TWindowManagerTest, ModalsDeletedWhileStackedLeaveTheStack) {
    UseScript();
    ProbeModal* outer = PushDialog("outer", 0, 0, 100, 100);
    ProbeModal* inner = PushDialog("inner", 0, 0, 50, 50);
    ProbeWindow* field = AddProbe(inner, "field", 0, 0, 10, 10);
    inner->SetFocusWindow(field);
    EXPECT_EQ(manager->GetModalStack(), (std::list<TModalWindow*>{inner, outer, screen}));
    ScriptDoubleLog().stackCalls.clear();
    screen->DeleteChildren();
    Pump(kEventActivate);
    EXPECT_TRUE(Logged("outer deleted"));
    EXPECT_TRUE(Logged("inner deleted"));
    EXPECT_EQ(manager->GetModalStack(), (std::list<TModalWindow*>{screen}));
    EXPECT_EQ(manager->GetTopModal(), screen);
    EXPECT_EQ(manager->GetFocus(), nullptr);
    const std::vector<std::string> forgotten = ScriptDoubleLog().stackCalls;
    for (const char* name : {"field", "inner", "outer"}) {
        EXPECT_NE(std::find(forgotten.begin(), forgotten.end(), std::string("forget ") + name),
                  forgotten.end())
            << name;
    }
    // The screen takes the input again.
    ProbeJournal().clear();
    Pump(kEventKeyDown, 0, 0, 'A');
    EXPECT_EQ(Entries("screen key"), (std::vector<std::string>{"screen key 65"}));
}

TEST_F(TWindowManagerTest, ShutdownWithDialogPendingDeletionAnimationAndListenerIsClean) {
    UseScript();
    ProbeModal* dialog = PushDialog("dialog", 0, 0, 100, 100);
    ProbeWindow* spinner = AddProbe(dialog, "spinner", 0, 0, 10, 10);
    spinner->StartAnimation(10, true, true, false);
    ProbeWindow* doomed = AddProbe(screen, "doomed", 0, 0, 10, 10);
    screen->RemoveChild(doomed);
    manager->DeleteWindowLater(doomed);
    struct Listener : TMessageListener {
        bool OnMessage(TMessage*) override { return false; }
    };
    manager->AddListener(new Listener());
    manager->PostMessage(new TMessage(kButtonPress, "left", dialog));
    DeleteManager();
    for (const char* name : {"dialog", "spinner", "doomed", "screen"}) {
        EXPECT_TRUE(Logged(std::string(name) + " deleted")) << name;
    }
    EXPECT_TRUE(Delivered().empty());  // no kModalClosed once the manager goes
    EXPECT_EQ(TWindowManager::Instance(), nullptr);
}

TEST_F(TWindowManagerTest, InstanceIsNullWhileManagerIsDestroyed) {
    struct Watcher : TWindow {
        TWindowManager** seen;
        ~Watcher() override { *seen = TWindowManager::Instance(); }
    };
    TWindowManager* seen = reinterpret_cast<TWindowManager*>(1);
    Watcher* watcher = new Watcher();
    watcher->seen = &seen;
    screen->AddChild(watcher, true);
    DeleteManager();
    EXPECT_EQ(seen, nullptr);
}

}  // namespace

// A click belongs to the screen it was made on. Each mouse button's press
// made before the dialog on top was shown is dropped, and its release with
// it; once the dialog is shown its clicks count.
TEST_F(TWindowManagerTest, ClicksMadeBeforeTheTopDialogWasShownAreDropped) {
    const struct {
        const char* name;
        int32_t down, downParam, up, upParam;
        const char* downNote;
        const char* upNote;
    } buttons[] = {
        {"left", kEventLeftDown, 0, kEventLeftUp, 0, "target down 10,10", "target up 10,10"},
        {"right", kEventMouseButton, kButtonRightDown, kEventMouseButton, kButtonRightUp, "target button 1 10,10",
         "target button 0 10,10"},
        {"middle", kEventMouseButton, kButtonMiddleDown, kEventMouseButton, kButtonMiddleUp, "target button 3 10,10",
         "target button 2 10,10"},
    };
    Present();
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        // The click is made on the screen; the dialog that its handling (or a
        // timer) opens comes up before the click is handled.
        const uint32_t made = clock.Get() + 10;
        ProbeModal* dialog = PushDialog("dialog", 0, 0, 480, 360);
        ProbeWindow* target = AddProbe(dialog, "target", 10, 10, 50, 50);
        target->handleMouse = true;
        ProbeJournal().clear();
        PumpAt(b.down, 20, 20, made, b.downParam);
        PumpAt(b.up, 20, 20, made + 50, b.upParam);
        EXPECT_TRUE(Handled("target").empty());
        // Shown, the dialog takes the next click (made later than the double
        // click time would join it to anything).
        Present();
        clock.Advance(1000);
        PumpAt(b.down, 20, 20, clock.Get(), b.downParam);
        PumpAt(b.up, 20, 20, clock.Get() + 50, b.upParam);
        EXPECT_EQ((std::vector<std::string>{b.downNote, b.upNote}), Handled("target"));
        manager->PopModal("dialog");
        Present();
    }
}

// A hasty double click: its second press, made where the first was and
// within the double click time, belongs to the screen of the first, even
// when the next screen is shown by then.
TEST_F(TWindowManagerTest, TheSecondPressOfADoubleClickBelongsToTheScreenOfTheFirst) {
    const struct {
        const char* name;
        int32_t dx, dy;
        uint32_t after;  // ms between the two presses
        bool dropped;
    } cases[] = {
        {"same place, 100 ms later", 0, 0, 100, true},
        {"2 pixels away", 2, -2, 100, true},
        {"3 pixels away", 3, 0, 100, false},
        {"at the double click time", 0, 0, 500, true},
        {"after the double click time", 0, 0, 501, false},
    };
    ProbeWindow* first = AddProbe(screen, "first", 10, 10, 50, 50);
    first->handleMouse = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Present();
        const uint32_t pressed = clock.Get() + 1;
        PumpAt(kEventLeftDown, 20, 20, pressed);
        PumpAt(kEventLeftUp, 20, 20, pressed + 20);
        // The first click's action opens the next screen, which is shown at
        // once.
        ProbeModal* next = PushDialog("next", 0, 0, 480, 360);
        ProbeWindow* second = AddProbe(next, "second", 10, 10, 50, 50);
        second->handleMouse = true;
        ProbeJournal().clear();
        Present();
        clock.Set(pressed + c.after);
        PumpAt(kEventLeftDown, 20 + c.dx, 20 + c.dy, pressed + c.after);
        PumpAt(kEventLeftUp, 20 + c.dx, 20 + c.dy, pressed + c.after + 20);
        EXPECT_EQ(c.dropped ? 0u : 2u, Handled("second").size());
        manager->PopModal("next");
    }
}

// A release whose press was made on another screen (a dialog came up
// between the two) goes nowhere; the dialog's next click is its own.
TEST_F(TWindowManagerTest, AReleaseWhosePressWasMadeOnAnotherScreenIsDropped) {
    UseScript();
    ProbeWindow* below = AddProbe(screen, "below", 10, 10, 50, 50);
    below->handleMouse = true;
    Present();
    PumpAt(kEventLeftDown, 20, 20, clock.Get());
    ProbeModal* dialog = PushDialog("dialog", 0, 0, 480, 360);
    (void)dialog;  // nothing under the point: a release would reach the dialog itself
    Present();
    ProbeJournal().clear();
    ScriptDoubleLog().Clear();
    PumpAt(kEventLeftUp, 20, 20, clock.Get());
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(Delivered().empty());  // no "mouse:up" for the dialog
    clock.Advance(1000);
    PumpAt(kEventLeftDown, 20, 20, clock.Get());
    PumpAt(kEventLeftUp, 20, 20, clock.Get());
    EXPECT_EQ((std::vector<std::string>{"4 mouse:up"}), Delivered());
}

// Events the program makes itself (no time) are never taken for clicks
// made on another screen; nor is anything before the first frame told
// apart from what follows when the time is unknown.
TEST_F(TWindowManagerTest, EventsOfUnknownTimeAreNeverDropped) {
    ProbeModal* dialog = PushDialog("dialog", 0, 0, 480, 360);
    ProbeWindow* target = AddProbe(dialog, "target", 10, 10, 50, 50);
    target->handleMouse = true;
    Pump(kEventLeftDown, 20, 20);
    Pump(kEventLeftUp, 20, 20);
    EXPECT_EQ((std::vector<std::string>{"target down 10,10", "target up 10,10"}), Handled("target"));
}

// A press outside every window that tracks the mouse reaches the window
// under it: the tracked window leaves first. (A move there only ends the
// tracking, as before.)
TEST_F(TWindowManagerTest, APressOutsideTheTrackedWindowsReachesTheWindowUnderIt) {
    ProbeWindow* hovered = AddProbe(screen, "hovered", 10, 10, 50, 50);
    ProbeWindow* other = AddProbe(screen, "other", 100, 10, 50, 50);
    hovered->tracks = true;
    hovered->handleMouse = true;
    other->handleMouse = true;
    Pump(kEventMouseMove, 20, 20);
    ASSERT_EQ(manager->GetTrackedWindows().front(), hovered);
    ProbeJournal().clear();
    Pump(kEventLeftDown, 110, 20);
    std::vector<std::string> seen;
    for (const std::string& e : Journal()) {
        if (e.compare(0, 6, "screen") != 0) seen.push_back(e);  // the screen takes the focus
    }
    EXPECT_EQ((std::vector<std::string>{"hovered leave", "other down 10,10"}), seen);
    EXPECT_EQ(manager->GetMouseOver(), other);
    // A release outside them stays with the tracked windows' rule.
    other->tracks = true;
    Pump(kEventMouseMove, 120, 20);
    ProbeJournal().clear();
    Pump(kEventLeftUp, 20, 20);
    EXPECT_EQ((std::vector<std::string>{"other leave"}), Journal());
}
