// Test support for the application object, the window procedure and the
// event pump: a fixture that starts the framework in the test process as
// FrameworkMain would (with the recording doubles of the neighbours), and
// helpers for whole-process tests of the helper programs.
#ifndef VELM_TESTS_FRAMEWORK_CORE_WIN32_APPTESTSUPPORT_H
#define VELM_TESTS_FRAMEWORK_CORE_WIN32_APPTESTSUPPORT_H

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/CommandLine.h"
#include "framework/core/Settings.h"
#include "framework/core/TEvent.h"
#include "framework/core/TFramework.h"
#include "framework/core/TraceLog.h"
#include "framework/app/win32/FrameworkMain.h"
#include "framework/app/win32/TWin32App.h"
#include "framework/graphics/TRenderer.h"
#include "tests/framework/app/win32/support/Fakes.h"
#include "tests/framework/app/win32/support/Journal.h"

namespace apptest {

// "<prefix>-<pid>-<n>", new on every call.
inline std::string UniqueName(const char* prefix) {
    static int counter = 0;
    return std::string(prefix) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++counter);
}

inline std::string FullPath(const std::string& path) {
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
    return (length == 0 || length >= sizeof(full)) ? path : std::string(full);
}

inline std::string CurrentFolder() {
    char folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof(folder), folder);
    return folder;
}

inline std::string ShellFolder(int csidl) {
    char folder[MAX_PATH];
    if (!SHGetSpecialFolderPathA(nullptr, folder, csidl, FALSE)) return std::string();
    return folder;
}

inline bool FolderExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
        fclose(file);
    }
    return text;
}

inline void WriteFile(const std::string& path, const std::string& text) {
    if (FILE* file = fopen(path.c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Removes a folder tree (files and folders below it, then itself).
inline void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

// Handles every message of this thread that waits (sent and posted).
inline void PumpThreadMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The folder of the helper programs, as a full path.
inline std::string HelperFolder() { return FullPath(VELM_APP_HELPER_DIR); }

// Starts the framework in this process as FrameworkMain does (application
// object, folders, framework object, main window, sound manager, renderer),
// with the recording doubles in place of the neighbours. Every test gets its
// own application-data folders (the setting "publisher").
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFakes();
        JournalClear();
        mSavedFolder = CurrentFolder();
        mPublisher = UniqueName("VelmTest");
    }

    void TearDown() override {
        StopApp();
        SetCurrentDirectoryA(mSavedFolder.c_str());
        for (int csidl : {CSIDL_APPDATA, CSIDL_COMMON_APPDATA}) {
            std::string base = ShellFolder(csidl);
            if (!base.empty()) RemoveTree(base + "\\" + mPublisher);
        }
        for (const std::string& folder : mScratch) RemoveTree(folder);
        SetLogFolder(nullptr);
        ClearSettings();
        SetProgramCommandLine(nullptr);
    }

    struct Options {
        bool initFolders = true;
        HWND host = nullptr;        // as "-wnd=" gives it
        bool testMode = false;      // "--axtest"
    };

    void StartApp(const std::string& commandLine) { StartApp(commandLine, Options()); }

    void StartApp(const std::string& commandLine, const Options& options) {
        mCommandLine = commandLine;
        SetSetting("publisher", mPublisher.c_str());
        app = CreateApp(GetModuleHandleA(nullptr), nullptr, mCommandLine.c_str(), SW_SHOWNORMAL, true);
        if (options.host) {
            app->SetExternalWindowParent(options.host);
            app->SetEmbedded(true);
            SetSetting("activex", "1");
        }
        if (options.testMode) app->SetTestMode(true);
        if (options.initFolders) app->InitFolders("VelmTest");
        framework = new TFramework(app);
        framework->CreateMainWindow();
        if (options.testMode) {
            app->SetExternalWindowParent(app->GetWindow());
            app->SetEmbedded(true);
        }
        framework->StartSoundManager();
        TRenderer::Instance();
        window = app->GetWindow();
        Drain();
        JournalClear();
    }

    void StopApp() {
        delete framework;
        framework = nullptr;
        app = nullptr;
        window = nullptr;
    }

    TEvent Pump() {
        TEvent event;
        framework->GetEvent(event);
        return event;
    }

    // Pumps until the pump has nothing left but idle work.
    void Drain() {
        for (int i = 0; i < 200; ++i) {
            if (Pump().type == kEventIdle) return;
        }
        ADD_FAILURE() << "the pump never became idle";
    }

    // A folder of this test under the working folder (removed afterwards).
    std::string ScratchFolder(const char* name) {
        std::string folder = FullPath(mSavedFolder + "\\" + UniqueName(name));
        CreateDirectoryA(folder.c_str(), nullptr);
        mScratch.push_back(folder);
        return folder;
    }

    std::string AppDataFolder(int csidl) {
        return ShellFolder(csidl) + "\\" + mPublisher + "\\VelmTest";
    }

    TWin32App* app = nullptr;
    TFramework* framework = nullptr;
    HWND window = nullptr;
    std::string mCommandLine;
    std::string mSavedFolder;
    std::string mPublisher;
    std::vector<std::string> mScratch;
};

// A top-level window of this thread that stands in for the browser control's
// window: it records the messages the program sends it.
class TestHostWindow {
public:
    struct Received {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    TestHostWindow(int clientWidth = 480, int clientHeight = 360) {
        WNDCLASSA windowClass;
        memset(&windowClass, 0, sizeof(windowClass));
        windowClass.lpfnWndProc = &Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "VelmTestHostWindow";
        RegisterClassA(&windowClass);
        RECT rect = {0, 0, clientWidth, clientHeight};
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        mWindow = CreateWindowExA(0, "VelmTestHostWindow", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE |
                                  WS_CLIPCHILDREN, 10, 10, rect.right - rect.left,
                                  rect.bottom - rect.top, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
        SetWindowLongPtrA(mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TestHostWindow() {
        if (IsWindow(mWindow)) DestroyWindow(mWindow);
    }
    HWND Handle() const { return mWindow; }
    std::string HexHandle() const {
        char text[32];
        snprintf(text, sizeof(text), "%lx",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mWindow)));
        return text;
    }
    // The received messages of one kind.
    std::vector<Received> Of(UINT message) const {
        std::vector<Received> out;
        for (const Received& r : mReceived) {
            if (r.message == message) out.push_back(r);
        }
        return out;
    }
    void Clear() { mReceived.clear(); }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        TestHostWindow* self =
            reinterpret_cast<TestHostWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && message >= WM_USER) {
            self->mReceived.push_back({message, wParam, lParam});
            return 77;
        }
        if (self && message == WM_CONTEXTMENU) self->mReceived.push_back({message, wParam, lParam});
        return DefWindowProcA(window, message, wParam, lParam);
    }

    HWND mWindow = nullptr;
    std::vector<Received> mReceived;
};

}  // namespace apptest

#endif  // VELM_TESTS_FRAMEWORK_CORE_WIN32_APPTESTSUPPORT_H
