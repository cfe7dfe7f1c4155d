// TWin32App: the Windows side of the framework.
//
// One object, made by CreateApp at the start of FrameworkMain and deleted by
// the framework's destructor. It finds the program's folders, keeps a second
// copy of the program from running, owns the framework's managers, the font
// cache, the application task list and random generator, creates and serves
// the one main window (480 x 360 client pixels, top-level or a child of a
// host window), answers its messages, keeps the application clock and runs
// the cursor thread. The rest of the program reaches it through TFramework.
//
// Everything runs on the main thread except CursorThreadProc.
#ifndef VELM_FRAMEWORK_APP_WIN32_TWIN32APP_H
#define VELM_FRAMEWORK_APP_WIN32_TWIN32APP_H

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/app/win32/TProgramTextHost.h"
#include "framework/core/TFramework.h"
#include "framework/core/TMersenneTwister.h"
#include "framework/core/TTaskList.h"
#include "framework/core/str.h"
#include "framework/graphics/TFontCache.h"
#include "framework/windows/TInputObserver.h"

class TAssetManager;
class TQvMiniVecDraw;
class TSoundManager;
class TStringTable;
class TTexture;
class TTextureData;
class TWindowManager;
struct TEvent;

// Size of the fixed path buffers of the application object.
const int kAppPathSize = MAX_PATH;
// Client size of the main window when it is made.
const int kMainWindowWidth = 480;
const int kMainWindowHeight = 360;
// Game name used when the version block has no product name.
extern const char kDefaultGameName[];
// Title of the main window when it is made.
extern const char kMainWindowTitle[];

class TWin32App {
public:
    TWin32App(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine,
              int showCommand, bool allowMultiple);
    ~TWin32App();
    TWin32App(const TWin32App&) = delete;
    TWin32App& operator=(const TWin32App&) = delete;

    // --- construction and folders ---
    // User, common and desktop folders, then the "-wd=" switch. This runs
    // before the trace log has its folder: what the switch did, or why it
    // was refused, waits for LogFolderNotes.
    void InitFolders(str gameName);
    // Logs (once) the lines InitFolders kept back; called when the log is open.
    void LogFolderNotes();
    // Stops the cursor thread and waits until it has ended. Safe to call more
    // than once.
    void StopCursorThread();
    // The first step of the shut-down, while the framework and the asset
    // registry still exist: the cursor thread and the cursor images, then the
    // window manager, the tasks, the sound manager and the vector drawer, in
    // that order. The destructor does the rest (string table, asset
    // registry, window, font cache). Safe to call more than once.
    void ShutDown();

