// The window tree: identity, flags, children, hit tests, event dispatch
// inside the tree, message bubbling, drawing and animations.
#include <algorithm>

#include "framework/script/TMessage.h"
#include "framework/windows/TText.h"
#include "framework/windows/TWindowAnim.h"
#include "framework/windows/TWindowSpider.h"
#include "tests/framework/windows/WindowTestSupport.h"

namespace {

// Compares whole entries, not substrings, so a caller has to spell out the full journal line as
// the probe writes it, such as "child draw".
bool Contains(const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

TEST(TWindowIdentityTest, ClassIdsAndKindTests) {
    TWindow window;
    TModalWindow modal;
    TScreen screen;
    // Class ids come from function addresses. TWindow's id is built from its CreateWindow, while
    // the two derived classes use their own ClassId function, so the expected values differ in
    // form.
    EXPECT_EQ(TWindow::ClassId(), MakeClassId(&TWindow::CreateWindow));
    EXPECT_EQ(TModalWindow::ClassId(), MakeClassId(&TModalWindow::ClassId));
    EXPECT_EQ(TScreen::ClassId(), MakeClassId(&TScreen::ClassId));
    EXPECT_STREQ(window.GetClassName(), "TWindow");
    EXPECT_STREQ(modal.GetClassName(), "TModalWindow");
    EXPECT_STREQ(screen.GetClassName(), "TScreen");
    EXPECT_TRUE(screen.IsKindOf(TWindow::ClassId()));
    EXPECT_TRUE(screen.IsKindOf(TModalWindow::ClassId()));
    // Kind tests follow the inheritance chain upwards only: a screen counts as a modal window and
    // as a window, but a modal window is not a screen.
    EXPECT_FALSE(modal.IsKindOf(TScreen::ClassId()));
    EXPECT_FALSE(window.IsKindOf(TModalWindow::ClassId()));
    // The whole flag word is compared, so giving TScreen another initial flag, or taking one away,
    // fails here.
    EXPECT_EQ(screen.GetFlags(), uint32_t(kWindowVisible | kWindowModalRoot | kWindowFocusable |
                                          kWindowOpaque | kWindowBackground));
}

TEST(TWindowIdentityTest, IdsCountUpAndFormatAsPaddedHex) {
    TWindow a;
    TWindow b;
    // Holds only because no other window is constructed between a and b; another window made in
    // between would take the next id.
    EXPECT_EQ(b.GetId(), a.GetId() + 1);
    const str text = a.GetIdText();
    char expected[16];
    // The width of 8 pads with spaces, not zeros, so id 0x1a reads as six spaces and "1a". A
    // 32-bit id never needs more than eight hex digits, which is why the length is fixed.
    snprintf(expected, sizeof(expected), "%8x", a.GetId());
    EXPECT_STREQ(text.CStr(), expected);
    EXPECT_EQ(text.Length(), 8);
}

// SetFlags replaces only the bits in 0xFF00 and leaves the rest as construction set them. Writing
// 0xFFFFFFFF to a window built with kWindowBeginGroup therefore gives kWindowBeginGroup | 0xFF00,
// and asking for kWindowModalRoot on a plain window has no effect.
TEST(TWindowIdentityTest, SetFlagsKeepsConstructorBitsTakesStateBits) {
    struct Case {
        uint32_t before;
        uint32_t value;
        uint32_t after;
    } cases[] = {
        {kWindowVisible, 0, 0},
        {kWindowVisible | kWindowBeginGroup, 0xFFFFFFFFu, kWindowBeginGroup | 0xFF00},
        {kWindowVisible, kWindowModalRoot | kWindowOpaque, kWindowOpaque},
        {kWindowVisible, 0xFFFF0000u | kWindowVisible, kWindowVisible},
    };
    for (const Case& c : cases) {
        TWindow window;
        window.SetFlags(c.before);  // state bits only; constructor bits need a class
        // A row with kWindowBeginGroup needs a window whose constructor sets that bit, because
        // SetFlags cannot. The row's before value is not applied to that window, which is harmless
        // here since the value written covers every state bit.
        if (c.before & kWindowBeginGroup) {
            struct Grouped : TWindow {
                Grouped() { AddInitialFlags(kWindowBeginGroup); }
            } grouped;
            grouped.SetFlags(c.value);
            EXPECT_EQ(grouped.GetFlags(), c.after);
            continue;
        }
        window.SetFlags(c.value);
        EXPECT_EQ(window.GetFlags(), c.after) << std::hex << c.value;
    }
}

class TWindowTreeTest : public WindowTest {};

// A window that opens a dialog over its layer when it gets a key or a
// release and leaves the input unhandled, as a screen's Escape opens the
// pause dialog.
class OpeningProbe : public ProbeWindow {
public:
    explicit OpeningProbe(const char* name) : ProbeWindow(name) {}
    // The base call is made only for its journal line. Its result is dropped, so the key counts as
    // unhandled whatever handleKeys says.
    bool OnKeyDown(uint8_t key, uint32_t modifiers) override {
        ProbeWindow::OnKeyDown(key, modifiers);
        return Open();
    }
    bool OnMouseUp(TPoint* point) override {
        ProbeWindow::OnMouseUp(point);
        return Open();
    }

private:
    // Returns false on purpose: the input must go on as unhandled after the dialog is already on
    // top. The dialog's name is what the test later passes to PopModal.
    bool Open() {
        ProbeModal* dialog = new ProbeModal("pause");
        dialog->SetSize(100, 100);
        TWindowManager::Instance()->PushModal(dialog);
        return false;
    }
};

TEST_F(TWindowTreeTest, AddChildGoesToFrontOnceAndRefusedAttachIsUndone) {
    ProbeWindow* a = AddProbe(screen, "a", 0, 0, 10, 10);
    ProbeWindow* b = AddProbe(screen, "b", 0, 0, 10, 10);
    // AddProbe adds with true as the second argument, which puts the new child at the front of the
    // list, so the latest child comes first.
    EXPECT_EQ(screen->GetChildren().front(), b);
    EXPECT_TRUE(screen->AddChild(a, false));  // already a child: keeps its place
    EXPECT_EQ(screen->GetChildren().front(), b);
    EXPECT_EQ(screen->GetChildren().size(), 2u);

    // Stands for a window that turns down its parent. AddChild must then report false and leave
    // neither a parent pointer nor a list entry behind.
    struct Refusing : TWindow {
        bool OnAttach() override { return false; }
    };
    Refusing* refusing = new Refusing();
    EXPECT_FALSE(screen->AddChild(refusing, true));
    EXPECT_EQ(refusing->GetParent(), nullptr);
    EXPECT_FALSE(screen->HasChild(refusing));
    // A refused window still belongs to the caller, so it has to be deleted here.
    delete refusing;
}

TEST_F(TWindowTreeTest, LaterChildWinsOverlapAndHiddenWindowsAreNeverHit) {
    AddProbe(screen, "under", 10, 10, 100, 100);
    ProbeWindow* over = AddProbe(screen, "over", 50, 50, 100, 100);
    ProbeWindow* box = AddProbe(screen, "box", 300, 10, 100, 100);
    ProbeWindow* inner = AddProbe(box, "inner", 10, 10, 20, 20);
    // Both windows cover this point: "under" spans 10 to 110 and "over" 50 to 150 on each axis.
    // Hiding "over" is what lets the lower one be found.
    TPoint overlap(60, 60);
    EXPECT_EQ(screen->ChildAtPoint(&overlap), over);
    WindowHide(over);
    EXPECT_STREQ(screen->ChildAtPoint(&overlap)->GetName().CStr(), "under");
    // inner starts at 300+10, 10+10 on the screen and is 20 wide and high, so it covers 310,20 to
    // 330,40 and holds this point.
    TPoint inInner(315, 25);
    EXPECT_EQ(screen->WindowAtPoint(&inInner, -1), inner);
    // The second argument limits the depth of the search. With -1 it goes all the way down to
    // inner; with 0 it gives null even though the point lies on the screen window.
    EXPECT_EQ(screen->WindowAtPoint(&inInner, 0), nullptr);
    WindowHide(box);  // an invisible ancestor hides the child too
    EXPECT_EQ(screen->WindowAtPoint(&inInner, -1), screen);
    EXPECT_FALSE(inner->IsShown());
    TWindow loose;  // no modal root: never shown
    EXPECT_FALSE(loose.IsShown());
}

TEST_F(TWindowTreeTest, UnhandledClickGoesToLaterSiblingBeforeParent) {
    ProbeWindow* panel = AddProbe(screen, "panel", 0, 0, 200, 200);
    ProbeWindow* back = AddProbe(panel, "back", 10, 10, 100, 100);
    ProbeWindow* backInner = AddProbe(back, "backInner", 5, 5, 20, 20);
    ProbeWindow* front = AddProbe(panel, "front", 10, 10, 50, 50);
    (void)backInner;
    (void)front;
    Pump(kEventLeftDown, 20, 20);
    // front is hit first; unhandled, it passes to the deepest window under
    // the point in the later sibling (back -> backInner), then up.
    const std::vector<std::string> expected = {"front down 10,10", "backInner down 5,5",
                                               "back down 10,10", "panel down 20,20",
                                               "screen down 20,20"};
    std::vector<std::string> downs;
    for (const std::string& e : Journal()) {
        // Other handlers write to the same journal, so only presses are kept; their order is part
        // of the comparison.
        if (e.find(" down ") != std::string::npos) downs.push_back(e);
    }
    EXPECT_EQ(downs, expected);
    EXPECT_EQ(manager->GetFocus(), screen);  // the focusable ancestor
}

TEST_F(TWindowTreeTest, UnhandledReleaseAndKeyAtModalRootPostPressAnyKey) {
    UseScript();
    AddProbe(screen, "child", 0, 0, 100, 100);
    Pump(kEventLeftUp, 10, 10);
    Pump(kEventKeyDown, 0, 0, 0x1b);
    Pump(kEventKeyUp, 0, 0, 0x1b);  // no message for other types
    const auto& delivered = ScriptDoubleLog().delivered;
    // Stops the test unless there are exactly two messages, which keeps the indexing below in
    // range and also shows that the key release added none.
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].kind, kPressAnyKey);
    EXPECT_EQ(delivered[0].name, "mouse:up");
    EXPECT_EQ(delivered[1].kind, kPressAnyKey);
    EXPECT_EQ(delivered[1].name, "raw:\x1b");
}

