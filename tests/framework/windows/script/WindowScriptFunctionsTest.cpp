// The window-script functions, called from script text as layout files and
// game scripts call them.
#include <string>
#include <vector>

#include "framework/core/Settings.h"
#include "framework/windows/TButton.h"
#include "framework/windows/TImage.h"
#include "framework/windows/TText.h"
#include "framework/windows/TTextEdit.h"
#include "tests/framework/windows/script/WindowScriptTestSupport.h"

namespace {

// Runs script text through Run and Eval against a fresh window manager and a recording host, then
// checks the outcome from the native side. Eval turns a script result into text, which is why
// booleans and numbers are compared as strings such as "true" or "2". Place, AddText and Dialog
// build the window tree that the script calls then search. Deletion and message delivery are
// deferred, so tests of those call Pump or Turn before reading the journal. The screen is itself
// the bottom entry of the modal stack, so popping until GetTopModal gives null removes it too.
typedef TProbe<TButton> ProbeButton;

class WindowScriptFunctionsTest : public WindowScriptTest {
protected:
    // Returns the window as its own type, so calls can be chained, as in
    // Place(...)->SetLabel("typed"). The default size of 10 x 10 matters to the bitmap test, which
    // expects that width to survive a failed load.
    template <class T>
    T* Place(TWindow* parent, T* window, const char* name, int x = 0, int y = 0, int w = 10,
             int h = 10) {
        window->SetName(name);
        window->SetPosition(x, y);
        window->SetSize(w, h);
        parent->AddChild(window, true);
        return window;
    }
    // With the name "label" and a button as parent, this text becomes the one GetLabel and
    // SetLabel use for the button.
    TText* AddText(TWindow* parent, const char* name, const char* label) {
        TText* text = Place(parent, new TText(), name);
        text->CreateLayout(label, 10, 10, 0, "", 16, nullptr);
        return text;
    }
    // Pushes through the manager rather than the script's PushModal, so tests that merely need a
    // dialog on top do not depend on that function.
    ProbeModal* Dialog(const char* name) {
        ProbeModal* dialog = new ProbeModal(name);
        dialog->SetSize(200, 100);
        manager->PushModal(dialog);
        return dialog;
    }
    // Draws a frame if one is due, which clears the dirty mark.
    void ClearDirty() {
        // The clock has to move before the idle event, or no frame may be due and the mark would
        // stay. A failing ASSERT leaves only this helper, not the calling test.
        script_test::FakeTime() += 100;
        Pump(kEventIdle);
        ASSERT_FALSE(manager->IsDirty());
    }
};

TEST_F(WindowScriptFunctionsTest, AllFunctionsAreRegistered) {
    const char* names[] = {
        // messages
        "HandleGetMessage", "CreateNamedMessage", "CreateCloseMessage", "PostMessage",
        "PostMessageToParent",
        // modal windows
        "PushModal", "DoPopModal", "ClearModalChildren", "GetWindowDepth",
        // creation and the current window
        "GenericCreate", "PostCreate", "PopWindow", "SetWindowName", "DoSelectLayer",
        "DoFitToChildren", "RealSetFocus", "DestroyWindow",
        // by name
        "GetLabel", "SetLabel", "_SetBitmap", "ImageLoaded", "SetPosition", "SetCommand",
        "EnableWindow", "GetButtonToggleState", "SetButtonToggleState",
        // drawing
        "FillRect", "UpdateWindow",
        // movie
        "StartMovie", "IsMoviePlaying", "StopMovie",
        // framework
        "GetTimer", "GetConfig", "IsEnabled", "StringToClipboard", "_GetString",
        // the manager's
        "SetTopModalOnly"};
    // Guards the list itself: an entry dropped by mistake would otherwise go unnoticed, since the
    // loop checks only what is listed.
    EXPECT_EQ(37u, sizeof(names) / sizeof(names[0]));
    for (const char* name : names) {
        // An unset global gives "nil" here instead of raising an error, so a missing function
        // fails under its own name and the loop goes on.
        EXPECT_EQ("function", Eval(std::string("type(") + name + ")")) << name;
    }
}

TEST_F(WindowScriptFunctionsTest, GetLabelAnswersInItsOrderWithItsFallbacks) {
    AddText(screen, "below", "under the dialog");
    ProbeModal* dialog = Dialog("dialog");
    AddText(dialog, "title", "Hello");
    TButton* labelled = Place(dialog, new TButton(), "labelled");
    // The button's text comes from a child window named "label"; the button "bare" has none and so
    // answers with an empty string.
    AddText(labelled, "label", "Press");
    Place(dialog, new TButton(), "bare");
    Place(dialog, new TTextEdit(), "edit")->SetLabel("typed");
    Place(dialog, new TImage(true), "picture");
    // Three outcomes must stay apart: a button without a label gives "", a window of another kind
    // gives its name plus "_is_not_a_TText_window_or_TButton", and an unknown name gives its name
    // plus "_is_not_found".
    struct Case {
        const char* name;
        const char* label;
    } cases[] = {
        {"title", "Hello"},
        {"labelled", "Press"},
        {"bare", ""},
        {"edit", "typed"},
        {"picture", "picture_is_not_a_TText_window_or_TButton"},
        {"nowhere", "nowhere_is_not_found"},
        {"below", "below_is_not_found"},  // only under the top modal
        {"dialog", "dialog_is_not_a_TText_window_or_TButton"},  // the modal itself
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.label, Eval(std::string("GetLabel('") + c.name + "')")) << c.name;
    }
    // Without a top modal: "".
    while (manager->GetTopModal()) manager->PopTopModal();
    // The loop has popped the screen as well, so there is no window to search and even the
    // "_is_not_found" text is not produced.
    EXPECT_EQ("", Eval("GetLabel('title')"));
}

