// TProgramGameHost: the game host of the program, forwarding to the
// framework object and the application's window manager.
#ifndef VELM_GAME_WIN32_TPROGRAMGAMEHOST_H
#define VELM_GAME_WIN32_TPROGRAMGAMEHOST_H

#include "game/TGameHost.h"

class TFramework;

// Holds no state besides the framework pointer, so whatever the framework changes, such as its
// window manager, is seen by the next call.
class TProgramGameHost : public TGameHost {
public:
    // The pointer is stored unchecked and the methods use it without a null test, so it must be
    // non-null and stay valid for as long as the host is called.
    explicit TProgramGameHost(TFramework* framework) : mFramework(framework) {}

    TScript* GetScript() override;
    TTaskList* GetTaskList() override;
    TStringTable* GetStringTable() override;
    void SetDisplayMode(uint32_t width, uint32_t height, bool fullscreen) override;
    bool IsFullscreen() override;
    bool SetFullscreen(bool on) override;
    bool IsForeground() override;
    void PostMessage(int32_t kind, str name) override;
    void HandleEvent(const TEvent& event) override;
    void PauseTopModalClock(bool pause) override;
    void PopModalsToScreen() override;
    void SetFrameDirty() override;
    void AddWindowType(str name, TWindowCreateFunction create) override;

private:
    // Borrowed: the host does not delete it.
    TFramework* mFramework;
};

#endif  // VELM_GAME_WIN32_TPROGRAMGAMEHOST_H
