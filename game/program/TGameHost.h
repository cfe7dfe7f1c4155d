// TGameHost: everything the game's own classes need from the running
// framework, in one place: the window script they register their functions
// in, the application task list, the string table, the display (mode, full
// screen, foreground), the window manager's message queue, event handling,
// modal stack and frame, and the top modal window's clock.
//
// The base class answers as if no framework existed: no script, task list or
// string table, windowed, in the foreground, and every request is dropped.
// The program installs TProgramGameHost (win32/TProgramGameHost.h), which
// forwards to TFramework and TWindowManager; tests derive from this class.
// Main thread only.
#ifndef VELM_GAME_PROGRAM_TGAMEHOST_H
#define VELM_GAME_PROGRAM_TGAMEHOST_H

#include <cstdint>

#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

class TScript;
class TStringTable;
class TTaskList;
struct TEvent;

class TGameHost {
public:
    virtual ~TGameHost();

    // The window manager's script (its state holds the game's globals); null
    // when there is none.
    virtual TScript* GetScript();
    virtual TTaskList* GetTaskList();
    virtual TStringTable* GetStringTable();

    virtual void SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen);
    virtual bool IsFullscreen();
    // false when the switch failed.
    virtual bool SetFullscreen(bool on);
    virtual bool IsForeground();
    // Shows or hides the system's mouse cursor.
    virtual void ShowSystemCursor(bool show);

    // A message without target window, posted to the window manager.
    virtual void PostMessage(int32_t kind, str name);
    // Hands the event to the window manager.
    virtual void HandleEvent(const TEvent& event);
    // Pauses or resumes the clock of the top modal window.
    virtual void PauseTopModalClock(bool pause);
    // Pops modal windows until only the screen remains.
    virtual void PopModalsToScreen();
    // Marks the window manager's frame dirty.
    virtual void SetFrameDirty();
    // Registers a window type that scripts create by name.
    virtual void AddWindowType(str name, TWindowCreateFunction create);
};

// The host in use: the one installed by SetGameHost, else a base-class host.
TGameHost* GetGameHost();
// Installs host (not owned) and returns the previous one; null returns to the
// base-class host.
TGameHost* SetGameHost(TGameHost* host);

#endif  // VELM_GAME_PROGRAM_TGAMEHOST_H
