// The main window and its window procedure: a real window receives each
// handled message, and the test checks the result, the recorded calls of the
// neighbours and the events the pump reports for it.
#include "tests/framework/app/win32/AppTestSupport.h"

using apptest::AppFixture;
using apptest::TestHostWindow;

namespace {
// The fixture adds nothing of its own. Deriving it gives these tests their own suite name, while
// StartApp, Pump and the window, app and framework members come from AppFixture.
class WindowProcTest : public AppFixture {};
}  // namespace

TEST_F(WindowProcTest, MainWindowIsMadeAsTheProgramExpectsIt) {
    StartApp("game.exe");
    ASSERT_TRUE(IsWindow(window));
    char title[64];
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ("Quorvane", title);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    // The mask also holds WS_MAXIMIZEBOX and WS_CHILD, which are missing from the expected value,
    // so the equality proves that those two bits are clear as well as that the other four are set.
    EXPECT_EQ(static_cast<LONG>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX),
              style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD));
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(480, rect.right - rect.left);
    EXPECT_EQ(360, rect.bottom - rect.top);
    // The class reserves room for exactly one pointer in each window. Offset 0 of that room holds
    // the framework's address, which is read back further down and is what ties a window to its
    // framework.
    EXPECT_EQ(sizeof(LONG_PTR), static_cast<size_t>(GetClassLongA(window, GCL_CBWNDEXTRA)));
    EXPECT_EQ(static_cast<DWORD>(CS_HREDRAW | CS_VREDRAW), GetClassLongA(window, GCL_STYLE));
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetStockObject(WHITE_BRUSH)),
              GetClassLongPtrA(window, GCLP_HBRBACKGROUND));
    EXPECT_EQ(framework, reinterpret_cast<TFramework*>(GetWindowLongPtrA(window, 0)));
    // The system menu cannot size the window, nor restore, move or size it.
    HMENU menu = GetSystemMenu(window, FALSE);
    ASSERT_NE(nullptr, menu);
    EXPECT_TRUE(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED);
    for (UINT position = 0; position < 4; ++position) {
        EXPECT_TRUE(GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED) << position;
    }
    EXPECT_EQ(nullptr, GetCachedHostWindow());
}

// WM_CLOSE must not destroy the window. It leaves a request that the pump hands out as a single
// kEventClose, and the window is still there after the event has been taken.
TEST_F(WindowProcTest, CloseOnlyAsksTheGame) {
    StartApp("game.exe");
    EXPECT_EQ(0, SendMessageA(window, WM_CLOSE, 0, 0));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(kEventClose, Pump().type);
    EXPECT_EQ(kEventIdle, Pump().type);  // reported once
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(WindowProcTest, FixedAnswers) {
    StartApp("game.exe");
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    } cases[] = {
        {WM_ERASEBKGND, 0, 0, 1},
        {WM_TIMER, 0, 0, 0},
        {WM_USER + 100, 3, 4, 1},
        {WM_INITMENUPOPUP, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, SendMessageA(window, c.message, c.wParam, c.lParam)) << c.message;
    }
    // None of these messages may reach a neighbour: a single recorded call would leave a line
    // here.
    EXPECT_TRUE(JournalLines().empty());
}

TEST_F(WindowProcTest, PageCommandsGoToTheHostBridgeInEveryMode) {
    StartApp("game.exe");
    EXPECT_EQ(1, SendMessageA(window, WM_USER, 5, 9));
    EXPECT_EQ(1, SendMessageA(window, WM_USER, 7, 0));
    // Comparing the whole journal checks three things at once: both parameters arrive unchanged,
    // the order of sending is kept, and no other double is called.
    EXPECT_EQ((std::vector<std::string>{"OnHostCommand(5,9)", "OnHostCommand(7,0)"}), JournalLines());
}

