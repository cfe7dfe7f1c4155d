// The event pump: tables of posted messages and the events they give, the
// order of the flag-driven events, the idle work, the lost device, the host
// pause, the activation click and the embedded right click.
#include "tests/framework/app/win32/AppTestSupport.h"

#include <algorithm>

#include "framework/core/TTask.h"
#include "framework/windows/TInputObserver.h"
#include "tests/framework/core/FakeAppClock.h"

using apptest::AppFixture;
using apptest::TestHostWindow;

namespace {
const LPARAM kExtended = 1 << 24;
const LPARAM kAltContext = 1 << 29;

class EventPumpTest : public AppFixture {
protected:
    void TearDown() override {
        SetModifiers(false, false);
        AppFixture::TearDown();
    }

    // The thread's keyboard state as GetKeyState reads it.
    static void SetModifiers(bool shift, bool control) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = control ? 0x80 : 0;
        keys[VK_MENU] = 0;
        SetKeyboardState(keys);
    }

    // The display's play area starts at the window's client area (as in a
    // window at scale 1); its top left on the desktop.
    POINT PlaceDisplayOnTheClientArea() {
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        FakeDisplay().screenOrigin = TPoint(origin.x, origin.y);
        return origin;
    }

    // Posts one message to the main window and returns the next event; what
    // dispatching the message adds (a WM_CHAR after a key, a repaint) is
    // drained afterwards.
    TEvent PostAndPump(UINT message, WPARAM wParam, LPARAM lParam) {
        PostMessageA(window, message, wParam, lParam);
        TEvent event = Pump();
        Drain();
        return event;
    }
};

struct TEventCase {
    const char* name;
    bool shift, control;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int32_t type, param, x, y, extra;
};

void ExpectEvent(const TEventCase& c, const TEvent& e) {
    EXPECT_EQ(c.type, e.type) << c.name;
    EXPECT_EQ(c.param, e.param) << c.name;
    EXPECT_EQ(c.x, e.x) << c.name;
    EXPECT_EQ(c.y, e.y) << c.name;
    EXPECT_EQ(c.extra, e.extra) << c.name;
}

// A task that counts its runs.
class CountingTask : public TTask {
public:
    explicit CountingTask(int* runs) : mRuns(runs) {}
    bool Run() override {
        ++*mRuns;
        return true;
    }

private:
    int* mRuns;
};

// Records the messages that reach the main window's procedure.
std::vector<UINT>* gDispatched = nullptr;
WNDPROC gOriginalProc = nullptr;
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (gDispatched) gDispatched->push_back(message);
    return CallWindowProcA(gOriginalProc, window, message, wParam, lParam);
}
}  // namespace

TEST_F(EventPumpTest, KeyMessages) {
    StartApp("game.exe");
    const TEventCase cases[] = {
        {"plain key", false, false, WM_KEYDOWN, 'Q', 0, kEventKeyDown, 'Q', 0, 0, 0},
        {"extended key", false, false, WM_KEYDOWN, VK_LEFT, kExtended, kEventKeyDown, VK_LEFT, 0, 0, kModExtended},
        {"ctrl+shift key", true, true, WM_KEYDOWN, 'Q', 0, kEventKeyDown, 'Q', 0, 0, kModShift | kModControl},
        {"insert alone", false, false, WM_KEYDOWN, VK_INSERT, 0, kEventNone, 0, 0, 0, 0},
        {"ctrl+insert", false, true, WM_KEYDOWN, VK_INSERT, kExtended, kEventNone, 0, 0, 0, 0},
        {"ctrl+shift+insert", true, true, WM_KEYDOWN, VK_INSERT, 0, kEventNone, 0, 0, 0, 0},
        {"shift+insert", true, false, WM_KEYDOWN, VK_INSERT, 0, kEventKeyDown, VK_INSERT, 0, 0, kModShift},
        {"shift+insert extended", true, false, WM_KEYDOWN, VK_INSERT, kExtended, kEventKeyDown, VK_INSERT, 0, 0, 9},
        {"system key without alt", false, false, WM_SYSKEYDOWN, VK_F10, 0, kEventKeyDown, VK_F10, 0, 0, 0},
        {"alt+key", false, false, WM_SYSKEYDOWN, VK_F5, kAltContext, kEventKeyDown, VK_F5, 0, 0, kModAlt},
        {"alt+ctrl+key extended", false, true, WM_SYSKEYDOWN, VK_F5, kAltContext | kExtended, kEventKeyDown, VK_F5, 0, 0, kModAlt | kModControl | kModExtended},
        {"key up", true, false, WM_KEYUP, 'Q', 0, kEventKeyUp, 'Q', 0, 0, kModShift},
        {"character", false, true, WM_CHAR, 'q', 0, kEventChar, 'q', 0, 0, kModControl},
        {"system key up", false, false, WM_SYSKEYUP, VK_F5, kAltContext, kEventNone, 0, 0, 0, 0},
        {"other message", false, false, WM_USER + 5, 1, 2, kEventNone, 0, 0, 0, 0},
    };
    for (const TEventCase& c : cases) {
        SetModifiers(c.shift, c.control);
        ExpectEvent(c, PostAndPump(c.message, c.wParam, c.lParam));
    }
}

