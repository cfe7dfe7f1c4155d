// TGameHost: everything the game's own classes need from the program around
// them, in one place: the window script they register their functions in,
// the window manager's message queue, event handling, modal stack, frame,
// window types and the top modal window's clock; the application task list,
// the string table, the display (mode, full screen, foreground); and the
// browser and the hosting page.
//
// The base class is the window manager's half: it forwards to the
// application's window manager (TWindowManager::Instance) and drops every
// request while there is none. For the rest it answers as if no program
// existed around the game: no task list or string table, windowed, in the
// foreground, no browser and no page. The program installs
// TProgramGameHost (win32/TProgramGameHost.h), which adds the framework
// object's half; tests derive from this class. Main thread only.
#ifndef VELM_GAME_PROGRAM_TGAMEHOST_H
#define VELM_GAME_PROGRAM_TGAMEHOST_H

#include <cstdint>

#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

// <windows.h> renames PostMessage for whoever includes it first (the
// program's host does).
#ifdef PostMessage
#undef PostMessage
#endif

class TScript;
class TStringTable;
class TTaskList;
struct TEvent;

class TGameHost {
public:
    virtual ~TGameHost();

    // The script the game's globals live in: the window manager's script;
    // null when there is none.
    virtual TScript* GetScript();
    // A message without target window, posted to the window manager.
    virtual void PostMessage(int32_t kind, str name);
    // Hands the event to the window manager.
    virtual void HandleEvent(const TEvent& event);
    // Pauses or resumes the clock of the top modal window.
    virtual void PauseTopModalClock(bool pause);
    // Pops the top modal window by its id text while it has a parent (so the
    // screen stays), stopping should a pop leave it in place.
    virtual void PopModalsToScreen();
    // Marks the window manager's frame dirty.
    virtual void SetFrameDirty();
    // Registers a window type that scripts create by name.
    virtual void AddWindowType(str name, TWindowCreateFunction create);

    virtual TTaskList* GetTaskList();
    virtual TStringTable* GetStringTable();
    virtual void SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen);
    virtual bool IsFullscreen();
    // false when the switch failed.
    virtual bool SetFullscreen(bool on);
    virtual bool IsForeground();
    // Shows or hides the system's mouse cursor.
    virtual void ShowSystemCursor(bool show);

    // Opens a web address in a browser (the framework refuses anything but
    // http and https addresses); false when refused or failed.
    virtual bool OpenUrl(str address);
    // The host bridge's advertisement and offer requests to the page.
    virtual void TriggerAd();
    virtual void TriggerOffer();
};

// The host in use: the one installed by SetGameHost, else a base-class host.
TGameHost* GetGameHost();
// Installs host (not owned) and returns the previous one; null returns to the
// base-class host.
TGameHost* SetGameHost(TGameHost* host);

#endif  // VELM_GAME_PROGRAM_TGAMEHOST_H
