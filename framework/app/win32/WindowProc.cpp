// The main window procedure and its message helpers.
#include <windows.h>
#include <windowsx.h>

#include "framework/app/win32/TWin32App.h"

#include "framework/audio/TSoundManager.h"
#include "framework/core/CommandLine.h"
#include "framework/core/TFramework.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/win32/TDXContext.h"
#include "framework/windows/TWindowManager.h"
#include "web/HostBridge.h"

namespace {
// Set while a minimised window is parked far off-screen; cleared when it
// comes back.
bool gParked = false;

// Windows parks a minimised window at about (-32000, -32000).
const int kParkedCoordinateLimit = -10000;

TFramework* FrameworkOf(HWND window) {
    return reinterpret_cast<TFramework*>(GetWindowLongPtrA(window, 0));
}

// The display is full screen (false while there is no display).
bool IsDisplayFullscreen() {
    TPlatform* platform = TPlatform::Instance();
    return platform && platform->IsFullscreen();
}

// The window keeps the renderer's viewport as its client size when the user
// drags its frame (only newer systems resize a window this way on their own).
void KeepClientSize(TWin32App* app, WINDOWPOS* position) {
    if (IsParentHostMode() || !IsWindowsVistaOrLater()) return;
    if (position->flags & SWP_NOSIZE) return;
    if (IsDisplayFullscreen()) return;
    if (app->GetExternalWindowParent() && !app->IsTestMode()) return;
    // Without a renderer there is no viewport yet.
    TRenderer* renderer = TPlatform::Instance() ? TRenderer::Existing() : nullptr;
    if (renderer == nullptr) return;
    TRect viewport = renderer->GetViewport();
    position->cx = (viewport.right - viewport.left) + 2 * GetSystemMetrics(SM_CXFRAME);
    position->cy = (viewport.bottom - viewport.top) + GetSystemMetrics(SM_CYCAPTION) +
                   2 * GetSystemMetrics(SM_CYFRAME);
}

void GreySizeCommand(HWND window) {
    if (HMENU menu = GetSystemMenu(window, FALSE)) {
        EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    }
}

LRESULT HandleMessage(TFramework* framework, HWND window, UINT message, WPARAM wParam,
                      LPARAM lParam) {
    TWin32App* app = framework->GetApplication();
    if (app == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            app->OnSize(window, false);
        } else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED || wParam == SIZE_MAXSHOW) {
            app->OnSize(window, true);
        }
        break;
    case WM_PAINT:
        app->OnPaint();
        break;
    case WM_CLOSE:
        // The game decides: the pump reports kEventClose.
        app->OnClose();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_ACTIVATEAPP:
        app->OnActivateApp(window, wParam != FALSE);
        break;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            TPlatform* platform = TPlatform::Instance();
            if (platform && platform->ApplyCursor()) return 1;
        }
        break;
    case WM_MOUSEACTIVATE:
        if (!app->IsEmbedded()) app->OnMouseActivate();
        break;
    case WM_WINDOWPOSCHANGING:
        KeepClientSize(app, reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_WINDOWPOSCHANGED:
        app->OnWindowPosChanged(window, *reinterpret_cast<const WINDOWPOS*>(lParam));
        break;
    case WM_DISPLAYCHANGE:
        app->OnDisplayChange();
        break;
    case WM_NCHITTEST: {
        LRESULT hit = DefWindowProcA(window, message, wParam, lParam);
        // The window cannot be sized or maximised with the mouse.
        if (hit == HTGROWBOX || (hit >= HTMAXBUTTON && hit <= HTBORDER)) return HTNOWHERE;
        return hit;
    }
    case WM_TIMER:
        return 0;
    case WM_INITMENUPOPUP:
        GreySizeCommand(window);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
        // Every mouse message that carries the pointer's place brings the
        // software cursor there, a click as well as a move.
        if (TPlatform* platform = TPlatform::Instance()) {
            platform->UpdateScreenRect();
            platform->UpdateMouse(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        }
        break;
    case WM_MOUSELEAVE:
        app->OnMouseLeave();
        return 0;
    case kHostMessageCommand:
        OnHostCommand(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
        return 1;
    case kHostMessageForward:
        ForwardToHost(kHostMessageForward, wParam, lParam);
        return 1;
    case kHostMessageAcknowledge:
        return 1;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception may unwind into the system's frames.
    try {
        TFramework* framework = FrameworkOf(window);
        if (framework == nullptr) return DefWindowProcA(window, message, wParam, lParam);
        return HandleMessage(framework, window, message, wParam, lParam);
    } catch (...) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void TWin32App::OnSize(HWND /*window*/, bool visible) {
    if (visible == mVisible) return;
    if (mSoundManager) mSoundManager->SetActive(visible);
    // Flipped, not set: two changes between pump calls cancel out.
    mVisibilityChanged = !mVisibilityChanged;
    mVisible = visible;
}

void TWin32App::OnPaint() {
    if (mWindowManager == nullptr) return;
    mWindowManager->SetDirty();
    mRepaintRequested = true;
}

void TWin32App::OnDisplayChange() {
    if (mVisible) return;
    if (TPlatform* platform = TPlatform::Instance()) platform->UpdateDesktopMode();
}

void TWin32App::OnActivateApp(HWND window, bool active) {
    if (active == mActive) return;
    OnSize(window, active);
    mActive = active;
    mActivationChanged = true;
    if (!active) {
        if (mSoundManager) mSoundManager->SetActive(false);
        if (IsDisplayFullscreen()) mMinimised = true;
    } else {
        if (mSoundManager) mSoundManager->SetActive(true);
        mMinimised = false;
    }
}

void TWin32App::OnWindowPosChanged(HWND window, const WINDOWPOS& position) {
    if (position.cx != 0 && position.cy != 0 && position.x >= kParkedCoordinateLimit &&
        position.y >= kParkedCoordinateLimit) {
        mMinimised = false;
        if (gParked) {
            OnActivateApp(window, true);
            gParked = false;
        }
    } else {
        mMinimised = true;
        OnActivateApp(window, false);
        gParked = true;
    }
}

void TWin32App::OnMouseLeave() {
    if (TPlatform* platform = TPlatform::Instance()) platform->HideMouse();
    mHoverArmed = false;
    mMouseLeft = true;
    mLeaveArmed = false;
}

void TWin32App::OnMouseActivate() {
    mMouseActivated = true;
    mMouseActivationTime = TFramework::Instance() ? TFramework::Instance()->GetTime() : 0;
}