// Mouse events take the place the message carries - where the pointer was
// when the system took the input - not the system cursor read later (the
// display's position stands elsewhere here), mapped into the play area as
// the display maps the cursor.
TEST_F(EventPumpTest, MouseMessagesCarryTheirOwnPosition) {
    StartApp("game.exe");
    FakeDisplay().mouse = TPoint(123, -45);
    const POINT origin = PlaceDisplayOnTheClientArea();
    const LPARAM at = MAKELPARAM(31, 42);
    const LPARAM onDesktop = MAKELPARAM(origin.x + 31, origin.y + 42);
    const WPARAM shiftCtrl = MK_SHIFT | MK_CONTROL;
    const TEventCase cases[] = {
        {"left down", false, false, WM_LBUTTONDOWN, shiftCtrl | MK_LBUTTON, at, kEventLeftDown, 0, 31, 42, 3},
        {"left up", false, false, WM_LBUTTONUP, shiftCtrl, at, kEventLeftUp, 0, 31, 42, 0},
        {"right down", false, false, WM_RBUTTONDOWN, MK_CONTROL, at, kEventMouseButton, kButtonRightDown, 31, 42, kModControl},
        {"right up", false, false, WM_RBUTTONUP, MK_CONTROL, at, kEventMouseButton, kButtonRightUp, 31, 42, 0},
        {"middle down", false, false, WM_MBUTTONDOWN, MK_SHIFT, at, kEventMouseButton, kButtonMiddleDown, 31, 42, kModShift},
        {"middle up", false, false, WM_MBUTTONUP, MK_SHIFT, at, kEventMouseButton, kButtonMiddleUp, 31, 42, 0},
        {"wheel forward with ctrl (desktop place)", false, false, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), onDesktop, kEventMouseButton, kWheelForward, 31, 42, kModControl},
        {"wheel backward", false, false, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), onDesktop, kEventMouseButton, kWheelBackward, 31, 42, 0},
        {"first x button", false, false, WM_XBUTTONDOWN, MK_XBUTTON1 | MK_SHIFT, at, kEventMouseButton, kButtonX1Down, 31, 42, 0},
        {"second x button", false, false, WM_XBUTTONDOWN, MK_XBUTTON2, at, kEventMouseButton, kButtonX2Down, 31, 42, 0},
        {"x button without a button", false, false, WM_XBUTTONDOWN, 0, at, kEventNone, 0, 0, 0, 0},
        {"move", false, false, WM_MOUSEMOVE, MK_SHIFT, at, kEventMouseMove, 0, 31, 42, 0},
        {"left of and above the play area", false, false, WM_MOUSEMOVE, 0, MAKELPARAM(-5, -7), kEventMouseMove, 0, -5, -7, 0},
        {"hover", false, false, WM_MOUSEHOVER, 0, at, kEventMouseHover, 0, 31, 42, 0},
        {"capture to another window", false, false, WM_CAPTURECHANGED, 0, 0, kEventMouseLeave, 0, 0, 0, 0},
    };
    for (const TEventCase& c : cases) ExpectEvent(c, PostAndPump(c.message, c.wParam, c.lParam));
    // The capture taken by the own window is no loss.
    TEvent own = PostAndPump(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    EXPECT_EQ(kEventNone, own.type);
    // The play area as the display places it on the desktop.
    FakeDisplay().screenOrigin = TPoint(origin.x - 10, origin.y + 2);
    const TEvent moved = PostAndPump(WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(41, moved.x);
    EXPECT_EQ(40, moved.y);
}

// What the pump made of each mouse message, as an input observer hears it.
class PumpNotes : public TInputObserver {
public:
    PumpNotes() : mPrevious(SetInputObserver(this)) {}
    ~PumpNotes() override { SetInputObserver(mPrevious); }
    void OnPumpEvent(const TEvent& event, TPumpNote note, TPoint message, TPoint, uint32_t) override {
        notes.push_back(std::to_string(event.type) + " " + std::to_string(message.x) + "," +
                        std::to_string(message.y) + " note " + std::to_string(note));
    }
    std::vector<std::string> notes;

private:
    TInputObserver* mPrevious;
};

// A move or hover the system took before a mouse message already handled
// does not move the pointer back: its place is older than that message's (a
// posted click overtakes the system's own moves in the queue; under Wine a
// pointer moved from outside gives moves out of order). Moves taken with the
// last one or after it, and moves of unknown time, count.
TEST_F(EventPumpTest, MovesTakenBeforeTheLastMouseMessageAreDropped) {
    StartApp("game.exe");
    PlaceDisplayOnTheClientArea();
    PumpNotes heard;
    const DWORD pressed = GetTickCount() - 1000;
    const auto message = [&](UINT kind, WPARAM wParam, DWORD time) {
        MSG m = {};
        m.hwnd = window;
        m.message = kind;
        m.wParam = wParam;
        m.lParam = MAKELPARAM(30, 40);
        m.time = time;
        return m;
    };
    const auto translate = [&](const MSG& m) {
        TEvent event;
        app->TranslateMessageToEvent(m, event);
        return event;
    };
    EXPECT_EQ(kEventLeftDown, translate(message(WM_LBUTTONDOWN, MK_LBUTTON, pressed)).type);
    ReleaseCapture();
    const struct {
        const char* name;
        UINT kind;
        DWORD time;
        int32_t type;
    } cases[] = {
        {"a move taken before the press", WM_MOUSEMOVE, pressed - 1, kEventNone},
        {"a hover taken before the press", WM_MOUSEHOVER, pressed - 300, kEventNone},
        {"a move taken with the press", WM_MOUSEMOVE, pressed, kEventMouseMove},
        {"a move taken after it", WM_MOUSEMOVE, pressed + 10, kEventMouseMove},
        {"a move taken before that move", WM_MOUSEMOVE, pressed + 5, kEventNone},
        {"a move of unknown time", WM_MOUSEMOVE, 0, kEventMouseMove},
    };
    for (const auto& c : cases) EXPECT_EQ(c.type, translate(message(c.kind, 0, c.time)).type) << c.name;
    EXPECT_EQ((std::vector<std::string>{"5 30,40 note 0", "8 30,40 note 2", "10 30,40 note 2", "8 30,40 note 0",
                                        "8 30,40 note 0", "8 30,40 note 2", "8 30,40 note 0"}),
              heard.notes);
    // A release taken later makes the moves before it out of date in turn;
    // one that overtook a later move does not move the time back.
    EXPECT_EQ(kEventLeftUp, translate(message(WM_LBUTTONUP, 0, pressed + 500)).type);
    EXPECT_EQ(kEventNone, translate(message(WM_MOUSEMOVE, 0, pressed + 499)).type);
    EXPECT_EQ(kEventLeftDown, translate(message(WM_LBUTTONDOWN, MK_LBUTTON, pressed + 400)).type);
    ReleaseCapture();
    EXPECT_EQ(kEventNone, translate(message(WM_MOUSEMOVE, 0, pressed + 450)).type);
}

// An event made from the system's input says when the system took it, on
// the application clock; one of unknown time says 0 (as the program's own).
TEST_F(EventPumpTest, EventsTellWhenTheSystemTookTheirInput) {
    StartApp("game.exe");
    FakeAppClock fake(10000);
    for (UINT kind : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_KEYDOWN}) {
        MSG m = {};
        m.hwnd = window;
        m.message = kind;
        m.wParam = kind == WM_KEYDOWN ? 'A' : 0;
        m.time = GetTickCount() - 250;
        TEvent event;
        app->TranslateMessageToEvent(m, event);
        // The tick count may move on between the message and the pump.
        const DWORD age = GetTickCount() - m.time;
        ReleaseCapture();
        EXPECT_NE(kEventNone, event.type) << kind;
        EXPECT_LE(event.time, 10000u - 250u) << kind;
        EXPECT_GE(event.time, 10000u - age) << kind;
        m.time = 0;
        app->TranslateMessageToEvent(m, event);
        ReleaseCapture();
        EXPECT_EQ(0u, event.time) << kind;
    }
}