// Input belongs to the layer it was made on: a key or release whose
// handler opened a dialog over the layer, unhandled, does not become the
// dialog's "press any key" (the Escape that opens the pause dialog would
// close it again).
TEST_F(TWindowTreeTest, InputWhoseHandlerOpenedADialogPostsNothingForTheDialog) {
    UseScript();
    ProbeModal* game = PushDialog("game", 0, 0, 480, 360);
    OpeningProbe* screenWindow = new OpeningProbe("port");
    screenWindow->SetSize(480, 360);
    // Added by hand because AddProbe creates plain ProbeWindow objects and this test needs the
    // opening kind.
    game->AddChild(screenWindow, true);
    game->SetFocusWindow(screenWindow);  // it takes the keys, as the port and the map do
    const struct {
        const char* name;
        int32_t type;
        int32_t param;
        const char* seen;
    } inputs[] = {{"Escape", kEventKeyDown, 0x1b, "port key 27"}, {"release", kEventLeftUp, 0, "port up 20,20"}};
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        // Both logs are emptied for each input, so the second row cannot pass or fail on lines
        // left by the first.
        ProbeJournal().clear();
        ScriptDoubleLog().Clear();
        Pump(input.type, 20, 20, input.param);
        EXPECT_TRUE(Contains(Journal(), input.seen));
        ASSERT_NE(nullptr, manager->GetTopModal());
        EXPECT_EQ(str("pause"), manager->GetTopModal()->GetName());
        // Only the "press any key" kind is ruled out; messages of other kinds may be delivered
        // without failing the test.
        for (const auto& delivered : ScriptDoubleLog().delivered) {
            EXPECT_NE(kPressAnyKey, delivered.kind) << delivered.name;
        }
        manager->PopModal("pause");
        // Popping the dialog must hand the focus back to the window below, which also puts the
        // next input in the same starting state.
        EXPECT_EQ(screenWindow, manager->GetFocus());
    }
}

