#include <windows.h>
#include <mmsystem.h>

#include "framework/app/win32/FrameworkMain.h"

#include <cstdlib>
#include <cstring>

#include "framework/core/CommandLine.h"
#include "framework/core/Settings.h"
#include "framework/core/TFramework.h"
#include "framework/core/TRandom15.h"
#include "framework/core/TraceLog.h"
#include "framework/core/win32/AppSeams.h"
#include "framework/app/win32/Folders.h"
#include "framework/app/win32/TWin32App.h"
#include "framework/app/win32/hosts/TAppDisplayHost.h"
#include "framework/app/win32/hosts/TAppHostBridgeSystem.h"
#include "framework/app/win32/hosts/TAppWindowHost.h"
#include "framework/core/files/win32/Win32FilePlatform.h"
#include "framework/graphics/TRenderer.h"
#include "framework/graphics/win32/TAppSpriteHost.h"
#include "web/HostBridge.h"

const char kHarnessLibrary[] = "qvHarness.dll";
const char kHarnessEntry[] = "TestHook";

namespace {
HWND gHarnessWindow = nullptr;

// The process-wide generator starts from (timeGetTime() x 8627) mod 104729,
// in 32-bit unsigned arithmetic.
const uint32_t kSeedMultiplier = 8627;
const uint32_t kSeedModulus = 104729;

// The program folder in short form, ending in a backslash.
str ShortProgramFolder(const TWin32App* app) {
    char folder[kAppPathSize];
    strncpy(folder, app->GetProgramFolder(), sizeof(folder) - 1);
    folder[sizeof(folder) - 1] = '\0';
    GetShortPath(folder, kAppPathSize);
    str result(folder);
    if (result.IsEmpty() || result.CharAt(result.Length() - 1) != '\\') result += str("\\");
    return result;
}

}  // namespace

TWin32App* CreateApp(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine,
                     int showCommand, bool allowMultiple) {
    SeedRandom15((timeGetTime() * kSeedMultiplier) % kSeedModulus);
    return new TWin32App(instance, previousInstance, commandLine, showCommand, allowMultiple);
}

void CallHarnessHook(const char** commandLine) {
    HMODULE library = LoadLibraryA(kHarnessLibrary);
    if (library == nullptr) return;
    TTestHookFunction hook =
        reinterpret_cast<TTestHookFunction>(GetProcAddress(library, kHarnessEntry));
    if (hook == nullptr) return;
    gHarnessWindow = hook(commandLine);
}

void PostQuitToHarness() {
    if (gHarnessWindow) PostMessageA(gHarnessWindow, WM_QUIT, 0, 0);
}

void FrameworkMain(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine,
                   int showCommand, TGameMainFunction gameMain, bool allowMultiple) {
    // The file layer replaces files and maps packages with the system's own
    // operations; they must be in place before the framework constructor
    // initialises the file system.
    UseWin32FilePlatform();
    // The window system reaches the framework through this host; the
    // framework constructor already hands the window script to the manager.
    InstallProgramWindowHost();
    // Animated sprites run their scripts in the framework's task list.
    InstallProgramSpriteHost();
    // The host bridge reaches the host window and the game's cursor through
    // the application; the host modes below already use it.
    InstallProgramHostBridgeSystem();
    CallHarnessHook(&commandLine);

    uint32_t hostWindow = 0;
    const bool hasHostWindow = ParseHostWindowSwitch(commandLine, &hostWindow);
    if (hasHostWindow || HasSwitch(commandLine, kSwitchMultiple)) allowMultiple = true;

    TWin32App* app = CreateApp(instance, previousInstance, commandLine, showCommand, allowMultiple);

    if (hasHostWindow) {
        HWND host = reinterpret_cast<HWND>(static_cast<uintptr_t>(hostWindow));
        app->SetExternalWindowParent(host);
        app->SetEmbedded(true);
        SetSetting(SettingKeys::kActiveX, "1");
        if (host == nullptr || !IsWindow(host)) {
            EndProcess(-1);
            return;
        }
    }
    if (HasSwitch(commandLine, kSwitchTpz)) SetTPZMode();
    if (HasSwitch(commandLine, kSwitchVantro)) SetVantroMode();
    if (HasSwitch(commandLine, kSwitchAxTest)) app->SetTestMode(true);

    app->InitFolders(app->GetGameName());
    if (!app->IsEmbedded() || IsParentHostMode()) SetLogFolder(app->GetUserFolder());
    app->LogFolderNotes();

    TFramework* framework = new TFramework(app);
    framework->CreateMainWindow();
    if (app->IsTestMode()) {
        app->SetExternalWindowParent(app->GetWindow());
        app->SetEmbedded(true);
    }
    framework->StartSoundManager();
    // The display reaches the application through this host.
    InstallProgramDisplayHost();
    TRenderer::Instance();

    SetSetting(SettingKeys::kInstallKey, ShortProgramFolder(app));
    SetSetting(SettingKeys::kStartupDir, app->GetStartupFolder());
    StoreCommandLineSettings(commandLine);
    if (IsParentHostMode()) SetTPZMode();

    if (gameMain) gameMain(framework, commandLine);

    PostQuitToHarness();
    delete framework;
}
