// TWin32App: construction, destruction, folders, version block, main window,
// display mode, cursor, clock, clipboard, web addresses and host messages.
// The window procedure, the event pump and the cursor thread have files of
// their own.
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include "framework/app/win32/TWin32App.h"

#include <cstring>

#include "framework/audio/TSoundManager.h"
#include "framework/core/AppClock.h"
#include "framework/core/CommandLine.h"
#include "framework/core/ProgramObjects.h"
#include "framework/core/Settings.h"
#include "framework/core/TAssetManager.h"
#include "framework/core/files/TStringTable.h"
#include "framework/core/TraceLog.h"
#include "framework/core/WebAddress.h"
#include "framework/core/win32/AppSeams.h"
#include "framework/app/win32/Folders.h"
#include "framework/core/SystemCursor.h"
#include "framework/core/files/TMemoryFile.h"
#include "framework/graphics/TPlatform.h"
#include "framework/graphics/TQvMiniVecDraw.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/TTexture.h"
#include "framework/windows/TWindow.h"
#include "framework/windows/TWindowManager.h"
#include "web/HostBridge.h"

const char kDefaultGameName[] = "Tessary Application";
const char kMainWindowTitle[] = "Quorvane";

namespace {
// The application whose clock drives the application clock source.
TWin32App* gClockApplication = nullptr;

// Host-window cache and the last full-screen state requested from the host.
HWND gHostWindowCache = nullptr;
// Holds what was last asked of the host, not what the host confirmed.
bool gHostFullscreen = false;

const char kWindowClassSuffix[] = "_WNDCLASS";
const char kMutexSuffix[] = "_MUTEX";
// Both paths name one fixed language and code page block, so a program file whose strings sit
// under another block yields empty texts.
const char kVersionProductName[] = "\\StringFileInfo\\040904b0\\ProductName";
const char kVersionInternalName[] = "\\StringFileInfo\\040904b0\\InternalName";
// The host opens addresses with this program when "-host=" names none.
const char kDefaultBrowserProgram[] = "iexplore.exe";
// The icon resource of the program.
const int kProgramIconId = 99;
// The redraw timer only wakes the message loop.
const UINT_PTR kWakeTimerId = 0;
// In milliseconds, so an idle message loop is woken about four times a second.
const UINT kWakeTimerPeriod = 250;
// Test mode sizes the window so that its client area is 480 x 360.
const int kTestModeOuterWidth = 2 * kMainWindowWidth;
const int kTestModeOuterHeight = 2 * kMainWindowHeight;
// Cursor thread periods.
const DWORD kCursorPeriod = 16;
// In milliseconds: the thread polls about 60 times a second at the normal period and four times a
// second at this one.
const DWORD kCursorOutsidePeriod = 250;
// Shell results are above this on success.
const TShellResult kShellRefused = SE_ERR_ACCESSDENIED;

// Reads 0 when no application is registered as the clock.
uint32_t ApplicationClock() {
    return gClockApplication ? gClockApplication->GetTime() : 0;
}

// Takes off one backslash at most, in place: "C:\Data\" becomes "C:\Data". An empty string is left
// alone, which the length check needs before it looks at the last character.
void RemoveTrailingBackslash(char* folder) {
    size_t length = strlen(folder);
    if (length > 0 && folder[length - 1] == '\\') folder[length - 1] = '\0';
}

// Copies the text out of the version block, so the result stays valid after the caller frees the
// block. A missing or empty entry gives an empty string.
str QueryVersionString(const void* block, const char* path) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, path, &value, &length) || value == nullptr || length == 0) {
        return str();
    }
    // The stored text ends in a NUL within length; never read past it.
    const char* text = static_cast<const char*>(value);
    size_t n = 0;
    while (n < length && text[n] != '\0') ++n;
    return str(text, static_cast<int32_t>(n));
}
}  // namespace

// --- construction ----------------------------------------------------------