TEST_F(WindowScriptFunctionsTest, SetLabelChangesTextWindowsAndButtonsOnly) {
    TText* text = AddText(screen, "text", "old");
    TButton* button = Place(screen, new TButton(), "button");
    TText* buttonLabel = AddText(button, "label", "old");
    Place(screen, new TWindow(), "plain");
    // Run fails on a script error, so this also checks that a plain window and an unknown name are
    // passed over quietly.
    Run("SetLabel('text', 'new text') SetLabel('button', 'new button') SetLabel('plain', 'x')"
        " SetLabel('nowhere', 'y')");
    EXPECT_STREQ("new text", text->GetLabel().CStr());
    // Read from the child text, because that is where a button's new label has to arrive.
    EXPECT_STREQ("new button", buttonLabel->GetLabel().CStr());
}

TEST_F(WindowScriptFunctionsTest, IsEnabledReadsALeadingDecimalInteger) {
    // The number at the start decides, and the test is for nonzero, not for positive: "12abc"
    // reads as 12 and "-3" as -3, both enabled, while "word" has no leading digits and counts as
    // 0.
    struct Case {
        const char* value;  // null: absent
        const char* enabled;
    } cases[] = {
        {"0", "false"}, {"", "false"}, {"word", "false"}, {"1", "true"},
        {"2", "true"},  {"12abc", "true"}, {"-3", "true"}, {nullptr, "false"},
    };
    for (const Case& c : cases) {
        // Cleared on each pass so that the absent case does not find the "-3" left by the case
        // before it.
        ClearSettings();
        if (c.value) SetSetting("feature", c.value);
        EXPECT_EQ(c.enabled, Eval("IsEnabled('feature')")) << (c.value ? c.value : "(absent)");
    }
    ClearSettings();
}

TEST_F(WindowScriptFunctionsTest, GetConfigGivesTheSettingOrTheDefault) {
    ClearSettings();
    SetSetting("gamename", "Velmora");
    // The setting is stored under "gamename" but read through the script constant kGameName, so
    // this passes only if both lead to the same setting.
    EXPECT_EQ("Velmora", Eval("GetConfig(kGameName, 'none')"));
    EXPECT_EQ("none", Eval("GetConfig('missing', 'none')"));
    ClearSettings();
}