    // --- window ---
    void CreateMainWindow();
    void SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen);
    void SetWindowTitle(const char* text);
    bool IsForeground();
    bool IsFullscreen();
    bool SetFullscreen(bool on);
    bool GetEmbeddedScale(float* scale);
    bool IsDisplayReady();
    bool IsFlipDone();
    TTextureData* CreateTextureData();
    void ReportOutOfVideoMemory();

    // --- cursor ---
    void SetCursor(std::shared_ptr<TTexture> image, int32_t hotX, int32_t hotY, bool direct);
    void ShowSystemCursor(bool show);
    void ClearClassCursor();
    // The cursor image and hot spot set last (not direct), for giving the
    // game its cursor back after a host pause.
    std::shared_ptr<TTexture> GetCursorImage() const { return mCursorImage; }
    int32_t GetCursorHotX() const { return mCursorHotX; }
    int32_t GetCursorHotY() const { return mCursorHotY; }

    // --- time, clipboard, web, settings ---
    // timeGetTime() - clock start - GetHostPausedTime(), wrapping.
    uint32_t GetTime();
    void Sleep(uint32_t ms);
    bool SetClipboardText(str text);
    str GetClipboardText();
    TShellResult OpenUrl(const char* url);
    void OnSettingChanged(str key, str value);
    void PublishBuildTag();

    // --- event pump (one event per call) ---
    void GetEvent(TEvent& event);
    // What the pump makes of one message taken from the queue (before it
    // passes the message on); the time the system took it stamps the event.
    void TranslateMessageToEvent(const MSG& message, TEvent& event);
    bool ArmHoverTracking();
    void BringToFront();

    // --- window message helpers (WindowProc) ---
    void OnSize(HWND window, bool visible);
    void OnPaint();
    void OnDisplayChange();
    void OnActivateApp(HWND window, bool active);
    void OnMouseActivate();
    // WM_CLOSE only asks: the pump reports kEventClose and the game decides.
    void OnClose() { mCloseRequested = true; }
    // Tracks the minimised state, also of a window parked off-screen.
    void OnWindowPosChanged(HWND window, const WINDOWPOS& position);
    void OnMouseLeave();

    // --- state read by the display back-end and the window system ---
    HINSTANCE GetInstance() const { return mInstance; }
    HWND GetWindow() const { return mWindow; }
    // The host window: the "-wnd=" window, or the own window in test mode.
    HWND GetExternalWindowParent() const { return mExternalWindowParent; }
    void SetExternalWindowParent(HWND host) { mExternalWindowParent = host; }
    bool IsEmbedded() const { return mEmbedded; }
    void SetEmbedded(bool on) { mEmbedded = on; }
    bool IsTestMode() const { return mTestMode; }
    void SetTestMode(bool on) { mTestMode = on; }
    float GetWindowScale() const { return mWindowScale; }
    bool IsHardwareCursor() const { return mHardwareCursor; }
    void SetDisplayChanged() { mDisplayChanged = true; }
    bool IsVisible() const { return mVisible; }
    bool IsActive() const { return mActive; }
    bool IsActivationChanged() const { return mActivationChanged; }
    bool IsMinimised() const { return mMinimised; }
    bool IsCloseRequested() const { return mCloseRequested; }
    bool IsVisibilityChanged() const { return mVisibilityChanged; }
    bool IsRepaintRequested() const { return mRepaintRequested; }

    const char* GetProgramFolder() const { return mProgramFolder; }
    const char* GetModulePath() const { return mModulePath; }
    const char* GetUserFolder() const { return mUserFolder; }
    const char* GetCommonFolder() const { return mCommonFolder; }
    const char* GetDesktopFolder() const { return mDesktopFolder; }
    const char* GetStartupFolder() const { return mStartupFolder; }
    str GetGameName() const { return mGameName; }
    str GetVersionText() const { return mVersionText; }
    str GetInternalName() const { return mInternalName; }

    TWindowManager* GetWindowManager() const { return mWindowManager; }
    TAssetManager* GetAssetManager() const { return mAssetManager; }
    TStringTable* GetStringTable() const { return mStringTable; }
    TSoundManager* GetSoundManager() const { return mSoundManager; }
    // Makes the sound manager when there is none yet; the manager.
    TSoundManager* MakeSoundManager();
    TQvMiniVecDraw* GetVectorDrawer() const { return mVectorDrawer; }
    TTaskList* GetTaskList() { return &mTaskList; }
    TMersenneTwister* GetRandom() { return &mRandom; }
    TFontCache* GetFontCache() { return &mFontCache; }
    int32_t GetMouseMode() const { return mMouseMode; }

