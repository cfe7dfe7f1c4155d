// The event pump: TWin32App::GetEvent fills exactly one event per call.
//
// Window-state flags set by the window procedure (and the display) come out
// first, in a fixed order; then one Windows message is taken and translated;
// when none waits the idle work runs and an idle event is returned after at
// most 1 ms. Nothing is queued: a flag set twice before a call gives one
// event.
#include <windows.h>
#include <windowsx.h>

#include "framework/app/win32/TWin32App.h"

#include "framework/audio/TSoundManager.h"
#include "framework/core/CommandLine.h"
#include "framework/core/TEvent.h"
#include "framework/core/TFramework.h"
#include "framework/core/TraceLog.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TRenderer.h"
#include "framework/windows/TInputObserver.h"
#include "framework/windows/TWindowManager.h"
#include "web/HostBridge.h"

namespace {
// A click that activated the window and is released within this many
// milliseconds is swallowed.
const uint32_t kActivationClickTime = 400;
// Pause of the idle step and of a host pause.
const DWORD kIdleWait = 1;
const DWORD kHostPauseSleep = 1;
// Turns of the host-pause loop between two looks at the host window (about
// 100 ms).
const int kHostWindowCheckTurns = 100;
// Idle pace of a minimised full-screen program.
const DWORD kMinimisedFullscreenSleep = 50;
// lParam bits of key messages.
const LPARAM kKeyExtendedBit = 1 << 24;
const LPARAM kKeyAltContextBit = 1 << 29;

int32_t KeyboardModifiers() {
    return (GetKeyState(VK_CONTROL) < 0 ? kModControl : 0) |
           (GetKeyState(VK_SHIFT) < 0 ? kModShift : 0);
}

bool IsButtonMessage(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_XBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

bool IsReleaseMessage(UINT message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}

// A game started inside a window ends once that window has gone, in every
// mode: a page that was closed or killed can neither resume nor quit it, and
// the game would run on unseen, holding its files.
bool IsHostWindowGone(HWND host) { return host != nullptr && !IsWindow(host); }

TPoint CursorPosition() {
    TPlatform* platform = TPlatform::Instance();
    return platform ? platform->GetMousePosition() : TPoint(0, 0);
}
}  // namespace

void TWin32App::GetEvent(TEvent& event) {
    MakeEvent(event, kEventNone, 0, 0, 0, 0);

    if (IsHostWindowGone(mExternalWindowParent)) {
        MakeEvent(event, kEventQuit, 0, 0, 0, 0);
        return;
    }

    SendSessionReady();

    // The game stands still while the host pauses it; its window keeps
    // answering.
    for (int turn = 1; IsHostPaused(); ++turn) {
        ::Sleep(kHostPauseSleep);
        if (turn % kHostWindowCheckTurns == 0 && IsHostWindowGone(mExternalWindowParent)) {
            MakeEvent(event, kEventQuit, 0, 0, 0, 0);
            return;
        }
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                MakeEvent(event, kEventQuit, 0, 0, 0, 0);
                return;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    TPlatform* platform = TPlatform::Instance();
    if (mVisibilityChanged) {
        mVisibilityChanged = false;
        if (!mVisible && platform) platform->ResetWorkingCount();
        MakeEvent(event, kEventActivate, 0, 0, mVisible ? 1 : 0, 0);
        return;
    }

    // While the device is lost only a quit is looked for ahead of the queue.
    if (platform && !platform->IsDeviceReady()) {
        MSG message;
        if (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            MakeEvent(event, kEventQuit, 0, 0, 0, 0);
            return;
        }
    }
    if (mVisible && !mMinimised && platform && !platform->IsDeviceReady()) {
        RunDisplayRecovery();
        return;  // kEventNone, whatever the recovery's outcome
    }

    if (mDisplayChanged) {
        mDisplayChanged = false;
        MakeEvent(event, kEventDisplayChanged, 0, 0, 0, 0);
        return;
    }
    if (mRepaintRequested) {
        mRepaintRequested = false;
        MakeEvent(event, kEventRepaint, 0, 0, 0, 0);
        if (platform && !platform->IsDeviceReady() && !mMinimised) RunDisplayRecovery();
        return;
    }
    if (mActivationChanged) {
        mActivationChanged = false;
        MakeEvent(event, kEventActivate, 0, 0, mActive ? 1 : 0, 0);
        return;
    }
    if (mCloseRequested) {
        mCloseRequested = false;
        MakeEvent(event, kEventClose, 0, 0, 0, 0);
        return;
    }
    if (mMouseLeft) {
        mMouseLeft = false;
        TPoint cursor = CursorPosition();
        MakeEvent(event, kEventMouseLeave, cursor.x, cursor.y, 0, 0);
        return;
    }

    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (platform && platform->IsFullscreen() && mVisible) BringToFront();
        if (mSoundManager) mSoundManager->DispatchCallbacks();
        mTaskList.RunAll(0);
        MakeEvent(event, kEventIdle, 0, 0, 0, 0);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kIdleWait, 0);
        return;
    }

