#include "control/win32/CQuorvaneVelmorControl.h"

#include <mshtml.h>

#include <cstring>
#include <vector>

#include "control/win32/TPageReleaseWait.h"

using velmcom::InterfaceOffset;
using velmcom::TInterfaceEntry;

const char kLoadingText[] = "Loading Velmora2Web...";
const char kCannotRunText[] = "Sorry, the game cannot run.";

namespace {
const wchar_t kWindowClassName[] = L"Velmora2WebControlWindow";
// Extent of a control the container has not sized yet (HIMETRIC).
const LONG kDefaultExtent = 2540;

velmcom::TClassFactory gFactory(&CQuorvaneVelmorControl::Create);

NarrowString Narrow(BSTR text) {
    return NarrowString(reinterpret_cast<const char16_t*>(text));
}
}  // namespace

IClassFactory* GetControlClassFactory() { return &gFactory; }

CQuorvaneVelmorControl::CQuorvaneVelmorControl(IUnknown* outer)
    : velmcom::TComObjectRoot(outer),
      mDownloadUrl(nullptr),
      mOptions(nullptr),
      mTPZ(nullptr),
      mAnonymousScores(nullptr),
      mHideLogos(nullptr),
      mGameData(nullptr),
      mLauncher(std::make_shared<TLauncherState>()),
      mInterfaceInfo(kIidQuorvaneVelmorControl),
      mClassInfo(kClsidQuorvaneVelmorControl),
      mClientSite(nullptr),
      mInPlaceSite(nullptr),
      mAdviseHolder(nullptr),
      mViewSink(nullptr),
      mViewAspects(0),
      mViewFlags(0),
      mWindow(nullptr),
      mInPlaceActive(false),
      mUIActive(false),
      mWindowGoing(false),
      mQuitDeadlineSet(false),
      mQuitDeadline(0) {
    SetRectEmpty(&mPosition);
    mExtent.cx = kDefaultExtent;
    mExtent.cy = kDefaultExtent;
}

CQuorvaneVelmorControl::~CQuorvaneVelmorControl() {
    SysFreeString(mDownloadUrl);
    SysFreeString(mOptions);
    SysFreeString(mTPZ);
    SysFreeString(mAnonymousScores);
    SysFreeString(mHideLogos);
    SysFreeString(mGameData);
}

HRESULT CQuorvaneVelmorControl::Create(IUnknown* outer, REFIID iid, void** object) {
    return velmcom::CreateComObject<CQuorvaneVelmorControl>(outer, iid, object);
}

const TInterfaceEntry* CQuorvaneVelmorControl::GetInterfaceTable() const {
    typedef CQuorvaneVelmorControl C;
    static const TInterfaceEntry table[] = {
        {&kIidQuorvaneVelmorControl, InterfaceOffset<IQuorvaneVelmorControl, C>()},
        {&IID_IDispatch, InterfaceOffset<IQuorvaneVelmorControl, C>()},
        {&IID_IPersist, InterfaceOffset<IPersistStreamInit, C>()},
        {&IID_IPersistStreamInit, InterfaceOffset<IPersistStreamInit, C>()},
        {&IID_IPersistStorage, InterfaceOffset<IPersistStorage, C>()},
        {&IID_IPersistPropertyBag, InterfaceOffset<IPersistPropertyBag, C>()},
        {&IID_IOleControl, InterfaceOffset<IOleControl, C>()},
        {&IID_IOleObject, InterfaceOffset<IOleObject, C>()},
        {&IID_IOleInPlaceActiveObject, InterfaceOffset<IOleInPlaceActiveObject, C>()},
        {&IID_IViewObject, InterfaceOffset<IViewObjectEx, C>()},
        {&IID_IViewObject2, InterfaceOffset<IViewObjectEx, C>()},
        {&IID_IViewObjectEx, InterfaceOffset<IViewObjectEx, C>()},
        {&IID_IOleWindow, InterfaceOffset<IOleInPlaceObjectWindowless, C>()},
        {&IID_IOleInPlaceObject, InterfaceOffset<IOleInPlaceObjectWindowless, C>()},
        {&IID_IOleInPlaceObjectWindowless, InterfaceOffset<IOleInPlaceObjectWindowless, C>()},
        {&IID_ISpecifyPropertyPages, InterfaceOffset<ISpecifyPropertyPages, C>()},
        {&IID_IQuickActivate, InterfaceOffset<IQuickActivate, C>()},
        {&IID_IDataObject, InterfaceOffset<IDataObject, C>()},
        {&IID_IProvideClassInfo, InterfaceOffset<IProvideClassInfo2, C>()},
        {&IID_IProvideClassInfo2, InterfaceOffset<IProvideClassInfo2, C>()},
        {&IID_IObjectSafety, InterfaceOffset<IObjectSafety, C>()},
        {&IID_ISupportErrorInfo, InterfaceOffset<ISupportErrorInfo, C>()},
        {nullptr, 0},
    };
    return table;
}