TEST_F(WindowScriptFunctionsTest, FillRectClipsToTheScreenAndDrawsAtOnce) {
    // The rectangle is cut to the 480 x 360 screen: {-50, -50, 30, 40} becomes 0,0,30,40.
    // Fractions are dropped, so 10.9 gives 10 and 30.7 gives 30. Huge values must land beyond the
    // screen's edges without wrapping, which makes -1e12 to 1e12 fill it exactly. A result without
    // width or height, such as left 10 with a missing right of 0, draws nothing.
    struct Case {
        const char* arguments;
        std::vector<std::string> calls;  // empty when nothing is drawn
    } cases[] = {
        {"{10, 20, 110, 70}, {1, 0.5, 0, 1}",
         {"clip 10,20,110,70", "FillRect 10,20,110,70 in 0,0,480,360 colour 1,0.5,0,1", "unclip"}},
        {"{-50, -50, 30, 40}, {1, 0.5, 0, 1}",
         {"clip 0,0,30,40", "FillRect 0,0,30,40 in 0,0,480,360 colour 1,0.5,0,1", "unclip"}},
        {"{400, 300, 900, 900}, {0, 1, 0}",  // a missing entry reads 0
         {"clip 400,300,480,360", "FillRect 400,300,480,360 in 0,0,480,360 colour 0,1,0,0", "unclip"}},
        {"{10.9, 20.2, 30.7, 40}, {}",
         {"clip 10,20,30,40", "FillRect 10,20,30,40 in 0,0,480,360 colour 0,0,0,0", "unclip"}},
        {"{-1e12, -1e12, 1e12, 0/0}, {1, 1, 1, 1}", {}},  // beyond int32 and NaN
        {"{-1e12, -1e12, 1e12, 1e12}, {1, 1, 1, 1}",
         {"clip 0,0,480,360", "FillRect 0,0,480,360 in 0,0,480,360 colour 1,1,1,1", "unclip"}},
        {"{500, 10, 600, 20}, {1, 1, 1, 1}", {}},
        {"{10, 400, 20, 500}, {1, 1, 1, 1}", {}},
        {"{10, 20}, {1, 1, 1, 1}", {}},  // right and bottom 0
    };
    for (const Case& c : cases) {
        host.calls.clear();
        Run(std::string("FillRect(") + c.arguments + ")");
        // Comparing the whole list fixes the order, clip before fill and unclip after it, and an
        // empty list rules out a stray clip pair. No event is pumped in between, so the drawing
        // must happen inside the script call.
        EXPECT_EQ(c.calls, host.calls) << c.arguments;
    }
}

TEST_F(WindowScriptFunctionsTest, GetWindowDepthCountsTheModalChain) {
    // The screen counts as the first step of the chain.
    EXPECT_EQ("1", Eval("GetWindowDepth()"));
    Eval("PushModal('one')");
    EXPECT_EQ("2", Eval("GetWindowDepth()"));
    Eval("PushModal('two')");
    EXPECT_EQ("3", Eval("GetWindowDepth()"));
    // Popping a modal that is not on top takes those above it along: removing "one" also removes
    // "two", so the depth falls from 3 to 1.
    Run("DoPopModal('one')");
    EXPECT_EQ("1", Eval("GetWindowDepth()"));
    while (manager->GetTopModal()) manager->PopTopModal();
    EXPECT_EQ("0", Eval("GetWindowDepth()"));
}

TEST_F(WindowScriptFunctionsTest, PushModalNamesTheModalAndMakesItCurrent) {
    const std::string id = Eval("PushModal('options.lua')");
    TModalWindow* top = manager->GetTopModal();
    ASSERT_NE(screen, top);
    EXPECT_STREQ("options.lua", top->GetName().CStr());
    EXPECT_EQ(std::string(top->GetIdText().CStr()), id);
    EXPECT_EQ(top, script->GetCurrentWindow());
    // A close message of the current window names the modal by its id.
    Run("gClose = CreateCloseMessage()");
    EXPECT_EQ("1", Eval("gClose.type"));
    EXPECT_EQ(id, Eval("gClose.name"));
}