TWin32App::TWin32App(HINSTANCE instance, HINSTANCE /*previousInstance*/, const char* commandLine,
                     int /*showCommand*/, bool allowMultiple)
    : mEmbedded(false),
      mTestMode(false),
      mWindowScale(1.0f),
      mHardwareCursor(true),
      mCursorHotX(0),
      mCursorHotY(0),
      mDisplayChanged(false),
      mVisible(true),
      mVisibilityChanged(false),
      mCloseRequested(false),
      mActive(true),
      mActivationChanged(false),
      mMinimised(false),
      mRepaintRequested(false),
      mClockStart(0),
      mMouseActivated(false),
      mMouseActivationTime(0),
      mLastMouseMessageTime(0),
      mHasMouseMessageTime(false),
      mHoverArmed(false),
      mMouseLeft(false),
      mLeaveArmed(false),
      mTextHost(this),
      mVectorDrawer(nullptr),
      mWindowManager(nullptr),
      mAssetManager(nullptr),
      mSoundManager(nullptr),
      mStringTable(nullptr),
      mMouseMode(0),
      mInstance(instance),
      mWindow(nullptr),
      mExternalWindowParent(nullptr),
      mCursorThreadId(0),
      mCursorThread(nullptr),
      mCursorStop(false),
      mCursorStopEvent(nullptr),
      mInstanceMutex(nullptr),
      mTimerStarted(false) {
    // An empty string marks a path that is not known; later steps test the first character for it.
    mProgramFolder[0] = mModulePath[0] = mUserFolder[0] = mCommonFolder[0] = '\0';
    mDesktopFolder[0] = mStartupFolder[0] = '\0';
    // Stored first because InitFolders and OpenUrl later read their switches back through
    // GetProgramCommandLine.
    SetProgramCommandLine(commandLine);
    SetTextDrawHost(&mTextHost);

    mWindowManager = new TWindowManager();
    mAssetManager = new TAssetManager();
    SetAssetManager(mAssetManager);
    mStringTable = new TStringTable();

    DWORD length = GetModuleFileNameA(instance, mModulePath, kAppPathSize);
    // A length that reaches the buffer size means the path was cut off, and a cut path is treated
    // as unknown. The same test follows for the current directory below.
    if (length == 0 || length >= static_cast<DWORD>(kAppPathSize)) mModulePath[0] = '\0';
    CopyBounded(mProgramFolder, sizeof(mProgramFolder), mModulePath);
    // Cuts after the last backslash and keeps it: "C:\Apps\game.exe" leaves "C:\Apps\".
    if (char* slash = strrchr(mProgramFolder, '\\')) slash[1] = '\0';

    // The startup folder has to be read before the current directory moves to the program folder a
    // few lines down.
    length = GetCurrentDirectoryA(kAppPathSize, mStartupFolder);
    if (length == 0 || length >= static_cast<DWORD>(kAppPathSize)) mStartupFolder[0] = '\0';
    GetShortPath(mStartupFolder, kAppPathSize);
    if (mProgramFolder[0]) SetCurrentDirectoryA(mProgramFolder);

    // The instance name comes from the program file's short path, so a copy
    // of the program in another folder is another instance.
    char instanceName[kAppPathSize];
    CopyBounded(instanceName, sizeof(instanceName), mModulePath);
    GetShortPath(instanceName, kAppPathSize);
    str name;
    name.Reserve(static_cast<int32_t>(strlen(instanceName)) + 1);  // the appends below never regrow
    for (const char* p = instanceName; *p; ++p) {
        // Windows gives a backslash in a mutex name a meaning of its own, so separators are left
        // out. "C:\APPS\GAME.EXE" ends up, once lowered, as "cappsgame.exe", and the class name as
        // "cappsgame.exe_WNDCLASS".
        if (*p == '\\' || *p == ':') continue;
        name += str(p, 1);
    }
    // Paths ignore case but mutex names do not, so without this two spellings of one path would
    // count as two instances.
    name.ToLower();
    // Written through the returned reference; CreateMainWindow registers this same name, and the
    // search for a running instance below depends on both processes deriving it alike.
    GetWindowClassName() = name + str(kWindowClassSuffix);
    str mutexName = name + str(kMutexSuffix);

    if (!allowMultiple) {
        // CreateMutexA still returns a handle when the mutex exists, so the last error is the only
        // sign of another instance; it is reset to keep an older error from being mistaken for it.
        SetLastError(0);
        mInstanceMutex = CreateMutexA(nullptr, TRUE, mutexName.CStr());
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            HWND first = FindWindowA(GetWindowClassName().CStr(), nullptr);
            // The first instance may hold the mutex before it has made its window. In that case
            // there is nothing to bring forward and this process just ends.
            if (first) {
                SetForegroundWindow(first);
                ShowWindow(first, SW_SHOWNORMAL);
            }
            EndProcess(0);
            return;
        }
    }

    // The start time is set before the clock source is installed, so the first reading through
    // ApplicationClock already counts from it.
    mClockStart = timeGetTime();
    gClockApplication = this;
    SetAppClockSource(&ApplicationClock);

    // The program folder is the starting value for all three; InitFolders replaces them later when
    // it looks up the per-user folders.
    CopyBounded(mUserFolder, sizeof(mUserFolder), mProgramFolder);
    CopyBounded(mCommonFolder, sizeof(mCommonFolder), mProgramFolder);
    CopyBounded(mDesktopFolder, sizeof(mDesktopFolder), mProgramFolder);

    // Needs mModulePath from above. The default name covers a program file without version data as
    // well as one with an empty product name.
    ReadVersionBlock();
    if (mGameName.IsEmpty()) mGameName = kDefaultGameName;

    // A manual-reset event stays signalled once set, so the thread sees the stop even if it is not
    // waiting at that moment.
    mCursorStopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Started last, because the thread at once reads the window manager, the stop flag and the
    // stop event of this object.
    mCursorThread = CreateThread(nullptr, 0, &CursorThreadProc, this, 0, &mCursorThreadId);
    if (mCursorThread) SetThreadPriority(mCursorThread, THREAD_PRIORITY_TIME_CRITICAL);
}