TEST_F(WindowProcTest, HitTestKeepsTheFrameFromSizingTheWindow) {
    StartApp("game.exe");
    RECT rect;
    GetWindowRect(window, &rect);
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at 0,0, so half of right and bottom is its centre. WM_NCHITTEST
    // carries desktop coordinates, hence the conversion before the point is used.
    POINT centre = {(client.right) / 2, (client.bottom) / 2};
    ClientToScreen(window, &centre);
    struct Case {
        POINT point;
        LRESULT result;
    } cases[] = {
        {centre, HTCLIENT},
        {{(rect.left + rect.right) / 2, rect.top + GetSystemMetrics(SM_CYFRAME) + 3}, HTCAPTION},
        {{rect.right - 1, rect.bottom - 1}, HTNOWHERE},                  // bottom-right corner
        {{rect.left, (rect.top + rect.bottom) / 2}, HTNOWHERE},           // left border
        {{(rect.left + rect.right) / 2, rect.bottom - 1}, HTNOWHERE},     // bottom border
    };
    // The right and bottom of a window rectangle lie just outside the window, so the cases
    // subtract 1 to hit its last pixel. The caption point goes down past the top sizing border and
    // 3 pixels further, into the title bar.
    for (const Case& c : cases) {
        LPARAM point = MAKELPARAM(c.point.x, c.point.y);
        EXPECT_EQ(c.result, SendMessageA(window, WM_NCHITTEST, 0, point))
            << c.point.x << "," << c.point.y;
    }
}

TEST_F(WindowProcTest, MinimiseFlipsTheVisibilityFlag) {
    StartApp("game.exe");
    // The message is sent by hand and the real window keeps its size, so only the handler's
    // reaction is under test.
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ((std::vector<std::string>{"SoundManager.SetActive(0)"}), JournalLines());
    TEvent event = Pump();
    EXPECT_EQ(kEventActivate, event.type);
    EXPECT_EQ(0, event.param);

    // Three changes before the pump runs leave one report of the final state.
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, 0);
    // The last report said 0. The flag now goes to 1, 0 and 1 again, and the pump compares only
    // the end state with what it last reported, so a single event with param 1 comes out.
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
    SendMessageA(window, WM_SIZE, SIZE_MAXIMIZED, 0);
    event = Pump();
    EXPECT_EQ(kEventActivate, event.type);
    EXPECT_EQ(1, event.param);
    // Two cancel out: minimised and restored again gives no report at all.
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
    // The last report said 1 and the flag goes to 0 and back to 1. Nothing differs from that
    // report, so the pump is idle; this also shows that the three changes above left no second
    // event behind.
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(kEventIdle, Pump().type);
    EXPECT_TRUE(app->IsVisible());
}

TEST_F(WindowProcTest, PaintMarksTheFrameDirtyAndAsksForARepaint) {
    StartApp("game.exe");
    SendMessageA(window, WM_PAINT, 0, 0);
    EXPECT_TRUE(JournalHas("WindowManager.SetDirty"));
    EXPECT_EQ(kEventRepaint, Pump().type);
}