private:
    friend LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    friend DWORD WINAPI CursorThreadProc(LPVOID);

    void ReadVersionBlock();
    void NoteForLog(str line);
    // The play-area point of the coordinates a mouse message carries; false
    // when it carries none.
    bool MessagePoint(const MSG& message, TPoint* point) const;
    TPumpNote MouseEventPoint(const MSG& message, TPoint* point) const;
    bool IsOutOfOrder(const MSG& message) const;
    void NoteMouseMessageTime(const MSG& message);
    void StampTime(const MSG& message, TEvent& event);
    // Tells the input observer, when one is installed, what the pump made of
    // a mouse message.
    void ObserveMouseEvent(const MSG& message, const TEvent& event, TPumpNote note);
    bool FilterButtonMessage(UINT message);
    void RunDisplayRecovery();

    bool mEmbedded;
    bool mTestMode;
    float mWindowScale;
    bool mHardwareCursor;
    std::shared_ptr<TTexture> mCursorImage;
    int32_t mCursorHotX;
    int32_t mCursorHotY;
    bool mDisplayChanged;
    bool mVisible;
    bool mVisibilityChanged;
    bool mCloseRequested;
    bool mActive;
    bool mActivationChanged;
    bool mMinimised;
    bool mRepaintRequested;
    char mProgramFolder[kAppPathSize];
    char mModulePath[kAppPathSize];
    char mUserFolder[kAppPathSize];
    char mCommonFolder[kAppPathSize];
    char mDesktopFolder[kAppPathSize];
    char mStartupFolder[kAppPathSize];
    uint32_t mClockStart;
    bool mMouseActivated;
    uint32_t mMouseActivationTime;
    // The latest system time (MSG::time) of the mouse messages the pump
    // handled.
    DWORD mLastMouseMessageTime;
    bool mHasMouseMessageTime;
    bool mHoverArmed;
    bool mMouseLeft;
    bool mLeaveArmed;
    TFontCache mFontCache;
    // The text host in use while the application exists.
    TProgramTextHost mTextHost;
    TQvMiniVecDraw* mVectorDrawer;
    TWindowManager* mWindowManager;
    TAssetManager* mAssetManager;
    TSoundManager* mSoundManager;
    TStringTable* mStringTable;
    int32_t mMouseMode;
    TMersenneTwister mRandom;
    TTaskList mTaskList;
    HINSTANCE mInstance;
    HWND mWindow;
    HWND mExternalWindowParent;
    DWORD mCursorThreadId;
    HANDLE mCursorThread;
    // Set once to stop the cursor thread; the event wakes it from its wait.
    std::atomic<bool> mCursorStop;
    HANDLE mCursorStopEvent;
    std::shared_ptr<TTexture> mDefaultCursor;
    // Lines for the trace log from before it had a folder.
    std::vector<str> mFolderNotes;
    str mGameName;
    str mVersionText;
    str mInternalName;
    HANDLE mInstanceMutex;
    bool mTimerStarted;
};

// IsParentHostMode (the "-pq=" switch) is declared in
// framework/core/CommandLine.h.

// The main window procedure. Exceptions never leave it.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Moves the software cursor every 16 ms (250 ms while the cursor is outside
// the play area) until the application's stop flag is set.
DWORD WINAPI CursorThreadProc(LPVOID application);

// --- messages to the host window -------------------------------------------
// GetParent(own), remembered as the host-window cache.
HWND GetHostWindow(HWND own);
// The cached host window (null before the main window exists).
HWND GetCachedHostWindow();
// Remembers on as the last requested state and sends WM_USER with wParam 1
// or 0 to the cached host window ("-pq=" mode).
void SendFullscreenToHost(bool on);
// The last full-screen state requested from the host.
bool IsHostFullscreen();
// SendMessageA to the cached host window; 0 when there is none.
LRESULT ForwardToHost(UINT message, WPARAM wParam, LPARAM lParam);

// The game's script functions kesTriggerAd and kesTriggerOffer: WM_USER+1
// with wParam kHostTriggerAd or kHostTriggerOffer (lParam 0) to the cached
// host window; the result is SendMessageA's (0 without a host window). What
// the host does with them is its own affair.
const WPARAM kHostTriggerAd = 1;
const WPARAM kHostTriggerOffer = 2;
LRESULT TriggerAdOnHost();
LRESULT TriggerOfferOnHost();

// Messages between the program's window and the host window.
const UINT kHostMessageFullscreen = WM_USER;       // program -> host, wParam 0/1
const UINT kHostMessageCommand = WM_USER;          // host -> program, page command
const UINT kHostMessageTrigger = WM_USER + 1;      // program -> host, wParam 1 ad, 2 offer
const UINT kHostMessageForward = WM_USER + 2;      // host -> program -> host
const UINT kHostMessageAcknowledge = WM_USER + 100;  // host -> program, answered 1

#endif  // VELM_FRAMEWORK_APP_WIN32_TWIN32APP_H