// Any step that fails leaves its text unset. The pointers VerQueryValueA returns lie inside the
// block, so each value is copied out before the block is deleted.
void TWin32App::ReadVersionBlock() {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(mModulePath, &handle);
    if (size == 0) return;
    char* block = new char[size];
    if (GetFileVersionInfoA(mModulePath, 0, size, block)) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedLength = 0;
        if (VerQueryValueA(block, "\\", reinterpret_cast<void**>(&fixed), &fixedLength) && fixed &&
            fixedLength >= sizeof(VS_FIXEDFILEINFO)) {
            mVersionText.Printf("%d.%d.%d.%d", static_cast<int>(HIWORD(fixed->dwFileVersionMS)),
                                static_cast<int>(LOWORD(fixed->dwFileVersionMS)),
                                static_cast<int>(HIWORD(fixed->dwFileVersionLS)),
                                static_cast<int>(LOWORD(fixed->dwFileVersionLS)));
        }
        str product = QueryVersionString(block, kVersionProductName);
        int32_t start = 0;
        // Skips leading blanks; a product name made up only of blanks comes out empty.
        while (start < product.Length() &&
               (product.CharAt(start) == ' ' || product.CharAt(start) == '\t')) {
            ++start;
        }
        mGameName = GetSetting(SettingKeys::kGameName, product.Substring(start, -1));
        mInternalName = QueryVersionString(block, kVersionInternalName);
    }
    delete[] block;
}