TEST_F(WindowProcTest, DeactivationHidesAndReportsBothChanges) {
    StartApp("game.exe");
    SendMessageA(window, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(app->IsActive());
    EXPECT_FALSE(app->IsVisible());
    EXPECT_FALSE(app->IsMinimised());  // a windowed display is not minimised
    // Losing activation changes two states, visibility and activity, and each of them silences the
    // sound manager, so the same line is expected twice.
    EXPECT_EQ((std::vector<std::string>{"SoundManager.SetActive(0)", "SoundManager.SetActive(0)"}),
              JournalLines());
    // Both reports have the same type and param, so only their number can be checked here: two
    // activation events, then idle.
    TEvent first = Pump();
    TEvent second = Pump();
    EXPECT_EQ(kEventActivate, first.type);   // visibility
    EXPECT_EQ(0, first.param);
    EXPECT_EQ(kEventActivate, second.type);  // activation
    EXPECT_EQ(0, second.param);
    EXPECT_EQ(kEventIdle, Pump().type);

    JournalClear();
    SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(app->IsActive());
    EXPECT_TRUE(app->IsVisible());
    // Coming back restores both states, so again two reports are due, this time with param 1.
    EXPECT_EQ(1, Pump().param);
    EXPECT_EQ(1, Pump().param);
}

TEST_F(WindowProcTest, FullScreenDeactivationCountsAsMinimised) {
    StartApp("game.exe");
    // Only the double's flag is switched; the real window stays as it was. The flag is what
    // separates this case from the windowed one, where deactivation leaves IsMinimised false.
    FakeDisplay().fullscreen = true;
    SendMessageA(window, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_TRUE(app->IsMinimised());
    SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_FALSE(app->IsMinimised());
}

TEST_F(WindowProcTest, ParkedWindowIsMinimisedUntilItComesBack) {
    StartApp("game.exe");
    // Windows moves a minimised top-level window to -32000,-32000, so this position stands for
    // being minimised even though no WM_SIZE arrives.
    WINDOWPOS parked = {window, nullptr, -32000, -32000, 160, 28, SWP_NOZORDER};
    SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&parked));
    EXPECT_TRUE(app->IsMinimised());
    EXPECT_FALSE(app->IsActive());
    WINDOWPOS back = {window, nullptr, 20, 30, 480, 360, SWP_NOZORDER};
    SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&back));
    EXPECT_FALSE(app->IsMinimised());
    EXPECT_TRUE(app->IsActive());
    // An ordinary move neither minimises nor activates anything.
    JournalClear();
    // This is a real move, so the system itself sends the position messages. SWP_NOACTIVATE keeps
    // activation out of it, and the cleared journal shows whether the move silenced the sound.
    SetWindowPos(window, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(app->IsMinimised());
    EXPECT_TRUE(app->IsActive());
    EXPECT_FALSE(JournalHas("SoundManager.SetActive(0)"));
}

TEST_F(WindowProcTest, FrameDragKeepsTheViewportAsClientSize) {
    StartApp("game.exe");
    FakeDisplay().viewport = TRect(0, 0, 400, 300);
    // The expected outer size is the viewport plus a frame on both sides, and the caption once in
    // height. With a frame of 4 and a caption of 23, for example, 400x300 becomes 408x331.
    const int width = 400 + 2 * GetSystemMetrics(SM_CXFRAME);
    const int height = 300 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    struct Case {
        bool vista;
        bool fullscreen;
        UINT flags;
        int cx, cy;
    } cases[] = {
        {true, false, 0, width, height},
        {false, false, 0, 999, 777},               // older systems leave it alone
        {true, true, 0, 999, 777},                 // full screen
        {true, false, SWP_NOSIZE, 999, 777},       // a move only
    };
    // Each case proposes 999x777. The handler rewrites the proposal in place only when the system
    // is Vista or later, the display is windowed and the size may change; the last three cases
    // each break one of these conditions and must get 999x777 back.
    for (const Case& c : cases) {
        gFakeVistaOrLater = c.vista;
        FakeDisplay().fullscreen = c.fullscreen;
        WINDOWPOS position = {window, nullptr, 0, 0, 999, 777, c.flags};
        SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
        EXPECT_EQ(c.cx, position.cx) << c.vista << c.fullscreen << c.flags;
        EXPECT_EQ(c.cy, position.cy);
    }
}