    TranslateMessageToEvent(message, event);
    // The host never sees a right click on the game.
    bool rightClick = message.message == WM_RBUTTONDOWN || message.message == WM_RBUTTONUP;
    if (mEmbedded && message.hwnd == mWindow && rightClick) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

void TWin32App::RunDisplayRecovery() {
    if (TPlatform* platform = TPlatform::Instance()) platform->Restore();
}

// True when a button message may become an event: neither the tail of the
// click that activated the window nor input that a movie window blocks.
bool TWin32App::FilterButtonMessage(UINT message) {
    if (mMouseActivated && !(mWindowManager && mWindowManager->IsDrawingSuspended())) {
        if (IsReleaseMessage(message)) mMouseActivated = false;
        uint32_t now = TFramework::Instance() ? TFramework::Instance()->GetTime() : 0;
        if (now - mMouseActivationTime < kActivationClickTime) return false;
    }
    if (mWindowManager && mWindowManager->IsInputBlocked()) return false;
    return true;
}

void TWin32App::TranslateMessageToEvent(const MSG& message, TEvent& event) {
    MakeEvent(event, kEventNone, 0, 0, 0, 0);
    TPoint cursor;
    const WPARAM wParam = message.wParam;
    const LPARAM lParam = message.lParam;
    const int32_t key = static_cast<int32_t>(wParam);

    if (IsButtonMessage(message.message)) {
        if (!FilterButtonMessage(message.message)) return;
        const TPumpNote note = MouseEventPoint(message, &cursor);
        // Moves the system took before this message are out of date from now.
        NoteMouseMessageTime(message);
        const int32_t buttons = GetModifierBits(static_cast<uint16_t>(LOWORD(wParam)));
        switch (message.message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            if (mExternalWindowParent) SetFocus(mWindow);
            SetCapture(mWindow);
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            ReleaseCapture();
            break;
        default:
            break;
        }
        switch (message.message) {
        case WM_LBUTTONDOWN:
            MakeEvent(event, kEventLeftDown, cursor.x, cursor.y, 0, buttons);
            break;
        case WM_LBUTTONUP:
            MakeEvent(event, kEventLeftUp, cursor.x, cursor.y, 0, 0);
            break;
        case WM_RBUTTONDOWN:
            MakeEvent(event, kEventMouseButton, cursor.x, cursor.y, kButtonRightDown, buttons);
            break;
        case WM_RBUTTONUP:
            MakeEvent(event, kEventMouseButton, cursor.x, cursor.y, kButtonRightUp, 0);
            break;
        case WM_MBUTTONDOWN:
            MakeEvent(event, kEventMouseButton, cursor.x, cursor.y, kButtonMiddleDown, buttons);
            break;
        case WM_MBUTTONUP:
            MakeEvent(event, kEventMouseButton, cursor.x, cursor.y, kButtonMiddleUp, 0);
            break;
        case WM_MOUSEWHEEL: {
            int16_t turn = static_cast<int16_t>(HIWORD(wParam));
            MakeEvent(event, kEventMouseButton, cursor.x, cursor.y,
                      turn > 0 ? kWheelForward : kWheelBackward, buttons);
            break;
        }
        case WM_XBUTTONDOWN:
            if (wParam & MK_XBUTTON1) {
                MakeEvent(event, kEventMouseButton, cursor.x, cursor.y, kButtonX1Down, 0);
            } else if (wParam & MK_XBUTTON2) {
                MakeEvent(event, kEventMouseButton, cursor.x, cursor.y, kButtonX2Down, 0);
            }
            break;
        default:
            break;
        }
        StampTime(message, event);
        ObserveMouseEvent(message, event, note);
        return;
    }

    switch (message.message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (mWindow && BeginPaint(mWindow, &paint)) EndPaint(mWindow, &paint);
        MakeEvent(event, kEventRepaint, 0, 0, 0, 0);
        mHoverArmed = false;
        break;
    }
    case WM_QUIT:
        MakeEvent(event, kEventQuit, 0, 0, 0, 0);
        break;
    case WM_SYSKEYDOWN:
        if (lParam & kKeyAltContextBit) {
            if (key == VK_RETURN) {
                if (mEmbedded && !IsParentHostMode()) break;  // nothing changes
                TPlatform* platform = TPlatform::Instance();
                if (IsParentHostMode()) {
                    SetFullscreen(!IsFullscreen());
                } else if (platform) {
                    platform->SetFullscreen(!platform->IsFullscreen());
                }
                MakeEvent(event, kEventToggleFullscreen, 0, 0,
                          platform && platform->IsFullscreen() ? 1 : 0, 0);
            } else if (key == VK_F1) {
                if (TRenderer* renderer = TRenderer::Existing()) renderer->ToggleFpsDisplay();
            } else {
                int32_t modifiers = kModAlt | KeyboardModifiers() |
                                    ((lParam & kKeyExtendedBit) ? kModExtended : 0);
                MakeEvent(event, kEventKeyDown, 0, 0, key, modifiers);
            }
            break;
        }
        // Without the Alt context a system key is an ordinary key.
        [[fallthrough]];
    case WM_KEYDOWN: {
        int32_t modifiers = KeyboardModifiers() | ((lParam & kKeyExtendedBit) ? kModExtended : 0);
        // Insert counts only with Shift alone (the paste key).
        if (key == VK_INSERT && (modifiers & ~kModExtended) != kModShift) break;
        MakeEvent(event, kEventKeyDown, 0, 0, key, modifiers);
        break;
    }
    case WM_KEYUP:
        MakeEvent(event, kEventKeyUp, 0, 0, key, KeyboardModifiers());
        break;
    case WM_CHAR:
        MakeEvent(event, kEventChar, 0, 0, key, KeyboardModifiers());
        break;
    case WM_MOUSEMOVE: {
        const TPumpNote note = MouseEventPoint(message, &cursor);
        MakeEvent(event, kEventMouseMove, cursor.x, cursor.y, 0, 0);
        if (IsOutOfOrder(message)) {
            ObserveMouseEvent(message, event, kPumpOutOfOrder);
            MakeEvent(event, kEventNone, 0, 0, 0, 0);
        } else {
            NoteMouseMessageTime(message);
            ObserveMouseEvent(message, event, note);
        }
        if (!mHoverArmed) mHoverArmed = ArmHoverTracking();
        if (!mLeaveArmed) {
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, mWindow, 0};
            mLeaveArmed = TrackMouseEvent(&track) != FALSE;
        }
        break;
    }
    case WM_MOUSEHOVER: {
        mHoverArmed = ArmHoverTracking();
        const TPumpNote note = MouseEventPoint(message, &cursor);
        MakeEvent(event, kEventMouseHover, cursor.x, cursor.y, 0, 0);
        if (IsOutOfOrder(message)) {
            ObserveMouseEvent(message, event, kPumpOutOfOrder);
            MakeEvent(event, kEventNone, 0, 0, 0, 0);
        } else {
            NoteMouseMessageTime(message);
            ObserveMouseEvent(message, event, note);
        }
        break;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != mWindow) {
            MakeEvent(event, kEventMouseLeave, 0, 0, 0, 0);
        }
        break;
    default:
        break;
    }
    StampTime(message, event);
}