TWin32App::~TWin32App() {
    // Runs again without effect if TFramework has already called it, since each thing it releases
    // is cleared there.
    ShutDown();
    delete mStringTable;
    mStringTable = nullptr;
    // The registry is withdrawn before it is deleted, so no lookup can return the dying object.
    SetAssetManager(nullptr);
    delete mAssetManager;
    mAssetManager = nullptr;
    // The thread waits on this event, so it is closed only now, after ShutDown has joined the
    // thread.
    if (mCursorStopEvent) CloseHandle(mCursorStopEvent);
    mCursorStopEvent = nullptr;
    if (mInstanceMutex) CloseHandle(mInstanceMutex);
    mInstanceMutex = nullptr;
    // A window that belongs to the host is left to the host; only one made by CreateMainWindow is
    // destroyed.
    if (mWindow && mWindow != mExternalWindowParent) {
        // Without its framework the window procedure leaves WM_DESTROY alone,
        // so tearing the window down posts no quit message.
        SetWindowLongPtrA(mWindow, 0, 0);
        DestroyWindow(mWindow);
        // Windows refuses to unregister a class that still has windows, hence the order.
        UnregisterClassA(GetWindowClassName().CStr(), mInstance);
    }
    mWindow = nullptr;
    // A newer application object may have taken over the clock, in which case its source stays in
    // place.
    if (gClockApplication == this) {
        SetAppClockSource(nullptr);
        gClockApplication = nullptr;
    }
    mTaskList.Clear();
    // The font cache goes while the text host is still installed; the host is withdrawn only after
    // it.
    ClearFontCache();
    // Another application object made since may have installed its own.
    if (GetTextDrawHost() == &mTextHost) SetTextDrawHost(nullptr);
}

// Makes the manager on the first call and returns the same one afterwards, until ShutDown deletes
// it.
TSoundManager* TWin32App::MakeSoundManager() {
    if (mSoundManager == nullptr) mSoundManager = new TSoundManager();
    return mSoundManager;
}

void TWin32App::ShutDown() {
    // The cursor thread reads the window manager and the display; it ends
    // before either goes. The cursor images are textures, which use the
    // asset registry as they go: they go now, while it exists.
    StopCursorThread();
    mDefaultCursor.reset();
    mCursorImage.reset();

    // The member is cleared before the delete, so code called from the windows' destructors finds
    // no manager instead of one that is being torn down.
    TWindowManager* manager = mWindowManager;
    mWindowManager = nullptr;
    delete manager;
    mTaskList.Clear();
    delete mSoundManager;
    mSoundManager = nullptr;
    delete mVectorDrawer;
    mVectorDrawer = nullptr;
}

// Does nothing when no thread runs. The flag is set before the event, so a thread woken by the
// event finds the stop request. The wait has no time limit: on return the thread has ended and
// what it reads may be released.
void TWin32App::StopCursorThread() {
    if (mCursorThread == nullptr) return;
    mCursorStop.store(true);
    if (mCursorStopEvent) SetEvent(mCursorStopEvent);
    WaitForSingleObject(mCursorThread, INFINITE);
    CloseHandle(mCursorThread);
    mCursorThread = nullptr;
}

// Polls the mouse through the platform until told to stop. A round without a platform or window
// manager, or with drawing suspended, skips the poll but still waits, so the loop does not spin.
DWORD WINAPI CursorThreadProc(LPVOID parameter) {
    TWin32App* app = static_cast<TWin32App*>(parameter);
    while (!app->mCursorStop.load()) {
        DWORD period = kCursorPeriod;
        TPlatform* platform = TPlatform::Instance();
        TWindowManager* manager = app->mWindowManager;
        if (platform && manager && !manager->IsDrawingSuspended()) {
            TPoint position = platform->UpdateMouse(-1, -1);
            // An x of -1 is the platform's answer for no usable position, and polling then drops
            // to the slow period.
            if (position.x == -1) period = kCursorOutsidePeriod;
        }
        if (app->mCursorStopEvent) {
            // Waiting on the event ends the pause as soon as StopCursorThread signals it. Without
            // an event the thread notices the flag only after the whole period, up to 250 ms
            // later.
            WaitForSingleObject(app->mCursorStopEvent, period);
        } else {
            ::Sleep(period);
        }
    }
    return 0;
}

// --- folders ---------------------------------------------------------------