TEST_F(WindowScriptFunctionsTest, ClearModalChildrenEmptiesTheTopModal) {
    ProbeModal* dialog = Dialog("dialog");
    // A position other than the origin lets the rectangle check below show that the position is
    // reset as well as the size.
    dialog->SetPosition(30, 40);
    Place(dialog, new TWindow(), "a");
    Place(dialog, new TWindow(), "b");
    ProbeWindow* animated = Place(dialog, new ProbeWindow("animated"), "animated", 0, 0, 5, 5);
    // The animation puts a task into the dialog's own list, so the later count of 0 shows that
    // clearing removes tasks along with children.
    animated->StartAnimation(10, true, true, false);
    ASSERT_EQ(1u, dialog->GetTaskList()->GetCount());
    ProbeJournal().clear();
    Run("ClearModalChildren()");
    EXPECT_TRUE(dialog->GetChildren().empty());
    EXPECT_EQ(0u, dialog->GetTaskList()->GetCount());
    EXPECT_EQ(RectText(TRect(0, 0, 0, 0)), RectText(dialog->GetRect()));
    Pump(kEventMouseLeave);  // the children go at the next event
    // Only the probe window writes to the journal; "a" and "b" are plain windows and leave no
    // entry.
    EXPECT_EQ(std::vector<std::string>{"animated deleted"}, ProbeJournal());
}

TEST_F(WindowScriptFunctionsTest, RealSetFocusOnAnUnknownNameLeavesNoFocus) {
    ProbeWindow* field = Place(screen, new ProbeWindow("field"), "field", 0, 0, 10, 10);
    ProbeJournal().clear();
    // A window must hold the focus first, otherwise the null check further down would pass without
    // RealSetFocus doing anything.
    Run("SetFocus('field')");
    EXPECT_EQ(field, manager->GetFocus());
    EXPECT_EQ(std::vector<std::string>{"field focus"}, ProbeJournal());
    ProbeJournal().clear();
    Run("RealSetFocus('nobody')");
    EXPECT_EQ(nullptr, manager->GetFocus());
    // The focus is dropped without a journal entry from the window that held it.
    EXPECT_TRUE(ProbeJournal().empty());
}

TEST_F(WindowScriptFunctionsTest, EnableWindowSearchesTheModalChainAndMarksDirtyOnlyWhenFound) {
    ProbeButton* button = Place(screen, new ProbeButton("button"), "button");
    ProbeModal* dialog = Dialog("dialog");
    (void)dialog;
    // Starts from a clean mark, so that a dirty manager afterwards can be put down to EnableWindow
    // alone.
    ClearDirty();
    EXPECT_EQ("false", Eval("EnableWindow('nobody', false)"));
    EXPECT_FALSE(manager->IsDirty());
    ProbeJournal().clear();
    EXPECT_EQ("true", Eval("EnableWindow('button', false)"));  // below the dialog
    // Disabling works by taking away the visible flag, so a disabled window is also a hidden one.
    EXPECT_FALSE(button->HasFlags(kWindowVisible));
    // Hiding sends the button a leave even though the test never moved the mouse over it; showing
    // it again, below, sends nothing.
    EXPECT_EQ(std::vector<std::string>{"button leave"}, ProbeJournal());
    EXPECT_TRUE(manager->IsDirty());
    ProbeJournal().clear();
    EXPECT_EQ("true", Eval("EnableWindow('button', true)"));
    EXPECT_TRUE(button->HasFlags(kWindowVisible));
    EXPECT_TRUE(ProbeJournal().empty());
}

