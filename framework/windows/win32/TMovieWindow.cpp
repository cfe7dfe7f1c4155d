#include "framework/core/win32/NoClassNameMacro.h"

#include <ole2.h>

#include <cstring>
#include <list>

#include "framework/core/files/TStringTable.h"
#include "framework/core/files/win32/FullPath.h"
#include "framework/windows/TMovieWindow.h"
#include "framework/windows/TWindowHost.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/win32/TMovieHost.h"
#include "platform/com/ComClient.h"

using velmcom::TBstr;
using velmcom::TVariant;

struct TMovieWindow::TState {
    HWND host = nullptr;       // the control host window
    HWND blocker = nullptr;    // in front of the host while input is blocked
    IDispatch* control = nullptr;
    bool savedCursorFlag = true;
    bool inputTaken = false;
    // The main window's class cursor before Start changed it.
    bool classCursorSaved = false;
    ULONG_PTR savedClassCursor = 0;
};

namespace {
// The control host library, loaded from the system folder only.
const char kHostLibrary[] = "ATL.DLL";
const char kHostWindowClass[] = "AtlAxWin";
const char kBlockerClass[] = "QuorvaneBlockerWindowClass";
const char kAssetsFolder[] = "assets/";
const char kTextVariablesName[] = "textvarnames";
const char kFlashLabelPrefix[] = "FLASH_";
const size_t kMaxPathLength = MAX_PATH;
// A movie with translated texts needs this major version of the player.
const int kTranslatedMajorVersion = 6;
const int kPlainMajorVersion = 4;

typedef BOOL(WINAPI* TAtlAxWinInit)();
typedef HRESULT(WINAPI* TAtlAxGetControl)(HWND, IUnknown**);

// Kept from the first start on (one movie at a time).
HMODULE gHostLibrary = nullptr;
TAtlAxWinInit gAtlAxWinInit = nullptr;
TAtlAxGetControl gAtlAxGetControl = nullptr;
WNDPROC gPreviousControlProc = nullptr;

// Right clicks would open the player's context menu.
LRESULT CALLBACK BlockRightClicks(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return 0;
    if (gPreviousControlProc == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(gPreviousControlProc, window, message, wParam, lParam);
}

HINSTANCE ProgramInstance() { return GetModuleHandleA(nullptr); }

// Loads the host library by its full path in the system folder (never a
// copy beside the program), registers its window class and the blocker's.
void LoadHostLibrary() {
    if (gHostLibrary != nullptr) return;
    CoInitialize(nullptr);
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length + 1 + sizeof(kHostLibrary) > MAX_PATH) return;
    strcat(path, "\\");
    strcat(path, kHostLibrary);
    gHostLibrary = LoadLibraryA(path);
    if (gHostLibrary == nullptr) return;
    gAtlAxWinInit = reinterpret_cast<TAtlAxWinInit>(
        reinterpret_cast<void*>(GetProcAddress(gHostLibrary, "AtlAxWinInit")));
    gAtlAxGetControl = reinterpret_cast<TAtlAxGetControl>(
        reinterpret_cast<void*>(GetProcAddress(gHostLibrary, "AtlAxGetControl")));
    if (gAtlAxWinInit) gAtlAxWinInit();
    WNDCLASSA blocker = {};
    blocker.style = CS_HREDRAW | CS_VREDRAW;
    blocker.lpfnWndProc = DefWindowProcA;
    blocker.cbClsExtra = 0;
    blocker.cbWndExtra = 4;
    blocker.hInstance = ProgramInstance();
    blocker.hIcon = nullptr;
    blocker.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    blocker.hbrBackground = nullptr;
    blocker.lpszMenuName = "";
    blocker.lpszClassName = kBlockerClass;
    RegisterClassA(&blocker);
}

// The full path of name when it fits and the file exists; "" otherwise.
str ExistingFullPath(const str& name) {
    const str path = GetFullPath(name.CStr());
    if (path.IsEmpty() || static_cast<size_t>(path.Length()) >= kMaxPathLength) return str();
    if (GetFileAttributesA(path.CStr()) == INVALID_FILE_ATTRIBUTES) return str();
    return path;
}

void DestroyAndForget(HWND* window) {
    if (*window != nullptr) DestroyWindow(*window);
    *window = nullptr;
}

// Takes down what Start made: the player control, the host and blocker
// windows, the right-click filter and the main window's class cursor (when
// mainWindow is known). Start's failure path and Stop both end here.
void ReleasePlayer(TMovieWindow::TState* state, HWND mainWindow) {
    if (state->control) state->control->Release();
    state->control = nullptr;
    DestroyAndForget(&state->host);
    DestroyAndForget(&state->blocker);
    gPreviousControlProc = nullptr;
    if (state->classCursorSaved) {
        if (mainWindow != nullptr) {
            SetClassLongPtrA(mainWindow, GCLP_HCURSOR, static_cast<LONG_PTR>(state->savedClassCursor));
        }
        state->classCursorSaved = false;
    }
}
}  // namespace