void TWin32App::InitFolders(str gameName) {
    // An embedded program outside parent host mode skips the lookup and keeps the folders set by
    // the constructor.
    if (!mEmbedded || IsParentHostMode()) {
        char folder[kAppPathSize];
        // A result of 0 means success here. The user folder is settled first because the common
        // and desktop folders fall back to it when their own lookup fails.
        if (GetAppDataFolder(false, gameName.CStr(), folder, kAppPathSize) == 0) {
            CopyBounded(mUserFolder, sizeof(mUserFolder), folder);
        }
        if (GetAppDataFolder(true, gameName.CStr(), folder, kAppPathSize) == 0) {
            CopyBounded(mCommonFolder, sizeof(mCommonFolder), folder);
        } else {
            CopyBounded(mCommonFolder, sizeof(mCommonFolder), mUserFolder);
        }
        if (GetSpecialFolder(folder, kAppPathSize) == 0) {
            CopyBounded(mDesktopFolder, sizeof(mDesktopFolder), folder);
        } else {
            CopyBounded(mDesktopFolder, sizeof(mDesktopFolder), mUserFolder);
        }
    }
    RemoveTrailingBackslash(mUserFolder);
    RemoveTrailingBackslash(mCommonFolder);

    char workingFolder[kAppPathSize];
    TSwitchArgument found =
        GetWorkingFolderSwitch(GetProgramCommandLine(), workingFolder, sizeof(workingFolder));
    // Without the switch the current directory stays where the constructor put it, in the program
    // folder.
    if (found == kSwitchAbsent) return;
    // A page's values reach the command line of an embedded program; they
    // must not move the folder its assets are read from.
    if (mExternalWindowParent != nullptr) {
        NoteForLog(str("Ignoring -wd= in a host window"));
        return;
    }
    if (found == kSwitchTooLong) {
        NoteForLog(str::Format("Ignoring -wd=: the folder is longer than %d characters", kAppPathSize - 1));
        return;
    }
    NoteForLog(str("Switching current directory to: ") + str(workingFolder));
    // Relative file names opened from here on resolve against this folder.
    SetCurrentDirectoryA(workingFolder);
}

// Holds lines in order until LogFolderNotes writes them to the trace log and empties the list, so
// a second call there writes nothing twice.
void TWin32App::NoteForLog(str line) {
    mFolderNotes.push_back(line);
}

void TWin32App::LogFolderNotes() {
    for (const str& line : mFolderNotes) TraceLogText(line.CStr());
    mFolderNotes.clear();
}

// --- window ----------------------------------------------------------------

void TWin32App::CreateMainWindow() {
    WNDCLASSA windowClass;
    memset(&windowClass, 0, sizeof(windowClass));
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &WindowProc;
    // Reserves pointer-sized room in each window at offset 0, where SetWindowLongPtrA stores the
    // framework further down and the destructor puts 0 back.
    windowClass.cbWndExtra = sizeof(LONG_PTR);  // the framework pointer
    windowClass.hInstance = mInstance;
    windowClass.hIcon = LoadIconA(mInstance, MAKEINTRESOURCEA(kProgramIconId));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = "";
    windowClass.lpszClassName = GetWindowClassName().CStr();
    RegisterClassA(&windowClass);

    // The host's window belongs to another party and can vanish before this point; a child window
    // cannot be created under a dead parent.
    if (mExternalWindowParent && !IsWindow(mExternalWindowParent)) {
        TraceLog("Error: mExternalWindowParent is lost, exiting!");
        EndProcess(-1);
        return;
    }
    HWND host = mExternalWindowParent;
    // With a host the window is a visible child without a frame. Without one it is a framed
    // top-level window that starts hidden, because WS_VISIBLE is not among its styles.
    mWindow = CreateWindowExA(host ? 0 : WS_EX_APPWINDOW, GetWindowClassName().CStr(),
                              kMainWindowTitle,
                              host ? (WS_CHILD | WS_VISIBLE)
                                   : (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX),
                              0, 0, kMainWindowWidth, kMainWindowHeight, host, nullptr, mInstance,
                              nullptr);
    if (mWindow == nullptr) {
        TraceLog("Error: the main window could not be created (%lu)",
                 static_cast<unsigned long>(GetLastError()));
        return;
    }
    // Called for its effect on the cache: a hosted window records its parent, while a top-level
    // one records null, which turns the messages to the host into no-ops.
    GetHostWindow(mWindow);

    if (mTestMode) {
        RECT client;
        GetClientRect(mWindow, &client);
        // Twice the wanted size minus the present client size adds exactly the frame. If a window
        // 480 wide has a client area of 464, the new width is 960 - 464 = 496, and the client area
        // becomes 480.
        SetWindowPos(mWindow, nullptr, 0, 0, kTestModeOuterWidth - (client.right - client.left),
                     kTestModeOuterHeight - (client.bottom - client.top),
                     SWP_NOMOVE | SWP_NOZORDER);
        ShowWindow(mWindow, SW_SHOWNORMAL);
    }

    if (HMENU menu = GetSystemMenu(mWindow, FALSE)) {
        EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
        // Greys the first four entries by position, in addition to the size command above.
        for (UINT position = 0; position < 4; ++position) {
            EnableMenuItem(menu, position, MF_BYPOSITION | MF_GRAYED | MF_DISABLED);
        }
    }
    // Stored only after creation, so messages sent from inside CreateWindowExA still find 0 in
    // this slot.
    SetWindowLongPtrA(mWindow, 0, reinterpret_cast<LONG_PTR>(TFramework::Instance()));
    SetActiveWindow(mWindow);
}