TEST_F(WindowScriptFunctionsTest, ToggleStateIsSetAtEveryStepAndReadFromTheFirst) {
    TButton* lower = Place(screen, new TButton(), "toggle");
    ProbeModal* dialog = Dialog("dialog");
    TButton* upper = Place(dialog, new TButton(), "toggle");
    Place(dialog, new TWindow(), "plain");
    Run("SetButtonToggleState('toggle', true)");
    // Found from the dialog, then from the screen, whose search meets the
    // dialog's subtree first again: the lower button is never reached.
    EXPECT_TRUE(upper->GetToggleState());
    EXPECT_FALSE(lower->GetToggleState());
    // The two buttons are given opposite states, and then swapped, so the answer tells which of
    // them was read.
    lower->SetToggleState(false);
    upper->SetToggleState(true);
    EXPECT_EQ("true", Eval("GetButtonToggleState('toggle')"));
    upper->SetToggleState(false);
    lower->SetToggleState(true);
    EXPECT_EQ("false", Eval("GetButtonToggleState('toggle')"));
    // A window that is not a button gives the same answer as an unknown name, so script cannot
    // tell either from a button that is off.
    EXPECT_EQ("false", Eval("GetButtonToggleState('plain')"));
    EXPECT_EQ("false", Eval("GetButtonToggleState('nobody')"));
}

TEST_F(WindowScriptFunctionsTest, SetPositionResolvesTheDescriptionEncodings) {
    TWindow* window = Place(screen, new TWindow(), "w", 0, 0, 100, 50);
    // With a 100 x 50 window on the 480 x 360 screen, kCenter gives (480 - 100) / 2 = 190 and (360
    // - 50) / 2 = 155. kMax is the screen's far edge without the window's size taken off, so kMax
    // - 10 puts the left side at 470. A plain negative counts back from that edge too: -20 gives
    // 460.
    struct Case {
        const char* x;
        const char* y;
        int left, top;
    } cases[] = {
        {"12", "34", 12, 34},
        {"kCenter", "kCenter", 190, 155},
        {"kCenter + 10", "kCenter - 5", 200, 150},
        {"kMax - 10", "kMax", 470, 360},
        {"-20", "-30", 460, 330},
    };
    for (const Case& c : cases) {
        // The expressions are pasted in as script text, so "kCenter + 10" is added up by the
        // script and reaches the function as a single number.
        Run(std::string("SetPosition('w', ") + c.x + ", " + c.y + ")");
        // The window is not reset between cases, so a position that depended on the previous one
        // would show up here.
        EXPECT_EQ(RectText(TRect(c.left, c.top, c.left + 100, c.top + 50)), RectText(window->GetRect()))
            << c.x << ", " << c.y;
    }
}

TEST_F(WindowScriptFunctionsTest, SetCommandGivesButtonsAnActionAndIgnoresNonFunctions) {
    TButton* button = Place(screen, new TButton(), "button");
    Place(screen, new TWindow(), "plain");
    Run("SetCommand('button', 'not a function')");
    EXPECT_TRUE(Traced("SetCommand(button): the command is not a function"));
    button->Press();  // no action: nothing for the command queue
    EXPECT_EQ("0", Eval("table.getn(gCommandQueue)"));
    // A real function given to a plain window must be ignored without a script error, as Run would
    // report one.
    Run("SetCommand('plain', function() end) SetCommand('button', function() end)");
    button->Press();
    // Exactly one entry: the press before the command was set has added nothing, and this press
    // queues its command once.
    EXPECT_EQ("1", Eval("table.getn(gCommandQueue)"));
}

TEST_F(WindowScriptFunctionsTest, BitmapsLoadThroughTheHostAndImageLoadedTestsThem) {
    host.loadable.insert("art/logo");
    TImage* image = Place(screen, new TImage(true), "image");
    Place(screen, new TText(), "text");
    // A failed load still asks the host for the texture, as the request list at the end shows.
    Run("SetBitmap('image', 'art/missing')");
    EXPECT_EQ("false", Eval("ImageLoaded('image')"));
    EXPECT_FLOAT_EQ(1.0f, image->GetScale());
    EXPECT_EQ(10, image->GetWidth());  // no texture: the size stays
    Run("SetBitmap('image', 'art/logo', 0.5)");
    EXPECT_EQ("true", Eval("ImageLoaded('image')"));
    EXPECT_FLOAT_EQ(0.5f, image->GetScale());
    // The size follows the texture times the scale: 8 x 0.5 = 4 wide and 4 x 0.5 = 2 high.
    EXPECT_EQ(4, image->GetWidth());  // the 8 x 4 texture at half size
    EXPECT_EQ(2, image->GetHeight());
    Run("SetBitmap('text', 'art/logo')");
    EXPECT_EQ("false", Eval("ImageLoaded('text')"));
    EXPECT_EQ("false", Eval("ImageLoaded('nobody')"));
    // Just two requests: SetBitmap on the text window stops before it asks the host for anything.
    EXPECT_EQ((std::vector<std::string>{"art/missing 0", "art/logo 0"}), host.textureRequests);
}