TEST_F(EventPumpTest, ButtonPressesCaptureTheMouse) {
    StartApp("game.exe");
    PostAndPump(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(window, GetCapture());
    PostAndPump(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(nullptr, GetCapture());
    PostAndPump(WM_MBUTTONDOWN, MK_MBUTTON, 0);
    EXPECT_EQ(window, GetCapture());
    PostAndPump(WM_MBUTTONUP, 0, 0);
    EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(EventPumpTest, QuitPaintAndFullScreenKeys) {
    StartApp("game.exe");
    PostQuitMessage(0);
    EXPECT_EQ(kEventQuit, Pump().type);

    // A posted paint is reported, and its dispatch asks for one more.
    PostMessageA(window, WM_PAINT, 0, 0);
    EXPECT_EQ(kEventRepaint, Pump().type);
    EXPECT_EQ(kEventRepaint, Pump().type);
    Drain();

    // Alt+Enter toggles full screen and reports the new state.
    TEvent toggle = PostAndPump(WM_SYSKEYDOWN, VK_RETURN, kAltContext);
    EXPECT_EQ(kEventToggleFullscreen, toggle.type);
    EXPECT_EQ(1, toggle.param);
    toggle = PostAndPump(WM_SYSKEYDOWN, VK_RETURN, kAltContext);
    EXPECT_EQ(kEventToggleFullscreen, toggle.type);
    EXPECT_EQ(0, toggle.param);
    EXPECT_GE(JournalFind("Platform.SetFullscreen(1)"), 0);
    EXPECT_GT(JournalFind("Platform.SetFullscreen(0)"), JournalFind("Platform.SetFullscreen(1)"));

    // Alt+F1: the frame-rate overlay, nothing for the game.
    JournalClear();
    EXPECT_EQ(kEventNone, PostAndPump(WM_SYSKEYDOWN, VK_F1, kAltContext).type);
    EXPECT_TRUE(JournalHas("Renderer.ToggleFpsDisplay"));
}

TEST_F(EventPumpTest, AltEnterInAHostWindow) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -wnd=" + host.HexHandle(), options);
    EXPECT_EQ(kEventNone, PostAndPump(WM_SYSKEYDOWN, VK_RETURN, kAltContext).type);
    EXPECT_FALSE(JournalHas("Platform.SetFullscreen(1)"));
    EXPECT_TRUE(host.Of(WM_USER).empty());
}

TEST_F(EventPumpTest, AltEnterInParentHostModeAsksTheHost) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -pq=1 -wnd=" + host.HexHandle(), options);
    TEvent toggle = PostAndPump(WM_SYSKEYDOWN, VK_RETURN, kAltContext);
    EXPECT_EQ(kEventToggleFullscreen, toggle.type);
    EXPECT_EQ(0, toggle.param);  // the game stays windowed
    std::vector<TestHostWindow::Received> requests = host.Of(WM_USER);
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(1u, requests[0].wParam);
    EXPECT_TRUE(IsHostFullscreen());
    EXPECT_TRUE(JournalHas("Platform.SetFullscreen(0)"));
    // Pressed again: the host is asked for a window.
    PostAndPump(WM_SYSKEYDOWN, VK_RETURN, kAltContext);
    requests = host.Of(WM_USER);
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[1].wParam);
}