TMovieWindow::TMovieWindow(const char* file) : mState(new TState()) {
    const size_t length = file ? strlen(file) : 0;
    mFile = new char[length + 1];
    if (length) memcpy(mFile, file, length);
    mFile[length] = 0;
    mState->savedCursorFlag = GetMovieHost()->IsSystemCursorShown();
}

TMovieWindow::~TMovieWindow() { Destroy(); }

bool TMovieWindow::CanCall() const {
    RECT rect;
    return mState != nullptr && mState->control != nullptr && mState->host != nullptr &&
           GetWindowRect(mState->host, &rect);
}

bool TMovieWindow::Start(bool loop, bool translate, bool allowInput) {
    if (mState == nullptr) return false;
    TMovieHost* movieHost = GetMovieHost();
    HWND mainWindow = movieHost->GetMainWindow();
    mState->savedCursorFlag = movieHost->IsSystemCursorShown();
    movieHost->ShowSystemCursor(false);

    LoadHostLibrary();
    const char* progId = movieHost->GetProgId(translate);
    // An id that names no installed class fails here, before any window is
    // made: a host asked for an unknown control may fall back to a browser
    // control, whose set-up can open dialogs nobody answers.
    CLSID playerClass;
    bool usable = gAtlAxWinInit != nullptr && gAtlAxGetControl != nullptr && mainWindow != nullptr &&
                  progId != nullptr;
    if (usable) {
        TBstr wideId;
        wideId.Reset(TBstr::Widen(progId));
        usable = wideId.Get() != nullptr && SUCCEEDED(CLSIDFromProgID(wideId.Get(), &playerClass));
    }
    if (!usable) {
        movieHost->ShowSystemCursor(mState->savedCursorFlag);
        return false;
    }

    if (allowInput) {
        mState->savedClassCursor = GetClassLongPtrA(mainWindow, GCLP_HCURSOR);
        mState->classCursorSaved = true;
        SetClassLongPtrA(mainWindow, GCLP_HCURSOR,
                         reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)));
    }
    RECT rect;
    GetClientRect(mainWindow, &rect);
    const int requiredVersion = translate ? kTranslatedMajorVersion : kPlainMajorVersion;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Made before the host window, the blocker lies in front of it.
    if (!allowInput) {
        mState->blocker = CreateWindowExA(0, kBlockerClass, "", WS_CHILD | WS_VISIBLE, rect.left,
                                          rect.top, width, height, mainWindow, nullptr,
                                          ProgramInstance(), nullptr);
    }
    mState->host = CreateWindowExA(0, kHostWindowClass, progId, WS_CHILD | WS_VISIBLE, rect.left,
                                   rect.top, width, height, mainWindow, nullptr, ProgramInstance(),
                                   nullptr);

    bool ok = false;
    if (mState->host != nullptr) {
        IUnknown* unknown = nullptr;
        if (SUCCEEDED(gAtlAxGetControl(mState->host, &unknown)) && unknown != nullptr) {
            void* dispatch = nullptr;
            if (SUCCEEDED(unknown->QueryInterface(IID_IDispatch, &dispatch))) {
                mState->control = static_cast<IDispatch*>(dispatch);
            }
            unknown->Release();
        }
        if (mState->control != nullptr && GetFlashVersion() >= requiredVersion) {
            ok = LoadMovie(loop, translate);
        }
    }
    if (!ok) {
        ReleasePlayer(mState, mainWindow);
        movieHost->ShowSystemCursor(mState->savedCursorFlag);
        return false;
    }

    TWindowManager* manager = TWindowManager::Instance();
    if (manager) manager->SetDrawingSuspended(true);
    if (allowInput) {
        mState->inputTaken = true;
        if (manager) manager->SetInputBlocked(true);
        // A control drawn without a window of its own has nothing to
        // subclass.
        if (HWND controlWindow = GetWindow(mState->host, GW_CHILD)) {
            gPreviousControlProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                controlWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BlockRightClicks)));
        }
    }
    movieHost->FlipToGDISurface();
    return true;
}

int TMovieWindow::GetFlashVersion() {
    if (!CanCall()) return 0;
    TVariant result;
    if (FAILED(velmcom::CallMethod(mState->control, "FlashVersion", nullptr, 0, result.Get()))) {
        return 0;
    }
    if (FAILED(VariantChangeType(result.Get(), result.Get(), 0, VT_I4))) return 0;
    return (result.Get()->lVal >> 16) & 0xFF;
}