TEST_F(WindowScriptFunctionsTest, DoSelectLayerReachesLayeredCurrentWindowsOnly) {
    // SelectLayer(2) stands before the nested window, so the layer is already current when "in2"
    // is added. The plain window "w" makes the same kind of call and must get through it without
    // an error.
    Run("MakeDialog({ Button({name = 'b', SelectLayer(2), Window({name = 'in2', w = 5, h = 5})}),"
        " Window({name = 'w', SelectLayer(1)}) })");
    TButton* button = TButton::Cast(manager->GetTopModal()->FindChild("b", -1));
    ASSERT_NE(nullptr, button);
    TWindow* child = button->FindChild("in2", 1);
    ASSERT_NE(nullptr, child);
    // Added while layer 2 was current: a member of layer 2 only.
    EXPECT_EQ(TWindowList{child}, button->GetLayerChildren(2));
    EXPECT_TRUE(button->GetLayerChildren(0).empty());
}

TEST_F(WindowScriptFunctionsTest, DestroyWindowRemovesAndDeletesAtTheNextEvent) {
    Place(screen, new ProbeWindow("victim"), "victim", 0, 0, 10, 10);
    ProbeJournal().clear();
    Run("DestroyWindow('victim') DestroyWindow('nobody')");
    // The window leaves the tree at once, while the object lives on until the next event, so
    // pointers held during the current one stay usable.
    EXPECT_EQ(nullptr, screen->FindChild("victim", -1));
    EXPECT_TRUE(ProbeJournal().empty());
    Pump(kEventMouseLeave);
    EXPECT_EQ(std::vector<std::string>{"victim deleted"}, ProbeJournal());
}

// A modal window on the stack is closed by popping it, never destroyed: the
// stack would keep the deleted window. Named from itself as the current
// window or from the screen below it, it stays, and closes the ordinary way.
TEST_F(WindowScriptFunctionsTest, DestroyWindowRefusesAModalWindowOnTheStack) {
    for (const bool fromScreen : {false, true}) {
        SCOPED_TRACE(fromScreen ? "named from the screen" : "named from the dialog itself");
        Run("PushModal('dlg.lua')");
        TModalWindow* dialog = manager->GetTopModal();
        ASSERT_NE(screen, dialog);
        // Makes the screen the current window while the dialog stays on the modal stack, so the
        // second pass finds the dialog by name from below.
        if (fromScreen) script->ResetWindowStack(screen);
        host.traces.clear();
        Run("DestroyWindow('dlg.lua')");
        EXPECT_EQ(dialog, manager->GetTopModal());
        EXPECT_EQ(screen, dialog->GetParent());
        EXPECT_FALSE(manager->IsDeletionPending(dialog));
        EXPECT_TRUE(Traced("DestroyWindow(dlg.lua)"));
        // The trace says what happened: a refusal; nothing was popped.
        EXPECT_TRUE(Traced("DestroyWindow(dlg.lua): refused"));
        EXPECT_FALSE(Traced("popped"));
        // Had the dialog been queued for deletion in spite of the refusal, this event would carry
        // it out and the next check would fail.
        Pump(kEventMouseMove, 5, 5);
        Turn();
        EXPECT_EQ(dialog, manager->GetTopModal());
        Run("DoPopModal('dlg.lua')");
        Turn();
        EXPECT_EQ(screen, manager->GetTopModal());
        // Back at the starting state, which the second pass relies on.
        EXPECT_EQ(screen, script->GetCurrentWindow());
    }
}