void TWin32App::SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen) {
    // In this mode the host goes full screen on the program's behalf, so the request is passed on
    // and the program's own display stays windowed.
    if (IsParentHostMode()) {
        SendFullscreenToHost(fullscreen);
        fullscreen = false;
    }
    mWindowScale = 1.0f;
    if (mEmbedded) {
        RECT client = {0, 0, 0, 0};
        if (mExternalWindowParent) GetClientRect(mExternalWindowParent, &client);
        if (width > 0) {
            // The ratio of the host's client width to the requested width: a client area 400 wide
            // and a width of 800 give 0.5. The check above avoids a division by zero.
            mWindowScale = static_cast<float>(client.right - client.left) / static_cast<float>(width);
        }
        fullscreen = false;
    }
    TPlatform* platform = TPlatform::Instance();
    if (platform) {
        platform->SetDisplay(static_cast<int>(width), static_cast<int>(height), fullscreen, false,
                             false, mExternalWindowParent != nullptr);
    }
    // Happens on the first call only, and after SetDisplay, so calibration draws on a display that
    // is already set up. The fill afterwards covers the screen area once.
    if (mVectorDrawer == nullptr) {
        mVectorDrawer = new TQvMiniVecDraw();
        mVectorDrawer->Calibrate();
        TWindow* screen = mWindowManager ? mWindowManager->GetScreen() : nullptr;
        if (screen) {
            TRect rect;
            screen->GetScreenRect(&rect);
            TRenderer::Instance()->FillRect(rect, TVec4(0, 0, 0, 0), nullptr);
        }
    }
    if (platform) platform->TestRenderToTexture();
    // Setting a timer again with the same window and id replaces it, so repeated display changes
    // do not pile timers up.
    SetTimer(mWindow, kWakeTimerId, kWakeTimerPeriod, nullptr);
    mTimerStarted = true;
}

void TWin32App::SetWindowTitle(const char* text) {
    if (mWindow) SetWindowTextA(mWindow, text ? text : "");
}

bool TWin32App::IsForeground() {
    HWND foreground = GetForegroundWindow();
    if (foreground == nullptr || mWindow == nullptr) return false;
    if (!IsParentHostMode()) return foreground == mWindow;
    // In parent host mode the foreground window is normally one that contains this one, so the
    // search climbs the parent chain and accepts any match on the way.
    for (HWND w = mWindow; w != nullptr; w = GetParent(w)) {
        if (w == foreground) return true;
    }
    return false;
}

bool TWin32App::IsFullscreen() {
    // Reports the last state requested from the host, as the program's own display is windowed in
    // this mode.
    if (IsParentHostMode()) return IsHostFullscreen();
    TPlatform* platform = TPlatform::Instance();
    return platform && platform->IsFullscreen();
}