bool TMovieWindow::LoadMovie(bool loop, bool translate) {
    str path = ExistingFullPath(str(kAssetsFolder) + str(mFile));
    if (path.IsEmpty()) path = ExistingFullPath(str(mFile));
    if (path.IsEmpty()) return false;

    TVariant movie;
    TVariant::SetText(movie.Get(), path.CStr());
    if (!CanCall() || FAILED(velmcom::PutProperty(mState->control, "Movie", movie.Get()))) return false;
    TVariant loopValue;
    TVariant::SetBool(loopValue.Get(), loop);
    if (!CanCall() || FAILED(velmcom::PutProperty(mState->control, "Loop", loopValue.Get()))) {
        return false;
    }
    if (!translate) return true;
    if (!CanCall() || FAILED(velmcom::CallMethod(mState->control, "Stop", nullptr, 0, nullptr))) {
        return false;
    }

    TStringTable* strings = GetWindowHost()->GetStringTable();
    auto setVariable = [this](const std::string& name, const str& value) {
        if (!CanCall()) return;
        TVariant arguments[2];
        TVariant::SetText(arguments[0].Get(), name.c_str());
        TVariant::SetText(arguments[1].Get(), value.CStr());
        VARIANT values[2] = {*arguments[0].Get(), *arguments[1].Get()};
        velmcom::CallMethod(mState->control, "SetVariable", values, 2, nullptr);
    };
    TVariant nameArgument;
    TVariant::SetText(nameArgument.Get(), kTextVariablesName);
    TVariant names;
    if (CanCall() && SUCCEEDED(velmcom::CallMethod(mState->control, "GetVariable",
                                                   nameArgument.Get(), 1, names.Get())) &&
        names.Get()->vt == VT_BSTR) {
        // Each name ends in ";"; a last name without one is not used.
        const std::string list = TBstr::ToUtf8(names.Get()->bstrVal);
        size_t start = 0;
        for (size_t end = list.find(';'); end != std::string::npos; end = list.find(';', start)) {
            const std::string name = list.substr(start, end - start);
            setVariable(name, strings ? strings->GetString(str(name.c_str())) : str());
            start = end + 1;
        }
    }
    if (strings != nullptr) {
        std::list<str> labels;
        strings->CollectFlashLabels(labels);
        const size_t prefix = strlen(kFlashLabelPrefix);
        for (const str& label : labels) {
            const std::string text = label.CStr();
            if (text.compare(0, prefix, kFlashLabelPrefix) != 0) continue;
            setVariable(text.substr(prefix), strings->GetString(label));
        }
    }
    return CanCall() && SUCCEEDED(velmcom::CallMethod(mState->control, "Play", nullptr, 0, nullptr));
}

bool TMovieWindow::IsPlaying() {
    if (!CanCall()) return false;
    TVariant playing;
    if (FAILED(velmcom::GetProperty(mState->control, "Playing", playing.Get()))) return false;
    return playing.Get()->vt == VT_BOOL && playing.Get()->boolVal != VARIANT_FALSE;
}

void TMovieWindow::Stop() {
    if (mState == nullptr) return;
    TWindowManager* manager = TWindowManager::Instance();
    TWindow* screen = manager ? manager->GetScreen() : nullptr;
    TMovieHost* movieHost = GetMovieHost();
    HWND mainWindow = movieHost->GetMainWindow();
    const bool hadHost = mState->host != nullptr;
    const bool hadBlocker = mState->blocker != nullptr;
    ReleasePlayer(mState, mainWindow);
    // A started movie also suspended drawing (host window) and took the
    // focus from the main window (blocker).
    if (hadHost && manager) manager->SetDrawingSuspended(false);
    if (hadBlocker && mainWindow) SetFocus(mainWindow);
    movieHost->InvalidateMouseImage();
    // At shut-down the screen (or the whole manager) has gone: no frame.
    if (screen != nullptr) {
        TWindowHost* host = GetWindowHost();
        if (host->BeginDraw()) {
            host->FillRect(screen->GetRect(), TVec4(0, 0, 0, 0), nullptr);
            host->EndDraw(true);
        }
    }
    movieHost->InvalidateMouseImage();
    if (mState->inputTaken && manager) manager->SetInputBlocked(false);
    mState->inputTaken = false;
    movieHost->ShowSystemCursor(mState->savedCursorFlag);
}

void TMovieWindow::Destroy() {
    Stop();
    delete mState;
    mState = nullptr;
    delete[] mFile;
    mFile = nullptr;
}