// Windows deleted under the script leave its current-window stack: a
// destroyed current window hands over to the one below it, and dialogs
// deleted while stacked leave the modal stack with the screen current.
TEST_F(WindowScriptFunctionsTest, DeletedWindowsLeaveTheCurrentWindowAndModalStacks) {
    Run("PushModal('outer')");
    TModalWindow* outer = manager->GetTopModal();
    ProbeWindow* panel = Place(outer, new ProbeWindow("panel"), "panel");
    // Stacks the panel above its dialog by hand, so that the script's current window is the one
    // about to be destroyed.
    script->PushWindow(panel);
    Run("DestroyWindow('panel')");
    Turn();
    EXPECT_EQ(outer, script->GetCurrentWindow());
    // The dialog is the sole entry left; the screen is not kept beneath it.
    EXPECT_EQ(1u, script->GetWindowStackSize());

    Run("PushModal('inner')");
    TModalWindow* inner = manager->GetTopModal();
    script->PushWindow(Place(inner, new ProbeWindow("field"), "field"));
    // Deletes the dialogs through the tree, without popping them, while they are still on the
    // modal stack and "field" is the current window.
    screen->DeleteChildren();
    Turn();
    EXPECT_EQ(std::list<TModalWindow*>{screen}, manager->GetModalStack());
    EXPECT_EQ(screen, script->GetCurrentWindow());
    EXPECT_EQ(1u, script->GetWindowStackSize());
    // The script carries on from the screen.
    Run("PushModal('again')");
    // The new dialog hangs from the screen, which shows that no deleted dialog is still taken for
    // the top one.
    EXPECT_EQ(screen, manager->GetTopModal()->GetParent());
    EXPECT_EQ("again", std::string(manager->GetTopModal()->GetName().CStr()));
}

TEST_F(WindowScriptFunctionsTest, StartMovieKeepsOneMovieAndStopMovieDestroysIt) {
    EXPECT_EQ("false", Eval("StartMovie('', true, true)"));
    // An empty name is turned down before a movie object is made.
    EXPECT_TRUE(MovieDoubleLog().calls.empty());
    MovieDoubleLog().startSucceeds = false;
    EXPECT_EQ("false", Eval("StartMovie('bad.swf', true, false)"));
    // A movie that fails to start is destroyed and deleted within the same call. The last two
    // figures after "start" follow the script's two booleans: true, false gives "1 0".
    EXPECT_EQ((std::vector<std::string>{"new bad.swf", "start 0 1 0", "destroy", "delete"}),
              MovieDoubleLog().calls);
    EXPECT_EQ(nullptr, script->GetMovieWindow());
    EXPECT_EQ("false", Eval("IsMoviePlaying()"));
    // This has to bring back startSucceeds as well, or the next start would fail like the last.
    MovieDoubleLog().Clear();
    EXPECT_EQ("true", Eval("StartMovie('one.swf', false, true)"));
    EXPECT_EQ("true", Eval("IsMoviePlaying()"));
    // A second start first stops and destroys the first movie.
    EXPECT_EQ("true", Eval("StartMovie('two.swf', false, false)"));
    EXPECT_EQ(1, MovieDoubleLog().alive);
    // The first movie is stopped, destroyed and deleted before the second is created, so two never
    // exist together. "playing" comes from the IsMoviePlaying call.
    EXPECT_EQ((std::vector<std::string>{"new one.swf", "start 0 0 1", "playing", "stop", "destroy",
                                        "delete", "new two.swf", "start 0 0 0"}),
              MovieDoubleLog().calls);
    // The second call finds no movie and must do nothing.
    Run("StopMovie() StopMovie()");
    EXPECT_EQ(0, MovieDoubleLog().alive);
    EXPECT_EQ(nullptr, script->GetMovieWindow());
}