// In parent host mode the result is true as soon as the request has been sent; it does not tell
// whether the host switched. Otherwise it is the platform's answer, or false without a platform.
bool TWin32App::SetFullscreen(bool on) {
    TPlatform* platform = TPlatform::Instance();
    if (IsParentHostMode()) {
        SendFullscreenToHost(on);
        if (platform) platform->SetFullscreen(false);
        return true;
    }
    return platform && platform->SetFullscreen(on);
}

// The scale is written whether or not the program is embedded; the return value tells whether it
// applies. A null pointer asks only that question.
bool TWin32App::GetEmbeddedScale(float* scale) {
    if (scale) *scale = mWindowScale;
    return mEmbedded;
}

bool TWin32App::IsDisplayReady() {
    TPlatform* platform = TPlatform::Instance();
    return platform && platform->IsDeviceReady();
}

bool TWin32App::IsFlipDone() {
    TPlatform* platform = TPlatform::Instance();
    return platform && platform->IsFlipDone();
}

TTextureData* TWin32App::CreateTextureData() {
    TPlatform* platform = TPlatform::Instance();
    return platform ? platform->CreateTextureData() : nullptr;
}

void TWin32App::ReportOutOfVideoMemory() {
    if (TPlatform* platform = TPlatform::Instance()) platform->OutOfVideoMemory();
}

// --- cursor ----------------------------------------------------------------

void TWin32App::SetCursor(std::shared_ptr<TTexture> image, int32_t hotX, int32_t hotY,
                          bool direct) {
    // A direct image goes to the platform without being remembered. Any other image is stored
    // first, even while the hardware cursor is off, and in that case the platform is not told.
    if (!direct) {
        mCursorImage = image;
        mCursorHotX = hotX;
        mCursorHotY = hotY;
        if (!mHardwareCursor) return;
        if (!mCursorImage) {
            if (!mDefaultCursor) {
                // The built-in picture is registered as a memory file under its name so that
                // GetSimple can load it by that name. This is done once and the texture is kept
                // until ShutDown.
                RegisterMemoryFile(kSystemCursorName, kSystemCursorPng, kSystemCursorPngSize);
                mDefaultCursor = TTexture::GetSimple(kSystemCursorName);
            }
            image = mDefaultCursor;
        }
    }
    if (TPlatform* platform = TPlatform::Instance()) {
        platform->SetMouseImage(image, hotX, hotY, direct);
    }
    ClearClassCursor();
}

void TWin32App::ShowSystemCursor(bool show) {
    if (show == mHardwareCursor) return;
    mHardwareCursor = show;
    if (TPlatform* platform = TPlatform::Instance()) platform->ShowHardwareCursor(show);
}

void TWin32App::ClearClassCursor() {
    // With no class cursor, Windows stops putting the arrow back at each mouse move over the
    // window.
    if (mWindow) SetClassLongPtrA(mWindow, GCLP_HCURSOR, 0);
}

// --- time, clipboard, web, settings ------------------------------------------

uint32_t TWin32App::GetTime() {
    // Unsigned arithmetic keeps the difference right when the system counter wraps after about
    // 49.7 days: a start of 0xFFFFFF00 and a reading of 0x00000100 give 512 ms. Time the host had
    // the program paused is taken off.
    return timeGetTime() - mClockStart - GetHostPausedTime();
}

// The :: picks the Windows function; the bare name would call this method again.
void TWin32App::Sleep(uint32_t ms) { ::Sleep(ms); }

bool TWin32App::SetClipboardText(str text) {
    if (!OpenClipboard(mWindow)) return false;
    // Emptying also makes this program the clipboard's owner. The old content is gone from here
    // on, even if a later step fails.
    EmptyClipboard();
    size_t length = static_cast<size_t>(text.Length());
    // One byte more than the text for the closing NUL that CF_TEXT requires, in movable memory as
    // SetClipboardData expects. Once that call succeeds the block belongs to the system and must
    // not be freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 1);
    if (block == nullptr) {
        CloseClipboard();
        return false;
    }
    char* data = static_cast<char*>(GlobalLock(block));
    if (data == nullptr) {
        GlobalFree(block);
        CloseClipboard();
        return false;
    }
    memcpy(data, text.CStr(), length + 1);
    GlobalUnlock(block);
    bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
    if (!ok) GlobalFree(block);  // the clipboard did not take it
    CloseClipboard();
    return ok;
}