TEST_F(EventPumpTest, FlagEventsComeFirstInTheirOrder) {
    StartApp("game.exe");
    FakeDisplay().mouse = TPoint(9, 10);
    PostMessageA(window, WM_KEYDOWN, 'Z', 0);
    SendMessageA(window, WM_MOUSELEAVE, 0, 0);
    SendMessageA(window, WM_CLOSE, 0, 0);
    SendMessageA(window, WM_ACTIVATEAPP, FALSE, 0);  // hides and deactivates
    SendMessageA(window, WM_PAINT, 0, 0);
    app->SetDisplayChanged();
    struct Expected {
        int32_t type, param;
    } expected[] = {
        {kEventActivate, 0},        // visibility
        {kEventDisplayChanged, 0},
        {kEventRepaint, 0},
        {kEventActivate, 0},        // activation
        {kEventClose, 0},
        {kEventMouseLeave, 0},
        {kEventKeyDown, 'Z'},
    };
    for (const Expected& e : expected) {
        TEvent event = Pump();
        EXPECT_EQ(e.type, event.type);
        EXPECT_EQ(e.param, event.param);
        if (event.type == kEventMouseLeave) {
            EXPECT_EQ(9, event.x);
            EXPECT_EQ(10, event.y);
        }
    }
    EXPECT_TRUE(JournalHas("Platform.ResetWorkingCount"));  // hidden
}

