// Test support of the movie window: a hidden main window of the program's
// size, a movie host that records the cursor and display calls and may
// swap the player's programmatic id, and a fixture with a window manager
// and screen on the recording window host.
#ifndef VELM_TESTS_FRAMEWORK_WINDOWS_WIN32_MOVIE_MOVIETESTSUPPORT_H
#define VELM_TESTS_FRAMEWORK_WINDOWS_WIN32_MOVIE_MOVIETESTSUPPORT_H

#include "framework/core/win32/NoClassNameMacro.h"

#include <string>
#include <vector>

#include "framework/core/files/TStringTable.h"
#include "framework/windows/TMovieWindow.h"
#include "framework/windows/win32/TMovieHost.h"
#include "tests/framework/windows/WindowTestSupport.h"

class RecordingMovieHost : public TMovieHost {
public:
    RecordingMovieHost() : mPrevious(SetMovieHost(this)) {}
    ~RecordingMovieHost() override { SetMovieHost(mPrevious); }

    HWND GetMainWindow() override { return mainWindow; }
    bool IsSystemCursorShown() override { return cursorShown; }
    void ShowSystemCursor(bool show) override {
        cursorShown = show;
        calls.push_back(show ? "cursor on" : "cursor off");
    }
    void InvalidateMouseImage() override { calls.push_back("invalidate cursor image"); }
    void FlipToGDISurface() override { calls.push_back("flip to GDI"); }
    const char* GetProgId(bool translate) override {
        if (!progId.empty()) return progId.c_str();
        return TMovieHost::GetProgId(translate);
    }

    HWND mainWindow = nullptr;
    bool cursorShown = true;
    std::string progId;  // empty: the program's ids
    std::vector<std::string> calls;

private:
    TMovieHost* mPrevious;
};

// The windows of this thread: top-level ones, and children of the main
// window.
inline BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

inline std::vector<HWND> ThreadTopWindows() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

inline std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        found.push_back(child);
    }
    return found;
}

// The recording window host with a string table.
class MovieWindowHost : public RecordingHost {
public:
    TStringTable* GetStringTable() override { return &strings; }
    TStringTable strings;
};

// A window manager with a 480 x 360 screen on the recording host, a hidden
// main window whose class cursor is the I-beam, and the movie host.
class MovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.appTasks = &appTasks;
        manager = new TWindowManager();
        host.manager = manager;
        screen = new TScreen();
        manager->SetScreen(screen);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
        windowClass.lpszClassName = kMainClass;
        RegisterClassA(&windowClass);
        RECT frame = {0, 0, 480, 360};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        movieHost.mainWindow = CreateWindowExA(0, kMainClass, "movie test", WS_OVERLAPPEDWINDOW, 0, 0,
                                               frame.right - frame.left, frame.bottom - frame.top,
                                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(movieHost.mainWindow, nullptr);
    }
    void TearDown() override {
        DestroyWindow(movieHost.mainWindow);
        DeleteManager();
    }

    void DeleteManager() {
        delete manager;
        manager = nullptr;
        host.manager = nullptr;
    }

    ULONG_PTR ClassCursor() const { return GetClassLongPtrA(movieHost.mainWindow, GCLP_HCURSOR); }

    static constexpr const char* kMainClass = "VelmoraMovieTestMain";
    FakeAppClock clock{1000};
    MovieWindowHost host;
    TTaskList appTasks;
    TWindowManager* manager = nullptr;
    TScreen* screen = nullptr;
    RecordingMovieHost movieHost;
};

#endif  // VELM_TESTS_FRAMEWORK_WINDOWS_WIN32_MOVIE_MOVIETESTSUPPORT_H