str TWin32App::GetClipboardText() {
    if (!IsClipboardFormatAvailable(CF_TEXT)) return str();
    if (!OpenClipboard(mWindow)) return str();
    str text;
    // The handle still belongs to the clipboard, so it is unlocked but not freed, and the text is
    // copied before the clipboard is closed.
    HANDLE block = GetClipboardData(CF_TEXT);
    if (block) {
        const char* data = static_cast<const char*>(GlobalLock(block));
        if (data) {
            // Another program wrote the block: stop at its end even when it
            // holds no NUL.
            size_t size = GlobalSize(block);
            size_t length = 0;
            while (length < size && data[length] != '\0') ++length;
            text = str(data, static_cast<int32_t>(length));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

TShellResult TWin32App::OpenUrl(const char* url) {
    // The check stands before both ShellExecuteA calls, because the shell would also start
    // programs and open files given in place of an address.
    if (!IsOpenableWebAddress(url)) {
        TraceLog("OpenUrl refused an address that is not a web address: %s", url ? url : "");
        return kShellRefused;
    }
    // A full-screen host would cover the browser, so its top-level window is minimised first.
    if (IsParentHostMode() && IsHostFullscreen() && mExternalWindowParent) {
        HWND top = GetAncestor(mExternalWindowParent, GA_ROOT);
        if (top) ShowWindow(top, SW_MINIMIZE);
    }
    if (mEmbedded) {
        char program[kAppPathSize];
        TSwitchArgument found =
            GetHostProgramSwitch(GetProgramCommandLine(), program, sizeof(program));
        if (found == kSwitchTooLong) {
            TraceLog("OpenUrl refused: the -host= program is longer than %d characters",
                     kAppPathSize - 1);
            return kShellRefused;
        }
        if (found == kSwitchAbsent) CopyBounded(program, sizeof(program), kDefaultBrowserProgram);
        // Quoted so that the address reaches the program as one argument.
        str argument = QuoteArgument(url);
        return reinterpret_cast<TShellResult>(
            ShellExecuteA(nullptr, "open", program, argument.CStr(), nullptr, SW_SHOWNORMAL));
    }
    return reinterpret_cast<TShellResult>(
        ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL));
}

// Reacts to the vsync key alone. Any number other than 0 switches it on, so "1" enables and "0"
// disables it.
void TWin32App::OnSettingChanged(str key, str value) {
    if (key != str(SettingKeys::kVsync)) return;
    if (TPlatform* platform = TPlatform::Instance()) platform->SetVSync(value.ToInt() != 0);
}

void TWin32App::PublishBuildTag() { SetSetting(SettingKeys::kBuildTag, mInternalName); }

// --- host window messages ----------------------------------------------------

HWND GetHostWindow(HWND own) {
    // Passing null clears the cache, after which nothing is sent to a host.
    gHostWindowCache = own ? GetParent(own) : nullptr;
    return gHostWindowCache;
}

HWND GetCachedHostWindow() { return gHostWindowCache; }

void SendFullscreenToHost(bool on) {
    // The state is recorded even when there is no host window to receive the message.
    gHostFullscreen = on;
    if (gHostWindowCache) SendMessageA(gHostWindowCache, kHostMessageFullscreen, on ? 1 : 0, 0);
}

bool IsHostFullscreen() { return gHostFullscreen; }

// SendMessageA waits for the host's answer before it returns. A result of 0 can be that answer or
// mean that no host window is cached.
LRESULT ForwardToHost(UINT message, WPARAM wParam, LPARAM lParam) {
    if (gHostWindowCache == nullptr) return 0;
    return SendMessageA(gHostWindowCache, message, wParam, lParam);
}

LRESULT TriggerAdOnHost() { return ForwardToHost(kHostMessageTrigger, kHostTriggerAd, 0); }

LRESULT TriggerOfferOnHost() { return ForwardToHost(kHostMessageTrigger, kHostTriggerOffer, 0); }
