/*
 * Sets the game up, runs its event loop and takes it down again. The host is installed first
 * because the options and window types reach the program through it; script functions and globals
 * follow, and then the main script starts. Each round of the loop runs the tasks, fetches an event
 * and handles it, until the handler asks to stop. Teardown saves the game while the options still
 * exist and puts the previous host back last.
 */
#include "game/program/GameMain.h"

#include <memory>

#include "framework/core/Settings.h"
#include "framework/core/TEvent.h"
#include "framework/core/TFramework.h"
#include "framework/core/files/TPrefs.h"
#include "framework/core/files/TStringTable.h"
#include "framework/graphics/TTexture.h"
#include "framework/windows/TWindowManager.h"
#include "framework/windows/TWindowScript.h"
#include "game/audio/TVelmMusic.h"
#include "game/audio/TVelmSound.h"
#include "game/program/GameCommandLine.h"
#include "game/program/GameEvents.h"
#include "game/program/GameWindowTypes.h"
#include "game/program/TGameOptions.h"
#include "game/program/TRedrawTask.h"
#include "game/program/win32/TProgramGameHost.h"
#include "game/script/KesLibrary.h"
#include "game/script/QuestLoaderFunctions.h"
#include "game/services/TGameStringTable.h"

namespace {

const char kWindowTitleLabel[] = "windowtitle";
const char kCursorImage[] = "image/cursor";
const int32_t kCursorHotSpot = 1;
const char kMainScript[] = "ui/mainloop.lua";
const char kSaveGameScript[] = "if gSim then gSim:SaveGame() end";
const int32_t kRedrawFps = 10;

// The scripts' view of the screen: the play area and the screen window.
void SetScreenGlobals(TScript* script, TWindowManager* manager) {
    script->SetGlobal("gScreenWidth", static_cast<double>(kGameScreenWidth));
    script->SetGlobal("gScreenHeight", static_cast<double>(kGameScreenHeight));
    script->SetGlobal("gVersionString", str("version ") + GetSetting("version", ""));
    TRect rect = {};
    if (TWindow* screen = manager->GetScreen()) rect = screen->GetRect();
    const uint32_t width = static_cast<uint32_t>(rect.right - rect.left);
    const uint32_t height = static_cast<uint32_t>(rect.bottom - rect.top);
    script->SetGlobal("gRealWidth", static_cast<double>(width));
    script->SetGlobal("gRealHeight", static_cast<double>(height));
    // Centres the play area in the screen window: a 640 x 480 window gives offsets of 80 and 60.
    script->SetGlobal("gRealXOffset", static_cast<double>((width - kGameScreenWidth) / 2));
    script->SetGlobal("gRealYOffset", static_cast<double>((height - kGameScreenHeight) / 2));
}

}  // namespace

void GameMain(TFramework* framework, const char* commandLine) {
    // Lives on this function's stack, so it must be uninstalled before the function returns.
    TProgramGameHost host(framework);
    TGameHost* previousHost = SetGameHost(&host);
    TWindowManager* manager = framework->GetWindowManager();
    TScript* script = manager->GetScript();

    TStringTable* strings = framework->GetStringTable();
    strings->SetQuiet(true);
    framework->SetWindowTitle(strings->GetString(kWindowTitleLabel).CStr());
    TGameOptions::Create();
    // Needs the host installed above, since the display mode is set through GetGameHost.
    TGameOptions::Instance()->ApplyStoredDisplay();
    framework->SetCursor(TTexture::GetSimple(kCursorImage), kCursorHotSpot, kCursorHotSpot, false);
    RegisterGameWindowTypes();
    ParseGameCommandLine(commandLine, script);
    RegisterKesLibrary();
    RegisterQuestLoader();
    SetScreenGlobals(script, manager);

    std::unique_ptr<TVelmMusic> music(new TVelmMusic(framework->GetTaskList()));
    std::unique_ptr<TVelmSound> sound(new TVelmSound());
    std::unique_ptr<TGameStringTable> gameStrings(new TGameStringTable());

    TRedrawTask* redraw = new TRedrawTask();
    // The task list owns the task from here on, so it is not deleted below; the pointer is kept
    // for the event handler.
    framework->AddTask(redraw);
    redraw->SetFrameRate(kRedrawFps);

    // Runs once the libraries, globals and services are in place, but before any line of the main
    // script.
    if (TGameStartHook hook = GetGameStartHook()) hook();
    script->RunScript(kMainScript);

    TEvent event = {};
    for (;;) {
        framework->GetTaskList()->RunAll(0);
        framework->GetEvent(event);
        // The event that ends the loop gets no call of the loop hook.
        if (!HandleGameEvent(event, redraw)) break;
        if (TGameLoopHook hook = GetGameLoopHook()) hook();
    }

    // Released by hand in reverse order of creation; left to their scope they would outlive the
    // options and the installed host.
    gameStrings.reset();
    sound.reset();
    music.reset();
    // Must precede the destruction of the options, because SaveGameString drops its text without
    // an instance. The script does nothing when no gSim exists.
    script->DoLuaString(kSaveGameScript);
    // Writes the preferences a last time, including what the script above stored.
    TGameOptions::Destroy();
    SetGameHost(previousHost);
}