TEST_F(EventPumpTest, IdleRunsTheTaskListAndTheSoundCallbacks) {
    StartApp("game.exe");
    int runs = 0;
    framework->AddTask(new CountingTask(&runs));
    const int before = FakeAudio().dispatchCalls;
    const int readyBefore = FakeHostBridge().sessionReadyCalls;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(kEventIdle, Pump().type);
    EXPECT_EQ(3, runs);
    EXPECT_EQ(before + 3, FakeAudio().dispatchCalls);
    EXPECT_EQ(readyBefore + 3, FakeHostBridge().sessionReadyCalls);  // at every call

    // A posted message is not idle: the task list does not run.
    PostMessageA(window, WM_USER + 5, 0, 0);
    EXPECT_EQ(kEventNone, Pump().type);
    EXPECT_EQ(3, runs);
}

TEST_F(EventPumpTest, LostDeviceIsRecoveredOnlyWhileVisible) {
    StartApp("game.exe");
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(0, Pump().param);
    FakeDisplay().deviceReady = false;
    // Hidden: no recovery; messages and idle events go on.
    EXPECT_EQ(kEventIdle, Pump().type);
    EXPECT_FALSE(JournalHas("Platform.Restore"));
    // Restored: first the visibility event, then the recovery attempt.
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, 0);
    TEvent shown = Pump();
    EXPECT_EQ(kEventActivate, shown.type);
    EXPECT_EQ(1, shown.param);
    EXPECT_EQ(kEventNone, Pump().type);
    EXPECT_TRUE(JournalHas("Platform.Restore"));
    FakeDisplay().deviceReady = true;
    EXPECT_EQ(kEventIdle, Pump().type);
}