TEST_F(WindowScriptFunctionsTest, PostMessageTakesOnlyMessages) {
    Run("PostMessage(nil) PostMessage('text') PostMessage({}) PostMessageToParent(5)");
    // Nothing has been pumped yet, so the count still holds whatever the calls posted.
    EXPECT_EQ(0u, manager->GetPostedMessageCount());
    EXPECT_TRUE(Traced("PostMessage: the argument is not a message; nothing posted"));
    EXPECT_TRUE(Traced("PostMessageToParent: the argument is not a message; nothing posted"));
    Run("PostMessage(CreateNamedMessage(kButtonPress, 'go'))");
    EXPECT_EQ(1u, manager->GetPostedMessageCount());
}

TEST_F(WindowScriptFunctionsTest, PostMessageToParentAimsAtTheWindowUnderTheDialog) {
    ProbeWindow* below = Place(screen, new ProbeWindow("below"), "below", 0, 0, 10, 10);
    (void)below;
    Dialog("dialog");
    Run("PostMessageToParent(CreateNamedMessage(kButtonPress, 'up'))");
    // Cleared after posting and before the event that delivers, so the first entry must come from
    // the delivery.
    ProbeJournal().clear();
    Pump(kEventIdle);
    // Delivered to the screen (the dialog's parent), not through the dialog.
    ASSERT_FALSE(ProbeJournal().empty());
    EXPECT_EQ("screen message 3 up", ProbeJournal().front());
    // Without a top modal nothing is posted.
    while (manager->GetTopModal()) manager->PopTopModal();
    Run("PostMessageToParent(CreateNamedMessage(kButtonPress, 'up'))");
    EXPECT_EQ(0u, manager->GetPostedMessageCount());
}

TEST_F(WindowScriptFunctionsTest, FrameworkServices) {
    script_test::FakeTime() = 4321;
    EXPECT_EQ("4321", Eval("GetTimer()"));
    EXPECT_EQ("true", Eval("StringToClipboard('copied')"));
    EXPECT_EQ("copied", host.clipboard);
    host.clipboardWorks = false;
    // The answer is the host's own result, passed back to the script.
    EXPECT_EQ("false", Eval("StringToClipboard('again')"));
    // No string table: "".
    EXPECT_EQ("", Eval("GetString('GREETING', 'Bob')"));
    TStringTable table;
    const std::string book =
        "<Row><Cell><Data ss:Type=\"String\">GREETING</Data></Cell>"
        "<Cell><Data ss:Type=\"String\">Hi %1%, %2%!</Data></Cell></Row>";
    table.LoadFromBuffer(book.data(), static_cast<int32_t>(book.size()));
    host.stringTable = &table;
    // Placeholders are filled by position, and one without an argument becomes empty: "Hi %1%,
    // %2%!" with only "Bob" gives "Hi Bob, !".
    EXPECT_EQ("Hi Bob, !", Eval("GetString('GREETING', 'Bob')"));
    EXPECT_EQ("Hi 7, x!", Eval("_GetString('GREETING', 7, 'x', '', '', '')"));
    // The table is local to this test and the host outlives it, so the pointer must be dropped
    // before the fixture is torn down.
    host.stringTable = nullptr;
    ClearDirty();
    Run("UpdateWindow()");
    EXPECT_TRUE(manager->IsDirty());
}

TEST_F(WindowScriptFunctionsTest, FunctionsNeedingAModalOrCurrentWindowDoNothingWithout) {
    while (manager->GetTopModal()) manager->PopTopModal();
    script->ResetWindowStack(nullptr);
    // Run is the main check here: a script error in one of these calls would fail it.
    Run("ClearModalChildren() SetWindowName('x') DoSelectLayer(1) DoFitToChildren()"
        " DestroyWindow('x') SetLabel('x', 'y') SetPosition('x', 1, 2) EnableWindow('x', true)"
        " SetButtonToggleState('x', true) PostCreate({}, 'Window') GenericCreate({typename = 'Window'})"
        " SetCommand('x', function() end) CloseWindow()");
    // The message is still created, as indexing it works; it just has no window to name.
    EXPECT_EQ("nil", Eval("CreateCloseMessage().name"));
    EXPECT_EQ(0u, manager->GetPostedMessageCount());
}

}  // namespace