// --- window ----------------------------------------------------------------------

bool CQuorvaneVelmorControl::RegisterWindowClass() {
    const HINSTANCE instance = velmcom::TComModule::GetHandle();
    WNDCLASSEXW existing;
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, kWindowClassName, &existing)) return true;
    WNDCLASSEXW windowClass;
    std::memset(&windowClass, 0, sizeof windowClass);
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &CQuorvaneVelmorControl::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kWindowClassName;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CQuorvaneVelmorControl::CreateControlWindow(HWND parent, const RECT& position) {
    HWND window = nullptr;
    if (RegisterWindowClass()) {
        window = CreateWindowExW(0, kWindowClassName, nullptr, kControlWindowStyle, position.left,
                                 position.top, position.right - position.left,
                                 position.bottom - position.top, parent, nullptr,
                                 velmcom::TComModule::GetHandle(), this);
    }
    mWindow = window;
    if (!mLauncher->launcherStarted) {
        // Copied here, on the page's thread; the launcher never reads the
        // control's members.
        StartGameLauncher(CopyProperties(), window, mLauncher);
    }
    return window;
}

TLaunchProperties CQuorvaneVelmorControl::CopyProperties() const {
    TLaunchProperties properties;
    properties.downloadUrl = Narrow(mDownloadUrl);
    properties.options = Narrow(mOptions);
    properties.anonymousScores = Narrow(mAnonymousScores);
    properties.hideLogos = Narrow(mHideLogos);
    properties.gameData = Narrow(mGameData);
    properties.tpz = Narrow(mTPZ);
    return properties;
}

LRESULT CALLBACK CQuorvaneVelmorControl::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
    CQuorvaneVelmorControl* control = nullptr;
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        control = static_cast<CQuorvaneVelmorControl*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        if (control != nullptr) control->mWindow = window;
    } else {
        control = reinterpret_cast<CQuorvaneVelmorControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (control->mWindow == window) control->mWindow = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return control->HandleMessage(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind into the system's frames.
        return 0;
    }
}

LRESULT CQuorvaneVelmorControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(mWindow, &paint);
        if (dc != nullptr) {
            RECT client;
            GetClientRect(mWindow, &client);
            OnDraw(dc, client);
        }
        EndPaint(mWindow, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // OnDraw covers the whole window
    case WM_MOUSEACTIVATE:
        if (!mUIActive && !mWindowGoing) InPlaceActivate(OLEIVERB_UIACTIVATE, nullptr);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (mClientSite != nullptr) {
            IOleControlSite* site = nullptr;
            if (SUCCEEDED(mClientSite->QueryInterface(IID_IOleControlSite,
                                                      reinterpret_cast<void**>(&site)))) {
                site->OnFocus(message == WM_SETFOCUS);
                site->Release();
            }
        }
        break;
    case WM_USER:
        return OnScriptPiece(wParam, lParam);
    default:
        break;
    }
    return DefWindowProcW(mWindow, message, wParam, lParam);
}