TEST_F(WindowProcTest, CursorMessagesReachTheDisplay) {
    StartApp("game.exe");
    FakeDisplay().applyCursor = true;
    EXPECT_EQ(1, SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    FakeDisplay().applyCursor = false;
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The two messages above may have recorded ApplyCursor themselves, so the journal is emptied
    // before its absence is checked.
    JournalClear();
    // Outside the client area the display is not asked.
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
    EXPECT_FALSE(JournalHas("Platform.ApplyCursor"));

    // Every message that carries the pointer's place in the window brings
    // the cursor there; the wheel's (a place on the desktop) does not.
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
                         WM_MBUTTONDOWN, WM_MBUTTONUP, WM_XBUTTONDOWN}) {
        JournalClear();
        SendMessageA(window, message, 0, MAKELPARAM(12, 34));
        // The order matters: the screen rectangle is refreshed before the pointer's place is
        // passed on. The low word of lParam is x and the high word is y, so 12,34 must arrive
        // unswapped.
        EXPECT_EQ((std::vector<std::string>{"Platform.UpdateScreenRect", "Platform.UpdateMouse(12,34)"}),
                  JournalLines())
            << "message " << message;
    }
    JournalClear();
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(12, 34));
    EXPECT_FALSE(JournalHas("Platform.UpdateMouse"));
    JournalClear();
    // WM_MOUSELEAVE carries no position. The event's 7,8 can therefore only come from the
    // display's last known pointer place, which is set here.
    FakeDisplay().mouse = TPoint(7, 8);
    EXPECT_EQ(0, SendMessageA(window, WM_MOUSELEAVE, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"Platform.HideMouse"}), JournalLines());
    TEvent event = Pump();
    EXPECT_EQ(kEventMouseLeave, event.type);
    EXPECT_EQ(7, event.x);
    EXPECT_EQ(8, event.y);
}

TEST_F(WindowProcTest, DisplayChangeIsRecordedOnlyWhileHidden) {
    StartApp("game.exe");
    SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    EXPECT_FALSE(JournalHas("Platform.UpdateDesktopMode"));
    // Minimising makes the app count as hidden; the same mode message that was ignored a moment
    // ago must now be recorded.
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
    SendMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    EXPECT_TRUE(JournalHas("Platform.UpdateDesktopMode"));
}

TEST_F(WindowProcTest, DestroyPostsQuit) {
    StartApp("game.exe");
    // The message is sent without destroying the window, so the quit event comes from the
    // handler's own reaction to WM_DESTROY.
    EXPECT_EQ(0, SendMessageA(window, WM_DESTROY, 0, 0));
    EXPECT_EQ(kEventQuit, Pump().type);
}

TEST_F(WindowProcTest, EmbeddedWindowIsAChildAndForwardsToItsHost) {
    TestHostWindow host;
    Options options;
    options.host = host.Handle();
    // The host's handle is given on the command line as hexadecimal text, and the parent and
    // cached host checked below must both match it.
    StartApp("game.exe -wnd=" + host.HexHandle(), options);
    EXPECT_EQ(host.Handle(), GetParent(window));
    EXPECT_EQ(host.Handle(), GetCachedHostWindow());
    LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_FALSE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);

    EXPECT_EQ(1, SendMessageA(window, WM_USER + 2, 0x1234, 0x5678));
    std::vector<TestHostWindow::Received> forwarded = host.Of(WM_USER + 2);
    // Exactly one copy may reach the host, with both parameters unchanged; a message forwarded
    // twice would fail here.
    ASSERT_EQ(1u, forwarded.size());
    EXPECT_EQ(0x1234u, forwarded[0].wParam);
    EXPECT_EQ(0x5678, forwarded[0].lParam);

    // An embedded window takes no activation clicks of its own.
    SendMessageA(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(host.Handle()),
                 MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    // The click is posted, not sent, so that it waits in the queue for the pump to turn it into an
    // event.
    PostMessageA(window, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(kEventLeftDown, Pump().type);
}

TEST_F(WindowProcTest, WithoutFrameworkTheWindowIsLeftAlone) {
    StartApp("game.exe");
    // Clearing the slot cuts the window off from its framework. WM_USER then gets the default
    // answer 0 instead of 1, and WM_CLOSE destroys the window without a close request reaching the
    // app.
    SetWindowLongPtrA(window, 0, 0);
    EXPECT_EQ(0, SendMessageA(window, WM_USER, 1, 2));
    SendMessageA(window, WM_CLOSE, 0, 0);  // default handling destroys it
    EXPECT_TRUE(JournalLines().empty());
    EXPECT_FALSE(app->IsCloseRequested());
}