TEST_F(EventPumpTest, LostDeviceLooksForQuitAheadOfTheQueue) {
    StartApp("game.exe");
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
    Pump();
    FakeDisplay().deviceReady = false;
    PostMessageA(window, WM_KEYDOWN, 'A', 0);
    PostQuitMessage(0);
    EXPECT_EQ(kEventQuit, Pump().type);
    EXPECT_EQ(kEventKeyDown, Pump().type);  // the key still comes
}

TEST_F(EventPumpTest, RepaintWithALostDeviceRunsTheRecovery) {
    StartApp("game.exe");
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
    Pump();
    SendMessageA(window, WM_PAINT, 0, 0);
    FakeDisplay().deviceReady = false;
    EXPECT_EQ(kEventRepaint, Pump().type);
    EXPECT_TRUE(JournalHas("Platform.Restore"));  // hidden but not minimised
}

TEST_F(EventPumpTest, ActivationClickIsSwallowedWithin400Milliseconds) {
    StartApp("game.exe");
    FakeAppClock fake(10000);  // in place of the application object's clock
    SendMessageA(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    fake.Set(10100);
    EXPECT_EQ(kEventNone, PostAndPump(WM_LBUTTONDOWN, MK_LBUTTON, 0).type);
    fake.Set(10399);
    EXPECT_EQ(kEventNone, PostAndPump(WM_LBUTTONUP, 0, 0).type);
    // The release ended the activation: the next click is the game's.
    EXPECT_EQ(kEventLeftDown, PostAndPump(WM_LBUTTONDOWN, MK_LBUTTON, 0).type);
    EXPECT_EQ(kEventLeftUp, PostAndPump(WM_LBUTTONUP, 0, 0).type);

    // A slow activation click: the press is swallowed, the release at 400 ms
    // is not.
    fake.Set(20000);
    SendMessageA(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN));
    fake.Set(20001);
    EXPECT_EQ(kEventNone, PostAndPump(WM_RBUTTONDOWN, 0, 0).type);
    fake.Set(20400);
    EXPECT_EQ(kEventMouseButton, PostAndPump(WM_RBUTTONUP, 0, 0).type);

    // While a movie window suspends drawing the filter is off.
    fake.Set(30000);
    SendMessageA(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    FakeWindowSystem().drawingSuspended = true;
    EXPECT_EQ(kEventLeftDown, PostAndPump(WM_LBUTTONDOWN, MK_LBUTTON, 0).type);
}

TEST_F(EventPumpTest, BlockedInputSwallowsButtonsButNotKeys) {
    StartApp("game.exe");
    FakeWindowSystem().inputBlocked = true;
    EXPECT_EQ(kEventNone, PostAndPump(WM_LBUTTONDOWN, MK_LBUTTON, 0).type);
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(kEventNone, PostAndPump(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0).type);
    EXPECT_EQ(kEventMouseMove, PostAndPump(WM_MOUSEMOVE, 0, 0).type);
    EXPECT_EQ(kEventKeyDown, PostAndPump(WM_KEYDOWN, 'A', 0).type);
}

TEST_F(EventPumpTest, EmbeddedRightClicksAreNotDispatched) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -wnd=" + host.HexHandle(), options);
    std::vector<UINT> dispatched;
    gDispatched = &dispatched;
    gOriginalProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));
    EXPECT_EQ(kButtonRightDown, PostAndPump(WM_RBUTTONDOWN, MK_RBUTTON, 0).param);
    EXPECT_EQ(kButtonRightUp, PostAndPump(WM_RBUTTONUP, 0, 0).param);
    EXPECT_EQ(kButtonMiddleDown, PostAndPump(WM_MBUTTONDOWN, MK_MBUTTON, 0).param);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOriginalProc));
    gDispatched = nullptr;
    auto count = [&](UINT m) { return std::count(dispatched.begin(), dispatched.end(), m); };
    EXPECT_EQ(0, count(WM_RBUTTONDOWN));
    EXPECT_EQ(0, count(WM_RBUTTONUP));
    EXPECT_EQ(1, count(WM_MBUTTONDOWN));
    EXPECT_TRUE(host.Of(WM_CONTEXTMENU).empty());
}

