// A small program built like the game: its WinMain calls FrameworkMain with a
// game main function, and it carries the program's resources (icon and
// version block). Linked with the recording doubles of the framework's
// neighbours, it lets the tests run start-up, single-instance, embedded and
// exit paths as whole processes.
//
// Environment (set by the test that starts it):
//   VELM_JOURNAL    file that receives the doubles' journal, line by line
//   VELM_PUBLISHER  the setting "publisher" before start-up, so that each
//                   test gets application-data folders of its own
//   VELM_SCENARIO   what the game main does: "startup" (default), "loop"
// The program's exit code is 42 when FrameworkMain returned normally.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "framework/core/Settings.h"
#include "framework/core/TEvent.h"
#include "framework/core/TFramework.h"
#include "framework/core/TTask.h"
#include "framework/core/TraceLog.h"
#include "framework/core/win32/AppSeams.h"
#include "framework/app/win32/FrameworkMain.h"
#include "framework/app/win32/TWin32App.h"
#include "framework/core/files/win32/Win32FilePlatform.h"
#include "tests/framework/app/win32/support/Journal.h"

namespace {
const int kNormalExitCode = 42;

std::string Env(const char* name) {
    char value[1024];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    if (length == 0 || length >= sizeof(value)) return std::string();
    return value;
}

class TRecordingTask : public TTask {
public:
    explicit TRecordingTask(const char* name) : mName(name) {}
    ~TRecordingTask() override {
        JournalAdd("%s.dtor framework=%d", mName, TFramework::Instance() ? 1 : 0);
    }
    bool Run() override { return true; }

private:
    const char* mName;
};

void RecordSettings() {
    for (const auto& entry : GetAllSettings()) {
        if (entry.first == str("computerid")) {
            JournalAdd("Setting computerid has %d characters", entry.second.Length());
        } else {
            JournalAdd("Setting %s=%s", entry.first.CStr(), entry.second.CStr());
        }
    }
}

void RecordApplication(TFramework* framework) {
    TWin32App* app = framework->GetApplication();
    char folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof(folder), folder);
    JournalAdd("CurrentFolder %s", folder);
    JournalAdd("UserFolder %s", app->GetUserFolder());
    JournalAdd("CommonFolder %s", app->GetCommonFolder());
    JournalAdd("DesktopFolder %s", app->GetDesktopFolder());
    JournalAdd("ProgramFolder %s", app->GetProgramFolder());
    JournalAdd("LogPath %s", GetLogPath().CStr());
    JournalAdd("FilePlatform %s",
               &GetFilePlatform() == &GetWin32FilePlatform() ? "win32" : "portable");
    JournalAdd("Embedded %d", app->IsEmbedded() ? 1 : 0);
    JournalAdd("Window %lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(app->GetWindow())));
    JournalAdd("HostWindow %lx", static_cast<unsigned long>(
                                    reinterpret_cast<uintptr_t>(app->GetExternalWindowParent())));
}

// Pumps until the game would quit: a quit event or a close request.
void RunLoop(TFramework* framework) {
    framework->SetDisplayMode(480, 360, false);
    RecordApplication(framework);
    JournalAdd("Ready");
    TEvent event;
    for (;;) {
        framework->GetEvent(event);
        if (event.type == kEventQuit) {
            JournalAdd("Loop ended by quit");
            break;
        }
        if (event.type == kEventClose) {
            JournalAdd("Loop ended by close");
            break;
        }
    }
}

void GameMain(TFramework* framework, const char* commandLine) {
    JournalAdd("GameMain framework=%d same=%d", framework ? 1 : 0,
               framework == TFramework::Instance() ? 1 : 0);
    JournalAdd("CommandLine %s", commandLine);
    std::string scenario = Env("VELM_SCENARIO");
    if (scenario == "loop") {
        RunLoop(framework);
        return;
    }
    RecordSettings();
    RecordApplication(framework);
    framework->AddTask(new TRecordingTask("Task"));
    framework->AddRestoreListener(new TRecordingTask("RestoreListener"));
    framework->SetDisplayMode(480, 360, false);
    JournalAdd("GameMain returns");
}

void RecordEndProcess(int code) {
    JournalAdd("EndProcess(%d)", code);
    exit(code);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand) {
    std::string journal = Env("VELM_JOURNAL");
    if (!journal.empty()) JournalSetFile(journal.c_str());
    std::string publisher = Env("VELM_PUBLISHER");
    if (!publisher.empty()) SetSetting("publisher", publisher.c_str());
    SetEndProcessHook(&RecordEndProcess);

    FrameworkMain(instance, previousInstance, commandLine, showCommand, &GameMain, false);
    JournalAdd("FrameworkMain returned");

    // The test harness, when it was loaded, reports whether its window got
    // the quit message.
    if (HMODULE harness = GetModuleHandleA("qvHarness.dll")) {
        typedef int (*TWaitForQuit)(DWORD);
        TWaitForQuit wait = reinterpret_cast<TWaitForQuit>(GetProcAddress(harness, "HarnessWaitForQuit"));
        if (wait) JournalAdd("Harness quit=%d", wait(10000));
    }
    return kNormalExitCode;
}