HWND CQuorvaneVelmorControl::GetGameWindow() const {
    if (mWindow == nullptr || !IsWindow(mWindow)) return nullptr;
    return ::GetWindow(mWindow, GW_CHILD);
}

void CQuorvaneVelmorControl::PostQuitToGame() {
    HWND game = GetGameWindow();
    if (game != nullptr && IsWindow(game)) PostMessageW(game, WM_QUIT, 0, 0);
}

namespace {
// Ends the game's process when the destruction of the control's window has
// not returned within the limit: destroying a window whose child belongs to
// a process that no longer answers waits for that process.
struct TDestroyGuard {
    std::shared_ptr<TLauncherState> state;
    HANDLE done;
    DWORD limitMs;
};

DWORD WINAPI GuardDestroy(LPVOID argument) {
    TDestroyGuard* guard = static_cast<TDestroyGuard*>(argument);
    if (WaitForSingleObject(guard->done, guard->limitMs) == WAIT_TIMEOUT) {
        guard->state->TerminateGame();
    }
    return 0;
}

void DestroyGuarded(HWND window, const std::shared_ptr<TLauncherState>& state, DWORD limitMs) {
    TDestroyGuard guard = {state, CreateEventW(nullptr, TRUE, FALSE, nullptr), limitMs};
    HANDLE thread = guard.done != nullptr
                        ? CreateThread(nullptr, 0, GuardDestroy, &guard, 0, nullptr)
                        : nullptr;
    DestroyWindow(window);
    if (guard.done != nullptr) SetEvent(guard.done);
    if (thread != nullptr) {
        // The guard only ends a process once: it returns at once now.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    if (guard.done != nullptr) CloseHandle(guard.done);
}
}  // namespace

DWORD CQuorvaneVelmorControl::QuitDeadline() {
    if (!mQuitDeadlineSet) {
        const TLauncherSystem& system = GetLauncherSystem();
        mQuitDeadline = TPageReleaseWait::GameDeadline(GetTickCount(), system.quitTimeoutMs,
                                                       system.minimumQuitMs);
        mQuitDeadlineSet = true;
    }
    return mQuitDeadline;
}

void CQuorvaneVelmorControl::DestroyControlWindow() {
    // Without our window no game can be shown: a launcher that has not
    // started it yet starts none.
    mLauncher->stopRequested = true;
    // Asked again from a message dispatched while the first call waits: the
    // first call finishes the work.
    if (mWindowGoing) return;
    if (mWindow == nullptr || !IsWindow(mWindow)) {
        mWindow = nullptr;
        return;
    }
    mWindowGoing = true;
    const TLauncherSystem& system = GetLauncherSystem();
    // A game with a window is told to quit and given until the page's
    // deadline to end; then it is ended by force. Only an ended game lets
    // our window go without waiting on it. A game still without a window is
    // not waited for: it finds our window gone and ends by itself. The page
    // keeps answering while it waits.
    const DWORD deadline = QuitDeadline();
    if (GetGameWindow() != nullptr) {
        PostQuitToGame();
        HANDLE process = mLauncher->DuplicateGameProcess();
        if (process != nullptr) {
            if (!TPageReleaseWait::Wait(process, deadline)) {
                mLauncher->TerminateGame();
                TPageReleaseWait::Wait(process, GetTickCount() + system.cleanupTimeoutMs);
            }
            CloseHandle(process);
        }
    }
    // A game that makes its window only now, and stops answering, cannot
    // hold the destruction past the deadline (or, when it has passed, the
    // least time a game gets).
    DWORD guardMs = TPageReleaseWait::RemainingMs(deadline, GetTickCount());
    if (guardMs < system.minimumQuitMs) guardMs = system.minimumQuitMs;
    if (mWindow != nullptr && IsWindow(mWindow)) DestroyGuarded(mWindow, mLauncher, guardMs);
    mWindow = nullptr;
    mWindowGoing = false;
}

// --- drawing -----------------------------------------------------------------------

const char* CQuorvaneVelmorControl::GetStatusText() const {
    if (mLauncher->gameProcessStarted) return "";
    if (mLauncher->launcherFinished) return kCannotRunText;
    return kLoadingText;
}

HRESULT CQuorvaneVelmorControl::OnDraw(HDC dc, const RECT& bounds) {
    HRGN clip = CreateRectRgn(bounds.left, bounds.top, bounds.right, bounds.bottom);
    const int saved = SaveDC(dc);
    if (clip != nullptr) SelectClipRgn(dc, clip);
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    const char* text = GetStatusText();
    const int x = (bounds.left + bounds.right) / 2;
    const int y = (bounds.top + bounds.bottom) / 2;
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    if (saved != 0) RestoreDC(dc, saved);
    if (clip != nullptr) DeleteObject(clip);
    return S_OK;
}

// --- page channel -----------------------------------------------------------------

LRESULT CQuorvaneVelmorControl::OnScriptPiece(WPARAM wParam, LPARAM lParam) {
    // A page letting the control go runs none of the game's texts (pieces
    // may be dispatched while the release waits for the game).
    if (mLauncher->stopRequested) return 1;
    if (mReceiver.AppendScriptMessage(static_cast<uint32_t>(wParam),
                                      static_cast<uint32_t>(lParam))) {
        RunPageScript(mReceiver.GetText());
        mReceiver.Clear();
    }
    return 1;
}

void CQuorvaneVelmorControl::RunPageScript(const char* text) {
    if (mClientSite == nullptr || text == nullptr) return;
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) return;
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    BSTR code = SysAllocString(wide.data());
    if (code == nullptr) return;