TEST_F(EventPumpTest, RightClicksAreDispatchedWhenNotEmbedded) {
    StartApp("game.exe");
    std::vector<UINT> dispatched;
    gDispatched = &dispatched;
    gOriginalProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));
    PostAndPump(WM_RBUTTONDOWN, MK_RBUTTON, 0);
    PostAndPump(WM_RBUTTONUP, 0, 0);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOriginalProc));
    gDispatched = nullptr;
    EXPECT_EQ(1, std::count(dispatched.begin(), dispatched.end(), WM_RBUTTONDOWN));
    EXPECT_EQ(1, std::count(dispatched.begin(), dispatched.end(), WM_RBUTTONUP));
}

TEST_F(EventPumpTest, HostPauseOnlyPassesWindowMessagesOn) {
    StartApp("game.exe -tpz");
    std::vector<UINT> dispatched;
    gDispatched = &dispatched;
    gOriginalProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));
    // Paused for a while: the key is dispatched but gives no event; the
    // pause ends and the call goes on to the next step.
    FakeHostBridge().pausedCalls = 5;
    PostMessageA(window, WM_KEYDOWN, 'K', 0);
    TEvent event = Pump();
    EXPECT_NE(kEventKeyDown, event.type);
    EXPECT_EQ(1, std::count(dispatched.begin(), dispatched.end(), static_cast<UINT>(WM_KEYDOWN)));
    // A quit during the pause ends the game.
    FakeHostBridge().pausedCalls = 1000000;
    PostQuitMessage(0);
    EXPECT_EQ(kEventQuit, Pump().type);
    FakeHostBridge().pausedCalls = 0;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gOriginalProc));
    gDispatched = nullptr;
}

TEST_F(EventPumpTest, LostHostWindowEndsTheGameInEveryMode) {
    struct Case {
        const char* commandLine;
        bool tpz;
        bool vantro;
        bool quits;
    } cases[] = {
        {"game.exe -vantro", false, true, true},
        {"game.exe -pq=x", true, false, true},
        {"game.exe -tpz", true, false, true},
        {"game.exe", false, false, true},  // a page without TPZ
    };
    for (const Case& c : cases) {
        TestHostWindow host;
        Options options;
        options.host = host.Handle();
        StartApp(std::string(c.commandLine) + " -wnd=" + host.HexHandle(), options);
        FakeHostBridge().tpz = c.tpz;
        FakeHostBridge().vantro = c.vantro;
        EXPECT_EQ(kEventIdle, Pump().type) << c.commandLine;
        // The browser control's window goes away (a handle that names no
        // window any more).
        HWND gone = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        DestroyWindow(gone);
        app->SetExternalWindowParent(gone);
        TEvent event = Pump();
        EXPECT_EQ(c.quits, event.type == kEventQuit) << c.commandLine;
        app->SetExternalWindowParent(host.Handle());
        StopApp();
        ResetFakes();
    }
}

HWND gVanishingHost = nullptr;
void CALLBACK DestroyVanishingHost(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    DestroyWindow(gVanishingHost);
}

TEST_F(EventPumpTest, HostWindowGoneDuringAHostPauseEndsTheGame) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    StartApp("game.exe -tpz -wnd=" + host.HexHandle(), options);
    FakeHostBridge().tpz = true;
    // The window the game answers to goes away while the game stands in a
    // pause that nothing else would end (the game's own window stays).
    gVanishingHost = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    app->SetExternalWindowParent(gVanishingHost);
    SetTimer(nullptr, 0, 50, &DestroyVanishingHost);
    FakeHostBridge().pausedCalls = 100000000;
    EXPECT_EQ(kEventQuit, Pump().type);
    EXPECT_FALSE(IsWindow(gVanishingHost));
    EXPECT_GT(FakeHostBridge().pausedCalls, 0);
    FakeHostBridge().pausedCalls = 0;
    app->SetExternalWindowParent(host.Handle());
    StopApp();
}
