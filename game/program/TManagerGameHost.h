// TManagerGameHost: the window-manager half of the program's game host,
// forwarding to the application's window manager (TWindowManager::Instance):
// its script, message queue, event handling, modal stack, frame and window
// types. Without a manager every request is dropped. The program's host
// (win32/TProgramGameHost.h) adds the framework's half.
#ifndef VELM_GAME_PROGRAM_TMANAGERGAMEHOST_H
#define VELM_GAME_PROGRAM_TMANAGERGAMEHOST_H

#include "game/program/TGameHost.h"

class TManagerGameHost : public TGameHost {
public:
    TScript* GetScript() override;
    void PostMessage(int32_t kind, str name) override;
    void HandleEvent(const TEvent& event) override;
    void PauseTopModalClock(bool pause) override;
    // Pops the top modal window by its id text while it has a parent (so the
    // screen stays), stopping should a pop leave it in place.
    void PopModalsToScreen() override;
    void SetFrameDirty() override;
    void AddWindowType(str name, TWindowCreateFunction create) override;
};

#endif  // VELM_GAME_PROGRAM_TMANAGERGAMEHOST_H