TEST_F(TWindowTreeTest, UnconsumedMessageReachesScriptQueueOnce) {
    UseScript();
    ProbeWindow* child = AddProbe(screen, "child", 0, 0, 100, 100);
    // SendMessage takes the message over, so the test never deletes it. Neither probe consumes it,
    // so it passes from child to screen and then to the script.
    child->SendMessage(new TMessage(kButtonPress, "ok", nullptr));
    ASSERT_EQ(ScriptDoubleLog().delivered.size(), 1u);
    EXPECT_EQ(ScriptDoubleLog().delivered[0].name, "ok");
    // The number is the message kind as the probe prints it, so this text depends on the value of
    // kButtonPress.
    EXPECT_TRUE(Contains(Journal(), "child message 3 ok"));
    EXPECT_TRUE(Contains(Journal(), "screen message 3 ok"));
}

TEST_F(TWindowTreeTest, FocusWindowOfModalRootConsumesBeforeScript) {
    UseScript();
    ProbeWindow* field = AddProbe(screen, "field", 0, 0, 10, 10);
    ProbeWindow* other = AddProbe(screen, "other", 20, 0, 10, 10);
    field->consumeMessages = true;
    // field is a sibling of the sender, not an ancestor, so ordinary bubbling would not reach it.
    // It sees the message only as the focus window of the modal root.
    screen->SetFocusWindow(field);
    other->SendMessage(new TMessage(kButtonPress, "x", nullptr));
    EXPECT_TRUE(Contains(Journal(), "field message 3 x"));
    EXPECT_TRUE(ScriptDoubleLog().delivered.empty());
}

