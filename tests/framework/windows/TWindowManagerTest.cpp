// The window manager: event dispatch, mouse tracking, the modal stack,
// deferred deletion and shutdown.
#include <algorithm>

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