bool TWin32App::MessagePoint(const MSG& message, TPoint* point) const {
    POINT at = {GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    switch (message.message) {
    case WM_MOUSEWHEEL:
        break;  // already in desktop coordinates
    case WM_MOUSEMOVE:
    case WM_MOUSEHOVER:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
        if (message.hwnd == nullptr || !ClientToScreen(message.hwnd, &at)) return false;
        break;
    default:
        return false;
    }
    // As the display maps the system cursor into the play area.
    TPlatform* platform = TPlatform::Instance();
    const TPoint origin = platform ? platform->GetScreenOrigin() : TPoint(0, 0);
    const float scale = mWindowScale != 0.0f ? mWindowScale : 1.0f;
    *point = TPoint(static_cast<int32_t>((at.x - origin.x) / scale),
                    static_cast<int32_t>((at.y - origin.y) / scale));
    return true;
}

// The position a mouse event takes: the one its message carries, which is
// where the pointer was when the system took the input. The system cursor
// read now may already be elsewhere (the pointer moved on) or, under Wine,
// still show an earlier place for a moment.
TPumpNote TWin32App::MouseEventPoint(const MSG& message, TPoint* point) const {
    if (MessagePoint(message, point)) return kPumpFromMessage;
    *point = CursorPosition();
    return kPumpFromDisplay;
}

// A move or hover the system took before a mouse message already handled:
// its position is older than that message's and must not move the pointer
// back (posted messages overtake the system's own input in the queue, and
// under Wine a pointer moved from outside yields moves out of order).
bool TWin32App::IsOutOfOrder(const MSG& message) const {
    if (!mHasMouseMessageTime || message.time == 0) return false;
    return static_cast<int32_t>(message.time - mLastMouseMessageTime) < 0;
}

void TWin32App::NoteMouseMessageTime(const MSG& message) {
    if (message.time == 0) return;
    if (mHasMouseMessageTime && static_cast<int32_t>(message.time - mLastMouseMessageTime) <= 0) return;
    mLastMouseMessageTime = message.time;
    mHasMouseMessageTime = true;
}

// The application time at which the system took the message's input.
void TWin32App::StampTime(const MSG& message, TEvent& event) {
    if (event.type == kEventNone || message.time == 0) return;
    TFramework* framework = TFramework::Instance();
    if (framework == nullptr) return;
    const uint32_t age = static_cast<uint32_t>(GetTickCount() - message.time);
    // The clock the window manager reads.
    const uint32_t taken = framework->GetTime() - age;
    event.time = taken != 0 ? taken : 1;  // 0 means not known
}

void TWin32App::ObserveMouseEvent(const MSG& message, const TEvent& event, TPumpNote note) {
    TInputObserver* observer = GetInputObserver();
    if (observer == nullptr) return;
    TPoint carried(-1, -1);
    if (!MessagePoint(message, &carried)) carried = TPoint(-1, -1);
    observer->OnPumpEvent(event, note, carried, CursorPosition(),
                          static_cast<uint32_t>(GetTickCount() - message.time));
}

bool TWin32App::ArmHoverTracking() {
    TRACKMOUSEEVENT track = {sizeof(track), TME_HOVER, mWindow, HOVER_DEFAULT};
    return TrackMouseEvent(&track) != FALSE;
}

void TWin32App::BringToFront() {
    if (mMinimised) {
        ::Sleep(kMinimisedFullscreenSleep);
        return;
    }
    if (!(GetWindowLongA(mWindow, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
        TraceLog("Window does NOT have topmost style");
    }
    if (GetForegroundWindow() != mWindow && !SetForegroundWindow(mWindow)) {
        TraceLog("Error using BringWindowToTop: %x", static_cast<unsigned>(GetLastError()));
    }
    SetActiveWindow(mWindow);
    RECT rect;
    if (GetWindowRect(mWindow, &rect) && (rect.left != 0 || rect.top != 0)) {
        ShowWindow(mWindow, SW_SHOWNORMAL);
    }
    HWND first = ::GetWindow(mWindow, GW_HWNDFIRST);
    if (first && first != mWindow && IsWindowVisible(first)) {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (TPlatform* platform = TPlatform::Instance()) {
            platform->GetViewport(&left, &top, &right, &bottom);
        }
        if (!SetWindowPos(mWindow, HWND_TOP, 0, 0, right - left, bottom - top,
                          SWP_NOCOPYBITS | SWP_DEFERERASE)) {
            TraceLog("Error using BringWindowToTop: %x", static_cast<unsigned>(GetLastError()));
        }
    }
}