    IOleContainer* container = nullptr;
    IHTMLDocument2* document = nullptr;
    IHTMLWindow2* window = nullptr;
    if (SUCCEEDED(mClientSite->GetContainer(&container)) && container != nullptr &&
        SUCCEEDED(container->QueryInterface(IID_IHTMLDocument2,
                                            reinterpret_cast<void**>(&document))) &&
        document != nullptr && SUCCEEDED(document->get_parentWindow(&window)) &&
        window != nullptr) {
        VARIANT result;
        VariantInit(&result);
        // No language: the page's default script language.
        window->execScript(code, nullptr, &result);
        VariantClear(&result);
    }
    if (window != nullptr) window->Release();
    if (document != nullptr) document->Release();
    if (container != nullptr) container->Release();
    SysFreeString(code);
}

// --- release ---------------------------------------------------------------------

void CQuorvaneVelmorControl::WaitForLauncher() {
    if (!mLauncher->launcherStarted || mLauncher->launcherFinished) return;
    // Without its event the launcher is not waited for: it holds the state
    // and the module itself and cleans up on its own.
    const HANDLE finished = mLauncher->GetFinishedEvent();
    if (finished == nullptr) return;
    if (TPageReleaseWait::Wait(finished, QuitDeadline())) return;
    // The game ignored the quit: end it, then wait for the clean-up; after
    // that give up (the launcher keeps its own state).
    mLauncher->TerminateGame();
    TPageReleaseWait::Wait(finished, GetTickCount() + GetLauncherSystem().cleanupTimeoutMs);
}

void CQuorvaneVelmorControl::FinalRelease() {
    // As a deactivation does, whatever the page did before: the launcher is
    // told to stop, the game to quit (ended by force after the page's
    // deadline), and only then our window goes; a game not yet shown finds it
    // gone and ends by itself instead of after the forced end.
    mLauncher->stopRequested = true;
    // No reference is taken here (an outer object is already going).
    LeaveInPlace();
    DestroyControlWindow();
    WaitForLauncher();
    if (mViewSink != nullptr) mViewSink->Release();
    mViewSink = nullptr;
    if (mAdviseHolder != nullptr) mAdviseHolder->Release();
    mAdviseHolder = nullptr;
    if (mInPlaceSite != nullptr) mInPlaceSite->Release();
    mInPlaceSite = nullptr;
    if (mClientSite != nullptr) mClientSite->Release();
    mClientSite = nullptr;
}