TEST_F(TWindowTreeTest, MessageOutsideAnyModalRootIsDeleted) {
    // With a script in place, the empty log shows that the message was not delivered, rather than
    // that there was nobody to deliver it to.
    UseScript();
    TWindow* loose = new ProbeWindow("loose");
    loose->SendMessage(new TMessage(kButtonPress, "x", nullptr));  // ASan: no leak
    EXPECT_TRUE(ScriptDoubleLog().delivered.empty());
    delete loose;
}

TEST_F(TWindowTreeTest, DrawTreeClipsAndSkipsModalChildren) {
    ProbeWindow* inside = AddProbe(screen, "inside", 10, 10, 50, 50);
    ProbeWindow* outside = AddProbe(screen, "outside", 500, 10, 50, 50);
    AddProbe(outside, "outsideChild", 0, 0, 10, 10);
    ProbeModal* dialog = PushDialog("dialog", 100, 100, 50, 50);
    (void)inside;
    (void)dialog;
    ProbeJournal().clear();
    std::vector<TRect> viewportsSeen;
    // Takes the top of the viewport stack while the window draws; after DrawTree returns, that
    // entry has been popped and could no longer be checked.
    inside->onDraw = [&] { viewportsSeen.push_back(host.viewports.back()); };
    EXPECT_TRUE(screen->DrawTree(0));
    // The exact list also proves what was left out: outside starts at x 500, beyond the 480 wide
    // clip, so neither it nor its child draws, and the dialog is skipped as a modal window.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"screen draw", "inside draw"}));
    ASSERT_EQ(viewportsSeen.size(), 1u);
    EXPECT_EQ(viewportsSeen[0], TRect(10, 10, 60, 60));
    EXPECT_EQ(host.viewports.size(), 1u);  // popped again
    EXPECT_EQ(host.clips.size(), 1u);
    EXPECT_TRUE(outside->DrawTree(0));  // empty clip: true, nothing drawn
    EXPECT_EQ(Journal().size(), 2u);

    host.clips.clear();  // no clip rectangle at all: nothing is drawn
    EXPECT_TRUE(screen->DrawTree(0));
    EXPECT_EQ(Journal().size(), 2u);
    WindowHide(inside);
    // Restored so that the next result depends on the hidden window alone. A missing clip gives
    // true, as above, whereas a hidden window gives false.
    host.clips.push_back(TRect(0, 0, 480, 360));
    EXPECT_FALSE(inside->DrawTree(0));
}

// Windows placed at the ends of the int range by layout numbers: every
// screen coordinate is worked out in 64 bits and held to the range, so
// drawing such a tree is defined (UBSan halts on a wrapped sum) and the
// far window is clipped away rather than wrapping onto the screen.
TEST_F(TWindowTreeTest, ScreenCoordinatesOfFarWindowsHoldToTheIntRange) {
    const int32_t kMax = INT32_MAX, kMin = INT32_MIN;
    struct Case {
        const char* name;
        int parentX, parentY, parentW, parentH;
        int childX, childY, childW, childH;
        // The corner is held to the range first and the size is then added to it. In the left case
        // -40 + kMin is held to kMin, so the right edge is kMin + 480, not kMin + 440.
        TRect screenRect;       // the child's
        TPoint screenPoint;     // given to the child's ScreenToClient
        // Worked out from the unheld position. In the right case 0 - (40 + kMax) lies below kMin
        // and is held to kMin; subtracting the held left edge would have given kMin + 1.
        TPoint clientPoint;     // what it gives back
    };
    const Case cases[] = {
        {"ordinary", 40, 20, 200, 100, 5, 6, 10, 10, TRect(45, 26, 55, 36), TPoint(50, 30), TPoint(5, 4)},
        {"past the right end", 40, 0, kMax, 480, kMax, 0, 480, 480, TRect(kMax, 0, kMax, 480),
         TPoint(0, 0), TPoint(kMin, 0)},
        {"past the bottom end", 0, 8, 100, kMax, 0, kMax - 4, 10, 480, TRect(0, kMax, 10, kMax),
         TPoint(0, 0), TPoint(0, kMin)},
        {"past the left end", -40, -1, 100, 100, kMin, kMin + 1, 480, 10,
         TRect(kMin, kMin, kMin + 480, kMin + 10), TPoint(100, 100), TPoint(kMax, kMax)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeWindow* parent = AddProbe(screen, "parent", c.parentX, c.parentY, c.parentW, c.parentH);
        ProbeWindow* child = AddProbe(parent, "child", c.childX, c.childY, c.childW, c.childH);
        TRect rect;
        child->GetScreenRect(&rect);
        EXPECT_EQ(rect, c.screenRect) << rect.left << "," << rect.top << "," << rect.right << ","
                                      << rect.bottom;
        TPoint point = c.screenPoint;
        child->ScreenToClient(&point);
        EXPECT_EQ(point.x, c.clientPoint.x);
        EXPECT_EQ(point.y, c.clientPoint.y);
        // Only what lies on the screen is drawn.
        std::vector<TRect> childViewports;
        child->onDraw = [&] { childViewports.push_back(host.viewports.back()); };
        ProbeJournal().clear();
        EXPECT_TRUE(screen->DrawTree(0));
        // True only for the ordinary row, whose rectangle 45,26 to 55,36 lies wholly on the
        // screen; that is why its viewport can be compared with the full rectangle.
        const bool childShows = TRect::Intersect(c.screenRect, TRect(0, 0, 480, 360)).IsEmpty() == false;
        EXPECT_EQ(Contains(Journal(), "child draw"), childShows);
        if (childShows) {
            ASSERT_EQ(childViewports.size(), 1u);
            EXPECT_EQ(childViewports[0], c.screenRect);
        }
        // Unlinking before the delete avoids the path for windows deleted while linked, and leaves
        // the screen empty for the next row, which reuses the same names.
        screen->RemoveChild(parent);
        delete parent;
    }
}

TEST_F(TWindowTreeTest, FindChildAndFindTextWindow) {
    ProbeWindow* a = AddProbe(screen, "a", 0, 0, 10, 10);
    ProbeWindow* deep = AddProbe(a, "deep", 0, 0, 10, 10);
    TText* text = new TText();
    text->SetName("label");
    deep->AddChild(text, true);
    // The depth counts levels below the starting window: a is at level 1 and deep at level 2, so a
    // limit of 1 misses it, 2 finds it and -1 searches without limit.
    EXPECT_EQ(screen->FindChild("deep", -1), deep);
    EXPECT_EQ(screen->FindChild("deep", 1), nullptr);
    EXPECT_EQ(screen->FindChild("deep", 2), deep);
    EXPECT_EQ(FindTextWindow(screen, "label"), text);
    EXPECT_EQ(FindTextWindow(screen, "deep"), nullptr);  // not a text window
    EXPECT_EQ(FindTextWindow(nullptr, "label"), nullptr);
}

TEST_F(TWindowTreeTest, FitToChildrenGrowsNeverShrinks) {
    ProbeWindow* box = AddProbe(screen, "box", 0, 0, 30, 300);
    AddProbe(box, "c1", 10, 10, 100, 20);
    AddProbe(box, "c2", 0, 50, 20, 20);
    box->FitToChildren();
    // The furthest right edge is c1's, 10 + 100 = 110, which exceeds the old width of 30. The
    // lowest bottom edge is c2's, 50 + 20 = 70, so the height of 300 stays.
    EXPECT_EQ(box->GetWidth(), 110);
    EXPECT_EQ(box->GetHeight(), 300);
}

TEST_F(TWindowTreeTest, DeleteChildrenRemovesAtOnceDeletesAtNextEvent) {
    ProbeWindow* box = AddProbe(screen, "box", 0, 0, 30, 30);
    AddProbe(box, "c1", 0, 0, 10, 10);
    AddProbe(box, "c2", 0, 0, 10, 10);
    box->DeleteChildren();
    EXPECT_TRUE(box->GetChildren().empty());
    EXPECT_FALSE(Contains(Journal(), "c1 deleted"));
    // The event's type does not matter to the probes; pumping it gives the manager the chance to
    // delete the windows put aside, and their destructors write the journal lines.
    Pump(kEventActivate);
    EXPECT_TRUE(Contains(Journal(), "c1 deleted"));
    EXPECT_TRUE(Contains(Journal(), "c2 deleted"));
}

TEST_F(TWindowTreeTest, ReverseWalkSkipsChildrenRemovedMeanwhile) {
    ProbeWindow* c1 = AddProbe(screen, "c1", 0, 0, 10, 10);
    ProbeWindow* c2 = AddProbe(screen, "c2", 0, 0, 10, 10);
    ProbeWindow* c3 = AddProbe(screen, "c3", 0, 0, 10, 10);
    (void)c3;
    // Back to front: c1 first; visiting c1 removes c2.
    struct Remover : TWindowSpider {
        // Both pointers must be set before the walk starts, since Visit uses them without a check.
        TWindow* parent;
        TWindow* victim;
        std::vector<TWindow*> seen;
        bool Visit(TWindow* w) override {
            seen.push_back(w);
            if (w->GetName() == str("c1")) parent->RemoveChild(victim);
            // Returning true lets the walk go on, so c2 is missing from the list because it was
            // removed, not because the walk stopped early.
            return true;
        }
    } remover;
    remover.parent = screen;
    remover.victim = c2;
    screen->ForEachChild(&remover, true);
    EXPECT_EQ(remover.seen, (std::vector<TWindow*>{c1, c3}));
    // Once removed from the tree, c2 is no longer the screen's to delete, so the test does it.
    delete c2;
}

TEST_F(TWindowTreeTest, WindowDeletedWhileLinkedUnlinksItself) {
    ProbeWindow* box = AddProbe(screen, "box", 0, 0, 30, 30);
    delete box;
    EXPECT_TRUE(screen->GetChildren().empty());
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_FALSE(host.traces.empty());
    EXPECT_NE(host.traces.back().find("deleted while linked"), std::string::npos);
}

TEST_F(TWindowTreeTest, DeletingWindowWithRunningAnimationEndsTaskSafely) {
    ProbeWindow* spinner = AddProbe(screen, "spinner", 0, 0, 10, 10);
    spinner->StartAnimation(10, true, true, false);
    ASSERT_NE(spinner->GetAnimation(), nullptr);
    // The animation runs as a task in the list of the modal window above the spinner, so the task
    // can outlive the spinner itself.
    EXPECT_EQ(screen->GetTaskList()->GetCount(), 1u);
    clock.Advance(20);
    screen->RunTasks(0);
    // A single RunTasks call animates once, although the clock moved by twice the 10 given to
    // StartAnimation; missed steps are not made up.
    EXPECT_EQ(spinner->animateRuns, 1);
    screen->RemoveChild(spinner);
    manager->DeleteWindowLater(spinner);
    Pump(kEventActivate);  // deleted here
    clock.Advance(20);
    screen->RunTasks(0);  // the task ends without touching the window (ASan)
    // The probe's animateLimit of -1 would let the animation run forever, so the list becomes
    // empty only because the window is gone.
    EXPECT_EQ(screen->GetTaskList()->GetCount(), 0u);
}

TEST_F(TWindowTreeTest, AnimationWithoutModalWindowDoesNothing) {
    ProbeWindow loose("loose");
    // The window has no parent and so no modal window above it whose task list could hold the
    // animation.
    loose.StartAnimation(10, true, true, false);
    EXPECT_EQ(loose.GetAnimation(), nullptr);
}

TEST_F(TWindowTreeTest, OpaqueChildOfModalSizeMakesModalOpaque) {
    ProbeModal* dialog = PushDialog("dialog", 0, 0, 200, 100);
    ProbeWindow* image = AddProbe(dialog, "image", 0, 0, 200, 100);
    EXPECT_FALSE(dialog->HasFlags(kWindowOpaque));
    // SetFlags replaces all state bits, so the current ones are read and passed back; passing
    // kWindowOpaque alone would also hide the image.
    image->SetFlags(image->GetFlags() | kWindowOpaque);
    EXPECT_TRUE(dialog->HasFlags(kWindowOpaque));
    image->SetFlags(image->GetFlags() & ~uint32_t(kWindowOpaque));
    EXPECT_FALSE(dialog->HasFlags(kWindowOpaque));
    // Made opaque again so that the removal below starts from an opaque dialog and has something
    // to undo.
    image->SetFlags(image->GetFlags() | kWindowOpaque);
    dialog->RemoveChild(image);
    // The dialog's flag follows the child that covers it, so losing that child must clear it just
    // as the child's own flag change does.
    EXPECT_FALSE(dialog->HasFlags(kWindowOpaque));
    delete image;
}

}  // namespace
